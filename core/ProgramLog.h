#pragma once
#include <QString>
#include <functional>

namespace brevant {

class PlatformUi;
class RunLog;

/// The run log's routines writeLog and closeProgram, apart from the window: the
/// choice between log entry, message box and ending the program, and the shut-down
/// that runs once.
///
/// The window keeps one for the whole run, makes its Feedback::writeLog call
/// writeLog(), and calls closeProgram() from its close event.
class ProgramLog {
public:
    /// Saves the configuration file; may throw (an unwritable file).
    using SaveConfiguration = std::function<void()>;
    /// Ends the process with the exit code. The real one (endProcess) does not
    /// return; a test's may throw or record and return.
    using EndProcess = std::function<void(int exitCode)>;

    ProgramLog(RunLog& log, PlatformUi& ui, SaveConfiguration saveConfiguration,
               EndProcess endProcess = &ProgramLog::endProcess);

    /// showInsteadOfLog: text in a plain OK box, nothing written; otherwise
    /// writeToLog: the entry appended and on disk before returning; then haltAfter:
    /// closeProgram and the end of the process with exit code 1. Throws UserError
    /// when the entry cannot be written (unless the program is halting anyway).
    void writeLog(const QString& text, bool haltAfter, bool showInsteadOfLog, bool writeToLog);

    /// Saves the configuration, writes "ImportOrvexToIphone closing" and ends the
    /// process with exit code 1. Only the first call does anything.
    void closeProgram();

    /// The start-up entry "Brevant opening" (log only); the window writes it right
    /// after opening the run log.
    void writeOpening() { writeLog(QString::fromLatin1(kOpeningEntry), false, false, true); }

    static constexpr const char* kOpeningEntry = "Brevant opening";
    static constexpr const char* kClosingEntry = "ImportOrvexToIphone closing";

    /// True once closeProgram has begun.
    bool closing() const { return m_closing; }

    /// The real end: standard streams flushed, then std::exit(code).
    [[noreturn]] static void endProcess(int exitCode);

private:
    RunLog& m_log;
    PlatformUi& m_ui;
    SaveConfiguration m_save;
    EndProcess m_end;
    bool m_closing = false;
    bool m_ended = false;
};

} // namespace brevant
