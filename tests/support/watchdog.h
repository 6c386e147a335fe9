#pragma once

#include <atomic>
#include <cstdio>
#include <thread>

#include <unistd.h>

namespace quiltora::test {

/// Ends the whole test run with a failure when it is still alive after the given time: for code
/// that, when it goes wrong, hangs where no test can look (a blocking read, a decode without end).
/// Not a measure of speed: the time is many times what the work takes.
class Watchdog {
public:
    explicit Watchdog(int seconds)
        : thread_([this, seconds] {
              for (int i = 0; i < seconds * 10 && !done_; ++i)
                  ::usleep(100 * 1000);
              if (!done_) {
                  std::fprintf(stderr, "FAIL: still not done after %d s\n", seconds);
                  std::fflush(stderr);
                  ::_exit(1);
              }
          })
    {
    }
    ~Watchdog()
    {
        done_ = true;
        thread_.join();
    }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

} // namespace quiltora::test
