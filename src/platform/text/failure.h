#pragma once

#include <QString>
#include <exception>

namespace quiltora {

/// The program's failure: a text for the user, shown by the failure box when it escapes a handler.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString &message() const noexcept { return message_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

/// The failure box's text: a full stop is added when the text is not empty and its last character
/// sorts after ".".
QString failureBoxText(const QString &message);

} // namespace quiltora
