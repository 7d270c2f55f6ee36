// The text rules of an update: versions, the file list's lines, the destination
// macros and the updater's command line.
#include "core/Feedback.h"
#include "update/UpdateRules.h"
#include "update/UpdaterHandOver.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace brevant {
namespace {

struct VersionCase {
    const char* offered;
    const char* current;
    bool newer;
};

TEST(UpdateVersionTest, ComparesNumberByNumber) {
    const VersionCase cases[] = {
        {" 1.2.3.5 ", "1.2.3.4", true},
        {"1.2.3.4", "1.2.3.4", false},
        {"1.2.3.10", "1.2.3.4", true},   // a text comparison would call it older
        {"1.10.0.0", "1.9.0.0", true},
        {"1.9.0.0", "1.10.0.0", false},
        {"1.2.3.3", "1.2.3.4", false},
        {"2", "1.9.9.9", true},
        {"1.2", "1.2.0.0", false},       // missing parts count as 0
        {"1.2.0.1", "1.2", true},
        {"1. 2 .3.5", "1.2.3.4", true},  // blanks around a part
        {"", "1.2.3.4", false},
        {"1.2.3.x", "1.2.3.4", false},   // not a version: never newer
        {"1.2..5", "1.2.3.4", false},
        {"-1.0.0.0", "0.0.0.0", false},
    };
    for (const VersionCase& c : cases)
        EXPECT_EQ(isNewerVersion(QString::fromLatin1(c.offered), QString::fromLatin1(c.current)), c.newer)
            << c.offered << " vs " << c.current;
}

TEST(UpdateVersionTest, OwnVersionHasFourNumbers) {
    // The running program's own version must be exactly four dot-separated numbers, the shape
    // isNewerVersion compares against.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(getOwnFileVersion()).hasMatch())
        << getOwnFileVersion().toStdString();
}

struct ArchiveLineCase {
    const char* line;
    const char* name;
    qint64 size;
};

// The size is read up to but not including the line's last character: with "update.zip,12345," the
// comma is dropped, but "update.zip,12345" loses its final 5 and gives 1234; an empty or
// non-numeric size gives 0, and the name is trimmed.
TEST(UpdateFileListTest, ArchiveLineSizeStopsBeforeTheLastCharacter) {
    const ArchiveLineCase cases[] = {
        {"update.zip,12345,", "update.zip", 12345},
        {"update.zip,12345", "update.zip", 1234},
        {" update.zip ,77,", "update.zip", 77},
        {"update.zip,abc,", "update.zip", 0},
        {"update.zip,,", "update.zip", 0},
        {"update.zip,", "update.zip", 0},
        {"update.zip", "update.zip", 0},
    };
    for (const ArchiveLineCase& c : cases) {
        const ArchiveEntry e = parseArchiveLine(QString::fromLatin1(c.line));
        EXPECT_EQ(e.name, QString::fromLatin1(c.name)) << c.line;
        EXPECT_EQ(e.size, c.size) << c.line;
    }
}

TEST(UpdateFileListTest, ArchiveNameMustBeAPlainFileName) {
    // A plain name has no folder separator of either kind and no drive colon, and is not empty,
    // "." or ".."; blanks and extra dots are allowed.
    const std::pair<const char*, bool> cases[] = {
        {"update.zip", true}, {"Quarzel 1.1.zip", true}, {"", false},       {".", false},
        {"..", false},        {"../update.zip", false},  {"a/b.zip", false}, {"a\\b.zip", false},
        {"C:x.zip", false},
    };
    for (const auto& [name, ok] : cases) EXPECT_EQ(isPlainFileName(QString::fromLatin1(name)), ok) << name;
}

TEST(UpdateFileListTest, UpdateFolderIsNamedAfterTheArchiveButIsNotIt) {
    // ".zip" is cut from the end; when there is no ".zip", or cutting it would leave nothing as
    // with ".zip", ".files" is appended instead, so the folder never has the archive's own name.
    const std::pair<const char*, const char*> cases[] = {
        {"update.zip", "update"},
        {"Quarzel.1.1.zip", "Quarzel.1.1"},
        {"update", "update.files"},
        {".zip", ".zip.files"},
    };
    for (const auto& [archive, folder] : cases)
        EXPECT_EQ(updateFolderName(QString::fromLatin1(archive)), QString::fromLatin1(folder)) << archive;
}

// userTempDir and appDir end in a backslash while winDir and systemDir do not, and rootDir is bare
// "C:", so the cases below show how doubled backslashes are handled.
FolderMacroValues windowsLikeFolders() {
    FolderMacroValues v;
    v.winDir = QStringLiteral("C:\\Windows");
    v.systemDir = QStringLiteral("C:\\Windows\\system32");
    v.userTempDir = QStringLiteral("C:\\Temp\\");
    v.appDir = QStringLiteral("C:\\Prog\\");
    v.rootDir = QStringLiteral("C:");
    return v;
}

struct MacroCase {
    const char* text;
    const char* expanded;
};

// Only the exact upper-case macro is replaced, and only its first occurrence; afterwards each
// doubled backslash becomes one: "%APPDIR%\plugins" first gives "C:\Prog\\plugins", then
// "C:\Prog\plugins", and four backslashes become two.
TEST(UpdateFileListTest, MacrosReplaceTheFirstExactOccurrenceThenSingleBackslashes) {
    const MacroCase cases[] = {
        {"%APPDIR%\\plugins", "C:\\Prog\\plugins"},
        {"%appdir%\\plugins", "%appdir%\\plugins"},
        {"%WINDIR%\\a;%WINDIR%\\b", "C:\\Windows\\a;%WINDIR%\\b"},
        {"%SYSTEMDIR%", "C:\\Windows\\system32"},
        {"%USERTEMP%\\x", "C:\\Temp\\x"},
        {"%ROOTDIR%\\Data", "C:\\Data"},
        {"\\\\\\\\server", "\\\\server"},
        {"plain\\folder", "plain\\folder"},
        {"", ""},
    };
    for (const MacroCase& c : cases)
        EXPECT_EQ(expandFolderMacros(QString::fromLatin1(c.text), windowsLikeFolders()), QString::fromLatin1(c.expanded))
            << c.text;
}

TEST(UpdateFileListTest, LinuxFoldersStandInForTheWindowsOnes) {
    // forLinux takes the program file and the temp folder: %APPDIR% becomes the program's folder
    // with a trailing slash, %USERTEMP% gains a slash, %ROOTDIR% becomes empty so "/etc/brevant"
    // stays absolute, %SYSTEMDIR% is "/usr/lib/" and %WINDIR% is "/".
    const FolderMacroValues v = FolderMacroValues::forLinux(QStringLiteral("/opt/brevant/brevant"), QStringLiteral("/tmp/u"));
    const MacroCase cases[] = {
        {"%APPDIR%plugins", "/opt/brevant/plugins"},
        {"%USERTEMP%x", "/tmp/u/x"},
        {"%ROOTDIR%/etc/brevant", "/etc/brevant"},
        {"%SYSTEMDIR%x", "/usr/lib/x"},
        {"%WINDIR%", "/"},
    };
    for (const MacroCase& c : cases)
        EXPECT_EQ(expandFolderMacros(QString::fromLatin1(c.text), v), QString::fromLatin1(c.expanded)) << c.text;
}

TEST(UpdateFileListTest, FurtherLinesAreRewrittenWithPlainNumbersAndResolvedFolders) {
    // The number field is written back as a plain integer (" 007" becomes "7"), a missing third
    // field is added as empty, and fields after the third are kept unchanged.
    const MacroCase cases[] = {
        {"a.dll,1,%APPDIR%\\plugins", "a.dll,1,C:\\Prog\\plugins"},
        {"b.dat, 007,%WINDIR%", "b.dat,7,C:\\Windows"},
        {"c.txt,3,", "c.txt,3,"},
        {"d.txt,4", "d.txt,4,"},
        {"e.txt,5,x,y", "e.txt,5,x,y"},
    };
    for (const MacroCase& c : cases)
        EXPECT_EQ(rewriteFileListLine(QString::fromLatin1(c.text), windowsLikeFolders()), QString::fromLatin1(c.expanded));
}

TEST(UpdateFileListTest, ANumberThatIsNotWholeRefusesTheLine) {
    // Letters, a fraction, an empty field and a line with no number all raise UserError rather
    // than being read as 0.
    for (const char* line : {"a.dll,x1,%APPDIR%", "a.dll,1.5,%APPDIR%", "a.dll,,%APPDIR%", "a.dll"})
        EXPECT_THROW(rewriteFileListLine(QString::fromLatin1(line), windowsLikeFolders()), UserError) << line;
}

TEST(UpdaterHandOverTest, UpdaterSitsBesideTheProgramWithItsOwnExtension) {
    // The updater is the program's path with its extension replaced by ".autoagg", or with
    // ".autoagg" appended when it has none.
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/quarzel/brevant", "/opt/quarzel/brevant.autoagg"},
        {"/opt/quarzel/Brevant.bin", "/opt/quarzel/Brevant.autoagg"},
    };
    for (const auto& [program, updater] : cases)
        EXPECT_EQ(UpdaterHandOver::updaterPath(QString::fromLatin1(program)), QString::fromLatin1(updater));
}

TEST(UpdaterHandOverTest, ArgumentsAreProgramFolderAndDecimalWindowId) {
    // 0x4a0003 is 74·65536 + 3 = 4849667, so the window id is expected in decimal.
    const QStringList args = UpdaterHandOver::arguments(QStringLiteral("/opt/q/brevant"), QStringLiteral("/tmp/update"),
                                                        quintptr(0x4a0003));
    EXPECT_EQ(args, (QStringList{QStringLiteral("/opt/q/brevant"), QStringLiteral("/tmp/update"), QStringLiteral("4849667")}));
}

} // namespace
} // namespace brevant
