/*
 * Runs the program without a window: it turns the parsed command line into Options, then builds
 * the catalogue unattended as the window does when only Next is pressed. exec takes fixed steps:
 * it checks the named files, reads the password, opens the run log, loads the settings, loads the
 * source and ticks every category, and then either prints the check or runs the generation. Each
 * step catches the ProgramHalted that the ProgramLog halt callback throws and maps it to an exit
 * code. Every path ends in finish. BatchPlatformUi sends every message to standard error and
 * answers questions from the options, while BatchRun throttles progress lines.
 */
#include "BatchRun.h"

#include "BuildConfig.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace brevant {

namespace {

// Converts to the local 8-bit encoding and flushes after each piece, so messages and progress text
// appear at once and in the order they were written.
void writeErr(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// Without a terminal a line every few seconds tells a log reader the run is alive.
constexpr qint64 kProgressLineEveryMs = 5000;
// On a terminal the line is rewritten in place, so 100 ms allows at most ten rewrites a second.
constexpr qint64 kTerminalLineEveryMs = 100;

// The numbers match the BatchExit values 0 to 5 and are appended to the help text.
const char* const kExitCodes =
    "Exit codes of --batch:\n"
    "  0  finished: the catalogue was written and put in place\n"
    "  1  wrong usage (an unknown option, a missing value, a --config or --password-file that cannot be used)\n"
    "  2  the source could not be loaded (or no locale says how its numbers are written)\n"
    "  3  the run failed or did not start (the catalogue was left as it was)\n"
    "  4  stopped by SIGINT or SIGTERM (the catalogue was left as it was)\n"
    "  5  --check: the disk of the catalogue has too little room for the run";

} // namespace

// ------------------------------------------------------------------ command line

void CommandLine::setUp(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Quarzel Data Import Utility: builds the Quarzel tablet catalogue.\n"
                       "Without --batch the window opens. With --batch the catalogue is built without a window,\n"
                       "as the window builds it when only Next is pressed: the configuration's source, every\n"
                       "category and price, the first language.\n\n") +
        QString::fromLatin1(kExitCodes));
    // A single dash introduces a long option, so "-batch" is read as "--batch" and not as the
    // letters b, a, t, c, h.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Help and version are plain options, so fromCommandLine prints them itself and returns 0.
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help.")});
    parser.addOption({{QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Shows the version.")});
    parser.addOption({QStringLiteral("batch"), QStringLiteral("Builds the catalogue without a window or a display.")});
    parser.addOption({QStringLiteral("config"),
                      QStringLiteral("With --batch: reads this configuration file instead of the program's own."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("overwrite"),
                      QStringLiteral("With --batch: answers Yes to \"Overwrite existing database?\". Without it a "
                                     "run that would overwrite the catalogue ends with exit code 3.")});
    parser.addOption({QStringLiteral("password-file"),
                      QStringLiteral("With --batch: the photo-catalogue database's password, the first line of FILE "
                                     "(only its owner may read it). Without it the keyring's."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("locale"),
                      QStringLiteral("With --batch: reads the numbers of a CSV source as NAME writes them (for "
                                     "example it_IT.UTF-8). Without it the user's locale: LC_ALL, LC_NUMERIC or LANG, "
                                     "else ~/.config/locale.conf, /etc/locale.conf, /etc/default/locale."),
                      QStringLiteral("NAME")});
    parser.addOption({QStringLiteral("check"),
                      QStringLiteral("With --batch: loads the source and prints what the run would do (models new and "
                                     "already in the catalogue, pictures found and missing, the room the new catalogue "
                                     "needs against the free space, the time it takes) without running it.")});
    // --view needs a window; fromCommandLine refuses it together with --batch.
    parser.addOption({QStringLiteral("view"),
                      QStringLiteral("Opens the catalogue FILE read-only in a window: its categories and models, its "
                                     "general settings and splash screens. Needs a display."),
                      QStringLiteral("FILE")});
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("Without --batch: a file for the window."),
                                 QStringLiteral("[file]"));
}

QString CommandLine::helpText(const QCommandLineParser& parser) { return parser.helpText(); }

// BREVANT_VERSION must expand to a string literal, because it is joined to the literals around it
// at compile time.
QString CommandLine::versionText() { return QStringLiteral("Brevant " BREVANT_VERSION "\n"); }

// The order decides which message wins. A parse error comes first, then --help and --version,
// which answer even beside other options, then the combinations --batch refuses, and then the
// option values. Each refusal returns 1.
int BatchRun::fromCommandLine(const QCommandLineParser& parser, bool parsed) {
    auto wrongUsage = [&](const QString& why) {
        // No run yet, so no progress line to end first.
        writeErr(QStringLiteral("brevant: ") + why + QLatin1Char('\n'));
        writeErr(QStringLiteral("Try 'brevant --help' for the options and exit codes.\n"));
        return int(BatchExit::WrongUsage);
    };
    // errorText names the unknown option or the missing value the parser met.
    if (!parsed) return wrongUsage(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(CommandLine::helpText(parser).toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::fputs(CommandLine::versionText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return wrongUsage(QStringLiteral("--batch takes no file argument: the configuration names the source."));
    if (parser.isSet(QStringLiteral("view")))
        return wrongUsage(QStringLiteral("--view opens a window and cannot go with --batch."));
    Options options;
    options.configFile = parser.value(QStringLiteral("config"));
    options.overwrite = parser.isSet(QStringLiteral("overwrite"));
    options.passwordFile = parser.value(QStringLiteral("password-file"));
    options.locale = parser.value(QStringLiteral("locale"));
    options.check = parser.isSet(QStringLiteral("check"));
    // isSet with an empty value means the option was given with nothing in it, as in --config="",
    // which is refused here rather than read as "use the program's own".
    if (parser.isSet(QStringLiteral("config")) && options.configFile.isEmpty())
        return wrongUsage(QStringLiteral("--config needs a file name."));
    if (parser.isSet(QStringLiteral("password-file")) && options.passwordFile.isEmpty())
        return wrongUsage(QStringLiteral("--password-file needs a file name."));
    // The locale is only tested here, so that a bad name ends with 1 before any file is touched;
    // load() resolves it again for the session.
    RegionalSettings regional;
    if (parser.isSet(QStringLiteral("locale")) && !RegionalSettings::ofLocale(options.locale, {}, &regional))
        return wrongUsage(QStringLiteral("--locale \"%1\" names no known locale (for example it_IT.UTF-8, de_DE, "
                                         "en_US.UTF-8, C).")
                              .arg(options.locale));
    BatchRun run(AppPaths::current(), options);
    return int(run.exec());
}

// ------------------------------------------------------------------ questions

PlatformUi::Answer BatchPlatformUi::questionYesNoCancel(const QString& text, const QString&, Answer) {
    // Only this exact question text has an answer. Every other question is recorded for generate()
    // to name in the log and gets Cancel, which ends the run.
    if (m_overwrite && text == QLatin1String("Overwrite existing database?")) return Answer::Yes;
    m_unanswered << text;
    return Answer::Cancel;
}

void BatchPlatformUi::say(const QString& text) {
    // Ends an open progress line first, so the message does not overwrite it.
    closeProgressLine();
    writeErr(text + QLatin1Char('\n'));
}

void BatchPlatformUi::showProgressLine(const QString& text) {
    // The carriage return goes back to column 0 and the ANSI erase clears to the end of the line,
    // so a shorter text leaves nothing of a longer one. No newline is written, so the line stays
    // open.
    writeErr(QStringLiteral("\r\033[K") + text);
    m_progressLineOpen = true;
}

void BatchPlatformUi::closeProgressLine() {
    if (!m_progressLineOpen) return;
    // The flag is cleared before writing, so the newline is written only once per open line.
    m_progressLineOpen = false;
    writeErr(QStringLiteral("\n"));
}

// ------------------------------------------------------------------ the run

BatchRun::BatchRun(const AppPaths& paths, Options options)
    : m_paths(paths),
      m_options(std::move(options)),
      m_ui(m_options.overwrite),
      m_settings(m_options.configFile.isEmpty() ? paths.iniPath() : m_options.configFile,
                 [this](const QString& line) { m_programLog.writeLog(line, false, false, true); }),
      // The configuration is only read: an unattended run changes nothing the user set.
      m_programLog(m_runLog, m_ui, {},
                   [this](int) {
                       // A halt unwinds the load or the run (the run closes the catalogue on
                       // the way); the exit code says how far it came.
                       if (m_halting) return;
                       // The flag is set before the throw. A halt reported while the first one
                       // unwinds (for example while the catalogue closes) then returns instead of
                       // throwing again, and finish reads the flag to skip the closing log line.
                       m_halting = true;
                       throw ProgramHalted();
                   }),
      m_session(*this, m_ui) {
    // A terminal gets in-place progress rewritten every 100 ms; a pipe or a file gets whole lines
    // every 5 s.
    m_terminal = ::isatty(STDERR_FILENO) == 1;
    // The timer starts here, so the first unforced progress line waits a full interval.
    m_sinceLine.start();
}

// Leaves the shell prompt on a line of its own if a run ends with a progress line still open.
BatchRun::~BatchRun() { m_ui.closeProgressLine(); }

// stat is used to see the permission bits, and a symlink is followed to its target. A file whose
// mode is 0640 is refused with the text "mode 640", while 0600 and 0400 are read.
bool BatchRun::readPasswordFile(const QString& path, QString* password, QString* error) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = QStringLiteral("The password file \"%1\" does not exist or is not a file.").arg(path);
        return false;
    }
    // S_IRWXG | S_IRWXO is 077: any read, write or execute bit for the group or for others refuses
    // the file.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        *error = QStringLiteral("The password file \"%1\" is open to others than its owner (mode %2); it was not read. "
                                "Make it private first: chmod 600 \"%1\"")
                     .arg(path, QString::number(st.st_mode & 07777, 8));
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("The password file \"%1\" cannot be read: %2").arg(path, f.errorString());
        return false;
    }
    // Only the first line is used. Its "\r\n" or "\n" ending is stripped, so "secret\r\n" gives
    // "secret". An empty file gives an empty password.
    QByteArray line = f.readLine();
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    *password = QString::fromUtf8(line);
    return true;
}

BatchExit BatchRun::exec() {
    // A missing --config file is wrong usage (1). It is found before the run log is opened or
    // anything is written.
    if (!m_options.configFile.isEmpty() && !QFileInfo(m_options.configFile).isFile()) {
        m_ui.say(QStringLiteral("The configuration file \"%1\" does not exist.").arg(m_options.configFile));
        return BatchExit::WrongUsage;
    }
    QString password;
    // The password is read before the log opens, so a refused file ends with 1 and writes nothing.
    if (!m_options.passwordFile.isEmpty()) {
        QString error;
        if (!readPasswordFile(m_options.passwordFile, &password, &error)) {
            m_ui.say(error);
            return BatchExit::WrongUsage;
        }
    }
    // SIGINT and SIGTERM stop the run as Cancel does; the exit code tells them apart.
    installStopSignals(-1);
    QString error;
    // The user folders must exist before the run log is opened in them. Failing either step gives
    // 3.
    if (!m_paths.createUserFolders(&error) || !m_runLog.open(m_paths.logPath(), &error)) {
        m_ui.say(error);
        return BatchExit::RunFailed;
    }
    // Settings phase: a halt gives 3, and any other exception, such as an unreadable
    // configuration, gives 1.
    try {
        m_programLog.writeOpening();
        m_programLog.writeLog(m_paths.describe(), false, false, true);
        m_programLog.writeLog(QStringLiteral("Unattended run (--batch) with the configuration \"%1\"")
                                  .arg(m_options.configFile.isEmpty() ? m_paths.iniPath() : m_options.configFile),
                              false, false, true);
        m_settings.load();
    } catch (const ProgramHalted&) {
        return finish(BatchExit::RunFailed);
    } catch (const std::exception& e) {
        m_ui.say(QString::fromUtf8(e.what()));
        return finish(BatchExit::WrongUsage);
    }
    // Only a non-empty password replaces databasePassword; an empty first line leaves it as the
    // configuration loaded it.
    if (!password.isEmpty()) m_settings.configuration().databasePassword = password;

    // Load phase: a halt or any exception gives 2. load() itself returns Finished to mean that the
    // run may go on.
    BatchExit code = BatchExit::SourceNotLoaded;
    try {
        code = load();
    } catch (const ProgramHalted&) {
        return finish(BatchExit::SourceNotLoaded);
    } catch (const std::exception& e) {
        m_ui.say(QString::fromUtf8(e.what()));
        return finish(BatchExit::SourceNotLoaded);
    }
    if (code != BatchExit::Finished) return finish(code);
    // --check never generates. A halt while checking gives 3, and otherwise printCheck picks 0, 4
    // or 5.
    if (m_options.check) {
        try {
            code = printCheck();
        } catch (const ProgramHalted&) {
            code = BatchExit::RunFailed;
        }
        return finish(code);
    }
    // A SIGINT or SIGTERM that arrived during the load ends the run here with 4, before the check
    // or the generation starts.
    if (generationStopRequested()) {
        m_ui.say(QStringLiteral("Stopped before the generation run: the catalogue was left as it was."));
        return finish(BatchExit::Stopped);
    }
    // Generation phase: a halt or any exception gives 3.
    try {
        code = generate();
    } catch (const ProgramHalted&) {
        code = BatchExit::RunFailed;
    } catch (const std::exception& e) {
        m_ui.say(QString::fromUtf8(e.what()));
        code = BatchExit::RunFailed;
    }
    return finish(code);
}

// Every exit after the log opened comes through here. The exceptions of closeProgram are
// swallowed, so the code chosen earlier is always the one returned.
BatchExit BatchRun::finish(BatchExit code) {
    m_ui.closeProgressLine();
    // The closing line, as the window's shut-down writes it.
    try {
        // After a halt the closing log line is not written.
        if (!m_halting) m_programLog.closeProgram();
    } catch (const ProgramHalted&) {
    } catch (const std::exception& e) {
        m_ui.say(QString::fromUtf8(e.what()));
    }
    return code;
}

BatchExit BatchRun::load() {
    // The window starts with no creation dates, so no range applies.
    const Configuration& c = m_settings.configuration();
    // The steps must come in this order: type, settings check, beginLoad, locale, load, the tree
    // selection, and finishLoad.
    m_session.setImportType(c.importType);
    // source() is null when the import type names no source line; the message then quotes the type
    // number.
    const QString message = m_session.source() ? m_session.checkSettings(c)
                                               : QStringLiteral("ImportType %1 names no source.").arg(c.importType);
    if (!message.isEmpty()) {
        m_ui.say(message);
        return BatchExit::SourceNotLoaded;
    }
    m_session.beginLoad();
    // Numbers as the user writes them, also from cron, where no locale is set: a guess
    // would store 1.234,50 as 1.2345 without a word.
    if (!m_options.locale.isEmpty()) {
        RegionalSettings regional;
        RegionalSettings::ofLocale(m_options.locale, QStringLiteral("--locale"), &regional);
        m_session.setRegionalSettings(regional);
    } else if (m_session.source()->numbersInLocale && !RegionalSettings::system().localeFound) {
        const QString message = QStringLiteral(
            "No locale says how the numbers of the CSV file are written: LC_ALL, LC_NUMERIC and LANG are not "
            "set, and neither ~/.config/locale.conf, /etc/locale.conf nor /etc/default/locale sets one. Give "
            "--locale (for example --locale it_IT.UTF-8), set LANG in the environment (in a crontab: a line "
            "LANG=it_IT.UTF-8), or write LANG=it_IT.UTF-8 into ~/.config/locale.conf.");
        m_ui.say(message);
        m_programLog.writeLog(message, false, false, true);
        return BatchExit::SourceNotLoaded;
    }
    // An incomplete load gives 2.
    if (!m_session.load(c).complete) return BatchExit::SourceNotLoaded;
    QString error;
    // Ticks every category, as the selection page starts, so that the run writes what the window
    // writes.
    if (!m_session.selectEverything(m_paths.treePath(), &error)) {
        m_ui.say(error);
        return BatchExit::SourceNotLoaded;
    }
    m_session.finishLoad();
    m_ui.closeProgressLine();
    // rowCount counts every loaded model, and visibleCount counts those left after the category
    // filter.
    m_ui.say(QStringLiteral("Loaded %1 models, %2 of them selected.")
                             .arg(m_session.models().rowCount())
                             .arg(m_session.models().visibleCount()));
    return BatchExit::Finished;
}

// Builds the same inputs that generate passes on, together with the rates recorded by earlier
// runs, which feed the time estimate. A stop signal cancels the check through the predicate.
RunCheckResult BatchRun::checkRun() {
    const RunCheckInputs inputs = runCheckInputsOf(generationInputsFrom(m_settings.configuration(), m_paths),
                                                   m_session.offer(), RunRates::read(m_paths.windowStatePath()));
    const SelectedModels models = selectedModelsOf(m_session.models());
    setStatusText(QStringLiteral("Checking the models and their pictures"));
    RunCheckResult result = computeRunCheck(inputs, *models, [] { return generationStopRequested(); },
                                            [this](int done, int total) { showProgress(done, total); });
    m_ui.closeProgressLine();
    // m_status is cleared because setStatusText ignores an unchanged text; without this, the next
    // run of the same status text would print no line.
    m_status.clear();
    return result;
}

// The summary lines go to the run log and to standard output. Standard output also gets one line
// per picture problem, in the form "missing picture: MODEL: NAME", followed by " -> a.jpg, A.JPG"
// when matching files were found. It returns 5 when the room is short, otherwise 0.
BatchExit BatchRun::printCheck() {
    const RunCheckResult result = checkRun();
    if (result.cancelled) {
        m_ui.say(QStringLiteral("Stopped during the check: nothing was written."));
        return BatchExit::Stopped;
    }
    QStringList lines = runCheckLines(result);
    for (const QString& line : std::as_const(lines)) m_programLog.writeLog(line, false, false, true);
    // Every picture the run would not find as named, for a script to act on.
    const auto list = [&lines](const char* what, const std::vector<PictureCheck>& pictures) {
        for (const PictureCheck& p : pictures)
            lines << QStringLiteral("%1: %2: %3").arg(QLatin1String(what), p.model, p.written) +
                         (p.files.isEmpty() ? QString() : QStringLiteral(" -> ") + p.files.join(QStringLiteral(", ")));
    };
    list("missing picture", result.picturesMissing);
    list("picture in another letter case", result.picturesOtherCase);
    list("picture in several letter cases", result.picturesAmbiguous);
    // Standard output carries only the result, so a script can read it apart from the messages on
    // standard error.
    std::fputs((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
    return result.roomShort() ? BatchExit::RoomShort : BatchExit::Finished;
}

BatchExit BatchRun::generate() {
    // As the window asks before a run that may not fit, the unattended run says so and
    // goes on: the estimate may be wrong, and a disk that fills up ends the run cleanly.
    const RunCheckResult check = checkRun();
    if (check.cancelled) {
        m_ui.say(QStringLiteral("Stopped before the generation run: the catalogue was left as it was."));
        return BatchExit::Stopped;
    }
    if (check.roomShort()) {
        const QString line = roomShortLine(check) + QStringLiteral(" The run goes on.");
        m_ui.say(line);
        m_programLog.writeLog(line, false, false, true);
    }
    const GenerationOutcome outcome = m_session.generate(generationInputsFrom(m_settings.configuration(), m_paths));
    // The rates are recorded before the outcome is examined, so this run feeds the next estimate
    // however it ended.
    RunRates::record(m_paths.windowStatePath(), RunRates::sampleOf(outcome));
    m_ui.closeProgressLine();
    if (!outcome.started) return BatchExit::RunFailed; // the input check has said why
    // The run was cancelled at the overwrite question. value(0) gives an empty text if no question
    // was recorded.
    if (outcome.cancelled) {
        m_ui.say(QStringLiteral("The catalogue \"%1\" exists and was left as it was: add --overwrite to "
                                            "replace it, or choose \"Update Existing Database\".")
                                 .arg(outcome.catalogueDatabasePath));
        m_programLog.writeLog(QStringLiteral("Unattended run ended at the question \"%1\": --overwrite was not given.")
                                  .arg(m_ui.unanswered().value(0)),
                              false, false, true);
        return BatchExit::RunFailed;
    }
    if (outcome.stopped) {
        m_ui.say(QStringLiteral("Stopped: the catalogue was left as it was."));
        return BatchExit::Stopped;
    }
    // The error message and the report are both shown, and then either failed or an error message
    // makes the exit code 3.
    if (!outcome.errorMessage.isEmpty()) m_ui.say(outcome.errorMessage);
    for (const QString& line : runReportLines(outcome.report)) m_ui.say(line);
    if (outcome.failed || !outcome.errorMessage.isEmpty()) return BatchExit::RunFailed;
    return BatchExit::Finished;
}

// ------------------------------------------------------------------ feedback

void BatchRun::setStatusText(const QString& text) {
    // A new status text always prints a line at once (force); repeating the same text prints
    // nothing.
    if (text == m_status) return;
    m_status = text;
    if (!text.isEmpty()) progressLine(text, true);
}

void BatchRun::showProgress(int current, int total) {
    // With the status "Checking the models and their pictures", showProgress(3, 10) gives
    // "Checking the models and their pictures 3/10", and an empty status gives "3/10". The last
    // count (current == total) is forced, so it is always shown.
    progressLine(QStringLiteral("%1 %2/%3").arg(m_status).arg(current).arg(total).trimmed(), current == total);
}

void BatchRun::progressLine(const QString& text, bool force) {
    // A terminal line is rewritten a few times a second; a log gets a line now and then.
    if (!force && m_sinceLine.elapsed() < (m_terminal ? kTerminalLineEveryMs : kProgressLineEveryMs)) return;
    m_sinceLine.restart();
    if (m_terminal) {
        m_ui.showProgressLine(text);
    } else {
        // Off a terminal each line ends with a newline and carries no escape codes, so a log file
        // stays readable.
        writeErr(text + QLatin1Char('\n'));
    }
}

void BatchRun::writeLog(const QString& text, bool haltAfter, bool showInsteadOfLog, bool writeToLog) {
    // ProgramLog may call the halt callback from here, so the caller can see ProgramHalted thrown.
    m_programLog.writeLog(text, haltAfter, showInsteadOfLog, writeToLog);
}

} // namespace brevant
