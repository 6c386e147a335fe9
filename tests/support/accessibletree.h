#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace quiltora::test {

/// One object of a program's accessibility tree, as a screen reader reads it over AT-SPI.
struct AccessibleNode {
    int depth = 0;
    /// AT-SPI's role number, the same in every release (the spelled name is not)
    int role = 0;
    QString roleName, name, description;
    /// AT-SPI's state names, "showing" and "checked" among them
    QStringList states;
    /// where it lies on the screen
    QRect screenRect;
};

/// A running program's controls as a screen reader finds them: by the accessible names its window
/// gives them, from another process, as the package test drives the installed program. The
/// program's own process can read itself too, while it keeps answering (reads go through a thread).
class AccessibleTree {
public:
    /// Turns the desktop's accessibility on, as a screen reader does; programs started from then on
    /// answer. Starts the session's accessibility bus when it is not running yet.
    static bool announceScreenReader(QString *error);

    /// The tree of the program whose AT-SPI application bears that name, depth first; empty when no
    /// such program answers within the time.
    static QList<AccessibleNode> read(const QString &application, int milliseconds = 30000,
                                      QString *error = nullptr);

    /// The first showing object of that name in the program, waiting up to the time for it to show.
    static std::optional<AccessibleNode> find(const QString &application, const QString &name,
                                              int milliseconds = 20000, QString *error = nullptr);
};

} // namespace quiltora::test
