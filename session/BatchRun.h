#pragma once
// The unattended run: what the window does when the user only presses Next, without a
// window or a display. It reads the configuration, loads the source of its import type,
// takes the selection the selection page starts with, runs the generation and writes
// the same run log; progress and messages go to standard error.
#include "catalogue/RunCheck.h"
#include "core/AppPaths.h"
#include "core/Feedback.h"
#include "core/PlatformUi.h"
#include "core/ProgramLog.h"
#include "core/RunLog.h"
#include "session/ImportSession.h"
#include "session/SessionSettings.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <cstdio>

class QCommandLineParser;

namespace brevant {

/// The exit codes of the unattended run.
enum class BatchExit : int {
    Finished = 0,      ///< the catalogue was written and put in place
    WrongUsage = 1,    ///< the command line (or a file it names) cannot be used
    SourceNotLoaded = 2, ///< the source could not be read or checked
    RunFailed = 3,     ///< the run failed or did not start; the catalogue was left as it was
    Stopped = 4,       ///< SIGINT or SIGTERM stopped the run; the catalogue was left as it was
    RoomShort = 5,     ///< --check: the disk of the catalogue has too little room for the run
};

/// The command line: window and unattended options in one parser, so that both modes
/// read it the same way.
struct CommandLine {
    /// Adds the options, the optional file argument and the help text with the exit codes.
    static void setUp(QCommandLineParser& parser);
    /// The help text, and the version line.
    static QString helpText(const QCommandLineParser& parser);
    static QString versionText();
};

/// Questions and message boxes of an unattended run: every message goes to standard
/// error, and a question is answered from the command line or ends the run.
class BatchPlatformUi : public PlatformUi {
public:
    explicit BatchPlatformUi(bool overwrite) : m_overwrite(overwrite) {}

    void message(const QString& text) override { say(text); }
    void information(const QString& text) override { say(text); }
    void error(const QString& text) override { say(text); }
    /// "Overwrite existing database?" is Yes with --overwrite; every question without
    /// an answer on the command line is Cancel, which ends the run. The explanation of
    /// a box's buttons and its default answer mean nothing here: the command line
    /// answers, and the run's end says which option would have answered otherwise.
    Answer questionYesNoCancel(const QString& text, const QString& explanation, Answer defaultAnswer) override;
    QString openFileName(const QString&, const QString&) override { return QString(); }
    QString saveFileName(const QString&, const QString&) override { return QString(); }
    QString folder(const QString&) override { return QString(); }
    void openUrl(const QString&) override {}
    void showInFileManager(const QString&) override {}
    // Nobody is at a desktop to notify: the exit code and the report on standard error
    // say how the run ended.
    void notify(const QString&, const QString&) override {}

    /// The questions answered with Cancel for want of an answer.
    const QStringList& unanswered() const { return m_unanswered; }
    /// Writes one line to standard error, after the progress line if one is shown.
    void say(const QString& text);
    /// Shows text as the progress line of a terminal, rewritten in place.
    void showProgressLine(const QString& text);
    /// Ends the progress line, if one is shown: a message starts on a line of its own.
    void closeProgressLine();

private:
    bool m_overwrite;
    QStringList m_unanswered;
    bool m_progressLineOpen = false;
};

class BatchRun : public Feedback {
public:
    struct Options {
        QString configFile;   ///< --config; empty: the program's own configuration
        bool overwrite = false;
        QString passwordFile; ///< --password-file; empty: the keyring
        QString locale;       ///< --locale; empty: the user's locale as found
        bool check = false;   ///< --check: tell what the run would do, and do not run it
    };

    BatchRun(const AppPaths& paths, Options options);
    ~BatchRun() override;

    /// main() for everything but the window, once a QCoreApplication exists: a command
    /// line that could not be parsed, --help, --version, and --batch. Returns the exit
    /// code.
    static int fromCommandLine(const QCommandLineParser& parser, bool parsed);

    /// The whole run; returns the exit code.
    BatchExit exec();

    // Feedback: status and progress to standard error, run-log lines to the run log.
    void setStatusText(const QString& text) override;
    void showProgress(int current, int total) override;
    void resetProgress() override {}
    void writeLog(const QString& text, bool haltAfter, bool showInsteadOfLog, bool writeToLog) override;
    bool debugEnabled() const override { return m_settings.configuration().debug; }

    /// A password file that others than its owner can read is refused: false with the
    /// reason. password receives the file's first line.
    static bool readPasswordFile(const QString& path, QString* password, QString* error);

private:
    BatchExit load();
    BatchExit generate();
    /// The check before the run, on the selection the run would write.
    RunCheckResult checkRun();
    /// --check: the check on standard output; RoomShort when the room is short.
    BatchExit printCheck();
    void progressLine(const QString& text, bool force);
    BatchExit finish(BatchExit code);

    AppPaths m_paths;
    Options m_options;
    BatchPlatformUi m_ui;
    SessionSettings m_settings;
    RunLog m_runLog;
    ProgramLog m_programLog;
    ImportSession m_session;
    bool m_halting = false;
    QString m_status;
    bool m_terminal = false;
    QElapsedTimer m_sinceLine;
};

} // namespace brevant
