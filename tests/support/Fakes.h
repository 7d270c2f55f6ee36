#pragma once
// Test doubles for the two seams: Feedback (status, progress, run log) and PlatformUi
// (message boxes, dialogs, browser, file manager, notifications). Both record every call; the
// platform fake answers from a script.
#include "core/Feedback.h"
#include "core/PlatformUi.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

namespace brevant::test {

class RecordingFeedback : public Feedback {
public:
    void setStatusText(const QString& text) override { statusTexts << text; }
    void showProgress(int current, int total) override {
        progress << QStringLiteral("%1/%2").arg(current).arg(total);
        if (onProgress) onProgress(current, total);
    }
    void resetProgress() override { ++resets; }
    void keepAlive() override {
        ++keepAlives;
        if (onKeepAlive) onKeepAlive();
    }
    void writeLog(const QString& text, bool haltAfter, bool showInsteadOfLog, bool writeToLog) override;
    bool debugEnabled() const override { return debug; }

    bool debug = false;
    QStringList statusTexts;
    QStringList progress;     // "k/N" per call
    int resets = 0;
    int keepAlives = 0;
    std::function<void()> onKeepAlive; // run at each keepAlive (a test's way to end a wait)
    std::function<void(int current, int total)> onProgress; // run at each showProgress
    QStringList logLines;     // texts written to the run log
    QStringList shown;        // texts shown in a box instead of logged
    bool halted = false;
};

class ScriptedPlatformUi : public PlatformUi {
public:
    void message(const QString& text) override { calls << QStringLiteral("message: ") + text; }
    void information(const QString& text) override { calls << QStringLiteral("information: ") + text; }
    void error(const QString& text) override { calls << QStringLiteral("error: ") + text; }
    Answer questionYesNoCancel(const QString& text, const QString& explanation, Answer defaultAnswer) override;
    QString openFileName(const QString& startDir, const QString& filter) override;
    QString saveFileName(const QString& suggested, const QString& filter) override;
    QString folder(const QString& startDir) override;
    void openUrl(const QString& url) override { calls << QStringLiteral("openUrl: ") + url; }
    void showInFileManager(const QString& path) override { calls << QStringLiteral("showInFileManager: ") + path; }
    void notify(const QString& summary, const QString& body) override {
        calls << QStringLiteral("notify: ") + summary + QStringLiteral(" | ") + body;
    }

    /// Answers used in order; when empty, questions get Cancel and dialogs an empty text.
    std::deque<Answer> answers;
    std::deque<QString> fileNames;
    QStringList calls; // "kind: detail" per call, dialogs as "openFileName: startDir | filter"
                       // and "saveFileName: suggested | filter"
    /// Every Yes/No/Cancel question as asked: its text (also in calls), the line under it
    /// and the answer Enter would give.
    struct Question {
        QString text;
        QString explanation;
        Answer defaultAnswer;
    };
    std::vector<Question> questions;
};

} // namespace brevant::test
