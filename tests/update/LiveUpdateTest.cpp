// The update check against update sites served over HTTPS from 127.0.0.1.
#include "UpdateTestSupport.h"
#include "core/Feedback.h"
#include "update/LiveUpdate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace brevant::test {
namespace {

// --- finding a version -------------------------------------------------------------

struct OfferCase {
    const char* name;
    const char* version;
    // Whether the version must reach the prompt; it decides both the expected prompt count and
    // whether the result is Declined or NoUpdate.
    bool asked;
};

// gtest finds this overload when it prints a parameter, so failures show the case's name instead
// of the struct's raw bytes.
void PrintTo(const OfferCase& c, std::ostream* os) { *os << c.name; }

class OfferedVersionTest : public UpdateSiteTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(OfferedVersionTest, OnlyANewerVersionIsOffered) {
    // Only a version file is published; the prompt answers no, so an offered version ends at
    // Declined.
    put(QStringLiteral("p"), QStringLiteral("FileVersion.txt"), GetParam().version);
    settings.primary = site(QStringLiteral("p"));
    prompt.answerYes = false;
    LiveUpdate check(settings, view, prompt);
    const LiveUpdate::Result result = check.checkForUpdates();
    EXPECT_EQ(prompt.asked, GetParam().asked ? 1 : 0);
    EXPECT_EQ(result, GetParam().asked ? LiveUpdate::Result::Declined : LiveUpdate::Result::NoUpdate);
    // The up-to-date message appears exactly when no prompt was expected.
    EXPECT_EQ(view.log.contains(QStringLiteral("Software is up-to-date!")), !GetParam().asked);
    // value(1) is the second log entry, so the line naming the consulted site must follow exactly
    // one earlier entry.
    EXPECT_EQ(view.log.value(1), QStringLiteral("Site: ") + settings.primary);
}

INSTANTIATE_TEST_SUITE_P(Versions, OfferedVersionTest,
                         ::testing::Values(OfferCase{"NewerWithBlanks", "  1.2.3.5  \r\nwhat is new\r\n", true},
                                           OfferCase{"Same", "1.2.3.4\n", false},
                                           OfferCase{"NewerInTheLastNumber", "1.2.3.10\n", true},
                                           OfferCase{"Older", "1.2.3.3\n", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateSiteTest, VersionFileWithoutExtensionIsAccepted) {
    put(QStringLiteral("p"), QStringLiteral("FileVersion"), "1.2.3.5\n");
    settings.primary = site(QStringLiteral("p"));
    prompt.answerYes = false;
    LiveUpdate check(settings, view, prompt);
    EXPECT_EQ(check.checkForUpdates(), LiveUpdate::Result::Declined);
    // The prompt sees the version trimmed of its line end.
    EXPECT_EQ(prompt.seenVersionText, QStringLiteral("1.2.3.5"));
    // Exactly two version requests: the .txt name is asked first and, when it is missing, the bare
    // name.
    const QStringList asked = requestsWith(QStringLiteral("FileVersion"));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].endsWith(QStringLiteral("/FileVersion.txt")));
    EXPECT_TRUE(asked[1].endsWith(QStringLiteral("/FileVersion")));
}

TEST_F(UpdateSiteTest, AnswerNoDownloadsNothingAndKeepsTheStartupChoice) {
    publish(QStringLiteral("p"));
    settings.primary = site(QStringLiteral("p"));
    prompt.answerYes = false;
    // The prompt sees the startup setting and hands it back switched off.
    prompt.leaveAutoUpdate = false;
    LiveUpdate check(settings, view, prompt);
    EXPECT_EQ(check.checkForUpdates(), LiveUpdate::Result::Declined);
    EXPECT_TRUE(prompt.seenAutoUpdate);
    // Even a declined update carries the prompt's choice back into applicationAutoUpdate.
    EXPECT_FALSE(check.applicationAutoUpdate);
    EXPECT_EQ(view.shown, 1);
    // Declining stops the check before the file list or any archive is requested, and before an
    // update folder is made.
    EXPECT_TRUE(requestsWith(QStringLiteral("FileList")).isEmpty());
    EXPECT_TRUE(requestsWith(QStringLiteral(".zip")).isEmpty());
    EXPECT_TRUE(check.ApplicationUpdateDir.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tempPath(QStringLiteral("update"))));
}

TEST_F(UpdateSiteTest, MirrorTwoAnswersAfterThePrimaryFailsAndIsAskedFirstForTheRest) {
    // The primary has no version file but a release of its own that must not be used.
    put(QStringLiteral("p"), QStringLiteral("FileList.txt"), "other.zip,10,\n", true);
    put(QStringLiteral("p"), QStringLiteral("other.zip"), makeZip({{QStringLiteral("other"), "x"}}), true);
    publish(QStringLiteral("m2"));
    publish(QStringLiteral("m3"), "1.2.3.5\n", "m3.zip,10,\n", makeZip({{QStringLiteral("m3"), "x"}}));
    settings.primary = site(QStringLiteral("p"));
    // Port 1 on loopback has no listener, so mirror1 fails as well, between the primary and
    // mirror2.
    settings.mirror1 = QStringLiteral("https://127.0.0.1:1/"); // nothing listens there
    settings.mirror2 = site(QStringLiteral("m2"));
    settings.mirror3 = site(QStringLiteral("m3"));

    LiveUpdate check(settings, view, prompt);
    ASSERT_EQ(check.checkForUpdates(), LiveUpdate::Result::Accepted);
    // The site line in the log names mirror2, the first site that delivered a version.
    EXPECT_TRUE(view.log.contains(QStringLiteral("Site: ") + settings.mirror2)) << view.log.join('|').toStdString();
    const QString m2 = QLatin1Char('/') + prefix + QStringLiteral("/m2/");
    ASSERT_FALSE(requestsWith(QStringLiteral("FileList")).isEmpty());
    // The first list and archive requests go to mirror2, not to the failed primary nor to mirror3,
    // which has a complete release of its own.
    EXPECT_TRUE(requestsWith(QStringLiteral("FileList")).first().startsWith(m2));
    ASSERT_FALSE(requestsWith(QStringLiteral(".zip")).isEmpty());
    EXPECT_TRUE(requestsWith(QStringLiteral(".zip")).first().startsWith(m2));
    EXPECT_EQ(check.ApplicationUpdateDir, tempPath(QStringLiteral("update")));
}

TEST_F(UpdateSiteTest, EveryAddressEmptyFindsNothing) {
    // With every site address empty, the check finds nothing, asks nothing and shows no view.
    LiveUpdate check(settings, view, prompt);
    EXPECT_EQ(check.checkForUpdates(), LiveUpdate::Result::NoUpdate);
    EXPECT_EQ(prompt.asked, 0);
    EXPECT_EQ(view.shown, 0);
}

// --- sites that do not count ---------------------------------------------------------

TEST_F(UpdateSiteTest, AnHttpAddressIsAFailedSiteAndIsNeverContacted) {
    publish(QStringLiteral("plain"));
    // The same release is reachable over the test server's plain HTTP base.
    settings.primary = server->httpBase() + prefix + QStringLiteral("/plain/");
    LiveUpdate check(settings, view, prompt);
    EXPECT_EQ(check.checkForUpdates(), LiveUpdate::Result::NoUpdate);
    EXPECT_EQ(prompt.asked, 0);
    // No request at all reaches the server, so a plain HTTP address is refused before it is
    // contacted.
    EXPECT_TRUE(requestsWith(QStringLiteral("/")).isEmpty());
}

TEST_F(UpdateSiteTest, ACertificateThePlatformDoesNotTrustIsAFailedSite) {
    publish(QStringLiteral("p"));
    settings.primary = site(QStringLiteral("p"));
    // Resetting tls drops the fixture's extra trust for its test server, so the handshake fails
    // and the site counts as failed.
    settings.tls.reset(); // the system's certificate authorities only
    LiveUpdate check(settings, view, prompt);
    EXPECT_EQ(check.checkForUpdates(), LiveUpdate::Result::NoUpdate);
    EXPECT_EQ(prompt.asked, 0);
}

// A shop firewall that drops packets: the site takes the request and never answers.
// It is given up after its own short limit, and not asked for the other file name.
TEST_F(UpdateSiteTest, ASiteThatNeverAnswersIsLeftForTheNext) {
    publish(QStringLiteral("m1"));
    settings.primary = site(QStringLiteral("silent-p"));
    settings.mirror1 = site(QStringLiteral("m1"));
    // With a 1 s limit per site, the silent primary is dropped quickly and mirror1 answers.
    settings.siteAnswerTimeoutMs = 1000;
    prompt.answerYes = false;
    LiveUpdate check(settings, view, prompt);
    EXPECT_EQ(check.checkForUpdates(), LiveUpdate::Result::Declined);
    EXPECT_TRUE(view.log.contains(QStringLiteral("Site: ") + settings.mirror1));
    // One request under silent-p: a site that did not answer is not asked again under the bare
    // FileVersion name, unlike a site that reports the file missing.
    const QStringList asked = requestsWith(QStringLiteral("/silent-p/"));
    ASSERT_EQ(asked.size(), 1) << asked.join('|').toStdString();
    EXPECT_TRUE(asked[0].endsWith(QStringLiteral("/FileVersion.txt")));
}

// Every site silent: the look-up as a whole ends at its own bound, however long each
// site would be given, and the sites after the bound are not asked.
TEST_F(UpdateSiteTest, SilentSitesEndTheLookUpAtItsBound) {
    settings.primary = site(QStringLiteral("silent-p"));
    settings.mirror1 = site(QStringLiteral("silent-m1"));
    settings.mirror2 = site(QStringLiteral("silent-m2"));
    settings.mirror3 = site(QStringLiteral("silent-m3"));
    // Each site may wait 60 s, but the whole look-up is bounded at 2 s, so the bound ends the
    // look-up while the primary is still waited on.
    settings.siteAnswerTimeoutMs = 60000;
    settings.versionLookupTimeoutMs = 2000;
    LiveUpdate check(settings, view, prompt);
    EXPECT_EQ(check.checkForUpdates(), LiveUpdate::Result::NoUpdate);
    EXPECT_EQ(prompt.asked, 0);
    EXPECT_EQ(view.shown, 0);
    // The log holds only the checking line; no site line is written because no site answered.
    EXPECT_EQ(view.log, QStringList{QStringLiteral("Checking version ...")});
    const QStringList asked = requestsWith(QStringLiteral("/silent-"));
    // Only the primary was asked; the three mirrors after it were never contacted.
    ASSERT_EQ(asked.size(), 1) << asked.join('|').toStdString();
    EXPECT_TRUE(asked[0].endsWith(QStringLiteral("/silent-p/Quarzel/FileVersion.txt")));
}

// --- an accepted update ------------------------------------------------------------

TEST_F(UpdateSiteTest, AcceptedUpdateIsUnpackedWithTheResolvedFileList) {
    publish(QStringLiteral("p"));
    settings.primary = site(QStringLiteral("p"));
    LiveUpdate check(settings, view, prompt);
    ASSERT_EQ(check.checkForUpdates(), LiveUpdate::Result::Accepted);

    const QString folder = tempPath(QStringLiteral("update"));
    EXPECT_EQ(check.ApplicationUpdateDir, folder);
    EXPECT_EQ(readFile(folder + QStringLiteral("/Brevant")), QByteArray("new program"));
    EXPECT_EQ(readFile(folder + QStringLiteral("/plugins/a.so")), QByteArray("plugin"));
    const QString appDir = tmp.filePath(QStringLiteral("prog/"));
    // The written list is the published one with %APPDIR% replaced by the program's folder. For
    // example, "a.so,1,%APPDIR%plugins" becomes "a.so,1,<tmp>/prog/plugins", and the archive line
    // is kept as published.
    EXPECT_EQ(QString::fromUtf8(readFile(folder + QStringLiteral("/FileList"))),
              QStringLiteral("update.zip,12345,\na.so,1,%1plugins\nBrevant,2,%1\n").arg(appDir));
    EXPECT_TRUE(QFileInfo::exists(tempPath(QStringLiteral("update.zip"))));
    // Progress counts only the entries after the archive line, numbered in list order: 1 of 2 for
    // a.so, 2 of 2 for Brevant.
    EXPECT_EQ(view.log.filter(QStringLiteral("Process ")),
              (QStringList{QStringLiteral("Process 1 of 2 \"a.so\" ..."), QStringLiteral("Process 2 of 2 \"Brevant\" ...")}));
    EXPECT_TRUE(view.log.contains(QStringLiteral("Download \"update.zip\" ...")));
    // The download line comes earlier and the completion line is last.
    EXPECT_EQ(view.log.last(), QStringLiteral("Download Complete!"));
    // The text downloads went through temporary files beside the program, all gone again.
    EXPECT_TRUE(QDir(tmp.filePath(QStringLiteral("prog"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

struct ArchiveLineCase {
    const char* name;
    const char* firstLine;
    qint64 maximum;
};

void PrintTo(const ArchiveLineCase& c, std::ostream* os) { *os << c.name; }

class ArchiveLineTest : public UpdateSiteTest, public ::testing::WithParamInterface<ArchiveLineCase> {};

TEST_P(ArchiveLineTest, FirstLineNamesTheArchiveAndTheProgressMaximum) {
    const QByteArray archive = defaultArchive();
    publish(QStringLiteral("p"), "1.2.3.5\n", QByteArray(GetParam().firstLine) + "\n", archive);
    settings.primary = site(QStringLiteral("p"));
    LiveUpdate check(settings, view, prompt);
    ASSERT_EQ(check.checkForUpdates(), LiveUpdate::Result::Accepted);
    // The view gets maxima 1 and 1, then the archive maximum taken from the first list line. The
    // progress actually reached is the archive's real size, whatever that maximum says.
    EXPECT_EQ(view.maxima, (QList<qint64>{1, 1, GetParam().maximum}));
    EXPECT_EQ(view.lastProgress, archive.size());
    EXPECT_EQ(check.ApplicationUpdateDir, tempPath(QStringLiteral("update")));
}

// With the trailing comma, "update.zip,12345," gives a maximum of 12345. Without it,
// "update.zip,12345" gives 1234, so the list's final digit is lost. The archive is still accepted
// in both cases.
INSTANTIATE_TEST_SUITE_P(FirstLines, ArchiveLineTest,
                         ::testing::Values(ArchiveLineCase{"TrailingComma", "update.zip,12345,", 12345},
                                           ArchiveLineCase{"NoTrailingComma", "update.zip,12345", 1234}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- refused updates -----------------------------------------------------------------

struct RefusalCase {
    const char* name;
    std::function<void(UpdateSiteTest&)> spoil; // applied to a complete release on site "p"
    const char* message;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RefusedUpdateTest : public UpdateSiteTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedUpdateTest, NothingIsUnpackedAndTheUserIsTold) {
    publish(QStringLiteral("p"));
    GetParam().spoil(*this);
    settings.primary = site(QStringLiteral("p"));
    LiveUpdate check(settings, view, prompt);
    // Any UserError counts as a refusal if its message holds the case's fragment; returning
    // normally fails the case.
    try {
        check.checkForUpdates();
        ADD_FAILURE() << "the update was not refused";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().message))) << e.message().toStdString();
    }
    // After a refusal nothing may remain: no update folder, no escaped evil.txt in the temporary
    // folder or the test root, and no temporary files beside the program.
    EXPECT_TRUE(check.ApplicationUpdateDir.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tempPath(QStringLiteral("update"))));
    EXPECT_FALSE(QFileInfo::exists(tempPath(QStringLiteral("evil.txt"))));
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("evil.txt"))));
    EXPECT_TRUE(QDir(tmp.filePath(QStringLiteral("prog"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Flips the lowest bit of the middle byte: the size stays the same but the content changes. It
// needs at least one byte, since index 0 of an empty array is out of range.
QByteArray tamper(QByteArray bytes) {
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x01);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedUpdateTest,
    ::testing::Values(
        RefusalCase{"TamperedArchive",
                    [](UpdateSiteTest& t) {
                        // Only the archive's bytes change, and the refusal must name the archive's
                        // signature.
                        t.put(QStringLiteral("p"), QStringLiteral("update.zip"),
                              tamper(readFile(t.siteFile(QStringLiteral("p"), QStringLiteral("update.zip")))));
                    },
                    "signature of the archive"},
        RefusalCase{"ArchiveWithoutSignature",
                    [](UpdateSiteTest& t) { t.remove(QStringLiteral("p"), QStringLiteral("update.zip.minisig")); },
                    "has no signature"},
        RefusalCase{"FileListWithoutSignature",
                    [](UpdateSiteTest& t) { t.remove(QStringLiteral("p"), QStringLiteral("FileList.txt.minisig")); },
                    "has no signature"},
        RefusalCase{"TamperedFileList",
                    [](UpdateSiteTest& t) {
                        // The plugins line is pointed at an /etc folder instead of the program's.
                        // The refusal must name the list's signature, so this is caught before any
                        // file is placed.
                        t.put(QStringLiteral("p"), QStringLiteral("FileList.txt"),
                              QByteArray(kFileList).replace("%APPDIR%plugins", "%ROOTDIR%/etc"));
                    },
                    "signature of the file list"},
        RefusalCase{"ArchiveEntryOutsideTheFolder",
                    [](UpdateSiteTest& t) {
                        // A "../" entry would unpack outside the update folder; the closing checks
                        // look for the evil.txt it would leave.
                        t.put(QStringLiteral("p"), QStringLiteral("update.zip"),
                              makeZip({{QStringLiteral("Brevant"), "new"}, {QStringLiteral("../evil.txt"), "evil"}}), true);
                    },
                    "outside its folder"},
        RefusalCase{"ArchiveWithALink",
                    [](UpdateSiteTest& t) {
                        // A link entry pointing at /etc/passwd must be refused whatever its
                        // target.
                        t.put(QStringLiteral("p"), QStringLiteral("update.zip"),
                              makeZip({{QStringLiteral("evil.txt"), "/etc/passwd", true}}), true);
                    },
                    "link"},
        RefusalCase{"NoArchiveOnAnySite",
                    [](UpdateSiteTest& t) { t.remove(QStringLiteral("p"), QStringLiteral("update.zip")); },
                    "could not be downloaded"},
        RefusalCase{"NoFileListOnAnySite",
                    [](UpdateSiteTest& t) { t.remove(QStringLiteral("p"), QStringLiteral("FileList.txt")); },
                    "no update site delivered"},
        RefusalCase{"FileListLineWithoutANumber",
                    [](UpdateSiteTest& t) {
                        // "one" stands where the size number belongs on a file line.
                        t.put(QStringLiteral("p"), QStringLiteral("FileList.txt"), "update.zip,10,\na.so,one,%APPDIR%\n", true);
                    },
                    "not a valid integer"},
        RefusalCase{"ArchiveNameWithAFolder",
                    [](UpdateSiteTest& t) {
                        // An archive name with a folder part leaves the list without a usable
                        // archive line.
                        t.put(QStringLiteral("p"), QStringLiteral("FileList.txt"), "../update.zip,10,\n", true);
                    },
                    "no usable archive"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace brevant::test
