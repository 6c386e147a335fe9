#pragma once

#include <QString>

namespace quiltora::test {

// Makes a file or folder immutable for the guard's lifetime (chattr +i): even root cannot change
// it, where mode bits would not stop root. ok() is false where the file system has no such flag.
class ImmutableGuard {
public:
    explicit ImmutableGuard(const QString &path);
    ~ImmutableGuard();
    ImmutableGuard(const ImmutableGuard &) = delete;
    ImmutableGuard &operator=(const ImmutableGuard &) = delete;

    bool ok() const { return set_; }

private:
    QString path_;
    bool set_ = false;
};

} // namespace quiltora::test
