#pragma once
#include "update/LiveUpdate.h"

#include <QWidget>

class QPlainTextEdit;
class QProgressBar;

namespace brevant {

/// The update window: a borderless, always-on-top window in the middle of the screen
/// with a log above a progress bar. It lets pending events run at every log line and
/// progress report, so it stays painted while downloads block.
class UpdateProgressWindow : public QWidget, public LiveUpdateView {
    Q_OBJECT
public:
    explicit UpdateProgressWindow(QWidget* parent = nullptr);

    void onLog(const QString& text) override;
    void setProgressMaximum(qint64 maximum) override;
    /// Moves the bar only while its maximum is greater than 1 (text downloads report
    /// progress too, but only the archive's has a size to measure against).
    void onProgress(qint64 downloadedBytes) override;
    void showWindow() override;

    QPlainTextEdit* memoLog() const { return m_memo; }
    QProgressBar* progressBar() const { return m_progress; }

private:
    QPlainTextEdit* m_memo;
    QProgressBar* m_progress;
    qint64 m_maximum = 1;
    int m_shift = 0; // the bar counts in int; sizes above that are scaled down
};

} // namespace brevant
