#pragma once

#include <QStringView>

namespace quiltora {
class TMainForm1;
}

namespace quiltora::test {

/// The boxes and dialogs the main window shows, as rows of a data table: "command" names one, "title"
/// is the title it must carry exactly.
void addProgramBoxRows();

/// Shows the box or dialog a row's command names, over form; returns once it is closed.
void showProgramBox(TMainForm1 &form, QStringView command);

} // namespace quiltora::test
