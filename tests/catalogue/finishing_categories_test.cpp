// The category table ANT_ART_FGS: counters, texts, and the pictures of import type 0.
#include "catalogue/FinishingSteps.h"
#include "finishing_fixture.h"

#include <algorithm>

namespace brevant::test {
namespace {

using FinishingCategories = CatalogueFixture;

// Builds a model row from UTF-8 literals, one id and one text per level; an empty string leaves
// that level out, as for M3's group or every level of M6.
ModelRow model(const char* code, const char* fam, const char* famText, const char* grp, const char* grpText,
               const char* sub, const char* subText) {
    ModelRow m;
    m.articolo = QString::fromUtf8(code);
    m.family = QString::fromUtf8(fam);
    m.familyText = QString::fromUtf8(famText);
    m.group = QString::fromUtf8(grp);
    m.groupText = QString::fromUtf8(grpText);
    m.subgroup = QString::fromUtf8(sub);
    m.subgroupText = QString::fromUtf8(subText);
    return m;
}

// Reads the whole category table as one text per row, ordered by the three ids so the expected
// lists below are stable. A row with empty ids sorts before "01". NULL prints as "<null>" so it
// cannot be mistaken for an empty text, and typeof(COUNTER) checks that the counter is stored as
// an integer, not as text.
QStringList categoryRows(CatalogueDatabase& db) {
    QStringList out;
    const QueryRows r = db.query(QStringLiteral(
        "SELECT ID_ANB_ART_FAMIGL, DESCRIZIONE_FAMIGLIA, ID_ANB_ART_GRUPPI, DESCRIZIONE_GRUPPO, ID_ANB_ART_SOT_GRU, "
        "DESCRIZIONE_SOTTOGRUPPO, COUNTER, typeof(COUNTER) FROM ANT_ART_FGS "
        "ORDER BY ID_ANB_ART_FAMIGL, ID_ANB_ART_GRUPPI, ID_ANB_ART_SOT_GRU"));
    for (const auto& row : r.rows) {
        QStringList cells;
        for (const QVariant& v : row) cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Both ways of writing the texts: SQLite's double-quoted fallback where the library
// accepts it, single-quoted literals where it doesn't.
class CategoryTableTest : public CatalogueFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(CategoryTableTest, CountsTheModelsOfEveryRunAndKeepsTheTexts) {
    const bool doubleQuoted = GetParam();
    // Turns SQLite's double-quoted string fallback on or off for this connection, and the next
    // line checks that the detection sees the same setting, so each instance runs the matching way
    // of writing texts.
    ASSERT_EQ(sqlite3_db_config(db->handle(), SQLITE_DBCONFIG_DQS_DML, doubleQuoted ? 1 : 0, nullptr), SQLITE_OK);
    ASSERT_EQ(acceptsDoubleQuotedLiterals(*db), doubleQuoted);

    // Texts with inner double quotes; in both modes the expected table shows them as single
    // quotes.
    insertModel(model("M1", "01", "Anelli \"Luxe\"", "02", "Oro", "S1", "Fedi"));
    insertModel(model("M2", "01", "Anelli \"Luxe\"", "02", "Oro", "S1", "Fedi"));
    insertModel(model("M3", "02", "Collane", "", "", "", ""));
    // False and no photo catalogue: no pictures are looked up, as for a CSV import below.
    buildCategoryTable(*db, feedback, false, nullptr);
    EXPECT_EQ(categoryRows(*db), (QStringList{QStringLiteral("01|Anelli 'Luxe'|02|Oro|S1|Fedi|2|integer"),
                                              QStringLiteral("02|Collane|||||1|integer")}));

    // A second run with another selection adds to the models already stored.
    insertModel(model("M4", "03", "L'oro", "01", "COUNTER", "", ""));
    // M5 repeats M1 and M2's categories, and those two are still stored, so their counter goes
    // from 2 to 3: each build counts all models in ANT_ART_PAD_FIG, not just the new ones. M4's
    // apostrophe and the text COUNTER check the quoting of written values.
    insertModel(model("M5", "01", "Anelli \"Luxe\"", "02", "Oro", "S1", "Fedi"));
    // A model with no ids at all still gets a category row, with all six fields empty.
    insertModel(model("M6", "", "", "", "", "", ""));
    buildCategoryTable(*db, feedback, false, nullptr);

    EXPECT_TRUE(feedback.shown.isEmpty()) << feedback.shown.join(QLatin1Char('\n')).toStdString();
    // One status text per build, so two.
    EXPECT_EQ(feedback.statusTexts, QStringList(2, QStringLiteral("Family, group, subgroup reindex")));
    // The window gets a turn at every row written (2 in the first run, 4 in the second):
    // a thousand categories are a tenth of a second of statements too short for the
    // progress handler.
    EXPECT_GE(feedback.keepAlives, 6);
    // The counters add up to the six models inserted: 1 + 3 + 1 + 1.
    EXPECT_EQ(categoryRows(*db), (QStringList{QStringLiteral("||||||1|integer"),
                                              QStringLiteral("01|Anelli 'Luxe'|02|Oro|S1|Fedi|3|integer"),
                                              QStringLiteral("02|Collane|||||1|integer"),
                                              QStringLiteral("03|L'oro|01|COUNTER|||1|integer")}));
    // With pictures off, no row gets any of the three picture columns.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ANT_ART_FGS WHERE IMMAGINE_FAMIGLIA IS NOT NULL OR "
                                    "IMMAGINE_GRUPPO IS NOT NULL OR IMMAGINE_SOTTOGRUPPO IS NOT NULL"))
                  .toInt(),
              0);
}

INSTANTIATE_TEST_SUITE_P(Finishing, CategoryTableTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "DoubleQuoted" : "SingleQuoted");
});

// Asks the library directly: if "abc" comes back as a string the fallback is on; if SQLite reads
// it as an unknown column the query throws SqlError, which counts as off.
TEST_F(FinishingCategories, DetectionAgreesWithTheSqliteLibraryInUse) {
    bool accepted = false;
    try {
        accepted = db->query(QStringLiteral("SELECT \"abc\"")).rows.front().front().toString() == QLatin1String("abc");
    } catch (const SqlError&) {
        accepted = false;
    }
    EXPECT_EQ(acceptsDoubleQuotedLiterals(*db), accepted);
}

// Without the models table the query that groups models fails, and the SqlError is expected to
// leave buildCategoryTable rather than be caught.
TEST_F(FinishingCategories, FailingGroupQueryEndsTheRun) {
    exec(QStringLiteral("DROP TABLE ANT_ART_PAD_FIG"));
    EXPECT_THROW(buildCategoryTable(*db, feedback, false, nullptr), SqlError);
}

// The deepest non-empty level picks the table and column, and binds one parameter per level down
// to it: a subgroup binds 3, a group 2, a family 1. With no ids there is no query, so the query
// text is checked only when parameters are bound.
TEST(FinishingCategoryImageQuery, PicksTheMostSpecificLevel) {
    const struct {
        const char *family, *group, *subgroup, *column, *table;
        int params;
    } cases[] = {
        {"01", "02", "S1", "IMMAGINE_SOTTOGRUPPO", "ANB_ART_SOT_GRU", 3},
        {"01", "02", "", "IMMAGINE_GRUPPO", "ANB_ART_GRUPPI", 2},
        {"01", "", "", "IMMAGINE_FAMIGLIA", "ANB_ART_FAMIGL", 1},
        {"", "", "", "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        const CategoryImageQuery q = buildCategoryImageQuery(QString::fromUtf8(c.family), QString::fromUtf8(c.group),
                                                             QString::fromUtf8(c.subgroup));
        EXPECT_EQ(q.column, QString::fromUtf8(c.column));
        EXPECT_EQ(int(q.params.size()), c.params);
        if (c.params) {
            EXPECT_TRUE(q.query.startsWith(
                QStringLiteral("SELECT PATH_RELATIVA_1 FROM %1 WHERE ").arg(QString::fromUtf8(c.table))));
        }
    }
}

// Returns the bytes written so the expected pictures are exactly the file contents. The group file
// is built with an explicit size of 8 so its zero byte is kept, which the size-less constructor
// would stop at.
QByteArray writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return bytes;
}

// Finds a bound parameter by name; a missing name gives "<unbound>", which no id in the fake
// matches.
QString param(const FakePhotoCatalogue::Params& params, const char* name) {
    for (const auto& [key, value] : params)
        if (key == QLatin1String(name)) return value.toString();
    return QStringLiteral("<unbound>");
}

TEST_F(FinishingCategories, PicturesOfImportTypeZeroGoToEveryRowOfTheirLevel) {
    const QByteArray groupBytes = writeFile(dir.filePath(QStringLiteral("group.jpg")), QByteArray("GROUP\0\xFF\xD8", 8));
    const QByteArray subBytes = writeFile(dir.filePath(QStringLiteral("sub.png")), QByteArray("\x89PNG sub"));
    const QByteArray familyBytes = writeFile(dir.filePath(QStringLiteral("family.jpg")), QByteArray("FAMILY"));

    insertModel(model("A", "01", "Anelli", "02", "Oro", "", ""));
    insertModel(model("B", "01", "Anelli", "02", "Oro", "S1", "Fedi"));
    insertModel(model("C", "01", "Anelli", "03", "Argento", "", ""));
    insertModel(model("D", "0'5", "Bracciali", "", "", "", ""));
    insertModel(model("E", "", "", "", "", "", ""));
    insertModel(model("F", "07", "Orologi", "", "", "", ""));

    FakePhotoCatalogue photo;
    const QString folder = dir.path();
    // The fake answers only four lookups. The 07 family points to a file that does not exist, and
    // the test expects that to leave the picture NULL without a log line.
    photo.answer = [folder](const QString& sql, const FakePhotoCatalogue::Params& p) {
        QueryRows r;
        r.columns = QStringList{QStringLiteral("PATH_RELATIVA_1")};
        const QString fam = param(p, "ID_ANB_ART_FAMIGL"), grp = param(p, "ID_ANB_ART_GRUPPI"),
                      sub = param(p, "ID_ANB_ART_SOT_GRU");
        if (sql.contains(QLatin1String("FROM ANB_ART_SOT_GRU")) && fam == "01" && grp == "02" && sub == "S1")
            r.rows.push_back({folder + QStringLiteral("/sub.png")});
        else if (sql.contains(QLatin1String("FROM ANB_ART_GRUPPI")) && fam == "01" && grp == "02")
            r.rows.push_back({folder + QStringLiteral("/group.jpg")});
        else if (sql.contains(QLatin1String("FROM ANB_ART_FAMIGL")) && fam == "0'5")
            r.rows.push_back({folder + QStringLiteral("/family.jpg")});
        else if (sql.contains(QLatin1String("FROM ANB_ART_FAMIGL")) && fam == "07")
            r.rows.push_back({folder + QStringLiteral("/missing.jpg")});
        return r;
    };

    buildCategoryTable(*db, feedback, true, &photo);

    EXPECT_TRUE(feedback.logLines.isEmpty()) << feedback.logLines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(feedback.shown.isEmpty()) << feedback.shown.join(QLatin1Char('\n')).toStdString();
    // Six distinct id triples, less the all-empty one, give five lookups: one per row, at its
    // deepest level.
    EXPECT_EQ(photo.queries.size(), 5) << "no query for the row without ids";
    // Rows with family 01 all have a group, so none of them looks up a family picture.
    for (size_t i = 0; i < photo.paramLists.size(); ++i)
        EXPECT_FALSE(photo.queries[qsizetype(i)].contains(QLatin1String("FROM ANB_ART_FAMIGL")) &&
                     param(photo.paramLists[i], "ID_ANB_ART_FAMIGL") == QLatin1String("01"))
            << "a row with a group looks up no family picture";

    const QueryRows r = rows(QStringLiteral(
        "SELECT ID_ANB_ART_FAMIGL || '/' || ID_ANB_ART_GRUPPI || '/' || ID_ANB_ART_SOT_GRU, IMMAGINE_FAMIGLIA, "
        "IMMAGINE_GRUPPO, IMMAGINE_SOTTOGRUPPO FROM ANT_ART_FGS"));
    // One row per distinct id triple among the six models.
    ASSERT_EQ(r.rows.size(), 6u);
    const struct {
        const char* key;
        QByteArray family, group, subgroup; // empty: no picture
    } expected[] = {
        {"01/02/", {}, groupBytes, {}},
        {"01/02/S1", {}, groupBytes, subBytes},
        {"01/03/", {}, {}, {}},
        {"0'5//", familyBytes, {}, {}},
        {"//", {}, {}, {}},
        {"07//", {}, {}, {}},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.key);
        const auto row = std::find_if(r.rows.begin(), r.rows.end(),
                                      [&](const auto& x) { return x[0].toString() == QString::fromUtf8(e.key); });
        ASSERT_NE(row, r.rows.end());
        const QByteArray* want[] = {&e.family, &e.group, &e.subgroup};
        for (int c = 0; c < 3; ++c) {
            // An empty expectation means NULL in the column, not an empty blob.
            if (want[c]->isEmpty()) {
                EXPECT_TRUE((*row)[size_t(c + 1)].isNull()) << "column " << c;
            } else {
                EXPECT_EQ((*row)[size_t(c + 1)].toByteArray(), *want[c]) << "column " << c;
            }
        }
    }
}

TEST_F(FinishingCategories, PhotoCatalogueErrorsAreOnlyLogged) {
    insertModel(model("A", "01", "Anelli", "02", "Oro", "S1", "Fedi"));
    insertModel(model("B", "02", "Collane", "", "", "", ""));

    FakePhotoCatalogue photo;
    photo.answer = [](const QString& sql, const FakePhotoCatalogue::Params&) -> QueryRows {
        // Words are split on spaces, so word 3 of "SELECT PATH_RELATIVA_1 FROM <table> ..." is the
        // table name, which makes each logged error show the level it came from.
        throw SourceError(QStringLiteral("Dynamic SQL Error in ") + sql.section(QLatin1Char(' '), 3, 3));
    };
    buildCategoryTable(*db, feedback, true, &photo);
    // A looks up its subgroup and B its family; both failures are logged and neither is shown.
    EXPECT_EQ(feedback.logLines, (QStringList{QStringLiteral("Dynamic SQL Error in ANB_ART_SOT_GRU"),
                                              QStringLiteral("Dynamic SQL Error in ANB_ART_FAMIGL")}));
    EXPECT_TRUE(feedback.shown.isEmpty());
    // Both category rows are written despite the failed lookups.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ANT_ART_FGS")).toInt(), 2);

    feedback.logLines.clear();
    // A disconnected photo catalogue is not queried, so the count stays at the 2 queries of the
    // first run, yet two lines are still logged.
    photo.connected = false;
    buildCategoryTable(*db, feedback, true, &photo);
    EXPECT_EQ(feedback.logLines.size(), 2);
    EXPECT_EQ(photo.queries.size(), 2) << "a disconnected database is not queried";

    feedback.logLines.clear();
    // With pictures off, the photo catalogue is neither queried nor reported, even though one is
    // passed.
    buildCategoryTable(*db, feedback, false, &photo);
    EXPECT_TRUE(feedback.logLines.isEmpty());
    EXPECT_EQ(photo.queries.size(), 2) << "no pictures for a CSV import";
}

} // namespace
} // namespace brevant::test
