// Cancel during a generation run with pictures: the run stops at its next model, the
// previous catalogue stays byte for byte, the work copy goes, the run log says so, and
// the wizard stays on the options page ready to run again. Driven through the session
// (Cancel at a known model) and through the window (the Cancel button and Esc).
#include "app/MainWindow.h"
#include "app/Wizard.h"
#include "core/Translations.h"
#include "catalogue/CatalogueDatabase.h"
#include "session/ImportSession.h"
#include "support/Fakes.h"
#include "support/ProgramFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace brevant;
using brevant::test::RecordingFeedback;
using brevant::test::ScriptedPlatformUi;

namespace {

constexpr int kModels = 12;

QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

class CancelRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        paths = test::installProgramFiles(dir.path());
        if (HasFailure()) return;
        images = dir.filePath(QStringLiteral("images")) + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(images));
        // Photo-sized pictures, so that the run has real work per model.
        QFile csvFile(dir.filePath(QStringLiteral("models.csv")));
        ASSERT_TRUE(csvFile.open(QIODevice::WriteOnly));
        csvFile.write("\"MODEL\",\"BARCODE\",\"LCID\",\"DESCRIPTION\",\"DESCRIPTION_SPEC\",\"SPEC_01\",\"SPEC_02\","
                      "\"SPEC_03\",\"SPEC_04\",\"SPEC_05\",\"DESCRIPTION_MASK\",\"MM_WIDTH\",\"MM_HEIGHT\","
                      "\"FILE_PATH_IMAGE\",\"DESCRIPTION_FAMILY\",\"DESCRIPTION_GROUP\",\"DESCRIPTION_SUBGROUP\","
                      "\"SPEC_06\",\"SPEC_07\",\"NOTE\",\"TAG\",\"CALO_1\",\"CALO_2\",\"CALO_3\",\"UCM_1\",\"UCM_2\","
                      "\"UCM_3\",\"COSTO\",\"UCM_C\",\"ITEMSORT\"\r\n");
        for (int i = 0; i < kModels; ++i) {
            QImage img(1400 + i, 1000, QImage::Format_RGB32);
            img.fill(qRgb(20 * i % 255, 90, 160));
            QPainter p(&img);
            p.setBrush(Qt::yellow);
            p.drawEllipse(QRect(200 + i * 10, 150, 700, 500));
            p.end();
            ASSERT_TRUE(img.save(images + QStringLiteral("p%1.jpg").arg(i), "JPG", 90));
            csvFile.write(QStringLiteral("M%1,800000000%1,1040,Anello %1,AU 18KT,1,g 1,1 EUR,,,,,,p%1.jpg,Anelli,Oro,Fedi,"
                                         "ROSSO,,,,,,,,,,,,%1\r\n")
                              .arg(i)
                              .toUtf8());
        }
        csv = csvFile.fileName();
    }

    /// The window given the test's models and pictures, on the options page.
    void fillInUpToOptions(MainWindow& w) {
        w.findChild<QComboBox*>(QStringLiteral("cxComboBoxImportType"))->setCurrentIndex(2);
        w.findChild<QLineEdit*>(QStringLiteral("edtCSVFile"))->setText(csv);
        w.findChild<QLineEdit*>(QStringLiteral("edtPathImmagini"))->setText(images);
        w.findChild<QLineEdit*>(QStringLiteral("edtLogoLink"))->setText(QStringLiteral("https://www.example.com"));
        ASSERT_TRUE(w.wizard()->goTo(1));
        ASSERT_TRUE(w.wizard()->goTo(2));
        ASSERT_TRUE(w.wizard()->goTo(3));
    }

    /// Nothing but the catalogue is left of the runs: no work copy beside the output folder.
    QStringList workFiles() const {
        return QDir(workFolderOf(paths.outputFolder())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    AppPaths paths;
    QString images;
    QString csv;
    ScriptedPlatformUi ui;
};

// ---------------------------------------------------------------- the session

/// Presses Cancel when the run reports a given model.
class CancellingFeedback : public RecordingFeedback {
public:
    void showProgress(int current, int total) override {
        RecordingFeedback::showProgress(current, total);
        if (session && current == cancelAt) session->cancelRun();
    }
    ImportSession* session = nullptr;
    int cancelAt = -1;
};

TEST_F(CancelRunTest, SessionCancelPartwayKeepsTheOldCatalogueAndCanRunAgain) {
    CancellingFeedback feedback;
    ImportSession session(feedback, ui);
    feedback.session = &session;
    session.setImportType(int(SourceKind::CustomCsv));
    session.beginLoad();
    Configuration source;
    source.importType = int(SourceKind::CustomCsv);
    source.pathExportCSV = csv;
    ASSERT_TRUE(session.load(source).complete);
    ASSERT_TRUE(session.selectEverything(paths.treePath(), nullptr));
    session.finishLoad();
    ASSERT_EQ(session.models().visibleCount(), kModels);
    auto inputs = [&] {
        GenerationInputs in;
        in.imagePath = images;
        in.homePage = QStringLiteral("https://www.example.com");
        in.maxPixelAreaText = QStringLiteral("500000");
        in.paths = paths;
        in.database.startNewDatabase = false; // no question: the catalogue is updated
        return in;
    };
    GenerationInputs first = inputs();
    first.database.startNewDatabase = true;
    const GenerationOutcome made = session.generate(first);
    ASSERT_TRUE(made.started && !made.failed && made.errorMessage.isEmpty()) << made.errorMessage.toStdString();
    const QByteArray before = fileHash(paths.catalogueDatabasePath());
    ASSERT_FALSE(before.isEmpty());

    // Cancel while model 3 is being reported: the run stops before model 4.
    feedback.cancelAt = 3;
    const GenerationOutcome cancelled = session.generate(inputs());
    EXPECT_TRUE(cancelled.stopped);
    EXPECT_TRUE(cancelled.stoppedByUser);
    EXPECT_FALSE(cancelled.failed);
    EXPECT_TRUE(session.lastOutcome().stoppedByUser);
    EXPECT_EQ(feedback.progress.last(), QStringLiteral("3/%1").arg(kModels));
    EXPECT_EQ(fileHash(paths.catalogueDatabasePath()), before) << "the old catalogue, byte for byte";
    EXPECT_EQ(workFiles(), QStringList());
    EXPECT_TRUE(feedback.logLines.filter(QStringLiteral("Generation run cancelled by the user")).size() == 1)
        << feedback.logLines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(feedback.statusTexts.last(), QStringLiteral("Generation cancelled: the catalogue was left as it was"));

    // The Cancel ended with its run: the next run goes through to the end.
    feedback.cancelAt = -1;
    const GenerationOutcome again = session.generate(inputs());
    EXPECT_FALSE(again.stopped);
    EXPECT_TRUE(again.errorMessage.isEmpty()) << again.errorMessage.toStdString();
    EXPECT_EQ(again.report.modelsUpdated, kModels);
    EXPECT_EQ(workFiles(), QStringList());
}

// ---------------------------------------------------------------- the window

TEST_F(CancelRunTest, CancelButtonAndEscStopTheWindowsRunAndLeaveItOnTheOptionsPage) {
    const struct {
        const char* how;
        std::function<void(MainWindow&)> press;
    } cases[] = {
        {"Cancel button", [](MainWindow& w) { QTest::mouseClick(w.wizard()->button(Wizard::Button::Cancel), Qt::LeftButton); }},
        {"Esc", [](MainWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
    };
    for (const auto& c : cases) {
        QFile::remove(paths.catalogueDatabasePath());
        MainWindow w(ui, paths);
        ASSERT_FALSE(w.startupEnded());
        ASSERT_NO_FATAL_FAILURE(fillInUpToOptions(w));
        QPushButton* next = w.wizard()->button(Wizard::Button::Next);
        QPushButton* cancel = w.wizard()->button(Wizard::Button::Cancel);
        EXPECT_FALSE(cancel->isVisibleTo(&w)) << c.how;
        // A first catalogue, then back to the options page.
        QTest::mouseClick(next, Qt::LeftButton);
        ASSERT_EQ(w.wizard()->currentIndex(), 4) << c.how << ui.calls.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(w.wizard()->goTo(3));
        const QByteArray before = fileHash(paths.catalogueDatabasePath());
        ASSERT_FALSE(before.isEmpty());

        // The second run asks to overwrite (Yes), and Cancel is pressed as soon as the
        // run offers it.
        ui.answers.push_back(PlatformUi::Answer::Yes);
        bool pressed = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (pressed || !cancel->isVisibleTo(&w) || !cancel->isEnabled()) return;
            pressed = true;
            c.press(w);
        });
        poll.start(0);
        QTest::mouseClick(next, Qt::LeftButton);
        poll.stop();
        ASSERT_TRUE(pressed) << c.how;
        EXPECT_EQ(w.wizard()->currentIndex(), 3) << c.how;
        EXPECT_FALSE(cancel->isVisibleTo(&w)) << c.how;
        EXPECT_TRUE(w.session().lastOutcome().stoppedByUser) << c.how;
        EXPECT_EQ(fileHash(paths.catalogueDatabasePath()), before) << c.how << ": the old catalogue, byte for byte";
        EXPECT_EQ(workFiles(), QStringList()) << c.how;
        EXPECT_EQ(w.statusText(), QStringLiteral("Generation cancelled: the catalogue was left as it was")) << c.how;
        EXPECT_TRUE(readText(paths.logPath()).contains(QLatin1String("Generation run cancelled by the user"))) << c.how;

        // Next runs again, to the end.
        ui.answers.push_back(PlatformUi::Answer::Yes);
        QTest::mouseClick(next, Qt::LeftButton);
        EXPECT_EQ(w.wizard()->currentIndex(), 4) << c.how;
        EXPECT_FALSE(w.session().lastOutcome().stopped) << c.how;
        EXPECT_EQ(w.session().lastOutcome().report.modelsInserted, kModels) << c.how;
        EXPECT_EQ(workFiles(), QStringList()) << c.how;
        QFile::remove(paths.logPath());
    }
}

TEST_F(CancelRunTest, ClosingTheWindowDuringARunAsksAndStopsTheRunOnlyOnYes) {
    const struct {
        PlatformUi::Answer answer;
        bool closes;
    } cases[] = {{PlatformUi::Answer::Yes, true}, {PlatformUi::Answer::No, false}};
    for (const auto& c : cases) {
        const char* how = c.closes ? "Yes" : "No";
        QFile::remove(paths.catalogueDatabasePath());
        QFile::remove(paths.logPath());
        ui.calls.clear();
        MainWindow w(ui, paths);
        ASSERT_FALSE(w.startupEnded());
        ASSERT_NO_FATAL_FAILURE(fillInUpToOptions(w));
        QPushButton* next = w.wizard()->button(Wizard::Button::Next);
        QPushButton* cancel = w.wizard()->button(Wizard::Button::Cancel);
        // A first catalogue, then back to the options page.
        QTest::mouseClick(next, Qt::LeftButton);
        ASSERT_EQ(w.wizard()->currentIndex(), 4) << how << ui.calls.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(w.wizard()->goTo(3));
        const QByteArray before = fileHash(paths.catalogueDatabasePath());
        ASSERT_FALSE(before.isEmpty());

        // The second run overwrites (Yes); once it is under way the window manager asks
        // the window to close (the title bar's close button, Alt+F4), and the question
        // that follows gets the case's answer.
        ui.answers = {PlatformUi::Answer::Yes, c.answer};
        bool closed = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (closed || !cancel->isVisibleTo(&w)) return;
            closed = true;
            QCloseEvent close;
            QCoreApplication::sendEvent(w.windowHandle(), &close);
        });
        poll.start(0);
        QTest::mouseClick(next, Qt::LeftButton);
        poll.stop();
        ASSERT_TRUE(closed) << how;
        EXPECT_TRUE(ui.calls.contains(QStringLiteral("question: A run is writing the catalogue. Stop it and close?")))
            << how << ": " << ui.calls.join(QLatin1Char('\n')).toStdString();
        const QString log = readText(paths.logPath());
        if (c.closes) {
            // Stopped as Cancel stops a run, then the program's own end.
            EXPECT_TRUE(w.session().lastOutcome().stoppedByUser) << how;
            EXPECT_EQ(fileHash(paths.catalogueDatabasePath()), before) << how << ": the old catalogue, byte for byte";
            EXPECT_EQ(workFiles(), QStringList()) << how;
            const qsizetype cancelled = log.indexOf(QLatin1String("Generation run cancelled by the user"));
            EXPECT_GE(cancelled, 0) << log.toStdString();
            EXPECT_GT(log.indexOf(QLatin1String(": ImportOrvexToIphone closing"), cancelled), cancelled) << log.toStdString();
            EXPECT_TRUE(w.startupEnded()) << how;
            EXPECT_EQ(w.exitCode(), 1) << how;
            // The window asked the application to quit while no event loop ran; one pass
            // of the application's own loop takes that request back, as the real exit would.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            QCoreApplication::exec();
        } else {
            // The run goes on to its end; the window stays.
            EXPECT_FALSE(w.session().lastOutcome().stopped) << how;
            EXPECT_EQ(w.session().lastOutcome().report.modelsInserted, kModels) << how;
            EXPECT_EQ(w.wizard()->currentIndex(), 4) << how;
            EXPECT_FALSE(w.startupEnded()) << how;
            EXPECT_EQ(w.exitCode(), 0) << how;
            EXPECT_FALSE(log.contains(QLatin1String("ImportOrvexToIphone closing"))) << log.toStdString();
            EXPECT_FALSE(log.contains(QLatin1String("cancelled"))) << log.toStdString();
        }
    }
}

// ---------------------------------------------------------------- the buttons during a run

QChar mnemonicOf(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].toUpper();
    }
    return QChar();
}

/// The wizard's buttons as a page has them: which are enabled, and whether Cancel shows.
QString buttonStates(MainWindow& w) {
    QStringList states;
    for (const auto& [name, which] : {std::pair{"Back", Wizard::Button::Back}, std::pair{"Next", Wizard::Button::Next},
                                      std::pair{"Help", Wizard::Button::Help}, std::pair{"Finish", Wizard::Button::Finish},
                                      std::pair{"Cancel", Wizard::Button::Cancel}}) {
        QPushButton* b = w.wizard()->button(which);
        states << QStringLiteral("%1 %2").arg(QLatin1String(name),
                                             !b->isVisibleTo(&w) ? QStringLiteral("hidden")
                                             : b->isEnabled()    ? QStringLiteral("enabled")
                                                                 : QStringLiteral("disabled"));
    }
    return states.join(QStringLiteral(", "));
}

/// As a page has them when no run goes on.
QString idleStates(MainWindow& w) {
    const int page = w.wizard()->currentIndex();
    return QStringLiteral("Back %1, Next %2, Help enabled, Finish enabled, Cancel hidden")
        .arg(page > 0 ? QStringLiteral("enabled") : QStringLiteral("disabled"),
             page < w.wizard()->count() - 1 ? QStringLiteral("enabled") : QStringLiteral("disabled"));
}

class RunButtonsTest : public CancelRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RunButtonsTest, DuringARunOnlyCancelIsOfferedWithAnAltKeyOfItsOwn) {
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("translations")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BREVANT_DIST_DIR "/translations/brevant_it.qm"),
                            Translations::translationsFolder(paths) + QStringLiteral("brevant_it.qm")));
    {
        QFile ini(paths.iniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[Import]\r\nLanguage=" + QByteArray(GetParam()) + "\r\n");
    }
    const Translations language(paths, QProcessEnvironment());
    ASSERT_EQ(language.language(), QLatin1String(GetParam()));
    // A variants line of two fields ends a run with an error once its models are written.
    const QString brokenVariants = dir.filePath(QStringLiteral("variants.csv"));
    {
        QFile f(brokenVariants);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ID,VALUE,DESCRIPTION,WEIGHT,BARCODE,MODEL_BARCODE,PRICE\r\n19,Z\r\n");
    }

    MainWindow w(ui, paths);
    ASSERT_FALSE(w.startupEnded());
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto* variants = w.findChild<QLineEdit*>(QStringLiteral("edtVariants"));
    ASSERT_NO_FATAL_FAILURE(fillInUpToOptions(w));
    QPushButton* cancel = w.wizard()->button(Wizard::Button::Cancel);

    const struct {
        const char* how;
        QString variantsFile;
        bool pressCancel; // with its Alt key, as soon as the run offers it
        bool onDeployPage;
    } cases[] = {
        {"a run that finishes", QString(), false, true},
        {"a run cancelled with Cancel's Alt key", QString(), true, false},
        {"a run that ends with an error", brokenVariants, false, true},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(w.wizard()->currentIndex(), 3) << c.how;
        EXPECT_EQ(buttonStates(w).toStdString(), idleStates(w).toStdString()) << c.how;
        variants->setText(c.variantsFile);
        ui.answers = {PlatformUi::Answer::Yes}; // to the overwrite question, from the second run on
        QString during;
        QChar alt;
        bool cancelled = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!during.isEmpty() || !cancel->isVisibleTo(&w)) return;
            during = buttonStates(w);
            // Cancel's Alt key is the only one of its letter among the controls in sight.
            alt = mnemonicOf(cancel->text());
            for (QWidget* widget : w.findChildren<QWidget*>()) {
                if (widget == cancel || !widget->isVisible()) continue;
                QString text;
                if (auto* l = qobject_cast<QLabel*>(widget)) text = l->text();
                else if (auto* b = qobject_cast<QAbstractButton*>(widget)) text = b->text();
                else if (auto* g = qobject_cast<QGroupBox*>(widget)) text = g->title();
                EXPECT_TRUE(alt.isNull() || mnemonicOf(text) != alt)
                    << c.how << ": Alt+" << QString(alt).toStdString() << " also on \"" << text.toStdString() << '"';
            }
            if (!c.pressCancel || alt.isNull()) return;
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
            QTest::keyClick(target, Qt::Key(alt.unicode()), Qt::AltModifier);
            // The button clicks a moment after its Alt key; a pressed Cancel turns itself off.
            for (int i = 0; i < 100 && cancel->isEnabled(); ++i) QTest::qWait(10);
            cancelled = !cancel->isEnabled();
        });
        poll.start(0);
        QTest::mouseClick(w.wizard()->button(Wizard::Button::Next), Qt::LeftButton);
        poll.stop();

        EXPECT_EQ(during.toStdString(), "Back disabled, Next disabled, Help disabled, Finish disabled, Cancel enabled")
            << c.how;
        EXPECT_FALSE(alt.isNull()) << c.how << ": \"" << cancel->text().toStdString() << "\" has no Alt key";
        EXPECT_EQ(cancelled, c.pressCancel) << c.how;
        EXPECT_EQ(w.session().lastOutcome().stoppedByUser, c.pressCancel) << c.how;
        EXPECT_EQ(w.wizard()->currentIndex(), c.onDeployPage ? 4 : 3) << c.how << ui.calls.join(QLatin1Char('\n')).toStdString();
        // Afterwards the buttons are as the page has them.
        EXPECT_EQ(buttonStates(w).toStdString(), idleStates(w).toStdString()) << c.how;
        if (c.onDeployPage) ASSERT_TRUE(w.wizard()->goTo(3)) << c.how;
    }
    EXPECT_TRUE(w.session().lastOutcome().failed) << "the last run ended with an error";
}

INSTANTIATE_TEST_SUITE_P(Languages, RunButtonsTest, ::testing::Values("en", "it"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
