// Parts of the photo-catalogue source that need no server: placeholder translation,
// the statements of a load, and clients that cannot be loaded.
#include "sources/FirebirdClient.h"
#include "sources/PhotoCatalogueDatabase.h"
#include "sources/PhotoCatalogueLoader.h"
#include "support/Fakes.h"

#include "support/SilentServer.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace brevant {
namespace {

// One row of the translation table: the gtest name, the SQL with named placeholders, the SQL
// expected with each placeholder turned into ?, and the names in the order they occur.
struct TranslateCase {
    const char* name;
    const char* sql;
    const char* expected;
    // One entry per occurrence, not per distinct name, so a name used twice is listed twice (see
    // RepeatedName), matching the positional ? marks one to one.
    QStringList names;
};

class TranslateNamedParametersTest : public ::testing::TestWithParam<TranslateCase> {};

// Both the rewritten text and the name list must match exactly, so everything outside a real
// placeholder (literals, quoted identifiers, comments) has to come through unchanged, character
// for character.
TEST_P(TranslateNamedParametersTest, RewritesOnlyRealPlaceholders) {
    const TranslateCase& c = GetParam();
    const PositionalStatement s = translateNamedParameters(QString::fromUtf8(c.sql));
    EXPECT_EQ(s.sql, QString::fromUtf8(c.expected));
    EXPECT_EQ(s.names, c.names);
}

// The lambda at the end turns each case's name into the gtest test name, so names must stay unique
// identifiers. BareColonAndDigits shows that a colon followed by a digit stays as it is while :_x
// is a placeholder; UnterminatedLiteral shows that after an unclosed quote nothing is rewritten
// and no name is collected.
INSTANTIATE_TEST_SUITE_P(
    Cases, TranslateNamedParametersTest,
    ::testing::Values(
        TranslateCase{"DateRange", "WHERE (D >= :DATA_CREAZIONE_DA) AND (D <= :DATA_CREAZIONE_A)",
                      "WHERE (D >= ?) AND (D <= ?)", {"DATA_CREAZIONE_DA", "DATA_CREAZIONE_A"}},
        TranslateCase{"RepeatedName", "A = :X OR B = :X", "A = ? OR B = ?", {"X", "X"}},
        TranslateCase{"ColonInLiteral", "WHERE T = 'ore 10:30' AND N = :N", "WHERE T = 'ore 10:30' AND N = ?", {"N"}},
        TranslateCase{"DoubledQuoteInLiteral", "WHERE A = 'd'':x' AND B = :B", "WHERE A = 'd'':x' AND B = ?", {"B"}},
        TranslateCase{"QuotedIdentifier", "SELECT \"A:B\" FROM T WHERE C = :C", "SELECT \"A:B\" FROM T WHERE C = ?", {"C"}},
        TranslateCase{"LineComment", "A = 1 -- :NOT_ME\nAND B = :ME", "A = 1 -- :NOT_ME\nAND B = ?", {"ME"}},
        TranslateCase{"BlockComment", "A = /* :NOT_ME */ :ME", "A = /* :NOT_ME */ ?", {"ME"}},
        TranslateCase{"QString", "A = q'{it's :not}' AND B = :B", "A = q'{it's :not}' AND B = ?", {"B"}},
        TranslateCase{"NonAsciiLiteral", "A = 'più: è' AND B = :Più", "A = 'più: è' AND B = ?", {"Più"}},
        TranslateCase{"BareColonAndDigits", "A = ':' || :1 || :_x", "A = ':' || :1 || ?", {"_x"}},
        TranslateCase{"UnterminatedLiteral", "A = 'open :X", "A = 'open :X", {}}),
    [](const ::testing::TestParamInfo<TranslateCase>& info) { return std::string(info.param.name); });

// The user's condition goes right after the WHERE line and before the date line, in all
// three statements; the count query has no ordering and the family query groups.
TEST(PhotoCatalogueStatementsTest, LinesInOrder) {
    // A condition in the form the loader passes on, starting with AND so that it can follow the
    // WHERE line as written.
    const QString dove = QStringLiteral("AND (ID_ANB_ART_FAMIGL = '01')");
    const PhotoCatalogueStatements s =
        buildPhotoCatalogueStatements(dove, QDate(2023, 3, 10), QDate(2023, 3, 20));
    for (const QStringList* lines : {&s.model, &s.count, &s.family}) {
        ASSERT_GE(lines->size(), 3);
        EXPECT_TRUE(lines->at(0).startsWith(QStringLiteral("SELECT ")));
        EXPECT_EQ(lines->at(1), dove);
        EXPECT_TRUE(lines->at(2).contains(QStringLiteral(":DATA_CREAZIONE_DA")));
    }
    // The count statement stops after the date line, with no ORDER BY or GROUP BY tail.
    EXPECT_EQ(s.count.size(), 3);
    EXPECT_TRUE(s.model.last().startsWith(QStringLiteral("ORDER BY")));
    EXPECT_TRUE(s.family.last().startsWith(QStringLiteral("GROUP BY")));
    // parameters holds name/value pairs; each date is bound as a QDateTime at midnight, e.g.
    // QDate(2023, 3, 20) becomes 2023-03-20 00:00.
    ASSERT_EQ(s.parameters.size(), 2u);
    EXPECT_EQ(s.parameters[0].second.toDateTime(), QDateTime(QDate(2023, 3, 10), QTime(0, 0)));
    EXPECT_EQ(s.parameters[1].second.toDateTime(), QDateTime(QDate(2023, 3, 20), QTime(0, 0)));
}

// With no condition and either date missing, both date bounds are dropped: model has 2 lines,
// count 1 and family 2, there are no parameters, and no colon is left in the model text for a
// binder to find.
TEST(PhotoCatalogueStatementsTest, NoConditionNoDatesWhenUnset) {
    struct Case { QDate from, to; };
    for (const Case& c : {Case{{}, {}}, Case{QDate(2023, 1, 1), {}}, Case{{}, QDate(2023, 1, 1)}}) {
        const PhotoCatalogueStatements s = buildPhotoCatalogueStatements(QString(), c.from, c.to);
        EXPECT_EQ(s.model.size(), 2);
        EXPECT_EQ(s.count.size(), 1);
        EXPECT_EQ(s.family.size(), 2);
        EXPECT_TRUE(s.parameters.empty());
        EXPECT_FALSE(s.model.join(QLatin1Char('\n')).contains(QLatin1Char(':')));
    }
}

// A machine without any Firebird library (or with a library that is no Firebird
// client) still runs: every attempt logs why it failed and the result is false.
TEST(PhotoCatalogueDatabaseTest, MissingClientLibrariesAreLoggedNotFatal) {
    // Three client entries, each a list of library names and a flag. The first library does not
    // exist, libm.so.6 loads but is not a Firebird client, and the third entry offers two missing
    // names.
    PhotoCatalogueDatabase db({{{QStringLiteral("libbrevant-no-such-client.so")}, false},
                               {{QStringLiteral("libm.so.6")}, false},
                               {{QStringLiteral("libbrevant-no-such-a.so"), QStringLiteral("libbrevant-no-such-b.so")}, true}});
    test::RecordingFeedback feedback;
    EXPECT_FALSE(db.connectDatabase({QStringLiteral("localhost:/nowhere.fdb"), QStringLiteral("SYSDBA"),
                                     QStringLiteral("x")},
                                    feedback));
    EXPECT_FALSE(db.isConnected());
    // connectedClient is -1 while nothing is connected; otherwise it is the index of the entry
    // that connected (0 and 1 in the server tests).
    EXPECT_EQ(db.connectedClient(), -1);
    // One log line per failed entry, in list order: the missing file, the missing
    // fb_get_master_interface symbol of libm, then a single line naming both candidates of the
    // third entry.
    ASSERT_EQ(feedback.logLines.size(), 3);
    EXPECT_TRUE(feedback.logLines[0].contains(QStringLiteral("libbrevant-no-such-client.so")));
    EXPECT_TRUE(feedback.logLines[1].contains(QStringLiteral("fb_get_master_interface")));
    EXPECT_TRUE(feedback.logLines[2].contains(QStringLiteral("libbrevant-no-such-a.so")));
    EXPECT_TRUE(feedback.logLines[2].contains(QStringLiteral("libbrevant-no-such-b.so")));
    // The connecting status is set once per attempt, so three attempts give three identical texts.
    EXPECT_EQ(feedback.statusTexts,
              QStringList(3, QStringLiteral("Connection to Orvex' Interbase database")));
    // A query without a connection throws SourceError rather than returning no rows.
    EXPECT_THROW(db.query(QStringLiteral("SELECT 1 FROM RDB$DATABASE")), SourceError);
}

// A server that takes the connection and never answers is given up after the
// connection's own timeout (the client library alone would wait 180 s), and the
// window's thread goes on with its timers and paint events meanwhile.
TEST(PhotoCatalogueDatabaseTest, SilentServerIsGivenUpWhileTheWindowStaysDrawn) {
    // Loading the client library alone (second argument nullptr) tells whether this machine can
    // run the test at all.
    if (!FirebirdClientLibrary::load(QStringLiteral("libfbclient.so.2"), nullptr))
        GTEST_SKIP() << "no Firebird client library (libfbclient.so.2) on this machine";
    // The server's lifetime bounds the test on a client that ignores the timeout.
    test::SilentServer silent(std::chrono::seconds(30));
    // A positive port shows the silent server is listening before the client is pointed at it.
    ASSERT_GT(silent.port(), 0);
    PhotoCatalogueDatabase db({{{QStringLiteral("libfbclient.so.2")}, false}});
    // The default timeout is 15; lowering it to 1 keeps the test short, far below the 30 s server
    // lifetime.
    EXPECT_EQ(db.connectTimeout(), 15);
    db.setConnectTimeout(1);
    test::RecordingFeedback feedback;

    // ticks counts timeouts of a 20 ms timer on this thread; it can only rise if events are
    // processed here while connectDatabase is running.
    int ticks = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    // host/port:path addresses the silent server on its ephemeral port.
    const bool connected = db.connectDatabase(
        {QStringLiteral("127.0.0.1/%1:/silent/photo.fdb").arg(silent.port()), QStringLiteral("SYSDBA"),
         QStringLiteral("x")},
        feedback);
    timer.stop();

    EXPECT_FALSE(connected);
    EXPECT_FALSE(db.isConnected());
    // Exactly one connection reached the server, so the single client entry was tried once.
    EXPECT_EQ(silent.connections(), 1);
    EXPECT_TRUE(silent.clientHungUp()) << "the attempt ended only when the silent server closed";
    EXPECT_GT(ticks, 0) << "the thread was blocked while connecting";
    ASSERT_EQ(feedback.logLines.size(), 1);
    EXPECT_FALSE(feedback.logLines[0].isEmpty());
}

// A loader whose only client cannot be loaded: the load must fail, show the error box, and leave
// the table and hooks untouched.
TEST(PhotoCatalogueLoaderTest, FailedConnectionShowsBoxAndKeepsTable) {
    PhotoCatalogueDatabase db({{{QStringLiteral("libbrevant-no-such-client.so")}, false}});
    PhotoCatalogueLoader loader(db);
    ModelTable table;
    // A row filled in the four fields the debug log lines of a load print (code, metal, TITOLO,
    // colour), used to show the failed load does not clear the table.
    ModelRow kept;
    kept.setText(Field::ARTICOLO, QStringLiteral("KEPT"));
    kept.setText(Field::ID_ANB_ART_METALLI, QStringLiteral("AU"));
    kept.setNumber(Field::TITOLO, 18);
    kept.setText(Field::ID_ANB_ART_COLORI, QStringLiteral("GI"));
    table.append(kept);
    test::RecordingFeedback feedback;
    test::ScriptedPlatformUi ui;
    int busyCalls = 0;
    loader.setBusyHook([&](bool) { ++busyCalls; });

    // Empty settings are enough, since the connection fails before any statement is built.
    EXPECT_FALSE(loader.loadModelsFromDatabase({}, table, feedback, ui));
    EXPECT_EQ(ui.calls, QStringList{QStringLiteral("error: Could not connect to database\nPlease verify connection parameters")});
    EXPECT_EQ(feedback.statusTexts.last(), QStringLiteral("Connection to Orvex' Interbase database"));
    EXPECT_EQ(table.rowCount(), 1);
    // The busy hook is never called, because loading never started.
    EXPECT_EQ(busyCalls, 0);
    // familyTriples throws when no load has succeeded.
    EXPECT_THROW(loader.familyTriples(), SourceError);
}

} // namespace
} // namespace brevant
