/*
 * Rate-limits Feedback::keepAlive with a coarse monotonic clock: restart() starts an interval, and
 * tick() calls keepAlive only once a full interval has passed, then starts the next.
 */
#include "KeepAliveTicker.h"

#include "core/Feedback.h"
#include "core/KeepAlive.h"

#include <ctime>

namespace brevant {

namespace {

qint64 coarseMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace

void KeepAliveTicker::restart() { m_lastMs = coarseMilliseconds(); }

void KeepAliveTicker::tick() {
    const qint64 now = coarseMilliseconds();
    if (now - m_lastMs >= kKeepAliveInterval.count()) {
        m_lastMs = now;
        m_feedback.keepAlive();
    }
}

} // namespace brevant
