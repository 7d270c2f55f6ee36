#include "Feedback.h"

#include <chrono>
#include <future>
#include <system_error>

namespace brevant {

void runKeepingAlive(Feedback& feedback, const std::function<void()>& work) {
    std::future<void> done;
    try {
        done = std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        // No thread to be had: the work still gets done, only the window waits.
        work();
        return;
    }
    while (done.wait_for(std::chrono::milliseconds(30)) != std::future_status::ready) feedback.keepAlive();
    // Also as the work ends: up to 30 ms of it went by since the last turn, and what the
    // caller does next may take a while before it reports.
    feedback.keepAlive();
    done.get();
}

} // namespace brevant
