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
/// runs on by itself after the call returns and after Quiltora ends. Its environment is
/// startedEnvironment() of Quiltora's own and activationToken.
LaunchOutcome launch(const QByteArray &program, const QList<QByteArray> &arguments,
                     std::chrono::milliseconds wait, const QByteArray &activationToken = {});

/// The environment ("NAME=value" entries) of a program started with an activation token, which lets
/// its window come to the front on a Wayland desktop: own, less any token Quiltora was itself
/// started with (each is good for one window, and that one was Quiltora's), plus activationToken
/// under both names programs read it from, when there is one that an environment can hold.
QList<QByteArray> startedEnvironment(const QList<QByteArray> &own, const QByteArray &activationToken);

/// The full path of program as launch() would start it; empty when there is none.
QByteArray findProgram(const QByteArray &program);

} // namespace quiltora
