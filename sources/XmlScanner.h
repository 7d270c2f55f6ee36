#pragma once
// A small XML tokenizer for the large parts of a workbook (its sheet, its shared
// strings): 90 MB of tags in a catalogue of 100,000 models, which QXmlStreamReader takes
// 3 s to read, expat 0.8 s, this 0.2 s. It reads the XML that spreadsheet programs write
// and no more: UTF-8, elements, attributes, texts, CDATA, comments and processing
// instructions skipped, the five predefined entities and character references. A
// document type (and with it every entity of the file's own) is refused, as are
// elements nested past kMaxXmlDepth and any piece (a tag, a comment, a text) past
// kMaxXmlPieceBytes. It checks what reading needs: tags closed in order, one root,
// attributes quoted, references known, no control characters; it does not check that
// names hold only the characters XML allows, that texts are valid UTF-8 (a bad byte
// becomes U+FFFD in the lines), nor that attribute names are unique.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstring>
#include <span>
#include <vector>

namespace brevant {

/// Whether a name is the given one: a test made millions of times in a sheet, which
/// the compiler can make without a call.
template <qsizetype N>
inline bool xmlNameIs(QByteArrayView name, const char (&literal)[N]) {
    return name.size() == N - 1 && std::memcmp(name.data(), literal, N - 1) == 0;
}

/// An attribute: its name without namespace prefix, its value with references
/// replaced and blanks normalized as XML has them.
struct XmlAttribute {
    QByteArrayView name;
    QByteArrayView value;
};

/// What XmlScanner meets, in document order. Element names come without their namespace
/// prefix ("x:c" as "c"); a text may come in several pieces; every view is valid during
/// the call only. What a handler throws leaves XmlScanner::feed.
class XmlEvents {
public:
    virtual void startElement(QByteArrayView name, std::span<const XmlAttribute> attributes) = 0;
    virtual void endElement(QByteArrayView name) = 0;
    virtual void text(QByteArrayView utf8) = 0;

protected:
    ~XmlEvents() = default;
};

class XmlScanner {
public:
    /// part names the document in error messages.
    XmlScanner(XmlEvents& events, const QString& part);

    /// Scans the next bytes of the document (chunks may end anywhere). Throws
    /// SpreadsheetError when the XML cannot be read.
    void feed(QByteArrayView bytes);
    /// The document has ended: throws SpreadsheetError when it ends inside an element or
    /// has no root element.
    void finish();
    /// From a handler: nothing after the current event is scanned or checked.
    void stop() { m_stopped = true; }
    bool stopped() const { return m_stopped; }
    /// A UTF-16 document given as UTF-8 (its reader converts it): the declaration may
    /// name UTF-16.
    void setTranscodedFromUtf16() { m_fromUtf16 = true; }

private:
    // Each reads one piece that starts at p and returns where the next one starts, or
    // nullptr when the piece goes on past end (more bytes are needed).
    // Scans what it can of the bytes and returns how many it used: the rest is an
    // unfinished piece, which is scanned again from its start with more bytes.
    qsizetype scan(const char* begin, qsizetype size, bool final);
    const char* markup(const char* p, const char* end);
    const char* startTag(const char* p, const char* end);
    const char* endTag(const char* p, const char* end);
    const char* instruction(const char* p, const char* end);
    // A text up to the next markup; at the end of the bytes so far, a part that may go
    // on in the next ones (a reference, a carriage return) is left for them.
    const char* text(const char* p, const char* end, bool final);
    void giveText(QByteArrayView raw, bool references);
    // Replaces references (when references), turns CR LF and CR into LF, or every
    // blank into a space (attribute).
    void decodeInto(QByteArray& out, QByteArrayView raw, bool references, bool attribute) const;
    void checkDeclaration(QByteArrayView declaration);
    [[noreturn]] void fail(const QString& what) const;

    XmlEvents& m_events;
    QString m_part;
    QByteArray m_buffer;              // an unfinished piece and the bytes fed after it
    qint64 m_offset = 0;              // of the bytes being scanned, in the document
    qsizetype m_pos = 0;              // of the piece being scanned, in those bytes
    qsizetype m_wanted = 0;           // an unfinished piece: scan again from this many bytes
    bool m_started = false;           // the byte-order mark is behind
    bool m_atStart = true;            // nothing but the byte-order mark is behind
    bool m_fromUtf16 = false;
    bool m_stopped = false;
    bool m_rootSeen = false;
    std::vector<qsizetype> m_open;    // where each open element's name starts in m_names
    QByteArray m_names;
    qint64 m_textRun = 0;             // bytes of the text being given, in all its pieces
    std::vector<XmlAttribute> m_attributes;
    std::vector<std::pair<qsizetype, qsizetype>> m_decodedValues;   // in m_values, or -1
    QByteArray m_values;              // attribute values that needed decoding
    QByteArray m_decoded;             // a text that needed decoding
};

} // namespace brevant
