// How a new message is put to each mail program, and how the desktop's entry for it is read.
#include "platform/desktopentry.h"
#include "platform/mail.h"

#include <QtTest>

using namespace quiltora;

using Words = QList<QByteArray>;
// Registered so that a request can sit in a QTest column and be read back with QFETCH.
Q_DECLARE_METATYPE(ComposeRequest)

namespace {

ComposeRequest boardMail(const QByteArray &attachment)
{
    ComposeRequest r;
    r.subject = QStringLiteral("(添付画像あり)");
    r.attachments = {attachment};
    return r;
}

} // namespace

class TestMail : public QObject {
    Q_OBJECT
private slots:
    void composeCommands_data()
    {
        QTest::addColumn<Words>("exec");
        QTest::addColumn<ComposeRequest>("request");
        QTest::addColumn<Words>("command");
        // The mailto rows expect the subject in this percent-encoded form.
        const QByteArray copy = "/home/u/.cache/quiltora/mail/mail-ab12cd/202612121530.jpg";
        const QByteArray url = "file://" + copy;
        const QByteArray subject = "%28%E6%B7%BB%E4%BB%98%E7%94%BB%E5%83%8F%E3%81%82%E3%82%8A%29";

        // The %u word is replaced by -compose and one key='value' list, and the picture goes in as
        // a file URL rather than a path.
        QTest::newRow("Thunderbird: its own compose options, the picture as a file address")
            << Words{"/usr/bin/thunderbird", "%u"} << boardMail(copy)
            << Words{"/usr/bin/thunderbird", "-compose", "subject='(添付画像あり)',attachment='" + url + "'"};
        // The quote, comma and blank are percent-encoded inside the file URL, so nothing in the
        // path can end the quoted value or start a new pair.
        QTest::newRow("Thunderbird: a path with a quote, a comma, a blank and Japanese stays one address")
            << Words{"thunderbird", "%u"} << boardMail("/home/o'n, 写/a.jpg")
            << Words{"thunderbird", "-compose",
                     "subject='(添付画像あり)',attachment='file:///home/o%27n%2C%20%E5%86%99/a.jpg'"};
        // The whole file URL is percent-encoded once more to serve as the attach value.
        QTest::newRow("Evolution: a mailto address carrying the attachment")
            << Words{"evolution", "%U"} << boardMail(copy)
            << Words{"evolution", "mailto:?subject=" + subject + "&attach=" + QUrl::toPercentEncoding(url)};
        // Claws Mail gets the plain path after --attach, not a URL.
        QTest::newRow("Claws Mail: compose, then the attachments")
            << Words{"claws-mail", "%u"} << boardMail(copy)
            << Words{"claws-mail", "--compose", "mailto:?subject=" + subject, "--attach", copy};
        // Words around %u are kept as they are; only the placeholder is replaced.
        QTest::newRow("KMail: its own options")
            << Words{"kmail", "-caption", "KMail", "%u"} << boardMail(copy)
            << Words{"kmail", "-caption", "KMail", "--subject", "(添付画像あり)", "--attach", url};
        // The program is recognised after env and its assignments, which stay in front of it.
        QTest::newRow("started through env")
            << Words{"env", "GDK_BACKEND=x11", "thunderbird", "%u"} << boardMail(copy)
            << Words{"env", "GDK_BACKEND=x11", "thunderbird", "-compose",
                     "subject='(添付画像あり)',attachment='" + url + "'"};
        // For a program not handled here, the exec words are dropped and xdg-email is used with
        // the plain path.
        QTest::newRow("any other program: xdg-email")
            << Words{"/usr/bin/geary", "%u"} << boardMail(copy)
            << Words{"xdg-email", "--utf8", "--subject", "(添付画像あり)", "--attach", copy};

        ComposeRequest full = boardMail(copy);
        full.body = QStringLiteral("it's here");
        full.to = QStringList{QStringLiteral("a@x")};
        full.cc = QStringList{QStringLiteral("b@x")};
        full.bcc = QStringList{QStringLiteral("c@x")};
        // The options come in a fixed order, and the to address goes last as a bare argument.
        QTest::newRow("xdg-email with every field")
            << Words{"sylpheed", "%u"} << full
            << Words{"xdg-email", "--utf8", "--subject", "(添付画像あり)", "--body", "it's here", "--cc",
                     "b@x",       "--bcc",  "c@x",       "--attach",       copy,     "a@x"};
        // The ASCII apostrophe in the body becomes U+2019 because values are wrapped in single
        // quotes. An exec line without %u still gets the compose option added.
        QTest::newRow("Thunderbird with every field; a quote cannot stand in a value")
            << Words{"thunderbird"} << full
            << Words{
                   "thunderbird", "-compose",
                   "to='a@x',cc='b@x',bcc='c@x',subject='(添付画像あり)',body='it\u2019s here',attachment='" +
                       url + "'"};
        // Empty fields add no options, leaving only --utf8.
        QTest::newRow("xdg-email leaves empty texts out")
            << Words{"mutt"} << ComposeRequest{} << Words{"xdg-email", "--utf8"};
        // A line holding only the placeholder names no program, so the result is an empty command.
        QTest::newRow("no command at all") << Words{"%u"} << boardMail(copy) << Words{};
    }
    void composeCommands()
    {
        QFETCH(Words, exec);
        QFETCH(ComposeRequest, request);
        QFETCH(Words, command);
        QCOMPARE(composeCommand(exec, request), command);
    }

    // Blanks and tabs separate words and double quotes group them. Inside quotes, a backslash
    // escapes the double quote, the backslash itself, $ and `.
    void execSplitting_data()
    {
        QTest::addColumn<QByteArray>("exec");
        QTest::addColumn<std::optional<Words>>("words");
        QTest::newRow("plain") << QByteArray("thunderbird %u")
                               << std::optional<Words>(Words{"thunderbird", "%u"});
        QTest::newRow("blanks around and between")
            << QByteArray("  claws-mail   --compose\t%u ")
            << std::optional<Words>(Words{"claws-mail", "--compose", "%u"});
        // A quoted part joins the text next to it, so x"y z" becomes the single word xy z.
        QTest::newRow("quoted word with escapes")
            << QByteArray("\"/opt/my mail/bin\" \"a\\\"b\\\\c\\$d\\`e\" x\"y z\"")
            << std::optional<Words>(Words{"/opt/my mail/bin", "a\"b\\c$d`e", "xy z"});
        QTest::newRow("unterminated quote") << QByteArray("\"/opt/mail %u") << std::optional<Words>();
        // Blank input gives nullopt, not an empty list, just as broken quoting does.
        QTest::newRow("nothing") << QByteArray("   ") << std::optional<Words>();
    }
    void execSplitting()
    {
        QFETCH(QByteArray, exec);
        QFETCH(std::optional<Words>, words);
        QCOMPARE(splitExec(exec), words);
    }

    // Only keys in the [Desktop Entry] group count, and the value's own escapes are undone.
    void entryValues_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<std::optional<QByteArray>>("exec");
        QTest::newRow("in its group") << QByteArray("[Desktop Entry]\nName=Mail\nExec=thunderbird %u\n")
                                      << std::optional<QByteArray>("thunderbird %u");
        QTest::newRow("escapes of the value undone")
            << QByteArray("[Desktop Entry]\nExec=/opt/a\\sb\\\\c %u\n")
            << std::optional<QByteArray>("/opt/a b\\c %u");
        // An Exec under an action group is ignored, so this file has no Exec at all.
        QTest::newRow("an action's Exec does not count")
            << QByteArray("[Desktop Action Compose]\nExec=other\n[Desktop Entry]\nType=Application\n")
            << std::optional<QByteArray>();
        // Exec[ja] counts as a different key, and blanks around the equals sign are allowed.
        QTest::newRow("localised keys are other keys")
            << QByteArray("[Desktop Entry]\nExec[ja]=x\nExec = y %u\n") << std::optional<QByteArray>("y %u");
    }
    void entryValues()
    {
        QFETCH(QByteArray, content);
        QFETCH(std::optional<QByteArray>, exec);
        QCOMPARE(desktopEntryValue(content, "Exec"), exec);
    }

    void entryIdsMayNameSubFolders()
    {
        // These variables are set for the whole process and are not restored.
        qputenv("XDG_DATA_HOME", "/home/u/.local/share");
        qputenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
        // For each data folder, the user's first and then the system ones in order, the id is
        // tried as a file name and then with its dash turned into a subfolder separator.
        QCOMPARE(desktopEntryCandidates("kde-kmail.desktop"),
                 (Words{"/home/u/.local/share/applications/kde-kmail.desktop",
                        "/home/u/.local/share/applications/kde/kmail.desktop",
                        "/usr/local/share/applications/kde-kmail.desktop",
                        "/usr/local/share/applications/kde/kmail.desktop",
                        "/usr/share/applications/kde-kmail.desktop",
                        "/usr/share/applications/kde/kmail.desktop"}));
    }
};

// No application object is made; everything tested here works on plain data.
QTEST_APPLESS_MAIN(TestMail)
#include "tst_mail.moc"
