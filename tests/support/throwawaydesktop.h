#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// A home of its own for tests that meet the desktop's default programs. While it lives, the home,
// the XDG folders and the session variables point into a temporary folder, so xdg-utils take their
// generic path and find only the handlers registered here; the environment is restored afterwards.
// A mailto: handler body for registerHandler: records the URL it is given in log/url and copies the
// attachment, while the message is being made, to log/received (log is the folder "log" of the
// throw-away home); types the text of log/type first when there is one, and exits with the code in
// log/exitcode.
extern const QByteArray RecordingMailer;

class ThrowAwayDesktop {
public:
    ThrowAwayDesktop();
    ~ThrowAwayDesktop();
    ThrowAwayDesktop(const ThrowAwayDesktop &) = delete;
    ThrowAwayDesktop &operator=(const ThrowAwayDesktop &) = delete;

    bool isValid() const { return valid_; }
    QString path() const { return dir_.path(); }
    QString cacheHome() const { return dir_.path() + "/cache"; }

    // Makes a bash script with this body the default handler of the URL scheme ("mailto", "http");
    // it gets the URL as its one argument. program names the script, for a stand-in that is to
    // pass for a known program.
    void registerHandler(const QString &scheme, const QByteArray &body, const QString &program = {});
    // Leaves the desktop with no default handler at all.
    void forgetHandlers();

private:
    void writeMimeApps();

    QTemporaryDir dir_;
    bool valid_ = false;
    QMap<QString, QString> handlers_;
    QMap<QByteArray, std::optional<QByteArray>> saved_;
};
