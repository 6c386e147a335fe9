#pragma once

#include <QByteArray>
#include <QList>

#include <chrono>

namespace quiltora {

/// What became of a program started by launch() within its wait.
struct LaunchOutcome {
    enum Kind {
        NotStarted, ///< not found, not executable, or the system refused to start it
        Ended,      ///< ended within the wait; exitCode holds its status
        Crashed,    ///< ended by a signal within the wait
        Running,    ///< still running when the wait was over; it goes on on its own
    };
    Kind kind = NotStarted;
    int exitCode = -1;
};

/// Starts program (looked up in PATH when it names no folder) with arguments, all as bytes so a
/// path reaches it exactly as it is on disk, in a session of its own with no input, both outputs
/// discarded and no other descriptor of Quiltora's (the process that waits for it holds none
/// either, only the pipe of its report), then waits at most `wait` for it to end. While waiting, windows keep
/// painting but take no input. The program is never waited for beyond that and never left as a zombie: it
/// runs on by itself after the call returns and after Quiltora ends.
LaunchOutcome launch(const QByteArray &program, const QList<QByteArray> &arguments,
                     std::chrono::milliseconds wait);

/// The full path of program as launch() would start it; empty when there is none.
QByteArray findProgram(const QByteArray &program);

} // namespace quiltora
