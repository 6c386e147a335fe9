#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace quiltora {

// The Simple MAPI records, field for field. A text that is std::nullopt is absent; an empty
// QString is present and empty, which the mail system may treat differently.

struct MapiRecipDesc {
    unsigned long ulReserved = 0;
    unsigned long ulRecipClass = 0;
    std::optional<QString> lpszName;
    std::optional<QString> lpszAddress;
    unsigned long ulEIDSize = 0;
    const void *lpEntryID = nullptr;
};

struct MapiFileDesc {
    unsigned long ulReserved = 0;
    unsigned long flFlags = 0;
    unsigned long nPosition = 0;
    std::optional<QString> lpszPathName;
    std::optional<QString> lpszFileName;
    const void *lpFileType = nullptr;
};

struct MapiMessage {
    unsigned long ulReserved = 0;
    std::optional<QString> lpszSubject;
    std::optional<QString> lpszNoteText;
    std::optional<QString> lpszMessageType;
    std::optional<QString> lpszDateReceived;
    std::optional<QString> lpszConversationID;
    unsigned long flFlags = 0;
    const MapiRecipDesc *lpOriginator = nullptr;
    unsigned long nRecipCount = 0;
    const MapiRecipDesc *lpRecips = nullptr;
    unsigned long nFileCount = 0;
    const MapiFileDesc *lpFiles = nullptr;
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

/// Hands the message to the desktop's default mail program (xdg-email) for the user to complete,
/// and waits, as a modal dialog would, until it gives control back: windows keep repainting but
/// take no input meanwhile. Attachments are copied first into a private hand-off folder, so the
/// caller may delete its files as soon as the call returns.
/// Returns SUCCESS_SUCCESS, or non-zero for any failure or cancellation; MAPI_E_USER_ABORT at
/// once when the desktop names no mail program (decided at the first call, kept for the run),
/// MAPI_E_FAILURE when flags lack MAPI_DIALOG (the message cannot be sent unseen).
/// The session, the window and the reserved value have no meaning here and are accepted as given.
unsigned long MAPISendMail(unsigned long session, QWidget *uiParent, const MapiMessage &message,
                           unsigned long flags, unsigned long reserved);

/// The system's default beep; the type is accepted for its callers' sake.
void MessageBeep(unsigned int type);
/// How often the beep sounded in this run (a beep cannot be heard by a test).
int messageBeeps();

/// The arguments xdg-email gets for a message whose attachments were copied to attachmentCopies.
/// Recipients with an empty or absent address add nothing; an empty subject or note is left out,
/// because xdg-email refuses empty option values.
QStringList xdgEmailArguments(const MapiMessage &message, const QStringList &attachmentCopies);

/// The name an attachment's hand-off copy gets: the record's file name when it has one, otherwise
/// the name of the file itself.
QString handOffFileName(const MapiFileDesc &file);

/// Where attachment copies wait for the mail program: $XDG_CACHE_HOME/quiltora/mail.
QString handOffFolder();

/// Tests only: forget whether a mail program is declared, so the next mail decides it anew.
void forgetMailSystemDecisionForTesting();

} // namespace quiltora
