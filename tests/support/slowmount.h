#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace quiltora::test {

/// A folder mounted through the slow test file system (quiltora_slowfs): a passthrough of a source
/// folder whose reads and status calls wait, as on a share whose server is slow or gone. Unmounted
/// when it goes, also when the test fails.
class SlowMount {
public:
    enum class Mode { Delay, Block };
    /// Mounts source; with Mode::Block every read waits until release(), with Mode::Delay each
    /// waits delayMs. Only entries whose path contains match are slow (all when empty).
    SlowMount(const QString &source, Mode mode, int delayMs = 0, const QString &match = {});
    ~SlowMount();
    SlowMount(const SlowMount &) = delete;
    SlowMount &operator=(const SlowMount &) = delete;

    /// Empty when it could be mounted; else why not (the test skips with it).
    const QString &unavailable() const { return unavailable_; }
    /// The path of name as seen through the mount.
    QString path(const QString &name) const;
    /// Lets every waiting and later read through.
    void release();
    bool released() const;

private:
    QTemporaryDir dir_;
    QString mountPoint_;
    QString releaseFile_;
    QString unavailable_;
    QProcess fs_;
};

} // namespace quiltora::test
