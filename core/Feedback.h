#pragma once
#include <QString>
#include <functional>
#include <stdexcept>

namespace brevant {

/// Where long work reports to: the status line, the progress bar and the run log.
/// The main window implements it; tests use a recording fake. Logic classes take
/// one by reference instead of reaching for the window.
class Feedback {
public:
    virtual ~Feedback() = default;

    /// Puts text on the status line and repaints at once; empty clears it.
    virtual void setStatusText(const QString& text) = 0;
    /// Bar at current/total*100 with the text "current/total"; repaints at once.
    virtual void showProgress(int current, int total) = 0;
    /// Bar at 0 with an empty text.
    virtual void resetProgress() = 0;
    /// Called every few tens of milliseconds by long work that has nothing new to show
    /// (a long statement, a wait for a picture being prepared), so the window can repaint
    /// and hear Cancel in between. Must not throw and must not call into the work.
    virtual void keepAlive() {}

    /// The one routine that decides between log line, message box and ending the program:
    /// showInsteadOfLog shows text in a plain OK box and writes nothing; otherwise
    /// writeToLog appends a line; then haltAfter runs the shut-down (the process ends
    /// with exit code 1). A fake may throw ProgramHalted instead of ending the process.
    virtual void writeLog(const QString& text, bool haltAfter, bool showInsteadOfLog,
                          bool writeToLog) = 0;

    /// Convenience forms of writeLog for the usual cases.
    void logLine(const QString& text) { writeLog(text, false, false, true); }
    void fatal(const QString& text) { writeLog(text, true, true, true); }

    /// Whether per-record debug lines are wanted (configuration key Debug).
    virtual bool debugEnabled() const { return false; }
};

/// Runs work (a read or flush of a large file) on a helper thread and calls
/// feedback.keepAlive() every 30 ms until it is done, and once more as it ends
/// (runKeepingAlive of core/KeepAlive.h); what work throws is thrown here. Work must not
/// touch the window or anything the keep-alive may touch.
void runKeepingAlive(Feedback& feedback, const std::function<void()>& work);

/// Thrown by test doubles of Feedback in place of ending the process.
struct ProgramHalted : std::runtime_error {
    ProgramHalted() : std::runtime_error("program halted") {}
};

/// An error whose message is meant for the user as it stands (shown by the
/// window's default error handler).
struct UserError : std::runtime_error {
    explicit UserError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

} // namespace brevant
