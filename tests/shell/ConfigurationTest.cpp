// Section "Import" of the configuration file: defaults, the ImportType rules, the
// two radio buttons, keys that are only read, the stored password form, and the
// keyring that keeps the password instead of the file.
#include "core/Configuration.h"
#include "core/IniFile.h"
#include "core/PasswordStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brevant;

namespace {

// Every test writes and reads one Brevant.ini inside its own temporary folder.
class ConfigurationTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("Brevant.ini")); }
    void writeFile(const QByteArray& bytes) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened reads as empty bytes, so tests comparing contents see "" and
    // not an error.
    QByteArray readFile() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Even the empty bytes used by NoFileStartsNew give an existing but empty file, and load must
    // succeed on it. Fields the file lacks keep their defaults from the Configuration constructor.
    Configuration loadFrom(const QByteArray& bytes) {
        writeFile(bytes);
        IniFile ini;
        EXPECT_TRUE(ini.load(path(), nullptr));
        Configuration c;
        c.load(ini);
        return c;
    }
    // The current file is loaded first, so keys that Configuration does not write survive the
    // save. Several tests call this with no file present, so ini.load is expected to succeed on a
    // missing file.
    void saveTo(const Configuration& c) {
        IniFile ini;
        ASSERT_TRUE(ini.load(path(), nullptr));
        c.save(ini);
        QString error;
        ASSERT_TRUE(ini.save(&error)) << error.toStdString();
    }

    QTemporaryDir dir;
};

struct ImportTypeCase {
    const char* name;
    QByteArray file;
    int expected;
};

// This takes the file helpers from the fixture and adds a parameter, so each case runs in a fresh
// temporary folder.
class ImportTypeTest : public ConfigurationTest, public ::testing::WithParamInterface<ImportTypeCase> {};

TEST_P(ImportTypeTest, SelectsComboItem) {
    EXPECT_EQ(loadFrom(GetParam().file).importType, GetParam().expected);
}

// Blanks around the key and the value are ignored. A missing, empty or non-integer value gives 0,
// while 7 and -1 both give -1, meaning no combo item is selected.
const ImportTypeCase kImportTypeCases[] = {
    {"Missing", "[Import]\r\n", 0},
    {"Empty", "[Import]\r\nImportType=\r\n", 0},
    {"NotAnInteger", "[Import]\r\nImportType=abc\r\n", 0},
    {"One", "[Import]\r\nImportType=1\r\n", 1},
    {"TwoWithBlanks", "[Import]\r\nImportType = 2 \r\n", 2},
    {"SevenLeavesNoSelection", "[Import]\r\nImportType=7\r\n", -1},
    {"NegativeLeavesNoSelection", "[Import]\r\nImportType=-1\r\n", -1},
};

INSTANTIATE_TEST_SUITE_P(Cases, ImportTypeTest, ::testing::ValuesIn(kImportTypeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The -1 held in memory does not overwrite the file's 7 on save, yet other keys are still written,
// as Database changes from a to b.
TEST_F(ConfigurationTest, ImportTypeSevenStaysInFileAfterSave) {
    Configuration c = loadFrom("[Import]\r\nImportType=7\r\nDatabase=a\r\n");
    c.database = QStringLiteral("b");
    saveTo(c);
    IniFile ini;
    ASSERT_TRUE(ini.load(path(), nullptr));
    EXPECT_EQ(ini.value(QStringLiteral("Import"), QStringLiteral("ImportType")), QStringLiteral("7"));
    EXPECT_EQ(ini.value(QStringLiteral("Import"), QStringLiteral("Database")), QStringLiteral("b"));
}

struct RadioCase {
    const char* name;
    QByteArray file;
    Configuration::DatabaseChoice expected;
};

class RadioButtonTest : public ConfigurationTest, public ::testing::WithParamInterface<RadioCase> {};

// UpdateOldDatabase comes first in the file order and StartNewDatabase after it. StartNewDatabase
// defaults to true when missing, so it wins in StartMissingUpdateSet. Both zero give None, and -3
// counts as set.
TEST_P(RadioButtonTest, LaterButtonWins) {
    EXPECT_EQ(loadFrom(GetParam().file).databaseChoice(), GetParam().expected);
}

const RadioCase kRadioCases[] = {
    {"NoFileStartsNew", "", Configuration::DatabaseChoice::StartNew},
    {"StartMissingUpdateSet", "[Import]\r\nUpdateOldDatabase=1\r\n", Configuration::DatabaseChoice::StartNew},
    {"UpdateOnly", "[Import]\r\nUpdateOldDatabase=1\r\nStartNewDatabase=0\r\n",
     Configuration::DatabaseChoice::UpdateExisting},
    {"BothZero", "[Import]\r\nUpdateOldDatabase=0\r\nStartNewDatabase=0\r\n", Configuration::DatabaseChoice::None},
    {"AnyNonZeroIsTrue", "[Import]\r\nUpdateOldDatabase=-3\r\nStartNewDatabase=0\r\n",
     Configuration::DatabaseChoice::UpdateExisting},
};

INSTANTIATE_TEST_SUITE_P(Cases, RadioButtonTest, ::testing::ValuesIn(kRadioCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Both radio keys are written every time, including the one that is off.
TEST_F(ConfigurationTest, BothRadioButtonsWritten) {
    Configuration c;
    c.startNewDatabase = false;
    c.updateOldDatabase = true;
    saveTo(c);
    const QByteArray file = readFile();
    EXPECT_TRUE(file.contains("\r\nUpdateOldDatabase=1\r\n")) << file.toStdString();
    EXPECT_TRUE(file.contains("\r\nStartNewDatabase=0\r\n")) << file.toStdString();
}

// The save writes every key of the table in a fixed order with CRLF endings, whether or not it was
// set. Key names must match exactly as spelled here. The password is written empty even though the
// field holds "secret", and unset fields get their defaults, for example StartNewDatabase=1.
TEST_F(ConfigurationTest, NewFileHoldsWrittenKeysInTableOrder) {
    Configuration c;
    c.importType = 2;
    c.database = QStringLiteral("srv:/db.fdb");
    c.databaseUserName = QStringLiteral("SYSDBA");
    c.databasePassword = QStringLiteral("secret");
    c.pathExportCSV = QStringLiteral("/data/models.csv");
    c.imageQuality = 3;
    c.finalVacuum = true;
    c.deviceDPI = 1;
    saveTo(c);
    EXPECT_EQ(readFile().toStdString(),
              "[Import]\r\n"
              "ImportType=2\r\n"
              "Database=srv:/db.fdb\r\n"
              "DatabaseUserName=SYSDBA\r\n"
              "Databasepassword=\r\n"
              "PathExportTVL3=\r\n"
              "PathExportCVS=/data/models.csv\r\n"
              "PathVariants=\r\n"
              "UpdateOldDatabase=0\r\n"
              "DeletePreviousData=0\r\n"
              "StartNewDatabase=1\r\n"
              "ImagePath=\r\n"
              "AnimationPath=\r\n"
              "ImageQuality=3\r\n"
              "Logo=\r\n"
              "LogoLink=\r\n"
              "SplashScreenHorizontal=\r\n"
              "SplashScreenVertical=\r\n"
              "FinalVacuum=1\r\n"
              "DeviceDPI=1\r\n");
}

// Padded and quoted values are read whole. After the save, the original bytes of these lines,
// blanks included, are still at the start of the file, so untouched lines are kept verbatim.
TEST_F(ConfigurationTest, ReadOnlyKeysUntouchedBySave) {
    const QByteArray readOnly =
        "Debug = 1 \r\nDatabaseQueryDove=AND X IN ('a','b')\r\nTrimFields=yes\r\nLanguage=it\r\nUTF8Encoding=0\r\n";
    Configuration c = loadFrom("[Import]\r\n" + readOnly);
    EXPECT_TRUE(c.debug);
    EXPECT_EQ(c.databaseQueryDove, QStringLiteral("AND X IN ('a','b')"));
    EXPECT_FALSE(c.trimFields); // "yes" is no integer: the default
    EXPECT_FALSE(c.utf8Encoding);
    EXPECT_EQ(c.language, QStringLiteral("it"));
    // Values changed in memory are still not written back.
    c.debug = false;
    c.databaseQueryDove = QStringLiteral("changed");
    c.trimFields = true;
    c.utf8Encoding = true;
    c.language = QStringLiteral("en");
    saveTo(c);
    EXPECT_TRUE(readFile().startsWith("[Import]\r\n" + readOnly)) << readFile().toStdString();
}

// Setting a read-only field in memory does not add its key to a file that lacked it.
TEST_F(ConfigurationTest, ReadOnlyKeysNotAddedToNewFile) {
    Configuration c;
    c.language = QStringLiteral("it");
    saveTo(c);
    const QByteArray file = readFile();
    for (const char* key : {"Debug", "DatabaseQueryDove", "TrimFields", "Language", "UTF8Encoding"})
        EXPECT_FALSE(file.contains(QByteArray(key) + '=')) << key;
}

// holds is the check run on the loaded Configuration for this one line.
struct ValueCase {
    const char* name;
    QByteArray line;
    std::function<bool(const Configuration&)> holds;
};

class ValueReadTest : public ConfigurationTest, public ::testing::WithParamInterface<ValueCase> {};

// The line is wrapped in an [Import] section with CRLF endings.
TEST_P(ValueReadTest, ReadAsTyped) {
    EXPECT_TRUE(GetParam().holds(loadFrom("[Import]\r\n" + GetParam().line + "\r\n")));
}

// Any integer other than 0 reads as true. Text such as "false" or "0.0" is not an integer, so the
// field keeps its default, which these lambdas show to be true for UTF8Encoding and
// StartNewDatabase.
const ValueCase kValueCases[] = {
    {"IntegerNotAnIntegerIsDefault", "ImageQuality=fine", [](const Configuration& c) { return c.imageQuality == 0; }},
    {"IntegerRead", "DeviceDPI=1", [](const Configuration& c) { return c.deviceDPI == 1; }},
    {"BooleanTwoIsTrue", "FinalVacuum=2", [](const Configuration& c) { return c.finalVacuum; }},
    {"BooleanTextIsDefault", "UTF8Encoding=false", [](const Configuration& c) { return c.utf8Encoding; }},
    {"BooleanDecimalPointIsDefault", "StartNewDatabase=0.0", [](const Configuration& c) { return c.startNewDatabase; }},
    {"CsvKeySpelledCVS", "PathExportCVS=/d/a.csv", [](const Configuration& c) { return c.pathExportCSV == "/d/a.csv"; }},
    {"TextWithCommas", "LogoLink=https://x.example/a,b", [](const Configuration& c) {
         return c.logoLink == QStringLiteral("https://x.example/a,b");
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, ValueReadTest, ::testing::ValuesIn(kValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ stored password form

QString fromCodes(std::initializer_list<char16_t> codes) {
    // Code units are appended as they are, so values such as 0 and 0xFFFF, which are awkward as
    // string literals, can be built.
    QString s;
    for (char16_t c : codes) s += QChar(c);
    return s;
}

/// The form in which older versions wrote a password into the file: for the character
/// at position k (from 1) the codes c − k and c + k. The program only reads it.
QString legacyForm(const QString& plain) {
    QString out;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        // k is the 1-based position. The char16_t casts wrap modulo 65536, so code 0 at k=1 gives
        // 0xFFFF.
        const auto k = static_cast<char16_t>(i + 1);
        out += QChar(static_cast<char16_t>(plain[i].unicode() - k));
        out += QChar(static_cast<char16_t>(plain[i].unicode() + k));
    }
    return out;
}

// 'a' (97) at k=1 gives 96 and 98, 'b' (98) at k=2 gives 96 and 100, and 'c' (99) at k=3 gives 96
// and 102.
TEST(PasswordForm, AbcStoredAsSixCodes) {
    EXPECT_EQ(decodePassword(fromCodes({96, 98, 96, 100, 96, 102})), QStringLiteral("abc"));
}

// Decoding uses only the first code of each pair plus its position: 96+1, 96+2 and 96+3 give
// "abc". A lone last code still decodes, and empty input decodes to empty.
TEST(PasswordForm, OddLengthDecodesAsIfLastEvenCharFollowed) {
    EXPECT_EQ(decodePassword(fromCodes({96, 98, 96, 100, 96})), QStringLiteral("abc"));
    EXPECT_EQ(decodePassword(fromCodes({96})), QStringLiteral("a"));
    EXPECT_EQ(decodePassword(QString()), QString());
}

// The second code of each pair is ignored, even when it is 0 or 0xFFFF: 96+1 gives 'a' and 96+2
// gives 'b'.
TEST(PasswordForm, EvenPositionsIgnoredOnRead) {
    EXPECT_EQ(decodePassword(fromCodes({96, 0, 96, 0xFFFF})), QStringLiteral("ab"));
}

// 0xFFFF+1 wraps to 0x0000, 0xFFFD+2 gives 0xFFFF, and 0xFFFE+3 wraps to 0x0001.
TEST(PasswordForm, CodesWrapModulo65536) {
    EXPECT_EQ(decodePassword(fromCodes({0xFFFF, 0x0001, 0xFFFD, 0x0001, 0xFFFE, 0x0004})),
              fromCodes({0x0000, 0xFFFF, 0x0001}));
}

TEST_F(ConfigurationTest, LegacyPasswordDecodedAndBlankedAtSave) {
    // The encoded form can start with a blank ("!" at position 1 is code 32).
    const QString stored = legacyForm(QStringLiteral("!pw,x=1"));
    // The plain password holds ',' and '=', which must survive being read as an ini value.
    // toLocal8Bit turns the encoded form into the file's bytes.
    Configuration c = loadFrom("[Import]\r\nDatabasepassword=" + stored.toLocal8Bit() + "\r\n");
    EXPECT_TRUE(c.legacyPasswordFound);
    EXPECT_EQ(c.databasePassword, QStringLiteral("!pw,x=1"));
    saveTo(c);
    EXPECT_TRUE(readFile().contains("\r\nDatabasepassword=\r\n")) << readFile().toStdString();
}

TEST_F(ConfigurationTest, LegacyPasswordOfBlanksIsBlankedAtSave) {
    // Left in the file, it would be found again, and moved to the keyring over the
    // real password, at every start.
    for (const QByteArray stored : {QByteArray(" "), QByteArray("\t  ")}) {
        // A value of only blanks still sets legacyPasswordFound. After the save, reloading the
        // rewritten file must find nothing.
        Configuration c = loadFrom("[Import]\r\nDatabasepassword=" + stored + "\r\n");
        EXPECT_TRUE(c.legacyPasswordFound);
        saveTo(c);
        EXPECT_TRUE(readFile().contains("\r\nDatabasepassword=\r\n")) << readFile().toStdString();
        EXPECT_FALSE(loadFrom(readFile()).legacyPasswordFound);
    }
}

// ------------------------------------------------------------------ keyring

class FakeStore : public PasswordStore {
public:
    // Every read is counted. A broken store fails before stored is looked at, and NotFound stands
    // for an empty keyring.
    Result read() override {
        ++reads;
        if (broken) return {Status::Failed, {}, QStringLiteral("no keyring service")};
        if (!stored) return {Status::NotFound, {}, {}};
        return {Status::Ok, *stored, {}};
    }
    // Every attempt is recorded, failed ones included, so tests can count writes. An empty
    // password removes the entry, so the next read gives NotFound.
    Result write(const QString& password) override {
        writes << password;
        if (broken) return {Status::Failed, {}, QStringLiteral("no keyring service")};
        if (locked) return {Status::Failed, {}, QStringLiteral("the keyring is locked")};
        if (password.isEmpty()) stored.reset();
        else stored = password;
        return {Status::Ok, {}, {}};
    }
    // nullopt means the keyring holds no entry.
    std::optional<QString> stored;
    bool broken = false; ///< no keyring at all
    bool locked = false; ///< reads answer, writes fail
    int reads = 0;
    QStringList writes;
};

// One store outlives the ConfigurationFile objects made in a test, so a later instance acts as a
// later start that finds what was stored.
class ConfigurationFileTest : public ConfigurationTest {
protected:
    FakeStore store;
};

// Loading moves the decoded password into the store with one write. The save then blanks the
// file's line without writing to the store again, and no log line is produced when everything
// succeeds.
TEST_F(ConfigurationFileTest, LegacyPasswordMovesToKeyring) {
    writeFile("[Import]\r\nDatabase=a\r\nDatabasepassword=" + legacyForm(QStringLiteral("s3cret")).toLocal8Bit() +
              "\r\n");
    ConfigurationFile file(path(), store);
    Configuration c;
    QString error;
    ASSERT_TRUE(file.load(c, &error)) << error.toStdString();
    EXPECT_EQ(c.databasePassword, QStringLiteral("s3cret"));
    EXPECT_EQ(store.stored, QStringLiteral("s3cret"));
    ASSERT_TRUE(file.save(c, &error)) << error.toStdString();
    EXPECT_FALSE(readFile().contains("s3cret"));
    EXPECT_TRUE(readFile().contains("\r\nDatabasepassword=\r\n"));
    EXPECT_EQ(store.writes, QStringList{QStringLiteral("s3cret")}); // unchanged: not written twice
    EXPECT_TRUE(file.takeLogLines().isEmpty());

    // The next start reads it from the keyring.
    ConfigurationFile again(path(), store);
    Configuration c2;
    ASSERT_TRUE(again.load(c2, &error));
    EXPECT_EQ(c2.databasePassword, QStringLiteral("s3cret"));
    // The file's line is empty now, so the password comes from the store and no legacy form is
    // reported.
    EXPECT_FALSE(c2.legacyPasswordFound);
}

// With no legacy line, load writes nothing. Each save writes only a changed password, and clearing
// it writes an empty string, which removes the entry.
TEST_F(ConfigurationFileTest, ChangedAndClearedPasswordFollowInKeyring) {
    store.stored = QStringLiteral("old");
    ConfigurationFile file(path(), store);
    Configuration c;
    ASSERT_TRUE(file.load(c, nullptr));
    EXPECT_EQ(c.databasePassword, QStringLiteral("old"));
    c.databasePassword = QStringLiteral("new");
    ASSERT_TRUE(file.save(c, nullptr));
    EXPECT_EQ(store.stored, QStringLiteral("new"));
    c.databasePassword.clear();
    ASSERT_TRUE(file.save(c, nullptr));
    EXPECT_FALSE(store.stored.has_value());
    EXPECT_EQ(store.writes, (QStringList{QStringLiteral("new"), QString()}));
}

TEST_F(ConfigurationFileTest, FileCopyOfPasswordStaysUntilTheKeyringHoldsIt) {
    // No keyring at all, and one that reads but refuses the write: either way the
    // file's copy is the only one, so it stays byte for byte and nothing new is stored.
    for (const char* failure : {"broken", "locked"}) {
        SCOPED_TRACE(failure);
        // The store is reset so its counters start at zero for each failure kind, while the same
        // ini file is rewritten.
        store = FakeStore();
        store.broken = std::string(failure) == "broken";
        store.locked = !store.broken;
        const QByteArray passwordLine = "Databasepassword=" + legacyForm(QStringLiteral(" pw")).toLocal8Bit();
        writeFile("[Import]\r\n" + passwordLine + "\r\nDatabase=a\r\n");
        ConfigurationFile file(path(), store);
        Configuration c;
        // Load tries to move the password, and that single write fails. The save that follows
        // changes Database but copies the password line through verbatim, and the typed password
        // is kept neither in the file nor in the store.
        ASSERT_TRUE(file.load(c, nullptr));
        EXPECT_EQ(c.databasePassword, QStringLiteral(" pw")); // usable for this run
        c.database = QStringLiteral("b");
        ASSERT_TRUE(file.save(c, nullptr));
        c.databasePassword = QStringLiteral("typed");
        ASSERT_TRUE(file.save(c, nullptr));
        const QByteArray saved = readFile();
        EXPECT_TRUE(saved.contains("\r\n" + passwordLine + "\r\n")) << saved.toStdString();
        EXPECT_TRUE(saved.contains("\r\nDatabase=b\r\n")) << saved.toStdString();
        EXPECT_FALSE(saved.contains("typed"));
        EXPECT_FALSE(store.stored.has_value());
        EXPECT_EQ(store.writes.size(), 1); // given up after the first failure
        // The failure is reported once, with the store's own reason. takeLogLines drains the list,
        // so the next call is empty.
        const QStringList lines = file.takeLogLines();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].contains(store.broken ? QStringLiteral("no keyring service")
                                                   : QStringLiteral("the keyring is locked")))
            << lines[0].toStdString();
        EXPECT_TRUE(file.takeLogLines().isEmpty());
    }
}

// The store is broken and the file has no legacy line. The typed password is saved twice, yet the
// file's line stays empty, and the test expects one log line in total across the load and both
// saves.
TEST_F(ConfigurationFileTest, NoKeyringStoresNoPasswordAnywhere) {
    store.broken = true;
    ConfigurationFile file(path(), store);
    Configuration c;
    ASSERT_TRUE(file.load(c, nullptr));
    c.databasePassword = QStringLiteral("typed");
    ASSERT_TRUE(file.save(c, nullptr));
    ASSERT_TRUE(file.save(c, nullptr));
    EXPECT_TRUE(readFile().contains("\r\nDatabasepassword=\r\n")) << readFile().toStdString();
    EXPECT_EQ(file.takeLogLines().size(), 1);
}

TEST_F(ConfigurationFileTest, UnreadableFileReportedWithDefaults) {
    // A folder at the ini path makes the file unreadable. Load fails with the path in the message
    // and resets the fields to their defaults (importType 2 becomes 0), and the save fails as
    // well.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Brevant.ini")));
    ConfigurationFile file(path(), store);
    Configuration c;
    c.importType = 2;
    QString error;
    EXPECT_FALSE(file.load(c, &error));
    EXPECT_TRUE(error.contains(path())) << error.toStdString();
    EXPECT_EQ(c.importType, 0);
    EXPECT_FALSE(file.save(c, &error));
}

TEST_F(ConfigurationFileTest, UnwritableFileReported) {
    // The parent folder "gone" does not exist, and the save is expected to fail there rather than
    // create it.
    ConfigurationFile file(dir.filePath(QStringLiteral("gone/Brevant.ini")), store);
    QString error;
    EXPECT_FALSE(file.save(Configuration(), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot write the configuration file"))) << error.toStdString();
}

// A relative path is resolved against the current folder and ".." is removed. Different files give
// different names, so two copies of the program do not share one keyring entry.
TEST(KeyringEntryName, DerivedFromAbsoluteConfigurationPath) {
    const QString here = QDir::current().absoluteFilePath(QStringLiteral("Brevant.ini"));
    EXPECT_EQ(KeyringPasswordStore::entryName(QStringLiteral("Brevant.ini")), here);
    EXPECT_EQ(KeyringPasswordStore::entryName(QStringLiteral("/opt/a/../b/Brevant.ini")),
              QStringLiteral("/opt/b/Brevant.ini"));
    EXPECT_NE(KeyringPasswordStore::entryName(QStringLiteral("/opt/a/Brevant.ini")),
              KeyringPasswordStore::entryName(QStringLiteral("/opt/b/Brevant.ini")));
}

TEST(KeyringPasswordStore, RoundTripOrCleanFailure) {
    // Without a keyring service (as in CI) every call must come back with a reason
    // instead of hanging; with one, what is written is read back and then removed.
    QTemporaryDir dir;
    KeyringPasswordStore store(dir.filePath(QStringLiteral("Brevant.ini")), 3000);
    const auto written = store.write(QStringLiteral("pw-\u00E8"));
    // Without a service, the write must fail with a reason, and a read must not claim success.
    if (written.status == PasswordStore::Status::Failed) {
        EXPECT_FALSE(written.error.isEmpty());
        EXPECT_NE(store.read().status, PasswordStore::Status::Ok);
        return;
    }
    ASSERT_EQ(written.status, PasswordStore::Status::Ok) << written.error.toStdString();
    const auto read = store.read();
    EXPECT_EQ(read.status, PasswordStore::Status::Ok);
    EXPECT_EQ(read.password, QStringLiteral("pw-\u00E8"));
    // Writing an empty password removes the entry, so the test leaves nothing stored.
    EXPECT_EQ(store.write(QString()).status, PasswordStore::Status::Ok);
    EXPECT_EQ(store.read().status, PasswordStore::Status::NotFound);
}

} // namespace
