#include "CancelDuringRun.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace brevant {

CancelDuringRun::CancelDuringRun(QWidget* window, QPushButton* cancelButton, std::function<void()> cancel,
                                 QObject* parent)
    : QObject(parent), m_window(window), m_button(cancelButton), m_cancel(std::move(cancel)) {
    if (m_button) connect(m_button, &QPushButton::clicked, this, &CancelDuringRun::cancel);
}

void CancelDuringRun::cancel() {
    if (!m_running || (m_button && !m_button->isEnabled())) return;
    // One request is enough: the run stops at its next model.
    if (m_button) m_button->setEnabled(false);
    if (m_cancel) m_cancel();
}

CancelDuringRun::~CancelDuringRun() {
    if (m_running) qApp->removeEventFilter(this);
}

void CancelDuringRun::setRunning(bool running) {
    if (running == m_running) return;
    m_running = running;
    if (running) qApp->installEventFilter(this);
    else qApp->removeEventFilter(this);
    if (m_button) {
        m_button->setVisible(running);
        m_button->setEnabled(running);
    }
}

bool CancelDuringRun::eventFilter(QObject* watched, QEvent* event) {
    // Events reach a window first and are passed on to its widgets from there, so only
    // the widgets' own events are sorted; a message box the run asks keeps its input.
    if (!m_running || !watched->isWidgetType() || QApplication::activeModalWidget()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return widget != m_button.data();
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && m_window &&
            (widget == m_window.data() || m_window->isAncestorOf(widget)))
            cancel();
        return true;
    case QEvent::Shortcut:
        // Cancel's own Alt key; the other controls are disabled or taking no input.
        return widget != m_button.data();
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace brevant
