/*
 * Reads a running program's AT-SPI accessibility tree over D-Bus for tests. The public methods get
 * the accessibility bus address from the session bus and connect to it under one fixed connection
 * name. They then pick the program among the registry root's children by its Name property.
 * readNode walks that program's objects depth first into a flat list, each node carrying its
 * depth, texts, role, two decoded state flags and screen box. All bus work runs on a helper thread
 * while the calling thread keeps calling pause, and read and find retry every 200 ms until their
 * deadline.
 */
#include "support/accessibletree.h"

#include "support/realinput.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <thread>

namespace quiltora::test {

namespace {

const QString AccessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
// AT-SPI's state bits: showing is bit 25, checked bit 4
constexpr uint ShowingBit = 25;
constexpr uint CheckedBit = 4;

struct Reference {
    QString service;
    QString path;
};

// Each request blocks for at most 2000 ms, so an object that stopped answering costs one timeout
// per call instead of hanging the test; the timeout comes back as an error reply.
QDBusMessage call(const QDBusConnection &bus, const Reference &at, const QString &interface,
                  const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(at.service, at.path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, 2000);
}

QVariant firstResult(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst();
}

// The value arrives wrapped in a QDBusVariant and is unwrapped before conversion; any failed call
// yields an empty string.
QString property(const QDBusConnection &bus, const Reference &at, const QString &name)
{
    const QVariant value = firstResult(call(bus, at, QStringLiteral("org.freedesktop.DBus.Properties"),
                                            QStringLiteral("Get"), {AccessibleInterface, name}));
    return value.value<QDBusVariant>().variant().toString();
}

// A failed or unconvertible reply gives an empty list, which ends the walk below that object.
QList<Reference> children(const QDBusConnection &bus, const Reference &at)
{
    const QVariant value = firstResult(call(bus, at, AccessibleInterface, QStringLiteral("GetChildren")));
    QList<Reference> found;
    if (!value.canConvert<QDBusArgument>())
        return found;
    const QDBusArgument list = value.value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        Reference child;
        QDBusObjectPath path;
        list.beginStructure();
        list >> child.service >> path;
        list.endStructure();
        child.path = path.path();
        // a child the program could not name
        if (!child.service.isEmpty() && !child.path.endsWith(u"/null"))
            found << child;
    }
    list.endArray();
    return found;
}

QList<uint> stateWords(const QVariant &value)
{
    if (!value.canConvert<QDBusArgument>())
        return value.value<QList<uint>>();
    QList<uint> words;
    const QDBusArgument list = value.value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        uint word = 0;
        list >> word;
        words << word;
    }
    list.endArray();
    return words;
}

QRect extents(const QDBusConnection &bus, const Reference &at)
{
    // coordinate type 0: the screen's
    const QVariant value = firstResult(call(bus, at, QStringLiteral("org.a11y.atspi.Component"),
                                            QStringLiteral("GetExtents"), {QVariant::fromValue(uint(0))}));
    if (!value.canConvert<QDBusArgument>())
        return {};
    const QDBusArgument box = value.value<QDBusArgument>();
    int x = 0, y = 0, width = 0, height = 0;
    box.beginStructure();
    box >> x >> y >> width >> height;
    box.endStructure();
    return {x, y, width, height};
}

// Appends each node before its children, so into is in depth-first preorder; end is shared by the
// whole walk, so once it expires no further subtree is entered, though the node in hand is still
// read in full.
void readNode(const QDBusConnection &bus, const Reference &at, int depth, QList<AccessibleNode> &into,
              const QDeadlineTimer &end)
{
    AccessibleNode node;
    node.depth = depth;
    node.name = property(bus, at, QStringLiteral("Name"));
    node.description = property(bus, at, QStringLiteral("Description"));
    node.role = firstResult(call(bus, at, AccessibleInterface, QStringLiteral("GetRole"))).toInt();
    node.roleName = firstResult(call(bus, at, AccessibleInterface, QStringLiteral("GetRoleName"))).toString();
    const QList<uint> words =
        stateWords(firstResult(call(bus, at, AccessibleInterface, QStringLiteral("GetState"))));
    // The first word holds state bits 0 to 31 and the second bits 32 to 63: words {0x02000010, 0}
    // give bits 25 and 4, that is showing and checked, and an empty reply gives no states.
    const quint64 states = words.isEmpty() ? 0 : words[0] | (words.size() > 1 ? quint64(words[1]) << 32 : 0);
    if (states & (quint64(1) << ShowingBit))
        node.states << QStringLiteral("showing");
    if (states & (quint64(1) << CheckedBit))
        node.states << QStringLiteral("checked");
    node.screenRect = extents(bus, at);
    into << node;
    // a depth no window has: a tree that loops back on itself ends here; a program that stopped
    // answering ends the read at its time
    if (depth < 32 && !end.hasExpired())
        for (const Reference &child : children(bus, at))
            readNode(bus, child, depth + 1, into, end);
}

std::optional<QDBusConnection> accessibilityBus(QString *error)
{
    const QVariant address = firstResult(
        call(QDBusConnection::sessionBus(), {QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus")},
             QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    if (address.toString().isEmpty()) {
        if (error)
            *error = QStringLiteral("the session has no accessibility bus");
        return std::nullopt;
    }
    // Qt returns the existing connection when one of this name is already open, so after a success
    // every later call reuses it.
    const QString name = QStringLiteral("quiltora-atspi");
    QDBusConnection bus = QDBusConnection::connectToBus(address.toString(), name);
    if (!bus.isConnected()) {
        if (error)
            *error =
                QStringLiteral("no connection to the accessibility bus: %1").arg(bus.lastError().message());
        // the next try connects afresh instead of being handed this failed connection
        QDBusConnection::disconnectFromBus(name);
        return std::nullopt;
    }
    return bus;
}

// One look at the tree; an empty list when the program is not (yet) there.
QList<AccessibleNode> readOnce(const QDBusConnection &bus, const QString &application,
                               const QDeadlineTimer &end)
{
    const Reference registry{QStringLiteral("org.a11y.atspi.Registry"),
                             QStringLiteral("/org/a11y/atspi/accessible/root")};
    QList<AccessibleNode> nodes;
    // Only the first child whose Name equals application is read and later ones of that name are
    // ignored; no match leaves the list empty, which read and find take as not there yet.
    for (const Reference &program : children(bus, registry))
        if (property(bus, program, QStringLiteral("Name")) == application) {
            readNode(bus, program, 0, nodes, end);
            break;
        }
    return nodes;
}

// The program read may be this very one, which answers only while its thread handles events.
template <class Work> auto whileAnswering(Work work)
{
    // result is written only by the reader and read here only after join; done is atomic because
    // this thread polls it while the reader runs.
    decltype(work()) result;
    std::atomic<bool> done = false;
    std::thread reader([&] {
        result = work();
        done = true;
    });
    // Rather than blocking in join, this thread keeps calling pause in 20 ms steps until the
    // reader has finished.
    while (!done)
        pause(20);
    reader.join();
    return result;
}

} // namespace

bool AccessibleTree::announceScreenReader(QString *error)
{
    // Both IsEnabled and ScreenReaderEnabled of org.a11y.Status are set through Properties.Set;
    // the first refusal returns false with its message, and only after both succeed is the bus
    // itself reached, whose failure also returns false.
    const Reference status{QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus")};
    for (const QString &name : {QStringLiteral("IsEnabled"), QStringLiteral("ScreenReaderEnabled")}) {
        const QDBusMessage reply =
            call(QDBusConnection::sessionBus(), status, QStringLiteral("org.freedesktop.DBus.Properties"),
                 QStringLiteral("Set"),
                 {QStringLiteral("org.a11y.Status"), name, QVariant::fromValue(QDBusVariant(true))});
        if (reply.type() != QDBusMessage::ReplyMessage) {
            if (error)
                *error = QStringLiteral("could not turn accessibility on: %1").arg(reply.errorMessage());
            return false;
        }
    }
    return accessibilityBus(error).has_value();
}

QList<AccessibleNode> AccessibleTree::read(const QString &application, int milliseconds, QString *error)
{
    return whileAnswering([&] {
        QList<AccessibleNode> nodes;
        const std::optional<QDBusConnection> bus = accessibilityBus(error);
        // Retries the whole lookup every 200 ms until a node is read or the deadline passes; end
        // also reaches readNode, so an attempt stops descending once it expires. When no bus was
        // reached the loop never runs and accessibilityBus's message stays.
        for (QDeadlineTimer end(milliseconds); bus && nodes.isEmpty(); QThread::msleep(200)) {
            nodes = readOnce(*bus, application, end);
            if (end.hasExpired())
                break;
        }
        if (bus && nodes.isEmpty() && error)
            *error = QStringLiteral("no program named %1 answers on the accessibility bus").arg(application);
        return nodes;
    });
}

std::optional<AccessibleNode> AccessibleTree::find(const QString &application, const QString &name,
                                                   int milliseconds, QString *error)
{
    return whileAnswering([&]() -> std::optional<AccessibleNode> {
        const std::optional<QDBusConnection> bus = accessibilityBus(error);
        if (!bus)
            return std::nullopt;
        // Each pass rereads the whole tree and returns the first node in depth-first order with
        // that name, the showing state and a non-empty screen box, so a control that exists but is
        // hidden or has no extents is waited for.
        for (QDeadlineTimer end(milliseconds);; QThread::msleep(200)) {
            const QList<AccessibleNode> nodes = readOnce(*bus, application, end);
            for (const AccessibleNode &node : nodes)
                if (node.name == name && node.states.contains(QStringLiteral("showing")) &&
                    !node.screenRect.isEmpty())
                    return node;
            // At expiry the last pass picks the message: no nodes means the program itself was not
            // found, otherwise it answered without showing that name.
            if (end.hasExpired()) {
                if (error)
                    *error = nodes.isEmpty()
                                 ? QStringLiteral("no program named %1 answers on the accessibility bus")
                                       .arg(application)
                                 : QStringLiteral("%1 shows nothing named \"%2\"").arg(application, name);
                return std::nullopt;
            }
        }
    });
}

} // namespace quiltora::test
