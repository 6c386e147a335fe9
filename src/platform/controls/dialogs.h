#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace quiltora {

enum class FileDialogKind { Open, Save, SavePicture };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QString title;      // empty: the system's own title
    QString filterText; // as shown, e.g. "JPEG ファイル (*.jpg;*.jpeg)"
    QStringList patterns;
    QString defaultExt;
    QString initialFile;
};

enum class BoxKind { Plain, Failure, Confirm };

struct BoxRequest {
    BoxKind kind = BoxKind::Plain;
    QString caption;
    QString text;
    QStringList buttons;
    int defaultButton = 0;
    int escapeButton = 0;
};

/// The one seam through which the forms ask for files and show boxes.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    /// The chosen full path, or nothing when cancelled.
    virtual std::optional<QString> askFile(const FileDialogRequest &request) = 0;
    /// The index of the button chosen (the escape button when the box is closed).
    virtual int showBox(const BoxRequest &request) = 0;
    /// The system's default beep.
    virtual void beep() = 0;
};

/// The dialogs in use: the real ones unless a test put others in.
Dialogs &dialogs();
/// Puts other dialogs in (nullptr: back to the real ones); the caller keeps ownership.
void installDialogs(Dialogs *replacement);

/// A plain box: the application's title as caption, no icon, one button "OK".
void ShowMessage(const QString &text);
/// The failure box: the application's title, an error icon, one button "OK".
void showFailureBox(const QString &text);
/// The system's default beep.
void MessageBeep();
/// The one question asked before a file is replaced: true for Yes.
bool confirmReplace(const QString &text);

/// text as a box shows it: control characters other than line breaks and tabs turn into their
/// visible pictures (a zero into "␀"), so nothing in a path or a caption cuts or hides the text.
QString shownLiterally(const QString &text);

/// A name without an extension gets the default one; any other name stays as it is.
QString withDefaultExtension(const QString &path, const QString &defaultExt);

/// A file dialog owned by a form; it starts with the file last chosen in it.
class TFileDialog {
public:
    FileDialogKind Kind = FileDialogKind::Open;
    QString Title;
    QString Filter;
    QStringList Patterns;
    QString DefaultExt;
    QString FileName;

    bool Execute();
};

} // namespace quiltora
