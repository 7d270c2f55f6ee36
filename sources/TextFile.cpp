#include "TextFile.h"

#include "core/Feedback.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <unicode/ucnv.h>

#include <climits>
#include <cstring>
#include <type_traits>

namespace brevant {

QString ansiCodePageName() { return QStringLiteral("windows-1252"); }

namespace {

// Where lineViews() would cut, over any sequence of 8- or 16-bit units.
template <typename Unit>
std::vector<std::pair<qsizetype, qsizetype>> lineSpans(const Unit* d, qsizetype begin, qsizetype n) {
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    qsizetype start = begin;
    for (qsizetype i = begin; i < n; ++i) {
        const Unit c = d[i];
        // Nearly every unit is above CR: one test for those.
        if (static_cast<std::make_unsigned_t<Unit>>(c) > u'\r') continue;
        if (c == Unit('\r') || c == Unit('\n')) {
            spans.emplace_back(start, i - start);
            if (c == Unit('\r') && i + 1 < n && d[i + 1] == Unit('\n')) ++i;
            start = i + 1;
        }
    }
    if (start < n) spans.emplace_back(start, n - start);
    return spans;
}

bool startsWithUtf8Bom(const QByteArray& bytes) { return bytes.startsWith("\xEF\xBB\xBF"); }

} // namespace

QString decodeAnsi(QByteArrayView bytes) {
    const qsizetype size = bytes.size();
    // ICU counts in 32 bits; a file beyond that is not a CSV anyone exports.
    if (size <= 0 || size > qsizetype(INT32_MAX) - 1) return QString::fromLatin1(bytes);
    // One converter per thread, kept: a file may have thousands of lines to decode so.
    struct Converter {
        UConverter* conv = nullptr;
        ~Converter() { if (conv) ucnv_close(conv); }
    };
    static thread_local Converter cached;
    UErrorCode status = U_ZERO_ERROR;
    if (!cached.conv) {
        cached.conv = ucnv_open(ansiCodePageName().toLatin1().constData(), &status);
        if (U_FAILURE(status)) {
            cached.conv = nullptr;
            return QString::fromLatin1(bytes);
        }
    }
    ucnv_resetToUnicode(cached.conv);
    QString out(size, Qt::Uninitialized);
    const int32_t n = ucnv_toUChars(cached.conv, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                                    bytes.data(), int32_t(size), &status);
    if (U_FAILURE(status)) return QString::fromLatin1(bytes);
    out.truncate(n);
    return out;
}

namespace {

// QString::fromUtf8 drops a byte-order mark at the start of what it is given. Inside a
// file (two exports joined into one) the mark is a character of the text, as it is
// when the whole text is decoded at once, so it is kept as U+FEFF.
QString fromUtf8KeepingMarks(const char* bytes, qsizetype length) {
    qsizetype skip = 0;
    while (skip + 3 <= length && std::memcmp(bytes + skip, "\xEF\xBB\xBF", 3) == 0) skip += 3;
    if (skip == 0) return QString::fromUtf8(bytes, length);
    return QString(skip / 3, QChar(0xFEFF)) + QString::fromUtf8(bytes + skip, length - skip);
}

// UTF-8, except that each line that is not valid UTF-8 is read in the 8-bit code page.
// Line breaks are the same bytes in both, and in valid UTF-8 a line break byte is never
// part of another character, so cutting the bytes at line breaks first is safe.
QString decodeUtf8ByLine(QByteArrayView bytes, qsizetype* ansiLines) {
    if (bytes.isValidUtf8()) return QString::fromUtf8(bytes);
    QString out;
    out.reserve(bytes.size());
    qsizetype count = 0;
    qsizetype end = 0;
    for (const auto& [start, length] : lineSpans(bytes.data(), 0, bytes.size())) {
        out.append(QLatin1StringView(bytes.data() + end, start - end));   // the break before the line
        const QByteArrayView line = bytes.sliced(start, length);
        if (line.isValidUtf8()) {
            out.append(fromUtf8KeepingMarks(line.data(), line.size()));
        } else {
            out.append(decodeAnsi(line));
            ++count;
        }
        end = start + length;
    }
    out.append(QLatin1StringView(bytes.data() + end, bytes.size() - end));
    if (ansiLines) *ansiLines = count;
    return out;
}

} // namespace

QString decodeText(const QByteArray& bytes, TextDecoding decoding, qsizetype* ansiLines) {
    if (ansiLines) *ansiLines = 0;
    const auto starts = [&](std::initializer_list<unsigned char> bom) {
        if (bytes.size() < qsizetype(bom.size())) return false;
        qsizetype i = 0;
        for (unsigned char b : bom)
            if (static_cast<unsigned char>(bytes[i++]) != b) return false;
        return true;
    };
    if (starts({0xEF, 0xBB, 0xBF})) return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (decoding == TextDecoding::Utf8) return decodeUtf8ByLine(bytes, ansiLines);
    if (starts({0xFF, 0xFE})) {
        QStringDecoder d(QStringConverter::Utf16LE);
        return d(bytes.mid(2));
    }
    if (starts({0xFE, 0xFF})) {
        QStringDecoder d(QStringConverter::Utf16BE);
        return d(bytes.mid(2));
    }
    return decodeAnsi(bytes);
}

std::vector<QStringView> lineViews(QStringView text) {
    std::vector<QStringView> lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    const QChar* d = text.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = d[i].unicode();
        if (c == u'\r' || c == u'\n') {
            lines.push_back(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < n && d[i + 1].unicode() == u'\n') ++i;
            start = i + 1;
        }
    }
    if (start < n) lines.push_back(text.mid(start));
    return lines;
}

QStringList splitLines(const QString& text) {
    QStringList lines;
    for (QStringView v : lineViews(text)) lines.append(v.toString());
    return lines;
}

QByteArray readFileBytes(const QString& path) {
    QFileInfo info(path);
    if (info.isDir()) throw UserError(QStringLiteral("Cannot open file \"%1\". Is a directory").arg(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString()));
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw UserError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, f.errorString()));
    return bytes;
}

QString readTextFile(const QString& path, TextDecoding decoding) {
    return decodeText(readFileBytes(path), decoding);
}

TextLines::TextLines(QByteArray bytes, TextDecoding decoding) : m_bytes(std::move(bytes)) {
    const bool bom = startsWithUtf8Bom(m_bytes);
    // In UTF-8 a line break byte is always a line break character and never part of
    // another character, so the bytes can be cut into lines before decoding.
    m_byLine = bom || decoding == TextDecoding::Utf8;
    if (m_byLine) {
        // The whole-text decoder drops one more mark right after the first.
        qsizetype begin = bom ? 3 : 0;
        if (bom && m_bytes.size() >= 6 && std::memcmp(m_bytes.constData() + 3, "\xEF\xBB\xBF", 3) == 0) begin = 6;
        m_spans = lineSpans(m_bytes.constData(), begin, m_bytes.size());
        // One pass over the whole file settles the usual case, valid UTF-8; only a
        // file that fails it is checked line by line.
        if (!bom && !QByteArrayView(m_bytes).isValidUtf8()) {
            m_ansi.resize(m_spans.size());
            for (size_t i = 0; i < m_spans.size(); ++i) {
                const auto [start, length] = m_spans[i];
                if (!QByteArrayView(m_bytes).sliced(start, length).isValidUtf8()) {
                    m_ansi[i] = true;
                    ++m_ansiLineCount;
                }
            }
        }
    } else {
        m_text = decodeText(m_bytes, decoding);
        m_bytes = QByteArray();
        m_spans = lineSpans(reinterpret_cast<const char16_t*>(m_text.utf16()), 0, m_text.size());
    }
}

TextLines::TextLines(QByteArray utf8, std::vector<std::pair<qsizetype, qsizetype>> spans)
    : m_bytes(std::move(utf8)), m_byLine(true), m_spans(std::move(spans)) {}

QStringView TextLines::line(qsizetype i, QString& scratch) const {
    const auto [start, length] = m_spans[size_t(i)];
    if (!m_byLine) return QStringView(m_text).mid(start, length);
    const char* bytes = m_bytes.constData() + start;
    if (!m_ansi.empty() && m_ansi[size_t(i)]) {
        scratch = decodeAnsi(QByteArrayView(bytes, length));
        return scratch;
    }
    scratch = fromUtf8KeepingMarks(bytes, length);
    return scratch;
}

QStringList readTextLines(const QString& path, TextDecoding decoding) {
    return splitLines(readTextFile(path, decoding));
}

QByteArray encodeSystem(const QString& text) {
    QStringEncoder e(QStringConverter::System);
    return e(text);
}

} // namespace brevant
