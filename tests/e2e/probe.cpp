// Drives and looks at a running program from outside, as scripts/test-package.sh and
// scripts/test-mail-programs.sh need: controls are found by the accessible names the program's
// window gives them, as a screen reader finds them, never by where the code places them.
//   quiltora_probe reader                      turns the desktop's accessibility on, as a screen
//                                              reader does, for programs started after it
//   quiltora_probe where APP NAME              the screen rectangle of the control: "X Y W H"
//   quiltora_probe click APP NAME              a real click in the middle of the control
//   quiltora_probe colour APP NAME             the colour on screen in its middle: "R G B"
//   quiltora_probe drag APP NAME APP NAME      a real drag from the middle of one control to the
//                                              middle of the other
//   quiltora_probe image FILE X Y              a picture file's format, size and colour at (X, Y):
//                                              "jpeg W H R G B"; the whole file must decode
//   quiltora_probe image FILE APP NAME WITHIN  the same at the place of control NAME within
//                                              control WITHIN, scaled to the picture
//   quiltora_probe screen FILE                 saves a picture of the whole screen as PNG
//   quiltora_probe window TITLE                for 60 s, a window of that title that asks to come
//                                              to the front with the activation token it was
//                                              given, as a program started for a click does
// APP is the program's name on the accessibility bus (the application name). A control that does
// not show within 20 s is an error, named on standard error.
#include "support/accessibletree.h"
#include "support/realinput.h"

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QRasterWindow>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <utility>

using quiltora::test::AccessibleNode;
using quiltora::test::AccessibleTree;

namespace {

int usage(const char *program)
{
    std::fprintf(stderr,
                 "usage: %s reader | where APP NAME | click APP NAME | colour APP NAME"
                 " | drag APP NAME APP NAME | image FILE (X Y | APP NAME WITHIN) | screen FILE"
                 " | window TITLE\n",
                 program);
    return 2;
}

void printColour(const QColor &colour)
{
    std::printf("%d %d %d\n", colour.red(), colour.green(), colour.blue());
}

std::optional<QRect> control(const QString &application, const QString &name)
{
    QString error;
    const std::optional<AccessibleNode> node = AccessibleTree::find(application, name, 20000, &error);
    if (!node) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return std::nullopt;
    }
    return node->screenRect;
}

int image(const QString &file, std::optional<QPoint> at, const QStringList &place)
{
    QImageReader reader(file);
    const QByteArray format = reader.format();
    const QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(reader.errorString()));
        return 1;
    }
    if (!at) {
        // the picture shows control WITHIN, maybe scaled: the place of NAME's middle in it
        const std::optional<QRect> part = control(place[0], place[1]);
        const std::optional<QRect> whole = part ? control(place[0], place[2]) : std::nullopt;
        if (!whole || whole->isEmpty())
            return 1;
        const QPoint offset = part->center() - whole->topLeft();
        at = QPoint(offset.x() * image.width() / whole->width(),
                    offset.y() * image.height() / whole->height());
    }
    if (!image.rect().contains(*at)) {
        std::fprintf(stderr, "(%d, %d) lies outside the %dx%d picture\n", at->x(), at->y(), image.width(),
                     image.height());
        return 1;
    }
    std::printf("%s %d %d ", format.constData(), image.width(), image.height());
    printColour(image.pixelColor(*at));
    return 0;
}

// A started program's window that asks to be brought to the front with the activation token it was
// given once it is shown, not while it maps: a compositor that brings every new window forward
// anyway (sway) then shows whether it honours the token.
class StandIn : public QRasterWindow {
    QByteArray token_ = qgetenv("XDG_ACTIVATION_TOKEN");

public:
    StandIn() { qunsetenv("XDG_ACTIVATION_TOKEN"); }

protected:
    void exposeEvent(QExposeEvent *event) override
    {
        QRasterWindow::exposeEvent(event);
        if (isExposed() && !token_.isEmpty()) {
            // Qt presents the token in its environment with the next request to come forward
            qputenv("XDG_ACTIVATION_TOKEN", std::exchange(token_, {}));
            QTimer::singleShot(0, this, &QWindow::requestActivate);
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString command = arguments.value(1);
    const qsizetype count = arguments.size() - 2;
    QScreen *screen = QGuiApplication::primaryScreen();

    if (command == u"reader" && count == 0) {
        QString error;
        if (AccessibleTree::announceScreenReader(&error))
            return 0;
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (command == u"screen" && count == 1)
        return screen && screen->grabWindow(0).save(arguments[2], "PNG") ? 0 : 1;
    if (command == u"image" && count == 3) {
        bool xOk = false;
        bool yOk = false;
        const QPoint at(arguments[3].toInt(&xOk), arguments[4].toInt(&yOk));
        if (!xOk || !yOk)
            return usage(argv[0]);
        return image(arguments[2], at, {});
    }
    if (command == u"window" && count == 1) {
        StandIn window;
        window.setTitle(arguments[2]);
        window.resize(200, 100);
        window.show();
        QTimer::singleShot(60000, &application, &QCoreApplication::quit);
        return application.exec();
    }
    if (command == u"image" && count == 4)
        return image(arguments[2], std::nullopt, arguments.mid(3));
    if (command == u"drag" && count == 4) {
        const std::optional<QRect> from = control(arguments[2], arguments[3]);
        const std::optional<QRect> to = from ? control(arguments[4], arguments[5]) : std::nullopt;
        return to && quiltora::test::realDrag({from->center(), to->center()}) ? 0 : 1;
    }
    if (count != 2)
        return usage(argv[0]);
    const std::optional<QRect> rect = control(arguments[2], arguments[3]);
    if (!rect)
        return 1;
    if (command == u"where") {
        std::printf("%d %d %d %d\n", rect->x(), rect->y(), rect->width(), rect->height());
        return 0;
    }
    if (command == u"click")
        return quiltora::test::realClick(rect->center()) ? 0 : 1;
    if (command == u"colour") {
        const QImage grabbed =
            screen ? screen->grabWindow(0, rect->center().x(), rect->center().y(), 1, 1).toImage() : QImage();
        if (grabbed.isNull()) {
            std::fprintf(stderr, "no picture of the screen\n");
            return 1;
        }
        printColour(grabbed.pixelColor(0, 0));
        return 0;
    }
    return usage(argv[0]);
}
