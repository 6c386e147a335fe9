#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// Private-profile INI text on Shift-JIS bytes: "[Section]" headers, "Key=Value" entries, ";" comments.
// Names match without regard to ASCII letter case; blanks around keys and values are not part of
// them; where a section or a key stands twice, the first one counts.

namespace quiltora {

/// The longest value a read gives, in bytes.
inline constexpr qsizetype ProfileValueMaxBytes = 2047;

/// The value of key in section, up to its first zero byte and at most ProfileValueMaxBytes bytes
/// (never splitting a double-byte character), or nullopt when the section or the key is missing.
std::optional<QByteArray> profileRead(QByteArrayView content, QByteArrayView section, QByteArrayView key);

/// content after writing key=value in section: a present key gets its value replaced in its own
/// line, a missing one is added after the section's last entry, a missing section at the end.
/// Every other byte stays as it was.
QByteArray profileWrite(QByteArrayView content, QByteArrayView section, QByteArrayView key,
                        QByteArrayView value);

/// A layout file's INI accessor, for one command. The file is read once, at the first read or
/// write, and later reads see the values written since; nothing reaches the disk before UpdateFile.
class TIniFile {
public:
    /// Files larger than this are no layout files: they read as missing and are not written.
    static constexpr qsizetype MaxFileBytes = 1024 * 1024;

    explicit TIniFile(QString path);

    /// The value, its paths in the form that names existing files; defaultValue when the file is
    /// missing, unreadable or no regular file, or the section or key is missing.
    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;

    /// Writes into the accessor's copy. Throws Exception(ValueNotShiftJis) when the value cannot
    /// stand in a layout file (a character Shift-JIS cannot hold, a line break, a zero character).
    void WriteString(const QString &section, const QString &key, const QString &value);

    /// Puts what was written on disk at once. Throws Exception(CannotWriteTo) when the file cannot
    /// be replaced, or when the file there is no text file this accessor may rewrite (larger than
    /// MaxFileBytes, holding a zero byte, unreadable, not a regular file). Does nothing when
    /// nothing was written.
    void UpdateFile();

    const QString &FileName() const { return path_; }

private:
    void load() const;

    QString path_;
    mutable bool loaded_ = false;
    mutable bool readable_ = false;
    mutable bool writable_ = false;
    mutable QByteArray content_;
    bool pending_ = false;
};

} // namespace quiltora
