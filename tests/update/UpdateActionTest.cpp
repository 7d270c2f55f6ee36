// The update action with its windows: the prompt answered from the test, the hand-over
// to a stand-in updater that records how it was started.
#include "UpdateTestSupport.h"
#include "support/Fakes.h"
#include "update/widgets/LiveUpdateRequest.h"
#include "update/widgets/LiveUpdateWindow.h"
#include "update/widgets/UpdateAction.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <climits>
#include <gtest/gtest.h>

namespace brevant::test {
namespace {

/// Waits until the prompt is open, lets inspect look at it, then presses a button.
class PromptAnswerer {
public:
    // Polls the top-level widgets every 20 ms; the timer only fires while an event loop runs, such
    // as the one inside dialog.exec() or the action's run(), so the answer arrives while the
    // prompt is modal.
    PromptAnswerer(bool yes, std::function<void(UpdateRequestDialog&)> inspect = {}) {
        QObject::connect(&m_timer, &QTimer::timeout, [this, yes, inspect] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<UpdateRequestDialog*>(w);
                // A dialog that exists but is not yet shown is skipped, so the answer is never
                // given before the prompt is on screen.
                if (!dialog || !dialog->isVisible()) continue;
                // Stopping first means at most one dialog is answered per answerer, which is why
                // seen is 0 or 1.
                m_timer.stop();
                ++seen;
                // inspect runs before the click, so it sees the dialog as it was opened, before
                // the button press changes anything.
                if (inspect) inspect(*dialog);
                (yes ? dialog->buttonYes() : dialog->buttonNo())->click();
                return;
            }
        });
        m_timer.start(20);
    }
    // Number of prompts answered, for the tests to check that exactly one, or no, prompt appeared.
    int seen = 0;

private:
    QTimer m_timer;
};

/// Waits for a file another process writes; empty when it never comes.
QStringList waitForLines(const QString& path) {
    // Waits up to 20 seconds, polling every 20 ms and processing events in between; if the file
    // never appears readFile gives an empty array, which splits into an empty list.
    QDeadlineTimer deadline(20000);
    while (!QFileInfo::exists(path) && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    return QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class UpdateActionTest : public UpdateSiteTest {
protected:
    void SetUp() override {
        UpdateSiteTest::SetUp();
        // A fatal failure in the base setup means the server or key is missing and settings are
        // incomplete, so nothing more is prepared.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(writeFile(settings.programPath, "old program"));
        updater = tmp.filePath(QStringLiteral("prog/Brevant.autoagg"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(BREVANT_TEST_UPDATER), updater));
        // Owner-execute is added because a copied file may not keep its execute bit, and the
        // action must be able to launch it.
        ASSERT_TRUE(QFile::setPermissions(updater, QFile::permissions(updater) | QFile::ExeOwner));
    }
    QString updater;
    ScriptedPlatformUi ui;
};

TEST_F(UpdateActionTest, AcceptedUpdateHandsOverToTheUpdaterWithThreeValues) {
    publish(QStringLiteral("p"));
    settings.primary = site(QStringLiteral("p"));
    bool openedTicked = false;
    // Records the tick on the auto-update box at the moment the prompt opens; the prompt is
    // answered with Yes.
    PromptAnswerer answer(true, [&](UpdateRequestDialog& d) { openedTicked = d.checkBoxAutoUpdate()->isChecked(); });

    // 4849667 is 0x4a0003 in decimal, the same window id the hand-over test uses, so the third
    // recorded argument can be compared as text.
    UpdateAction action(ui, settings, quintptr(4849667));
    EXPECT_TRUE(action.run());
    EXPECT_EQ(answer.seen, 1);
    EXPECT_TRUE(openedTicked);
    EXPECT_TRUE(ui.calls.isEmpty()) << ui.calls.join('|').toStdString();
    EXPECT_TRUE(action.updateDownloaded);
    EXPECT_EQ(waitForLines(updater + QStringLiteral(".args")),
              (QStringList{settings.programPath, tempPath(QStringLiteral("update")), QStringLiteral("4849667")}));
    // The file list is expected inside the update folder next to the unpacked files.
    EXPECT_TRUE(QFileInfo::exists(tempPath(QStringLiteral("update/FileList"))));
}

TEST_F(UpdateActionTest, AnswerNoKeepsTheProgramRunning) {
    publish(QStringLiteral("p"));
    settings.primary = site(QStringLiteral("p"));
    PromptAnswerer answer(false);
    UpdateAction action(ui, settings, 1);
    EXPECT_FALSE(action.run());
    EXPECT_EQ(answer.seen, 1);
    EXPECT_EQ(action.lastResult, LiveUpdate::Result::Declined);
    EXPECT_FALSE(action.updateDownloaded);
    EXPECT_TRUE(ui.calls.isEmpty());
}

TEST_F(UpdateActionTest, ARefusedUpdateIsShownAndNothingIsHandedOver) {
    publish(QStringLiteral("p"));
    // Overwrites the signed archive from publish with other bytes but leaves its old signature
    // file in place, so the signature no longer matches.
    put(QStringLiteral("p"), QStringLiteral("update.zip"), makeZip({{QStringLiteral("other"), "unsigned"}}));
    settings.primary = site(QStringLiteral("p"));
    // A scripted prompt that answers Yes without any window, set through setPrompt.
    ScriptedPrompt yes;
    UpdateAction action(ui, settings, 1);
    action.setPrompt(&yes);
    EXPECT_FALSE(action.run());
    EXPECT_FALSE(action.updateDownloaded);
    ASSERT_EQ(ui.calls.size(), 1);
    EXPECT_TRUE(ui.calls[0].startsWith(QStringLiteral("error: ")) && ui.calls[0].contains(QStringLiteral("signature")))
        << ui.calls[0].toStdString();
    // A refused archive must not be unpacked at all, so no update folder may exist.
    EXPECT_FALSE(QFileInfo::exists(tempPath(QStringLiteral("update"))));
}

TEST_F(UpdateActionTest, AnUpdaterThatCannotStartIsShownAndTheProgramKeepsRunning) {
    publish(QStringLiteral("p"));
    settings.primary = site(QStringLiteral("p"));
    // Removing the updater lets the download succeed while the launch fails, which is why
    // updateDownloaded is true but run() is false.
    ASSERT_TRUE(QFile::remove(updater));
    ScriptedPrompt yes;
    UpdateAction action(ui, settings, 1);
    action.setPrompt(&yes);
    EXPECT_FALSE(action.run());
    EXPECT_TRUE(action.updateDownloaded);
    ASSERT_EQ(ui.calls.size(), 1);
    EXPECT_TRUE(ui.calls[0].startsWith(QStringLiteral("error: ")) && ui.calls[0].contains(updater))
        << ui.calls[0].toStdString();
}

// No site is published and no address is set, so the startup check must return without asking,
// opening a window or sending any request for this test's prefix.
TEST_F(UpdateActionTest, EveryAddressEmptyEndsAtOnceWithoutAWindow) {
    const int windowsBefore = static_cast<int>(QApplication::topLevelWidgets().size());
    PromptAnswerer answer(true);
    EXPECT_FALSE(UpdateCheck::runAtStartup(ui, settings, 1));
    EXPECT_EQ(answer.seen, 0);
    EXPECT_TRUE(ui.calls.isEmpty());
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore);
    EXPECT_TRUE(server->requests().filter(prefix).isEmpty());
}

// --- the two windows ------------------------------------------------------------

TEST(LiveUpdateRequestTest, ShowsTheQuestionAndHandsBackTheStartupChoice) {
    struct Case {
        bool yes;
        bool untick;
        UpdateRequestDialog::ModalResult result;
        bool autoUpdate;
    };
    // The first case answers Yes with the box left ticked; the second unticks it and answers No,
    // so autoUpdate must follow the box and not the answer.
    for (const Case c : {Case{true, false, UpdateRequestDialog::ModalResult::Yes, true},
                         Case{false, true, UpdateRequestDialog::ModalResult::No, false}}) {
        UpdateRequestDialog dialog;
        dialog.autoUpdate = true;
        // Copies autoUpdate into the box before exec(); the first case checks this by expecting
        // autoUpdate to stay true.
        dialog.showAutoUpdate();
        QStringList labels;
        PromptAnswerer answer(c.yes, [&](UpdateRequestDialog& d) {
            for (const QLabel* l : d.findChildren<QLabel*>()) labels << l->text();
            if (c.untick) d.checkBoxAutoUpdate()->setChecked(false);
        });
        // exec() runs the dialog's own event loop, which lets the answerer's timer fire and press
        // the button.
        EXPECT_EQ(dialog.exec(), int(c.result));
        EXPECT_EQ(dialog.autoUpdate, c.autoUpdate);
        EXPECT_EQ(labels, (QStringList{QStringLiteral("New update found"), QStringLiteral("Download and install this update?")}));
    }
    UpdateRequestDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Update Request ..."));
    EXPECT_EQ(dialog.buttonYes()->text(), QStringLiteral("&Yes"));
    EXPECT_EQ(dialog.buttonNo()->text(), QStringLiteral("&No"));
    EXPECT_EQ(dialog.checkBoxAutoUpdate()->text(), QStringLiteral("Check on Startup"));
    EXPECT_EQ(dialog.checkBoxAutoUpdate()->toolTip(), QStringLiteral("When checked will look for updates automatically"));
}

TEST(LiveUpdateWindowTest, IsABorderlessWindowOnTop) {
    UpdateProgressWindow window;
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(window.isVisible());
    // Each logged line is appended, and the memo joins the lines with newlines.
    window.onLog(QStringLiteral("Checking version ..."));
    window.onLog(QStringLiteral("Site: https://example.org/"));
    EXPECT_EQ(window.memoLog()->toPlainText(), QStringLiteral("Checking version ...\nSite: https://example.org/"));
    window.showWindow();
    EXPECT_TRUE(window.isVisible());
}

TEST(LiveUpdateWindowTest, ProgressMovesOnlyAgainstAKnownSize) {
    struct Case {
        qint64 maximum;
        qint64 received;
        double fraction; // of the bar
    };
    const Case cases[] = {
        {1, 500, 0.0},                         // text files: the bar stays
        {12345, 500, 500.0 / 12345},
        {12345, 20000, 1.0},                   // more than announced: full, not past it
        {qint64(INT_MAX) * 4, qint64(INT_MAX) * 2, 0.5}, // larger than the bar counts
    };
    for (const Case& c : cases) {
        UpdateProgressWindow window;
        window.setProgressMaximum(c.maximum);
        window.onProgress(c.received);
        const QProgressBar* bar = window.progressBar();
        EXPECT_NEAR(double(bar->value()) / bar->maximum(), c.fraction, 1e-6) << c.maximum << " " << c.received;
    }
}

} // namespace
} // namespace brevant::test
