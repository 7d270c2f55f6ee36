#include "BatchRun.h"

#include "BuildConfig.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace brevant {

namespace {

// A progress line on a terminal is rewritten in place; a message must start on a line
// of its own.
bool g_progressLineOpen = false;

void writeErr(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void closeProgressLine() {
    if (!g_progressLineOpen) return;
    g_progressLineOpen = false;
    writeErr(QStringLiteral("\n"));
}

// Without a terminal a line every few seconds tells a log reader the run is alive.
constexpr qint64 kProgressLineEveryMs = 5000;
constexpr qint64 kTerminalLineEveryMs = 100;

const char* const kExitCodes =
    "Exit codes of --batch:\n"
    "  0  finished: the catalogue was written and put in place\n"
    "  1  wrong usage (an unknown option, a missing value, a --config or --password-file that cannot be used)\n"
    "  2  the source could not be loaded\n"
    "  3  the run failed or did not start (the catalogue was left as it was)\n"
    "  4  stopped by SIGINT or SIGTERM (the catalogue was left as it was)";

} // namespace

// ------------------------------------------------------------------ command line

void CommandLine::setUp(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Quarzel Data Import Utility: builds the Quarzel tablet catalogue.\n"
                       "Without --batch the window opens. With --batch the catalogue is built without a window,\n"
                       "as the window builds it when only Next is pressed: the configuration's source, every\n"
                       "category and price, the first language.\n\n") +
        QString::fromLatin1(kExitCodes));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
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
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("Without --batch: a file for the window."),
                                 QStringLiteral("[file]"));
}

QString CommandLine::helpText(const QCommandLineParser& parser) { return parser.helpText(); }

QString CommandLine::versionText() { return QStringLiteral("Brevant " BREVANT_VERSION "\n"); }

int BatchRun::fromCommandLine(const QCommandLineParser& parser, bool parsed) {
    auto wrongUsage = [&](const QString& why) {
        BatchPlatformUi::say(QStringLiteral("brevant: ") + why);
        BatchPlatformUi::say(QStringLiteral("Try 'brevant --help' for the options and exit codes."));
        return int(BatchExit::WrongUsage);
    };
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
    Options options;
    options.configFile = parser.value(QStringLiteral("config"));
    options.overwrite = parser.isSet(QStringLiteral("overwrite"));
    options.passwordFile = parser.value(QStringLiteral("password-file"));
    if (parser.isSet(QStringLiteral("config")) && options.configFile.isEmpty())
        return wrongUsage(QStringLiteral("--config needs a file name."));
    if (parser.isSet(QStringLiteral("password-file")) && options.passwordFile.isEmpty())
        return wrongUsage(QStringLiteral("--password-file needs a file name."));
    BatchRun run(AppPaths::current(), options);
    return int(run.exec());
}

// ------------------------------------------------------------------ questions

PlatformUi::Answer BatchPlatformUi::questionYesNoCancel(const QString& text) {
    if (m_overwrite && text == QLatin1String("Overwrite existing database?")) return Answer::Yes;
    m_unanswered << text;
    return Answer::Cancel;
}

void BatchPlatformUi::say(const QString& text) {
    closeProgressLine();
    writeErr(text + QLatin1Char('\n'));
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
                       m_halting = true;
                       throw ProgramHalted();
                   }),
      m_session(*this, m_ui) {
    m_terminal = ::isatty(STDERR_FILENO) == 1;
    m_sinceLine.start();
}

BatchRun::~BatchRun() { closeProgressLine(); }

bool BatchRun::readPasswordFile(const QString& path, QString* password, QString* error) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = QStringLiteral("The password file \"%1\" does not exist or is not a file.").arg(path);
        return false;
    }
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
    QByteArray line = f.readLine();
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    *password = QString::fromUtf8(line);
    return true;
}

BatchExit BatchRun::exec() {
    if (!m_options.configFile.isEmpty() && !QFileInfo(m_options.configFile).isFile()) {
        BatchPlatformUi::say(QStringLiteral("The configuration file \"%1\" does not exist.").arg(m_options.configFile));
        return BatchExit::WrongUsage;
    }
    QString password;
    if (!m_options.passwordFile.isEmpty()) {
        QString error;
        if (!readPasswordFile(m_options.passwordFile, &password, &error)) {
            BatchPlatformUi::say(error);
            return BatchExit::WrongUsage;
        }
    }
    // SIGINT and SIGTERM stop the run as Cancel does; the exit code tells them apart.
    installStopSignals(-1);
    QString error;
    if (!m_paths.createUserFolders(&error) || !m_runLog.open(m_paths.logPath(), &error)) {
        BatchPlatformUi::say(error);
        return BatchExit::RunFailed;
    }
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
        BatchPlatformUi::say(QString::fromUtf8(e.what()));
        return finish(BatchExit::WrongUsage);
    }
    if (!password.isEmpty()) m_settings.configuration().databasePassword = password;

    BatchExit code = BatchExit::SourceNotLoaded;
    try {
        code = load();
    } catch (const ProgramHalted&) {
        return finish(BatchExit::SourceNotLoaded);
    } catch (const std::exception& e) {
        BatchPlatformUi::say(QString::fromUtf8(e.what()));
        return finish(BatchExit::SourceNotLoaded);
    }
    if (code != BatchExit::Finished) return finish(code);
    if (generationStopRequested()) {
        BatchPlatformUi::say(QStringLiteral("Stopped before the generation run: the catalogue was left as it was."));
        return finish(BatchExit::Stopped);
    }
    try {
        code = generate();
    } catch (const ProgramHalted&) {
        code = BatchExit::RunFailed;
    } catch (const std::exception& e) {
        BatchPlatformUi::say(QString::fromUtf8(e.what()));
        code = BatchExit::RunFailed;
    }
    return finish(code);
}

BatchExit BatchRun::finish(BatchExit code) {
    closeProgressLine();
    // The closing line, as the window's shut-down writes it.
    try {
        if (!m_halting) m_programLog.closeProgram();
    } catch (const ProgramHalted&) {
    } catch (const std::exception& e) {
        BatchPlatformUi::say(QString::fromUtf8(e.what()));
    }
    return code;
}

BatchExit BatchRun::load() {
    // The window starts with no creation dates, so no range applies.
    const Configuration& c = m_settings.configuration();
    m_session.setImportType(c.importType);
    const QString message = m_session.source() ? m_session.checkSettings(c)
                                               : QStringLiteral("ImportType %1 names no source.").arg(c.importType);
    if (!message.isEmpty()) {
        BatchPlatformUi::say(message);
        return BatchExit::SourceNotLoaded;
    }
    m_session.beginLoad();
    if (!m_session.load(c).complete) return BatchExit::SourceNotLoaded;
    QString error;
    if (!m_session.selectEverything(m_paths.treePath(), &error)) {
        BatchPlatformUi::say(error);
        return BatchExit::SourceNotLoaded;
    }
    m_session.finishLoad();
    closeProgressLine();
    BatchPlatformUi::say(QStringLiteral("Loaded %1 models, %2 of them selected.")
                             .arg(m_session.models().rowCount())
                             .arg(m_session.models().visibleCount()));
    return BatchExit::Finished;
}

BatchExit BatchRun::generate() {
    const GenerationOutcome outcome = m_session.generate(generationInputsFrom(m_settings.configuration(), m_paths));
    closeProgressLine();
    if (!outcome.started) return BatchExit::RunFailed; // the input check has said why
    if (outcome.cancelled) {
        BatchPlatformUi::say(QStringLiteral("The catalogue \"%1\" exists and was left as it was: add --overwrite to "
                                            "replace it, or choose \"Update Existing Database\".")
                                 .arg(outcome.catalogueDatabasePath));
        m_programLog.writeLog(QStringLiteral("Unattended run ended at the question \"%1\": --overwrite was not given.")
                                  .arg(m_ui.unanswered().value(0)),
                              false, false, true);
        return BatchExit::RunFailed;
    }
    if (outcome.stopped) {
        BatchPlatformUi::say(QStringLiteral("Stopped: the catalogue was left as it was."));
        return BatchExit::Stopped;
    }
    if (!outcome.errorMessage.isEmpty()) BatchPlatformUi::say(outcome.errorMessage);
    for (const QString& line : runReportLines(outcome.report)) BatchPlatformUi::say(line);
    if (outcome.failed || !outcome.errorMessage.isEmpty()) return BatchExit::RunFailed;
    return BatchExit::Finished;
}

// ------------------------------------------------------------------ feedback

void BatchRun::setStatusText(const QString& text) {
    if (text == m_status) return;
    m_status = text;
    if (!text.isEmpty()) progressLine(text, true);
}

void BatchRun::showProgress(int current, int total) {
    progressLine(QStringLiteral("%1 %2/%3").arg(m_status).arg(current).arg(total).trimmed(), current == total);
}

void BatchRun::progressLine(const QString& text, bool force) {
    // A terminal line is rewritten a few times a second; a log gets a line now and then.
    if (!force && m_sinceLine.elapsed() < (m_terminal ? kTerminalLineEveryMs : kProgressLineEveryMs)) return;
    m_sinceLine.restart();
    if (m_terminal) {
        writeErr(QStringLiteral("\r\033[K") + text);
        g_progressLineOpen = true;
    } else {
        writeErr(text + QLatin1Char('\n'));
    }
}

void BatchRun::writeLog(const QString& text, bool haltAfter, bool showInsteadOfLog, bool writeToLog) {
    m_programLog.writeLog(text, haltAfter, showInsteadOfLog, writeToLog);
}

} // namespace brevant
