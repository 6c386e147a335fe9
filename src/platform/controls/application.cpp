#include "platform/controls/application.h"

#include "platform/controls/dialogs.h"
#include "platform/controls/widgets.h"
#include "platform/text/failure.h"
#include "platform/text/regional.h"
#include "platform/text/texts.h"

#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>
#include <csignal>

namespace quiltora {

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    // Qt also looks for plug-ins in the program's own folder, which others may be able to write to:
    // code is loaded only from Qt's own plug-in folder and the user's own QT_PLUGIN_PATH.
    QStringList pluginFolders{QLibraryInfo::path(QLibraryInfo::PluginsPath)};
    pluginFolders += qEnvironmentVariable("QT_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts);
    setLibraryPaths(pluginFolders);
    QFont::insertSubstitutions(QString::fromUtf16(DefaultFontFace),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
    setFont(uiFont(12));
    // The program speaks Japanese whatever the desktop's language, its file dialogs included.
    auto *translator = new QTranslator(this);
    if (translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
    setQuitOnLastWindowClosed(true);
    // The desktop entry's name: a Wayland desktop finds the window's icon, name and menu entry by it.
    setDesktopFileName(QStringLiteral(QUILTORA_APP_ID));
    reloadRegionalSettings();
    // A file size limit then makes a write fail, which the writers report, instead of ending us.
    std::signal(SIGXFSZ, SIG_IGN);
}

Application::~Application()
{
    // Forms go before the application object they live in, the last made first.
    while (!forms_.empty())
        forms_.pop_back();
}

void Application::SetTitle(const QString &title)
{
    title_ = title;
    // Not the display name: Qt would add " — Quiltora" to the title of every window.
    setApplicationName(title);
}

void Application::Run()
{
    if (!forms_.empty())
        forms_.front()->show();
    exec();
}

int Application::Start(const QString &title, const std::function<void()> &createForms)
{
    SetTitle(title);
    try {
        createForms();
    } catch (...) {
        ShowException();
        return 0;
    }
    Run();
    return 0;
}

void Application::invokeHandler(const std::function<void()> &handler) noexcept
{
    try {
        handler();
    } catch (...) {
        ShowException();
    }
}

void Application::ShowException() noexcept
{
    QString message;
    try {
        throw;
    } catch (const Exception &e) {
        message = e.message();
    } catch (...) {
        // Anything that is not the program's own failure shows an empty text.
    }
    try {
        showFailureBox(failureBoxText(message));
    } catch (...) {
        // Nothing more can be shown.
    }
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    // A last guard for code of ours that Qt calls outside a handler (painting, for instance).
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException();
        return true;
    }
}

bool Application::event(QEvent *event)
{
    // Captions made from now on follow the new regional settings.
    if (event->type() == QEvent::LocaleChange)
        reloadRegionalSettings();
    return QApplication::event(event);
}

} // namespace quiltora
