// Text decodings and line splitting of CSV files.
#include "core/Feedback.h"
#include "sources/TextFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brevant;

namespace {

// Builds UTF-16 bytes by hand from each 16-bit code unit, without a BOM. For example U+20AC gives
// 20 AC when bigEndian and AC 20 otherwise; the cases add the BOM themselves.
QByteArray utf16(const QString& s, bool bigEndian) {
    QByteArray out;
    for (QChar c : s) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return out;
}

// One decoding case: the input bytes, the mode, the exact QString expected, and how many lines the
// fallback should report.
struct DecodeCase {
    const char* what;
    QByteArray bytes;
    TextDecoding decoding;
    QString expected;
    qsizetype ansiLines = 0;   // lines that UTF-8 decoding read as Windows-1252
};

// The same Italian text with an accented letter and a euro sign must come out of every path. Only
// line-by-line fallback under Utf8 counts lines; whole-file Windows-1252 under DetectBom expects a
// count of 0. After a UTF-8 BOM, bad bytes become replacement characters with no fallback.
TEST(DecodeText, ChoosesTheEncodingByModeAndByteOrderMark) {
    const QString text = QStringLiteral("Bracciale \u00E8 \u20AC 5");
    const QByteArray utf8 = text.toUtf8();
    const QByteArray bom8("\xEF\xBB\xBF");
    // Windows-1252: è is E8, the euro sign 80.
    const QByteArray cp1252("Bracciale \xE8 \x80 5");
    // In the mixed case the line breaks are kept as they were, and the count is 2 because two
    // lines fail UTF-8. A lone C3 byte on its own line falls back to U+00C3 while the next line
    // stays UTF-8.
    const DecodeCase cases[] = {
        {"UTF-8 without BOM", utf8, TextDecoding::Utf8, text},
        {"UTF-8 BOM skipped", bom8 + utf8, TextDecoding::Utf8, text},
        {"UTF-8 BOM detected", bom8 + utf8, TextDecoding::DetectBom, text},
        {"UTF-16 LE BOM", QByteArray("\xFF\xFE", 2) + utf16(text, false), TextDecoding::DetectBom, text},
        {"UTF-16 BE BOM", QByteArray("\xFE\xFF", 2) + utf16(text, true), TextDecoding::DetectBom, text},
        {"no BOM: Windows-1252", cp1252, TextDecoding::DetectBom, text},
        {"not UTF-8 without BOM: Windows-1252", cp1252, TextDecoding::Utf8, text, 1},
        {"only the lines that are not UTF-8", utf8 + "\r\n" + cp1252 + "\n\n" + utf8 + "\r" + cp1252 + "\r\n",
         TextDecoding::Utf8, text + "\r\n" + text + "\n\n" + text + "\r" + text + "\r\n", 2},
        {"a line cut short in a sequence", QByteArray("\xC3\r\n\xC3\xA8"), TextDecoding::Utf8,
         QStringLiteral("\u00C3\r\n\u00E8"), 1},
        {"not UTF-8 after a UTF-8 BOM: replacement characters", bom8 + cp1252, TextDecoding::Utf8,
         QStringLiteral("Bracciale \uFFFD \uFFFD 5")},
        {"NUL bytes are kept", QByteArray("a\0b", 3), TextDecoding::Utf8, QStringView(u"a\0b", 3).toString()},
        {"empty", QByteArray(), TextDecoding::DetectBom, QString()},
        {"a BOM in the middle stays a character", QByteArray("a") + bom8 + "b", TextDecoding::Utf8,
         QStringLiteral("a\uFEFFb")},
    };
    for (const auto& c : cases) {
        // Starting at -1 proves decodeText writes the count on every path, even where 0 is
        // expected.
        qsizetype ansiLines = -1;
        EXPECT_EQ(decodeText(c.bytes, c.decoding, &ansiLines), c.expected) << c.what;
        EXPECT_EQ(ansiLines, c.ansiLines) << c.what;
    }
}

TEST(DecodeText, EveryWindows1252ByteGivesOneCharacter) {
    QByteArray all;
    for (int b = 1; b < 256; ++b) all.append(char(b));
    const QString s = decodeText(all, TextDecoding::DetectBom);
    // A leading FF FE would be a BOM; starting at 1 avoids it and 0xFE 0xFF is at the end.
    EXPECT_EQ(s.size(), 255);
    // The index is the byte minus 1 because byte 0 was left out.
    EXPECT_EQ(s[0x80 - 1], QChar(0x20AC));
    // E0 maps to the same code point, as the whole range from A0 does in Windows-1252.
    EXPECT_EQ(s[0xE0 - 1], QChar(0x00E0));
}

// A break of any kind ends a line, and a final break adds no empty line. In "a\r\r\nb" the lone CR
// and the CRLF are two breaks, giving one empty line between. Quotes do not hold a break inside a
// line.
TEST(LineViews, EndsLinesAtAnyBreak) {
    struct Case {
        QString text;
        QStringList lines;
    } const cases[] = {
        {QStringLiteral("a\r\nb\nc\rd"), {"a", "b", "c", "d"}},
        {QStringLiteral("a\r\n"), {"a"}},
        {QStringLiteral("a\n\nb"), {"a", "", "b"}},
        {QStringLiteral("\n"), {""}},
        {QString(), {}},
        {QStringLiteral("a\r\r\nb"), {"a", "", "b"}},
        {QStringLiteral("\"open\nquote\""), {"\"open", "quote\""}},
    };
    for (const auto& c : cases) {
        QStringList got;
        for (QStringView v : lineViews(c.text)) got << v.toString();
        EXPECT_EQ(got, c.lines) << c.text.toStdString();
        // splitLines must give exactly what the views give.
        EXPECT_EQ(splitLines(c.text), c.lines);
    }
}

// The expected lines come from decoding the whole file and splitting it, so TextLines is checked
// against decodeText rather than against fixed strings. This covers stray BOMs, cut sequences,
// NULs and the count of fallback lines.
TEST(TextLines, GivesTheLinesOfTheWholeDecodedText) {
    const QByteArray bom8("\xEF\xBB\xBF");
    struct Case {
        const char* what;
        QByteArray bytes;
        TextDecoding decoding;
    } const cases[] = {
        {"every kind of break", QByteArray("MODEL\r\na\nb\rc\r\r\nd"), TextDecoding::Utf8},
        {"no final break", QByteArray("a\nb"), TextDecoding::Utf8},
        {"only breaks", QByteArray("\n\r\n\r"), TextDecoding::Utf8},
        {"empty", QByteArray(), TextDecoding::Utf8},
        {"BOM and accented text", bom8 + QStringLiteral("\u00E8\r\n\u20AC 5\r\n").toUtf8(), TextDecoding::Utf8},
        {"BOM found while detecting", bom8 + QByteArray("a\r\nb"), TextDecoding::DetectBom},
        {"a BOM alone", bom8, TextDecoding::Utf8},
        {"two BOMs alone", bom8 + bom8, TextDecoding::Utf8},
        {"three BOMs before the text", bom8 + bom8 + bom8 + "a\n" + bom8, TextDecoding::Utf8},
        {"BOMs starting later lines", QByteArray("a\n") + bom8 + "b\r\n" + bom8 + bom8 + "c\n" + bom8, TextDecoding::Utf8},
        // A sequence cut short by a line break, or by the end of the file.
        {"cut sequences", QByteArray("a\xC3\r\n\xE2\x82\nb\xF0\x9F"), TextDecoding::Utf8},
        {"stray continuation bytes", QByteArray("\x80\x80\n\xBF"), TextDecoding::Utf8},
        {"NUL bytes", QByteArray("a\0b\n\0", 5), TextDecoding::Utf8},
        {"Windows-1252", QByteArray("\xE8\r\n\x80"), TextDecoding::DetectBom},
        {"Windows-1252 lines among UTF-8 ones", QByteArray("MODEL\r\nNovit\xE0 \x80\r\n\xC3\xA8\r\n\x80"),
         TextDecoding::Utf8},
        {"BOM and a line that is not UTF-8", bom8 + QByteArray("a\r\n\xE8"), TextDecoding::Utf8},
        // A Windows-1252 line sends the whole file down the line-by-line path; the marks
        // of a joined export still stay characters there.
        {"a Windows-1252 line and a BOM starting a later line", QByteArray("caf\xE9\n") + bom8 + "b\n" + bom8 + bom8,
         TextDecoding::Utf8},
        {"UTF-16 LE", QByteArray("\xFF\xFE", 2) + utf16(QStringLiteral("a\r\n\u00E8\nb"), false), TextDecoding::DetectBom},
    };
    for (const auto& c : cases) {
        const QString whole = decodeText(c.bytes, c.decoding);
        QStringList expected;
        for (QStringView v : lineViews(whole)) expected << v.toString();
        qsizetype ansiLines = 0;
        // Decoded a second time only to get the fallback line count that TextLines must match.
        decodeText(c.bytes, c.decoding, &ansiLines);
        TextLines lines(c.bytes, c.decoding);
        QStringList got;
        for (qsizetype i = 0; i < lines.size(); ++i) got << lines.line(i).toString();
        EXPECT_EQ(got, expected) << c.what;
        // A file with no bytes, or one that decodes to nothing, must report empty.
        EXPECT_EQ(lines.empty(), expected.isEmpty()) << c.what;
        EXPECT_EQ(lines.ansiLineCount(), ansiLines) << c.what;
    }
}

// The message must start with the path in quotes; for a directory the reason follows. startsWith
// leaves room for more text after it.
TEST(ReadTextFile, NamesTheFileWhenItCannotBeRead) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.csv"));
    const std::pair<QString, QString> cases[] = {
        {missing, QStringLiteral("Cannot open file \"%1\"").arg(missing)},
        {dir.path(), QStringLiteral("Cannot open file \"%1\". Is a directory").arg(dir.path())},
    };
    for (const auto& [path, start] : cases) {
        try {
            readTextFile(path, TextDecoding::Utf8);
            // Reached only when readTextFile returned instead of throwing.
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const UserError& e) {
            EXPECT_TRUE(e.message().startsWith(start)) << e.message().toStdString();
        }
    }
}

} // namespace
