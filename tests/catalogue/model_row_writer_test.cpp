// The model row writer: number formats, literals, template expansion and the
// statements built for models, checked column by column.
#include "catalogue/CatalogueDatabase.h"
#include "catalogue/ModelRowWriter.h"
#include "sources/ModelTable.h"
#include "support/Fakes.h"
#include "support/LiteralModelRows.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <random>

namespace brevant {
namespace {

using test::buildModelRowSQL;
using test::expandSQLParams;
using test::modelRowParams;

// ---------------------------------------------------------------- formatFloatDot

struct FormatCase {
    // Pattern text as passed to `formatFloatDot`: "0" digits are always written, "#" digits only
    // when needed.
    const char* format;
    double value;
    const char* expected;
};

class FormatFloatDotTest : public ::testing::TestWithParam<FormatCase> {};

// The result always uses a full stop, and rounding happens at the pattern's last decimal place.
TEST_P(FormatFloatDotTest, FormatsWithFullStopAndRounding) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(formatFloatDot(QLatin1String(c.format), c.value).toStdString(), c.expected)
        << c.format << " " << c.value;
}

// With "#0.00##", two decimals are always shown and up to two more when not zero: 12.5 → "12.50",
// 12.34567 → "12.3457". The 1.005 and 0.125 cases round up although their doubles lie just below
// the half, so rounding works on decimal digits. -0.001 rounds to "0.00" with no minus sign, and
// 9.99995 carries into "10.0000".
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatFloatDotTest,
    ::testing::Values(FormatCase{"#0.00##", 12.5, "12.50"}, FormatCase{"#0.00##", 12.345, "12.345"},
                      FormatCase{"#0.00##", 12.34567, "12.3457"}, FormatCase{"#0.00##", 0, "0.00"},
                      FormatCase{"#0.00##", 12.34, "12.34"}, FormatCase{"#0.00##", 12.305, "12.305"},
                      FormatCase{"#0.00##", 12.3005, "12.3005"}, FormatCase{"#0.00##", 1234567.891, "1234567.891"},
                      FormatCase{"#0.000000", 1.2, "1.200000"}, FormatCase{"#0.0000", 750, "750.0000"},
                      FormatCase{"0.0000", 0.5, "0.5000"}, FormatCase{"0.####", 750, "750"},
                      FormatCase{"0.####", 18.5, "18.5"}, FormatCase{"0.####", 18.123456, "18.1235"},
                      // Half-way values round away from zero on their decimal digits.
                      FormatCase{"#0.00", 0.125, "0.13"}, FormatCase{"#0.00", 1.005, "1.01"},
                      FormatCase{"#0.00", -1.005, "-1.01"}, FormatCase{"#0.0000", 9.99995, "10.0000"},
                      FormatCase{"#0.00", -0.001, "0.00"}, FormatCase{"#0.00##", 0.00005, "0.0001"},
                      // Beyond 15 digits: the sixteenth decides, and an exact half rounds up.
                      FormatCase{"#0.00", 123456789012344.5, "123456789012345.00"},
                      FormatCase{"#0.00", -123456789012345.5, "-123456789012346.00"},
                      FormatCase{"#0.00", 123456789012345.4, "123456789012345.00"},
                      FormatCase{"#0.00", 999999999999999.6, "1000000000000000.00"},
                      FormatCase{"#0.00", 1e20, "100000000000000000000.00"},
                      FormatCase{"#0.00", 0.30000000000000004, "0.30"}));

// The German locale uses a comma as decimal separator. The default is restored before asserting,
// so a failure cannot leak the locale into later tests.
TEST(FormatFloatDot, IgnoresACommaLocale) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = formatFloatDot(QStringLiteral("#0.00##"), 1234.5);
    QLocale::setDefault(saved);
    EXPECT_EQ(text, QStringLiteral("1234.50"));
}

// Pads on the left up to the width and never shortens: "12345" stays 5 characters at width 3, and
// "" at width 2 becomes "00".
TEST(PadLeft, FillsUpToWidthOnly) {
    struct Case {
        const char* text;
        int width;
        const char* expected;
    } cases[] = {{"1", 16, "0000000000000001"}, {"12345", 3, "12345"}, {"abc", 3, "abc"}, {"", 2, "00"}};
    for (const Case& c : cases)
        EXPECT_EQ(padLeft(QLatin1String(c.text), c.width, QLatin1Char('0')).toStdString(), c.expected) << c.text;
}

// ---------------------------------------------------------------- literals and expansion

TEST(SqlLiteral, WritesEachKind) {
    // `sqlLiteral` handles each kind as follows. Text doubles apostrophes and quotes the result.
    // Empty FixedText becomes one space. Number accepts a comma ("1,5" → 1.5) and empty is 0.
    // Timestamp writes "yyyy-MM-dd HH.mm.ss.000", dropping milliseconds, except an exact midnight,
    // which gives the date alone; 500 ms past midnight is not midnight. Date drops the time. A
    // missing value is Null for any kind.
    struct Case {
        SqlParamKind kind;
        std::optional<QString> value;
        const char* expected;
    } cases[] = {
        {SqlParamKind::Text, QStringLiteral("Anello d'oro"), "'Anello d''oro'"},
        {SqlParamKind::Text, QString(), "''"},
        {SqlParamKind::FixedText, QString(), "' '"},
        {SqlParamKind::FixedText, QStringLiteral("12'3"), "'12''3'"},
        {SqlParamKind::Number, QStringLiteral("1,5"), "1.5"},
        {SqlParamKind::Number, QString(), "0"},
        {SqlParamKind::Timestamp, QStringLiteral("2020-03-09T14:05:33.250"), "'2020-03-09 14.05.33.000'"},
        {SqlParamKind::Timestamp, QStringLiteral("2020-03-09T00:00:00.000"), "'2020-03-09'"},
        {SqlParamKind::Timestamp, QStringLiteral("2020-03-09T00:00:00.500"), "'2020-03-09 00.00.00.000'"},
        {SqlParamKind::Date, QStringLiteral("2020-03-09T14:05:33"), "'2020-03-09'"},
        {SqlParamKind::Text, std::nullopt, "Null"},
        {SqlParamKind::Number, std::nullopt, "Null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sqlLiteral({QStringLiteral("X"), c.kind, c.value}).toStdString(), c.expected) << c.expected;
}

TEST(SqlLiteral, TimestampThatIsNoDateFails) {
    // Unlike an empty Number, which becomes 0, an empty or unparseable Timestamp throws.
    EXPECT_THROW(sqlLiteral({QStringLiteral("D"), SqlParamKind::Timestamp, QString()}), ValueConversionError);
    EXPECT_THROW(sqlLiteral({QStringLiteral("D"), SqlParamKind::Timestamp, QStringLiteral("yesterday")}),
                 ValueConversionError);
}

// Markers are matched by whole name, case-sensitively, and the first parameter of a name wins.
// Inserted literals are not scanned again: the ":B" inside A's value survives. ":Bx", ":b" and
// ":C" match no parameter and stay as written.
TEST(ExpandSQLParams, ReplacesMarkersButNeverInsideInsertedLiterals) {
    const std::vector<SqlParam> params = {
        {QStringLiteral("A"), SqlParamKind::Text, QStringLiteral(":B, :B)")},
        {QStringLiteral("B"), SqlParamKind::Number, QStringLiteral("2")},
        {QStringLiteral("A"), SqlParamKind::Text, QStringLiteral("second entry of A, never used")},
    };
    EXPECT_EQ(expandSQLParams(QStringLiteral("X(:A, :B)\r\nY = :A;:B\r\n:Bx :b :C "), params),
              QStringLiteral("X(':B, :B)', 2)\r\nY = ':B, :B)';2\r\n:Bx :b :C "));
}

// From the first "where" on, "= null" becomes "is null" and "<> null" becomes "is not null", but
// not inside quoted text. Text before the where, a statement with no where, and the "WHERE ...
// Null" spelling are left as written.
TEST(ExpandSQLParams, RewritesNullComparisonsAfterWhereOutsideLiterals) {
    struct Case {
        const char* templ;
        const char* expected;
    } cases[] = {
        {"update T set X = null where A = null and B <> null and C = 'x = null'",
         "update T set X = null where A is null and B is not null and C = 'x = null'"},
        // The first WHERE may stand inside a literal; the rewrite starts there all the same.
        {"update T set X = 'where' , Y = null", "update T set X = 'where' , Y is null"},
        {"update T set X = null", "update T set X = null"},
        {"update T set X = 1 WHERE A = Null", "update T set X = 1 WHERE A = Null"},
        {"insert into T values (null) ; select 1 = null", "insert into T values (null) ; select 1 = null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expandSQLParams(QLatin1String(c.templ), {}).toStdString(), c.expected) << c.templ;
}

// ---------------------------------------------------------------- templates

TEST(StatementTemplates, HaveTheFixedLayout) {
    // Both templates use CRLF line ends; the insert lists its columns, then the markers in the
    // same order.
    const QString ins = insertTemplateText();
    EXPECT_TRUE(ins.startsWith(QStringLiteral("\r\nINSERT INTO ANT_ART_PAD_FIG(\r\n    ARTICOLO,\r\n    ID_ANB_ART_METALLI,\r\n")));
    EXPECT_TRUE(ins.contains(QStringLiteral("    ITEMSORT)\r\nVALUES (\r\n    :ARTICOLO,\r\n")));
    EXPECT_TRUE(ins.endsWith(QStringLiteral("    :SIMBOLO_C,\r\n    :ITEMSORT)\r\n")));

    const QString upd = updateTemplateText();
    EXPECT_TRUE(upd.startsWith(QStringLiteral("update ANT_ART_PAD_FIG set\r\n    ARTICOLO =                    :ARTICOLO,\r\n")));
    EXPECT_TRUE(upd.contains(QStringLiteral("\r\n    ITEMSORT =                    :ITEMSORT\r\nwhere\r\n")));
    EXPECT_TRUE(upd.endsWith(QStringLiteral("  ANT_ART_PAD_FIG.TITOLO = :TITOLO AND\r\n"
                                            "  ANT_ART_PAD_FIG.ID_ANB_ART_COLORI = :ID_ANB_ART_COLORI\r\n\r\n")));
    // Every SET line puts the marker's colon in the 35th character.
    for (const QString& line : upd.split(QStringLiteral("\r\n")))
        if (line.startsWith(QStringLiteral("    "))) EXPECT_EQ(line.indexOf(QLatin1Char(':')), 34) << line.toStdString();

    // The insert has 52 markers; the update has 56, which is 52 SET markers plus 4 key markers in
    // its where part.
    EXPECT_EQ(insertTemplateText().count(QLatin1Char(':')), 52);
    EXPECT_EQ(updateTemplateText().count(QLatin1Char(':')), 56);
}

// ---------------------------------------------------------------- statements for models

ModelRow baseModel() {
    // Fills the key, each price group and its texts with values whose literals are easy to tell
    // apart. The creation time has 250 ms, and ITEMSORT has its own value so the sort counter is
    // not used.
    ModelRow r;
    r.setText(Field::ARTICOLO, QStringLiteral("AN100"));
    r.setText(Field::ID_ANB_ART_METALLI, QStringLiteral("AU"));
    r.setNumber(Field::TITOLO, 750);
    r.setText(Field::ID_ANB_ART_COLORI, QStringLiteral("G"));
    r.setText(Field::DESCRIZIONE_ARTICOLO, QStringLiteral("Anello"));
    r.setText(Field::CODICE_BARRE, QStringLiteral("123"));
    r.setNumber(Field::COMM_PESO_LORDO, 1.2);
    for (Field f : {Field::COMM_PREZZO_1, Field::COMM_PREZZO_2, Field::COMM_PREZZO_3, Field::COSTO})
        r.setNumber(f, 12.5);
    for (Field f : {Field::COEFF_DI_CALO_1, Field::COEFF_DI_CALO_2, Field::COEFF_DI_CALO_3, Field::COEFF_DI_CALO_C})
        r.setNumber(f, 1.5);
    for (Field f : {Field::UNITA_CALCOLO_MANIF_1, Field::UNITA_CALCOLO_MANIF_2, Field::UNITA_CALCOLO_MANIF_3,
                    Field::UNITA_CALCOLO_MANIF_C})
        r.setText(f, QStringLiteral("P"));
    for (Field f : {Field::ID_ANB_MONETE_1, Field::ID_ANB_MONETE_2, Field::ID_ANB_MONETE_3, Field::ID_ANB_MONETE_C})
        r.setText(f, QStringLiteral("EUR"));
    for (Field f : {Field::SIMBOLO_1, Field::SIMBOLO_2, Field::SIMBOLO_3, Field::SIMBOLO_C})
        r.setText(f, QStringLiteral("E"));
    r.setText(Field::ID_ANB_ART_FAMIGL, QStringLiteral("F1"));
    r.setText(Field::ID_ANB_ART_GRUPPI, QStringLiteral("G1"));
    r.setText(Field::ID_ANB_ART_SOT_GRU, QStringLiteral("S1"));
    r.setText(Field::ID_ANB_ART_ATTRIB1, QStringLiteral("A1"));
    r.setText(Field::ID_ANB_ART_ATTRIB2, QStringLiteral("A2"));
    r.setDateTime(Field::DATA_CREAZIONE, QDateTime(QDate(2020, 3, 9), QTime(14, 5, 33, 250)));
    r.setText(Field::ITEMSORT, QStringLiteral("0005"));
    return r;
}

// Column → literal of an UPDATE statement's SET list (each "    COLUMN = literal," line).
QHash<QString, QString> setLiterals(const QString& sql) {
    QHash<QString, QString> out;
    static const QRegularExpression line(QStringLiteral("^    (\\w+) = +(.*?),?$"));
    const QString setPart = sql.left(sql.indexOf(QStringLiteral("\r\nwhere\r\n")));
    for (const QString& l : setPart.split(QStringLiteral("\r\n"))) {
        const auto m = line.match(l);
        if (m.hasMatch()) out.insert(m.captured(1), m.captured(2));
    }
    return out;
}

struct RowCase {
    const char* name;
    std::function<void(ModelRow&)> change;
    // Which price groups the row writer fills; a hidden group gets zeros and empty texts.
    PriceSwitches prices;
    // Only the listed columns are checked; the others may hold anything.
    std::vector<std::pair<const char*, const char*>> expected; // column → literal
};

// Group 2 hides price 2 and group 4 hides the cost; any other number leaves the defaults
// untouched.
PriceSwitches without(int group) {
    PriceSwitches s;
    if (group == 2) s.price2 = false;
    if (group == 4) s.cost = false;
    return s;
}

class ModelRowStatementTest : public ::testing::TestWithParam<RowCase> {};

// Builds the update form (`true`) and expects exactly 52 SET columns before checking the listed
// literals.
TEST_P(ModelRowStatementTest, WritesEachColumnLiteral) {
    const RowCase& c = GetParam();
    ModelRow row = baseModel();
    if (c.change) c.change(row);
    int counter = 1;
    const QHash<QString, QString> lit = setLiterals(buildModelRowSQL(row, true, c.prices, counter));
    ASSERT_EQ(lit.size(), 52);
    for (const auto& [column, literal] : c.expected)
        EXPECT_EQ(lit.value(QLatin1String(column)).toStdString(), literal) << c.name << ": " << column;
}

// TITOLO uses four decimals, COMM_PESO_LORDO six and pixel columns none. An empty CODICE_BARRE
// becomes "' '" while other empty texts become "''". Text that looks like markers is inserted as a
// literal and not expanded.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModelRowStatementTest,
    ::testing::Values(
        RowCase{"all prices shown", {}, {},
                {{"COMM_PREZZO_2", "12.50"}, {"COEFF_DI_CALO_2", "1.50"}, {"UNITA_CALCOLO_MANIF_2", "'P'"},
                 {"ID_ANB_MONETE_2", "'EUR'"}, {"SIMBOLO_2", "'E'"}, {"COSTO", "12.50"}, {"TITOLO", "750.0000"},
                 {"COMM_PESO_LORDO", "1.200000"}, {"COMM_MISURA_BASE", "0.0000"}, {"LARGHEZZA", "0.0000"},
                 {"LARGHEZZA_PIXEL", "0"}, {"CODICE_BARRE", "'123'"}}},
        RowCase{"price 2 hidden", {}, without(2),
                {{"COMM_PREZZO_2", "0.00"}, {"COEFF_DI_CALO_2", "0.00"}, {"UNITA_CALCOLO_MANIF_2", "''"},
                 {"ID_ANB_MONETE_2", "''"}, {"SIMBOLO_2", "''"}, {"COMM_PREZZO_1", "12.50"}, {"SIMBOLO_3", "'E'"}}},
        RowCase{"cost hidden", {}, without(4),
                {{"COSTO", "0.00"}, {"COEFF_DI_CALO_C", "0.00"}, {"UNITA_CALCOLO_MANIF_C", "''"},
                 {"ID_ANB_MONETE_C", "''"}, {"SIMBOLO_C", "''"}, {"COMM_PREZZO_3", "12.50"}}},
        RowCase{"price formats",
                [](ModelRow& r) {
                    r.setNumber(Field::COMM_PREZZO_1, 12.345);
                    r.setNumber(Field::COMM_PREZZO_2, 12.34567);
                    r.setNumber(Field::COMM_PREZZO_3, 0);
                    r.setNumber(Field::TITOLO, 18.5);
                    r.setNumber(Field::ALTEZZA_PIXEL, 1024);
                },
                {},
                {{"COMM_PREZZO_1", "12.345"}, {"COMM_PREZZO_2", "12.3457"}, {"COMM_PREZZO_3", "0.00"},
                 {"TITOLO", "18.5000"}, {"ALTEZZA_PIXEL", "1024"}}},
        RowCase{"apostrophes and empty texts",
                [](ModelRow& r) {
                    r.setText(Field::DESCRIZIONE_ARTICOLO, QStringLiteral("Anello d'oro"));
                    r.setText(Field::ARTICOLO, QStringLiteral("D'ORO1"));
                    r.setText(Field::CODICE_BARRE, QString());
                    r.setText(Field::COMM_ID_ANB_UNITA_MIS, QString());
                },
                {},
                {{"DESCRIZIONE_ARTICOLO", "'Anello d''oro'"}, {"ARTICOLO", "'D''ORO1'"}, {"CODICE_BARRE", "' '"},
                 {"COMM_ID_ANB_UNITA_MIS", "''"}, {"DESCRIZIONE_METALLO", "''"}}},
        RowCase{"null ids",
                [](ModelRow& r) {
                    r.setNull(Field::ID_ANB_ART_FAMIGL);
                    r.setNull(Field::ID_ANB_ART_ATTRIB2);
                },
                {},
                {{"ID_ANB_ART_FAMIGL", "Null"}, {"ID_ANB_ART_ATTRIB2", "Null"}, {"ID_ANB_ART_GRUPPI", "'G1'"}}},
        RowCase{"marker-like text",
                [](ModelRow& r) { r.setText(Field::DESCRIZIONE_ARTICOLO, QStringLiteral(":COMM_PREZZO_1, :ITEMSORT)")); },
                {},
                {{"DESCRIZIONE_ARTICOLO", "':COMM_PREZZO_1, :ITEMSORT)'"}, {"COMM_PREZZO_1", "12.50"}}},
        RowCase{"midnight",
                [](ModelRow& r) { r.setDateTime(Field::DATA_CREAZIONE, QDateTime(QDate(2020, 3, 9), QTime(0, 0))); },
                {},
                {{"DATA_CREAZIONE", "'2020-03-09'"}}},
        RowCase{"time of day", {}, {}, {{"DATA_CREAZIONE", "'2020-03-09 14.05.33.000'"}}}),
    [](const ::testing::TestParamInfo<RowCase>& info) {
        // Parameter names become part of gtest test names, which allow only letters, digits and
        // underscores, so every other character becomes "_".
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// The where part repeats the four key columns with the same literals as the SET list, including
// the doubled apostrophe and TITOLO's four decimals.
TEST(BuildModelRowSQL, UpdateRepeatsTheKeyInItsWherePart) {
    ModelRow row = baseModel();
    row.setText(Field::ARTICOLO, QStringLiteral("D'ORO1"));
    int counter = 1;
    const QString sql = buildModelRowSQL(row, true, {}, counter);
    EXPECT_TRUE(sql.endsWith(QStringLiteral("where\r\n  ANT_ART_PAD_FIG.ARTICOLO = 'D''ORO1' AND\r\n"
                                            "  ANT_ART_PAD_FIG.ID_ANB_ART_METALLI = 'AU' AND\r\n"
                                            "  ANT_ART_PAD_FIG.TITOLO = 750.0000 AND\r\n"
                                            "  ANT_ART_PAD_FIG.ID_ANB_ART_COLORI = 'G'\r\n\r\n")))
        << sql.toStdString();
    EXPECT_TRUE(sql.contains(QStringLiteral("    ARTICOLO =                    'D''ORO1',\r\n")));
}

// The insert form writes the values in the template's column order and leaves no marker behind.
TEST(BuildModelRowSQL, InsertListsTheValuesInColumnOrder) {
    int counter = 1;
    const QString sql = buildModelRowSQL(baseModel(), false, {}, counter);
    EXPECT_TRUE(sql.startsWith(QStringLiteral("\r\nINSERT INTO ANT_ART_PAD_FIG(\r\n")));
    EXPECT_TRUE(sql.contains(QStringLiteral("VALUES (\r\n    'AN100',\r\n    'AU',\r\n    750.0000,\r\n    'G',\r\n"
                                            "    'Anello',\r\n    '123',\r\n")))
        << sql.toStdString();
    EXPECT_TRUE(sql.endsWith(QStringLiteral("    'E',\r\n    '0005')\r\n")));
    EXPECT_FALSE(sql.contains(QLatin1Char(':')));
}

// The counter is used only for a model without its own sort key, and it is padded to 16 digits:
// the keyless model gets 1, the model with "0005" keeps it and leaves the counter at 2, and the
// next keyless model gets 2.
TEST(BuildModelRowSQL, SortCounterNumbersModelsWithoutSortKey) {
    ModelRow own = baseModel();
    ModelRow none = baseModel();
    none.setText(Field::ITEMSORT, QString());
    int counter = 1;
    const auto itemsort = [&](const ModelRow& r) { return setLiterals(buildModelRowSQL(r, true, {}, counter)).value(QStringLiteral("ITEMSORT")); };
    EXPECT_EQ(itemsort(none), QStringLiteral("'0000000000000001'"));
    EXPECT_EQ(itemsort(own), QStringLiteral("'0005'"));
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(itemsort(none), QStringLiteral("'0000000000000002'"));
    EXPECT_EQ(counter, 3);
}

// Without a creation date the row cannot be written, so building the statement throws.
TEST(BuildModelRowSQL, ModelWithoutCreationDateFails) {
    ModelRow row = baseModel();
    row.setNull(Field::DATA_CREAZIONE);
    int counter = 1;
    EXPECT_THROW(buildModelRowSQL(row, false, {}, counter), ValueConversionError);
}

// The run executes the model statements with their values bound (ModelRowBinder);
// both forms must leave exactly the same rows behind, value and storage type alike, and
// the bound key must find the row again.
class BoundFormTest : public ::testing::Test {
protected:
    // Gives each of the two databases its own copy of the empty template. The permissions are set
    // so each copy can be written whatever the source file allows.
    void SetUp() override {
        for (auto [db, name] : {std::pair{&literal, "literal.sqlite"}, std::pair{&bound, "bound.sqlite"}}) {
            const QString path = dir.filePath(QLatin1String(name));
            ASSERT_TRUE(QFile::copy(QStringLiteral(BREVANT_DIST_DIR "/Quarzel-Empty.sqlite"), path));
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            db->open(path);
        }
    }

    // Writes every row both ways, inserts and then updates, and compares what was stored.
    void writeAndCompare(const std::vector<ModelRow>& rows, const PriceSwitches& prices) {
        // Runs an insert pass and then an update pass. Each pass restarts both sort counters at 1,
        // so update rows are renumbered just as inserts were.
        ModelRowBinder binder(prices);
        literal.beginBatch();
        bound.beginBatch();
        for (bool isUpdate : {false, true}) {
            int literalCounter = 1, boundCounter = 1;
            for (ModelRow r : rows) {
                // The update changes the description, so the update pass writes something
                // different from the insert.
                if (isUpdate) r.setText(Field::DESCRIZIONE_ARTICOLO, QStringLiteral("updated ") + r.text(Field::ARTICOLO));
                EXPECT_TRUE(literal.executeSQL(buildModelRowSQL(r, isUpdate, prices, literalCounter), SqlMode::Logged));
                EXPECT_TRUE(bound.executeBound(boundTemplateText(isUpdate), binder.columns(r, boundCounter), SqlMode::Logged));
                // The literal and bound paths must consume the sort counter equally, one step per
                // keyless model.
                EXPECT_EQ(literalCounter, boundCounter);
                // The bound key must find the row again, including fractional TITOLO values.
                EXPECT_TRUE(bound.existsWith(QStringLiteral("select 1 from ANT_ART_PAD_FIG where ARTICOLO = ?1 and "
                                                            "ID_ANB_ART_METALLI = ?2 and TITOLO = ?3 and ID_ANB_ART_COLORI = ?4"),
                                             binder.key(r)))
                    << r.text(Field::ARTICOLO).toStdString() << " TITOLO " << r.number(Field::TITOLO);
            }
        }
        literal.commitBatch();
        bound.commitBatch();
        // Logged mode reports failures as log lines, so an empty log means every statement
        // succeeded.
        EXPECT_TRUE(feedback.logLines.isEmpty()) << feedback.logLines.join(QLatin1Char('\n')).toStdString();
        QString columns;
        int counter = 1;
        // Uses `baseModel()` only to list the column names. `typeof` and `quote` expose both
        // storage type and exact value.
        for (const SqlParam& p : modelRowParams(baseModel(), prices, counter))
            columns += QStringLiteral("typeof(%1) || ':' || quote(%1) || '|' || ").arg(p.name);
        // Rows are compared in insertion order by rowid, one concatenated string per row.
        const QString sql = QStringLiteral("select ") + columns + QStringLiteral("'' from ANT_ART_PAD_FIG order by rowid");
        const QueryRows a = literal.query(sql), b = bound.query(sql);
        ASSERT_EQ(a.rows.size(), rows.size());
        ASSERT_EQ(b.rows.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(a.rows[i][0].toString().toStdString(), b.rows[i][0].toString().toStdString()) << "row " << i;
    }

    QTemporaryDir dir;
    test::RecordingFeedback feedback;
    CatalogueDatabase literal{feedback}, bound{feedback};
};

// Each change stresses one conversion: apostrophe keys, null ids, marker-like text, midnight
// against one millisecond past, tiny and huge numbers, and non-Latin text. Price 3 is hidden.
TEST_F(BoundFormTest, StoresWhatTheLiteralTextStores) {
    std::vector<ModelRow> rows;
    const std::vector<std::function<void(ModelRow&)>> changes = {
        [](ModelRow&) {},
        [](ModelRow& r) { r.setText(Field::ARTICOLO, QStringLiteral("D'ORO1")); r.setNumber(Field::TITOLO, 18.5); },
        [](ModelRow& r) { r.setText(Field::ARTICOLO, QStringLiteral("N")); r.setNull(Field::ID_ANB_ART_FAMIGL); r.setText(Field::CODICE_BARRE, QString()); },
        [](ModelRow& r) { r.setText(Field::ARTICOLO, QStringLiteral("M")); r.setText(Field::DESCRIZIONE_ARTICOLO, QStringLiteral(":ITEMSORT) 'x', = null")); r.setText(Field::ITEMSORT, QString()); },
        [](ModelRow& r) { r.setText(Field::ARTICOLO, QStringLiteral("T")); r.setDateTime(Field::DATA_CREAZIONE, QDateTime(QDate(2021, 1, 2), QTime(0, 0))); r.setNumber(Field::COMM_PREZZO_1, 1234567.125); r.setNumber(Field::LARGHEZZA_PIXEL, 640); },
        // The same second as the midnight above, a millisecond later: no longer midnight.
        [](ModelRow& r) { r.setText(Field::ARTICOLO, QStringLiteral("S")); r.setDateTime(Field::DATA_CREAZIONE, QDateTime(QDate(2021, 1, 2), QTime(0, 0, 0, 1))); r.setNumber(Field::TITOLO, 750); },
        [](ModelRow& r) { r.setText(Field::ARTICOLO, QStringLiteral("E")); r.setText(Field::CODICE_BARRE, QStringLiteral("8001234567890")); r.setNumber(Field::COMM_PESO_LORDO, 0.000001); },
        [](ModelRow& r) { r.setText(Field::ARTICOLO, QStringLiteral("P\u00f2\u20ac\U0001F48D")); r.setText(Field::DESCRIZIONE_ARTICOLO, QStringLiteral("Fede \u00e0 \u00ab\u00bb")); r.setNumber(Field::TITOLO, 0.00005); },
        // Rounded to 15 digits, the largest double no longer fits in one.
        [](ModelRow& r) { r.setText(Field::ARTICOLO, QStringLiteral("H")); r.setNumber(Field::COMM_PREZZO_1, 1.7976931348623157e308); r.setNumber(Field::COSTO, -1.7976931348623157e308); },
    };
    for (const auto& change : changes) {
        ModelRow r = baseModel();
        change(r);
        rows.push_back(r);
    }
    PriceSwitches prices;
    prices.price3 = false;
    writeAndCompare(rows, prices);
}

// Many models with numbers of every size and rounding, dates around midnight and the
// epoch, and texts with quotes and accents: a bound value that differs from its literal
// in a single digit or storage type shows here.
TEST_F(BoundFormTest, RandomModelsStoreWhatTheLiteralTextStores) {
    // A fixed seed makes every run produce the same rows, so a failure can be reproduced.
    std::mt19937_64 rng(20261213);
    auto pick = [&](int n) { return int(rng() % uint64_t(n)); };
    auto number = [&]() -> double {
        switch (pick(6)) {
        // The comments name each number family; case 2 scales 53 random bits by a power of two
        // from 2^-100 to 2^19.
        case 0: return double(qint64(rng() % 100000000)) / 10000.0;            // prices to four decimals
        case 1: return (double(qint64(rng() % 2000000)) + 0.5) / 10000.0;       // halves at the fifth decimal
        case 2: return std::ldexp(double(rng() >> 11), pick(120) - 100);      // any magnitude
        case 3: return double(qint64(rng() % 1000000000000000LL)) + 0.5;        // beyond 15 digits
        case 4: return -double(qint64(rng() % 1000000)) / 1000.0;
        default: return double(pick(1000));
        }
    };
    const QString pieces[] = {QStringLiteral("AN"), QStringLiteral("'"), QStringLiteral("\u00e8"), QStringLiteral(" "),
                              QStringLiteral("0"), QStringLiteral("\u20ac"), QStringLiteral(":X,")};
    auto text = [&](int maxPieces) {
        QString t;
        for (int n = pick(maxPieces + 1); n > 0; --n) t += pieces[pick(7)];
        return t;
    };
    const Field numbers[] = {Field::TITOLO, Field::COMM_MISURA_BASE, Field::COMM_PESO_LORDO, Field::COMM_PREZZO_1,
                             Field::COMM_PREZZO_2, Field::COMM_PREZZO_3, Field::LARGHEZZA, Field::ALTEZZA, Field::COSTO,
                             Field::COEFF_DI_CALO_1, Field::COEFF_DI_CALO_C, Field::LARGHEZZA_PIXEL, Field::RISOLUZIONE};
    const Field texts[] = {Field::DESCRIZIONE_ARTICOLO, Field::CODICE_BARRE, Field::ID_ANB_ART_GRUPPI, Field::ITEMSORT,
                           Field::SIMBOLO_1, Field::UNITA_CALCOLO_MANIF_C, Field::DESCRIZIONE_CORNICE};
    std::vector<ModelRow> rows;
    for (int i = 0; i < 400; ++i) {
        ModelRow r = baseModel();
        r.setText(Field::ARTICOLO, QStringLiteral("R%1").arg(i) + text(2));
        for (Field f : numbers) r.setNumber(f, number());
        // A fineness is a few digits; one of more than 15 whole digits would not be found
        // again by its key, in the literal statements as much as in the bound ones.
        r.setNumber(Field::TITOLO, std::fmod(r.number(Field::TITOLO), 1e15));
        for (Field f : texts) r.setText(f, text(4));
        if (pick(4) == 0) r.setNull(Field::ID_ANB_ART_SOT_GRU);
        // Whole seconds, midnights and milliseconds, before and after the epoch.
        const qint64 day = 86400000;
        // Whole days from 5000 before the epoch to 34999 after. Two times in three add a random
        // millisecond of the day; otherwise the value is midnight.
        const qint64 ms = qint64(pick(40000) - 5000) * day + (pick(3) == 0 ? 0 : qint64(pick(int(day))));
        // One in three is cut to a whole second. For times before the epoch, `%` truncates toward
        // zero, which still leaves a whole second.
        r.setTimestamp(Field::DATA_CREAZIONE, pick(3) == 0 ? ms - ms % 1000 : ms);
        rows.push_back(r);
    }
    // The second setting hides prices 1 and 3 and the cost. Rows from the earlier pass are deleted
    // so both databases start empty again.
    for (const PriceSwitches& prices : {PriceSwitches{}, PriceSwitches{false, true, false, false}}) {
        SCOPED_TRACE(prices.price1 ? "all prices" : "prices 1, 3 and cost hidden");
        literal.executeSQL(QStringLiteral("delete from ANT_ART_PAD_FIG"), SqlMode::Fatal);
        bound.executeSQL(QStringLiteral("delete from ANT_ART_PAD_FIG"), SqlMode::Fatal);
        writeAndCompare(rows, prices);
    }
}

// Both forms count the empty sort key before failing on the missing date, so their counters stay
// equal.
TEST_F(BoundFormTest, ModelWithoutCreationDateFailsAfterCountingItsSortKey) {
    ModelRow row = baseModel();
    row.setNull(Field::DATA_CREAZIONE);
    row.setText(Field::ITEMSORT, QString());
    ModelRowBinder binder{PriceSwitches{}};
    int literalCounter = 1, boundCounter = 1;
    EXPECT_THROW(buildModelRowSQL(row, false, {}, literalCounter), ValueConversionError);
    EXPECT_THROW(binder.columns(row, boundCounter), ValueConversionError);
    EXPECT_EQ(boundCounter, literalCounter);
}

} // namespace
} // namespace brevant
