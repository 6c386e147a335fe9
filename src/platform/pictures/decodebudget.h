#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <mutex>

namespace quiltora {

/// Bytes shared by work that runs at the same time: each piece takes what it needs before it
/// starts and gives it back when done, so that all of them together never hold more than the total.
class MemoryBudget {
public:
    explicit MemoryBudget(qint64 total) : total_(total) {}
    MemoryBudget(const MemoryBudget &) = delete;
    MemoryBudget &operator=(const MemoryBudget &) = delete;

    /// Waits until bytes are free and takes them; false at once when bytes is more than the total.
    bool take(qint64 bytes);
    void giveBack(qint64 bytes);

    qint64 total() const { return total_; }
    /// The most ever taken at one time.
    qint64 highWater() const;

    /// What all picture decodes of the process share.
    static MemoryBudget &decodes();

private:
    const qint64 total_;
    qint64 taken_ = 0;
    qint64 highWater_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
};

/// Bytes taken from a budget for as long as it lives.
class BudgetShare {
public:
    BudgetShare(MemoryBudget &budget, qint64 bytes) : budget_(budget), bytes_(budget.take(bytes) ? bytes : -1)
    {
    }
    ~BudgetShare()
    {
        if (bytes_ >= 0)
            budget_.giveBack(bytes_);
    }
    BudgetShare(const BudgetShare &) = delete;
    BudgetShare &operator=(const BudgetShare &) = delete;

    bool granted() const { return bytes_ >= 0; }

private:
    MemoryBudget &budget_;
    qint64 bytes_;
};

/// All decodes of pictures at one time stay within this, libjpeg's memory and the decoded
/// pictures together.
inline constexpr qint64 DecodeMemoryBytes = 320LL * 1024 * 1024;

} // namespace quiltora
