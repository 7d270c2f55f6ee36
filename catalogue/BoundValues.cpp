/*
 * Appends parameter values to a BoundValues row, compares two rows value by value, and binds a row
 * to a prepared SQLite statement. All texts share one byte buffer, and each text slot records only
 * an offset and length into it. addText copies pure-ASCII text byte for byte and sends any other
 * text through UTF-8 conversion to addUtf8. bindBoundValues hands SQLite pointers into that
 * buffer, so the row must stay unchanged until the statement is reset.
 */
#include "BoundValues.h"

#include <QByteArray>
#include <sqlite3.h>
#include <cstring>
#include <stdexcept>

namespace brevant {

void BoundValues::addUtf8(std::string_view utf8) {
    // The database takes a text's length as an int; a longer one could never be bound.
    if (utf8.size() > size_t(0x7fffffff) || m_text.size() > size_t(0xffffffffu) - utf8.size())
        throw std::length_error("text value too long");
    // The second limit keeps offset plus length within quint32, which is what Span holds; the
    // offset is the buffer size before the append, so texts of 3 and then 5 bytes get spans (0,3)
    // and (3,5).
    Slot s{Type::Text, {}};
    s.span = Span{quint32(m_text.size()), quint32(utf8.size())};
    m_text.append(utf8);
    m_slots.push_back(s);
}

void BoundValues::addText(QStringView text) {
    // Almost every value is plain ASCII: copied as it is, without a conversion buffer.
    const qsizetype n = text.size();
    const char16_t* chars = text.utf16();
    qsizetype i = 0;
    while (i < n && chars[i] < 0x80) ++i;
    // i reaches n only when every UTF-16 unit is below 0x80; a single non-ASCII character anywhere
    // sends the whole text through toUtf8.
    if (i == n) {
        const size_t start = m_text.size();
        if (size_t(n) > size_t(0x7fffffff) || start > size_t(0xffffffffu) - size_t(n))
            throw std::length_error("text value too long");
        m_text.resize(start + size_t(n));
        char* out = m_text.data() + start;
        // Narrowing each unit to one char gives exactly its UTF-8 byte, because all of them are
        // ASCII here.
        for (qsizetype k = 0; k < n; ++k) out[k] = char(chars[k]);
        Slot s{Type::Text, {}};
        s.span = Span{quint32(start), quint32(n)};
        m_slots.push_back(s);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    addUtf8(std::string_view(utf8.constData(), size_t(utf8.size())));
}

// Texts are compared by their bytes, not by their offsets, so equal values at different places in
// the buffers still compare equal.
bool operator==(const BoundValues& a, const BoundValues& b) {
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a.type(i) != b.type(i)) return false;
        switch (a.type(i)) {
        case BoundValues::Type::Null: break;
        case BoundValues::Type::Integer:
            if (a.integer(i) != b.integer(i)) return false;
            break;
        case BoundValues::Type::Real:
            // Bit for bit: -0.0 and 0.0 are stored differently.
            if (std::memcmp(&a.m_slots[size_t(i)].real, &b.m_slots[size_t(i)].real, sizeof(double)) != 0) return false;
            break;
        case BoundValues::Type::Text:
            if (a.text(i) != b.text(i)) return false;
            break;
        }
    }
    return true;
}

int bindBoundValues(sqlite3_stmt* st, const BoundValues& values) {
    for (int i = 0; i < values.size(); ++i) {
        int rc = SQLITE_OK;
        switch (values.type(i)) {
        // SQLite numbers parameters from 1, so slot i binds to ?(i+1).
        case BoundValues::Type::Null: rc = sqlite3_bind_null(st, i + 1); break;
        case BoundValues::Type::Integer: rc = sqlite3_bind_int64(st, i + 1, values.integer(i)); break;
        case BoundValues::Type::Real: rc = sqlite3_bind_double(st, i + 1, values.real(i)); break;
        case BoundValues::Type::Text: {
            const std::string_view text = values.text(i);
            rc = sqlite3_bind_text(st, i + 1, text.data(), int(text.size()), SQLITE_STATIC);
            break;
        }
        }
        // Binding stops at the first failure and leaves the parameters bound so far in place.
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

} // namespace brevant
