/*
 * Supplies the rows of a table-driven test of the program's boxes and dialogs, and opens the one a
 * row names; addProgramBoxRows belongs in the test's data function, and showProgramBox then gets
 * that row's command.
 */
#include "support/programboxes.h"

#include "platform/controls/dialogs.h"
#include "ui/MainWindow1.h"

#include <QtTest>

namespace quiltora::test {

void addProgramBoxRows()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("title");
    QTest::newRow("load layout") << "load" << QStringLiteral("レイアウトの読み込み");
    QTest::newRow("save layout") << "save" << QStringLiteral("レイアウトの保存");
    QTest::newRow("plain message box") << "message" << QStringLiteral("Quiltora");
    QTest::newRow("failure box") << "failure" << QStringLiteral("Quiltora");
    QTest::newRow("confirmation") << "confirm" << QStringLiteral("確認");
}

void showProgramBox(TMainForm1 &form, QStringView command)
{
    // Any command other than the four matched here opens the replace confirmation, which is what
    // the "confirm" row relies on.
    if (command == u"load")
        form.OpenDialog1.Execute();
    else if (command == u"save")
        form.SaveDialog1.Execute();
    else if (command == u"message")
        ShowMessage(QStringLiteral("a message"));
    else if (command == u"failure")
        showFailureBox(QStringLiteral("a failure."));
    else
        confirmReplace(QStringLiteral("/tmp/a.jpg は既に存在します。\n上書きしますか？"));
}

} // namespace quiltora::test
