#include "ProgramLog.h"

#include "Feedback.h"
#include "PlatformUi.h"
#include "RunLog.h"

#include <cstdio>
#include <cstdlib>

namespace brevant {

ProgramLog::ProgramLog(RunLog& log, PlatformUi& ui, SaveConfiguration saveConfiguration, EndProcess endProcess)
    : m_log(log), m_ui(ui), m_save(std::move(saveConfiguration)), m_end(std::move(endProcess)) {}

void ProgramLog::writeLog(const QString& text, bool haltAfter, bool showInsteadOfLog, bool writeToLog) {
    if (showInsteadOfLog) {
        m_ui.message(text);
    } else if (writeToLog) {
        try {
            m_log.write(text);
        } catch (const UserError& e) {
            if (!haltAfter) throw;
            // A program that has to stop still stops when its log cannot take the entry.
            m_ui.error(e.message());
        }
    }
    if (haltAfter) {
        closeProgram();
        // The nested call from closeProgram has ended the process already when the
        // end returns (as in tests); it is not ended twice.
        if (m_ended) return;
        m_ended = true;
        m_end(1);
    }
}

void ProgramLog::closeProgram() {
    if (m_closing) return;
    m_closing = true;
    try {
        if (m_save) m_save();
    } catch (const ProgramHalted&) {
        // The save itself ended the program (a fatal error while saving).
        throw;
    } catch (const std::exception& e) {
        // Settings that cannot be saved must not keep the program from ending: the
        // user is told, and the log keeps a note of it.
        const QString message = QString::fromUtf8(e.what());
        m_ui.error(message);
        try {
            m_log.write(message);
        } catch (const UserError&) {
        }
    }
    writeLog(QString::fromLatin1(kClosingEntry), true, false, true);
}

void ProgramLog::endProcess(int exitCode) {
    std::fflush(nullptr);
    std::exit(exitCode);
}

} // namespace brevant
