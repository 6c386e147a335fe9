/*
 * Tracks bytes taken from a fixed total under one mutex: take waits on the condition variable
 * until giveBack frees enough, and decodes() returns one budget shared by the whole process.
 */
#include "platform/pictures/decodebudget.h"

#include <algorithm>

namespace quiltora {

bool MemoryBudget::take(qint64 bytes)
{
    // Checked before waiting, because a request above the total could never fit and would wait
    // forever.
    if (bytes < 0 || bytes > total_)
        return false;
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return taken_ + bytes <= total_; });
    taken_ += bytes;
    highWater_ = std::max(highWater_, taken_);
    return true;
}

void MemoryBudget::giveBack(qint64 bytes)
{
    {
        const std::lock_guard lock(mutex_);
        taken_ -= bytes;
    }
    freed_.notify_all();
}

qint64 MemoryBudget::highWater() const
{
    const std::lock_guard lock(mutex_);
    return highWater_;
}

MemoryBudget &MemoryBudget::decodes()
{
    static MemoryBudget budget(DecodeMemoryBytes);
    return budget;
}

} // namespace quiltora
