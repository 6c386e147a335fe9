#include "platform/mail.h"

#include <QtTest>

using namespace quiltora;

using Recipients = QList<QPair<unsigned long, std::optional<QString>>>;

class TestMail : public QObject {
    Q_OBJECT
private slots:
    void arguments_data()
    {
        QTest::addColumn<std::optional<QString>>("subject");
        QTest::addColumn<std::optional<QString>>("note");
        QTest::addColumn<Recipients>("recipients");
        QTest::addColumn<QStringList>("copies");
        QTest::addColumn<QStringList>("arguments");
        const std::optional<QString> none;
        const std::optional<QString> empty = QString("");

        QTest::newRow("board mail: empty note and address leave nothing")
            << std::optional<QString>(u"(添付画像あり)"_qs) << empty << Recipients{{MAPI_TO, empty}}
            << QStringList{"/c/202401020304.jpg"}
            << QStringList{"--utf8", "--subject", "(添付画像あり)", "--attach", "/c/202401020304.jpg"};
        QTest::newRow("absent texts and no files")
            << none << none << Recipients{{MAPI_TO, none}} << QStringList{} << QStringList{"--utf8"};
        QTest::newRow("empty subject is left out") << empty << std::optional<QString>("hi") << Recipients{}
                                                   << QStringList{} << QStringList{"--utf8", "--body", "hi"};
        QTest::newRow("recipients by class")
            << none << none
            << Recipients{{MAPI_TO, std::optional<QString>("a@x")},
                          {MAPI_CC, std::optional<QString>("b@x")},
                          {MAPI_BCC, std::optional<QString>("c@x")},
                          {MAPI_ORIG, std::optional<QString>("me@x")}}
            << QStringList{} << QStringList{"--utf8", "a@x", "--cc", "b@x", "--bcc", "c@x"};
        QTest::newRow("every copy attached")
            << none << none << Recipients{} << QStringList{"/c/a b.jpg", "/c/写真.jpg"}
            << QStringList{"--utf8", "--attach", "/c/a b.jpg", "--attach", "/c/写真.jpg"};
    }
    void arguments()
    {
        QFETCH(std::optional<QString>, subject);
        QFETCH(std::optional<QString>, note);
        QFETCH(Recipients, recipients);
        QFETCH(QStringList, copies);
        QFETCH(QStringList, arguments);

        std::vector<MapiRecipDesc> recips;
        for (const auto &[recipClass, address] : recipients)
            recips.push_back(MapiRecipDesc{0, recipClass, std::nullopt, address, 0, nullptr});
        MapiMessage message;
        message.lpszSubject = subject;
        message.lpszNoteText = note;
        message.nRecipCount = static_cast<unsigned long>(recips.size());
        message.lpRecips = recips.empty() ? nullptr : recips.data();
        QCOMPARE(xdgEmailArguments(message, copies), arguments);
    }

    void handOffName_data()
    {
        QTest::addColumn<std::optional<QString>>("path");
        QTest::addColumn<std::optional<QString>>("fileName");
        QTest::addColumn<QString>("name");
        const std::optional<QString> none;
        QTest::newRow("the file's own name")
            << std::optional<QString>("/opt/q/202401020304.jpg") << none << "202401020304.jpg";
        QTest::newRow("root folder, doubled separator")
            << std::optional<QString>("//202401020304.jpg") << none << "202401020304.jpg";
        QTest::newRow("record's name wins")
            << std::optional<QString>("/tmp/x1") << std::optional<QString>("b.jpg") << "b.jpg";
        QTest::newRow("record's name cannot leave the folder")
            << std::optional<QString>("/tmp/x1") << std::optional<QString>("../../b.jpg") << "b.jpg";
        QTest::newRow("empty record name falls back")
            << std::optional<QString>("/tmp/x1") << std::optional<QString>("") << "x1";
        QTest::newRow("no path") << none << none << "";
    }
    void handOffName()
    {
        QFETCH(std::optional<QString>, path);
        QFETCH(std::optional<QString>, fileName);
        QFETCH(QString, name);
        MapiFileDesc file;
        file.lpszPathName = path;
        file.lpszFileName = fileName;
        QCOMPARE(handOffFileName(file), name);
    }
};

QTEST_APPLESS_MAIN(TestMail)
#include "tst_mail.moc"
