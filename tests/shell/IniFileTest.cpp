// The configuration file's INI layer: lines it does not write stay byte for byte,
// written keys are updated in place or appended to their section, and values are
// taken as they stand.
#include "core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "QtPrinters.h"
#include <gtest/gtest.h>

using brevant::IniFile;

namespace {

// Each test gets its own fresh temporary directory. path() names Brevant.ini inside it, so
// writeFile, readFile and the IniFile under test all point at the same file. No file exists until
// writeFile or a save creates it.
class IniFileTest : public ::testing::Test {
protected:
    // Opened without QIODevice::Text, so bytes are written with no line-ending translation: CR LF,
    // lone LF, stray CR and the byte order mark reach load exactly as a case spells them. The
    // QFile closes when it goes out of scope, so the bytes are on disk before load reads them.
    QString writeFile(const QByteArray& bytes) {
        QFile f(path());
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path();
    }
    // Raw bytes, so the expected results compare line endings and the byte order mark byte for
    // byte. If the open fails, the expectation records it and readAll returns an empty array.
    QByteArray readFile() {
        QFile f(path());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    QString path() const { return dir.filePath(QStringLiteral("Brevant.ini")); }
    /// Loads bytes, sets one value, saves and returns the bytes on disk.
    QByteArray afterSet(const QByteArray& before, const QString& section, const QString& key, const QString& value) {
        // The order is write, load, set, save, read: each case starts from its own bytes and runs
        // exactly one setValue through one save. The error text is streamed only when an
        // expectation fails.
        writeFile(before);
        IniFile ini;
        QString error;
        EXPECT_TRUE(ini.load(path(), &error)) << error.toStdString();
        ini.setValue(section, key, value);
        EXPECT_TRUE(ini.save(&error)) << error.toStdString();
        return readFile();
    }

    // Created in the fixture's constructor and removed with everything in it when the fixture is
    // destroyed.
    QTemporaryDir dir;
};

// One load, set and save round. before and after are QByteArray so they can hold CR, control bytes
// and the byte order mark.
struct WriteCase {
    const char* name;
    QByteArray before;
    const char* section;
    const char* key;
    const char* value;
    QByteArray after;
};

class IniWriteTest : public IniFileTest, public ::testing::WithParamInterface<WriteCase> {};

// The section and key go in as Latin-1 and the value as UTF-8. The comparison goes through
// std::string so a failure prints both byte strings.
TEST_P(IniWriteTest, ChangesOnlyWhatItWrites) {
    const WriteCase& c = GetParam();
    EXPECT_EQ(afterSet(c.before, QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                       QString::fromUtf8(c.value))
                  .toStdString(),
              c.after.toStdString());
}

// Worked example, KeyMatchedWithoutRegardToCase: "[IMPORT]" and "database = old" match Import and
// Database. The text up to and including '=' stays, and what follows is replaced with no blank,
// giving "database =new". In SectionCreatedAtEnd, the last line "A=1" has no break, so "\r\n" is
// added before the new section, and the new lines use CR LF even though the file used LF. In
// LineBreaksInValueCannotAddKeys, the CR and the LF each become a blank, giving "a  Debug=1" on
// one line.
const WriteCase kWriteCases[] = {
    {"UpdatedInPlace",
     "; settings\r\n[Import]\r\nDatabase=old\r\nLogo=x.png\r\n",
     "Import", "Database", "server:/data/new.fdb",
     "; settings\r\n[Import]\r\nDatabase=server:/data/new.fdb\r\nLogo=x.png\r\n"},
    {"KeyMatchedWithoutRegardToCase",
     "[IMPORT]\r\ndatabase = old\r\n",
     "Import", "Database", "new",
     "[IMPORT]\r\ndatabase =new\r\n"},
    {"OnlyFirstOccurrenceUpdated",
     "[Import]\r\nLogo=a\r\nLogo=b\r\n",
     "Import", "Logo", "c",
     "[Import]\r\nLogo=c\r\nLogo=b\r\n"},
    {"AppendedAtEndOfItsSectionBeforeBlankLines",
     "[Import]\r\nDebug=1\r\n\r\n[Other]\r\nA=1\r\n",
     "Import", "Logo", "l.png",
     "[Import]\r\nDebug=1\r\nLogo=l.png\r\n\r\n[Other]\r\nA=1\r\n"},
    {"SameKeyInOtherSectionUntouched",
     "[Other]\r\nLogo=keep\r\n[Import]\r\n",
     "Import", "Logo", "new",
     "[Other]\r\nLogo=keep\r\n[Import]\r\nLogo=new\r\n"},
    {"SectionCreatedAtEnd",
     "[Other]\nA=1",
     "Import", "ImportType", "2",
     "[Other]\nA=1\r\n[Import]\r\nImportType=2\r\n"},
    {"EmptyFile", "", "Import", "Logo", "a", "[Import]\r\nLogo=a\r\n"},
    {"GarbageOddSpacingAndCommentsKeptByteForByte",
     "  [ Import ]  \n\x01\x02 garbage without equals\r\n;Database=commented\r\n   Logo   =   old   \r\nno=section?\r\n",
     "Import", "Logo", "new",
     "  [ Import ]  \n\x01\x02 garbage without equals\r\n;Database=commented\r\n   Logo   =new\r\nno=section?\r\n"},
    {"UnchangedValueKeepsItsLine",
     "[Import]\r\nLogo =  same  \n",
     "Import", "Logo", "same",
     "[Import]\r\nLogo =  same  \n"},
    {"CommasEqualsAndQuotesWrittenAsTheyAre",
     "[Import]\r\n",
     "Import", "DatabaseQueryDove", "AND X IN ('a','b') AND Y=\"z\"",
     "[Import]\r\nDatabaseQueryDove=AND X IN ('a','b') AND Y=\"z\"\r\n"},
    {"LineBreaksInValueCannotAddKeys",
     "[Import]\r\n",
     "Import", "Logo", "a\r\nDebug=1",
     "[Import]\r\nLogo=a  Debug=1\r\n"},
    {"ByteOrderMarkKept",
     "\xEF\xBB\xBF[Import]\r\nLogo=a\r\n",
     "Import", "Logo", "b",
     "\xEF\xBB\xBF[Import]\r\nLogo=b\r\n"},
    // A stray carriage return read as the value (a line "Logo=\r\r\n"): a blank in its
    // place would read back as nothing, and the next save would write the file again.
    {"LineBreakAtAnEndIsNotWrittenAsABlank",
     "[Import]\r\nLogo=old\r\n",
     "Import", "Logo", "\r",
     "[Import]\r\nLogo=\r\n"},
    {"LineBreaksAtTheEndsOfAValueAreDropped",
     "[Import]\r\n",
     "Import", "Logo", "\r\na b\n",
     "[Import]\r\nLogo=a b\r\n"},
};

// Each case's name becomes the test's suffix, for example
// Cases/IniWriteTest.ChangesOnlyWhatItWrites/UpdatedInPlace. Names must therefore be unique and
// made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, IniWriteTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// expected distinguishes two results: std::nullopt means the key was not found, while an engaged
// empty QString means the key is present with nothing after '='.
struct ReadCase {
    const char* name;
    QByteArray file;
    const char* key;
    std::optional<QString> expected;
};

class IniReadTest : public IniFileTest, public ::testing::WithParamInterface<ReadCase> {};

// Every read case looks in section "Import", so KeyOutsideSectionIgnored checks that keys before
// any header and keys under [Other] are both invisible.
TEST_P(IniReadTest, ReadsValueAsItStands) {
    const ReadCase& c = GetParam();
    writeFile(c.file);
    IniFile ini;
    QString error;
    ASSERT_TRUE(ini.load(path(), &error));
    EXPECT_EQ(ini.value(QStringLiteral("Import"), QString::fromLatin1(c.key)), c.expected);
}

// NulBytesInGarbage is built with an explicit length, so its embedded NUL byte is kept; a plain
// conversion from the literal would stop at the NUL. FirstSectionOfTheNameWins shows that section
// names match without regard to case and the earlier section is the one read.
const ReadCase kReadCases[] = {
    {"CommaValueNotSplit", "[Import]\r\nDatabaseQueryDove=AND X IN ('a','b')\r\n", "DatabaseQueryDove",
     QStringLiteral("AND X IN ('a','b')")},
    {"EqualsInValue", "[Import]\r\nLogoLink=http://x/?a=1&b=2\r\n", "LogoLink", QStringLiteral("http://x/?a=1&b=2")},
    {"QuotesKept", "[Import]\r\nDatabase=\"C:\\x.fdb\"\r\n", "Database", QStringLiteral("\"C:\\x.fdb\"")},
    {"BlanksAroundTrimmed", "[Import]\r\n  Logo =\t a b \t\r\n", "Logo", QStringLiteral("a b")},
    {"EmptyValuePresent", "[Import]\r\nLogo=\r\n", "Logo", QString()},
    {"KeyOutsideSectionIgnored", "Logo=top\r\n[Other]\r\nLogo=other\r\n", "Logo", std::nullopt},
    {"FirstSectionOfTheNameWins", "[Import]\r\nLogo=1\r\n[import]\r\nLogo=2\r\n", "Logo", QStringLiteral("1")},
    {"UnixLineEnds", "[Import]\nLogo=a\nDatabase=b", "Database", QStringLiteral("b")},
    {"ByteOrderMarkBeforeHeader", "\xEF\xBB\xBF[Import]\r\nLogo=a\r\n", "Logo", QStringLiteral("a")},
    // A value may start with U+FEFF (a line break before it is dropped when written).
    {"ByteOrderMarkCharacterStartingAValueKept", "[Import]\r\nLogo=\xEF\xBB\xBF[a]\r\n", "Logo",
     QString(QChar(0xFEFF)) + QStringLiteral("[a]")},
    {"NulBytesInGarbage", QByteArray("[Import]\r\nx\0y\r\nLogo=a\r\n", 24), "Logo", QStringLiteral("a")},
    {"NonAsciiValue", "[Import]\r\nLogo=/immagini/perle \xC3\xA0.png\r\n", "Logo",
     QStringLiteral("/immagini/perle \u00E0.png")},
};

INSTANTIATE_TEST_SUITE_P(Cases, IniReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Trim::No keeps the blank after '=', which the default read drops, as BlanksAroundTrimmed shows.
TEST_F(IniFileTest, UntrimmedReadKeepsLeadingBlank) {
    writeFile("[Import]\r\nDatabasepassword= `b\r\n");
    IniFile ini;
    ASSERT_TRUE(ini.load(path(), nullptr));
    EXPECT_EQ(ini.value(QStringLiteral("Import"), QStringLiteral("Databasepassword"), IniFile::Trim::No),
              QStringLiteral(" `b"));
}

// A missing file loads as empty rather than failing, so the value is absent. The first save then
// creates the file with CR LF lines.
TEST_F(IniFileTest, MissingFileIsEmptyAndFirstSaveCreatesIt) {
    IniFile ini;
    QString error;
    ASSERT_TRUE(ini.load(path(), &error));
    EXPECT_FALSE(ini.value(QStringLiteral("Import"), QStringLiteral("Logo")));
    ini.setValue(QStringLiteral("Import"), QStringLiteral("Logo"), QStringLiteral("a"));
    ASSERT_TRUE(ini.save(&error)) << error.toStdString();
    EXPECT_EQ(readFile(), QByteArray("[Import]\r\nLogo=a\r\n"));
}

TEST_F(IniFileTest, HugeValueSurvivesRoundTrip) {
    // 2 * 1024 * 1024 = 2,097,152 characters. A second IniFile reads the value back from disk, so
    // for this to pass kMaxFileSize must exceed the saved file of about that size plus the header
    // and key lines.
    const QString huge(2 * 1024 * 1024, QLatin1Char('x'));
    IniFile ini;
    ASSERT_TRUE(ini.load(path(), nullptr));
    ini.setValue(QStringLiteral("Import"), QStringLiteral("Logo"), huge);
    ASSERT_TRUE(ini.save(nullptr));
    IniFile back;
    ASSERT_TRUE(back.load(path(), nullptr));
    EXPECT_EQ(back.value(QStringLiteral("Import"), QStringLiteral("Logo")), huge);
}

TEST_F(IniFileTest, OversizedFileRefusedWithClearError) {
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // resize pads the file with zero bytes to one byte over the limit, so the load must refuse it
    // by size. The error has to say "too large" and name the path.
    ASSERT_TRUE(f.resize(IniFile::kMaxFileSize + 1));
    f.close();
    IniFile ini;
    QString error;
    EXPECT_FALSE(ini.load(path(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("too large"))) << error.toStdString();
    EXPECT_TRUE(error.contains(path())) << error.toStdString();
}

TEST_F(IniFileTest, UnreadableFileGivesErrorNamingIt) {
    // A folder in the file's place cannot be read by anyone, root included.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Brevant.ini")));
    IniFile ini;
    QString error;
    // Unlike a missing file, an existing path that cannot be read makes load fail, and the error
    // names the path.
    EXPECT_FALSE(ini.load(path(), &error));
    EXPECT_TRUE(error.contains(path())) << error.toStdString();
}

TEST_F(IniFileTest, UnwritableLocationGivesErrorNamingIt) {
    IniFile ini;
    const QString inMissingFolder = dir.filePath(QStringLiteral("no/such/folder/Brevant.ini"));
    // The load succeeds because a missing file counts as empty. The failure can only surface at
    // save: the test expects save not to create the missing folders, and its error must start with
    // the fixed text and contain the path.
    ASSERT_TRUE(ini.load(inMissingFolder, nullptr));
    ini.setValue(QStringLiteral("Import"), QStringLiteral("Logo"), QStringLiteral("a"));
    QString error;
    EXPECT_FALSE(ini.save(&error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot write the configuration file"))) << error.toStdString();
    EXPECT_TRUE(error.contains(inMissingFolder)) << error.toStdString();
}

} // namespace
