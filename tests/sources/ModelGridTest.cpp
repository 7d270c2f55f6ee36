// The model grid and the model preview over a loaded table.
#include "sources/CsvModelLoader.h"
#include "sources/ModelPicture.h"
#include "sources/ModelTable.h"
#include "sources/widgets/ModelGridModel.h"
#include "sources/widgets/ModelGridView.h"
#include "sources/widgets/ModelImageView.h"
#include "sources/widgets/ModelPreview.h"
#include "support/Fakes.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLocale>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace brevant;
using brevant::test::RecordingFeedback;
using brevant::test::ScriptedPlatformUi;

namespace {

// Fills the four key fields that ModelTable::append refuses to store without, plus family "1".
// PATH_RELATIVA is set only when a path is passed, so the default leaves it null rather than
// empty.
ModelRow model(const QString& articolo, const QString& path = QString()) {
    ModelRow r;
    r.setText(Field::ARTICOLO, articolo);
    r.setText(Field::ID_ANB_ART_METALLI, QStringLiteral("AU"));
    r.setNumber(Field::TITOLO, 750);
    r.setText(Field::ID_ANB_ART_COLORI, QStringLiteral("RO"));
    r.setText(Field::ID_ANB_ART_FAMIGL, QStringLiteral("1"));
    if (!path.isNull()) r.setText(Field::PATH_RELATIVA, path);
    return r;
}

class ModelGridTest : public ::testing::Test {
protected:
    // Loads the models.csv fixture into the fixture's table with the comma regional settings. The
    // ASSERT_TRUE inside this void helper returns only from the helper, so a failed load lets the
    // calling test go on against an empty table.
    void loadFixture() {
        RecordingFeedback feedback;
        ScriptedPlatformUi ui;
        CsvModelLoader loader(table, feedback, ui);
        CsvLoadOptions options;
        options.regional = RegionalSettings::comma();
        ASSERT_TRUE(loader.load(QStringLiteral(BREVANT_TEST_DATA_DIR "/csv/models.csv"), options).completed);
    }
    // Returns the display text of one field's column for the rows the model reports now. After a
    // chunked fetch that is only the rows handed out so far, not the whole table.
    QStringList column(const ModelGridModel& m, Field f) {
        QStringList out;
        const int c = ModelGridModel::columnOf(f);
        for (int r = 0; r < m.rowCount(); ++r) out << m.data(m.index(r, c)).toString();
        return out;
    }
    // Each test gets a fresh table. The models and views in the test bodies hold its address, and
    // they are destroyed before the fixture, so the table outlives them.
    ModelTable table;
};

TEST_F(ModelGridTest, ShowsTheSortedModelsUnderTheirCaptions) {
    loadFixture();
    ModelGridModel m;
    // A model with no table reports zero rows.
    EXPECT_EQ(m.rowCount(), 0) << "nothing before the grid is pointed at a table";
    m.setTable(&table);
    const QStringList captions = {
        "Model", "Met.", "Title", "Colour", "Mod. Descr.", "Met. Descr.", "Barcode", "M.U.", "Base Meas.",
        "Gross Weight", "Price 1", "Price 2", "Price 3", "Currency", "C.U.", "Creation Date", "Image Path",
        "Family", "Group", "Subgroup", "Attribute 1", "Attribute 2", "Family Descr.", "Group Descr.",
        "Subgroup Descr.", "Attribute 1 Descr.", "Attribute 2 Descr.", "Mask", "Mask Descr.", "Pixel Width",
        "Pixel Height", "Resolution", "Width", "Height", "Itemsort", "File Path Video", "Animation"};
    QStringList got;
    for (int c = 0; c < m.columnCount(); ++c) got << m.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(got, captions);
    // The order "ab200" before "BR300" shows that the sort ignores case. The two ZR100 rows are
    // separate models that differ in other key fields.
    EXPECT_EQ(column(m, Field::ARTICOLO), (QStringList{"ab200", "BR300", "OR750", "ZR100", "ZR100"}));
    // Numbers are shown the user's way: 750,00 on an Italian desktop.
    const QString point = QLocale().decimalPoint();
    // TITOLO is shown with two decimals and the current locale's decimal point. The expected
    // strings are built from QLocale() so the test passes on any desktop.
    EXPECT_EQ(column(m, Field::TITOLO),
              (QStringList{"750" + point + "00", "18" + point + "00", "0" + point + "00", "750" + point + "00",
                           "750" + point + "00"}));
    // Itemsort text is shown as stored, leading zeros included. The ZR100 rows show 0005 before
    // 0001, so the grid is not ordered by itemsort.
    EXPECT_EQ(column(m, Field::ITEMSORT), (QStringList{"", "", "", "0005", "0001"}));
    // Row 0 differs in background from row 1 but matches row 2, which fits alternating shading.
    EXPECT_NE(m.data(m.index(0, 0), Qt::BackgroundRole), m.data(m.index(1, 0), Qt::BackgroundRole));
    EXPECT_EQ(m.data(m.index(0, 0), Qt::BackgroundRole), m.data(m.index(2, 0), Qt::BackgroundRole));
}

// A caption cut in the middle ("Jnità di calcolo") names no column: each one starts wide
// enough for its caption, and Tab leaves the grid rather than walk its cells.
TEST(ModelGridView, CaptionsStartWholeAndTabLeaves) {
    ModelGridView grid;
    // The header draws captions in bold, so widths are measured with a bold copy of the header
    // font.
    QFont bold = grid.horizontalHeader()->font();
    bold.setBold(true);
    const QFontMetrics captions(bold);
    for (int c = 0; c < grid.model()->columnCount(); ++c) {
        // Hidden columns are skipped because their width need not fit the caption.
        if (grid.isColumnHidden(c)) continue;
        const QString caption = grid.model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(grid.columnWidth(c), captions.horizontalAdvance(caption)) << caption.toStdString();
    }
    EXPECT_FALSE(grid.tabKeyNavigation());
}

TEST_F(ModelGridTest, EditsOnlyThreeColumnsAndOnlyWhileTheTableAcceptsChanges) {
    loadFixture();
    ModelGridModel m;
    m.setTable(&table);
    // Collects the captions of the columns whose row-0 flags include ItemIsEditable.
    const auto editable = [&] {
        QStringList out;
        for (int c = 0; c < m.columnCount(); ++c)
            if (m.flags(m.index(0, c)) & Qt::ItemIsEditable) out << m.headerData(c, Qt::Horizontal).toString();
        return out;
    };
    const int itemsort = ModelGridModel::columnOf(Field::ITEMSORT);
    // A CSV load leaves the table read-only, so every column is closed and setData returns false.
    EXPECT_EQ(editable(), QStringList()) << "a CSV load leaves the table read-only";
    EXPECT_FALSE(m.setData(m.index(0, itemsort), QStringLiteral("X")));

    // Once the table accepts changes, exactly the three trailing columns become editable.
    table.setReadOnly(false);
    EXPECT_EQ(editable(), (QStringList{"Itemsort", "File Path Video", "Animation"}));
    QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&m, &QAbstractItemModel::dataChanged);
    // An itemsort edit must not touch the category data. The triple count is kept and compared
    // afterwards, and the edited row's category key must still equal the stored row's.
    const int triplesBefore = int(table.triples().rows().size());
    ASSERT_TRUE(m.setData(m.index(1, itemsort), QStringLiteral("0042")));
    EXPECT_EQ(m.data(m.index(1, itemsort)).toString(), QStringLiteral("0042"));
    EXPECT_EQ(table.visibleRow(1).text(Field::ITEMSORT), QStringLiteral("0042"));
    EXPECT_EQ(table.visibleRow(1).text(Field::CHIAVE_CATEGORIA), table.row(1).text(Field::CHIAVE_CATEGORIA));
    EXPECT_EQ(int(table.triples().rows().size()), triplesBefore);
    // A single dataChanged and no modelReset means an attached view keeps its current row and
    // scroll position.
    EXPECT_EQ(resets.count(), 0) << "an edit keeps the view's place";
    EXPECT_EQ(changes.count(), 1);
    // Column 0 holds the model code and stays closed even while the table accepts changes.
    EXPECT_FALSE(m.setData(m.index(1, 0), QStringLiteral("NEW"))) << "the model code is never editable";
}

TEST_F(ModelGridTest, HandsOutRowsInChunksAsTheViewScrolls) {
    // arg(i, 4, 10, '0') pads to four digits, for example 7 becomes "M0007". Text order therefore
    // matches i, and row 999 reads "M0999".
    for (int i = 0; i < 1000; ++i) table.append(model(QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0'))));
    ModelGridModel m;
    m.setTable(&table);
    EXPECT_EQ(m.totalRows(), 1000);
    // Only the first kFetchChunk rows are exposed at first, while totalRows already reports all
    // 1000.
    EXPECT_EQ(m.rowCount(), ModelGridModel::kFetchChunk);
    EXPECT_TRUE(m.canFetchMore(QModelIndex()));
    m.fetchMore(QModelIndex());
    EXPECT_EQ(m.rowCount(), 2 * ModelGridModel::kFetchChunk);
    // Asking for more rows than exist stops at the table's 1000 rows, and nothing remains to
    // fetch.
    m.fetchUpTo(5000);
    EXPECT_EQ(m.rowCount(), 1000);
    EXPECT_FALSE(m.canFetchMore(QModelIndex()));
    EXPECT_EQ(m.data(m.index(999, 0)).toString(), QStringLiteral("M0999"));
}

TEST_F(ModelGridTest, ReadsNoRowWhileTheTableIsBeingRefilled) {
    loadFixture();
    ModelGridModel m;
    m.setTable(&table);
    QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
    // Inside an update, rows that have not changed can still be read.
    table.beginUpdate();
    EXPECT_EQ(m.data(m.index(4, 0)).toString(), QStringLiteral("ZR100")) << "unchanged rows still show";
    // The model is not reset until endUpdate, so it still reports 5 rows. Indexes no longer backed
    // by a row return an empty QVariant and modelAt gives nullptr instead of reading past the
    // table.
    table.clear();
    // A repaint in the middle of a load asks for rows that are gone.
    EXPECT_EQ(m.rowCount(), 5);
    EXPECT_EQ(m.data(m.index(4, 0)), QVariant());
    EXPECT_EQ(m.modelAt(4), nullptr);
    table.append(model(QStringLiteral("ONLY")));
    // The outermost endUpdate brings one reset, after which the model shows the refilled content.
    table.endUpdate();
    EXPECT_EQ(column(m, Field::ARTICOLO), QStringList{"ONLY"});
    EXPECT_EQ(resets.count(), 1);
}

TEST_F(ModelGridTest, AnUpdateThatChangesNothingKeepsTheCurrentRow) {
    loadFixture();
    ModelGridView view;
    view.setTable(&table);
    view.setCurrentRow(3);
    // An update that changes nothing brings no reset (compare TellsListenersAtTheEndOfAnUpdate),
    // so the current row is not lost.
    table.beginUpdate();   // as a generation run does while it reads the models
    table.endUpdate();
    EXPECT_EQ(view.currentRow(), 3);
}

TEST_F(ModelGridTest, FindsRowsByPrefixWithoutRegardToCase) {
    loadFixture();
    ModelGridModel m;
    m.setTable(&table);
    // start is the row the search begins at and found is the expected row, or -1 when nothing
    // matches. "ZR1" from 4 finds row 4, so the start row itself is tested. "AB" from 2 wraps
    // round to row 0. "18" on TITOLO matches the shown "18,00" of row 1.
    struct Case {
        Field field;
        const char* prefix;
        int start;
        int found;
    } const cases[] = {
        {Field::ARTICOLO, "zr", 0, 3},
        {Field::ARTICOLO, "ZR1", 4, 4},
        {Field::ARTICOLO, "AB", 2, 0},   // wraps round
        {Field::ARTICOLO, "x", 0, -1},
        {Field::DESCRIZIONE_ARTICOLO, "l'a", 0, 0},
        {Field::TITOLO, "18", 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.findPrefix(ModelGridModel::columnOf(c.field), QString::fromUtf8(c.prefix), c.start), c.found)
            << c.prefix;
}

TEST_F(ModelGridTest, ViewSearchesAsTheUserTypesAndChoosesColumns) {
    loadFixture();
    ModelGridView view;
    view.setTable(&table);
    // The view is shown so the typed key events reach it.
    view.resize(800, 300);
    view.show();
    // The video and animation columns start hidden.
    EXPECT_TRUE(view.isColumnHidden(ModelGridModel::columnOf(Field::FILE_PATH_VIDEO)));
    EXPECT_TRUE(view.isColumnHidden(ModelGridModel::columnOf(Field::ANIMAZIONE)));
    EXPECT_EQ(view.currentRow(), 0);

    // Typed keys build the search text and move to the first match of the ARTICOLO column, here
    // row 2, "OR750".
    QTest::keyClicks(&view, QStringLiteral("or"));
    EXPECT_EQ(view.currentRow(), 2);
    EXPECT_EQ(view.searchText(), QStringLiteral("or"));
    // "orq" matches no row, so the key is dropped and both the search text and the current row
    // stay.
    QTest::keyClicks(&view, QStringLiteral("q"));
    EXPECT_EQ(view.currentRow(), 2) << "a key that matches nothing is not taken";
    EXPECT_EQ(view.searchText(), QStringLiteral("or"));

    // The chooser has no parent, so the test owns it and the unique_ptr deletes it.
    std::unique_ptr<QMenu> chooser(view.createColumnChooser(nullptr));
    const QList<QAction*> actions = chooser->actions();
    // There is one action per column in caption order. Index 35 is "File Path Video" and index 0
    // is "Model".
    ASSERT_EQ(actions.size(), 37);
    EXPECT_FALSE(actions[35]->isChecked());
    actions[35]->setChecked(true);
    EXPECT_TRUE(view.isFieldColumnVisible(Field::FILE_PATH_VIDEO));
    actions[0]->setChecked(false);
    EXPECT_FALSE(view.isFieldColumnVisible(Field::ARTICOLO));

    view.setFieldColumnVisible(Field::COMM_PREZZO_2, false);
    EXPECT_FALSE(view.isFieldColumnVisible(Field::COMM_PREZZO_2));
    // COSTO has no grid column, so the call must be ignored without failing.
    view.setFieldColumnVisible(Field::COSTO, false);   // no column: ignored
}

// ------------------------------------------------------------------ preview

class ModelPreviewTest : public ModelGridTest {
protected:
    // Writes two PNGs into the temporary directory: the model picture under img/foto and the
    // no-image picture at the root. It then appends row A with a backslash path, row B whose file
    // is missing and row C with no path. The base fixture has no SetUp, so the table holds just
    // these three rows.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("img/foto"));
        picture = dir.filePath(QStringLiteral("img/foto/a.png"));
        noImage = dir.filePath(QStringLiteral("no-image.png"));
        QImage(40, 20, QImage::Format_RGB32).save(picture);
        QImage(10, 10, QImage::Format_RGB32).save(noImage);
        table.append(model(QStringLiteral("A"), QStringLiteral("foto\\a.png")));
        table.append(model(QStringLiteral("B"), QStringLiteral("foto/missing.png")));
        table.append(model(QStringLiteral("C")));
    }
    QTemporaryDir dir;
    QString picture, noImage;
};

TEST_F(ModelPreviewTest, ChoosesThePictureOrTheNoImagePicture) {
    const QString img = dir.filePath(QStringLiteral("img"));
    // A backslash relative path and a trailing slash on the image directory both resolve to the
    // picture. A missing file, an empty image directory, a null relative path or a path naming a
    // directory all fall back to noImage.
    struct Case {
        QString imagePath, relative, expected;
    } const cases[] = {
        {img, QStringLiteral("foto\\a.png"), picture},
        {img + "/", QStringLiteral("foto/a.png"), picture},
        {img, QStringLiteral("foto/missing.png"), noImage},
        {QString(), QStringLiteral("foto/a.png"), noImage},
        {img, QString(), noImage},
        {img, QStringLiteral("foto"), noImage},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modelPictureFile(c.imagePath, c.relative, noImage), c.expected)
            << c.imagePath.toStdString() << " + " << c.relative.toStdString();
}

TEST_F(ModelPreviewTest, AttachedTwiceStillLoadsOnePicturePerMove) {
    ModelGridView grid;
    grid.setTable(&table);
    ModelImageView image;
    const QString img = dir.filePath(QStringLiteral("img"));
    // The image directory comes from a callback, and the no-image file is fixed at construction.
    ModelPreview preview(&image, [&] { return img; }, noImage);
    // Attaching the same grid twice must not double the connections. Each move below raises
    // loads() by exactly one.
    preview.attach(&grid);
    preview.attach(&grid);
    // showCurrent loads the picture for the grid's current row, row 0 (model A).
    preview.showCurrent();
    EXPECT_EQ(preview.loads(), 1);
    EXPECT_EQ(image.fileName(), picture);
    EXPECT_TRUE(image.hasPicture());

    // Row B's file is missing, so the load shows the no-image picture.
    grid.setCurrentRow(1);
    EXPECT_EQ(preview.loads(), 2);
    EXPECT_EQ(image.fileName(), noImage);
    grid.setCurrentRow(2);
    EXPECT_EQ(preview.loads(), 3);

    // A disabled preview ignores moves. No load is counted and the view keeps the last file shown.
    preview.setEnabled(false);
    grid.setCurrentRow(0);
    EXPECT_EQ(preview.loads(), 3) << "switched off by a generation run";
    EXPECT_EQ(image.fileName(), noImage);
}

TEST_F(ModelPreviewTest, MissingNoImagePictureLeavesTheViewEmpty) {
    ModelImageView image;
    // With no image directory and a no-image file that does not exist, the load is still counted
    // but the view is left without a picture.
    ModelPreview preview(&image, [] { return QString(); }, dir.filePath(QStringLiteral("absent.jpg")));
    preview.showModel(&table.row(0));
    EXPECT_FALSE(image.hasPicture());
    EXPECT_EQ(preview.loads(), 1);
}

TEST_F(ModelPreviewTest, WheelZoomsThePicture) {
    ModelImageView image;
    image.resize(228, 132);
    ASSERT_TRUE(image.loadFile(picture));
    // An angleDelta of (0, 120) is one wheel notch away from the user, which zooms in past 1.0.
    QWheelEvent up(QPointF(10, 10), image.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&image, &up);
    EXPECT_GT(image.zoom(), 1.0);
    // Loading a file resets the zoom to 1.0 even when it is the same file.
    ASSERT_TRUE(image.loadFile(picture));
    EXPECT_EQ(image.zoom(), 1.0) << "a new picture is fitted again";
}

} // namespace
