#pragma once

#include "platform/desktopentry.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace quiltora {

// The Simple MAPI records, field for field, as values. A text that is std::nullopt is absent; an
// empty one is present and empty, which the mail system may treat differently. Paths are bytes, as
// they are on disk.

struct MapiRecipDesc {
    unsigned long ulReserved = 0;
    unsigned long ulRecipClass = 0;
    std::optional<QString> lpszName;
    std::optional<QString> lpszAddress;
    QByteArray entryId; ///< its size is the record's entry ID size
};

struct MapiFileDesc {
    unsigned long ulReserved = 0;
    unsigned long flFlags = 0;
    unsigned long nPosition = 0;
    std::optional<QByteArray> lpszPathName;
    std::optional<QString> lpszFileName;
    std::optional<QString> lpszFileType;
};

struct MapiMessage {
    unsigned long ulReserved = 0;
    std::optional<QString> lpszSubject;
    std::optional<QString> lpszNoteText;
    std::optional<QString> lpszMessageType;
    std::optional<QString> lpszDateReceived;
    std::optional<QString> lpszConversationID;
    unsigned long flFlags = 0;
    std::optional<MapiRecipDesc> originator;
    QList<MapiRecipDesc> recipients; ///< their number is the record's recipient count
    QList<MapiFileDesc> files;       ///< their number is the record's file count
};

inline constexpr unsigned long MAPI_ORIG = 0;
inline constexpr unsigned long MAPI_TO = 1;
inline constexpr unsigned long MAPI_CC = 2;
inline constexpr unsigned long MAPI_BCC = 3;

inline constexpr unsigned long MAPI_LOGON_UI = 1;
inline constexpr unsigned long MAPI_NEW_SESSION = 2;
inline constexpr unsigned long MAPI_DIALOG = 8;

inline constexpr unsigned long SUCCESS_SUCCESS = 0;
inline constexpr unsigned long MAPI_E_USER_ABORT = 1;
inline constexpr unsigned long MAPI_E_FAILURE = 2;

/// A new message for the user to complete, as a mail program is asked to open it.
struct ComposeRequest {
    QString subject;
    QString body;
    QStringList to, cc, bcc;
    QList<QByteArray> attachments; ///< full paths
};

/// The command that opens request as a new message in the mail program of a desktop entry: the
/// program's own compose options for the programs known, a mailto: address carrying attach= where
/// the entry takes its address for any other; in the user's terminal for an entry that asks for
/// one. Empty when the entry names no program.
QList<QByteArray> composeCommand(const DesktopEntry &entry, const ComposeRequest &request);

/// Whether the command of composeCommand hands the mail program the attachments: false for the
/// programs known to take none from outside, whose user attaches them by hand.
bool takesAttachments(const DesktopEntry &entry);

/// How long a hand-off may wait for the mail program's launcher to return before it counts as
/// handed over. A mail program that was not running yet is its own launcher, for its whole life;
/// one that runs takes a message over within a second.
inline constexpr std::chrono::milliseconds HandOffWait{3000};

/// The sub-folder of the program's cache folder that holds the copies handed to mail programs.
inline constexpr char HandOffFolder[] = "mail";

/// The mail system of the desktop, in the place of the Simple MAPI library: whether a mail program
/// is declared, and which, is found out at the first mail and kept for the life of this object
/// (the main window keeps one for the run).
class SimpleMapi {
public:
    /// Hands the message to the desktop's default mail program for the user to complete and
    /// returns as soon as that program has taken it: when its launcher returns, or after
    /// HandOffWait with the program still starting. Meanwhile windows repaint but take no input.
    /// Attachments are first copied into a private hand-off folder, where they stay for a day, so
    /// the caller may delete its files as soon as the call returns.
    /// Returns SUCCESS_SUCCESS, or non-zero for any failure: MAPI_E_USER_ABORT at once when the
    /// desktop declares no mail program, and when the launcher reports a failure (including a user
    /// who abandons the message, where the mail program tells); MAPI_E_FAILURE when the declared
    /// program is missing or cannot be started, when flags lack MAPI_DIALOG (a message cannot be
    /// sent unseen), or when the copies cannot be made.
    unsigned long SendMail(const MapiMessage &message, unsigned long flags);

    /// The copies of the last mail's attachments that its mail program was not given, as it takes
    /// none: full paths in the hand-off folder, for the user to attach by hand. Empty after any
    /// other mail, and after one that failed.
    const QList<QByteArray> &notAttached() const { return notAttached_; }

private:
    bool decided_ = false;
    std::optional<DesktopEntry> mailProgram_;
    QList<QByteArray> notAttached_;
};

} // namespace quiltora
