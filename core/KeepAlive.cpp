/*
 * Lets the window's thread wait without freezing: a wait sleeps in slices no longer than
 * kKeepAliveInterval and runs keepAlive between them with the lock released, and runKeepingAlive
 * moves the work to a helper thread that wakes that wait when done.
 */
#include "KeepAlive.h"

#include <QCoreApplication>
#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>

namespace brevant {

bool waitKeepingAlive(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                      const std::function<bool()>& ready, const std::function<void()>& keepAlive,
                      QDeadlineTimer deadline) {
    while (!ready()) {
        if (deadline.hasExpired()) return false;
        // With 12 ms left the slice is 12 ms, so an expired deadline is seen on the next turn; a
        // forever deadline always takes the full 30 ms.
        const auto slice = deadline.isForever()
                               ? kKeepAliveInterval
                               : std::min(kKeepAliveInterval, std::chrono::milliseconds(deadline.remainingTime()));
        if (changed.wait_for(lock, slice, ready)) return true;
        if (!keepAlive) continue;
        // Released so that keepAlive may take as long as it needs while the helper can still take
        // the lock to set done and notify.
        lock.unlock();
        keepAlive();
        lock.lock();
    }
    return true;
}

bool waitKeepingAlive(const std::function<bool()>& ready, const std::function<void()>& keepAlive,
                      QDeadlineTimer deadline) {
    std::mutex mutex;
    std::condition_variable changed; // nothing else wakes it: the events come with keepAlive
    std::unique_lock<std::mutex> lock(mutex);
    return waitKeepingAlive(lock, changed, ready, keepAlive, deadline);
}

void runKeepingAlive(const std::function<void()>& work, const std::function<void()>& keepAlive) {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    std::exception_ptr failure;
    std::jthread helper;
    try {
        // The lambda holds the locals by reference; the join below keeps them alive until the
        // thread ends.
        helper = std::jthread([&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            {
                const std::lock_guard<std::mutex> lock(mutex);
                done = true;
            }
            changed.notify_all();
        });
    } catch (const std::system_error&) {
        // No thread to be had: the work still gets done, only the window waits.
        work();
        return;
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        waitKeepingAlive(lock, changed, [&] { return done; }, keepAlive);
    }
    // Joined before failure is read, so the helper has finished writing it.
    helper.join();
    if (keepAlive) keepAlive();
    if (failure) std::rethrow_exception(failure);
}

std::function<void()> letEventsThrough(QEventLoop::ProcessEventsFlags flags) {
    return [flags] { QCoreApplication::processEvents(flags); };
}

} // namespace brevant
