// The run log's entry format and flushing, and the switches of writeLog with the
// shut-down that runs once.
#include "core/Feedback.h"
#include "core/ProgramLog.h"
#include "core/RunLog.h"
#include "support/Fakes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brevant;

namespace {

// Returns an empty array when the file cannot be opened, so a missing log and an empty log read
// the same.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(RunLogFormat, StampColonBlankText) {
    const QDateTime when(QDate(2020, 3, 9), QTime(14, 30, 5));
    // The stamp is yyyyMMdd_hhmmss, zero-padded, followed by ": " and the text. For example, 9
    // March 2020 14:30:05 gives "20200309_143005: ". The stamp's 15 characters plus the colon and
    // blank make the 17 that entries() strips.
    EXPECT_EQ(RunLog::formatEntry(when, QStringLiteral("Brevant opening")),
              QStringLiteral("20200309_143005: Brevant opening"));
    EXPECT_EQ(RunLog::formatEntry(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)), QString()),
              QStringLiteral("19991231_235959: "));
    EXPECT_EQ(RunLog::formatEntry(QDateTime(QDate(2021, 1, 2), QTime(0, 0, 0)), QStringLiteral("a")),
              QStringLiteral("20210102_000000: a"));
}

class RunLogFile : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("Brevant.log")); }
    QTemporaryDir dir;
};

TEST_F(RunLogFile, AppendsCrLfEntriesOnDiskBeforeReturning) {
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Existing content before open proves open appends rather than truncates.
        f.write("earlier run\r\n");
    }
    RunLog log;
    QString error;
    ASSERT_TRUE(log.open(path(), &error)) << error.toStdString();
    const QDateTime when(QDate(2020, 3, 9), QTime(14, 30, 5));
    log.writeAt(when, QStringLiteral("Brevant opening"));
    // Read while the log is still open: the entry must already be in the file.
    EXPECT_EQ(readAll(path()), QByteArray("earlier run\r\n20200309_143005: Brevant opening\r\n"));
    // Text is written as given: its inner CR LF is not escaped, and è becomes the UTF-8 bytes C3
    // A8. An empty text still gets a stamp line of its own.
    log.writeAt(when, QStringLiteral("two\r\nlines \u00E8"));
    log.writeAt(when, QString());
    EXPECT_EQ(readAll(path()), QByteArray("earlier run\r\n20200309_143005: Brevant opening\r\n"
                                          "20200309_143005: two\r\nlines \xC3\xA8\r\n20200309_143005: \r\n"));
}

TEST_F(RunLogFile, CreatedWhenMissing) {
    RunLog log;
    ASSERT_TRUE(log.open(path(), nullptr));
    log.write(QStringLiteral("x"));
    const QByteArray content = readAll(path());
    EXPECT_TRUE(content.endsWith(": x\r\n")) << content.toStdString();
    // 15 stamp characters + ": " (2) + "x" (1) + CR LF (2) = 20 bytes. The file is new, so nothing
    // else is in it.
    EXPECT_EQ(content.size(), qsizetype(15 + 2 + 1 + 2));
}

TEST_F(RunLogFile, UnopenableLogGivesErrorNamingIt) {
    RunLog log;
    QString error;
    const QString inMissingFolder = dir.filePath(QStringLiteral("missing/Brevant.log"));
    EXPECT_FALSE(log.open(inMissingFolder, &error));
    EXPECT_FALSE(log.isOpen());
    // The reason after the colon is the C library's, in the user's language.
    const QString composed = QStringLiteral("Cannot open the run log \"%1\": ").arg(inMissingFolder);
    // After the fixed prefix with the quoted path, some reason text must follow.
    EXPECT_TRUE(error.startsWith(composed)) << error.toStdString();
    EXPECT_GT(error.size(), composed.size()) << "the reason is missing: " << error.toStdString();
    // A folder in the file's place fails for root too.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Brevant.log")));
    // The second failed open leaves the log closed, and a write to a closed log must throw
    // UserError rather than drop the entry silently.
    EXPECT_FALSE(log.open(path(), &error));
    EXPECT_THROW(log.write(QStringLiteral("x")), UserError);
}

TEST(RunLogDevice, FailedWriteRaisesUserError) {
    // /dev/full opens, but writes to it fail for lack of space. Where the device does not exist,
    // the test is skipped rather than failed.
    if (!QFile::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full here";
    RunLog log;
    ASSERT_TRUE(log.open(QStringLiteral("/dev/full"), nullptr));
    try {
        log.write(QStringLiteral("lost"));
        FAIL() << "a full disk went unnoticed";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot write to the run log"))) << e.message().toStdString();
    }
}

// ------------------------------------------------------------------ writeLog and closeProgram

class ProgramLogTest : public RunLogFile {
protected:
    void SetUp() override { ASSERT_TRUE(log.open(path(), nullptr)); }
    /// The log's entries without their time stamps.
    QStringList entries() const {
        QStringList out;
        for (const QString& line : QString::fromLocal8Bit(readAll(path())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            out << line.mid(17);
        return out;
    }
    ProgramLog make() {
        // The save callback counts each call and throws a UserError when saveFails is set. The end
        // callback records the exit code and throws ProgramHalted, so a test sees the end of the
        // program as an exception.
        return ProgramLog(log, ui, [this] { ++saves; if (saveFails) throw UserError(QStringLiteral("Cannot write the configuration file")); },
                          [this](int code) { endCodes << code; throw ProgramHalted(); });
    }

    RunLog log;
    test::ScriptedPlatformUi ui;
    int saves = 0;
    bool saveFails = false;
    QList<int> endCodes;
};

struct SwitchCase {
    const char* name;
    // The three flags are passed to writeLog in this order. logged holds the entries without
    // stamps, and uiCalls holds what ScriptedPlatformUi recorded.
    bool haltAfter, showInsteadOfLog, writeToLog;
    QStringList logged;
    QStringList uiCalls;
};

class WriteLogSwitches : public ProgramLogTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(WriteLogSwitches, DecideBetweenLogBoxAndEnd) {
    const SwitchCase& c = GetParam();
    ProgramLog pl = make();
    // Whenever halting, end is expected once with code 1, the configuration is saved exactly once,
    // and closing() reports true afterwards.
    if (c.haltAfter) {
        EXPECT_THROW(pl.writeLog(QStringLiteral("text"), c.haltAfter, c.showInsteadOfLog, c.writeToLog), ProgramHalted);
        EXPECT_EQ(endCodes, QList<int>{1});
        EXPECT_EQ(saves, 1);
        EXPECT_TRUE(pl.closing());
    } else {
        pl.writeLog(QStringLiteral("text"), c.haltAfter, c.showInsteadOfLog, c.writeToLog);
        EXPECT_TRUE(endCodes.isEmpty());
        EXPECT_EQ(saves, 0);
    }
    EXPECT_EQ(entries(), c.logged);
    EXPECT_EQ(ui.calls, c.uiCalls);
}

const QString kClosing = QStringLiteral("ImportOrvexToIphone closing");
// ShowWinsOverLog: with showInsteadOfLog set, the text is shown and not logged even though
// writeToLog is true. In each halting case, the closing line is the last entry.
const SwitchCase kSwitchCases[] = {
    {"LogOnly", false, false, true, {QStringLiteral("text")}, {}},
    {"ShowWinsOverLog", false, true, true, {}, {QStringLiteral("message: text")}},
    {"NeitherDoesNothing", false, false, false, {}, {}},
    {"FatalShowsThenCloses", true, true, true, {kClosing}, {QStringLiteral("message: text")}},
    {"HaltAloneWritesOnlyClosing", true, false, false, {kClosing}, {}},
    {"HaltAfterLogLine", true, false, true, {QStringLiteral("text"), kClosing}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, WriteLogSwitches, ::testing::ValuesIn(kSwitchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramLogTest, CloseProgramRunsOnce) {
    ProgramLog pl = make();
    EXPECT_THROW(pl.closeProgram(), ProgramHalted);
    // After the first call, closing() is set, so the second call neither saves, ends, nor logs
    // again.
    pl.closeProgram(); // already closing: returns at once
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(endCodes, QList<int>{1});
    EXPECT_EQ(entries(), QStringList{kClosing});
}

TEST_F(ProgramLogTest, HaltWhileClosingEndsWithoutSavingAgain) {
    // The save during the shut-down meets a fatal error of its own.
    ProgramLog* self = nullptr;
    // The save callback needs the object it is passed to, so self is filled in after construction.
    // It runs only inside closeProgram, after self is set.
    ProgramLog pl(log, ui,
                  [&] {
                      ++saves;
                      self->writeLog(QStringLiteral("fatal while saving"), true, false, true);
                  },
                  [this](int code) { endCodes << code; throw ProgramHalted(); });
    self = &pl;
    EXPECT_THROW(pl.closeProgram(), ProgramHalted);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(endCodes, QList<int>{1});
    // The nested halt throws out of the save, so the closing line of the outer shut-down is never
    // written.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("fatal while saving")});
}

TEST_F(ProgramLogTest, EndThatReturnsIsCalledOnce) {
    // This end returns instead of throwing. The first call shows "fatal", saves, logs the closing
    // line and ends. The second call, while closing, only logs "again".
    ProgramLog pl(log, ui, [this] { ++saves; }, [this](int code) { endCodes << code; });
    pl.writeLog(QStringLiteral("fatal"), true, true, true);
    pl.writeLog(QStringLiteral("again"), true, false, true);
    EXPECT_EQ(endCodes, QList<int>{1});
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(entries(), (QStringList{kClosing, QStringLiteral("again")}));
}

TEST_F(ProgramLogTest, UnsavableConfigurationStillEndsTheProgram) {
    saveFails = true;
    ProgramLog pl = make();
    EXPECT_THROW(pl.closeProgram(), ProgramHalted);
    EXPECT_EQ(endCodes, QList<int>{1});
    // The failed save is shown once as an error and logged before the closing line, and the
    // program still ends with code 1.
    ASSERT_EQ(ui.calls.size(), 1);
    EXPECT_TRUE(ui.calls[0].startsWith(QStringLiteral("error: Cannot write the configuration file")));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("Cannot write the configuration file"), kClosing}));
}

TEST(ProgramLogDevice, LogFailureRaisedUnlessHalting) {
    if (!QFile::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full here";
    RunLog log;
    ASSERT_TRUE(log.open(QStringLiteral("/dev/full"), nullptr));
    test::ScriptedPlatformUi ui;
    QList<int> ends;
    ProgramLog pl(log, ui, [] {}, [&](int code) { ends << code; });
    // Without halting, the log's write failure reaches the caller as UserError and the program
    // does not end.
    EXPECT_THROW(pl.writeLog(QStringLiteral("lost"), false, false, true), UserError);
    EXPECT_TRUE(ends.isEmpty());
    // A fatal error still ends the program when its entry cannot be written.
    pl.writeLog(QStringLiteral("fatal"), true, false, true);
    EXPECT_EQ(ends, QList<int>{1});
    EXPECT_FALSE(ui.calls.isEmpty());
}

} // namespace
