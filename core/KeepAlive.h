#pragma once
// The one way the program waits, on the window's thread, for what another thread or the
// thread's own events bring about, without the window freezing meanwhile: a keep-alive
// (Feedback::keepAlive, or letting the thread's events through) every 30 ms at most.
#include <QDeadlineTimer>
#include <QEventLoop>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace brevant {

/// How long a wait goes at most without a keep-alive.
inline constexpr std::chrono::milliseconds kKeepAliveInterval{30};

/// Sleeps on changed until ready() holds (it is checked with lock held), running
/// keepAlive() with lock released whenever kKeepAliveInterval passed without it. False
/// when the deadline came first. keepAlive may be empty; what it throws leaves the wait.
bool waitKeepingAlive(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                      const std::function<bool()>& ready, const std::function<void()>& keepAlive,
                      QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

/// The same for what only this thread's events bring about: keepAlive lets them through
/// (letEventsThrough), and ready() is checked after each turn.
bool waitKeepingAlive(const std::function<bool()>& ready, const std::function<void()>& keepAlive,
                      QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

/// Runs work on a helper thread and waits for it, calling keepAlive() in between and once
/// more as the work ends (what the caller does next may take a while before it reports);
/// what work throws is thrown here. With no thread to be had the work runs here. Work
/// must not touch the window or anything keepAlive touches.
void runKeepingAlive(const std::function<void()>& work, const std::function<void()>& keepAlive);

/// A keep-alive for waits that no Feedback watches: lets the calling thread's events
/// through as flags say.
std::function<void()> letEventsThrough(QEventLoop::ProcessEventsFlags flags);

} // namespace brevant
