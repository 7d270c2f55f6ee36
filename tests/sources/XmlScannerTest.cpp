// The XML tokenizer of a workbook's sheet and shared strings: what it gives for the XML
// spreadsheet programs write, the same however the bytes are cut into chunks, and what it
// refuses.
#include "sources/SheetLines.h"
#include "sources/XmlScanner.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace brevant;

namespace {

// The events as text: "<name a=v>", "</name>", and each text whole, however many pieces
// it came in.
class Transcript : public XmlEvents {
public:
    QStringList events;
    XmlScanner* scanner = nullptr;
    QByteArray stopAt;   // stop() at the start of this element

    // Attributes print as name=value without quotes. The cases show the scanner passes local
    // names, so x:sst arrives as sst and xml:space as space.
    void startElement(QByteArrayView name, std::span<const XmlAttribute> attributes) override {
        QString e = QLatin1Char('<') + QString::fromUtf8(name);
        for (const XmlAttribute& a : attributes) e += QLatin1Char(' ') + QString::fromUtf8(a.name) + QLatin1Char('=') + QString::fromUtf8(a.value);
        events << e + QLatin1Char('>');
        // A tag ends the current text, so text after it starts a new entry.
        m_inText = false;
        // stop() is called from inside the callback; StopsWhereItIsTold checks that nothing after
        // it is reported.
        if (name == stopAt) scanner->stop();
    }
    void endElement(QByteArrayView name) override {
        events << QStringLiteral("</") + QString::fromUtf8(name) + QLatin1Char('>');
        m_inText = false;
    }
    // Text can come in several pieces, split at chunk cuts, references or CDATA. It is joined into
    // one entry until a tag comes, which makes the transcript the same however the bytes were cut.
    // Comments and instructions set no tag, so "a<!--...-->b" is one entry.
    void text(QByteArrayView utf8) override {
        if (!m_inText) events << QString();
        events.back() += QString::fromUtf8(utf8);
        m_inText = true;
    }

private:
    bool m_inText = false;
};

// The events of a document fed in chunks cut at the given places.
QStringList scan(const QByteArray& xml, const std::vector<qsizetype>& cuts = {}, const QByteArray& stopAt = {}) {
    Transcript t;
    t.stopAt = stopAt;
    XmlScanner scanner(t, QStringLiteral("sheet1.xml"));
    // Set after construction because the scanner is built with the sink.
    t.scanner = &scanner;
    qsizetype from = 0;
    // The cuts are ascending absolute offsets; each slice runs from the previous cut to this one.
    for (const qsizetype cut : cuts) {
        scanner.feed(QByteArrayView(xml).sliced(from, cut - from));
        from = cut;
    }
    scanner.feed(QByteArrayView(xml).sliced(from));
    // Checks for the end of the document land here, for example "<a>" alone is refused only at
    // finish.
    scanner.finish();
    return t.events;
}

struct ScanCase {
    const char* what;
    QByteArray xml;
    QStringList events;
};

// Each document is scanned whole, cut once at every position, and fed one byte at a time; all
// three must give the same events.
TEST(XmlScanner, GivesWhatASheetHoldsHoweverItsBytesAreCut) {
    const ScanCase cases[] = {
        {"a row as Excel writes it",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
         "<worksheet xmlns=\"m\"><sheetData><row r=\"2\" spans=\"1:3\"><c r=\"A2\" s=\"1\" t=\"s\"><v>30</v></c>"
         "<c r=\"B2\"><f>A1&amp;\"x\"</f><v>8001234567890</v></c><c r=\"C2\"/></row></sheetData></worksheet>",
         {"<worksheet xmlns=m>", "<sheetData>", "<row r=2 spans=1:3>", "<c r=A2 s=1 t=s>", "<v>", "30", "</v>", "</c>",
          "<c r=B2>", "<f>", "A1&\"x\"", "</f>", "<v>", "8001234567890", "</v>", "</c>", "<c r=C2>", "</c>", "</row>",
          "</sheetData>", "</worksheet>"}},
        {"prefixes, blanks and quotes in tags",
         "<x:sst xmlns:x='m'><x:si ><x:t  xml:space = 'preserve' >a</x:t\n></x:si></x:sst >",
         {"<sst x=m>", "<si>", "<t space=preserve>", "a", "</t>", "</si>", "</sst>"}},
        {"references, character references and line breaks",
         "<t a=\"&lt;&#65;&#x20AC;\tb\r\nc\">&lt;&gt;&amp;&quot;&apos; &#8364;&#x1F600; L&apos;anello\r\ndue\rtre</t>",
         {"<t a=<A\u20AC b c>", "<>&\"' \u20AC\U0001F600 L'anello\ndue\ntre", "</t>"}},
        {"CDATA, comments and instructions between texts",
         "<t>a<!-- <not> a tag -->b<![CDATA[<&amp;>]]>c<?pi x?>d</t><!-- after -->",
         {"<t>", "ab<&amp;>cd", "</t>"}},
        {"an empty root, blanks around it", " \n<root/>\n ", {"<root>", "</root>"}},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(scan(c.xml), c.events);
        // ASSERT stops at the first bad cut instead of reporting every one.
        for (qsizetype cut = 1; cut < c.xml.size(); ++cut) ASSERT_EQ(scan(c.xml, {cut}), c.events) << "cut at " << cut;
        std::vector<qsizetype> everyByte;
        for (qsizetype i = 1; i < c.xml.size(); ++i) everyByte.push_back(i);
        EXPECT_EQ(scan(c.xml, everyByte), c.events);
    }
}

TEST(XmlScanner, StopsWhereItIsTold) {
    // The cut at 5 falls inside "<b/>", yet stopping at b still gives only two events. The text
    // after it, which is not well formed, raises no error.
    EXPECT_EQ(scan("<a><b/>not <well> formed", {5}, "b"), (QStringList{"<a>", "<b>"}));
}

struct RefusedCase {
    QByteArray xml;
    const char* reason;
};

// Each input must throw SpreadsheetError whose message contains the reason, whether fed whole or
// in 64 KB chunks.
TEST(XmlScanner, RefusesWhatItCannotReadWithTheReason) {
    const RefusedCase cases[] = {
        {"<a>", "the document ends inside <a>"},
        {"<a><b></a></b>", "</a> where </b> belongs"},
        {"</a>", "end tag </a> of no element"},
        {"<a/><b/>", "a second root element"},
        {"x<a/>", "text outside the root"},
        {"<a/>x", "text outside the root"},
        {"", "no element"},
        {"<!-- only a comment -->", "no element"},
        {"<a", "ends inside a tag"},
        {"<a>&nbsp;</a>", "&nbsp;, which is not defined"},
        {"<a>&#0;</a>", "no character XML allows"},
        {"<a>&#xD800;</a>", "no character XML allows"},
        {"<a>&#99999999999;</a>", "no character XML allows"},
        {"<a>fish & chips</a>", "a & that starts no reference"},
        {"<a>\x01</a>", "a control character"},
        {"<a x=1/>", "without quotes"},
        {"<a x/>", "without its value"},
        {"<a x='1'y='2'/>", "without blanks between them"},
        {"<a x='<'/>", "a < inside an attribute value"},
        {"<a / >", "a / inside the tag"},
        {"<a><!ELEMENT a></a>", "markup <!"},
        {"< a/>", "a < that starts no tag"},
        {" <?xml version='1.0'?><a/>", "declaration after the start"},
        {"<?xml version='1.0' encoding='ISO-8859-1'?><a/>", "the encoding \"ISO-8859-1\""},
        {"<?xml version='1.0'?><!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>", "declares a document type"},
        {"<a>" + QByteArray(kMaxXmlPieceBytes + 10, 'x') + "</a>", "single piece"},
        {"<a><!--" + QByteArray(kMaxXmlPieceBytes + 10, ' ') + "--></a>", "single piece"},
        {"<a x='" + QByteArray(kMaxXmlPieceBytes + 10, ' ') + "'/>", "single piece"},
        {QByteArray("<a>").repeated(kMaxXmlDepth + 1), "levels deep"},
    };
    for (const RefusedCase& c : cases) {
        // Only the first 60 bytes go into the trace, because some inputs are longer than
        // kMaxXmlPieceBytes.
        const QByteArray head = c.xml.left(60);
        SCOPED_TRACE(head.constData());
        // Whole, and fed in chunks of 64 KB as the reader feeds it.
        for (const qsizetype chunk : {c.xml.size() + 1, qsizetype(64 << 10)}) {
            std::vector<qsizetype> cuts;
            // Cuts fall at each multiple of the chunk size below the document's length.
            for (qsizetype at = chunk; at < c.xml.size(); at += chunk) cuts.push_back(at);
            try {
                scan(c.xml, cuts);
                ADD_FAILURE() << "read";
            } catch (const SpreadsheetError& e) {
                EXPECT_TRUE(e.message().contains(QLatin1String(c.reason))) << e.message().toStdString();
            }
        }
    }
}

} // namespace
