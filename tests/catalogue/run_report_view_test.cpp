// The last page's run report: sentences in the window's language with the plural
// forms, figures in the user's locale, the catalogue's path with its button, the
// missing pictures with Copy, and the pictures that could not be read behind a button.
#include "catalogue/widgets/RunReportView.h"
#include "core/Translations.h"
#include "support/Fakes.h"
#include "support/ProgramFolder.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace brevant::test {
namespace {

/// The window's language as the program chooses it from the desktop, with the
/// program's translation files in place; and the locale the figures are written in,
/// given to the view alone.
class RunReportViewTest : public ::testing::Test {
protected:
    // installProgramFiles can record a failure that does not end SetUp, so HasFailure stops here
    // before the translation files are copied into the program's translations folder.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        paths = installProgramFiles(dir.path());
        if (HasFailure()) return;
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("translations")));
        for (const char* name : {"brevant_it.qm", "brevant_en.qm"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(BREVANT_DIST_DIR "/translations/") + QLatin1String(name),
                                    Translations::translationsFolder(paths) + QLatin1String(name)))
                << name;
    }

    // Builds a desktop with only LANG set, for example "it_IT.UTF-8", and replaces the
    // Translations object, which picks the window's language from it. The old object is destroyed
    // by the unique_ptr.
    void speak(const char* language) {
        QProcessEnvironment desktop;
        desktop.insert(QStringLiteral("LANG"), QLatin1String(language) + QStringLiteral(".UTF-8"));
        translations = std::make_unique<Translations>(paths, desktop);
    }

    // Holds the installed program folder and its translations for the test's whole life.
    QTemporaryDir dir;
    AppPaths paths;
    std::unique_ptr<Translations> translations;
    // Records what the view asks of the platform. The file manager test reads its `calls`.
    ScriptedPlatformUi ui;
};

// Builds `count` missing pictures M1 to Mn, each with a backslash in its picture path and the
// folder /img/foto.
QList<MissingPicture> missing(int count) {
    QList<MissingPicture> out;
    for (int i = 1; i <= count; ++i)
        out << MissingPicture{QStringLiteral("M%1, AU, 750, ").arg(i), QStringLiteral("foto\\m%1.jpg").arg(i),
                              QStringLiteral("/img/foto")};
    return out;
}

struct SentenceCase {
    const char* language; // the desktop's, which the window follows
    int n;                // every count of the report
    qint64 bytes;
    const char* models;
    const char* pictures;
    const char* variants;
    const char* time;
    const char* catalogue;
    // An empty caption means the list and its Copy button must be hidden.
    const char* missingCaption; // empty: no list shown
};

// Used by gtest to print a case in failure messages, showing only its language and count.
void PrintTo(const SentenceCase& c, std::ostream* os) { *os << c.language << ", " << c.n; }

class RunReportSentences : public RunReportViewTest, public ::testing::WithParamInterface<SentenceCase> {};

TEST_P(RunReportSentences, SpeakTheWindowsLanguageWithItsPluralsAndTheLocalesDigits) {
    const SentenceCase& c = GetParam();
    speak(c.language);
    RunReportView view(ui);
    // The figures follow this locale, for example 1.234 in Italian against 1,234 in English, while
    // the words follow the language set by speak.
    view.setLocale(QLocale(QLatin1String(c.language)));
    RunReport r;
    r.modelsInserted = r.modelsUpdated = r.modelsSkipped = c.n;
    // Stored minus reused is what the sentences call prepared: with n = 1234, 2468 - 1234 gives
    // 1.234 prepared.
    r.picturesStored = 2 * c.n;
    r.picturesReused = c.n;
    r.picturesMissing = missing(c.n);
    for (int i = 0; i < c.n; ++i) r.picturesRefused << QStringLiteral("/img/bad%1.jpg").arg(i);
    r.variantsImported = r.variantLinesRefused = c.n;
    // One second per count: 1234 s is shown as 20 min 34 s, and 0 s still reads "0 s".
    r.elapsedMs = c.n * 1000;
    r.catalogueBytes = c.bytes;
    view.setReport(r, QStringLiteral("/shop/SendToDevice/Quarzel.sqlite"));

    // The summary label is one sentence per line. Models come first, pictures second and time
    // last, and the variants sentence may be anywhere between.
    const QStringList lines = view.findChild<QLabel*>(QStringLiteral("summary"))->text().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), QString::fromUtf8(c.models));
    EXPECT_EQ(lines.value(1), QString::fromUtf8(c.pictures));
    EXPECT_EQ(lines.filter(QString::fromUtf8(c.variants)).size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines.last(), QString::fromUtf8(c.time));
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("catalogue"))->text(), QString::fromUtf8(c.catalogue));
    // The view's whole text must end with the catalogue sentence.
    EXPECT_TRUE(view.text().endsWith(QString::fromUtf8(c.catalogue)));
    // Tests for an empty C string.
    if (*c.missingCaption == 0) {
        EXPECT_FALSE(view.missingList()->isVisibleTo(&view));
        EXPECT_FALSE(view.copyButton()->isVisibleTo(&view));
    } else {
        EXPECT_TRUE(view.missingList()->isVisibleTo(&view));
        EXPECT_TRUE(view.copyButton()->isVisibleTo(&view));
        EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("missingCaption"))->text(), QString::fromUtf8(c.missingCaption));
        // One row per missing picture.
        EXPECT_EQ(view.missingList()->model()->rowCount(), c.n);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunReportSentences,
    ::testing::Values(
        SentenceCase{"it_IT", 0, 0, "0 articoli inseriti, 0 aggiornati e 0 saltati.",
                     "0 immagini preparate, 0 riutilizzate dal catalogo precedente, 0 mancanti e 0 scartate.",
                     "0 varianti importate e 0 righe delle varianti scartate.", "La creazione ha richiesto 0 s.",
                     "Il catalogo \"/shop/SendToDevice/Quarzel.sqlite\" occupa 0 byte (0,0 MB).", ""},
        SentenceCase{"it_IT", 1, 1, "1 articolo inserito, 1 aggiornato e 1 saltato.",
                     "1 immagine preparata, 1 riutilizzata dal catalogo precedente, 1 mancante e 1 scartata.",
                     "1 variante importata e 1 riga delle varianti scartata.", "La creazione ha richiesto 1 s.",
                     "Il catalogo \"/shop/SendToDevice/Quarzel.sqlite\" occupa 1 byte (0,0 MB).",
                     "1 immagine non trovata. Mettila nella cartella indicata, oppure correggine il percorso nel file "
                     "degli articoli, poi crea di nuovo il catalogo:"},
        SentenceCase{"it_IT", 1234, 937984, "1.234 articoli inseriti, 1.234 aggiornati e 1.234 saltati.",
                     "1.234 immagini preparate, 1.234 riutilizzate dal catalogo precedente, 1.234 mancanti e 1.234 "
                     "scartate.",
                     "1.234 varianti importate e 1.234 righe delle varianti scartate.",
                     "La creazione ha richiesto 20 min 34 s.",
                     "Il catalogo \"/shop/SendToDevice/Quarzel.sqlite\" occupa 937.984 byte (0,9 MB).",
                     "1.234 immagini non trovate. Metti ciascuna nella cartella indicata, oppure correggine il "
                     "percorso nel file degli articoli, poi crea di nuovo il catalogo:"},
        SentenceCase{"en_US", 0, 0, "0 models inserted, 0 updated and 0 skipped.",
                     "0 pictures prepared, 0 reused from the previous catalogue, 0 missing and 0 refused.",
                     "0 variants imported and 0 lines of the variants refused.", "The run took 0 s.",
                     "The catalogue \"/shop/SendToDevice/Quarzel.sqlite\" takes 0 bytes (0.0 MB).", ""},
        SentenceCase{"en_US", 1, 1, "1 model inserted, 1 updated and 1 skipped.",
                     "1 picture prepared, 1 reused from the previous catalogue, 1 missing and 1 refused.",
                     "1 variant imported and 1 line of the variants refused.", "The run took 1 s.",
                     "The catalogue \"/shop/SendToDevice/Quarzel.sqlite\" takes 1 byte (0.0 MB).",
                     "1 picture not found. Put it in the folder shown, or correct its path in the models file, then "
                     "create the catalogue again:"},
        SentenceCase{"en_US", 1234, 937984, "1,234 models inserted, 1,234 updated and 1,234 skipped.",
                     "1,234 pictures prepared, 1,234 reused from the previous catalogue, 1,234 missing and 1,234 "
                     "refused.",
                     "1,234 variants imported and 1,234 lines of the variants refused.", "The run took 20 min 34 s.",
                     "The catalogue \"/shop/SendToDevice/Quarzel.sqlite\" takes 937,984 bytes (0.9 MB).",
                     "1,234 pictures not found. Put each in the folder shown, or correct its path in the models file, "
                     "then create the catalogue again:"}),
    [](const ::testing::TestParamInfo<SentenceCase>& info) {
        // Case names take the language's first two letters and the count, for example "it1234".
        return std::string(info.param.language).substr(0, 2) + std::to_string(info.param.n);
    });

TEST_F(RunReportViewTest, TheButtonShowsTheCatalogueInTheFileManager) {
    RunReportView view(ui);
    RunReport r;
    r.catalogueBytes = 2048;
    const QString catalogue = dir.filePath(QStringLiteral("SendToDevice/Quarzel.sqlite"));
    view.setReport(r, catalogue);
    // The label shows the path with native separators, but the file manager call below gets it as
    // given.
    EXPECT_TRUE(view.findChild<QLabel*>(QStringLiteral("catalogue"))->text().contains(QDir::toNativeSeparators(catalogue)));
    ASSERT_FALSE(view.showCatalogueButton()->isHidden());
    view.showCatalogueButton()->click();
    EXPECT_EQ(ui.calls, QStringList{QStringLiteral("showInFileManager: ") + catalogue});

    // A run that replaced nothing has no catalogue of its own to show.
    r.catalogueBytes = -1;
    view.setReport(r, catalogue);
    EXPECT_TRUE(view.showCatalogueButton()->isHidden());
}

TEST_F(RunReportViewTest, CopyPutsModelPictureAndFolderOnTheClipboardWithTheUsersListSeparator) {
    struct Case {
        const char* language;
        const char* copied;
    };
    // The separator is ';' for Italian and ',' for English. Every field is quoted, quotes inside
    // are doubled, and each line ends in CRLF.
    const Case cases[] = {
        {"it_IT", "\"Articolo\";\"Immagine\";\"Cartella in cui è stata cercata\"\r\n"
                  "\"D\"\"ORO;1, AU, 18,5, \";\"foto\\oro.jpg\";\"/img/foto\"\r\n"
                  "\"M2, AG, 925, ROSSO\";\"m2.jpg\";\"/img\"\r\n"},
        {"en_US", "\"Model\",\"Picture\",\"Folder searched\"\r\n"
                  "\"D\"\"ORO;1, AU, 18,5, \",\"foto\\oro.jpg\",\"/img/foto\"\r\n"
                  "\"M2, AG, 925, ROSSO\",\"m2.jpg\",\"/img\"\r\n"},
    };
    RunReport r;
    // The first model holds a quote, a semicolon and commas, so quoting must keep either separator
    // inside the field.
    r.picturesMissing = {{QStringLiteral("D\"ORO;1, AU, 18,5, "), QStringLiteral("foto\\oro.jpg"), QStringLiteral("/img/foto")},
                         {QStringLiteral("M2, AG, 925, ROSSO"), QStringLiteral("m2.jpg"), QStringLiteral("/img")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        speak(c.language);
        RunReportView view(ui);
        view.setLocale(QLocale(QLatin1String(c.language)));
        view.setReport(r, QStringLiteral("/shop/SendToDevice/Quarzel.sqlite"));
        const QAbstractItemModel* list = view.missingList()->model();
        ASSERT_EQ(list->rowCount(), 2);
        // The table shows the model as is and the picture path with its backslash, and only the
        // folder is turned to native separators.
        EXPECT_EQ(list->index(0, 0).data().toString(), r.picturesMissing[0].model);
        EXPECT_EQ(list->index(0, 1).data().toString(), QStringLiteral("foto\\oro.jpg"));
        EXPECT_EQ(list->index(1, 2).data().toString(), QDir::toNativeSeparators(QStringLiteral("/img")));

        // Cleared so a copy left by the previous language cannot satisfy this one.
        QApplication::clipboard()->clear();
        ASSERT_TRUE(view.copyButton()->isVisibleTo(&view));
        view.copyButton()->click();
        const QMimeData* copied = QApplication::clipboard()->mimeData();
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(copied->text(), QString::fromUtf8(c.copied));
        // Besides the text, the clipboard carries an HTML table with one cell per field.
        EXPECT_TRUE(copied->html().contains(QStringLiteral("<td>M2, AG, 925, ROSSO</td><td>m2.jpg</td><td>/img</td>")))
            << copied->html().toStdString();
    }
}

// Twelve refused pictures: the text names the first ten and counts the other two, while the
// button's text lists all twelve, one per line.
TEST_F(RunReportViewTest, NamesTheFirstPicturesThatCouldNotBeReadAndListsThemAllBehindTheButton) {
    RunReportView view(ui);
    // With no report set yet there is nothing to list, so the button starts hidden.
    EXPECT_TRUE(view.allPicturesButton()->isHidden()) << "no pictures to list";
    RunReport r;
    for (int i = 1; i <= 12; ++i) r.picturesRefused << QStringLiteral("/img/bad%1.jpg").arg(i);
    view.setReport(r);
    EXPECT_FALSE(view.allPicturesButton()->isHidden());
    EXPECT_TRUE(view.text().contains(QStringLiteral("/img/bad10.jpg and 2 more."))) << view.text().toStdString();
    EXPECT_FALSE(view.text().contains(QStringLiteral("/img/bad11.jpg")));
    const QStringList all = view.allPicturesText().split(QLatin1Char('\n'));
    EXPECT_EQ(all.size(), 12);
    EXPECT_EQ(all.back(), QStringLiteral("/img/bad12.jpg"));
}

} // namespace
} // namespace brevant::test
