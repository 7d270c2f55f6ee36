// The photo-catalogue source against a real Firebird server holding the fixture
// database of tests/firebird (started by tests/firebird/service.sh).
#include "FirebirdEnv.h"

#include "sources/PhotoCatalogueDatabase.h"
#include "sources/PhotoCatalogueLoader.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

namespace brevant {
namespace {

// The status text set at each connection attempt.
const QString kConnecting = QStringLiteral("Connection to Orvex' Interbase database");

// Model codes in the table's row order.
QStringList modelCodes(const ModelTable& table) {
    QStringList out;
    for (int i = 0; i < table.rowCount(); ++i) out << table.row(i).text(Field::ARTICOLO);
    return out;
}

// Sorted so comparisons do not depend on the order the family query returns.
QStringList tripleKeys(const std::vector<CategoryTriple>& triples) {
    QStringList out;
    for (const auto& t : triples) out << t.chiaveCategoria;
    out.sort();
    return out;
}

// Builds a category key from UTF-8 parts the way the loader does, so expected keys follow any
// change to categoryKey.
QString key(const char* f, const char* g, const char* s) {
    return categoryKey(QString::fromUtf8(f), QString::fromUtf8(g), QString::fromUtf8(s));
}

class PhotoCatalogueServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::FirebirdEnv::available()) GTEST_SKIP() << test::FirebirdEnv::skipReason();
    }

    // Defaults give no condition and no dates, i.e. a load of every model.
    PhotoCatalogueLoadSettings settings(const QString& dove = {}, QDate from = {}, QDate to = {}) const {
        PhotoCatalogueLoadSettings s;
        s.login = test::FirebirdEnv::login();
        s.databaseQueryDove = dove;
        s.creationDateFrom = from;
        s.creationDateTo = to;
        return s;
    }

    // Every load goes into the fixture's table, feedback and UI, so a second load sees what the
    // first left.
    bool load(const PhotoCatalogueLoadSettings& s) { return loader.loadModelsFromDatabase(s, table, feedback, ui); }

    // The Firebird client first, so that loads log nothing but their own lines; the
    // default list (InterBase client first) has tests of its own.
    PhotoCatalogueDatabase db{{{{QStringLiteral("libfbclient.so.2")}, false}, {{QStringLiteral("libfbclient.so.2")}, true}}};
    PhotoCatalogueLoader loader{db};
    ModelTable table;
    test::RecordingFeedback feedback;
    test::ScriptedPlatformUi ui;
};

// The first client that connects is the last one tried: with the Firebird client
// first nothing is logged; with the default list the missing InterBase client costs
// exactly one log line before the Firebird client connects.
TEST_F(PhotoCatalogueServerTest, AttemptsStopAtTheFirstThatConnects) {
    // The Firebird client first: it connects at index 0 and the missing second entry is never
    // tried.
    PhotoCatalogueDatabase firebirdFirst({{{QStringLiteral("libfbclient.so.2")}, false},
                                          {{QStringLiteral("libbrevant-no-such-client.so")}, false}});
    EXPECT_TRUE(firebirdFirst.connectDatabase(test::FirebirdEnv::login(), feedback));
    EXPECT_EQ(firebirdFirst.connectedClient(), 0);
    EXPECT_TRUE(feedback.logLines.isEmpty()) << feedback.logLines.join(QLatin1Char('|')).toStdString();
    // A single attempt means a single connecting status and no log line.
    EXPECT_EQ(feedback.statusTexts, QStringList{kConnecting});

    // This machine has no InterBase client, so the default list connects at its second try.
    test::RecordingFeedback defaults;
    // The default-constructed list: its first entry fails with a line naming libgds.so and index 1
    // connects.
    PhotoCatalogueDatabase defaultClients;
    ASSERT_TRUE(defaultClients.connectDatabase(test::FirebirdEnv::login(), defaults));
    EXPECT_EQ(defaultClients.connectedClient(), 1);
    ASSERT_EQ(defaults.logLines.size(), 1);
    EXPECT_TRUE(defaults.logLines[0].contains(QStringLiteral("libgds.so")));
    // Two attempts, two status texts.
    EXPECT_EQ(defaults.statusTexts, QStringList(2, kConnecting));
}

// The third client runs the engine inside the program, with no server in between.
TEST_F(PhotoCatalogueServerTest, EmbeddedEngineReadsAPlainPath) {
    // A single entry with the flag set, whose database is a plain file path rather than host:path.
    PhotoCatalogueDatabase embeddedOnly({{{QStringLiteral("libfbclient.so.2")}, true}});
    PhotoCatalogueLoader embeddedLoader(embeddedOnly);
    PhotoCatalogueLoadSettings s = settings();
    s.login.database = test::FirebirdEnv::embeddedDatabase();
    ASSERT_TRUE(embeddedLoader.loadModelsFromDatabase(s, table, feedback, ui))
        << feedback.logLines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(table.rowCount(), 6);
    EXPECT_EQ(table.row(0).text(Field::DESCRIZIONE_ARTICOLO), QStringLiteral("Fede in oro giallo è lucidata a mano"));
    // MON$REMOTE_PROTOCOL is null for an attachment without a network protocol, and a null reaches
    // the caller as an invalid QVariant.
    const QueryRows remote = embeddedOnly.query(
        QStringLiteral("SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
    ASSERT_EQ(remote.rows.size(), 1u);
    EXPECT_FALSE(remote.rows[0][0].isValid()); // no network protocol: in-process
}

// With the default list, a wrong password gives three log lines: the missing libgds.so, the
// server's login message, and a non-empty reason from the third entry.
TEST_F(PhotoCatalogueServerTest, WrongPasswordLogsEveryAttemptAndShowsTheBox) {
    PhotoCatalogueDatabase defaultClients;
    PhotoCatalogueLoader defaultLoader(defaultClients);
    PhotoCatalogueLoadSettings s = settings();
    s.login.password = QStringLiteral("not-the-password");
    ModelRow kept;
    kept.setText(Field::ARTICOLO, QStringLiteral("KEPT"));
    kept.setText(Field::ID_ANB_ART_METALLI, QStringLiteral("AU"));
    kept.setNumber(Field::TITOLO, 18);
    kept.setText(Field::ID_ANB_ART_COLORI, QStringLiteral("GI"));
    // The row already in the table must survive the failed load unchanged.
    table.append(kept);

    EXPECT_FALSE(defaultLoader.loadModelsFromDatabase(s, table, feedback, ui));
    ASSERT_EQ(feedback.logLines.size(), 3) << feedback.logLines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(feedback.logLines[0].contains(QStringLiteral("libgds.so")));
    EXPECT_EQ(feedback.logLines[1],
              QStringLiteral("Your user name and password are not defined. Ask your database administrator "
                             "to set up a Firebird login."));
    EXPECT_FALSE(feedback.logLines[2].isEmpty());
    EXPECT_EQ(ui.calls, QStringList{QStringLiteral("error: Could not connect to database\nPlease verify connection parameters")});
    EXPECT_EQ(feedback.statusTexts, QStringList(3, kConnecting));
    // No progress, since loading never began.
    EXPECT_TRUE(feedback.progress.isEmpty());
    EXPECT_EQ(modelCodes(table), QStringList{QStringLiteral("KEPT")});
    EXPECT_FALSE(defaultClients.isConnected());
}

TEST_F(PhotoCatalogueServerTest, LoadsEveryModelInKeyOrder) {
    // debug makes the loader log one "==>code,metal,TITOLO,colour<==" line per model.
    feedback.debug = true;
    int busyOn = 0, busyOff = 0;
    // Counts on and off calls separately; a load must switch busy on once and off once.
    loader.setBusyHook([&](bool busy) { (busy ? busyOn : busyOff)++; });

    ASSERT_TRUE(load(settings()));
    EXPECT_EQ(modelCodes(table), (QStringList{"AN001", "AN002", "AN003", "BR001", "CO001", "OR'01"}));
    // Progress runs k/6 in model order, 6 being the count query's result.
    EXPECT_EQ(feedback.progress, (QStringList{"1/6", "2/6", "3/6", "4/6", "5/6", "6/6"}));
    EXPECT_EQ(feedback.logLines, (QStringList{"==>AN001,AU,18,GI<==", "==>AN002,AG,925,BI<==", "==>AN003,AU,18,GI<==",
                                              "==>BR001,AU,14,BI<==",
                                              "==>CO001,AU,18,RO<==", "==>OR'01,AG,925,GI<=="}));
    // The status goes from connecting to loading and is cleared at the end.
    EXPECT_EQ(feedback.statusTexts, (QStringList{kConnecting, "Loading Data", ""}));
    EXPECT_EQ(busyOn, 1);
    EXPECT_EQ(busyOff, 1);
    EXPECT_EQ(loader.currency(), QStringLiteral("EUR"));
    EXPECT_TRUE(ui.calls.isEmpty());
    // The connection stays open after the load, so later queries reuse it.
    EXPECT_TRUE(db.isConnected());

    // Columns land in the fields of the same name, whatever their type and case.
    const ModelRow& an001 = table.row(0);
    EXPECT_EQ(an001.number(Field::TITOLO), 18.0);
    EXPECT_EQ(an001.text(Field::CODICE_BARRE), QStringLiteral("8001234000011"));
    // The column is spelt Path_Relativa in the database but still maps to PATH_RELATIVA.
    EXPECT_EQ(an001.text(Field::PATH_RELATIVA), QStringLiteral("anelli/AN001.jpg")); // column "Path_Relativa"
    EXPECT_EQ(an001.text(Field::ANIMAZIONE), QStringLiteral("AN001.mp4"));
    EXPECT_EQ(an001.dateTime(Field::DATA_CREAZIONE), QDateTime(QDate(2023, 3, 10), QTime(9, 15)));
    EXPECT_DOUBLE_EQ(an001.number(Field::COMM_PREZZO_2), 520.5);
    EXPECT_DOUBLE_EQ(an001.number(Field::COMM_PREZZO_3), 610.99);
    EXPECT_DOUBLE_EQ(an001.number(Field::COSTO), 210.123456);
    EXPECT_DOUBLE_EQ(an001.number(Field::COMM_PESO_LORDO), 3.45);
    EXPECT_EQ(an001.number(Field::LARGHEZZA_PIXEL), 1200);
    EXPECT_EQ(an001.number(Field::RISOLUZIONE), 300);
    EXPECT_EQ(an001.text(Field::LCID), QStringLiteral("1040"));
    EXPECT_EQ(an001.text(Field::COMM_UNITA_CALCOLO), QStringLiteral("P"));
    // CHAR padding is kept: "G " keeps its trailing space.
    EXPECT_EQ(an001.text(Field::UNITA_CALCOLO_MANIF_1), QStringLiteral("G "));
    EXPECT_EQ(an001.text(Field::DESCRIZIONE_FAMIGLIA), QStringLiteral("Anelli"));
    EXPECT_EQ(an001.text(Field::CHIAVE_CATEGORIA), key("01", "01", "01"));
    // Absent in the database stays empty in the table.
    EXPECT_TRUE(table.row(3).isNull(Field::CODICE_BARRE));
    EXPECT_TRUE(table.row(3).isNull(Field::ID_ANB_ART_GRUPPI));
    EXPECT_TRUE(table.row(1).isNull(Field::COMM_PREZZO_2));

    // "-1" comes first, then the two languages found in the data, 1040 and 1033.
    EXPECT_EQ(table.lcidList(), (QStringList{"-1", "1040", "1033"}));
    EXPECT_EQ(tripleKeys(loader.familyTriples()),
              (QStringList{key("01", "01", ""), key("01", "01", "01"), key("01", "02", ""), key("02", "01", ""),
                           key("02", "02", ""), key("03", "", "")}));
}

// The database keeps WIN1252 and UTF8 columns side by side; both must arrive intact.
TEST_F(PhotoCatalogueServerTest, NonAsciiTextArrivesIntact) {
    // Rows are in key order, so 0, 1 and 4 are AN001, AN002 and CO001.
    ASSERT_TRUE(load(settings()));
    ASSERT_EQ(table.rowCount(), 6);
    EXPECT_EQ(table.row(0).text(Field::DESCRIZIONE_ARTICOLO), QStringLiteral("Fede in oro giallo è lucidata a mano"));
    EXPECT_EQ(table.row(1).text(Field::DESCRIZIONE_ARTICOLO), QStringLiteral("Solitario però con zircone, € 89"));
    EXPECT_EQ(table.row(4).text(Field::DESCRIZIONE_ARTICOLO), QStringLiteral("Collana \"Riviera\" € 1.250,00"));
    EXPECT_EQ(table.row(1).text(Field::DESCRIZIONE_METALLO), QStringLiteral("Argento 925‰"));
    EXPECT_EQ(table.row(1).text(Field::DESCRIZIONE_GRUPPO), QStringLiteral("Solitari più belli"));
    EXPECT_EQ(table.row(0).text(Field::DESCRIZIONE_SOTTOGRUPPO), QStringLiteral("Classiche – oro"));

    bool found = false;
    for (const CategoryTriple& t : loader.familyTriples()) {
        // Only family 01 group 02 is checked; found makes sure the triple exists.
        if (t.gruppo != QLatin1String("02") || t.famiglia != QLatin1String("01")) continue;
        found = true;
        EXPECT_EQ(t.descrGruppo, QStringLiteral("Solitari più belli"));
    }
    EXPECT_TRUE(found);
}

// Columns without a character set (NONE, or OCTETS read as text) reach the client as
// stored even on a UTF-8 connection. The Windows program that filled them wrote
// Windows-1252; UTF-8 bytes in such a column stay UTF-8.
TEST_F(PhotoCatalogueServerTest, LegacyTextWithoutCharacterSetArrivesIntact) {
    ASSERT_TRUE(load(settings()));
    // Confirms the row indexes used in the cases below.
    ASSERT_EQ(modelCodes(table).mid(0, 2), (QStringList{"AN001", "AN002"}));
    struct Case {
        int row;
        Field field;
        QString text;
    };
    const Case cases[] = {
        {0, Field::DESCRIZIONE_ATTRIBUTO1, QStringLiteral("Finitura è lucida, 5 €")},  // VARCHAR NONE
        {0, Field::DESCRIZIONE_ATTRIBUTO2, QStringLiteral("Però        ")},             // CHAR(12) NONE, padded
        {0, Field::DESCRIZIONE_CORNICE, QStringLiteral("Cornice dorata è €")},          // OCTETS
        {1, Field::DESCRIZIONE_ATTRIBUTO1, QStringLiteral("Più brillante")},             // NONE holding UTF-8
    };
    // The field name labels a failing case.
    for (const Case& c : cases)
        EXPECT_EQ(table.row(c.row).text(c.field), c.text) << fieldDef(c.field).name;

    // A text blob without a character set.
    const QueryRows r = db.query(QStringLiteral("SELECT NOTE_STORICHE FROM ANT_ART_PAD_FIG WHERE ARTICOLO = 'AN001'"));
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0], QVariant(QStringLiteral("Nota: più lucida, 12 €")));
}

TEST_F(PhotoCatalogueServerTest, ConditionNarrowsModelsCountAndFamilies) {
    // The condition narrows the model, count and family statements alike.
    ASSERT_TRUE(load(settings(QStringLiteral("AND (ID_ANB_ART_FAMIGL = '01')"))));
    EXPECT_EQ(modelCodes(table), (QStringList{"AN001", "AN002", "AN003"}));
    // The progress total 3 shows the count query also got the condition.
    EXPECT_EQ(feedback.progress, (QStringList{"1/3", "2/3", "3/3"}));
    EXPECT_EQ(tripleKeys(loader.familyTriples()),
              (QStringList{key("01", "01", ""), key("01", "01", "01"), key("01", "02", "")}));
}

// The window completes a half-given range before the load (From alone: To is today;
// To alone: From is 31 December 1899), so the loader always gets both dates.
struct DateCase {
    const char* name;
    QDate from, to;
    QStringList models;
    QStringList families;
};

// Reuses the server fixture with a parameter per date range.
class PhotoCatalogueDateTest : public PhotoCatalogueServerTest, public ::testing::WithParamInterface<DateCase> {};

// Both bounds fall at midnight: a model stamped 00:00 on the "to" day counts, one stamped later
// that day does not. Progress totals and families must follow the same range.
TEST_P(PhotoCatalogueDateTest, RangeCountsWholeDaysFromMidnight) {
    const DateCase& c = GetParam();
    ASSERT_TRUE(load(settings({}, c.from, c.to)));
    EXPECT_EQ(modelCodes(table), c.models);
    QStringList expectedProgress;
    for (int k = 1; k <= c.models.size(); ++k) expectedProgress << QStringLiteral("%1/%2").arg(k).arg(c.models.size());
    EXPECT_EQ(feedback.progress, expectedProgress);
    EXPECT_EQ(tripleKeys(loader.familyTriples()), c.families);
}

// First case: from 2023-03-10 takes AN001 at 09:15 that day; to 2023-03-20 takes OR'01 at 00:00
// and leaves out CO001 at 10:30.
INSTANTIATE_TEST_SUITE_P(
    Ranges, PhotoCatalogueDateTest,
    ::testing::Values(
        // CO001 was created on the "to" day at 10:30, OR'01 at midnight of that day.
        DateCase{"ToDayAfterMidnightExcluded", QDate(2023, 3, 10), QDate(2023, 3, 20),
                 {"AN001", "AN002", "OR'01"},
                 {key("01", "01", "01"), key("01", "02", ""), key("02", "02", "")}},
        DateCase{"OnlyFromGiven", QDate(2023, 3, 15), QDate::currentDate(),
                 {"AN002", "CO001", "OR'01"},
                 {key("01", "02", ""), key("02", "01", ""), key("02", "02", "")}},
        DateCase{"OnlyToGiven", QDate(1899, 12, 31), QDate(2023, 3, 11),
                 {"AN001", "AN003", "BR001"},
                 {key("01", "01", ""), key("01", "01", "01"), key("03", "", "")}}),
    [](const ::testing::TestParamInfo<DateCase>& info) { return std::string(info.param.name); });

// A schema with no rows loads successfully and changes nothing kept from the earlier load.
TEST_F(PhotoCatalogueServerTest, EmptyViewLoadsNothingAndSucceeds) {
    ASSERT_TRUE(load(settings()));
    // The triples count of the first load, used to show an empty load adds or removes none.
    const size_t triplesBefore = table.triples().rows().size();
    feedback.progress.clear();

    PhotoCatalogueLoadSettings s = settings();
    s.login.database = test::FirebirdEnv::emptyDatabase();
    ASSERT_TRUE(load(s));
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_TRUE(feedback.progress.isEmpty());
    // The currency of the first load is cleared by the empty one.
    EXPECT_TRUE(loader.currency().isEmpty());
    EXPECT_EQ(table.triples().rows().size(), triplesBefore);
    EXPECT_TRUE(loader.familyTriples().empty());
}

// A second load replaces the models but keeps the triples and languages of the first,
// and leaves the table's filter as it found it.
TEST_F(PhotoCatalogueServerTest, SecondLoadKeepsEarlierTriplesAndFilter) {
    ASSERT_TRUE(load(settings()));
    ASSERT_EQ(table.triples().rows().size(), 6u);
    // A filter that matches no row, to see whether the second load keeps it.
    table.setCategoryFilter(QStringLiteral("CHIAVE_CATEGORIA = 'none'"), {QStringLiteral("none")});
    table.setFiltered(true);

    // The second load narrows to family 02: CO001 and OR'01.
    ASSERT_TRUE(load(settings(QStringLiteral("AND (ID_ANB_ART_FAMIGL = '02')"))));
    EXPECT_EQ(modelCodes(table), (QStringList{"CO001", "OR'01"}));
    EXPECT_EQ(table.triples().rows().size(), 6u);
    EXPECT_EQ(table.lcidList(), (QStringList{"-1", "1040", "1033"}));
    EXPECT_TRUE(table.isFiltered());
    // The kept filter still hides every row, so none is visible.
    EXPECT_EQ(table.visibleCount(), 0);
}

// A server error escapes loadModelsFromDatabase as SourceError, after the status is cleared and
// busy is switched off, and the models of the earlier load stay.
TEST_F(PhotoCatalogueServerTest, QueryErrorClearsStatusAndPropagates) {
    ASSERT_TRUE(load(settings()));
    feedback.statusTexts.clear();
    int busyOff = 0;
    // Only off calls are counted, as busy must be switched off even when the query fails.
    loader.setBusyHook([&](bool busy) { busyOff += busy ? 0 : 1; });

    try {
        load(settings(QStringLiteral("AND (NO_SUCH_COLUMN = 1)")));
        // Reached only if the load returned instead of throwing.
        FAIL() << "a wrong condition must raise the server's error";
    } catch (const SourceError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NO_SUCH_COLUMN"))) << e.what();
    }
    EXPECT_EQ(feedback.statusTexts, (QStringList{kConnecting, "Loading Data", ""}));
    EXPECT_EQ(busyOff, 1);
    EXPECT_EQ(table.rowCount(), 6); // the earlier models stay
}

// Values bound by name reach the server as values, never as SQL text.
TEST_F(PhotoCatalogueServerTest, NamedParametersAreBoundNotSpliced) {
    // Connects directly, with no loader in between.
    ASSERT_TRUE(db.connectDatabase(test::FirebirdEnv::login(), feedback));
    struct Case {
        QVariant value;
        int rows;
    };
    // The colon in the literal '10:30' must not count as a placeholder; only :CODE is bound.
    const QString sql = QStringLiteral("SELECT ARTICOLO FROM ANT_ART_PAD_FIG WHERE ARTICOLO = :CODE AND '10:30' <> ''");
    // Binding is by value: the apostrophe in OR'01 matches as data, and the text shaped like an OR
    // clause matches no row. The name is given as ":code", so the lookup accepts a leading colon
    // and any case.
    for (const Case& c : {Case{QStringLiteral("OR'01"), 1}, Case{QStringLiteral("AN001' OR ''='"), 0},
                          Case{QStringLiteral("AN001"), 1}}) {
        const QueryRows r = db.query(sql, {{QStringLiteral(":code"), c.value}});
        EXPECT_EQ(int(r.rows.size()), c.rows) << c.value.toString().toStdString();
    }
    // Values of different QVariant types (date-time, integer, boolean, non-ASCII text) are bound
    // in one statement; exactly one model matches all four.
    const QueryRows typed = db.query(
        QStringLiteral("SELECT COUNT(*) FROM ANT_ART_PAD_FIG WHERE DATA_CREAZIONE >= :SINCE AND TITOLO = :T "
                       "AND ATTIVO = :ON AND DESCRIZIONE_ARTICOLO CONTAINING :WORD"),
        {{QStringLiteral("SINCE"), QDateTime(QDate(2023, 3, 1), QTime(0, 0))},
         {QStringLiteral("T"), 18},
         {QStringLiteral("ON"), true},
         {QStringLiteral("WORD"), QStringLiteral("è")}});
    ASSERT_EQ(typed.rows.size(), 1u);
    EXPECT_EQ(typed.rows[0][0].toInt(), 1);
    // A placeholder with no value bound makes the query throw.
    EXPECT_THROW(db.query(sql), SourceError);
}

TEST_F(PhotoCatalogueServerTest, ValuesArriveInTheirOwnTypes) {
    ASSERT_TRUE(db.connectDatabase(test::FirebirdEnv::login(), feedback));
    const QueryRows r = db.query(QStringLiteral(
        "SELECT NOTE, ATTIVO, TITOLO, COSTO, RISOLUZIONE, DATA_CREAZIONE, CAST(DATA_CREAZIONE AS DATE) AS GIORNO, "
        "UNITA_CALCOLO_MANIF_1, LCID FROM ANT_ART_PAD_FIG WHERE ARTICOLO = 'AN001'"));
    ASSERT_EQ(r.rows.size(), 1u);
    const auto& v = r.rows[0];
    // column() finds GIORNO from lower case and gives its index, 6.
    EXPECT_EQ(r.column(QStringLiteral("giorno")), 6);
    EXPECT_EQ(v[0], QVariant(QStringLiteral("Nota: più lucida")));
    EXPECT_EQ(v[1], QVariant(true));
    // TITOLO comes back as a double and RISOLUZIONE as an int, so the QVariant types differ.
    EXPECT_EQ(v[2], QVariant(18.0));
    EXPECT_EQ(v[3], QVariant(210.123456));
    EXPECT_EQ(v[4], QVariant(300));
    EXPECT_EQ(v[5], QVariant(QDateTime(QDate(2023, 3, 10), QTime(9, 15))));
    EXPECT_EQ(v[6], QVariant(QDate(2023, 3, 10)));
    EXPECT_EQ(v[7], QVariant(QStringLiteral("G ")));
    // LCID is an int here, though the loader stores it as the text "1040".
    EXPECT_EQ(v[8], QVariant(1040));
}

} // namespace
} // namespace brevant
