/*
 * Shows the progress of the update in a frameless, always-on-top window: log lines in a read-only
 * text area and download progress in a bar. Every call runs pending events, so the window repaints
 * while a download blocks. setProgressMaximum must come before onProgress for the bar to move.
 */
#include "update/widgets/LiveUpdateWindow.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <climits>

namespace brevant {

UpdateProgressWindow::UpdateProgressWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_memo(new QPlainTextEdit(this)),
      m_progress(new QProgressBar(this)) {
    setObjectName(QStringLiteral("FLiveUpdate"));
    setWindowTitle(tr("Live Update"));
    m_memo->setObjectName(QStringLiteral("memoLog"));
    m_memo->setReadOnly(true);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    // A range of 0..1 with the value 0 shows an empty bar until a real maximum is set.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_memo);
    layout->addWidget(m_progress);
    resize(480, 260);
}

void UpdateProgressWindow::onLog(const QString& text) {
    m_memo->appendPlainText(text);
    QCoreApplication::processEvents();
}

void UpdateProgressWindow::setProgressMaximum(qint64 maximum) {
    m_maximum = maximum;
    m_shift = 0;
    while ((maximum >> m_shift) > INT_MAX) ++m_shift;
    m_progress->setRange(0, static_cast<int>(maximum >> m_shift));
    m_progress->setValue(0);
}

void UpdateProgressWindow::onProgress(qint64 downloadedBytes) {
    if (m_maximum > 1) {
        // Clamping keeps the bar within range when more bytes arrive than the maximum announced.
        const qint64 clamped = std::clamp<qint64>(downloadedBytes, 0, m_maximum);
        m_progress->setValue(static_cast<int>(clamped >> m_shift));
    }
    QCoreApplication::processEvents();
}

void UpdateProgressWindow::showWindow() {
    // Centres the window before showing it, so it never appears at the wrong spot first.
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    show();
    raise();
    QCoreApplication::processEvents();
}

} // namespace brevant
