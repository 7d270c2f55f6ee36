#pragma once
// While a generation run goes on inside the window's Next handler, the window takes no
// input but the run's Cancel: the Cancel button shows, and it, its Alt key and the Esc
// key ask the run to stop at its next model.
#include <QObject>
#include <QPointer>
#include <functional>

class QPushButton;
class QWidget;

namespace brevant {

class CancelDuringRun : public QObject {
    Q_OBJECT
public:
    /// cancel runs for a click on cancelButton or for Esc in window while a run goes on.
    CancelDuringRun(QWidget* window, QPushButton* cancelButton, std::function<void()> cancel,
                    QObject* parent = nullptr);
    ~CancelDuringRun() override;

    /// Starts or ends the run's time: shows or hides the button and lets input through
    /// again at the end.
    void setRunning(bool running);
    bool running() const { return m_running; }
    /// What the button and Esc do: asks the run to stop, once. Nothing while no run goes on.
    void cancel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:

    QPointer<QWidget> m_window;
    QPointer<QPushButton> m_button;
    std::function<void()> m_cancel;
    bool m_running = false;
};

} // namespace brevant
