# Sourced after desktop.sh. For each mail program: <program>_profile makes a profile in $HOME with
# one local account and identity (no server but the one Geary needs, nothing to fetch, no wizard
# on start) and declares the program the default mailto handler; <program>_drafts prints the files
# that hold its drafts; <program>_compose_window and <program>_main_window print the id of that
# window, if one is open.
# Optional: <program>_fill WINDOW answers what the program asks before its message shows (a
# terminal program's To and Subject prompts); <program>_save WINDOW saves the message as a draft
# (default ctrl+s); <program>_to prints the To the draft must have (default empty); <program>_stop
# ends what the profile started that does not carry the desktop's mark (a mail server).

EMAIL=tester@example.invalid

# Starts the mail program by itself, as a user would before mailing, in the background.
start_program() {
  case $1 in
    thunderbird) thunderbird >"$HOME/program.log" 2>&1 & ;;
    evolution) evolution >"$HOME/program.log" 2>&1 & ;;
    claws) claws-mail >"$HOME/program.log" 2>&1 & ;;
    sylpheed) sylpheed >"$HOME/program.log" 2>&1 & ;;
    balsa) balsa >"$HOME/program.log" 2>&1 & ;;
    kmail) kmail >"$HOME/program.log" 2>&1 & ;;
    geary) geary >"$HOME/program.log" 2>&1 & ;;
    mutt | neomutt) x-terminal-emulator -e "$1" >"$HOME/program.log" 2>&1 & ;;
  esac
}

# mimeapps.list of the throw-away home: where the desktop's default mail program is named.
declare_mail_handler() {
  printf '[Default Applications]\nx-scheme-handler/mailto=%s\n' "$1" >"$XDG_CONFIG_HOME/mimeapps.list"
}

# use_desktop NAME: what the session says it is. unset, GNOME, KDE (as Plasma sets it), XFCE, or
# XFCE-reader: Xfce with the program also chosen as Xfce's own preferred mail reader, which exo-open
# follows instead of mimeapps.list (Debian's /etc/xdg/xfce4/helpers.rc names Thunderbird).
use_desktop() {
  case $1 in
    unset) ;;
    KDE) export XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5 KDE_FULL_SESSION=true ;;
    XFCE-reader)
      export XDG_CURRENT_DESKTOP=XFCE
      mkdir -p "$XDG_CONFIG_HOME/xfce4"
      printf 'MailReader=%s\n' "$XFCE_MAIL_READER" >"$XDG_CONFIG_HOME/xfce4/helpers.rc"
      ;;
    *) export XDG_CURRENT_DESKTOP=$1 ;;
  esac
}

# A visible window of the program's class whose title matches; the newest first.
window_of() {
  local class=$1 title=$2 id
  for id in $(xdotool search --onlyvisible --class "$class" 2>/dev/null | tac); do
    xdotool getwindowname "$id" 2>/dev/null | grep -Eq -e "$title" && { echo "$id"; return 0; }
  done
  return 1
}

# Boxes a mail program puts in front of its compose window (Claws Mail's notice that a mailto:
# URL attached a file, an error): each is named in the output and closed.
close_boxes() {
  local id
  for id in $(xdotool search --onlyvisible --name '^(Notice|Warning|Error|Question)$' 2>/dev/null); do
    printf '%s box; ' "$(xdotool getwindowname "$id")"
    timeout 5 xdotool windowactivate --sync "$id" key Return 2>/dev/null
  done
}

# --- Thunderbird ----------------------------------------------------------------------------

thunderbird_profile() {
  local profile=$HOME/.thunderbird/quiltora.default
  mkdir -p "$profile/Mail/Local Folders"
  # the install hash of /usr/lib/thunderbird, so that this install takes the profile as its own
  # instead of making a fresh one
  cat >"$HOME/.thunderbird/profiles.ini" <<'INI'
[Profile0]
Name=quiltora
IsRelative=1
Path=quiltora.default
Default=1

[InstallFDC34C9F024745EB]
Default=quiltora.default
Locked=1

[General]
StartWithLastProfile=1
Version=2
INI
  printf '[FDC34C9F024745EB]\nDefault=quiltora.default\nLocked=1\n' >"$HOME/.thunderbird/installs.ini"
  cat >"$profile/user.js" <<JS
user_pref("mail.accountmanager.accounts", "account1,account2");
user_pref("mail.accountmanager.defaultaccount", "account1");
user_pref("mail.accountmanager.localfoldersserver", "server2");
user_pref("mail.account.account1.server", "server1");
user_pref("mail.account.account1.identities", "id1");
user_pref("mail.account.account2.server", "server2");
user_pref("mail.server.server1.type", "pop3");
user_pref("mail.server.server1.hostname", "localhost");
user_pref("mail.server.server1.port", 1);
user_pref("mail.server.server1.userName", "tester");
user_pref("mail.server.server1.name", "$EMAIL");
user_pref("mail.server.server1.login_at_startup", false);
user_pref("mail.server.server1.check_new_mail", false);
user_pref("mail.server.server1.download_on_biff", false);
user_pref("mail.server.server1.deferred_to_account", "account2");
user_pref("mail.server.server1.directory-rel", "[ProfD]Mail/localhost");
user_pref("mail.server.server2.type", "none");
user_pref("mail.server.server2.hostname", "Local Folders");
user_pref("mail.server.server2.name", "Local Folders");
user_pref("mail.server.server2.userName", "nobody");
user_pref("mail.server.server2.directory-rel", "[ProfD]Mail/Local Folders");
user_pref("mail.identity.id1.fullName", "Quiltora Tester");
user_pref("mail.identity.id1.useremail", "$EMAIL");
user_pref("mail.identity.id1.valid", true);
user_pref("mail.identity.id1.compose_html", false);
user_pref("mail.identity.id1.draft_folder", "mailbox://nobody@Local%20Folders/Drafts");
user_pref("mail.identity.id1.drafts_folder_picker_mode", "0");
user_pref("mail.identity.id1.fcc_folder", "mailbox://nobody@Local%20Folders/Sent");
user_pref("mail.accounthub.enabled", false);
user_pref("mail.provider.enabled", false);
user_pref("mail.shell.checkDefaultClient", false);
user_pref("mail.rights.version", 1);
user_pref("mail.spellcheck.inline", false);
user_pref("mail.compose.attachment_reminder", false);
user_pref("mail.startup.enabledMailCheckOnce", true);
user_pref("mailnews.start_page.enabled", false);
user_pref("mailnews.start_page_override.mstone", "ignore");
user_pref("app.donation.eoy.version.viewed", 999);
user_pref("app.update.auto", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("datareporting.policy.dataSubmissionPolicyBypassNotification", true);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("calendar.integration.notify", false);
user_pref("extensions.update.enabled", false);
user_pref("browser.region.network.url", "");
user_pref("browser.dom.window.dump.enabled", true);
user_pref("devtools.console.stdout.chrome", true);
JS
  declare_mail_handler thunderbird.desktop
  XFCE_MAIL_READER=thunderbird
}

thunderbird_drafts() {
  echo "$HOME/.thunderbird/quiltora.default/Mail/Local Folders/Drafts"
}

thunderbird_compose_window() {
  window_of thunderbird '^Write: '
}

thunderbird_main_window() {
  window_of thunderbird 'Mozilla Thunderbird$'
}

# --- Claws Mail -----------------------------------------------------------------------------

claws_profile() {
  local rc=$HOME/.claws-mail
  mkdir -p "$rc" "$HOME"/Mail/{inbox,outbox,draft,queue,trash}
  # an account that receives nothing: no server is ever asked
  cat >"$rc/accountrc" <<RC
[Account: 1]
account_name=$EMAIL
is_default=1
name=Quiltora Tester
address=$EMAIL
protocol=4
config_version=4
receive_server=
smtp_server=localhost
user_id=tester
RC
  # no spell checker: a missing dictionary would stop the compose window with an error box
  printf '[Common]\nenable_aspell=0\ncheck_while_typing=0\n' >"$rc/clawsrc"
  cat >"$rc/folderlist.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<folderlist>
  <folder type="mh" name="Mailbox" path="Mail" collapsed="0" sort="0">
    <folderitem type="inbox" name="inbox" path="inbox" />
    <folderitem type="outbox" name="outbox" path="outbox" />
    <folderitem type="draft" name="draft" path="draft" />
    <folderitem type="queue" name="queue" path="queue" />
    <folderitem type="trash" name="trash" path="trash" />
  </folder>
</folderlist>
XML
  declare_mail_handler claws-mail.desktop
  XFCE_MAIL_READER=sylpheed-claws
}

claws_drafts() {
  echo "$HOME/Mail/draft"
}

claws_compose_window() {
  window_of claws-mail 'Compose message'
}

claws_main_window() {
  window_of claws-mail 'Claws Mail'
}

# --- Evolution ------------------------------------------------------------------------------

evolution_profile() {
  local sources=$XDG_CONFIG_HOME/evolution/sources
  mkdir -p "$sources"
  # an account that receives nothing, its identity and a transport that is never used; drafts go
  # to the built-in "On This Computer" store
  cat >"$sources/quiltora-account.source" <<SRC
[Data Source]
DisplayName=$EMAIL
Enabled=true
Parent=

[Mail Account]
BackendName=none
IdentityUid=quiltora-identity
NeedsInitialSetup=false
SRC
  cat >"$sources/quiltora-identity.source" <<SRC
[Data Source]
DisplayName=$EMAIL
Enabled=true
Parent=quiltora-account

[Mail Identity]
Address=$EMAIL
Name=Quiltora Tester

[Mail Composition]
DraftsFolder=folder://local/Drafts

[Mail Submission]
SentFolder=folder://local/Sent
TransportUid=quiltora-transport
SRC
  cat >"$sources/quiltora-transport.source" <<SRC
[Data Source]
DisplayName=$EMAIL
Enabled=true
Parent=quiltora-account

[Mail Transport]
BackendName=sendmail
SRC
  declare_mail_handler org.gnome.Evolution.desktop
  XFCE_MAIL_READER=evolution
}

evolution_drafts() {
  echo "$XDG_DATA_HOME/evolution/mail/local/.Drafts"
}

evolution_compose_window() {
  window_of evolution '\(添付画像あり\)|Compose Message'
}

evolution_main_window() {
  window_of evolution '- Evolution$|^Mail$'
}

# --- Sylpheed -------------------------------------------------------------------------------

sylpheed_profile() {
  local rc=$HOME/.sylpheed-2.0
  mkdir -p "$rc" "$HOME"/Mail/{inbox,outbox,draft,queue,trash}
  cat >"$rc/accountrc" <<RC
[Account: 1]
account_name=$EMAIL
is_default=1
name=Quiltora Tester
address=$EMAIL
protocol=3
receive_server=
smtp_server=localhost
user_id=tester
RC
  printf '[Common]\nenable_aspell=0\n' >"$rc/sylpheedrc"
  cat >"$rc/folderlist.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<folderlist>
  <folder type="mh" name="Mailbox" path="Mail" collapsed="0">
    <folderitem type="inbox" name="inbox" path="inbox" />
    <folderitem type="outbox" name="outbox" path="outbox" />
    <folderitem type="draft" name="draft" path="draft" />
    <folderitem type="queue" name="queue" path="queue" />
    <folderitem type="trash" name="trash" path="trash" />
  </folder>
</folderlist>
XML
  declare_mail_handler sylpheed.desktop
  XFCE_MAIL_READER=sylpheed
}

sylpheed_drafts() {
  echo "$HOME/Mail/draft"
}

sylpheed_compose_window() {
  window_of sylpheed '(^| - )Compose( message)?$'
}

sylpheed_main_window() {
  window_of sylpheed ' - Sylpheed '
}

# --- Balsa ----------------------------------------------------------------------------------

# What its first-start assistant writes, less the defaults: local mailboxes, an identity, and a
# server it never reaches.
balsa_profile() {
  mkdir -p "$HOME/.balsa" "$HOME/mail"
  local box
  for box in mailbox mail/outbox mail/sentbox mail/draftbox mail/trash; do
    : >"$HOME/$box"
    chmod 600 "$HOME/$box"
  done
  {
    for box in Inbox:mailbox Outbox:mail/outbox Sentbox:mail/sentbox Draftbox:mail/draftbox Trash:mail/trash; do
      printf '[mailbox-%s]\nPath=%s\nType=LibBalsaMailboxMbox\nName=%s\n\n' "${box%%:*}" "$HOME/${box#*:}" "${box%%:*}"
    done
    cat <<RC
[identity]
CurrentIdentity=Default Identity

[identity-Default Identity]
FullName=Quiltora Tester
Address=$EMAIL
SmtpServer=Default

[smtp-server-Default]
Server=localhost:25

[Spelling]
SpellCheckActive=false

[MailboxChecking]
OnStartup=false
Auto=false

[Globals]
MailDir=$HOME/mail
OpenInboxOnStartup=false
RC
  } >"$HOME/.balsa/config"
  declare_mail_handler balsa-mailto-handler.desktop
  XFCE_MAIL_READER=balsa
}

balsa_drafts() { echo "$HOME/mail/draftbox"; }
balsa_compose_window() { window_of balsa '^New message'; }
balsa_main_window() { window_of balsa '^Balsa$'; }

# --- KMail ----------------------------------------------------------------------------------

# Akonadi keeps the drafts in its local maildir folders, which it makes at the first start. As
# root, Akonadi's MariaDB needs telling that it may run so, and KMail's web view its sandbox off.
kmail_profile() {
  mkdir -p "$XDG_CONFIG_HOME/akonadi"
  [ "$(id -u)" -eq 0 ] && printf '[mysqld]\nuser=root\n' >"$XDG_CONFIG_HOME/akonadi/mysql-local.conf"
  export QTWEBENGINE_DISABLE_SANDBOX=1
  cat >"$XDG_CONFIG_HOME/emailidentities" <<RC
[General]
Default Identity=1000

[Identity #0]
Email Address=$EMAIL
Identity=Quiltora Tester
Name=Quiltora Tester
uoid=1000
RC
  # no account wizard at the first start
  printf '[General]\nfirst-start=false\n' >"$XDG_CONFIG_HOME/kmail2rc"
  declare_mail_handler org.kde.kmail2.desktop
  XFCE_MAIL_READER=kmail
}

kmail_drafts() { echo "$XDG_DATA_HOME/local-mail/drafts"; }
# its windows are told by their role: the entry titles a composer started cold "KMail" (-qwindowtitle
# %c), as its main window is titled
kmail_window() {
  local id
  for id in $(xdotool search --onlyvisible --class '^kmail2$' 2>/dev/null | tac); do
    xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null | grep -q "\"kmail-$1#" && { echo "$id"; return 0; }
  done
  return 1
}
kmail_compose_window() { kmail_window composer; }
kmail_main_window() { kmail_window mainwindow; }
# Saving as a draft closes the composer
kmail_save() { timeout 10 xdotool windowactivate --sync "$1" key --clearmodifiers ctrl+s; }

# --- Geary ----------------------------------------------------------------------------------

# Geary keeps its drafts on the IMAP server and stops at its account set-up without one: the case
# runs Debian's Dovecot on loopback with a throw-away user, and the account Geary's set-up would
# write, its password in the session's keyring. Geary reaches for the SMTP server only to send.
GEARY_IMAP_PORT=1143
geary_profile() {
  local imap=$HOME/imap
  mkdir -p "$imap/run" "$imap/mail"
  # the case's own network has only loopback, down, and no default route, without which Geary's
  # connectivity check never lets the account go on
  if [ "$(ip -o link show | wc -l)" -eq 1 ]; then
    ip link set lo up && { ip route show default | grep -q . || ip route add default dev lo; }
  fi
  # as root, its login processes run as Debian's dovenull, which must reach the sockets in run/,
  # and the mail as nobody (root may not own a mailbox)
  local users="default_internal_user = $(id -un)
default_internal_group = $(id -gn)
default_login_user = $(id -un)" owner="uid=$(id -u) gid=$(id -g)"
  if [ "$(id -u)" -eq 0 ]; then
    users=
    owner="uid=65534 gid=65534"
    chown 65534:65534 "$imap/mail"
    chmod 711 "$HOME" "$imap"
    chmod 755 "$imap/run"
  fi
  cat >"$imap/dovecot.conf" <<CONF
protocols = imap
listen = 127.0.0.1
base_dir = $imap/run
state_dir = $imap/run
log_path = $imap/dovecot.log
ssl = no
disable_plaintext_auth = no
auth_mechanisms = plain login
$users
passdb {
  driver = static
  args = password=quiltora
}
userdb {
  driver = static
  args = $owner home=$imap/mail
}
mail_location = maildir:~/Maildir
namespace inbox {
  inbox = yes
  separator = /
  mailbox Drafts {
    special_use = \\Drafts
    auto = create
  }
}
service imap-login {
  chroot =
  inet_listener imap {
    address = 127.0.0.1
    port = $GEARY_IMAP_PORT
  }
  inet_listener imaps {
    port = 0
  }
}
service anvil {
  chroot =
}
CONF
  dovecot -c "$imap/dovecot.conf" || return 1
  mkdir -p "$XDG_CONFIG_HOME/geary/account_01" "$XDG_DATA_HOME/geary/account_01"
  cat >"$XDG_CONFIG_HOME/geary/account_01/geary.ini" <<INI
[Metadata]
version=1
status=enabled

[Account]
ordinal=1
service_provider=other
sender_mailboxes=Quiltora Tester <$EMAIL>;
save_drafts=true
save_sent=false
use_signature=false

[Incoming]
login=tester
remember_password=true
host=127.0.0.1
port=$GEARY_IMAP_PORT
transport_security=none
credentials=custom

[Outgoing]
remember_password=true
host=127.0.0.1
port=25
transport_security=none
credentials=use-incoming
INI
  # an unlocked keyring holding the password as Geary looks it up
  gnome-keyring-daemon --unlock --components=secrets <<<quiltora >/dev/null 2>&1
  gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1
  local proto
  for proto in IMAP SMTP; do
    printf quiltora | secret-tool store --label="Geary $proto" xdg:schema org.gnome.Geary \
      proto "$proto" host 127.0.0.1 login tester || return 1
  done
  declare_mail_handler org.gnome.Geary.desktop
  XFCE_MAIL_READER=geary
}

geary_drafts() { echo "$HOME/imap/mail/Maildir/.Drafts"; }
# A new message opens inside its main window, whose title stays the folder's, and is saved to the
# server's Drafts at once: that draft tells the message is there. A composer the user detached is
# a window of its own.
geary_compose_window() {
  window_of geary '添付画像あり|New Message' ||
    { draft_saved "$(geary_drafts)" && geary_main_window; }
}
geary_main_window() { window_of geary '@example\.invalid|Geary'; }
# Closing the composer by a key discards the message: the draft is the one saved as it opened
geary_save() { :; }
# Dovecot leaves the case's mark behind: ended by its own pid file
geary_stop() {
  local pid
  pid=$(cat "$HOME/imap/run/master.pid" 2>/dev/null) || return 0
  kill "$pid" 2>/dev/null
  local i
  for i in $(seq 50); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null
}

# --- Mutt and NeoMutt, in a terminal ---------------------------------------------------------

# The terminal the desktop runs them in; its window is the program's. The first one found while the
# program runs by itself is its main window, and never the compose window.
terminal_windows() { xdotool search --onlyvisible --class '^(XTerm|UXTerm)$' 2>/dev/null; }
terminal_main_window() {
  [ -s "$HOME/main-terminal" ] || terminal_windows | head -n 1 >"$HOME/main-terminal"
  [ -s "$HOME/main-terminal" ] && cat "$HOME/main-terminal"
}
terminal_compose_window() {
  terminal_windows | grep -vxF -f <(cat "$HOME/main-terminal" 2>/dev/null; echo none) | head -n 1 | grep .
}

# Postponed messages land in an mbox the checker reads; no editor is opened for the body.
mutt_profile() {
  mkdir -p "$HOME/Mail"
  : >"$HOME/Mail/inbox"
  local rc
  rc="set folder=~/Mail
set spoolfile=~/Mail/inbox
set postponed=~/Mail/postponed
set record=\"\"
set mbox_type=mbox
set from=\"$EMAIL\"
set editor=\"true\"
set postpone=yes"
  printf '%s\n' "$rc" >"$HOME/.muttrc"
  mkdir -p "$XDG_CONFIG_HOME/neomutt"
  printf '%s\n' "$rc" >"$XDG_CONFIG_HOME/neomutt/neomuttrc"
  declare_mail_handler "${MUTT_ENTRY:-mutt.desktop}"
  XFCE_MAIL_READER=mutt
}
neomutt_profile() { MUTT_ENTRY=neomutt.desktop mutt_profile; }

mutt_drafts() { echo "$HOME/Mail/postponed"; }
neomutt_drafts() { mutt_drafts; }
mutt_compose_window() { terminal_compose_window; }
neomutt_compose_window() { terminal_compose_window; }
mutt_main_window() { terminal_main_window; }
neomutt_main_window() { terminal_main_window; }

# A new message in Mutt asks for its To first (an empty one ends it) and shows the subject given
# for confirming; the compose screen follows.
# (xterm ignores keys sent to a window: they go to the focused one)
mutt_fill() {
  timeout 5 xdotool windowactivate --sync "$1" type "$EMAIL"
  xdotool key Return
  sleep 1
  xdotool key Return
  sleep 1.5
}
neomutt_fill() { mutt_fill "$@"; }
mutt_save() { timeout 5 xdotool windowactivate --sync "$1" type P; }
neomutt_save() { mutt_save "$@"; }
mutt_to() { echo "$EMAIL"; }
neomutt_to() { mutt_to; }
