// The field splitter, the CSV validator with its messages, and the file picker.
#include "sources/CsvFormat.h"
#include "sources/CsvValidation.h"
#include "shell/QtPrinters.h"
#include "support/Fakes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brevant;
using brevant::test::RecordingFeedback;
using brevant::test::ScriptedPlatformUi;

namespace {

// One line to split, with its delimiter, its quote string and whether empty fields are kept. An
// empty quote string turns quoting off, so a "b c" splits at the blank between the quote marks.
struct SplitCase {
    const char* line;
    char delimiter;
    const char* quote;
    bool keepEmpty;
    QStringList expected;
};

// The cases fix the format. Blanks and control characters round a field are trimmed, but those
// inside quotes stay. A quote mark may open anywhere in a field; it toggles quoting and is
// dropped, so "say ""hi""" yields say hi and a"b,c"d gives ab,cd. An unclosed quote runs to the
// end of the line, and an apostrophe is plain text. N delimiters give N+1 fields, so an empty line
// is one empty field. Without keepEmpty, runs of delimiters act as one and leading ones vanish,
// yet a trailing one still leaves a last empty field.
TEST(SplitCSVFields, FollowsTheFormatRules) {
    const SplitCase cases[] = {
        {"a,b,c", ',', "\"", true, {"a", "b", "c"}},
        {"\"a,b\",c", ',', "\"", true, {"a,b", "c"}},
        {"a,,c", ',', "\"", true, {"a", "", "c"}},
        {"", ',', "\"", true, {""}},
        {",", ',', "\"", true, {"", ""}},
        {"a,", ',', "\"", true, {"a", ""}},
        {"  a  , b ", ',', "\"", true, {"a", "b"}},
        {"\" a \",b", ',', "\"", true, {" a ", "b"}},
        {"  \" a \"  ", ',', "\"", true, {" a "}},
        {"\"say \"\"hi\"\"\",x", ',', "\"", true, {"say hi", "x"}},
        {"L'anello,x", ',', "\"", true, {"L'anello", "x"}},
        {"\"open,quote", ',', "\"", true, {"open,quote"}},
        {"a\"b,c\"d,e", ',', "\"", true, {"ab,cd", "e"}},
        {"\t\x01" "a\x1f,b", ',', "\"", true, {"a", "b"}},
        {"AU  18KT", ' ', "", false, {"AU", "18KT"}},
        {"  AU 18KT", ' ', "", false, {"AU", "18KT"}},
        {"AU 18KT ", ' ', "", false, {"AU", "18KT", ""}},
        {"AU", ' ', "", false, {"AU"}},
        {"", ' ', "", false, {""}},
        {"a \"b c\"", ' ', "", false, {"a", "\"b", "c\""}},
        {"a,,b", ',', "\"", false, {"a", "b"}},
    };
    // The reusing form carries its strings from case to case, as from row to row.
    QStringList reused{"left", "over", "from", "an", "earlier", "row", "with", "more", "fields"};
    // Each case goes through all three entry points. The reusing form starts from nine strings and
    // then from the previous case's result, so it must both shrink and overwrite the list. The
    // counter must agree with the size of the fresh split.
    for (const auto& c : cases) {
        const QString line = QString::fromUtf8(c.line);
        const QStringList got = splitCSVFields(line, QLatin1Char(c.delimiter), QString::fromUtf8(c.quote), c.keepEmpty);
        EXPECT_EQ(got, c.expected) << "line [" << c.line << "] delimiter [" << c.delimiter << "]";
        splitCSVFieldsInto(reused, line, QLatin1Char(c.delimiter), QString::fromUtf8(c.quote), c.keepEmpty);
        EXPECT_EQ(reused, c.expected) << "reused, line [" << c.line << "]";
        EXPECT_EQ(countCSVFields(line, QLatin1Char(c.delimiter), QString::fromUtf8(c.quote), c.keepEmpty), got.size())
            << c.line;
    }
}

// A semicolon or a tab is taken only when the header splits under it into exactly the expected 30
// columns. A split into 29 or 59 columns, one quoted field, or an empty line keeps the comma. A
// comma inside a name (31 columns under commas) does not stop the semicolon from winning. A
// semicolon inside a name of a comma header does not make it the separator.
TEST(DetectCsvSeparator, TakesSemicolonsOrTabsOnlyWhenTheHeaderSplitsUnderThem) {
    // The expected header cut into its column names, which the cases rejoin with other separators.
    const QStringList names = splitCSVFields(QString::fromLatin1(kExpectedCsvHeader), QLatin1Char(','), u"\"", true);
    QStringList withComma = names;
    withComma[3] = QStringLiteral("DESCRIPTION, LONG");   // a comma inside a name
    const std::pair<QString, char> cases[] = {
        {QString::fromLatin1(kExpectedCsvHeader), ','},
        {names.join(QLatin1Char(';')), ';'},
        {names.join(QLatin1Char('\t')), '\t'},
        {QString::fromLatin1(kExpectedCsvHeader).replace(QLatin1Char(','), QLatin1Char(';')), ';'},
        {names.mid(1).join(QLatin1Char(';')), ','},                       // 29 columns
        {names.join(QStringLiteral(";;")), ','},                          // 59
        {withComma.join(QLatin1Char(';')), ';'},                          // 31 under commas
        {QStringLiteral("\"") + names.join(QLatin1Char(';')) + QLatin1Char('"'), ','},   // one quoted field
        {names.join(QLatin1Char(',')) .replace(QStringLiteral("NOTE"), QStringLiteral("NO;TE")), ','},
        {QString(), ','},
    };
    for (const auto& [line, separator] : cases)
        EXPECT_EQ(detectCsvSeparator(line), QLatin1Char(separator)) << line.toStdString();
}

// finishCSVField trims blanks and control characters, NUL among them, outside the quotes, then
// removes the quote marks and keeps what was inside as it was. With an empty quote string the
// marks are ordinary text.
TEST(FinishCSVField, TrimsControlsAndDropsQuotes) {
    EXPECT_EQ(finishCSVField(u"  \"a b\"  ", u"\""), QStringLiteral("a b"));
    EXPECT_EQ(finishCSVField(u"\"  a \"", u"\""), QStringLiteral("  a "));
    EXPECT_EQ(finishCSVField(u" \"a\" ", u""), QStringLiteral("\"a\""));
    // The explicit length keeps the embedded NUL characters, which would otherwise end the
    // literal.
    EXPECT_EQ(finishCSVField(QStringView(u"\0a\0", 3), u"\""), QStringLiteral("a"));
}

// 5000 pieces, each ending in a comma. The trailing comma adds a 5001st field, which is empty, and
// QString() compares equal to any empty string.
TEST(SplitCSVFields, CopesWithHugeRows) {
    QString many;
    for (int i = 0; i < 5000; ++i) many += QStringLiteral("f%1,").arg(i);
    const QStringList fields = splitCSVFields(many, QLatin1Char(','), u"\"", true);
    ASSERT_EQ(fields.size(), 5001);
    EXPECT_EQ(fields[4999], QStringLiteral("f4999"));
    EXPECT_EQ(fields[5000], QString());
}

// ------------------------------------------------------------------ validator

QString header() { return QString::fromLatin1(kExpectedCsvHeader); }

// A data row of 30 fields joined by 29 commas. It is empty except for the model at index 0 and
// 1040 at index 2, the column that holds the LCID in the loader tests.
QString row30(const QString& first = QStringLiteral("M1")) {
    QStringList f(30);
    f[0] = first;
    f[2] = QStringLiteral("1040");
    return f.join(QLatin1Char(','));
}

// Every test writes into its own temporary directory, which QTemporaryDir removes when the fixture
// is destroyed. feedback records the progress texts and the resets.
class CsvValidatorTest : public ::testing::Test {
protected:
    // EXPECT_TRUE is used rather than ASSERT_TRUE because gtest's ASSERT macros only work in
    // functions returning void. The QFile closes as it leaves scope, so the bytes are on disk
    // before the caller validates the path.
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("file.csv")) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir;
    RecordingFeedback feedback;
};

// What one validation must report; the error text is compared word for word.
struct ValidatorCase {
    const char* what;
    QStringList lines;
    const char* error;   // empty: valid
};

// Data rows are numbered from 1 after the first line, and that first line is never compared with
// the expected header. A blank line counts as one column, a quoted comma stays inside its field,
// and after the first failing row no later row is reported.
TEST_F(CsvValidatorTest, ReportsTheFirstBadRow) {
    const QString unquotedComma = row30().replace(QStringLiteral("M1"), QStringLiteral("M1,extra"));
    const QString quotedComma = row30().replace(QStringLiteral("M1"), QStringLiteral("\"M1,extra\""));
    QStringList f29(29);
    const ValidatorCase cases[] = {
        {"header and no data row", {header()}, ""},
        {"two good rows", {header(), row30(), row30()}, ""},
        {"29 fields on row 1", {header(), f29.join(QLatin1Char(','))}, "29 columns instead of 30 on row 1"},
        {"blank line among data rows", {header(), row30(), QString(), row30()}, "1 columns instead of 30 on row 2"},
        {"first line is not the header", {QStringLiteral("whatever"), row30()}, ""},
        {"quoted comma is one field", {header(), quotedComma}, ""},
        {"unquoted comma adds a field", {header(), row30(), unquotedComma}, "31 columns instead of 30 on row 2"},
        {"only the first bad row counts", {header(), f29.join(QLatin1Char(',')), QString()}, "29 columns instead of 30 on row 1"},
    };
    for (const auto& c : cases) {
        const QString path = write(c.lines.join(QStringLiteral("\r\n")).toUtf8());
        // A non-empty starting value shows that a valid file leaves the error emptied rather than
        // untouched.
        QString error = QStringLiteral("stale");
        const bool valid = validateCSVFile(path, error, feedback);
        // An expected error whose first character is the terminating zero is empty, and an empty
        // error means the file must pass.
        EXPECT_EQ(valid, *c.error == 0) << c.what;
        EXPECT_EQ(error, QString::fromLatin1(c.error)) << c.what;
    }
}

// For semicolon and tab alike, the separator comes from the header. Row 2 quotes a field holding
// both characters, so that field stays whole, and the 29-field row 3 is the one reported.
TEST_F(CsvValidatorTest, CutsRowsAtTheSeparatorTheHeaderShows) {
    const auto with = [](QString line, QChar separator) { return line.replace(QLatin1Char(','), separator); };
    QStringList f29(29);
    for (QChar separator : {QLatin1Char(';'), QLatin1Char('\t')}) {
        const QString path = write(QStringList{with(header(), separator), with(row30(), separator),
                                               row30().replace(QStringLiteral("M1"), QStringLiteral("\"M1;\tx\"")).replace(QLatin1Char(','), separator),
                                               f29.join(separator)}
                                       .join(QStringLiteral("\r\n"))
                                       .toUtf8());
        QString error;
        EXPECT_FALSE(validateCSVFile(path, error, feedback));
        EXPECT_EQ(error, QStringLiteral("29 columns instead of 30 on row 3")) << "quotes work with any separator";
    }
    // A header that splits under commas keeps them, whatever the rows hold.
    QString error;
    // The header uses commas while the row uses semicolons, so the row holds no comma and counts
    // as a single column.
    EXPECT_FALSE(validateCSVFile(write((QStringList{header(), with(row30(), QLatin1Char(';'))}.join(QStringLiteral("\r\n"))).toUtf8()),
                                 error, feedback));
    EXPECT_EQ(error, QStringLiteral("1 columns instead of 30 on row 1"));
}

// A missing path and a directory get the same message, while an empty file that exists is reported
// as having no data.
TEST_F(CsvValidatorTest, NamesMissingAndEmptyFiles) {
    QString error;
    const QString missing = dir.filePath(QStringLiteral("nope.csv"));
    EXPECT_FALSE(validateCSVFile(missing, error, feedback));
    EXPECT_EQ(error, QStringLiteral("File \"%1\" not exists").arg(missing));
    EXPECT_FALSE(validateCSVFile(dir.path(), error, feedback));
    EXPECT_EQ(error, QStringLiteral("File \"%1\" not exists").arg(dir.path()));
    EXPECT_FALSE(validateCSVFile(write(QByteArray()), error, feedback));
    EXPECT_EQ(error, QStringLiteral("No data in file"));
}

TEST_F(CsvValidatorTest, ReportsProgressPerRowAndResetsIt) {
    // Lines end in LF alone here. The total in each progress text counts the three data rows, not
    // the header, and progress is reset exactly once.
    const QString path = write((QStringList{header(), row30(), row30(), row30()}.join(QStringLiteral("\n"))).toUtf8());
    QString error;
    ASSERT_TRUE(validateCSVFile(path, error, feedback));
    EXPECT_EQ(feedback.progress, (QStringList{"1/3", "2/3", "3/3"}));
    EXPECT_EQ(feedback.resets, 1);
}

TEST_F(CsvValidatorTest, ReadsUtf16WithItsByteOrderMark) {
    // U+00C8 puts a character outside ASCII into data row 1.
    const QString text = QStringList{header(), row30(QStringLiteral("\u00C8")), row30()}.join(QStringLiteral("\r\n"));
    // FF FE is the little-endian UTF-16 byte order mark. The string's UTF-16 code units follow it
    // as raw bytes, two per unit.
    QByteArray le("\xFF\xFE", 2);
    le.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QString error;
    EXPECT_TRUE(validateCSVFile(write(le), error, feedback)) << error.toStdString();
}

// ScriptedPlatformUi records each box as kind: text. A file holding only the header passes. An
// empty file gets an error box with the reason after a CRLF. Each call resets the progress once,
// hence 2.
TEST_F(CsvValidatorTest, ButtonSaysTheOutcomeInABox) {
    ScriptedPlatformUi ui;
    const QString good = write(header().toUtf8(), QStringLiteral("good.csv"));
    const QString empty = write(QByteArray(), QStringLiteral("empty.csv"));
    EXPECT_TRUE(validateCsvFileWithMessages(good, feedback, ui));
    EXPECT_FALSE(validateCsvFileWithMessages(empty, feedback, ui));
    EXPECT_EQ(ui.calls, (QStringList{"information: Correct CSV file",
                                     "error: Not correct CSV file:\r\nNo data in file"}));
    EXPECT_EQ(feedback.resets, 2);
}

TEST_F(CsvValidatorTest, UnreadableFileGivesAnErrorBoxAndResetsProgress) {
    // /proc/self/mem is a file that exists and fails to read at its start, for root too.
    ScriptedPlatformUi ui;
    // Exactly one box appears, an error naming the path. EXPECT_GE leaves room for more than one
    // reset.
    EXPECT_FALSE(validateCsvFileWithMessages(QStringLiteral("/proc/self/mem"), feedback, ui));
    ASSERT_EQ(ui.calls.size(), 1);
    EXPECT_TRUE(ui.calls[0].startsWith(QStringLiteral("error: Cannot read file \"/proc/self/mem\"")))
        << ui.calls[0].toStdString();
    EXPECT_GE(feedback.resets, 1);
}

} // namespace
