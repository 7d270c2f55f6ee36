// An update archive is unpacked into its folder and nowhere else.
#include "UpdateTestSupport.h"
#include "core/Feedback.h"
#include "update/SafeZipExtractor.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace brevant::test {
namespace {

// Walks the folder recursively, hidden and system entries included so no stray file slips past,
// and returns each file and folder as a path relative to it with forward slashes, e.g.
// "lang/it.qm".
QStringList filesBelow(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) found << QDir(folder).relativeFilePath(it.next());
    // Sorted so the comparisons below do not depend on the order the iterator visits entries.
    found.sort();
    return found;
}

TEST(SafeZipExtractorTest, UnpacksFilesAndFoldersBelowTheFolder) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("update"));
    ASSERT_TRUE(QDir().mkpath(target));
    // The entries cover a plain file, an explicit folder entry, a file inside it, a
    // backslash-separated name, a name with ".." that still lands inside, and an empty file.
    const QByteArray zip = makeZip({{QStringLiteral("Brevant"), "program"},
                                    {QStringLiteral("plugins/"), {}},
                                    {QStringLiteral("plugins/a.so"), "plugin"},
                                    {QStringLiteral("lang\\it.qm"), "strings"},
                                    {QStringLiteral("docs/../readme.txt"), "read me"},
                                    {QStringLiteral("empty.txt"), {}}});
    ASSERT_FALSE(zip.isEmpty());
    SafeZipExtractor::extract(zip, target);
    // "lang" is expected although the archive has no folder entry for it, so folders are made for
    // the files inside them; no "docs" folder is expected, so "docs/../readme.txt" must be
    // resolved to "readme.txt" rather than creating "docs".
    EXPECT_EQ(filesBelow(target), (QStringList{"Brevant", "empty.txt", "lang", "lang/it.qm", "plugins", "plugins/a.so",
                                               "readme.txt"}));
    EXPECT_EQ(readFile(target + "/plugins/a.so"), QByteArray("plugin"));
    EXPECT_EQ(readFile(target + "/lang/it.qm"), QByteArray("strings"));
    EXPECT_EQ(readFile(target + "/readme.txt"), QByteArray("read me"));
}

TEST(SafeZipExtractorTest, AnEntryNameStartingWithAColonIsAFileInTheFolder) {
    // Joined the way Qt joins paths, ":name" would be taken for a built-in resource
    // and not for a file below the folder.
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("update"));
    ASSERT_TRUE(QDir().mkpath(target));
    const QByteArray zip = makeZip({{QStringLiteral(":settings.ini"), "colon"},
                                    {QStringLiteral(":plugins/"), {}},
                                    {QStringLiteral(":plugins/a.so"), "plugin"}});
    ASSERT_FALSE(zip.isEmpty());
    SafeZipExtractor::extract(zip, target);
    // The leading colon stays part of each name on disk, for both the folder and the file inside
    // it.
    EXPECT_EQ(filesBelow(target), (QStringList{":plugins", ":plugins/a.so", ":settings.ini"}));
    EXPECT_EQ(readFile(target + "/:settings.ini"), QByteArray("colon"));
}

TEST(SafeZipExtractorTest, AnEntryOutsideTheFolderOrALinkRefusesTheWholeArchive) {
    struct Case {
        const char* what;
        ZipItem bad;
    };
    const Case cases[] = {
        {"climbs out", {QStringLiteral("../evil.txt"), "evil"}},
        {"climbs out further down", {QStringLiteral("a/../../evil.txt"), "evil"}},
        {"climbs out with backslashes", {QStringLiteral("..\\evil.txt"), "evil"}},
        {"absolute", {QStringLiteral("/tmp/evil.txt"), "evil"}},
        {"drive letter", {QStringLiteral("C:/evil.txt"), "evil"}},
        {"symbolic link", {QStringLiteral("link"), "/etc/passwd", true}},
    };
    // Each case gets a fresh temporary folder so files left by one case cannot hide a failure in
    // the next.
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("update"));
        ASSERT_TRUE(QDir().mkpath(target));
        // The good entry comes first: nothing may be written before the bad one is seen.
        const QByteArray zip = makeZip({{QStringLiteral("good.txt"), "good"}, c.bad});
        ASSERT_FALSE(zip.isEmpty()) << c.what;
        EXPECT_THROW(SafeZipExtractor::extract(zip, target), UserError) << c.what;
        // Lists the parent of the target, not the target, so a file written beside the update
        // folder by a climbing name would be caught as well; only the empty "update" folder may
        // remain.
        EXPECT_EQ(filesBelow(dir.path()), QStringList{QStringLiteral("update")}) << c.what;
    }
}

TEST(SafeZipExtractorTest, ADamagedArchiveIsAnError) {
    QTemporaryDir dir;
    // Halving the archive cuts off its end, where a ZIP keeps its central directory, so the second
    // input is a truncated archive rather than random bytes.
    QByteArray zip = makeZip({{QStringLiteral("a.txt"), QByteArray(4000, 'a')}});
    for (const QByteArray& broken : {QByteArray("not a zip"), zip.left(zip.size() / 2)})
        EXPECT_THROW(SafeZipExtractor::extract(broken, dir.path()), UserError);
}

} // namespace
} // namespace brevant::test
