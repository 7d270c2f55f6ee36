#pragma once
// The values of one prepared statement's "?N" parameters, in order. Texts are kept as
// UTF-8 back to back in one buffer: a whole row of values costs two allocations, binds
// without another copy, and is cheap to keep for a replay of its transaction.
#include <QStringView>
#include <QtGlobal>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace brevant {

class BoundValues {
public:
    enum class Type : quint8 { Null, Integer, Real, Text };

    void clear() {
        m_slots.clear();
        m_text.clear();
    }
    void reserve(int count, qsizetype textBytes) {
        m_slots.reserve(size_t(count));
        m_text.reserve(size_t(textBytes));
    }

    void addNull() { m_slots.push_back(Slot{Type::Null, {}}); }
    void addInteger(qint64 value) {
        Slot s{Type::Integer, {}};
        s.integer = value;
        m_slots.push_back(s);
    }
    void addReal(double value) {
        Slot s{Type::Real, {}};
        s.real = value;
        m_slots.push_back(s);
    }
    /// Encoded as UTF-8 the way QString::toUtf8 encodes it.
    void addText(QStringView text);
    void addUtf8(std::string_view utf8);

    int size() const { return int(m_slots.size()); }
    Type type(int i) const { return m_slots[size_t(i)].type; }
    qint64 integer(int i) const { return m_slots[size_t(i)].integer; }
    double real(int i) const { return m_slots[size_t(i)].real; }
    std::string_view text(int i) const {
        const Slot& s = m_slots[size_t(i)];
        return std::string_view(m_text).substr(s.span.offset, s.span.length);
    }
    /// About what these values occupy in memory.
    qsizetype bytes() const { return qsizetype(sizeof(*this) + m_slots.capacity() * sizeof(Slot) + m_text.capacity()); }

    friend bool operator==(const BoundValues& a, const BoundValues& b);

private:
    struct Span {
        quint32 offset;
        quint32 length;
    };
    struct Slot {
        Type type;
        union {
            qint64 integer;
            double real;
            Span span;
        };
    };
    std::vector<Slot> m_slots;
    std::string m_text;
};

/// Binds values to the statement's parameters 1, 2, ... in order, the texts without a
/// copy (they must outlive the statement's next reset). Returns SQLite's code of the
/// first failure, or SQLITE_OK.
int bindBoundValues(sqlite3_stmt* statement, const BoundValues& values);

} // namespace brevant
