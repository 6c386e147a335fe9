/*
 * Builds a throw-away desktop: the constructor points home, the XDG folders and the session bus
 * address into a temporary folder, unsets the session variables, and remembers each prior value so
 * the destructor restores it. Handlers are bash scripts in bin with desktop entries under
 * data/applications, and writeMimeApps rewrites config/mimeapps.list from handlers_ after every
 * change. valid_ turns false at the first failed step and stays false.
 */
#include "support/throwawaydesktop.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>

using quiltora::test::writeFile;

// The mailer finds its log folder beside the script's bin folder, takes the attach parameter from
// the URL and turns its percent escapes back into bytes before copying the file; it keeps running
// while log/stay exists.
const QByteArray RecordingMailer = R"sh(log="$(dirname "$0")/../log"
[ -e "$log/type" ] && xdotool type "$(cat "$log/type")"
attach=$(printf '%s' "$1" | sed -n 's/.*[?&]attach=\([^&]*\).*/\1/p')
attach=$(printf '%b' "$(printf '%s' "$attach" | sed 's/%/\\x/g')")
[ -n "$attach" ] && [ -r "$attach" ] && cp "$attach" "$log/received"
printf '%s' "$1" > "$log/url"
printf '%s' "$XDG_ACTIVATION_TOKEN" > "$log/token"
while [ -e "$log/stay" ]; do sleep 0.1; done
exit $(cat "$log/exitcode" 2>/dev/null || echo 0)
)sh";

ThrowAwayDesktop::ThrowAwayDesktop()
{
    // Without a temporary folder the environment stays untouched and valid_ stays false.
    if (!dir_.isValid())
        return;
    const QString root = dir_.path();
    const QMap<QByteArray, std::optional<QByteArray>> environment{
        {"HOME", QFile::encodeName(root)},
        {"XDG_CONFIG_HOME", QFile::encodeName(root + "/config")},
        {"XDG_DATA_HOME", QFile::encodeName(root + "/data")},
        {"XDG_CACHE_HOME", QFile::encodeName(cacheHome())},
        // the machine's own programs must not answer for the desktop
        {"XDG_CONFIG_DIRS", QFile::encodeName(root + "/system/config")},
        {"XDG_DATA_DIRS", QFile::encodeName(root + "/system/data")},
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(root + "/no-bus")},
        {"BROWSER", "false"},
        {"XDG_CURRENT_DESKTOP", std::nullopt},
        {"DESKTOP_SESSION", std::nullopt},
        {"KDE_FULL_SESSION", std::nullopt},
        {"GNOME_DESKTOP_SESSION_ID", std::nullopt},
        {"MATE_DESKTOP_SESSION_ID", std::nullopt},
        {"MAILER", std::nullopt},
        {"XDG_MENU_PREFIX", std::nullopt},
    };
    for (auto it = environment.cbegin(); it != environment.cend(); ++it) {
        // The prior value is kept either as set, possibly empty, or as absent, so the destructor
        // can unset what was unset before.
        saved_[it.key()] = qEnvironmentVariableIsSet(it.key().constData())
                               ? std::optional<QByteArray>(qgetenv(it.key().constData()))
                               : std::nullopt;
        if (it.value())
            qputenv(it.key().constData(), *it.value());
        else
            qunsetenv(it.key().constData());
    }
    valid_ = QDir(root).mkpath("config") && QDir(root).mkpath("data/applications") &&
             QDir(root).mkpath("cache") && QDir(root).mkpath("system/config") &&
             QDir(root).mkpath("system/data") && QDir(root).mkpath("bin");
    writeMimeApps();
}

ThrowAwayDesktop::~ThrowAwayDesktop()
{
    for (auto it = saved_.cbegin(); it != saved_.cend(); ++it) {
        if (it.value())
            qputenv(it.key().constData(), *it.value());
        else
            qunsetenv(it.key().constData());
    }
}

void ThrowAwayDesktop::registerHandler(const QString &scheme, const QByteArray &body, const QString &program)
{
    // Without a program name the script is named after the scheme, e.g. bin/mailto-handler.
    const QString script = path() + "/bin/" + (program.isEmpty() ? scheme + "-handler" : program);
    const QString entry = "quiltora-test-" + scheme + ".desktop";
    // no MimeType line: only mimeapps.list declares the handler, so forgetting it leaves none
    valid_ = valid_ && writeFile(script, "#!/bin/bash\n" + body) &&
             QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
             writeFile(path() + "/data/applications/" + entry,
                       "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + QFile::encodeName(script) +
                           " %u\n");
    // Registering a scheme again replaces its line in mimeapps.list.
    handlers_[scheme] = entry;
    writeMimeApps();
}

void ThrowAwayDesktop::forgetHandlers()
{
    handlers_.clear();
    writeMimeApps();
}

void ThrowAwayDesktop::writeMimeApps()
{
    QByteArray list = "[Default Applications]\n";
    for (auto it = handlers_.cbegin(); it != handlers_.cend(); ++it)
        list += "x-scheme-handler/" + it.key().toUtf8() + "=" + it.value().toUtf8() + "\n";
    // Once valid_ is false the file is no longer written.
    valid_ = valid_ && writeFile(path() + "/config/mimeapps.list", list);
}
