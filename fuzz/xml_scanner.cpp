// The tokenizer of a workbook's sheet and shared strings (XmlScanner) against
// QXmlStreamReader on the same bytes: a UTF-8 document without a document type that
// QXmlStreamReader reads must be read by XmlScanner too, with the same elements (by local
// name), attributes and texts, whether it comes whole or cut into chunks (the first byte
// of the input says where). XmlScanner may refuse more (names, comments, characters XML
// does not allow), never read differently; what it refuses must say why.
#include "FuzzSupport.h"
#include "sources/SheetLines.h"
#include "sources/XmlScanner.h"

#include <QStringList>
#include <optional>
#include <QXmlStreamReader>

using namespace brevant;
using namespace brevant::fuzz;

namespace {

QString localOf(QStringView qualified) {
    const qsizetype colon = qualified.lastIndexOf(QLatin1Char(':'));
    return (colon < 0 ? qualified : qualified.sliced(colon + 1)).toString();
}

// The events as text, texts joined whatever stands between them (comments, chunks) and
// left out outside the root element.
class Transcript : public XmlEvents {
public:
    QStringList events;

    void startElement(QByteArrayView name, std::span<const XmlAttribute> attributes) override {
        QString e = QLatin1Char('<') + QString::fromUtf8(name);
        for (const XmlAttribute& a : attributes) e += QLatin1Char(' ') + QString::fromUtf8(a.name) + QLatin1Char('=') + QString::fromUtf8(a.value);
        start(e + QLatin1Char('>'));
    }
    void endElement(QByteArrayView name) override { end(QStringLiteral("</") + QString::fromUtf8(name) + QLatin1Char('>')); }
    void text(QByteArrayView utf8) override { text(QString::fromUtf8(utf8)); }

    void start(const QString& e) {
        events << e;
        ++m_depth;
        m_inText = false;
    }
    void end(const QString& e) {
        events << e;
        --m_depth;
        m_inText = false;
    }
    void text(const QString& t) {
        if (m_depth == 0 || t.isEmpty()) return;
        if (!m_inText) events << QString();
        events.back() += t;
        m_inText = true;
    }

private:
    int m_depth = 0;
    bool m_inText = false;
};

// What QXmlStreamReader reads, without namespace processing, so that prefixes and
// namespace declarations are names like any other; nothing when it refuses the document,
// finds a document type or an encoding other than UTF-8.
std::optional<QStringList> qtTranscript(const QByteArray& xml) {
    QXmlStreamReader r(xml);
    r.setNamespaceProcessing(false);
    Transcript t;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartDocument: {
            const QStringView encoding = r.documentEncoding();
            if (!encoding.isEmpty() && encoding.compare(u"UTF-8", Qt::CaseInsensitive) != 0) return std::nullopt;
            break;
        }
        case QXmlStreamReader::DTD: return std::nullopt;
        case QXmlStreamReader::StartElement: {
            QString e = QLatin1Char('<') + localOf(r.qualifiedName());
            for (const QXmlStreamAttribute& a : r.attributes())
                e += QLatin1Char(' ') + localOf(a.qualifiedName()) + QLatin1Char('=') + a.value().toString();
            t.start(e + QLatin1Char('>'));
            break;
        }
        case QXmlStreamReader::EndElement: t.end(QStringLiteral("</") + localOf(r.qualifiedName()) + QLatin1Char('>')); break;
        case QXmlStreamReader::Characters: t.text(r.text().toString()); break;
        case QXmlStreamReader::EntityReference: return std::nullopt;
        default: break;
        }
    }
    if (r.hasError()) return std::nullopt;
    return t.events;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const qsizetype chunk = 1 + data[0] % 64;
    const QByteArray xml = bytesOf(data + 1, size - 1);
    // Byte-order marks other than UTF-8's are the reader's to convert, not the tokenizer's.
    if (xml.startsWith("\xFF\xFE") || xml.startsWith("\xFE\xFF")) return 0;

    std::optional<QStringList> scanned[2];
    QString refusal[2];
    for (int cut = 0; cut < 2; ++cut) {
        Transcript t;
        XmlScanner scanner(t, QStringLiteral("part.xml"));
        try {
            if (cut == 0) {
                scanner.feed(xml);
            } else {
                for (qsizetype at = 0; at < xml.size(); at += chunk) scanner.feed(QByteArrayView(xml).sliced(at, std::min(chunk, xml.size() - at)));
            }
            scanner.finish();
            scanned[cut] = t.events;
        } catch (const SpreadsheetError& e) {
            refusal[cut] = e.message();
            FUZZ_CHECK(e.message().size() > 20, e.message());
        }
    }
    // Where a refusal points may differ (a text given in pieces), not whether there is one.
    FUZZ_CHECK(scanned[0] == scanned[1] && refusal[0].isEmpty() == refusal[1].isEmpty(),
               QStringLiteral("whole: %1 / in chunks of %2: %3").arg(refusal[0]).arg(chunk).arg(refusal[1]));

    const std::optional<QStringList> qt = qtTranscript(xml);
    if (!qt) return 0;
    FUZZ_CHECK(scanned[0].has_value(), QStringLiteral("QXmlStreamReader reads it, XmlScanner refuses: %1").arg(refusal[0]));
    FUZZ_CHECK(*scanned[0] == *qt, QStringLiteral("read otherwise:\n%1\nQXmlStreamReader:\n%2")
                                       .arg(scanned[0]->join(QLatin1Char('|')), qt->join(QLatin1Char('|'))));
    return 0;
}
