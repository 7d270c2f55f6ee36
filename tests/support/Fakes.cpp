/*
 * Test doubles that record every call and play back scripted answers. RecordingFeedback::writeLog
 * sorts each text into the shown list or the log list, and halts by throwing. The
 * ScriptedPlatformUi dialogs take answers and names from the fronts of their queues, in order.
 * Once a queue is empty they give Cancel or an empty text.
 */
#include "Fakes.h"

namespace brevant::test {

// showInsteadOfLog wins over writeToLog, and with both false the text is kept nowhere. halted is
// set before the throw, so a test that catches ProgramHalted can still check it.
void RecordingFeedback::writeLog(const QString& text, bool haltAfter, bool showInsteadOfLog, bool writeToLog) {
    if (showInsteadOfLog) shown << text;
    else if (writeToLog) logLines << text;
    if (haltAfter) {
        halted = true;
        throw ProgramHalted();
    }
}

// An empty script gives Cancel whatever defaultAnswer says, so a question nobody expected ends the
// flow instead of taking the default.
PlatformUi::Answer ScriptedPlatformUi::questionYesNoCancel(const QString& text, const QString& explanation,
                                                           Answer defaultAnswer) {
    calls << QStringLiteral("question: ") + text;
    questions.push_back({text, explanation, defaultAnswer});
    if (answers.empty()) return Answer::Cancel;
    Answer a = answers.front();
    answers.pop_front();
    return a;
}

// openFileName, saveFileName and folder all pop the same fileNames queue, so a script must list
// the names in the order the dialogs open.
QString ScriptedPlatformUi::openFileName(const QString& startDir, const QString& filter) {
    calls << QStringLiteral("openFileName: %1 | %2").arg(startDir, filter);
    if (fileNames.empty()) return QString();
    QString f = fileNames.front();
    fileNames.pop_front();
    return f;
}

QString ScriptedPlatformUi::saveFileName(const QString& suggested, const QString& filter) {
    calls << QStringLiteral("saveFileName: %1 | %2").arg(suggested, filter);
    if (fileNames.empty()) return QString();
    QString f = fileNames.front();
    fileNames.pop_front();
    return f;
}

QString ScriptedPlatformUi::folder(const QString& startDir) {
    calls << QStringLiteral("folder: ") + startDir;
    if (fileNames.empty()) return QString();
    QString f = fileNames.front();
    fileNames.pop_front();
    return f;
}

} // namespace brevant::test
