// How a new message is put to each mail program, and how the desktop's entry for it is read.
#include "platform/desktop/desktopentry.h"
#include "platform/desktop/mail.h"

#include <QtTest>

using namespace quiltora;

using Words = QList<QByteArray>;
// Registers ComposeRequest with Qt's meta-type system so the _data rows can carry it as a column
// and QFETCH can read it back.
Q_DECLARE_METATYPE(ComposeRequest)

namespace {

// Builds the request most rows share: only the subject and one attachment path are set, so each
// expected command shows where just these two fields go, and every other field keeps its default.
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
    // Each row pairs an entry's Exec words with a request and the exact argument list
    // composeCommand must return. The program is recognised from its first word, after any env and
    // its assignments, and with or without a path. Unrecognised programs keep their own Exec, with
    // a mailto address put in.
    void composeCommands_data()
    {
        QTest::addColumn<Words>("exec");
        QTest::addColumn<ComposeRequest>("request");
        QTest::addColumn<Words>("command");
        // copy is the attachment path as the mail code hands it on. url is the same path as a
        // file: address. Some rows expect the address and others the bare path.
        const QByteArray copy = "/home/u/.cache/quiltora/mail/mail-ab12cd/202612121530.jpg";
        const QByteArray url = "file://" + copy;
        // The subject of boardMail, encoded as the expected mailto queries carry it.
        const QByteArray subject = "%28%E6%B7%BB%E4%BB%98%E7%94%BB%E5%83%8F%E3%81%82%E3%82%8A%29";
        // The attach value is the whole file address percent-encoded once more, so its colon and
        // slashes are escaped inside the query.
        const QByteArray mailto = "mailto:?subject=" + subject + "&attach=" + QUrl::toPercentEncoding(url);

        QTest::newRow("Thunderbird: its own compose options, the picture as a file address")
            << Words{"/usr/bin/thunderbird", "%u"} << boardMail(copy)
            << Words{"/usr/bin/thunderbird", "-compose", "subject='(添付画像あり)',attachment='" + url + "'"};
        // The apostrophe, comma and blank of the path are expected percent-encoded in the file
        // address. This keeps the single-quoted, comma-separated -compose value splitting in the
        // right places.
        QTest::newRow("Thunderbird: a path with a quote, a comma, a blank and Japanese stays one address")
            << Words{"thunderbird", "%u"} << boardMail("/home/o'n, 写/a.jpg")
            << Words{"thunderbird", "-compose",
                     "subject='(添付画像あり)',attachment='file:///home/o%27n%2C%20%E5%86%99/a.jpg'"};
        QTest::newRow("Evolution: a mailto address carrying the attachment")
            << Words{"evolution", "%U"} << boardMail(copy) << Words{"evolution", mailto};
        QTest::newRow("Geary: the same") << Words{"geary", "%U"} << boardMail(copy) << Words{"geary", mailto};
        QTest::newRow("Claws Mail: compose, then the attachments")
            << Words{"claws-mail", "%u"} << boardMail(copy)
            << Words{"claws-mail", "--compose", "mailto:?subject=" + subject, "--attach", copy};
        // Expected in the same shape as the previous row: the mailto address carries only the
        // subject, and each attachment follows its own --attach option.
        QTest::newRow("Sylpheed: as Claws Mail, not attach= that it ignores")
            << Words{"sylpheed", "%u"} << boardMail(copy)
            << Words{"sylpheed", "--compose", "mailto:?subject=" + subject, "--attach", copy};
        // %c becomes the entry's name, which composeCommands sets to "KMail". %u is dropped and
        // the program's own options take its place.
        QTest::newRow("KMail: its own options, the window title the entry's name")
            << Words{"kmail", "-qwindowtitle", "%c", "%u"} << boardMail(copy)
            << Words{"kmail", "-qwindowtitle", "KMail", "--subject", "(添付画像あり)", "--attach", url};
        QTest::newRow("Balsa: its compose and attach options")
            << Words{"balsa", "-m", "%U"} << boardMail(copy)
            << Words{"balsa", "-m", "mailto:?subject=" + subject, "--attach=" + url};
        // The trailing "--" ends the options, so the recipient addresses after it (see the row
        // with every field) cannot be read as options.
        QTest::newRow("NeoMutt: subject, attachment and the end of the options")
            << Words{"neomutt", "%u"} << boardMail(copy)
            << Words{"neomutt", "-s", "(添付画像あり)", "-a", copy, "--"};
        // No attachment appears in the output. The matching row in the xvfb test expects the copy
        // to be reported back as not attached.
        QTest::newRow("aerc: the address alone, as it takes no attachment")
            << Words{"aerc", "%u"} << boardMail(copy) << Words{"aerc", "mailto:?subject=" + subject};
        // env and its assignments stay in front. The word after them chooses which program's form
        // is used.
        QTest::newRow("started through env")
            << Words{"env", "GDK_BACKEND=x11", "thunderbird", "%u"} << boardMail(copy)
            << Words{"env", "GDK_BACKEND=x11", "thunderbird", "-compose",
                     "subject='(添付画像あり)',attachment='" + url + "'"};
        // as xdg-email hands it on: the path, not a file address
        const QByteArray mailtoPath = "mailto:?subject=" + subject + "&attach=" + copy.toPercentEncoding();
        // The fallback keeps the program's own words in their order and puts the mailto address
        // where %u stood.
        QTest::newRow("any other program: its own command with the mailto address")
            << Words{"/usr/bin/mailer", "--new", "%u", "--icon-less"} << boardMail(copy)
            << Words{"/usr/bin/mailer", "--new", mailtoPath, "--icon-less"};
        // With no %u or %U in Exec, the address is appended at the end. %i still expands to
        // "--icon" followed by the entry's icon.
        QTest::newRow("any other program without a code for the address: at the end")
            << Words{"mailer", "%i"} << boardMail(copy) << Words{"mailer", "--icon", "mail-icon", mailtoPath};

        ComposeRequest full = boardMail(copy);
        full.body = QStringLiteral("it's here");
        full.to = QStringList{QStringLiteral("a@x")};
        full.cc = QStringList{QStringLiteral("b@x")};
        full.bcc = QStringList{QStringLiteral("c@x")};
        // With every field set, the order is subject, body, cc, bcc, attachments, and the "to"
        // addresses come last as plain arguments.
        QTest::newRow("KMail with every field")
            << Words{"kmail"} << full
            << Words{"kmail", "--subject", "(添付画像あり)", "--body", "it's here", "--cc", "b@x",
                     "--bcc", "c@x",       "--attach",       url,      "a@x"};
        QTest::newRow("Mutt with every field; it takes no body")
            << Words{"mutt", "%u"} << full
            << Words{"mutt", "-s", "(添付画像あり)", "-c", "b@x", "-b", "c@x", "-a", copy, "--", "a@x"};
        // The body's straight apostrophe is expected as U+2019, since a straight quote would close
        // the single-quoted value. Fields follow the order to, cc, bcc, subject, body, attachment.
        QTest::newRow("Thunderbird with every field; a quote cannot stand in a value")
            << Words{"thunderbird"} << full
            << Words{
                   "thunderbird", "-compose",
                   "to='a@x',cc='b@x',bcc='c@x',subject='(添付画像あり)',body='it\u2019s here',attachment='" +
                       url + "'"};
        // "to" goes into the address part with "@" encoded as %40. The query then lists subject,
        // body, cc, bcc and attach in that order.
        QTest::newRow("any other program with every field")
            << Words{"mailer", "%u"} << full
            << Words{"mailer",
                     "mailto:a%40x?subject=" + subject +
                         "&body=it%27s%20here&cc=b%40x&bcc=c%40x&attach=" + copy.toPercentEncoding()};
        // An empty request still yields a bare "mailto:" rather than no argument.
        QTest::newRow("nothing to say")
            << Words{"mailer", "%u"} << ComposeRequest{} << Words{"mailer", "mailto:"};
        // An Exec whose only word is a field code leaves no program to run, so the result is an
        // empty list.
        QTest::newRow("no command at all") << Words{"%u"} << boardMail(copy) << Words{};
    }
    void composeCommands()
    {
        QFETCH(Words, exec);
        QFETCH(ComposeRequest, request);
        QFETCH(Words, command);
        // The entry's fields in order: id, file path, Exec words, name, icon, and whether it runs
        // in a terminal.
        DesktopEntry entry{"m.desktop", "/usr/share/applications/m.desktop", exec, "KMail", "mail-icon",
                           false};
        QCOMPARE(composeCommand(entry, request), command);
    }

    // Geary's command ends with 255 once its running self has the message
    void handedOverByExitStatus_data()
    {
        QTest::addColumn<Words>("exec");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("handed");
        // 255 counts as handed over for this one program only, named bare or by path after env. 0
        // counts as success for it, and any other code as failure.
        QTest::newRow("Geary, to its running self") << Words{"geary", "%U"} << 255 << true;
        QTest::newRow("Geary by its path, through env")
            << Words{"env", "A=1", "/usr/bin/geary", "%U"} << 255 << true;
        QTest::newRow("Geary, another failure") << Words{"geary", "%U"} << 1 << false;
        QTest::newRow("Geary, success") << Words{"geary", "%U"} << 0 << true;
        QTest::newRow("Evolution's 255 is a failure") << Words{"evolution", "%U"} << 255 << false;
        QTest::newRow("an unknown program's 255 too") << Words{"mailer", "%u"} << 255 << false;
    }
    void handedOverByExitStatus()
    {
        QFETCH(Words, exec);
        QFETCH(int, exitCode);
        QFETCH(bool, handed);
        DesktopEntry entry{"m.desktop", "/usr/share/applications/m.desktop", exec, "Mail", {}, false};
        QCOMPARE(handedOver(entry, exitCode), handed);
    }

    void terminalProgramsRunInATerminal()
    {
        // PATH points nowhere and no desktop is named. The terminal is then expected to be xterm,
        // given -e and then the same command the program would get outside a terminal.
        qputenv("PATH", "/nonexistent");
        qunsetenv("XDG_CURRENT_DESKTOP");
        DesktopEntry mutt{
            "mutt.desktop", "/usr/share/applications/mutt.desktop", {"mutt", "%u"}, "Mutt", {}, true};
        QCOMPARE(composeCommand(mutt, boardMail("/c/a.jpg")),
                 (Words{"xterm", "-e", "mutt", "-s", "(添付画像あり)", "-a", "/c/a.jpg", "--"}));
    }

    void fieldCodes_data()
    {
        QTest::addColumn<Words>("exec");
        QTest::addColumn<Words>("urls");
        QTest::addColumn<Words>("expanded");
        // "%%u" is expected to become a literal "%u" that is not expanded again. Because of that,
        // the address is still appended at the end.
        QTest::newRow("%c is the name, %k the entry's file, %% a percent sign")
            << Words{"prog", "--title=%c", "%k", "100%%", "%%u"} << Words{"mailto:x"}
            << Words{"prog", "--title=Mail Reader", "/apps/m.desktop", "100%", "%u", "mailto:x"};
        QTest::newRow("%i: the icon option")
            << Words{"prog", "%i", "%u"} << Words{"mailto:x"} << Words{"prog", "--icon", "mail", "mailto:x"};
        // A word that is only a deprecated code disappears. Inside a word, the code is removed and
        // the rest ("-x") kept. %f is dropped too, and since no %u or %U remains, the address goes
        // to the end.
        QTest::newRow("deprecated codes go, with the words they made")
            << Words{"prog", "%d", "%D", "%n", "%N", "%v", "%m", "-x%d", "%f"} << Words{"mailto:x"}
            << Words{"prog", "-x", "mailto:x"};
        QTest::newRow("%U: every argument, a word each")
            << Words{"prog", "%U", "--end"} << Words{"a", "b"} << Words{"prog", "a", "b", "--end"};
        // Only the first address replaces an embedded %u. The remaining addresses follow as
        // separate words right after that word.
        QTest::newRow("%u inside a word: the first, then the others")
            << Words{"prog", "--url=%u", "-x"} << Words{"a", "b"} << Words{"prog", "--url=a", "b", "-x"};
        // With no addresses, %u disappears rather than leaving an empty word.
        QTest::newRow("no address and no code") << Words{"prog", "%u"} << Words{} << Words{"prog"};
        QTest::newRow("a lone percent sign stays") << Words{"prog", "%"} << Words{} << Words{"prog", "%"};
    }
    void fieldCodes()
    {
        QFETCH(Words, exec);
        QFETCH(Words, urls);
        QFETCH(Words, expanded);
        const DesktopEntry entry{"m.desktop", "/apps/m.desktop", exec, "Mail Reader", "mail", false};
        QCOMPARE(expandExec(entry, urls), expanded);
    }

    void fieldCodesWithoutAnIcon()
    {
        // With no name and no icon, %i and %c yield no words at all, not empty ones. %u with no
        // addresses also vanishes.
        const DesktopEntry entry{"m.desktop", "/apps/m.desktop", {"prog", "%i", "%c", "%u"}, {}, {}, false};
        QCOMPARE(expandExecWithoutUrls(entry), Words{"prog"});
    }

    void entriesRead_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("terminal");
        // One Name in several localised forms. The rows show the lookup order: language_COUNTRY,
        // then language@MODIFIER, then language alone, then the plain key.
        const QByteArray names = "[Desktop Entry]\nName=Mail\nName[ja]=メール\nName[ja_JP]=メールJP\n"
                                 "Name[sr@latin]=Pošta\nExec=m %u\nTerminal=true\n";
        QTest::newRow("language and country")
            << names << QByteArray("ja_JP.UTF-8") << QByteArray("メールJP") << true;
        QTest::newRow("language only") << names << QByteArray("ja_XX.UTF-8") << QByteArray("メール") << true;
        // The locale puts the modifier after the encoding, yet it is still expected to match the
        // sr@latin key.
        QTest::newRow("language with modifier")
            << names << QByteArray("sr_RS.UTF-8@latin") << QByteArray("Pošta") << true;
        QTest::newRow("no translation") << names << QByteArray("de_DE.UTF-8") << QByteArray("Mail") << true;
        QTest::newRow("C locale") << names << QByteArray("C.UTF-8") << QByteArray("Mail") << true;
        // \s in a value becomes a blank. An empty locale gives the unlocalised name.
        QTest::newRow("escapes and no terminal")
            << QByteArray("[Desktop Entry]\nName=A\\sB\nExec=m\nTerminal=false\n") << QByteArray()
            << QByteArray("A B") << false;
    }
    void entriesRead()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, locale);
        QFETCH(QByteArray, name);
        QFETCH(bool, terminal);
        const auto entry = parseDesktopEntry("m.desktop", "/a/m.desktop", content, locale);
        QVERIFY(entry);
        QCOMPARE(entry->name, name);
        QCOMPARE(entry->terminal, terminal);
    }

    void execSplitting_data()
    {
        QTest::addColumn<QByteArray>("exec");
        QTest::addColumn<std::optional<Words>>("words");
        QTest::newRow("plain") << QByteArray("thunderbird %u")
                               << std::optional<Words>(Words{"thunderbird", "%u"});
        QTest::newRow("blanks around and between")
            << QByteArray("  claws-mail   --compose\t%u ")
            << std::optional<Words>(Words{"claws-mail", "--compose", "%u"});
        // Inside double quotes, a backslash escapes ", \, $ and `. A quoted part joined to
        // unquoted text stays in the same word: x"y z" gives xy z.
        QTest::newRow("quoted word with escapes")
            << QByteArray("\"/opt/my mail/bin\" \"a\\\"b\\\\c\\$d\\`e\" x\"y z\"")
            << std::optional<Words>(Words{"/opt/my mail/bin", "a\"b\\c$d`e", "xy z"});
        // An unclosed quote, or an Exec of blanks only, gives no value (an empty optional) rather
        // than an empty list.
        QTest::newRow("unterminated quote") << QByteArray("\"/opt/mail %u") << std::optional<Words>();
        QTest::newRow("nothing") << QByteArray("   ") << std::optional<Words>();
    }
    void execSplitting()
    {
        QFETCH(QByteArray, exec);
        QFETCH(std::optional<Words>, words);
        QCOMPARE(splitExec(exec), words);
    }

    void entryValues_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<std::optional<QByteArray>>("exec");
        QTest::newRow("in its group") << QByteArray("[Desktop Entry]\nName=Mail\nExec=thunderbird %u\n")
                                      << std::optional<QByteArray>("thunderbird %u");
        QTest::newRow("escapes of the value undone")
            << QByteArray("[Desktop Entry]\nExec=/opt/a\\sb\\\\c %u\n")
            << std::optional<QByteArray>("/opt/a b\\c %u");
        // Only keys in the [Desktop Entry] group count. An Exec under an action group is ignored,
        // so here there is no value.
        QTest::newRow("an action's Exec does not count")
            << QByteArray("[Desktop Action Compose]\nExec=other\n[Desktop Entry]\nType=Application\n")
            << std::optional<QByteArray>();
        // Exec[ja] is a different key from Exec, and blanks around "=" are allowed.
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
        // An id containing a dash is also tried with the dash as a folder separator. Each data
        // folder is checked in turn: the user's data home first, then each XDG_DATA_DIRS entry in
        // its listed order.
        qputenv("XDG_DATA_HOME", "/home/u/.local/share");
        qputenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
        QCOMPARE(desktopEntryCandidates("kde-kmail.desktop"),
                 (Words{"/home/u/.local/share/applications/kde-kmail.desktop",
                        "/home/u/.local/share/applications/kde/kmail.desktop",
                        "/usr/local/share/applications/kde-kmail.desktop",
                        "/usr/local/share/applications/kde/kmail.desktop",
                        "/usr/share/applications/kde-kmail.desktop",
                        "/usr/share/applications/kde/kmail.desktop"}));
    }
};

// No application object is created, since these tests only call functions.
QTEST_APPLESS_MAIN(TestMail)
#include "tst_mail.moc"
