// The update check of a program installed from a package: the package manager updates
// it, so a newer version is only announced, and nothing is written beside the program.
#include "UpdateTestSupport.h"
#include "support/Fakes.h"
#include "update/widgets/UpdateAction.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace brevant::test {
namespace {

class InstalledUpdateTest : public UpdateSiteTest {
protected:
    void SetUp() override {
        UpdateSiteTest::SetUp();
        if (HasFatalFailure()) return;
        // The program's folder can hold nothing: a file stands in its place (root can
        // write anywhere, so permissions would not show it).
        ASSERT_TRUE(writeFile(tmp.filePath(QStringLiteral("usr-bin")), "not a folder"));
        settings.programPath = tmp.filePath(QStringLiteral("usr-bin/brevant"));
        settings.installed = true;
    }
    ScriptedPlatformUi ui;
};

TEST_F(InstalledUpdateTest, NewerVersionIsAnnouncedAndNothingIsDownloaded) {
    publish(QStringLiteral("p"), "1.2.3.5 \n");
    settings.primary = site(QStringLiteral("p"));
    ScriptedPrompt yes; // would accept; an installed program never asks
    UpdateAction action(ui, settings, 1);
    action.setPrompt(&yes);

    EXPECT_FALSE(action.run());
    EXPECT_EQ(yes.asked, 0);
    EXPECT_FALSE(action.updateDownloaded);
    ASSERT_EQ(ui.calls.size(), 1) << ui.calls.join('|').toStdString();
    EXPECT_TRUE(ui.calls[0].startsWith(QStringLiteral("information: Brevant 1.2.3.5 is available.")))
        << ui.calls[0].toStdString();
    EXPECT_TRUE(ui.calls[0].contains(QStringLiteral("package manager")));
    EXPECT_FALSE(requestsWith(QStringLiteral("FileVersion")).isEmpty());
    EXPECT_TRUE(requestsWith(QStringLiteral("FileList")).isEmpty());
    EXPECT_TRUE(requestsWith(QStringLiteral("update.zip")).isEmpty());
    // The version file went through the temporary folder and was removed from it.
    EXPECT_TRUE(QDir(tmp.filePath(QStringLiteral("temp"))).isEmpty());
}

TEST_F(InstalledUpdateTest, UpToDateSaysNothing) {
    publish(QStringLiteral("p"), "1.2.3.4\n");
    settings.primary = site(QStringLiteral("p"));
    UpdateAction action(ui, settings, 1);
    EXPECT_FALSE(action.run());
    EXPECT_EQ(action.lastResult, LiveUpdate::Result::NoUpdate);
    EXPECT_TRUE(ui.calls.isEmpty()) << ui.calls.join('|').toStdString();
    EXPECT_FALSE(requestsWith(QStringLiteral("FileVersion")).isEmpty());
}

TEST(UpdateSettingsLayout, InstalledFollowsTheProgramsLayout) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("usr/share/brevant"))));
    const struct {
        const char* program;
        bool installed;
    } cases[] = {{"usr/bin/brevant", true}, {"build/dist/brevant", false}, {"usr/share/brevant/brevant", false}};
    for (const auto& c : cases)
        EXPECT_EQ(UpdateSettings::fromBuild(root.filePath(QLatin1String(c.program))).installed, c.installed) << c.program;
}

} // namespace
} // namespace brevant::test
