#pragma once
#include "core/Feedback.h"

namespace brevant {

/// Progress of a loop over the rows of a file. Every progress report repaints the
/// window, which costs far more than a row; a small file reports every row, a big one
/// about a thousand evenly spaced rows, always the first and the last.
class RowProgress {
public:
    RowProgress(Feedback& feedback, int total)
        : m_feedback(feedback), m_total(total), m_step(total > 1000 ? total / 1000 : 1) {}

    void report(int row) {
        if (row == 1 || row == m_total || row % m_step == 0) m_feedback.showProgress(row, m_total);
    }

private:
    Feedback& m_feedback;
    int m_total;
    int m_step;
};

} // namespace brevant
