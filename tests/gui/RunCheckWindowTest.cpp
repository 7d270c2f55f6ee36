// Know before the run, see after it, through the window: the options page's check with
// its picture counts and their lists, a full disk (through the free-space seam) that
// makes Next ask before the run, the selection page's hint when the chosen language
// leaves no model of the ticked categories, and the deploy page's look inside the
// catalogue just written, which lets go of the file when it closes.
#include "app/MainWindow.h"
#include "app/WindowPlacement.h"
#include "app/Wizard.h"
#include "core/Translations.h"
#include "catalogue/RunCheck.h"
#include "catalogue/widgets/CatalogueView.h"
#include "catalogue/widgets/RunCheckPanel.h"
#include "selection/widgets/CategoryTreeView.h"
#include "sources/CsvFormat.h"
#include "support/Fakes.h"
#include "support/FileChecks.h"
#include "support/ProgramFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace brevant;
using brevant::test::fileHash;
using brevant::test::openDescriptorsOf;

namespace {

// The varying fields of one CSV row. writeCsv puts code in column 0, lcid in column 2, picture in
// column 13 and family in column 14, and fills the remaining columns with fixed or empty text.
struct CsvModel {
    const char* code;
    const char* lcid;
    const char* picture;
    const char* family;
};

/// Runs `look` on the first modal dialog of type T that opens while `action` runs, then
/// closes it. False when none opened.
template <class T>
bool whileModal(const std::function<void()>& action, const std::function<void(T*)>& look) {
    bool seen = false;
    QTimer poll;
    // The timer stops on the first dialog it finds, so look runs once. reject() closes the dialog,
    // which ends the modal loop inside action, so action can return.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll.stop();
        seen = true;
        look(dialog);
        dialog->reject();
    });
    poll.start(10);
    // action blocks for as long as the dialog's loop runs; the poll fires within it.
    action();
    poll.stop();
    return seen;
}

class RunCheckWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // A window closed by an earlier test asked the application to quit, and every
        // modal loop since returns at once; a round of the application's own loop
        // clears that.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        paths = test::installProgramFiles(dir.path());
        // The trailing slash matters: writePicture and the expected paths append file names
        // straight onto images.
        images = dir.filePath(QStringLiteral("images/"));
        ASSERT_TRUE(QDir().mkpath(images));
        csv = dir.filePath(QStringLiteral("models.csv"));
    }
    // The free-space probe is global, so the fake from one test is reset to the empty function
    // here and cannot reach the next test.
    void TearDown() override { setFreeSpaceProbe({}); }

    void writePicture(const QString& name) {
        // A small real JPEG is saved, so a file exists under exactly the given name, letter case
        // included.
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(Qt::darkYellow);
        ASSERT_TRUE(img.save(images + name, "JPG"));
    }

    void writeCsv(const std::vector<CsvModel>& models) {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Truncate makes each call replace the previous CSV. The header comes first, then one
        // CRLF-ended row of 30 fields per model.
        f.write(QByteArray(kExpectedCsvHeader) + "\r\n");
        for (const CsvModel& m : models) {
            QStringList fields(30);
            fields[0] = QLatin1String(m.code);
            fields[2] = QLatin1String(m.lcid);
            fields[3] = QStringLiteral("Modello ") + QLatin1String(m.code);
            fields[4] = QStringLiteral("AU 18KT");
            // The price contains a comma, so it is quoted to keep it in one field.
            fields[7] = QStringLiteral("\"12,50 EUR\"");
            fields[13] = QLatin1String(m.picture);
            fields[14] = QLatin1String(m.family);
            f.write(fields.join(QLatin1Char(',')).toUtf8() + "\r\n");
        }
    }

    /// The window on the options page with the CSV loaded (shown, so that the page's
    /// check runs as it does for the user).
    std::unique_ptr<MainWindow> openOnOptionsPage() {
        // Type 2 is the CSV import. The file, picture folder and logo link are filled in, then the
        // pages are walked 1, 2, 3. These are EXPECTs because a function returning a value cannot
        // use ASSERT. A refused page prints the recorded calls, so the blocking message shows in
        // the output.
        auto w = std::make_unique<MainWindow>(ui, paths);
        w->show();
        w->findChild<QComboBox*>(QStringLiteral("cxComboBoxImportType"))->setCurrentIndex(2);
        w->findChild<QLineEdit*>(QStringLiteral("edtCSVFile"))->setText(csv);
        w->findChild<QLineEdit*>(QStringLiteral("edtPathImmagini"))->setText(images);
        w->findChild<QLineEdit*>(QStringLiteral("edtLogoLink"))->setText(QStringLiteral("https://shop.example"));
        EXPECT_TRUE(w->wizard()->goTo(1));
        EXPECT_TRUE(w->wizard()->goTo(2)) << ui.calls.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(w->wizard()->goTo(3));
        return w;
    }

    static RunCheckPanel* panel(MainWindow& w) { return w.findChild<RunCheckPanel*>(QStringLiteral("runCheck")); }
    static bool waitForCheck(MainWindow& w) {
        // Polls for up to 10 s. result() is null while a check is pending or after an option
        // change has dropped the old result.
        return QTest::qWaitFor([&] { return panel(w)->result() != nullptr; }, 10000);
    }

    QTemporaryDir dir;
    AppPaths paths;
    QString images;
    QString csv;
    test::ScriptedPlatformUi ui;
};

TEST_F(RunCheckWindowTest, TheOptionsPageCountsThePicturesAndListsThemWithCopy) {
    // found.jpg matches exactly. other.jpg exists only as Other.JPG. Twice.JPG matches both
    // twice.jpg and TWICE.jpg. gone.jpg and gone2.jpg have no file. That gives 1 found, 2 missing,
    // 1 only in another case and 1 ambiguous. No catalogue exists yet, so all five models are new.
    writePicture(QStringLiteral("found.jpg"));
    writePicture(QStringLiteral("Other.JPG"));
    writePicture(QStringLiteral("twice.jpg"));
    writePicture(QStringLiteral("TWICE.jpg"));
    writeCsv({{"M1", "1040", "found.jpg", "Anelli"},
              {"M2", "1040", "other.jpg", "Anelli"},
              {"M3", "1040", "Twice.JPG", "Anelli"},
              {"M4", "1040", "gone.jpg", "Anelli"},
              {"M5", "1040", "gone2.jpg", "Anelli"}});
    auto w = openOnOptionsPage();
    ASSERT_TRUE(waitForCheck(*w));
    RunCheckPanel* p = panel(*w);
    const RunCheckResult& r = *p->result();
    EXPECT_EQ(r.models, 5);
    EXPECT_EQ(r.newModels, 5);
    EXPECT_EQ(p->listButton(RunCheckPanel::List::Found)->text(), QStringLiteral("1 found"));
    EXPECT_EQ(p->listButton(RunCheckPanel::List::Missing)->text(), QStringLiteral("2 missing"));
    EXPECT_EQ(p->listButton(RunCheckPanel::List::OtherCase)->text(), QStringLiteral("1 only in another letter case"));
    EXPECT_EQ(p->listButton(RunCheckPanel::List::Ambiguous)->text(), QStringLiteral("1 in several letter cases"));
    EXPECT_TRUE(w->findChild<QLabel*>(QStringLiteral("runCheckModels"))->text().contains(QLatin1String("there is no catalogue yet")));

    // The missing ones, listed with the path each names, and copied for a spreadsheet.
    QApplication::clipboard()->clear();
    const bool listed = whileModal<PictureCheckList>(
        [&] { QTest::mouseClick(p->listButton(RunCheckPanel::List::Missing), Qt::LeftButton); },
        [](PictureCheckList* list) {
            // Rows follow CSV order, so M4 comes first. Column 0 starts with the model code and
            // column 1 ends with the picture name.
            ASSERT_EQ(list->table()->model()->rowCount(), 2);
            EXPECT_TRUE(list->table()->model()->index(0, 1).data().toString().endsWith(QLatin1String("gone.jpg")));
            EXPECT_TRUE(list->table()->model()->index(0, 0).data().toString().startsWith(QLatin1String("M4, ")));
            QTest::mouseClick(list->copyButton(), Qt::LeftButton);
        });
    ASSERT_TRUE(listed);
    // A header row plus one row per missing model makes 3 lines. SkipEmptyParts drops the empty
    // piece after the final newline.
    const QStringList copied = QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(copied.size(), 3) << QApplication::clipboard()->text().toStdString();
    EXPECT_EQ(copied[0], QStringLiteral("Model\tPicture as named\tFiles found"));
    EXPECT_TRUE(copied[2].contains(QLatin1String("gone2.jpg"))) << copied[2].toStdString();
    // The ambiguous one names the files it could not choose between.
    ASSERT_TRUE(whileModal<PictureCheckList>(
        [&] { p->listButton(RunCheckPanel::List::Ambiguous)->click(); },
        [&](PictureCheckList* list) {
            // Column 2 joins both candidate files with a comma, TWICE.jpg first, in native
            // separators.
            EXPECT_EQ(list->table()->model()->index(0, 2).data().toString(),
                      QDir::toNativeSeparators(images + QStringLiteral("TWICE.jpg")) + QStringLiteral(", ") +
                          QDir::toNativeSeparators(images + QStringLiteral("twice.jpg")));
        }));

    // An option the check reads: it runs again, here with the vacuum's copy.
    const qint64 withoutVacuum = r.bytesNeeded;
    w->findChild<QCheckBox*>(QStringLiteral("chkVacuumFinale"))->setChecked(true);
    // The old result is dropped at once, and a new check runs. Copying for the vacuum doubles the
    // space needed.
    EXPECT_EQ(p->result(), nullptr);
    ASSERT_TRUE(waitForCheck(*w));
    EXPECT_EQ(p->result()->bytesNeeded, 2 * withoutVacuum);
    // Leaving the page stops a check and asks nothing.
    w->findChild<QCheckBox*>(QStringLiteral("chkVacuumFinale"))->setChecked(false);
    // The option is turned back off and the page is left. The 600 ms wait gives any check started
    // by the toggle time to run. Afterwards no check may be running and no result may be kept.
    ASSERT_TRUE(w->wizard()->goTo(2));
    QTest::qWait(600);
    EXPECT_FALSE(p->isRunning());
    EXPECT_EQ(p->result(), nullptr);
}

// A narrow page (a small screen, or a scaled one: 1920 x 1080 at scale 2 leaves 960
// points) wraps the picture counts onto more lines rather than scroll sideways.
TEST_F(RunCheckWindowTest, ThePictureCountsWrapOnANarrowPage) {
    writePicture(QStringLiteral("found.jpg"));
    writePicture(QStringLiteral("Other.JPG"));
    writePicture(QStringLiteral("twice.jpg"));
    writePicture(QStringLiteral("TWICE.jpg"));
    writeCsv({{"M1", "1040", "found.jpg", "Anelli"},
              {"M2", "1040", "other.jpg", "Anelli"},
              {"M3", "1040", "Twice.JPG", "Anelli"},
              {"M4", "1040", "gone.jpg", "Anelli"}});
    auto w = openOnOptionsPage();
    ASSERT_TRUE(waitForCheck(*w));
    RunCheckPanel* p = panel(*w);
    QWidget* counts = p->listButton(RunCheckPanel::List::Found)->parentWidget();
    auto* scroll = w->findChild<QWidget*>(QStringLiteral("Page4"))->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // Removing the minimum size lets the window shrink to 560 wide, and the short wait lets the
    // layout settle.
    w->setMinimumSize(0, 0);
    w->resize(560, w->height());
    QTest::qWait(50);
    // Side by side, the counts would not fit: they take more than one line, each whole.
    ASSERT_GT(counts->sizeHint().width(), counts->width());
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    // The panel ends inside the viewport, so nothing is reached by scrolling sideways.
    EXPECT_LE(p->geometry().right(), scroll->viewport()->width());
    QSet<int> lines;
    for (auto list : {RunCheckPanel::List::Found, RunCheckPanel::List::Missing, RunCheckPanel::List::OtherCase,
                      RunCheckPanel::List::Ambiguous}) {
        const QRect b = p->listButton(list)->geometry();
        // Each button lies wholly inside its row. Buttons with different tops show the counts took
        // more than one line.
        EXPECT_LE(b.right(), counts->width() - 1) << b.right();
        lines.insert(b.top());
    }
    EXPECT_GT(lines.size(), 1);
}

TEST_F(RunCheckWindowTest, AFullDiskAsksBeforeTheRunAndTheCatalogueCanThenBeLookedInto) {
    writePicture(QStringLiteral("found.jpg"));
    writeCsv({{"M1", "1040", "found.jpg", "Anelli"}, {"M2", "1040", "", "Collane"}});
    // Every path reports 4096 bytes free, so the check finds too little room.
    setFreeSpaceProbe([](const QString&) { return qint64(4096); });
    auto w = openOnOptionsPage();
    ASSERT_TRUE(waitForCheck(*w));
    ASSERT_TRUE(panel(*w)->result()->roomShort());
    EXPECT_TRUE(w->findChild<QLabel*>(QStringLiteral("runCheckRoom"))->text().startsWith(QLatin1String("Not enough room")));

    // No: nothing runs and the page stays.
    ui.answers = {PlatformUi::Answer::No};
    QTest::mouseClick(w->wizard()->button(Wizard::Button::Next), Qt::LeftButton);
    EXPECT_EQ(w->wizard()->currentIndex(), 3);
    ASSERT_EQ(ui.calls.size(), 1);
    EXPECT_TRUE(ui.calls[0].startsWith(QLatin1String("question: The disk of \""))) << ui.calls[0].toStdString();
    EXPECT_TRUE(ui.calls[0].contains(QLatin1String("Start the run anyway?")));
    EXPECT_FALSE(QFileInfo::exists(paths.catalogueDatabasePath()));

    // Yes: the run goes on, as the estimate may be wrong.
    ui.calls.clear();
    // With Yes the run completes to page 4. One speed sample is stored in the window state file.
    ui.answers = {PlatformUi::Answer::Yes};
    QTest::mouseClick(w->wizard()->button(Wizard::Button::Next), Qt::LeftButton);
    EXPECT_EQ(w->wizard()->currentIndex(), 4) << ui.calls.join(QLatin1Char('\n')).toStdString();
    const QString catalogue = paths.catalogueDatabasePath();
    ASSERT_TRUE(QFileInfo::exists(catalogue));
    // The run's rate is kept for the next estimate.
    EXPECT_EQ(RunRates::read(paths.windowStatePath()).samples().size(), 1u);

    auto* view = w->findChild<QPushButton*>(QStringLiteral("btnViewCatalogue"));
    ASSERT_TRUE(view->isVisible());
    // The hash and modification time are taken before viewing. Together with no open descriptors
    // afterwards, they show the view only read the file and let go of it when closed.
    const QByteArray before = fileHash(catalogue);
    const QDateTime modified = QFileInfo(catalogue).lastModified();
    ASSERT_TRUE(whileModal<CatalogueView>([&] { QTest::mouseClick(view, Qt::LeftButton); },
                                          [&](CatalogueView* v) {
                                              EXPECT_TRUE(v->isFileOpen());
                                              // The two top-level categories come from the two
                                              // families in the CSV, Anelli and Collane.
                                              EXPECT_EQ(v->categories()->topLevelItemCount(), 2);
                                              EXPECT_EQ(v->cardModel()->rowCount(), 1);
                                              // A catalogue without a logo says so, and keeps saying it.
                                              QTest::qWait(200);
                                              EXPECT_EQ(v->findChild<QLabel*>(QStringLiteral("logo"))->text().toStdString(),
                                                        "no logo");
                                          }));
    EXPECT_EQ(openDescriptorsOf(catalogue), 0);
    EXPECT_EQ(fileHash(catalogue), before);
    EXPECT_EQ(QFileInfo(catalogue).lastModified(), modified);
}

TEST_F(RunCheckWindowTest, TheSelectionPageSaysWhichLanguagesHaveModelsWhenTheChosenOneHasNone) {
    // Two models are Italian (1040) in Anelli and three are English (1033) in Collane. The
    // language names are read from the combo items instead of being written out.
    writeCsv({{"A1", "1040", "", "Anelli"},
              {"A2", "1040", "", "Anelli"},
              {"C1", "1033", "", "Collane"},
              {"C2", "1033", "", "Collane"},
              {"C3", "1033", "", "Collane"}});
    auto w = std::make_unique<MainWindow>(ui, paths);
    w->show();
    w->findChild<QComboBox*>(QStringLiteral("cxComboBoxImportType"))->setCurrentIndex(2);
    w->findChild<QLineEdit*>(QStringLiteral("edtCSVFile"))->setText(csv);
    ASSERT_TRUE(w->wizard()->goTo(1));
    ASSERT_TRUE(w->wizard()->goTo(2));
    auto* hint = w->findChild<QLabel*>(QStringLiteral("selectionHint"));
    auto* languages = w->findChild<QComboBox*>(QStringLiteral("cxComboBoxLocales"));
    EXPECT_TRUE(hint->isHidden());
    const QString italian = languages->itemText(0);
    const QString english = languages->itemText(1);

    // Anelli (the Italian models) unticked: the Italian selection shows nothing.
    auto* tree = w->findChild<CategoryTreeView*>(QStringLiteral("cxTreeViewFamGruSot"));
    QTreeWidgetItem* anelli = nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == QLatin1String("Anelli")) anelli = tree->topLevelItem(i);
    ASSERT_NE(anelli, nullptr);
    // Clicking the state box of Anelli unticks it, which leaves the Italian selection with no
    // model. The hint names Italian and counts English as 3.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->stateImageRect(anelli).center());
    ASSERT_EQ(w->modelTable().visibleCount(), 0);
    ASSERT_FALSE(hint->isHidden());
    EXPECT_EQ(hint->text(),
              QStringLiteral("No model is shown: the ticked categories have no model in %1, the language chosen in "
                             "\"Language\". Models of the ticked categories by language: %2: 3. Choose one of these in "
                             "\"Language\", or tick other categories.")
                  .arg(italian, english));
    // The language that has them: the hint goes.
    languages->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt emits only for user picks, so it is
    // emitted here as a user's choice would.
    emit languages->activated(1);
    EXPECT_EQ(w->modelTable().visibleCount(), 3);
    EXPECT_TRUE(hint->isHidden());
    // Nothing ticked at all: the hint says so instead.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = tree->topLevelItem(i);
        if (CategoryTreeView::nodeState(node) != NodeState::Unticked)
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->stateImageRect(node).center());
    }
    ASSERT_EQ(w->modelTable().visibleCount(), 0);
    EXPECT_TRUE(hint->text().contains(QLatin1String("none of the loaded models is in a ticked category")))
        << hint->text().toStdString();
}

TEST_F(RunCheckWindowTest, TheCheckAndTheViewSpeakItalian) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("translations")));
    // The Italian catalogue is copied into the temporary program folder, and LANG is set in a
    // separate environment object. italian is held for the whole test.
    ASSERT_TRUE(QFile::copy(QStringLiteral(BREVANT_DIST_DIR "/translations/brevant_it.qm"),
                            Translations::translationsFolder(paths) + QStringLiteral("brevant_it.qm")));
    QProcessEnvironment desktop;
    desktop.insert(QStringLiteral("LANG"), QStringLiteral("it_IT.UTF-8"));
    const Translations italian(paths, desktop);
    ASSERT_EQ(italian.language(), QStringLiteral("it"));
    writePicture(QStringLiteral("found.jpg"));
    writeCsv({{"M1", "1040", "found.jpg", "Anelli"}, {"M2", "1040", "gone.jpg", "Anelli"}});
    auto w = openOnOptionsPage();
    ASSERT_TRUE(waitForCheck(*w));
    RunCheckPanel* p = panel(*w);
    EXPECT_EQ(p->title(), QStringLiteral("Prima di creare il catalogo"));
    EXPECT_EQ(p->listButton(RunCheckPanel::List::Found)->text(), QStringLiteral("1 trovate"));
    EXPECT_TRUE(w->findChild<QLabel*>(QStringLiteral("runCheckModels"))->text().startsWith(QLatin1String("Articoli: 2 da scrivere")));
    EXPECT_TRUE(w->findChild<QLabel*>(QStringLiteral("runCheckRoom"))->text().startsWith(QLatin1String("Spazio: servono circa")));
    EXPECT_TRUE(w->findChild<QLabel*>(QStringLiteral("runCheckTime"))->text().startsWith(QLatin1String("Tempo: ")));
    // No scripted answer is set. Reaching page 4 shows Next asked nothing before the run.
    QTest::mouseClick(w->wizard()->button(Wizard::Button::Next), Qt::LeftButton);
    ASSERT_EQ(w->wizard()->currentIndex(), 4) << ui.calls.join(QLatin1Char('\n')).toStdString();
    // The run's report in sentences, each figure with its noun's form for one or more.
    auto* report = w->findChild<QWidget*>(QStringLiteral("runReport"));
    ASSERT_NE(report, nullptr);
    const QStringList said = report->findChild<QLabel*>(QStringLiteral("summary"))->text().split(QLatin1Char('\n'));
    // Each count uses its noun's singular or plural form: 1 immagine, 0 riutilizzate.
    EXPECT_EQ(said.value(0).toStdString(), "2 articoli inseriti, 0 aggiornati e 0 saltati.");
    EXPECT_EQ(said.value(1).toStdString(), "1 immagine preparata, 0 riutilizzate dal catalogo precedente, 1 mancante e "
                                           "0 scartate.");
    auto* missing = report->findChild<QTableView*>(QStringLiteral("missingPictures"));
    ASSERT_NE(missing, nullptr);
    ASSERT_EQ(missing->model()->rowCount(), 1);
    EXPECT_TRUE(missing->model()->index(0, 0).data().toString().startsWith(QLatin1String("M2, ")));
    // Column 1 holds the picture as named in the CSV, and column 2 holds the picture folder as an
    // absolute native path.
    EXPECT_EQ(missing->model()->index(0, 1).data().toString(), QStringLiteral("gone.jpg"));
    EXPECT_EQ(missing->model()->index(0, 2).data().toString(), QDir::toNativeSeparators(QDir(images).absolutePath()));
    auto* show = report->findChild<QPushButton*>(QStringLiteral("showCatalogue"));
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->text(), QStringLiteral("&Mostra nella sua cartella"));
    ui.calls.clear();
    // The button goes through the platform interface, so the scripted ui records the catalogue
    // path it was asked to show.
    show->click();
    EXPECT_EQ(ui.calls, QStringList{QStringLiteral("showInFileManager: ") + paths.catalogueDatabasePath()});
    auto* view = w->findChild<QPushButton*>(QStringLiteral("btnViewCatalogue"));
    // The & marks the Alt-key letter, so it is part of the expected text.
    EXPECT_EQ(view->text(), QStringLiteral("Guarda &dentro il catalogo..."));
    ASSERT_TRUE(whileModal<CatalogueView>([&] { view->click(); },
                                          [](CatalogueView* v) {
                                              EXPECT_EQ(v->tabs()->tabText(0), QStringLiteral("&Articoli"));
                                              const QString card = v->cardModel()->index(0).data().toString();
                                              EXPECT_TRUE(card.contains(QLatin1String("Prezzo 1: "))) << card.toStdString();
                                          }));
}

} // namespace
