// The last page after each way a run can end, through the real window: a run that put
// no new catalogue in place says so first, with why and which catalogue is still there,
// and shows no report (neither its own nor an earlier run's); a run that replaced the
// catalogue shows its own report and no such notice.
#include "app/MainWindow.h"
#include "app/Wizard.h"
#include "catalogue/widgets/RunReportView.h"
#include "support/Fakes.h"
#include "support/FileChecks.h"
#include "support/ProgramFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

using namespace brevant;

namespace {

/// Answers from the script, and lets a test act while a question is up (the run is
/// going on and waits for the answer).
class ActingUi : public test::ScriptedPlatformUi {
public:
    Answer questionYesNoCancel(const QString& text, const QString& explanation, Answer defaultAnswer) override {
        const Answer answer = ScriptedPlatformUi::questionYesNoCancel(text, explanation, defaultAnswer);
        if (onQuestion) onQuestion();
        return answer;
    }
    std::function<void()> onQuestion;
};

/// The date the earlier catalogue is given, so that the page can be seen to name it.
const QDateTime kOldCatalogueWritten(QDate(2024, 3, 9), QTime(14, 30));

/// One program folder with a CSV source, and the window on its options page.
struct Scene {
    Scene() {
        if (!dir.isValid()) {
            ADD_FAILURE() << "no temporary folder";
            return;
        }
        paths = test::installProgramFiles(dir.path());
        csv = dir.filePath(QStringLiteral("models.csv"));
        EXPECT_TRUE(QFile::copy(QStringLiteral(BREVANT_TEST_DATA_DIR "/csv/models.csv"), csv));
        QFile::setPermissions(csv, QFile::ReadOwner | QFile::WriteOwner);
        // A variants line of two fields ends a run with an error after every model was written.
        brokenVariants = dir.filePath(QStringLiteral("variants.csv"));
        QFile variants(brokenVariants);
        EXPECT_TRUE(variants.open(QIODevice::WriteOnly));
        variants.write("ID,VALUE,DESCRIPTION,WEIGHT,BARCODE,MODEL_BARCODE,PRICE\r\n19,Z\r\n");
    }

    /// The window on the options page with a CSV loaded and the options a run needs.
    void openOnOptionsPage() {
        w = std::make_unique<MainWindow>(ui, paths);
        EXPECT_FALSE(w->startupEnded());
        w->findChild<QComboBox*>(QStringLiteral("cxComboBoxImportType"))->setCurrentIndex(2);
        w->findChild<QLineEdit*>(QStringLiteral("edtCSVFile"))->setText(csv);
        w->findChild<QLineEdit*>(QStringLiteral("edtPathImmagini"))->setText(dir.path() + QLatin1Char('/'));
        w->findChild<QLineEdit*>(QStringLiteral("edtLogoLink"))->setText(QStringLiteral("https://www.example.com"));
        w->show();
        EXPECT_TRUE(w->wizard()->goTo(1));
        EXPECT_TRUE(w->wizard()->goTo(2));
        EXPECT_TRUE(w->wizard()->goTo(3));
    }

    void next() { QTest::mouseClick(w->wizard()->button(Wizard::Button::Next), Qt::LeftButton); }
    QLineEdit* field(const char* name) const { return w->findChild<QLineEdit*>(QLatin1String(name)); }

    /// A run that replaces the catalogue, back on the options page, its catalogue dated.
    void makeEarlierCatalogue() {
        ui.answers = {PlatformUi::Answer::Yes};
        next();
        ASSERT_EQ(w->wizard()->currentIndex(), 4) << ui.calls.join(QLatin1Char('\n')).toStdString();
        QFile catalogue(paths.catalogueDatabasePath());
        ASSERT_TRUE(catalogue.open(QIODevice::ReadWrite));
        ASSERT_TRUE(catalogue.setFileTime(kOldCatalogueWritten, QFileDevice::FileModificationTime));
        catalogue.close();
        ASSERT_TRUE(w->wizard()->goTo(3));
        ui.calls.clear();
    }

    QTemporaryDir dir;
    AppPaths paths;
    QString csv;
    QString brokenVariants;
    ActingUi ui;
    std::unique_ptr<MainWindow> w;
};

TEST(RunEndPageTest, TheLastPageSaysFirstThatNothingWasReplacedAndWhy) {
    enum class Before { Nothing, EarlierCatalogue, FailedRun };
    const struct {
        const char* name;
        Before before;
        /// Makes the run end the way the case is about.
        std::function<void(Scene&)> arrange;
        std::deque<PlatformUi::Answer> answers;
        int pageAfter;
        /// Expected at the start of the notice; empty: no notice, the run's own report.
        QString headline;
        /// Expected in the notice's details besides the catalogue still in place.
        QString why;
    } cases[] = {
        {"failed", Before::EarlierCatalogue,
         [](Scene& s) { s.field("edtVariants")->setText(s.brokenVariants); },
         {PlatformUi::Answer::Yes}, 4, QStringLiteral("No new catalogue was created: the run ended with an error."),
         QStringLiteral("<the error shown>")},
        {"refused by its input checks", Before::EarlierCatalogue,
         [](Scene& s) { s.field("edtPathImmagini")->clear(); },
         {}, 4,
         QStringLiteral("No new catalogue was created: the run did not start, because an option is missing or wrong."),
         QStringLiteral("Insert image path")},
        {"refused before any catalogue was made", Before::Nothing,
         [](Scene& s) { s.field("edtLogoLink")->clear(); },
         {}, 4,
         QStringLiteral("No new catalogue was created: the run did not start, because an option is missing or wrong."),
         QStringLiteral("Insert your homepage into Logo Link field")},
        {"stopped by Cancel during the run", Before::EarlierCatalogue,
         [](Scene& s) {
             // Cancel is pressed while the run asks whether to overwrite: it stops
             // before its first model. The window stays on the options page.
             s.ui.onQuestion = [&s] {
                 QTest::mouseClick(s.w->wizard()->button(Wizard::Button::Cancel), Qt::LeftButton);
             };
         },
         {PlatformUi::Answer::Yes}, 3, QStringLiteral("No new catalogue was created: the run was cancelled."), QString()},
        {"cancelled at the overwrite question", Before::EarlierCatalogue, [](Scene&) {},
         {PlatformUi::Answer::Cancel}, 4,
         QStringLiteral("No new catalogue was created: Cancel was chosen when asked whether to overwrite the catalogue."),
         QString()},
        {"success after a failed run", Before::FailedRun,
         [](Scene& s) { s.field("edtVariants")->clear(); },
         {PlatformUi::Answer::Yes}, 4, QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        ASSERT_TRUE(scene.dir.isValid());
        test::ScriptedPlatformUi& ui = scene.ui;
        scene.openOnOptionsPage();
        MainWindow* w = scene.w.get();
        ASSERT_EQ(w->wizard()->currentIndex(), 3);
        if (c.before != Before::Nothing) scene.makeEarlierCatalogue();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        if (c.before == Before::FailedRun) {
            scene.field("edtVariants")->setText(scene.brokenVariants);
            ui.answers = {PlatformUi::Answer::Yes};
            scene.next();
            ASSERT_EQ(w->wizard()->currentIndex(), 4);
            ASSERT_TRUE(w->findChild<QWidget*>(QStringLiteral("runNotice"))) << "the failed run's notice";
            ASSERT_TRUE(w->wizard()->goTo(3));
            ui.calls.clear();
        }
        const QByteArray before = test::fileHash(scene.paths.catalogueDatabasePath());

        c.arrange(scene);
        ui.answers = c.answers;
        scene.next();
        scene.ui.onQuestion = nullptr;
        QApplication::processEvents();
        EXPECT_EQ(w->wizard()->currentIndex(), c.pageAfter) << ui.calls.join(QLatin1Char('\n')).toStdString();

        auto* notice = w->findChild<QWidget*>(QStringLiteral("runNotice"));
        auto* headline = w->findChild<QLabel*>(QStringLiteral("runNoticeHeadline"));
        auto* details = w->findChild<QLabel*>(QStringLiteral("runNoticeDetails"));
        auto* report = w->findChild<RunReportView*>(QStringLiteral("runReport"));
        ASSERT_NE(notice, nullptr);
        ASSERT_NE(headline, nullptr);
        ASSERT_NE(details, nullptr);
        ASSERT_NE(report, nullptr);
        QWidget* page = w->wizard()->page(4);

        if (c.headline.isEmpty()) {
            // The normal page: this run's report, nothing of the failed one before it.
            EXPECT_FALSE(notice->isVisibleTo(page));
            EXPECT_TRUE(report->isVisibleTo(page));
            EXPECT_EQ(report->report().modelsInserted, 3);
            EXPECT_TRUE(report->text().contains(QStringLiteral("The catalogue \"%1\" takes ")
                                                    .arg(QDir::toNativeSeparators(scene.paths.catalogueDatabasePath()))))
                << report->text().toStdString();
            EXPECT_FALSE(report->text().contains(QLatin1String("not replaced"))) << report->text().toStdString();
            EXPECT_NE(test::fileHash(scene.paths.catalogueDatabasePath()), before);
            continue;
        }
        // The notice comes first on the page.
        EXPECT_TRUE(notice->isVisibleTo(page));
        if (w->wizard()->currentPage() == page) {
            EXPECT_EQ(notice->mapTo(page, QPoint()).y(), page->layout()->contentsRect().top());
        }
        EXPECT_EQ(headline->text(), c.headline);
        // Why, when there is more to say than the headline: the message shown in full.
        QString why = c.why;
        if (why == QLatin1String("<the error shown>")) {
            const QStringList errors = ui.calls.filter(QRegularExpression(QStringLiteral("^error: ")));
            ASSERT_EQ(errors.size(), 1) << ui.calls.join(QLatin1Char('\n')).toStdString();
            why = errors.first().mid(7);
        }
        if (!why.isEmpty()) {
            EXPECT_TRUE(details->text().startsWith(why)) << details->text().toStdString();
        }
        // Which catalogue is still in place, and from when (never the time of this run).
        if (c.before == Before::Nothing) {
            EXPECT_TRUE(details->text().contains(QLatin1String("There is no catalogue in"))) << details->text().toStdString();
        } else {
            EXPECT_TRUE(details->text().contains(QLatin1String("is still the one written on"))) << details->text().toStdString();
            EXPECT_TRUE(details->text().contains(QLatin1String("2024"))) << details->text().toStdString();
            EXPECT_EQ(test::fileHash(scene.paths.catalogueDatabasePath()), before) << "the earlier catalogue, byte for byte";
        }
        // No report: the run's own counted what never reached a catalogue, and the
        // earlier run's is not this run's.
        EXPECT_FALSE(report->isVisibleTo(page));
        for (QLabel* label : page->findChildren<QLabel*>()) {
            if (label->isVisibleTo(page)) {
                EXPECT_FALSE(label->text().contains(QLatin1String("Catalogue size"))) << label->text().toStdString();
            }
        }
        // The status line shows how the run ended whole.
        auto* status = w->findChild<QLabel*>(QStringLiteral("statusText"));
        ASSERT_NE(status, nullptr);
        EXPECT_GE(status->contentsRect().width(), status->fontMetrics().horizontalAdvance(status->text()))
            << status->text().toStdString();
    }
}

} // namespace
