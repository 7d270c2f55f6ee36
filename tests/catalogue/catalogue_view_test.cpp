// The read-only look inside a catalogue: its categories with the counts it stores, a
// card's values against the catalogue's own row, the stored picture decoded, the
// general settings and splash screens; the file never written (bytes and time), opened
// "mode=ro" whatever its name holds, and let go once the view closes; Esc closes it and
// the arrow keys move between cards.
#include "catalogue/CatalogueReader.h"
#include "catalogue/FinishingSteps.h"
#include "catalogue/widgets/CatalogueView.h"
#include "generation_fixture.h"

#include <QApplication>
#include <QDirIterator>
#include <QLabel>
#include <QListView>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <sqlite3.h>

using namespace brevant;
using namespace brevant::test;

namespace {

// Before each test the generation fixture builds one catalogue with three models in two
// categories, so the tests can compare what the view shows with rows read straight from the file.
class CatalogueViewTest : public GenerationFixture {
protected:
    void SetUp() override {
        GenerationFixture::SetUp();
        // A1 gets the stored picture and every price, currency, cost and metal field, so each card
        // field has a stored value to compare against; A2 is left with no picture.
        writePicture(QStringLiteral("ring.jpg"), 800, 600);
        ModelRow a = model(QStringLiteral("A1"), QStringLiteral("ring.jpg"));
        a.setNumber(Field::COMM_PREZZO_1, 1234.5);
        a.setText(Field::ID_ANB_MONETE_1, QStringLiteral("USD"));
        a.setText(Field::SIMBOLO_1, QStringLiteral("$"));
        a.setNumber(Field::COSTO, 99.9);
        a.setText(Field::DESCRIZIONE_METALLO, QStringLiteral("Oro giallo"));
        add(a);
        add(model(QStringLiteral("A2")));
        // B1 is moved to another family, so choosing Rings later must list only A1 and A2, the two
        // cards the tests expect.
        ModelRow b = model(QStringLiteral("B1"));
        b.setText(Field::ID_ANB_ART_FAMIGL, QStringLiteral("F2"));
        b.setText(Field::DESCRIZIONE_FAMIGLIA, QStringLiteral("Chains"));
        add(b);
        GenerationInputs in = inputs();
        // A home page, a logo and only the horizontal splash are set, so the general settings,
        // logo and first splash have something to show while the third splash slot stays empty.
        in.homePage = QStringLiteral("https://shop.example/negozio");
        in.logoFile = writePicture(QStringLiteral("logo.png"), 120, 60, "PNG");
        in.splashScreenHorizontal = writePicture(QStringLiteral("splash.jpg"), 1024, 768);
        const GenerationOutcome outcome = runWith(in);
        // Stops the test here with the generator's message, rather than letting later checks fail
        // on a missing catalogue.
        ASSERT_TRUE(outcome.errorMessage.isEmpty()) << outcome.errorMessage.toStdString();
        catalogue = paths.catalogueDatabasePath();
    }

    /// One column of the catalogue's own row of model A1, as SQLite reads it.
    QVariant storedValue(const char* column) {
        // The column is pasted into the SQL text, so callers may also pass an expression such as
        // length(IMMAGINE_BLOB); no matching row gives an empty QVariant.
        const QueryRows rows = query(QStringLiteral("SELECT %1 FROM ANT_ART_PAD_FIG WHERE ARTICOLO = 'A1'").arg(QLatin1String(column)));
        return rows.rows.empty() ? QVariant() : rows.rows.front().front();
    }

    QString catalogue;
};

TEST_F(CatalogueViewTest, ShowsTheStoredCategoriesCardsAndSettingsWithoutChangingTheFile) {
    // Hash and modification time are taken before the view opens the file and checked after it is
    // destroyed, so any write, even one that leaves the bytes the same, fails the test.
    const QByteArray before = fileHash(catalogue);
    const QDateTime modified = QFileInfo(catalogue).lastModified();
    {
        CatalogueView view(catalogue);
        QString error;
        ASSERT_TRUE(view.open(&error)) << error.toStdString();
        EXPECT_TRUE(view.isFileOpen());
        // The summary only has to contain "3", the number of models written in SetUp.
        EXPECT_TRUE(view.findChild<QLabel*>(QStringLiteral("summary"))->text().contains(QLatin1String("3")));

        // The categories as ANT_ART_FGS holds them, with its counters.
        const QueryRows fgs = query(QStringLiteral("SELECT DESCRIZIONE_FAMIGLIA, COUNTER FROM ANT_ART_FGS ORDER BY rowid"));
        QTreeWidget* categories = view.categories();
        ASSERT_EQ(categories->topLevelItemCount(), int(fgs.rows.size()));
        for (int i = 0; i < categories->topLevelItemCount(); ++i) {
            EXPECT_EQ(categories->topLevelItem(i)->text(0), fgs.rows[size_t(i)][0].toString());
            // Column 3 shows the stored COUNTER formatted in the current locale, so the expected
            // text is built the same way rather than as a plain number.
            EXPECT_EQ(categories->topLevelItem(i)->text(3), QLocale().toString(fgs.rows[size_t(i)][1].toLongLong()));
        }
        // Stays -1 when no category is named Rings, which the assertion below turns into a
        // failure.
        int rings = -1;
        for (int i = 0; i < categories->topLevelItemCount(); ++i)
            if (categories->topLevelItem(i)->text(0) == QLatin1String("Rings")) rings = i;
        ASSERT_GE(rings, 0);
        // Making a category current is what fills the card model with that category's models.
        categories->setCurrentItem(categories->topLevelItem(rings));
        CatalogueCardModel* cards = view.cardModel();
        ASSERT_EQ(cards->rowCount(), 2);

        // One card against the catalogue's own row.
        const CatalogueModel* m = cards->modelAt(0);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->articolo, QStringLiteral("A1"));
        // Each field is checked against the catalogue's own row, not against the fixture's inputs,
        // so any conversion made while generating does not hide a mismatch.
        EXPECT_EQ(m->metalId, storedValue("ID_ANB_ART_METALLI").toString());
        EXPECT_EQ(m->titolo, storedValue("TITOLO").toString());
        EXPECT_EQ(m->colourId, storedValue("ID_ANB_ART_COLORI").toString());
        EXPECT_EQ(m->description, storedValue("DESCRIZIONE_ARTICOLO").toString());
        EXPECT_EQ(m->metal, storedValue("DESCRIZIONE_METALLO").toString());
        ASSERT_TRUE(m->prices[0].value.has_value());
        EXPECT_DOUBLE_EQ(*m->prices[0].value, storedValue("COMM_PREZZO_1").toDouble());
        EXPECT_EQ(m->prices[0].currencyCode, storedValue("ID_ANB_MONETE_1").toString());
        EXPECT_EQ(m->prices[0].symbol, storedValue("SIMBOLO_1").toString());
        EXPECT_DOUBLE_EQ(m->cost.value.value_or(-1), storedValue("COSTO").toDouble());
        EXPECT_EQ(m->cost.currencyCode, storedValue("ID_ANB_MONETE_C").toString());
        EXPECT_EQ(m->pictureBytes, storedValue("length(IMMAGINE_BLOB)").toLongLong());
        const QString text = cards->index(0).data().toString();
        // The card text carries the first price with two decimals in the current locale, e.g.
        // 1234.5 shown with the locale's separators and ",50" or ".50".
        EXPECT_TRUE(text.contains(QLocale().toString(*m->prices[0].value, 'f', 2))) << text.toStdString();
        EXPECT_TRUE(text.contains(m->prices[0].symbol)) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("Oro giallo"))) << text.toStdString();

        // The stored picture comes decoded from the view's own thread; A2 has none.
        EXPECT_TRUE(cards->index(0).data(CatalogueCardModel::PictureWaitingRole).toBool());
        // The picture is decoded away from the caller, so the card first reports it is waiting and
        // the test polls for up to 5000 ms until an image arrives.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !cards->index(0).data(CatalogueCardModel::PictureRole).value<QImage>().isNull(); }, 5000));
        const QImage picture = cards->index(0).data(CatalogueCardModel::PictureRole).value<QImage>();
        EXPECT_LE(picture.width(), CatalogueCardModel::pictureBox().width());
        // A2 has no stored picture, so its card never reports waiting.
        EXPECT_FALSE(cards->index(1).data(CatalogueCardModel::PictureWaitingRole).toBool());

        // General settings and the splash screens beside the catalogue.
        const QString general = view.findChild<QLabel*>(QStringLiteral("generalSettings"))->text();
        EXPECT_TRUE(general.contains(QLatin1String("https://shop.example/negozio"))) << general.toStdString();
        // The logo and splash pictures load in the background too, hence the polling.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view.findChild<QLabel*>(QStringLiteral("logo"))->pixmap().isNull(); }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view.findChild<QLabel*>(QStringLiteral("splashPicture1"))->pixmap().isNull(); }, 5000));
        EXPECT_TRUE(view.findChild<QLabel*>(QStringLiteral("splashCaption1"))->text().startsWith(QLatin1String(kSplashLandscapeUpright)));
        // Only the horizontal splash was given, so the third slot has no pixmap.
        EXPECT_TRUE(view.findChild<QLabel*>(QStringLiteral("splashPicture3"))->pixmap().isNull());

        // Open descriptors above zero while open and zero after reject show that closing the
        // dialog, not destroying it, lets the file go.
        EXPECT_GT(openDescriptorsOf(catalogue), 0);
        view.reject();
        EXPECT_FALSE(view.isFileOpen());
        EXPECT_EQ(openDescriptorsOf(catalogue), 0);
    }
    EXPECT_EQ(fileHash(catalogue), before);
    EXPECT_EQ(QFileInfo(catalogue).lastModified(), modified);
    EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(QLatin1Char(' ')).toStdString();
}

TEST_F(CatalogueViewTest, EscClosesTheViewAndTheArrowsMoveBetweenCards) {
    CatalogueView view(catalogue);
    ASSERT_TRUE(view.open(nullptr));
    view.show();
    QTreeWidget* categories = view.categories();
    // Opening makes the first category current.
    ASSERT_EQ(categories->currentItem(), categories->topLevelItem(0));
    // Down and Up choose the category; its cards follow.
    for (int i = 0; i < categories->topLevelItemCount() && categories->currentItem()->text(0) != QLatin1String("Rings"); ++i)
        QTest::keyClick(categories, Qt::Key_Down);
    // The loop above presses Down at most once per category until Rings is current.
    ASSERT_EQ(categories->currentItem()->text(0), QStringLiteral("Rings"));
    ASSERT_EQ(view.cardModel()->rowCount(), 2);
    QListView* cards = view.cards();
    EXPECT_EQ(cards->currentIndex().row(), 0);
    // Right and Left step one card at a time through the two cards of Rings.
    QTest::keyClick(cards, Qt::Key_Right);
    EXPECT_EQ(cards->currentIndex().row(), 1);
    EXPECT_EQ(view.cardModel()->modelAt(cards->currentIndex().row())->articolo, QStringLiteral("A2"));
    QTest::keyClick(cards, Qt::Key_Left);
    EXPECT_EQ(cards->currentIndex().row(), 0);
    // Escape pressed in the card list closes the whole view and releases the file as reject does.
    QTest::keyClick(cards, Qt::Key_Escape);
    EXPECT_FALSE(view.isVisible());
    EXPECT_FALSE(view.isFileOpen());
    EXPECT_EQ(openDescriptorsOf(catalogue), 0);
}

TEST(CatalogueReaderTest, OpensReadOnlyWhateverTheNameHoldsAndNeverCreatesAFile) {
    QTemporaryDir dir;
    // The name holds a space, '#', '?', "%25" and a non-ASCII letter, all of which carry meaning
    // inside a URI.
    const QString odd = dir.filePath(QStringLiteral("a b#c?d%25e è.sqlite"));
    {
        sqlite3* db = nullptr;
        // A bare database with only the models table and no categories table, so the reader must
        // give one model and an empty category list.
        ASSERT_EQ(sqlite3_open(odd.toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE ANT_ART_PAD_FIG (ARTICOLO TEXT); INSERT INTO ANT_ART_PAD_FIG VALUES ('X')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const QByteArray before = fileHash(odd);
    CatalogueReader reader;
    QString error;
    ASSERT_TRUE(reader.open(odd, &error)) << error.toStdString();
    EXPECT_EQ(reader.modelCount(), 1);
    EXPECT_TRUE(reader.categories().empty());
    reader.close();
    EXPECT_EQ(fileHash(odd), before);
    // One file left in the folder shows no journal or other side file was made.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);

    const QString missing = dir.filePath(QStringLiteral("missing.sqlite"));
    // A missing file fails to open and must not be created by the attempt.
    EXPECT_FALSE(reader.open(missing, &error));
    EXPECT_FALSE(QFileInfo::exists(missing));
    const QString text = dir.filePath(QStringLiteral("notes.sqlite"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A text file with a database name has no valid header, so opening fails and the reader is
        // left closed.
        f.write("these are no pages of a database, only a few words of text\n");
    }
    EXPECT_FALSE(reader.open(text, &error));
    EXPECT_FALSE(reader.isOpen());
    // Read-only access rests on "mode=ro"; "immutable" is not used, since it would tell SQLite the
    // file can never change while another process might be writing it.
    EXPECT_TRUE(CatalogueReader::readOnlyUri(odd).endsWith("?mode=ro"));
    EXPECT_FALSE(CatalogueReader::readOnlyUri(odd).contains("immutable"));
}

} // namespace
