// Where the program keeps its files: the layout decision (installed or beside the
// executable) on real folder trees, the user's XDG folders, and their creation.
#include "core/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brevant;

namespace {

// Creates any missing parent folders, then writes one byte so the file exists and is not empty. It
// returns false if the open or the write fails. The result of mkpath is not checked here, because
// a parent that could not be made shows up as a failed open.
bool makeFile(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}

// One folder tree to build under a fresh root. A non-null prefix means the test expects an
// installed layout with that prefix; nullptr means it expects everything beside the executable.
struct LayoutCase {
    const char* name;
    const char* executable;  ///< relative to the test's root
    // An empty string makes nothing, because the split below skips empty parts.
    const char* folders;     ///< folders to make, separated by ';'
    const char* files;       ///< files to make, separated by ';'
    const char* prefix;      ///< the installed prefix, nullptr when not installed
};

// Each installed case pairs an executable in <prefix>/bin with an existing folder
// <prefix>/share/brevant. Each nullptr case leaves out one part of that pair: the executable is in
// sbin, share holds another program's folder, share/brevant is a file, the share folder is empty,
// or the executable itself sits inside a share/brevant folder. A stray ini beside an installed
// executable does not change the decision, and data files beside the executable, as in BuildFolder
// and PortableCopy, give the beside layout.
const LayoutCase kLayouts[] = {
    {"InstalledUsr", "usr/bin/brevant", "usr/share/brevant", "", "usr"},
    {"InstalledUsrLocal", "usr/local/bin/brevant", "usr/local/share/brevant", "", "usr/local"},
    {"InstalledOpt", "opt/x/bin/brevant", "opt/x/share/brevant", "", "opt/x"},
    {"InstalledWithFilesOfAnOldCopyBesideIt", "usr/bin/brevant", "usr/share/brevant", "usr/bin/brevant.ini", "usr"},
    {"BuildFolder", "build/dist/brevant", "build/dist/SendToDevice",
     "build/dist/Quarzel-Empty.sqlite;build/dist/no-image.jpg", nullptr},
    {"PortableCopy", "home/u/Brevant/brevant", "", "home/u/Brevant/Quarzel-Empty.sqlite", nullptr},
    {"BinWithoutShareFolder", "opt/y/bin/brevant", "opt/y/share", "", nullptr},
    {"BinWithOtherProgramsData", "usr/bin/brevant", "usr/share/other", "", nullptr},
    {"ShareEntryIsAFile", "usr/bin/brevant", "usr/share", "usr/share/brevant", nullptr},
    {"DataBesideButNotInBin", "usr/sbin/brevant", "usr/share/brevant", "", nullptr},
    {"CopyIntoAFolderNamedShare", "share/brevant/brevant", "share/brevant", "", nullptr},
};

// Each test gets its own QTemporaryDir, so no folder tree is left over from an earlier case.
class Layout : public ::testing::TestWithParam<LayoutCase> {
protected:
    // cleanPath drops doubled and trailing separators. This is why at("usr") can be compared
    // directly with installPrefix(), which carries no trailing slash.
    QString at(const QString& relative) const { return QDir::cleanPath(root.path() + QLatin1Char('/') + relative); }
    QTemporaryDir root;
};

TEST_P(Layout, DecidedByWhereTheProgramAndItsDataStand) {
    const LayoutCase& c = GetParam();
    // Folders come before files. In ShareEntryIsAFile the folder usr/share exists first, and then
    // the file usr/share/brevant takes the name the installed check looks for.
    for (const QString& f : QString::fromLatin1(c.folders).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        ASSERT_TRUE(QDir().mkpath(at(f)));
    for (const QString& f : QString::fromLatin1(c.files).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        ASSERT_TRUE(makeFile(at(f)));
    // The executable is made last. Its folder may already exist, as in CopyIntoAFolderNamedShare,
    // where it is placed inside share/brevant.
    const QString exe = at(QString::fromLatin1(c.executable));
    ASSERT_TRUE(makeFile(exe));

    // Only HOME is set, so every XDG variable falls back to its default under home/me. That folder
    // is never created, so the paths are worked out without the folders having to exist.
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), at(QStringLiteral("home/me")));
    const AppPaths paths = AppPaths::forExecutable(exe, env);
    // Folder results end in '/' and file results do not. For example, folder() must equal
    // ".../usr/bin/" exactly.
    const QString beside = QFileInfo(exe).absolutePath() + QLatin1Char('/');
    EXPECT_EQ(paths.executable, exe);
    EXPECT_EQ(paths.folder(), beside);

    // Installed: the user's files go under the XDG defaults of HOME, while the template database
    // and the placeholder image are read from <prefix>/share/brevant/.
    if (c.prefix) {
        const QString home = at(QStringLiteral("home/me"));
        const QString share = at(QString::fromLatin1(c.prefix)) + QStringLiteral("/share/brevant/");
        EXPECT_TRUE(paths.isInstalled());
        EXPECT_EQ(paths.installPrefix(), at(QString::fromLatin1(c.prefix)));
        EXPECT_EQ(paths.iniPath(), home + QStringLiteral("/.config/brevant/brevant.ini"));
        EXPECT_EQ(paths.logPath(), home + QStringLiteral("/.local/state/brevant/brevant.log"));
        EXPECT_EQ(paths.treePath(), home + QStringLiteral("/.local/share/brevant/brevant.tree"));
        EXPECT_EQ(paths.outputFolder(), home + QStringLiteral("/.local/share/brevant/SendToDevice/"));
        EXPECT_EQ(paths.catalogueDatabasePath(), home + QStringLiteral("/.local/share/brevant/SendToDevice/Quarzel.sqlite"));
        EXPECT_EQ(paths.templateDatabasePath(), share + QStringLiteral("Quarzel-Empty.sqlite"));
        EXPECT_EQ(paths.noImagePath(), share + QStringLiteral("no-image.jpg"));
    } else {
        EXPECT_FALSE(paths.isInstalled());
        EXPECT_EQ(paths.installPrefix(), QString());
        EXPECT_EQ(paths.iniPath(), beside + QStringLiteral("brevant.ini"));
        EXPECT_EQ(paths.logPath(), beside + QStringLiteral("brevant.log"));
        EXPECT_EQ(paths.treePath(), beside + QStringLiteral("brevant.tree"));
        EXPECT_EQ(paths.outputFolder(), beside + QStringLiteral("SendToDevice/"));
        EXPECT_EQ(paths.catalogueDatabasePath(), beside + QStringLiteral("SendToDevice/Quarzel.sqlite"));
        EXPECT_EQ(paths.templateDatabasePath(), beside + QStringLiteral("Quarzel-Empty.sqlite"));
        EXPECT_EQ(paths.noImagePath(), beside + QStringLiteral("no-image.jpg"));
    }
}

// Each instance is named after the case's name field, so a failure reports which layout broke. The
// names must be unique and valid test identifiers.
INSTANTIATE_TEST_SUITE_P(AppPaths, Layout, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// The executable file is never created and no share folder exists, so this is the beside layout.
// The test expects "Brevant.bin" to give the base name "Brevant", with the case kept and the last
// extension dropped.
TEST(AppPathsLayout, ProgramNameWithAnExtensionKeepsItsBaseName) {
    QTemporaryDir root;
    const QString exe = root.filePath(QStringLiteral("Brevant.bin"));
    const AppPaths paths = AppPaths::forExecutable(exe, QProcessEnvironment());
    EXPECT_EQ(paths.iniPath(), root.path() + QStringLiteral("/Brevant.ini"));
    // The extension is passed with its leading dot and replaces the one dropped from the program's
    // name.
    EXPECT_EQ(paths.withExtension(QStringLiteral(".autoagg")), root.path() + QStringLiteral("/Brevant.autoagg"));
}

// --------------------------------------------------------------- the user's folders

struct XdgCase {
    const char* name;
    // A non-null value is inserted even when it is empty, so the cases can tell an unset variable
    // apart from an empty one.
    const char* config; ///< XDG_CONFIG_HOME: nullptr unset; "@/" stands for the test's root
    const char* data;
    const char* state;
    const char* expectConfig; ///< relative to the root
    const char* expectData;
    const char* expectState;
};

// Only absolute values count, and each variable is judged on its own. Empty, relative and "~"
// values fall back to the default under HOME, as OnlyStateSet and RelativeBesideAbsolute show with
// mixed results. In TrailingSlashesAndDots the test expects "@/x/../data//" to be normalized to
// data/brevant/.
const XdgCase kXdg[] = {
    {"Unset", nullptr, nullptr, nullptr, "home/me/.config/brevant/", "home/me/.local/share/brevant/",
     "home/me/.local/state/brevant/"},
    {"AllSet", "@/cfg", "@/data", "@/state", "cfg/brevant/", "data/brevant/", "state/brevant/"},
    {"TrailingSlashesAndDots", "@/cfg/", "@/x/../data//", "@/state/.", "cfg/brevant/", "data/brevant/",
     "state/brevant/"},
    {"Empty", "", "", "", "home/me/.config/brevant/", "home/me/.local/share/brevant/",
     "home/me/.local/state/brevant/"},
    {"RelativeIgnored", "cfg", "./data", "../state", "home/me/.config/brevant/", "home/me/.local/share/brevant/",
     "home/me/.local/state/brevant/"},
    {"TildeIsNotExpanded", "~/cfg", "~/data", "~/state", "home/me/.config/brevant/",
     "home/me/.local/share/brevant/", "home/me/.local/state/brevant/"},
    {"OnlyStateSet", nullptr, nullptr, "@/state", "home/me/.config/brevant/", "home/me/.local/share/brevant/",
     "state/brevant/"},
    {"RelativeBesideAbsolute", "cfg", "@/data", nullptr, "home/me/.config/brevant/", "data/brevant/",
     "home/me/.local/state/brevant/"},
};

// The installed executable gets an existing usr/share/brevant beside its bin folder, and the
// portable one gets nothing. Neither executable file is created.
class Xdg : public ::testing::TestWithParam<XdgCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("usr/share/brevant"))));
        installed = root.filePath(QStringLiteral("usr/bin/brevant"));
        portable = root.filePath(QStringLiteral("copy/brevant"));
        env.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home/me")));
        const XdgCase& c = GetParam();
        set("XDG_CONFIG_HOME", c.config);
        set("XDG_DATA_HOME", c.data);
        set("XDG_STATE_HOME", c.state);
    }
    // A nullptr value leaves the variable unset. "@/" is replaced by the root path, and mid(1)
    // keeps the slash, so "@/cfg" becomes "<root>/cfg".
    void set(const char* name, const char* value) {
        if (!value) return;
        QString v = QString::fromLatin1(value);
        if (v.startsWith(QStringLiteral("@/"))) v = root.path() + v.mid(1);
        env.insert(QLatin1String(name), v);
    }
    // This is plain concatenation without cleanPath, so the trailing slash of the expected strings
    // is kept and compared.
    QString at(const char* relative) const { return root.path() + QLatin1Char('/') + QLatin1String(relative); }

    QTemporaryDir root;
    QString installed;
    QString portable;
    QProcessEnvironment env;
};

// The ini file goes in the configuration folder and the log goes in the state folder, each joined
// directly to the folder's trailing slash.
TEST_P(Xdg, InstalledProgramUsesTheAbsoluteVariablesOrTheHomeDefaults) {
    const XdgCase& c = GetParam();
    const AppPaths paths = AppPaths::forExecutable(installed, env);
    ASSERT_TRUE(paths.isInstalled());
    EXPECT_EQ(paths.configFolder(), at(c.expectConfig));
    EXPECT_EQ(paths.dataFolder(), at(c.expectData));
    EXPECT_EQ(paths.stateFolder(), at(c.expectState));
    EXPECT_EQ(paths.iniPath(), at(c.expectConfig) + QStringLiteral("brevant.ini"));
    EXPECT_EQ(paths.logPath(), at(c.expectState) + QStringLiteral("brevant.log"));
}

// Every XDG value, absolute or not, is ignored here. All three folders equal the folder beside the
// executable.
TEST_P(Xdg, ProgramBesideItsFilesIgnoresThem) {
    const AppPaths paths = AppPaths::forExecutable(portable, env);
    ASSERT_FALSE(paths.isInstalled());
    const QString beside = root.filePath(QStringLiteral("copy/"));
    EXPECT_EQ(paths.configFolder(), beside);
    EXPECT_EQ(paths.dataFolder(), beside);
    EXPECT_EQ(paths.stateFolder(), beside);
}

INSTANTIATE_TEST_SUITE_P(AppPaths, Xdg, ::testing::ValuesIn(kXdg),
                         [](const ::testing::TestParamInfo<XdgCase>& info) { return std::string(info.param.name); });

// With a relative HOME, the test expects an absolute configuration home that does not come from
// HOME. The state home still ends in the default /.local/state/ suffix.
TEST(AppPathsXdg, RelativeHomeFallsBackToThePasswordDatabase) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), QStringLiteral("relative/home"));
    const UserBaseFolders base = UserBaseFolders::fromEnvironment(env);
    EXPECT_TRUE(QDir::isAbsolutePath(base.configHome)) << base.configHome.toStdString();
    EXPECT_FALSE(base.configHome.contains(QStringLiteral("relative"))) << base.configHome.toStdString();
    EXPECT_TRUE(base.stateHome.endsWith(QStringLiteral("/.local/state/"))) << base.stateHome.toStdString();
}

// --------------------------------------------------------------- creating the folders

class UserFolders : public ::testing::Test {
protected:
    // HOME exists, but none of the XDG folders below it do, so createUserFolders has to make them
    // all.
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("usr/share/brevant"))));
        env.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
        ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("home"))));
    }
    // This builds a fresh AppPaths on each call. The executable is never created; only the share
    // folder decides the layout.
    AppPaths installed() const { return AppPaths::forExecutable(root.filePath(QStringLiteral("usr/bin/brevant")), env); }
    QTemporaryDir root;
    QProcessEnvironment env;
};

// The intermediate folders .config, .local, .local/share and .local/state are checked too, not
// just the program's own. The mask covers all nine permission bits, so the test requires exactly
// owner read, write and execute.
TEST_F(UserFolders, MadeOnFirstStartPrivateToTheUser) {
    const AppPaths paths = installed();
    QString error;
    ASSERT_TRUE(paths.createUserFolders(&error)) << error.toStdString();
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    for (const char* f : {"home/.config", "home/.config/brevant", "home/.local", "home/.local/share",
                          "home/.local/share/brevant", "home/.local/state", "home/.local/state/brevant"}) {
        const QFileInfo info(root.filePath(QLatin1String(f)));
        EXPECT_TRUE(info.isDir()) << f;
        EXPECT_EQ(info.permissions() & (ownerOnly | QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup |
                                        QFile::ExeOther | QFile::WriteGroup | QFile::WriteOther),
                  ownerOnly)
            << f;
    }
    // A second start finds them and changes nothing.
    ASSERT_TRUE(QFile::setPermissions(root.filePath(QStringLiteral("home/.config")), ownerOnly | QFile::ReadOther |
                                                                                          QFile::ExeOther));
    // The second call succeeds and leaves the wider permissions it finds alone. Existing folders
    // are not tightened.
    EXPECT_TRUE(paths.createUserFolders(&error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("home/.config"))).permissions() & QFile::ReadOther);
}

// Each case uses its own temporary root and environment, because the blocking file would otherwise
// stay for the next case. When home/.local is a file, the message must name home/.local/share, the
// program's folder below it.
TEST_F(UserFolders, FileInTheWayIsReportedWithItsPath) {
    struct Case {
        const char* file;
        const char* named;
    } cases[] = {
        {"home/.config/brevant", "home/.config/brevant"},       // the program's own folder
        {"home/.local", "home/.local/share"},                   // a parent of the data folder
    };
    // A fresh QProcessEnvironment is used instead of the fixture's env, so HOME points into this
    // case's own root.
    for (const Case& c : cases) {
        QTemporaryDir fresh;
        QProcessEnvironment e;
        e.insert(QStringLiteral("HOME"), fresh.filePath(QStringLiteral("home")));
        ASSERT_TRUE(QDir().mkpath(fresh.filePath(QStringLiteral("usr/share/brevant"))));
        ASSERT_TRUE(makeFile(fresh.filePath(QLatin1String(c.file))));
        const AppPaths paths = AppPaths::forExecutable(fresh.filePath(QStringLiteral("usr/bin/brevant")), e);
        QString error;
        EXPECT_FALSE(paths.createUserFolders(&error)) << c.file;
        EXPECT_TRUE(error.contains(fresh.filePath(QLatin1String(c.named)))) << error.toStdString();
    }
}

// In the beside layout createUserFolders reports success without creating anything. This includes
// the executable's own copy folder, which does not exist.
TEST_F(UserFolders, BesideTheExecutableNothingIsMade) {
    const AppPaths paths = AppPaths::forExecutable(root.filePath(QStringLiteral("copy/brevant")), env);
    QString error;
    EXPECT_TRUE(paths.createUserFolders(&error));
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("home/.config"))));
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("copy"))));
}

// describe() has to fit on one log line. It must name every file and folder the program uses,
// including the package data folder.
TEST_F(UserFolders, RunLogLineNamesWhereTheFilesAre) {
    const AppPaths paths = installed();
    const QString line = paths.describe();
    EXPECT_FALSE(line.contains(QLatin1Char('\n')));
    for (const QString& p : {paths.iniPath(), paths.logPath(), paths.treePath(), paths.outputFolder(),
                             paths.packageDataFolder()})
        EXPECT_TRUE(line.contains(p)) << line.toStdString() << " lacks " << p.toStdString();

    // The beside layout's line names the copy folder and no XDG path.
    const AppPaths beside = AppPaths::forExecutable(root.filePath(QStringLiteral("copy/brevant")), env);
    EXPECT_TRUE(beside.describe().contains(root.filePath(QStringLiteral("copy/"))));
    EXPECT_FALSE(beside.describe().contains(QStringLiteral(".config")));
}

} // namespace
