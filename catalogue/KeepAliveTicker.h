#pragma once
#include <QtGlobal>

namespace brevant {

class Feedback;

/// Feedback::keepAlive at most every kKeepAliveInterval, for work that can look at the
/// clock very often but not say how far it got: SQLite's progress handler, the steps of a
/// file copy. The clock it reads is a few ms coarse and far cheaper than the precise one.
class KeepAliveTicker {
public:
    explicit KeepAliveTicker(Feedback& feedback) : m_feedback(feedback) {}
    /// The interval starts now: work that begins should not keep alive at once.
    void restart();
    /// Feedback::keepAlive when the interval has passed.
    void tick();

private:
    Feedback& m_feedback;
    qint64 m_lastMs = 0;
};

} // namespace brevant
