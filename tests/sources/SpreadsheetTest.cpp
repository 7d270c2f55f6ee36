// Models files saved by a spreadsheet: how number cells are written, the lines a sheet
// makes, the .xlsx, .ods and .xls readers, the files they refuse, and one sheet saved
// five ways giving one table.
#include "sources/CellNumberFormat.h"
#include "sources/CsvFormat.h"
#include "sources/CsvModelLoader.h"
#include "sources/CsvValidation.h"
#include "sources/ModelFile.h"
#include "sources/ModelTable.h"
#include "sources/SheetLines.h"
#include "shell/QtPrinters.h"
#include "support/Fakes.h"
#include "support/StoredZip.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

using namespace brevant;
using brevant::test::RecordingFeedback;
using brevant::test::ScriptedPlatformUi;

namespace {

// Built once from its code point so the expected strings below can be joined to it, as in e + "
// 5", while the format codes carry the same character as UTF-8 bytes.
const QString kEuro(QChar(0x20AC));

// BREVANT_TEST_DATA_DIR is a string literal pasted in by the preprocessor, so the directory, a
// slash and the name form one path.
QString dataFile(const char* name) { return QStringLiteral(BREVANT_TEST_DATA_DIR "/") + QLatin1String(name); }

// A file that will not open fails the expectation but does not stop the test; readAll on the
// unopened QFile then gives an empty array, which the callers go on with.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// A sheet's lines with | between the fields, to read in a test.
QStringList linesOf(const TextLines& lines) {
    // Each line is made a QString before the next call to line() is handed the same scratch
    // buffer. The internal separator is swapped for | so that expected lines read plainly.
    QStringList out;
    QString scratch;
    for (qsizetype i = 0; i < lines.size(); ++i)
        out << lines.line(i, scratch).toString().replace(QChar(SheetLinesBuilder::kSeparator), QLatin1Char('|'));
    return out;
}

// ------------------------------------------------------------------ number formats

struct FormatCase {
    // The format code as UTF-8 bytes, parsed by parseExcelNumberFormat in the loop below.
    const char* code;
    double value;
    // Expected text under RegionalSettings::comma(), e.g. 1234.5 with "#,##0.00" gives "1.234,50".
    QString comma;      // with a decimal comma and full stops between thousands
    // Expected text under RegionalSettings::fullStop(), e.g. 1234.5 with "#,##0.00" gives
    // "1,234.50".
    QString fullStop;   // with a decimal full stop and commas between thousands
};

// Each case is formatted under both regional settings, and a failure prints the code and the
// value. The General rows show that 0.1 + 0.2 is cut to 15 significant digits, giving 0,3. They
// also show that 123456789012345678 loses its digits past the fifteenth to zeros rather than going
// to an exponent.
TEST(CellNumberFormat, ShowsNumbersAsTheSheetShowsThem) {
    const QString e = kEuro;
    const FormatCase cases[] = {
        // General: the decimal separator, no grouping, no exponent, 15 digits.
        {"General", 12.5, "12,5", "12.5"},
        {"General", 8001234567890, "8001234567890", "8001234567890"},
        {"General", 0.1 + 0.2, "0,3", "0.3"},
        {"General", 1e20, "100000000000000000000", "100000000000000000000"},
        {"General", 123456789012345678.0, "123456789012346000", "123456789012346000"},
        {"General", 1e-7, "0,0000001", "0.0000001"},
        {"General", -3, "-3", "-3"},
        {"General", 0, "0", "0"},
        {"\"" "\xE2\x82\xAC" " \"General", 5, e + " 5", e + " 5"},
        // Plain numbers and zero-padded codes, rounded half away from zero.
        {"0", 2.5, "3", "3"},
        {"0", -2.5, "-3", "-3"},
        {"00", 5, "05", "05"},
        {"0000", 5, "0005", "0005"},
        {"00", 12345, "12345", "12345"},
        {"#", 0, "", ""},
        // Fixed and optional decimals.
        {"0.00", 2.675, "2,68", "2.68"},
        {"0.00", 1, "1,00", "1.00"},
        {"0.00", -0.001, "0,00", "0.00"},
        {"0.0#", 1.25, "1,25", "1.25"},
        {"0.0#", 1, "1,0", "1.0"},
        {".00", 0.5, ",50", ".50"},
        // Grouping.
        {"#,##0.00", 1234.5, "1.234,50", "1,234.50"},
        {"#,##0.00", 1234567.891, "1.234.567,89", "1,234,567.89"},
        {"#,##0", 999, "999", "999"},
        {"#,##0", -1000, "-1.000", "-1,000"},
        // Currencies: a symbol or code, in front or behind.
        {"#,##0.00\\ [$" "\xE2\x82\xAC" "-410]", 2500, "2.500,00 " + e, "2,500.00 " + e},
        {"[$" "\xE2\x82\xAC" "-410]\\ #,##0.00", -3.5, "-" + e + " 3,50", "-" + e + " 3.50"},
        {"[$EUR] #,##0.00", 12, "EUR 12,00", "EUR 12.00"},
        {"#,##0.00 \"EUR\"", 12, "12,00 EUR", "12.00 EUR"},
        {"\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)", 1234.5, "$1.234,50 ", "$1,234.50 "},
        {"\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)", -1234.5, "($1.234,50)", "($1,234.50)"},
        {"[Red]0.00", 3, "3,00", "3.00"},
        // Sections by sign: the negative one shows its own sign; an empty one nothing.
        {"0.00;-0.00;\"zero\"", 0, "zero", "zero"},
        {"0.00;-0.00;\"zero\"", -1, "-1,00", "-1.00"},
        {"0;;", -5, "", ""},
        // Anything else: General.
        {"0%", 0.15, "0,15", "0.15"},
        {"dd/mm/yyyy", 45000, "45000", "45000"},
        {"0.00E+00", 12345, "12345", "12345"},
        {"@", 5, "5", "5"},
        {"# ?/?", 1.5, "1,5", "1.5"},
        {"[>100]0;0.00", 5, "5", "5"},
        {"#,##0,", 1500, "1500", "1500"},
    };
    // Parsing happens once per case and is shared by the two comparisons, so a parse fault shows
    // in both columns.
    for (const FormatCase& c : cases) {
        const CellNumberFormat f = parseExcelNumberFormat(QString::fromUtf8(c.code));
        EXPECT_EQ(formatCellNumber(c.value, f, RegionalSettings::comma()), c.comma) << c.code << " " << c.value;
        EXPECT_EQ(formatCellNumber(c.value, f, RegionalSettings::fullStop()), c.fullStop) << c.code << " " << c.value;
    }
    // Number cells as a sheet stores them, shown without being read as a double first:
    // the same text as the value read and shown.
    const CellNumberFormat general = parseExcelNumberFormat(u"General");
    // Each of these digit strings must go through the fast path and give exactly what reading it
    // as a double and formatting it gives. "123456789012345" has 15 digits, the most the General
    // form keeps.
    for (const char* digits : {"0", "7", "12.5", "-12.5", "8001234567890", "123456789012345", "-0.5", "0.000123",
                               "99999999999999.9", "1.25"}) {
        // Both settings are checked, because the decimal mark in "12.5" must become a comma under
        // comma() and stay a full stop under fullStop().
        for (const RegionalSettings& rs : {RegionalSettings::comma(), RegionalSettings::fullStop()}) {
            QByteArray out;
            // ASSERT stops this test here if the fast path refuses a string, since the comparison
            // after it would mean nothing.
            ASSERT_TRUE(formatGeneralDigits(digits, general, rs, out)) << digits;
            EXPECT_EQ(QString::fromUtf8(out), formatCellNumber(QByteArray(digits).toDouble(), general, rs)) << digits;
        }
    }
    // What the value must be read for: another form, more digits, another format.
    for (const char* digits : {"007", "1.50", "-0", "1E-3", "+5", ".5", "5.", "1234567890123456", "12,5", " 5", ""}) {
        // Seeded with "kept" to show that a refusal leaves the output buffer as it was.
        QByteArray out = "kept";
        EXPECT_FALSE(formatGeneralDigits(digits, general, RegionalSettings::comma(), out)) << digits;
        EXPECT_EQ(out, "kept");
    }
    QByteArray out;
    // The fast path serves General only; a zero-padded code such as "00" needs the value read and
    // formatted.
    EXPECT_FALSE(formatGeneralDigits("5", parseExcelNumberFormat(u"00"), RegionalSettings::comma(), out));

    // Excel's own numbered formats.
    EXPECT_EQ(formatCellNumber(1234.5, parseExcelNumberFormat(builtInExcelNumberFormat(4)), RegionalSettings::comma()),
              QStringLiteral("1.234,50"));
    EXPECT_EQ(formatCellNumber(45000, parseExcelNumberFormat(builtInExcelNumberFormat(14)), RegionalSettings::comma()),
              QStringLiteral("45000"));
}

// ------------------------------------------------------------------ the lines of a sheet

struct Cell {
    // Zero-based row and column, with the cell's raw text.
    int row, column;
    const char* text;
};

// A label printed on failure, the cells in the order they are fed, and the expected lines with |
// between fields.
struct LinesCase {
    const char* what;
    std::vector<Cell> cells;
    QStringList lines;
};

// A missing row inside the data becomes an empty line as wide as the header. A row wider than the
// header keeps its extra fields, and trailing rows holding only blanks or "" produce nothing.
TEST(SheetLines, FollowTheRulesOfACsvExport) {
    const LinesCase cases[] = {
        {"skipped cells and an empty row between",
         {{0, 0, "MODEL"}, {0, 1, "B"}, {0, 2, "C"}, {1, 0, "x"}, {1, 2, "z"}, {3, 1, "y"}},
         {"MODEL|B|C", "x||z", "||", "|y|"}},
        {"a row wider than the header", {{0, 0, "MODEL"}, {0, 1, "B"}, {1, 0, "a"}, {1, 3, "d"}}, {"MODEL|B", "a|||d"}},
        {"rows after the last value, and blank cells, are no lines",
         {{0, 0, "MODEL"}, {1, 0, "a"}, {2, 0, " "}, {3, 1, "\"\""}, {9, 4, ""}},
         {"MODEL", "a"}},
        {"an empty first row is the header", {{1, 0, "MODEL"}, {1, 1, "B"}, {2, 0, "a"}}, {"", "MODEL|B", "a"}},
        {"texts cleaned as CSV fields are",
         {{0, 0, "  \"Spilla\"  "}, {0, 1, "a\x1F" "b"}, {0, 2, "two\nlines"}, {0, 3, "\t\r\n"}},
         {"Spilla|a b|two\nlines"}},
        {"no values at all", {{0, 0, ""}, {4, 2, "  "}}, {}},
    };
    // A fresh builder for each case, so no state carries from one case to the next.
    for (const LinesCase& c : cases) {
        SheetLinesBuilder b;
        // Cells are fed row by row and left to right, the only order the builder accepts, as the
        // next test shows.
        for (const Cell& cell : c.cells) b.cell(cell.row, cell.column, QByteArrayView(cell.text));
        EXPECT_EQ(linesOf(b.finish()), c.lines) << c.what;
    }
}

// Each lambda breaks one rule, and the expected reason must appear in the thrown message. Two
// cases share "comes after": a row that goes back, and a column repeated within a row.
TEST(SheetLines, RefuseCellsOutOfOrderBeyondTheLimitsOrTheBound) {
    const std::pair<const char*, std::function<void(SheetLinesBuilder&)>> cases[] = {
        {"comes after", [](SheetLinesBuilder& b) { b.cell(2, 0, QByteArrayView("a")); b.cell(1, 0, QByteArrayView("b")); }},
        {"comes after", [](SheetLinesBuilder& b) { b.cell(0, 3, QByteArrayView("a")); b.cell(0, 3, QByteArrayView("b")); }},
        {"XFE1", [](SheetLinesBuilder& b) { b.cell(0, kMaxSheetColumns, QByteArrayView("a")); }},
        {"A1048577", [](SheetLinesBuilder& b) { b.cell(kMaxSheetRows, 0, QByteArrayView("a")); }},
        {"more than", [](SheetLinesBuilder& b) { b.cell(0, 0, QByteArrayView("0123456789")); b.cell(1, 0, QByteArrayView("x")); }},
    };
    // A feed that returns without throwing is a failure; any other exception type escapes and
    // fails the test too.
    for (const auto& [reason, feed] : cases) {
        // A bound of 10: the first cell's ten characters fill it, so the "more than" case is
        // refused at the second cell, while the other cases stay far below it.
        SheetLinesBuilder b(10);
        try {
            feed(b);
            ADD_FAILURE() << "accepted: " << reason;
        } catch (const SpreadsheetError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(reason))) << e.message().toStdString();
        }
    }
}

// ------------------------------------------------------------------ the readers

const char kMain[] = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
const char kOdfNamespaces[] =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\"";

// Wraps row XML in a worksheet with the main spreadsheet namespace as the default, so unprefixed
// elements resolve.
QByteArray sheetXml(const QByteArray& rows) {
    return QByteArray("<?xml version=\"1.0\"?><worksheet ") + kMain + "><sheetData>" + rows + "</sheetData></worksheet>";
}

// The automatic styles default to empty, giving a valid document-content that has no styles of its
// own.
QByteArray odsContent(const QByteArray& table, const QByteArray& automaticStyles = {}) {
    return QByteArray("<?xml version=\"1.0\"?><office:document-content ") + kOdfNamespaces +
           "><office:automatic-styles>" + automaticStyles + "</office:automatic-styles><office:body><office:spreadsheet>" +
           table + "</office:spreadsheet></office:body></office:document-content>";
}

// An .xlsx whose parts are deflated, as spreadsheet programs write them.
QByteArray deflatedXlsx(const QString& path, const QByteArray& sheet) {
    // Starts from the stored archive the support helper builds and copies each entry into a new
    // file at path with deflate compression.
    const QByteArray stored = test::xlsxWith(sheet);
    int error = 0;
    // The source reads straight from stored, which lives until this function returns, after the
    // archive is discarded.
    zip_t* from = zip_open_from_source(zip_source_buffer_create(stored.constData(), zip_uint64_t(stored.size()), 0, nullptr),
                                       ZIP_RDONLY, nullptr);
    // ZIP_TRUNCATE replaces any file left at path, so a name can be reused.
    zip_t* to = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_TRUE(from && to);
    std::vector<QByteArray> parts;   // read by libzip when the archive is closed
    // Reserved up front so the vector does not grow while libzip holds pointers into its elements'
    // data.
    parts.reserve(size_t(zip_get_num_entries(from, 0)));
    for (zip_int64_t i = 0; i < zip_get_num_entries(from, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(from, zip_uint64_t(i), 0, &st);
        zip_file_t* f = zip_fopen_index(from, zip_uint64_t(i), 0);
        // Sized from the entry's uncompressed size, so one read fills the buffer.
        parts.emplace_back(qsizetype(st.size), Qt::Uninitialized);
        zip_fread(f, parts.back().data(), st.size);
        zip_fclose(f);
        // With 0 as the last argument, libzip does not free the buffer, which stays owned by parts
        // until after zip_close.
        zip_source_t* src = zip_source_buffer(to, parts.back().constData(), zip_uint64_t(parts.back().size()), 0);
        const zip_int64_t at = zip_file_add(to, st.name, src, ZIP_FL_ENC_UTF_8);
        // Level 9 gives the strongest deflate; a million repeated "<row/>" then packs into a small
        // entry, as the zip bomb case needs.
        zip_set_file_compression(to, zip_uint64_t(at), ZIP_CM_DEFLATE, 9);
    }
    // The new archive is written only on close, which is also when libzip reads the buffers in
    // parts.
    EXPECT_EQ(zip_close(to), 0);
    // The read archive was only read, so it is discarded and nothing is written back.
    zip_discard(from);
    return fileBytes(path);
}

// The temporary directory lives as long as the test, so files written by one loop can be read
// again by a later one in the same test.
class SpreadsheetTest : public ::testing::Test {
protected:
    QString write(const QByteArray& bytes, const QString& name) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    // Writes the bytes under the given name, reads them back with UTF-8 and comma settings, checks
    // the format that was detected, and returns the lines in | form.
    QStringList read(const QByteArray& bytes, const QString& name, ModelFileFormat format) {
        const ModelFileLines file = ModelFileLines::read(write(bytes, name), TextDecoding::Utf8, RegionalSettings::comma());
        EXPECT_EQ(file.format(), format) << name.toStdString();
        return linesOf(file.lines());
    }
    QTemporaryDir dir;
};

// Traced: B2 has style 1, which points to numFmt 164 and shows "2.500,00 €". C2 has style 2, code
// 0000, and shows 0005. J2 has style 9, past the four xf entries, and falls back to General as
// 12,5. K2 is a formula with no cached value and gives an empty field. The phonetic run is
// dropped, _x000D_ becomes \r, and the quotes around uno go as a CSV field's would.
TEST_F(SpreadsheetTest, XlsxGivesTheTextsItsSheetShows) {
    const QByteArray sharedStrings = QByteArray("<sst ") + kMain +
                                     "><si><t>MODEL</t></si><si><t>ZR100 &quot;uno&quot;</t></si>"
                                     "<si><r><t>Rich </t></r><r><t xml:space=\"preserve\">text_x000D_end</t></r>"
                                     "<rPh><t>phonetic</t></rPh></si></sst>";
    const QByteArray styles = QByteArray("<styleSheet ") + kMain +
                              "><numFmts><numFmt numFmtId=\"164\" formatCode=\"#,##0.00\\ [$&#8364;-410]\"/>"
                              "<numFmt numFmtId=\"165\" formatCode=\"0000\"/></numFmts>"
                              "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"4\"/>"
                              "</cellXfs></styleSheet>";
    const QByteArray sheet = sheetXml(
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>PRICE</t></is></c>"
        "<c r=\"C1\" t=\"inlineStr\"><is><t>CODE</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\" s=\"1\"><v>2500</v></c><c r=\"C2\" s=\"2\"><v>5</v></c>"
        "<c r=\"D2\"><v>8001234567890</v></c><c r=\"E2\" s=\"3\"><v>1234.5</v></c><c r=\"F2\" t=\"b\"><v>1</v></c>"
        "<c r=\"G2\" t=\"str\"><f>A2&amp;\"x\"</f><v>fx</v></c><c r=\"H2\"><f>1/4</f><v>0.25</v></c>"
        "<c r=\"I2\" t=\"e\"><v>#N/A</v></c><c r=\"J2\" s=\"9\"><v>12.5</v></c><c r=\"K2\"><f>A1</f></c></row>"
        "<row r=\"4\"><c t=\"s\"><v>2</v></c><c><v>1E-3</v></c></row>"
        "<row r=\"5\"><c r=\"A5\" s=\"1\"/></row>");
    EXPECT_EQ(read(test::xlsxWith(sheet, sharedStrings, styles), QStringLiteral("in.xlsx"), ModelFileFormat::Xlsx),
              (QStringList{"MODEL|PRICE|CODE",
                           "ZR100 uno|2.500,00 " + kEuro + "|0005|8001234567890|1.234,50|1|fx|0,25|#N/A|12,5",
                           "||",
                           "Rich text\rend|0,001|"}));

    // Prefixed elements, cells and rows without their references.
    const QByteArray prefixed =
        "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
        "<x:row><x:c t=\"inlineStr\"><x:is><x:t>MODEL</x:t></x:is></x:c><x:c><x:v>1</x:v></x:c></x:row>"
        "<x:row/><x:row><x:c/><x:c><x:v>2.5</x:v></x:c></x:row></x:sheetData></x:worksheet>";
    // The empty <x:row/> still takes a line, "|" being as wide as the two-column header. Cells
    // without an r attribute take the next column.
    EXPECT_EQ(read(test::xlsxWith(prefixed), QStringLiteral("prefixed.xlsx"), ModelFileFormat::Xlsx),
              (QStringList{"MODEL|1", "|", "|2,5"}));
}

// Column 1 carries no style, so the currency value shows in General as -1234,5. Column 2 takes
// ce1, whose negative form shows "-1.234,50 €". The float 8001234567890 has no cell style, so it
// takes ce1 from its column. Its value is at least 0, so the style:map picks N104P0 and it shows
// grouped. The text:s with c=2 adds two blanks to the one that "two  " collapses to, which makes
// three. The 1048567 trailing empty rows and the second table add nothing.
TEST_F(SpreadsheetTest, OdsGivesTheTextsItsSheetShows) {
    const QByteArray automatic =
        "<number:currency-style style:name=\"N104P0\"><number:number number:decimal-places=\"2\" "
        "number:min-decimal-places=\"2\" number:min-integer-digits=\"1\" number:grouping=\"true\"/>"
        "<number:text> </number:text><number:currency-symbol>&#8364;</number:currency-symbol></number:currency-style>"
        "<number:currency-style style:name=\"N104\"><number:text>-</number:text><number:number number:decimal-places=\"2\" "
        "number:min-integer-digits=\"1\" number:grouping=\"true\"/><number:text> </number:text>"
        "<number:currency-symbol>&#8364;</number:currency-symbol>"
        "<style:map style:condition=\"value()&gt;=0\" style:apply-style-name=\"N104P0\"/></number:currency-style>"
        "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N104\"/>"
        "<style:style style:name=\"ce2\" style:family=\"table-cell\" style:parent-style-name=\"Code\"/>";
    const QByteArray styles = QByteArray("<office:document-styles ") + kOdfNamespaces +
                              "><office:styles><number:number-style style:name=\"N4\"><number:number "
                              "number:decimal-places=\"0\" number:min-integer-digits=\"4\"/></number:number-style>"
                              "<style:style style:name=\"Code\" style:family=\"table-cell\" style:data-style-name=\"N4\"/>"
                              "</office:styles></office:document-styles>";
    const QByteArray table =
        "<table:table table:name=\"Modelli\">"
        "<table:table-column table:number-columns-repeated=\"2\"/>"
        "<table:table-column table:default-cell-style-name=\"ce1\" table:number-columns-repeated=\"16382\"/>"
        "<table:table-header-rows><table:table-row>"
        "<table:table-cell office:value-type=\"string\"><text:p>MODEL</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"string\"><text:p>two  <text:s text:c=\"2\"/>blanks</text:p>"
        "<text:p>and a <text:span>line</text:span></text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"string\"><office:annotation><text:p>a comment</text:p></office:annotation>"
        "<text:p>L&apos;anello<text:tab/>x</text:p></table:table-cell>"
        "</table:table-row></table:table-header-rows>"
        "<table:table-row table:number-rows-repeated=\"2\">"
        "<table:table-cell office:value-type=\"float\" office:value=\"5\" table:style-name=\"ce2\"><text:p>0005</text:p></table:table-cell>"
        "<table:table-cell table:number-columns-repeated=\"2\" office:value-type=\"currency\" office:currency=\"EUR\" "
        "office:value=\"-1234.5\"><text:p>-1.234,50 &#8364;</text:p></table:table-cell></table:table-row>"
        "<table:table-row table:number-rows-repeated=\"3\"><table:table-cell table:number-columns-repeated=\"16384\"/></table:table-row>"
        "<table:table-row><table:covered-table-cell/>"
        "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"><text:p>VERO</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"date\" office:date-value=\"2024-03-01\"><text:p>01/03/24</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"percentage\" office:value=\"0.15\" table:style-name=\"none\"/>"
        "<table:table-cell office:value-type=\"float\" office:value=\"8001234567890\"/>"   // the column's style
        "<table:table-cell table:number-columns-repeated=\"16379\"/></table:table-row>"
        "<table:table-row table:number-rows-repeated=\"1048567\"><table:table-cell table:number-columns-repeated=\"16384\"/></table:table-row>"
        "</table:table><table:table table:name=\"Second\"><table:table-row><table:table-cell office:value-type=\"string\">"
        "<text:p>not read</text:p></table:table-cell></table:table-row></table:table>";
    EXPECT_EQ(read(test::odsWith(odsContent(table, automatic), styles), QStringLiteral("in.ods"), ModelFileFormat::Ods),
              (QStringList{"MODEL|two   blanks\nand a line|L'anello\tx",
                           "0005|-1234,5|-1.234,50 " + kEuro,   // the third column has a style of its own
                           "0005|-1234,5|-1.234,50 " + kEuro,
                           "||", "||", "||",
                           "|1|01/03/24|0,15|8.001.234.567.890,00 " + kEuro}));
}

// The .xls on disk is read through FreeXL. Its first row sets four columns, and the second row is
// longer because a data row keeps its extra fields.
TEST_F(SpreadsheetTest, XlsGivesItsCellsThroughFreeXl) {
    // Numbers in the General form (FreeXL gives no formats), dates as FreeXL writes them.
    EXPECT_EQ(read(fileBytes(dataFile("spreadsheets/sheet.xls")), QStringLiteral("sheet.xls"), ModelFileFormat::Xls),
              (QStringList{"MODEL|BARCODE|LCID|DESCRIPTION",
                           "ZR100|8001234567890|1040|Anello d'oro, Novit\u00E0 " + kEuro + "||12,5",
                           "|||",
                           "PN-3||1040|Spilla|2024-03-01|0,3"}));
}

// Each file carries another format's extension. The detected format follows the bytes: a zip with
// a workbook, an OpenDocument zip, an OLE2 file, or plain text read as CSV.
TEST_F(SpreadsheetTest, TellsTheFormatByContentNotByName) {
    const QByteArray xlsx = test::xlsxWith(sheetXml("<row><c t=\"inlineStr\"><is><t>MODEL</t></is></c></row>"));
    const QByteArray ods = test::odsWith(odsContent(
        "<table:table><table:table-row><table:table-cell office:value-type=\"string\"><text:p>MODEL</text:p>"
        "</table:table-cell></table:table-row></table:table>"));
    EXPECT_EQ(read(xlsx, QStringLiteral("models.csv"), ModelFileFormat::Xlsx), QStringList{"MODEL"});
    EXPECT_EQ(read(ods, QStringLiteral("models.xlsx"), ModelFileFormat::Ods), QStringList{"MODEL"});
    EXPECT_EQ(read(fileBytes(dataFile("spreadsheets/sheet.xls")), QStringLiteral("sheet.ods"), ModelFileFormat::Xls).size(), 4);
    const ModelFileLines csv = ModelFileLines::read(write("MODEL;B\r\n", QStringLiteral("models.xlsx")), TextDecoding::Utf8,
                                                    RegionalSettings::comma());
    EXPECT_EQ(csv.format(), ModelFileFormat::Csv);
}

// A label for SCOPED_TRACE, the file's bytes, the name it is written under, and part of the
// message expected.
struct HostileCase {
    const char* what;
    QByteArray bytes;
    const char* name;
    const char* reason;   // part of the message
};

// 1000000 × "<row/>" is 6000000 bytes of XML, above 4 << 20 = 4194304. The comment holds 8 << 20 =
// 8388608 blanks between its markers.
TEST_F(SpreadsheetTest, RefusesHostileFilesWithAReasonAndTheProgramGoesOn) {
    const QByteArray rows = "<row><c t=\"inlineStr\"><is><t>MODEL</t></is></c></row>";
    QByteArray manyRows;
    for (int i = 0; i < 1000000; ++i) manyRows += "<row/>";
    QByteArray longComment = "<!--" + QByteArray(8 << 20, ' ') + "-->";
    QByteArray truncatedZip = test::xlsxWith(sheetXml(rows));
    truncatedZip.chop(30);
    // Built from the same million empty rows as the bomb, so the deflated stream is long and its
    // middle byte lies inside the compressed data.
    QByteArray damagedEntry = deflatedXlsx(dir.filePath(QStringLiteral("damaged.zip")), sheetXml(rows + manyRows));
    // XOR with a nonzero mask always changes the byte, so the entry no longer reads back as it was
    // written.
    damagedEntry[damagedEntry.size() / 2] = char(damagedEntry[damagedEntry.size() / 2] ^ 0x55);
    const QByteArray xls = fileBytes(dataFile("spreadsheets/sheet.xls"));
    // The allocation table's first sector made a loop: every sector is followed by itself.
    QByteArray loop = xls;
    // The byte at offset 76 is taken as a sector number n, and its sector starts at (n + 1) × 512;
    // for n = 0 that is offset 512.
    const qsizetype fat = (qsizetype(quint8(xls[76])) + 1) * 512;
    // 128 entries of four little-endian bytes fill the 512-byte sector, and entry i holds i, so
    // each sector names itself as the next.
    for (qsizetype i = 0; i < 128; ++i)
        for (int b = 0; b < 4; ++b) loop[fat + 4 * i + b] = char((i >> (8 * b)) & 0xFF);
    // Each entity repeats the one before it ten times, so d would expand to 10 × 10 × 10 × 10 =
    // 10000 characters. The expected reason shows the reader refuses a DOCTYPE outright instead of
    // expanding it.
    const QByteArray laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
        "<worksheet " + QByteArray(kMain) + "><sheetData><row><c t=\"inlineStr\"><is><t>MODEL &d;</t></is></c></row>"
        "</sheetData></worksheet>";
    QByteArray manySharedRows;
    // 20000 rows all naming shared text 0, which exists, so the fault in the cases below comes
    // only after many good rows.
    for (int i = 1; i <= 20000; ++i) manySharedRows += "<row r=\"" + QByteArray::number(i) + "\"><c t=\"s\"><v>0</v></c></row>";
    QByteArray deep;
    // Builds 300 nested <x> levels, more than the 256 the expected message names.
    for (int i = 0; i < 300; ++i) deep = "<x>" + deep + "</x>";
    // The two "shared text" cases with broken XML differ only in order, and each expects the fault
    // that comes first in the file. The zip and OLE2 cases expect "damaged", and the password
    // cases expect the same advice for .xlsx and .xls.
    const HostileCase cases[] = {
        {"a zip bomb", deflatedXlsx(dir.filePath(QStringLiteral("bomb.zip")), sheetXml(rows + manyRows)), "bomb.xlsx",
         "more than"},
        {"a comment of 8 MB", deflatedXlsx(dir.filePath(QStringLiteral("comment.zip")), sheetXml(rows + longComment)),
         "comment.xlsx", "single piece"},
        {"an entity that expands", test::xlsxWith(laughs), "laughs.xlsx", "declares a document type"},
        {"a document type in the styles",
         test::xlsxWith(sheetXml(rows), QByteArray(),
                        "<!DOCTYPE styleSheet [<!ENTITY e \"x\">]><styleSheet " + QByteArray(kMain) + "/>"),
         "doctype.xlsx", "declares a document type"},
        {"elements nested without end in the sheet", test::xlsxWith(sheetXml(rows + "<row>" + deep + "</row>")), "deep.xlsx",
         "more than 256 levels deep"},
        {"elements nested without end in the content",
         test::odsWith(odsContent("<table:table><table:table-row><table:table-cell><text:p>" + deep +
                                  "</text:p></table:table-cell></table:table-row></table:table>")),
         "deep.ods", "more than 256 levels deep"},
        {"a cell past the last column", test::xlsxWith(sheetXml("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>")),
         "wide.xlsx", "XFE1 lies beyond"},
        {"a row past the last one", test::xlsxWith(sheetXml(rows + "<row r=\"1048577\"><c><v>1</v></c></row>")),
         "long.xlsx", "A1048577 lies beyond"},
        {"a shared text that is not there",
         test::xlsxWith(sheetXml("<row><c t=\"s\"><v>7</v></c></row>"), QByteArray("<sst ") + kMain + "><si><t>MODEL</t></si></sst>"),
         "strings.xlsx", "shared text 7, but the file has 1"},
        // The sheet's XML is read on one thread and its cells written on another: the
        // first fault in the file is the one told, after many rows as at the start.
        {"a shared text that is not there, the XML broken after it",
         test::xlsxWith(sheetXml(manySharedRows + "<row><c t=\"s\"><v>7</v></c></row><row><c></row>"),
                        QByteArray("<sst ") + kMain + "><si><t>MODEL</t></si></sst>"),
         "strings-then-xml.xlsx", "shared text 7, but the file has 1"},
        {"the XML broken, a shared text that is not there after it",
         test::xlsxWith(sheetXml(manySharedRows + "<row><c></row><row><c t=\"s\"><v>7</v></c></row>"),
                        QByteArray("<sst ") + kMain + "><si><t>MODEL</t></si></sst>"),
         "xml-then-strings.xlsx", "</c> belongs"},
        {"rows out of order", test::xlsxWith(sheetXml(rows + "<row r=\"3\"><c><v>1</v></c></row><row r=\"2\"><c><v>2</v></c></row>")),
         "order.xlsx", "comes after"},
        {"a zip cut short", truncatedZip, "cut.xlsx", "damaged"},
        {"a damaged entry", damagedEntry, "crc.xlsx", "damaged"},
        {"a zip without a workbook", test::storedZip({{"readme.txt", "MODEL"}}), "other.xlsx", "without a spreadsheet"},
        {"a binary workbook", test::storedZip({{"[Content_Types].xml", "<Types/>"},
                                               {"_rels/.rels", "<Relationships><Relationship Id=\"r\" Type=\"x/officeDocument\" "
                                                               "Target=\"xl/workbook.bin\"/></Relationships>"}}),
         "book.xlsb", ".xlsb"},
        {"0 bytes", QByteArray(), "empty.xlsx", "empty"},
        {"a password", fileBytes(dataFile("spreadsheets/encrypted.xlsx")), "locked.xlsx", "protected by a password: save it without one"},
        {"an .xls with a password", fileBytes(dataFile("spreadsheets/locked.xls")), "locked.xls", "protected by a password: save it without one"},
        {"an OLE2 file cut short", xls.left(1100), "cut.xls", "damaged"},
        {"an OLE2 file whose sectors go round", loop, "loop.xls", "damaged"},
        // FreeXL reads outside its buffers on this one (seen under the address
        // sanitizer); in its child process that ends the child only.
        {"an .xls FreeXL misreads", fileBytes(dataFile("spreadsheets/freexl-overread.xls")), "overread.xls", "damaged"},
        {"sheets claiming 2 GB", fileBytes(dataFile("spreadsheets/claims-cells.xls")), "claims.xls", "claim more cells"},
        {"values repeated past the last row",
         test::odsWith(odsContent("<table:table><table:table-row table:number-rows-repeated=\"1048577\"><table:table-cell "
                                  "office:value-type=\"string\"><text:p>MODEL</text:p></table:table-cell></table:table-row></table:table>")),
         "repeat.ods", "beyond the limits"},
        {"a spreadsheet without a sheet", test::odsWith(odsContent(QByteArray())), "nosheet.ods", "no sheet"},
    };
    // Values of 4 << 20 = 4194304 and 1 << 20 = 1048576, passed to every hostile read so that the
    // 6 MB of rows and the 8 MB comment overrun them.
    const SpreadsheetLimits small{qint64(4) << 20, qint64(1) << 20};
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = write(c.bytes, QLatin1String(c.name));
        try {
            // This overload takes the bytes already in memory along with the path used in the
            // message, and the limits above.
            ModelFileLines::read(path, c.bytes, TextDecoding::Utf8, RegionalSettings::comma(), small);
            ADD_FAILURE() << "read";
        } catch (const SpreadsheetError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.reason))) << e.message().toStdString();
            // Every refusal names the file at the start of its message, in one form whatever the
            // format.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot read \"%1\": ").arg(path))) << e.message().toStdString();
        }
    }

    // The loader and the Validate button say so in a box; nothing ends the program.
    for (const char* name : {"locked.xlsx", "cut.xls", "laughs.xlsx", "empty.xlsx"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QLatin1String(name));
        ModelTable table;
        RecordingFeedback feedback;
        ScriptedPlatformUi ui;
        CsvModelLoader loader(table, feedback, ui);
        CsvLoadOptions options;
        options.regional = RegionalSettings::comma();
        const CsvLoadResult r = loader.load(path, options);
        // The load is not completed and feedback is not halted: the error is shown and the program
        // goes on.
        EXPECT_FALSE(r.completed);
        EXPECT_FALSE(feedback.halted);
        // Exactly one box, an error, whose text starts with the same "Cannot read" as the
        // exception.
        ASSERT_EQ(ui.calls.size(), 1);
        EXPECT_TRUE(ui.calls[0].startsWith(QStringLiteral("error: Cannot read"))) << ui.calls[0].toStdString();
        ScriptedPlatformUi validateUi;
        EXPECT_FALSE(validateCsvFileWithMessages(path, feedback, validateUi));
        // The Validate path must show the very same single message as the loader.
        EXPECT_EQ(validateUi.calls, QStringList{ui.calls[0]});
    }
}

// A sheet that lacks a MODEL header goes the way a CSV without it goes: ProgramHalted is thrown
// and exactly one "Incorrect CSV File" message is shown.
TEST_F(SpreadsheetTest, ASheetWithoutModelIsRefusedAsTheCsvIs) {
    const QString path = write(test::xlsxWith(sheetXml("<row><c t=\"inlineStr\"><is><t>ARTICLE</t></is></c></row>")),
                               QStringLiteral("other.xlsx"));
    ModelTable table;
    RecordingFeedback feedback;
    ScriptedPlatformUi ui;
    CsvModelLoader loader(table, feedback, ui);
    EXPECT_THROW(loader.load(path, CsvLoadOptions()), ProgramHalted);
    ASSERT_EQ(feedback.shown.size(), 1);
    EXPECT_TRUE(feedback.shown[0].startsWith(QStringLiteral("Incorrect CSV File\n"))) << feedback.shown[0].toStdString();
}

// ------------------------------------------------------------------ one sheet, five files

struct Loaded {
    // The loader's result, each table row flattened to | form, and the run log lines.
    CsvLoadResult result;
    QStringList rows;
    QStringList log;
};

// Loads with a new table, feedback and UI each time, so nothing is shared between the five files.
Loaded loadWithComma(const QString& path) {
    ModelTable table;
    RecordingFeedback feedback;
    ScriptedPlatformUi ui;
    CsvModelLoader loader(table, feedback, ui);
    CsvLoadOptions options;
    options.regional = RegionalSettings::comma();
    Loaded out;
    out.result = loader.load(path, options);
    out.log = feedback.logLines;
    // DATA_CREAZIONE is left out of each row. A null field is written as <null>, so it stays apart
    // from an empty text.
    for (int i = 0; i < table.rowCount(); ++i) {
        QStringList fields;
        for (int f = 0; f < FieldCount; ++f)
            if (Field(f) != Field::DATA_CREAZIONE)
                fields << (table.row(i).isNull(Field(f)) ? QStringLiteral("<null>") : table.row(i).text(Field(f)));
        out.rows << fields.join(QLatin1Char('|'));
    }
    return out;
}

// The comma CSV sets the reference: it must load and give three rows. Each other file must give
// the same rows, currency and active language.
TEST(SpreadsheetModels, OneSheetSavedFiveWaysGivesOneTable) {
    const Loaded csv = loadWithComma(dataFile("e2e/models.csv"));
    ASSERT_TRUE(csv.result.completed);
    ASSERT_EQ(csv.rows.size(), 3);
    const std::pair<const char*, const char*> others[] = {
        {"e2e/models-semicolon.csv", "are separated by semicolons"},
        {"e2e/models.xlsx", "read as an Excel workbook (.xlsx), its first sheet \"Modelli\""},
        {"e2e/models.xls", "read as an Excel 97-2003 workbook (.xls)"},
        {"e2e/models.ods", "read as an OpenDocument spreadsheet (.ods)"},
    };
    // Each file's log must hold its own note exactly once, whether the note is the CSV's separator
    // or the kind of workbook read.
    for (const auto& [file, note] : others) {
        SCOPED_TRACE(file);
        const Loaded other = loadWithComma(dataFile(file));
        ASSERT_TRUE(other.result.completed) << other.result.errorText.toStdString();
        EXPECT_EQ(other.rows, csv.rows);
        EXPECT_EQ(other.result.currency, csv.result.currency);
        EXPECT_EQ(other.result.activeLanguageLcid, csv.result.activeLanguageLcid);
        // Said once in the run log, beside the Windows-1252 note a CSV may have.
        EXPECT_EQ(other.log.filter(QLatin1String(note)).size(), 1) << other.log.join(QLatin1Char('\n')).toStdString();
    }
    // The reference CSV uses the default separator, so no note about separators is logged for it.
    EXPECT_TRUE(csv.log.filter(QLatin1String("separated by")).isEmpty());
}

} // namespace
