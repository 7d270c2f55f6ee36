// Every bad row of a CSV model file at once: the rows and reasons agree with the
// validator's headline and with where the loader stops.
#include "sources/CsvFormat.h"
#include "sources/CsvModelLoader.h"
#include "sources/CsvRowProblems.h"
#include "sources/CsvValidation.h"
#include "sources/ModelTable.h"
#include "support/Fakes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brevant;
using brevant::test::RecordingFeedback;
using brevant::test::ScriptedPlatformUi;

namespace {

// The expected header has 30 comma-separated column names. The tests index them to get column
// names.
QString header() { return QString::fromLatin1(kExpectedCsvHeader); }

/// A data row of `fields` fields with the key fields filled.
QString dataRow(int fields, const QString& model = QStringLiteral("M1"), const QString& lcid = QStringLiteral("1040"),
                const QString& metal = QStringLiteral("AU 750")) {
    // QStringList(fields) makes that many empty strings. The key fields are set at indexes 0, 2
    // and 4 only when the row is long enough, so a 30-field row has 29 commas.
    QStringList f(fields);
    f[0] = model;
    if (fields > 2) f[2] = lcid;
    if (fields > 4) f[4] = metal;
    return f.join(QLatin1Char(','));
}

class CsvRowProblemsTest : public ::testing::Test {
protected:
    // Lines are joined with "\r\n" and no line break follows the last one. Each call overwrites
    // the same in.csv.
    QString writeLines(const QStringList& lines) {
        const QString path = dir.filePath(QStringLiteral("in.csv"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines.join(QStringLiteral("\r\n")).toUtf8());
        return path;
    }
    static CsvLoadOptions options() {
        CsvLoadOptions o;
        // Comma regional settings. The test at the separator case checks that a semicolon header
        // still wins over this.
        o.regional = RegionalSettings::comma();
        return o;
    }
    QTemporaryDir dir;
    RecordingFeedback feedback;
    ScriptedPlatformUi ui;
};

struct Expected {
    int row;
    int column;
    // A null value means the problem concerns the whole line, so the expected value is lines[row]:
    // lines[0] is the header, so a data row's number indexes lines directly.
    const char* value;     // null: the whole line
    const char* reason;    // the start of the reason
    bool stopsLoad;
};

TEST_F(CsvRowProblemsTest, ListsEveryRejectedRowWithColumnValueAndReason) {
    const QStringList lines = {
        header(),
        dataRow(30),                                                          // row 1: good
        dataRow(29, QStringLiteral("M2")),                                    // row 2: validator only
        dataRow(30, QStringLiteral("M3"), QStringLiteral("10a40")),           // row 3: LCID
        dataRow(30, QStringLiteral("M4")),                                    // row 4: good
        dataRow(20, QStringLiteral("M5")),                                    // row 5: too short to load
        dataRow(30, QString(), QStringLiteral(" "), QStringLiteral("\" \"")), // row 6: three fields at once
    };
    const QString path = writeLines(lines);
    // Six problems stay under the default limit, so the list is not cut and total equals its size.
    const CsvProblemList list = findCsvProblems(path, options());

    const Expected expected[] = {
        {2, 29, nullptr, "29 columns instead of 30; the row still loads", false},
        {3, 2, "10a40", "The LCID is not a whole number", true},
        {5, 20, nullptr, "20 columns instead of 30; the loader needs at least 21", true},
        {6, 0, "", "No model code", true},
        {6, 2, "", "The LCID is not a whole number", true},
        {6, 4, " ", "No metal code", true},
    };
    ASSERT_EQ(list.problems.size(), qsizetype(std::size(expected)));
    EXPECT_EQ(list.total, int(std::size(expected)));
    // Column names come from the header split at commas, with quotes stripped, so column 29 is the
    // name the loader would look up.
    const QStringList names = splitCSVFields(header(), QLatin1Char(','), u"\"", true);
    for (size_t i = 0; i < std::size(expected); ++i) {
        const CsvRowProblem& p = list.problems[qsizetype(i)];
        const Expected& e = expected[i];
        SCOPED_TRACE(testing::Message() << "problem " << i << ": " << p.reason.toStdString());
        EXPECT_EQ(p.row, e.row);
        EXPECT_EQ(p.column, e.column);
        // e.column < 0 stands for a whole-row problem with no column name; none of the expected
        // rows above use it.
        EXPECT_EQ(p.columnName, e.column < 0 ? QString() : names[e.column]);
        EXPECT_EQ(p.value, e.value ? QString::fromUtf8(e.value) : lines[e.row]);
        EXPECT_TRUE(p.reason.startsWith(QLatin1String(e.reason)));
        EXPECT_EQ(p.stopsLoad, e.stopsLoad);
    }

    // The headline names the first row of the list.
    QString headline;
    EXPECT_FALSE(validateCSVFile(path, headline, feedback));
    // The validator stops at row 2 even though that row only warns; its headline names the first
    // listed row.
    EXPECT_EQ(headline, QStringLiteral("29 columns instead of 30 on row 2"));

    // The loader stops at the first row the list says stops it, and at no earlier one.
    ModelTable table;
    CsvModelLoader loader(table, feedback, ui);
    const CsvLoadResult loaded = loader.load(path, options());
    EXPECT_FALSE(loaded.completed);
    // Row 2 has 29 fields but still loads, so only row 3 (LCID "10a40") stops the loader after two
    // stored rows.
    EXPECT_EQ(loaded.rowsStored, 2);   // rows 1 and 2; row 3 stops it
    EXPECT_TRUE(loaded.errorText.startsWith(QStringLiteral("Row 3"))) << loaded.errorText.toStdString();

    // Each stopping problem, alone in a file, stops the loader at that row.
    for (int row : {5, 6}) {
        const QString single = writeLines({header(), lines[row]});
        ModelTable t;
        CsvModelLoader l(t, feedback, ui);
        const CsvLoadResult r = l.load(single, options());
        EXPECT_FALSE(r.completed) << "row " << row;
        EXPECT_EQ(r.rowsStored, 0) << "row " << row;
        EXPECT_TRUE(findCsvProblems(single, options()).problems.front().stopsLoad);
    }
}

TEST_F(CsvRowProblemsTest, ListsRowsCutAtTheSeparatorTheHeaderShows) {
    const auto semicolons = [](QString line) { return line.replace(QLatin1Char(','), QLatin1Char(';')); };
    const QStringList lines = {semicolons(header()), semicolons(dataRow(30)), semicolons(dataRow(29, QStringLiteral("M2"))),
                               semicolons(dataRow(30, QStringLiteral("M3"), QStringLiteral("10a40")))};
    // The options say comma, but the rows are split at the semicolons the header uses. Otherwise
    // every row would be one field and the reasons would differ.
    const CsvProblemList list = findCsvProblems(writeLines(lines), options());
    ASSERT_EQ(list.problems.size(), 2);
    EXPECT_EQ(list.problems[0].row, 2);
    EXPECT_TRUE(list.problems[0].reason.startsWith(QStringLiteral("29 columns instead of 30;")));
    EXPECT_EQ(list.problems[0].columnName, QStringLiteral("ITEMSORT"));
    EXPECT_EQ(list.problems[1].row, 3);
    EXPECT_EQ(list.problems[1].value, QStringLiteral("10a40"));
}

TEST_F(CsvRowProblemsTest, HeaderWithoutModelAndTheLimit) {
    QStringList lines{QStringLiteral("a,b,c")};
    // The header "a,b,c" has no model column. Each of the seven 25-field rows is short but not
    // below the loader's minimum of 21, so each is only a warning.
    for (int i = 0; i < 7; ++i) lines << dataRow(25, QStringLiteral("M%1").arg(i));
    // Limit 5: total still counts all 8 problems (the header plus seven rows), but the list keeps
    // only the first 5, rows 0 to 4.
    const CsvProblemList list = findCsvProblems(writeLines(lines), options(), 5);
    EXPECT_EQ(list.total, 8);
    ASSERT_EQ(list.problems.size(), 5);
    EXPECT_EQ(list.problems[0].row, 0);
    // A header without the model column stops the load, and its value is the whole header line.
    EXPECT_TRUE(list.problems[0].stopsLoad);
    EXPECT_EQ(list.problems[0].value, QStringLiteral("a,b,c"));
    EXPECT_EQ(list.problems[4].row, 4);
    EXPECT_TRUE(list.problems[4].reason.startsWith(QStringLiteral("25 columns instead of 30;")));
    // The first column the row lacks: where it needs mending.
    EXPECT_EQ(list.problems[4].columnName, QStringLiteral("UCM_2"));
    EXPECT_FALSE(list.problems[4].stopsLoad);
}

TEST_F(CsvRowProblemsTest, ValidFileHasNoProblemsAndAnUnreadableOneThrows) {
    EXPECT_EQ(findCsvProblems(writeLines({header(), dataRow(30), dataRow(30, QStringLiteral("M2"))}), options()).total, 0);
    // A header with no data rows is not a problem; only a file that cannot be opened throws.
    EXPECT_EQ(findCsvProblems(writeLines({header()}), options()).total, 0);
    EXPECT_THROW(findCsvProblems(dir.filePath(QStringLiteral("none.csv")), options()), UserError);
}

// The Validate button: the box when there is nothing to list, the list with the box's
// text as headline otherwise, also when only the loader would stop.
TEST_F(CsvRowProblemsTest, ValidateButtonShowsTheListUnderTheHeadline) {
    // shown is whatever the button produced: the message box text the scripted UI records, or the
    // callback's "list: " line.
    struct Case {
        QStringList lines;
        bool valid;
        QString shown;   // the box, or "list: " and the headline with the list's size
    } cases[] = {
        {{header(), dataRow(30)}, true, QStringLiteral("information: Correct CSV file")},
        {{}, false, QStringLiteral("error: Not correct CSV file:\r\nNo data in file")},
        {{header(), dataRow(30), dataRow(30, QStringLiteral("M2"), QStringLiteral("x"))}, true,
         QStringLiteral("list: Correct CSV file / 1")},
        {{header(), dataRow(22), dataRow(30, QStringLiteral("M2"), QStringLiteral("x"))}, false,
         QStringLiteral("list: Not correct CSV file:\r\n22 columns instead of 30 on row 1 / 2")},
    };
    for (const Case& c : cases) {
        const QString path = writeLines(c.lines);
        ScriptedPlatformUi buttonUi;
        const bool valid = validateCsvFileWithProblems(path, options(), feedback, buttonUi,
                                                       [&](const QString& headline, const CsvProblemList& list) {
                                                           buttonUi.calls << QStringLiteral("list: %1 / %2").arg(headline).arg(list.total);
                                                       });
        EXPECT_EQ(valid, c.valid) << c.shown.toStdString();
        EXPECT_EQ(buttonUi.calls, QStringList{c.shown});
    }
}

TEST_F(CsvRowProblemsTest, AnExtraFieldIsAWarningAboutTheWholeRow) {
    // An unquoted comma in a description: 31 fields, read by the loader, values moved.
    const CsvProblemList list = findCsvProblems(writeLines({header(), dataRow(31)}), options());
    ASSERT_EQ(list.problems.size(), 1);
    EXPECT_EQ(list.problems[0].column, -1);
    EXPECT_TRUE(list.problems[0].columnName.isEmpty());
    EXPECT_FALSE(list.problems[0].stopsLoad);
    EXPECT_TRUE(list.problems[0].reason.contains(QStringLiteral("still loads"))) << list.problems[0].reason.toStdString();
}

TEST(CsvProblemsText, CopiesKeepEveryCellWholeWithTheRowOfTheSpreadsheet) {
    // Cell values hold a tab, both separators, quotes and HTML markup to show that each stays
    // inside one cell.
    const QList<CsvRowProblem> problems{
        {3, 2, QStringLiteral("LCID"), QStringLiteral("10\t40;x"), QStringLiteral("The LCID is not a whole number"), true},
        {0, -1, QString(), QStringLiteral("say \"hi\",x <b>"), QStringLiteral("first line"), true},
    };
    // Every cell is quoted and inner quotes are doubled, so a separator or tab inside a value
    // never splits it. Each line, the last included, ends with "\r\n", and row numbers are shown
    // plus one: 3 becomes 4 and the header row 0 becomes 1.
    EXPECT_EQ(csvProblemsToCsv(problems, QLatin1Char(';')),
              QStringLiteral("\"Row\";\"Column\";\"Reason\";\"Value\"\r\n"
                             "\"4\";\"LCID\";\"The LCID is not a whole number\";\"10\t40;x\"\r\n"
                             "\"1\";\"\";\"first line\";\"say \"\"hi\"\",x <b>\"\r\n"));
    EXPECT_EQ(csvProblemsToCsv(problems, QLatin1Char(',')),
              QStringLiteral("\"Row\",\"Column\",\"Reason\",\"Value\"\r\n"
                             "\"4\",\"LCID\",\"The LCID is not a whole number\",\"10\t40;x\"\r\n"
                             "\"1\",\"\",\"first line\",\"say \"\"hi\"\",x <b>\"\r\n"));
    // The HTML form escapes quotes and angle brackets but leaves the tab as it is, and it numbers
    // rows the same way as the CSV text.
    EXPECT_EQ(csvProblemsToHtml(problems),
              QStringLiteral("<table>\n<tr><th>Row</th><th>Column</th><th>Reason</th><th>Value</th></tr>\n"
                             "<tr><td>4</td><td>LCID</td><td>The LCID is not a whole number</td><td>10\t40;x</td></tr>\n"
                             "<tr><td>1</td><td></td><td>first line</td><td>say &quot;hi&quot;,x &lt;b&gt;</td></tr>\n"
                             "</table>\n"));
}

} // namespace
