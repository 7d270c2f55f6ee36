/*
 * Turns XML bytes, fed in chunks of any size, into start-element, end-element and text events for
 * an XmlEvents receiver, checking well-formedness along the way and throwing SpreadsheetError with
 * the part name and byte offset when the bytes are damaged. feed scans the caller's bytes where
 * they lie and keeps only an unfinished tail in m_buffer. scan splits input into text and markup
 * pieces; each helper returns nullptr, or the place it started, when it needs more bytes. Open
 * element names sit end to end in m_names, with their start offsets in m_open, so each end tag is
 * matched against the innermost one. finish must come last: it scans the rest as final, then
 * requires every element closed and a root element seen.
 */
#include "XmlScanner.h"

#include "SheetLines.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace brevant {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Bytes that end a name (XML names allow none of them), as a table: names are most of
// what a sheet is made of.
constexpr std::array<bool, 256> kEndsName = [] {
    std::array<bool, 256> t{};
    // Every byte listed here can end a name; any other byte, including those of 0x80 and above,
    // belongs to the name.
    for (const char c : {' ', '\t', '\n', '\r', '>', '/', '=', '<', '"', '\'', '&', '?'}) t[static_cast<unsigned char>(c)] = true;
    return t;
}();
inline bool endsName(char c) { return kEndsName[static_cast<unsigned char>(c)]; }

// Scans a name from p: returns its end, and where its local part starts in local.
inline const char* scanName(const char* p, const char* end, const char*& local) {
    // local starts at p and moves past each colon, so for x:row it ends at row, and a name without
    // a prefix stays whole.
    local = p;
    for (; p < end && !endsName(*p); ++p)
        if (*p == ':') local = p + 1;
    return p;
}

// Control characters that XML 1.0 allows nowhere.
bool isForbiddenControl(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

const char* skipBlanks(const char* p, const char* end) {
    while (p < end && isBlank(*p)) ++p;
    return p;
}

bool startsWith(const char* p, const char* end, QByteArrayView prefix) {
    // Needs at least prefix.size() bytes before comparing, so a short tail is never read past end.
    return end - p >= prefix.size() && std::memcmp(p, prefix.data(), size_t(prefix.size())) == 0;
}

// Whether the bytes from p to end could still become prefix once more bytes come.
bool couldBecome(const char* p, const char* end, QByteArrayView prefix) {
    // Example: with only "<!" left and prefix "<!--", 2 is less than 4 and both bytes match, so
    // the caller waits for more bytes.
    return end - p < prefix.size() && std::memcmp(p, prefix.data(), size_t(end - p)) == 0;
}

bool isXmlChar(char32_t c) {
    // Leaves out the surrogates D800 to DFFF and FFFE and FFFF, following the Char production of
    // XML 1.0.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Example: 0xE9 is below 0x800, so it becomes 0xC0|3 = C3 followed by 0x80|0x29 = A9.
void appendUtf8(QByteArray& out, char32_t c) {
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6))).append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(char(0xE0 | (c >> 12))).append(char(0x80 | ((c >> 6) & 0x3F))).append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xF0 | (c >> 18)))
            .append(char(0x80 | ((c >> 12) & 0x3F)))
            .append(char(0x80 | ((c >> 6) & 0x3F)))
            .append(char(0x80 | (c & 0x3F)));
    }
}

} // namespace

XmlScanner::XmlScanner(XmlEvents& events, const QString& part) : m_events(events), m_part(part) {}

// The byte reported is m_offset, all bytes consumed by earlier scans, plus m_pos, where the piece
// being handled starts within this scan.
void XmlScanner::fail(const QString& what) const {
    // A damaged sheet is told by its part and place; the texts, like those of other XML
    // readers, are not translated.
    throw SpreadsheetError(spreadsheetDamagedError(QStringLiteral("%1, byte %2: %3").arg(m_part).arg(m_offset + m_pos).arg(what)));
}

void XmlScanner::feed(QByteArrayView bytes) {
    // Once scanning has stopped, later bytes are ignored.
    if (m_stopped) return;
    if (m_buffer.isEmpty()) {
        // Scanned where it lies; only a piece left unfinished is kept for the next bytes.
        const qsizetype used = scan(bytes.data(), bytes.size(), false);
        // The tail is copied because bytes belong to the caller and need not outlive this call.
        if (!m_stopped && used < bytes.size()) m_buffer = bytes.sliced(used).toByteArray();
        return;
    }
    // Example: a tag left unfinished after 10 bytes sets m_wanted to 20, so later chunks are only
    // appended until the buffer holds 20 bytes.
    m_buffer.append(bytes);
    // An unfinished piece is scanned again only when it may have doubled, so that a long
    // one costs time in proportion to its length.
    if (m_buffer.size() < m_wanted) return;
    // scan returns how many bytes it consumed; only those leave the front of the buffer.
    m_buffer.remove(0, scan(m_buffer.constData(), m_buffer.size(), false));
}

void XmlScanner::finish() {
    if (m_stopped) return;
    m_buffer.remove(0, scan(m_buffer.constData(), m_buffer.size(), true));
    if (m_stopped) return;
    // The message names the innermost element still open.
    if (!m_open.empty())
        fail(QStringLiteral("the document ends inside <%1>").arg(QString::fromUtf8(QByteArrayView(m_names).sliced(m_open.back()))));
    if (!m_rootSeen) fail(QStringLiteral("the document has no element"));
}

// Returns the count of bytes consumed; when final is false, an unfinished piece at the end is left
// for the next call.
qsizetype XmlScanner::scan(const char* begin, qsizetype size, bool final) {
    const char* const end = begin + size;
    const char* p = begin;
    m_pos = 0;
    m_wanted = 0;
    if (!m_started) {
        // Three bytes are needed to tell whether a UTF-8 byte order mark is there, so shorter
        // input waits unless no more bytes will come.
        if (end - p < 3 && !final) return 0;
        if (startsWith(p, end, "\xEF\xBB\xBF")) p += 3;
        m_started = true;
    }
    while (p < end && !m_stopped) {
        m_pos = p - begin;
        const char* next;
        if (*p != '<') {
            next = text(p, end, final);
            if (next == p) break;   // the rest may be part of a reference
        } else {
            next = markup(p, end);
            if (!next) {
                if (final) fail(QStringLiteral("the document ends inside a tag"));
                if (end - p > kMaxXmlPieceBytes) throw SpreadsheetError(xmlPieceTooLargeError());
                // The cap one past the limit means a piece that grows beyond kMaxXmlPieceBytes is
                // scanned again and rejected, not buffered without end.
                m_wanted = std::min<qsizetype>(2 * (end - p), kMaxXmlPieceBytes + 1);
                break;
            }
            // The same whether the piece came in one chunk or in many.
            if (next - p > kMaxXmlPieceBytes) throw SpreadsheetError(xmlPieceTooLargeError());
        }
        // After any piece has been handled, an XML declaration may no longer appear.
        m_atStart = false;
        p = next;
    }
    m_offset += p - begin;
    m_pos = 0;
    return p - begin;
}

// Returns the end of the markup, or nullptr when the bytes run out before it closes.
const char* XmlScanner::markup(const char* p, const char* end) {
    if (end - p < 2) return nullptr;
    switch (p[1]) {
    case '/': return endTag(p, end);
    case '?': return instruction(p, end);
    case '!': {
        // A comment or CDATA section starts a new text run for the size limit.
        m_textRun = 0;
        if (startsWith(p, end, "<!--")) {
            const qsizetype close = QByteArrayView(p, end - p).indexOf("-->", 4);
            return close < 0 ? nullptr : p + close + 3;
        }
        if (startsWith(p, end, "<![CDATA[")) {
            const qsizetype close = QByteArrayView(p, end - p).indexOf("]]>", 9);
            if (close < 0) return nullptr;
            if (m_open.empty()) fail(QStringLiteral("a CDATA section outside the root element"));
            // CDATA content is given as text without reference decoding, though carriage returns
            // and forbidden controls are still handled.
            giveText(QByteArrayView(p + 9, close - 9), false);
            return p + close + 3;
        }
        // Without a document type no entity can be declared, so none can expand.
        if (startsWith(p, end, "<!DOCTYPE")) throw SpreadsheetError(xmlDocumentTypeError());
        // The decision is put off only while the bytes seen so far could still grow into one of
        // the three forms.
        if (couldBecome(p, end, "<!--") || couldBecome(p, end, "<![CDATA[") || couldBecome(p, end, "<!DOCTYPE")) return nullptr;
        fail(QStringLiteral("markup <! that is no comment, CDATA section or document type"));
    }
    default: return startTag(p, end);
    }
}

// Processing instructions other than the XML declaration are skipped without any event.
const char* XmlScanner::instruction(const char* p, const char* end) {
    const qsizetype close = QByteArrayView(p, end - p).indexOf("?>", 2);
    if (close < 0) return nullptr;
    const char* target = p + 2;
    const char* targetEnd = target;
    while (targetEnd < p + close && !endsName(*targetEnd)) ++targetEnd;
    if (xmlNameIs(QByteArrayView(target, targetEnd - target), "xml")) {
        // Only the first piece after an optional byte order mark may be the declaration.
        if (!m_atStart) fail(QStringLiteral("an XML declaration after the start of the document"));
        checkDeclaration(QByteArrayView(targetEnd, p + close - targetEnd));
    }
    m_textRun = 0;
    return p + close + 2;
}

void XmlScanner::checkDeclaration(QByteArrayView declaration) {
    const qsizetype at = declaration.indexOf("encoding");
    // Without an encoding pseudo-attribute the declaration is accepted as it stands.
    if (at < 0) return;
    const char* p = skipBlanks(declaration.data() + at + 8, declaration.data() + declaration.size());
    const char* end = declaration.data() + declaration.size();
    QByteArrayView name;
    if (p < end && *p == '=') {
        p = skipBlanks(p + 1, end);
        if (p < end && (*p == '"' || *p == '\'')) {
            const char* close = static_cast<const char*>(std::memchr(p + 1, *p, size_t(end - p - 1)));
            if (close) name = QByteArrayView(p + 1, close - p - 1);
        }
    }
    // When m_fromUtf16 is set only UTF-16 passes, otherwise UTF-8 or US-ASCII, in any case; an
    // encoding with no quoted value after = leaves name empty and fails. Example: encoding='utf-8'
    // passes, encoding="ISO-8859-1" fails.
    const bool read = m_fromUtf16 ? name.compare("UTF-16", Qt::CaseInsensitive) == 0
                                  : name.compare("UTF-8", Qt::CaseInsensitive) == 0 || name.compare("US-ASCII", Qt::CaseInsensitive) == 0;
    if (!read) fail(QStringLiteral("the encoding \"%1\", which is not read (save the file as UTF-8)").arg(QString::fromUtf8(name)));
}

// Returns nullptr whenever the tag runs past end, so it is parsed again from its < once more bytes
// arrive. Attribute views point into the scanned bytes or m_values, both reused later, so a
// receiver must copy what it keeps.
const char* XmlScanner::startTag(const char* p, const char* end) {
    const char* localStart;
    const char* q = scanName(p + 1, end, localStart);
    if (q == end) return nullptr;
    const QByteArrayView name(p + 1, q - p - 1);
    const QByteArrayView local(localStart, q - localStart);
    // For example "< " or "<>" gives an empty name.
    if (name.isEmpty()) fail(QStringLiteral("a < that starts no tag"));
    const auto tagName = [&] { return QString::fromUtf8(name); };

    m_attributes.clear();
    m_decodedValues.clear();
    m_values.resize(0);
    bool empty = false;
    for (;;) {
        const char* at = skipBlanks(q, end);
        if (at == end) return nullptr;
        if (*at == '>') {
            q = at + 1;
            break;
        }
        if (*at == '/') {
            if (at + 1 == end) return nullptr;
            if (at[1] != '>') fail(QStringLiteral("a / inside the tag <%1>").arg(tagName()));
            q = at + 2;
            empty = true;
            break;
        }
        // at equal to q means no blank came after the element name or the last value, as in
        // r="A1"t="s".
        if (at == q) fail(QStringLiteral("attributes of <%1> without blanks between them").arg(tagName()));
        const char* attributeLocal;
        const char* nameEnd = scanName(at, end, attributeLocal);
        if (nameEnd == end) return nullptr;
        if (nameEnd == at) fail(QStringLiteral("a stray character inside the tag <%1>").arg(tagName()));
        const char* equals = skipBlanks(nameEnd, end);
        if (equals == end) return nullptr;
        if (*equals != '=') fail(QStringLiteral("an attribute of <%1> without its value").arg(tagName()));
        const char* quote = skipBlanks(equals + 1, end);
        if (quote == end) return nullptr;
        if (*quote != '"' && *quote != '\'') fail(QStringLiteral("an attribute value of <%1> without quotes").arg(tagName()));
        // The value ends at the next byte equal to its opening quote, so the other quote kind may
        // appear inside it.
        const char* close = static_cast<const char*>(std::memchr(quote + 1, *quote, size_t(end - quote - 1)));
        if (!close) return nullptr;
        const QByteArrayView raw(quote + 1, close - quote - 1);
        bool plain = true;
        for (const char c : raw) {
            if (c == '<') fail(QStringLiteral("a < inside an attribute value of <%1>").arg(tagName()));
            // Values holding &, a tab, a line break or any other byte below 0x20 are decoded; the
            // rest stay views into the input.
            plain = plain && c != '&' && static_cast<unsigned char>(c) >= 0x20;
        }
        // The pair is the start and length in m_values, or -1 for a raw value; offsets are kept
        // because m_values may reallocate while later values are appended.
        std::pair<qsizetype, qsizetype> decoded{-1, 0};
        if (!plain) {
            decoded.first = m_values.size();
            decodeInto(m_values, raw, true, true);
            decoded.second = m_values.size() - decoded.first;
        }
        // Only the local part of the attribute name is kept, so its prefix is dropped.
        m_attributes.push_back({QByteArrayView(attributeLocal, nameEnd - attributeLocal), raw});
        m_decodedValues.push_back(decoded);
        q = close + 1;
    }
    // Every value is in m_values now, which no longer moves.
    for (size_t i = 0; i < m_attributes.size(); ++i)
        if (m_decodedValues[i].first >= 0)
            m_attributes[i].value = QByteArrayView(m_values).sliced(m_decodedValues[i].first, m_decodedValues[i].second);

    if (m_open.empty()) {
        if (m_rootSeen) fail(QStringLiteral("a second root element <%1>").arg(tagName()));
        m_rootSeen = true;
    }
    // The depth limit is checked for empty elements too, though they are never pushed.
    if (qsizetype(m_open.size()) >= kMaxXmlDepth) throw SpreadsheetError(xmlTooDeepError());
    m_textRun = 0;
    if (!empty) {
        // Example: with <worksheet> and <sheetData> open, m_names is "worksheetsheetData" and
        // m_open holds 0 and 9.
        m_open.push_back(m_names.size());
        m_names.append(name);
    }
    m_events.startElement(local, m_attributes);
    // An empty element gets its end event at once, unless the start event stopped the scan.
    if (empty && !m_stopped) m_events.endElement(local);
    return q;
}

// The full name, prefix included, must match the innermost open element byte for byte; blanks may
// come before >, and the receiver gets the local part.
const char* XmlScanner::endTag(const char* p, const char* end) {
    const char* close = static_cast<const char*>(std::memchr(p + 2, '>', size_t(end - p - 2)));
    if (!close) return nullptr;
    const char* local;
    const char* nameEnd = scanName(p + 2, close, local);
    const QByteArrayView name(p + 2, nameEnd - p - 2);
    if (skipBlanks(nameEnd, close) != close) fail(QStringLiteral("a stray character in the end tag </%1>").arg(QString::fromUtf8(name)));
    if (m_open.empty()) fail(QStringLiteral("the end tag </%1> of no element").arg(QString::fromUtf8(name)));
    const QByteArrayView expected = QByteArrayView(m_names).sliced(m_open.back());
    if (name.size() != expected.size() || std::memcmp(name.data(), expected.data(), size_t(name.size())) != 0)
        fail(QStringLiteral("the end tag </%1> where </%2> belongs").arg(QString::fromUtf8(name), QString::fromUtf8(expected)));
    // Cutting m_names back to the element's start drops its name together with its entry in
    // m_open.
    m_names.truncate(m_open.back());
    m_open.pop_back();
    m_textRun = 0;
    m_events.endElement(QByteArrayView(local, nameEnd - local));
    return close + 1;
}

// Returns how far text can be given now: up to the next <, or, when more bytes may come, up to
// before an open reference or a trailing carriage return.
const char* XmlScanner::text(const char* p, const char* end, bool final) {
    const char* lt = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
    const char* stop = lt ? lt : end;
    if (!lt && !final) {
        // What may go on in the next bytes: a reference not closed yet, a carriage return
        // that a line feed may follow.
        const char* back = stop;
        while (back > p && back[-1] != '&' && back[-1] != ';') --back;
        // Example: a chunk ending in "1 &am" gives "1 " now and keeps "&am" until its semicolon
        // arrives.
        if (back > p && back[-1] == '&') stop = back - 1;
        else if (stop > p && stop[-1] == '\r') --stop;
    }
    giveText(QByteArrayView(p, stop - p), true);
    return stop;
}

void XmlScanner::giveText(QByteArrayView raw, bool references) {
    if (raw.isEmpty()) return;
    // Outside the root element only blanks may stand, and they are not reported.
    if (m_open.empty()) {
        for (const char c : raw)
            if (!isBlank(c)) fail(QStringLiteral("text outside the root element"));
        return;
    }
    // m_textRun adds up text given in several pieces until markup resets it, so the limit holds
    // however the chunks fall.
    m_textRun += raw.size();
    if (m_textRun > kMaxXmlPieceBytes) throw SpreadsheetError(xmlPieceTooLargeError());
    bool plain = true;
    for (const char c : raw) {
        const auto u = static_cast<unsigned char>(c);
        // Every byte that needs decoding is at most & (0x26), so the first test passes over most
        // bytes cheaply.
        if (u <= '&' && ((c == '&' && references) || c == '\r' || isForbiddenControl(u))) {
            plain = false;
            break;
        }
    }
    if (plain) {
        m_events.text(raw);
        return;
    }
    m_decoded.resize(0);
    decodeInto(m_decoded, raw, references, false);
    m_events.text(m_decoded);
}

// Appends the decoded raw bytes to out; with attribute set, tab, line feed and each line break
// become one space each, as XML attribute normalization asks.
void XmlScanner::decodeInto(QByteArray& out, QByteArrayView raw, bool references, bool attribute) const {
    const char* p = raw.data();
    const char* const end = p + raw.size();
    while (p < end) {
        const char c = *p;
        if (c == '&' && references) {
            // In text, an unclosed reference only gets here on the final scan, because text holds
            // it back before that.
            const char* semicolon = static_cast<const char*>(std::memchr(p, ';', size_t(end - p)));
            if (!semicolon) fail(QStringLiteral("a & that starts no reference"));
            const QByteArrayView ref(p + 1, semicolon - p - 1);
            if (ref == "lt") out.append('<');
            else if (ref == "gt") out.append('>');
            else if (ref == "amp") out.append('&');
            else if (ref == "quot") out.append('"');
            else if (ref == "apos") out.append('\'');
            else if (ref.startsWith('#')) {
                // Only a lowercase x marks a hexadecimal reference.
                const bool hex = ref.size() > 1 && ref[1] == 'x';
                const QByteArrayView digits = ref.sliced(hex ? 2 : 1);
                char32_t code = 0;
                bool ok = !digits.isEmpty();
                for (const char d : digits) {
                    const int v = d >= '0' && d <= '9' ? d - '0'
                                  : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                                  : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                                : -1;
                    ok = ok && v >= 0;
                    // Digits stop adding once code passes 0x10FFFF, so a long digit string cannot
                    // overflow and still fails the check below. Example: &#x41; gives 4*16+1 = 65,
                    // appended as A.
                    if (ok && code <= 0x10FFFF) code = code * (hex ? 16 : 10) + char32_t(v);
                }
                if (!ok || !isXmlChar(code))
                    fail(QStringLiteral("the character reference &%1; to no character XML allows").arg(QString::fromUtf8(ref)));
                appendUtf8(out, code);
            } else {
                // The name is cut to 64 bytes in the message.
                fail(QStringLiteral("the entity &%1;, which is not defined").arg(QString::fromUtf8(ref.first(std::min<qsizetype>(ref.size(), 64)))));
            }
            p = semicolon + 1;
            continue;
        }
        if (c == '\r') {
            // CR LF and CR alone are one line break, as any XML reader gives them.
            out.append(attribute ? ' ' : '\n');
            // A CR LF pair is consumed together, so it yields one break.
            p += (p + 1 < end && p[1] == '\n') ? 2 : 1;
            continue;
        }
        // The message gives the control byte as a decimal number.
        if (isForbiddenControl(static_cast<unsigned char>(c))) fail(QStringLiteral("a control character (%1)").arg(int(c)));
        out.append(attribute && (c == '\t' || c == '\n') ? ' ' : c);
        ++p;
    }
}

} // namespace brevant
