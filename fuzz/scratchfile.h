#pragma once

// Each input of a picture target becomes one file in memory-backed storage, so the readers run
// through the same file path a drop or a layout load takes.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

class ScratchFile {
public:
    explicit ScratchFile(const QString &name)
        : folder_(QDir(QStringLiteral("/dev/shm")).exists()
                      ? std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/quiltora-fuzz-XXXXXX"))
                      : std::make_unique<QTemporaryDir>()),
          path_(folder_->filePath(name))
    {
        if (!folder_->isValid())
            std::abort();
    }

    /// The path of the file, which now holds bytes.
    const QString &write(QByteArrayView bytes)
    {
        QFile file(path_);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes.data(), bytes.size()) != bytes.size())
            std::abort();
        return path_;
    }

private:
    std::unique_ptr<QTemporaryDir> folder_;
    QString path_;
};
