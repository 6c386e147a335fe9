#pragma once

#include "platform/desktop/desktopentry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace quiltora {

/// A new message for the user to complete, as a mail program is asked to open it.
struct ComposeRequest {
    QString subject;
    QString body;
    QStringList to, cc, bcc;
    QList<QByteArray> attachments; ///< full paths
};

/// The message handed to the mail system, under the name its callers know it by.
using MapiMessage = ComposeRequest;

/// The command that opens request as a new message in the mail program of a desktop entry: the
/// program's own compose options for the programs known, a mailto: address carrying attach= where
/// the entry takes its address for any other; in the user's terminal for an entry that asks for
/// one. Empty when the entry names no program.
QList<QByteArray> composeCommand(const DesktopEntry &entry, const ComposeRequest &request);

/// Whether the command of composeCommand hands the mail program the attachments: false for the
/// programs known to take none from outside, whose user attaches them by hand.
bool takesAttachments(const DesktopEntry &entry);

/// Whether the mail program of a desktop entry, its command ended with exitCode, took the message:
/// 0, or the status a known program ends with once it has handed the message to its running self.
bool handedOver(const DesktopEntry &entry, int exitCode);

/// How long a hand-off may wait for the mail program's launcher to return before it counts as
/// handed over. A mail program that was not running yet is its own launcher, for its whole life;
/// one that runs takes a message over within a second.
inline constexpr std::chrono::milliseconds HandOffWait{3000};

/// The sub-folder of the program's cache folder that holds the copies handed to mail programs.
inline constexpr char HandOffFolder[] = "mail";

/// What became of a message handed to the mail program.
struct MailHandOff {
    enum class Outcome {
        HandedOver, ///< the mail program has taken it
        Declined,   ///< no mail program declared, or its launcher reported a failure (also a user
                    ///< who abandons the message, where the program tells)
        Failed,     ///< the declared program missing or not started, or the copies not made
    };
    Outcome outcome = Outcome::Failed;
    /// The copies of the attachments that the mail program was not given, as it takes none: full
    /// paths in the hand-off folder, for the user to attach by hand.
    QList<QByteArray> notAttached;
};

/// The mail system of the desktop, in the place of the Simple MAPI library: whether a mail program
/// is declared, and which, is found out at the first mail and kept for the life of this object
/// (the main window keeps one for the run).
class SimpleMapi {
public:
    /// Opens message as a new one in the desktop's default mail program, for the user to
    /// complete, and returns as soon as that program has taken it: when its launcher returns, or
    /// after HandOffWait with the program still starting. Meanwhile windows repaint but take no
    /// input. Attachments are first copied into a private hand-off folder, where they stay for a
    /// day, so the caller may delete its files as soon as the call returns. activationToken, when
    /// given, lets the mail program's window come to the front on a Wayland desktop.
    MailHandOff SendMail(const MapiMessage &message, const QByteArray &activationToken = {});

private:
    bool decided_ = false;
    std::optional<DesktopEntry> mailProgram_;
};

} // namespace quiltora
