// Links that another user planted in a sticky folder anyone may write to (like /tmp), at the name
// the user chooses for the export or the layout save: never followed, nothing changed elsewhere.
#include "support/otheruser.h"
#include "support/scripteddialogs.h"
#include "support/testfiles.h"
#include "ui/CaptureWindow1.h"
#include "ui/MainWindow1.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace quiltora;
using namespace quiltora::test;

namespace {

// Who makes the link: another user, the test's own user, or another user who also owns the shared
// folder. Aim says whether it leads to an existing file or to a path that does not exist.
enum class Planter { OtherUser, User, FolderOwner };
enum class Aim { UsersFile, Nowhere };

// lstat does not follow the link, so this holds even for a link that leads nowhere.
bool isLink(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

Q_DECLARE_METATYPE(Planter)
Q_DECLARE_METATYPE(Aim)

class TestPlantedLinks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Skips every test here when no second user can be acted as.
        if (!canActAsOtherUser())
            QSKIP("needs root, to plant links as another user");
    }

    void linksInASharedFolder_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<Planter>("planter");
        QTest::addColumn<Aim>("aim");
        QTest::addColumn<bool>("followed");
        // The same five rows run for each command. Only links made by another user in a folder
        // that user does not own are expected to be left unfollowed.
        for (const char *command : {"export", "layout"}) {
            QTest::addRow("%s: another user's link to a file of the user's", command)
                << command << Planter::OtherUser << Aim::UsersFile << false;
            QTest::addRow("%s: another user's link to nowhere", command)
                << command << Planter::OtherUser << Aim::Nowhere << false;
            QTest::addRow("%s: the user's own link", command)
                << command << Planter::User << Aim::UsersFile << true;
            QTest::addRow("%s: the user's own link to nowhere", command)
                << command << Planter::User << Aim::Nowhere << true;
            QTest::addRow("%s: a link of the folder's owner", command)
                << command << Planter::FolderOwner << Aim::UsersFile << true;
        }
    }
    void linksInASharedFolder()
    {
        QFETCH(QString, command);
        QFETCH(Planter, planter);
        QFETCH(Aim, aim);
        QFETCH(bool, followed);
        const bool exporting = command == u"export";

        QTemporaryDir base;
        QVERIFY(base.isValid());
        // Mode 0705 on base, so the other user can pass through it into the shared folder.
        QVERIFY(QFile::setPermissions(base.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ReadOther | QFile::ExeOther));
        const QString shared = base.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkdir(shared));
        // 01777: anyone may create entries, and the sticky bit limits removal to the owners of the
        // entry or the folder.
        QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        // In the FolderOwner row, the folder goes to OtherUid, the same user who then plants the
        // link.
        if (planter == Planter::FolderOwner)
            QCOMPARE(::chown(QFile::encodeName(shared).constData(), OtherUid, OtherUid), 0);

        // the file an attacker would like changed: a picture, or a shell's start-up file
        const QByteArray original =
            exporting ? QByteArray("the user's own picture") : QByteArray("echo hello\n");
        const QString usersFile =
            base.filePath(exporting ? QStringLiteral("holiday.jpg") : QStringLiteral("bashrc"));
        QVERIFY(writeFile(usersFile, original));
        const QString nowhere = base.filePath(QStringLiteral("made-here"));
        const QString aimedAt = aim == Aim::UsersFile ? usersFile : nowhere;
        const QString chosen =
            shared + (exporting ? QStringLiteral("/board.jpg") : QStringLiteral("/board.plo"));
        // Links by anyone but the user are made with ln -s run as the other user.
        if (planter == Planter::User)
            QVERIFY(QFile::link(aimedAt, chosen));
        else
            QVERIFY(runAsOtherUser({QStringLiteral("ln"), QStringLiteral("-s"), aimedAt, chosen}));
        // Confirms the link really belongs to the intended planter before the form acts on it.
        QCOMPARE(ownerOf(chosen), planter == Planter::User ? qint64(::geteuid()) : qint64(OtherUid));

        ScriptedDialogs dialogs;
        TMainForm1 form;
        TCaptureForm1 capture;
        dialogs.answerFile(chosen);
        // Answers the overwrite question with its first button.
        dialogs.answerBox(0); // yes, replace it
        // SpeedButton2 exports and SpeedButton1 saves the layout; both write to the chosen name.
        QTest::mouseClick(exporting ? form.SpeedButton2 : form.SpeedButton1, Qt::LeftButton);

        QStringList expected;
        if (exporting) // a name taken by a link counts as taken, even when it leads nowhere
            expected << chosen + QStringLiteral(" は既に存在します。\n上書きしますか？");
        // When the link is not followed, a second box reports that the file cannot be created or
        // written.
        if (!followed)
            expected << (exporting ? QStringLiteral("ファイル %1 を作成できません.")
                                   : QStringLiteral("%1 に書き込めません."))
                            .arg(chosen);
        QCOMPARE(dialogs.boxTexts(), expected);
        // In every row the link itself is still there, not replaced by a regular file.
        QVERIFY(isLink(chosen));
        const QByteArray now = readFile(aimedAt);
        // Unfollowed rows leave the user's file byte for byte and create nothing at the dangling
        // target.
        if (!followed) {
            QCOMPARE(readFile(usersFile), original);
            QVERIFY(!QFileInfo::exists(nowhere));
        } else if (exporting) {
            QVERIFY(now.startsWith("\xff\xd8"));
        } else {
            // A followed layout save writes the fresh form's arrangement, 2x2y, through the link.
            QVERIFY(now.contains("[SET]\r\nLayout=2x2y\r\n"));
        }
        // The shared folder must hold only the link, with no other file left beside it.
        QCOMPARE(
            QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{QFileInfo(chosen).fileName()});
    }
};

QTEST_MAIN(TestPlantedLinks)
#include "tst_plantedlinks.moc"
