#include "ModelRowWriter.h"

#include "sources/ModelTable.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTime>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace brevant {

// ---------------------------------------------------------------- number formats

namespace {

struct NumberPattern {
    int minIntDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
};

NumberPattern parsePattern(const QString& format) {
    // One pass, nothing allocated: this runs for every price of every model.
    NumberPattern p;
    bool afterDot = false;
    int optionalDecimals = 0;
    for (const QChar c : format) {
        if (c == QLatin1Char('.')) afterDot = true;
        else if (c == QLatin1Char('0')) ++(afterDot ? p.minDecimals : p.minIntDigits);
        else if (c == QLatin1Char('#') && afterDot) ++optionalDecimals;
    }
    p.maxDecimals = p.minDecimals + optionalDecimals;
    return p;
}

} // namespace

namespace {

// The 15 significant decimal digits of a >= 0, rounded half away from zero on its exact
// decimal value, and the decimal exponent of the first one.
void significantDigits(double a, char digits[15], int& exponent) {
    // Sixteen digits, correctly rounded: unless the sixteenth is a 5, it alone decides
    // how the fifteenth rounds, whatever way the sixteenth itself was rounded.
    char buf[48];
    const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 15);
    const char* e = static_cast<const char*>(std::memchr(buf, 'e', size_t(r.ptr - buf)));
    if (r.ec == std::errc() && e && buf[16] != '5') {
        digits[0] = buf[0];
        std::memcpy(digits + 1, buf + 2, 14);
        std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exponent);
        if (buf[16] >= '6') {
            int i = 14;
            for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                digits[0] = '1';
                ++exponent;
            }
        }
        return;
    }
    // A possible tie: the exact conversion, which rounds it away from zero.
    const QByteArray sci = QByteArray::number(a, 'e', 14);
    digits[0] = sci[0];
    std::memcpy(digits + 1, sci.constData() + 2, 14);
    const qsizetype at = sci.indexOf('e');
    exponent = sci.mid(at + 1).toInt();
}

// value in the pattern's form, into out (cleared first).
void formatDot(const NumberPattern& p, double value, std::string& out) {
    out.clear();
    if (!std::isfinite(value)) value = 0;

    // Round on the 15 significant decimal digits of the value, as a person reading the
    // number would: 0.125 → 0.13 although its binary value lies a hair below.
    char sig[15];
    int exponent = 0;
    significantDigits(std::fabs(value), sig, exponent);
    int pointPos = exponent + 1; // digits before the decimal point

    // Put the digits in a frame wide enough for every position we read: leading zeros
    // before a point that falls ahead of them, trailing zeros after.
    const int lead = pointPos < 1 ? 1 - pointPos : 0;
    if (lead) pointPos = 1;
    const int keep = pointPos + p.maxDecimals;
    auto digitAt = [&](int i) -> char {
        if (i < lead) return '0';
        return i - lead < 15 ? sig[i - lead] : '0';
    };
    // The kept digits, one more in front for a carry.
    std::string digits(size_t(keep + 1), '0');
    for (int i = 0; i < keep; ++i) digits[size_t(i + 1)] = digitAt(i);
    if (digitAt(keep) >= '5') {
        int i = keep;
        for (; i >= 1 && digits[size_t(i)] == '9'; --i) digits[size_t(i)] = '0';
        ++digits[size_t(i)];
    }
    int intEnd = pointPos + 1; // digits[0 .. intEnd) are the integer part, carry included
    int firstNonZero = 0;
    while (firstNonZero < intEnd && digits[size_t(firstNonZero)] == '0') ++firstNonZero;
    int decEnd = int(digits.size());
    while (decEnd - intEnd > p.minDecimals && digits[size_t(decEnd - 1)] == '0') --decEnd;
    const int intDigits = intEnd - firstNonZero;
    bool isZero = true;
    for (int i = firstNonZero; i < decEnd && isZero; ++i) isZero = digits[size_t(i)] == '0';

    if (value < 0 && !isZero) out += '-';
    if (intDigits < p.minIntDigits) out.append(size_t(p.minIntDigits - intDigits), '0');
    out.append(digits, size_t(firstNonZero), size_t(intDigits));
    if (decEnd > intEnd) {
        out += '.';
        out.append(digits, size_t(intEnd), size_t(decEnd - intEnd));
    }
}

} // namespace

QString formatFloatDot(const QString& format, double value) {
    std::string out;
    formatDot(parsePattern(format), value, out);
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString padLeft(const QString& text, int width, QChar fill) {
    if (text.size() >= width) return text;
    return QString(width - text.size(), fill) + text;
}

// ---------------------------------------------------------------- literals

namespace {

QString quoted(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    for (QChar c : text) {
        out += c;
        if (c == QLatin1Char('\'')) out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

struct DateTimeParts {
    QDate date;
    QTime time;
};

// The value text is ISO date and time ("2020-03-09T14:05:33.250"); read without any
// time zone so that the literal shows exactly the stored fields.
DateTimeParts readDateTime(const QString& text) {
    DateTimeParts parts;
    const qsizetype t = text.indexOf(QLatin1Char('T'));
    const QString datePart = t < 0 ? text : text.left(t);
    parts.date = QDate::fromString(datePart.trimmed(), Qt::ISODate);
    parts.time = t < 0 ? QTime(0, 0) : QTime::fromString(text.mid(t + 1).trimmed(), Qt::ISODateWithMs);
    if (!parts.date.isValid() || !parts.time.isValid())
        throw ValueConversionError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return parts;
}

} // namespace

QString sqlLiteral(const SqlParam& param) {
    if (!param.value) return QStringLiteral("Null");
    const QString& v = *param.value;
    switch (param.kind) {
    case SqlParamKind::Text:
        return quoted(v);
    case SqlParamKind::FixedText:
        return v.isEmpty() ? QStringLiteral("' '") : quoted(v);
    case SqlParamKind::Number: {
        if (v.isEmpty()) return QStringLiteral("0");
        QString n = v;
        n.replace(QLatin1Char(','), QLatin1Char('.'));
        return n;
    }
    case SqlParamKind::Timestamp: {
        const DateTimeParts dt = readDateTime(v);
        // Seconds are the finest unit kept; the date alone stands for exact midnight.
        if (dt.time.msecsSinceStartOfDay() == 0)
            return QLatin1Char('\'') + dt.date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
        return QLatin1Char('\'') + dt.date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
               dt.time.toString(QStringLiteral("hh.mm.ss")) + QStringLiteral(".000'");
    }
    case SqlParamKind::Date:
        return QLatin1Char('\'') + readDateTime(v).date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
    }
    return QStringLiteral("Null");
}

// ---------------------------------------------------------------- compiled templates

namespace {

bool isTerminator(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char(')') || c == QLatin1Char(',') ||
           c == QLatin1Char(';') || c == QLatin1Char('\r');
}

} // namespace

CompiledTemplate::CompiledTemplate(const QString& text) {
    QString plain;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        if (c != QLatin1Char(':')) {
            plain += c;
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && !isTerminator(text[j]) && text[j] != QLatin1Char(':')) ++j;
        if (j < n && isTerminator(text[j]) && j > i + 1) {
            if (!plain.isEmpty()) m_pieces.push_back({plain, false});
            plain.clear();
            m_pieces.push_back({text.mid(i + 1, j - i - 1), true});
        } else {
            plain += text.mid(i, j - i);
        }
        i = j;
    }
    if (!plain.isEmpty()) m_pieces.push_back({plain, false});
}

// ---------------------------------------------------------------- templates

namespace {

enum class ValueRule {
    Text,        // the field's text
    FixedText,   // the field's text, one blank when empty
    Number,      // the field's number in the column's format
    Integer,     // the field's integer in decimal digits
    Timestamp,   // the field's date and time
    AsSet,       // the field's text, absent when null
    Price,       // number in the column's format when its price group is shown, else 0
    PriceText,   // text when its price group is shown, else empty
    SortKey,     // ITEMSORT or the zero-padded counter
};

struct Column {
    Field field;
    ValueRule rule;
    const char* format; // for numbers
    int group;          // price group 0..3 (price 1, 2, 3, cost) for Price/PriceText
};

constexpr int kNoGroup = -1;

// Template order of the columns of ANT_ART_PAD_FIG.
const Column kColumns[] = {
    {Field::ARTICOLO, ValueRule::Text, nullptr, kNoGroup},
    {Field::ID_ANB_ART_METALLI, ValueRule::Text, nullptr, kNoGroup},
    {Field::TITOLO, ValueRule::Number, "#0.0000", kNoGroup},
    {Field::ID_ANB_ART_COLORI, ValueRule::Text, nullptr, kNoGroup},
    {Field::DESCRIZIONE_ARTICOLO, ValueRule::Text, nullptr, kNoGroup},
    {Field::CODICE_BARRE, ValueRule::FixedText, nullptr, kNoGroup},
    {Field::COMM_ID_ANB_UNITA_MIS, ValueRule::Text, nullptr, kNoGroup},
    {Field::COMM_MISURA_BASE, ValueRule::Number, "#0.0000", kNoGroup},
    {Field::COMM_PESO_LORDO, ValueRule::Number, "#0.000000", kNoGroup},
    {Field::COMM_PREZZO_1, ValueRule::Price, "#0.00##", 0},
    {Field::COMM_PREZZO_2, ValueRule::Price, "#0.00##", 1},
    {Field::COMM_PREZZO_3, ValueRule::Price, "#0.00##", 2},
    {Field::COMM_ID_ANB_MONETE, ValueRule::Text, nullptr, kNoGroup},
    {Field::COMM_UNITA_CALCOLO, ValueRule::Text, nullptr, kNoGroup},
    {Field::DATA_CREAZIONE, ValueRule::Timestamp, nullptr, kNoGroup},
    {Field::PATH_RELATIVA, ValueRule::Text, nullptr, kNoGroup},
    {Field::DESCRIZIONE_METALLO, ValueRule::Text, nullptr, kNoGroup},
    {Field::ID_ANB_ART_FAMIGL, ValueRule::AsSet, nullptr, kNoGroup},
    {Field::ID_ANB_ART_GRUPPI, ValueRule::AsSet, nullptr, kNoGroup},
    {Field::ID_ANB_ART_SOT_GRU, ValueRule::AsSet, nullptr, kNoGroup},
    {Field::ID_ANB_ART_ATTRIB1, ValueRule::AsSet, nullptr, kNoGroup},
    {Field::ID_ANB_ART_ATTRIB2, ValueRule::AsSet, nullptr, kNoGroup},
    {Field::DESCRIZIONE_FAMIGLIA, ValueRule::Text, nullptr, kNoGroup},
    {Field::DESCRIZIONE_GRUPPO, ValueRule::Text, nullptr, kNoGroup},
    {Field::DESCRIZIONE_SOTTOGRUPPO, ValueRule::Text, nullptr, kNoGroup},
    {Field::DESCRIZIONE_ATTRIBUTO1, ValueRule::Text, nullptr, kNoGroup},
    {Field::DESCRIZIONE_ATTRIBUTO2, ValueRule::Text, nullptr, kNoGroup},
    {Field::ID_IMB_CORNICI, ValueRule::Text, nullptr, kNoGroup},
    {Field::DESCRIZIONE_CORNICE, ValueRule::Text, nullptr, kNoGroup},
    {Field::LARGHEZZA_PIXEL, ValueRule::Integer, nullptr, kNoGroup},
    {Field::ALTEZZA_PIXEL, ValueRule::Integer, nullptr, kNoGroup},
    {Field::RISOLUZIONE, ValueRule::Integer, nullptr, kNoGroup},
    {Field::LARGHEZZA, ValueRule::Number, "0.0000", kNoGroup},
    {Field::ALTEZZA, ValueRule::Number, "0.0000", kNoGroup},
    {Field::COSTO, ValueRule::Price, "#0.00##", 3},
    {Field::COEFF_DI_CALO_1, ValueRule::Price, "#0.00##", 0},
    {Field::COEFF_DI_CALO_2, ValueRule::Price, "#0.00##", 1},
    {Field::COEFF_DI_CALO_3, ValueRule::Price, "#0.00##", 2},
    {Field::COEFF_DI_CALO_C, ValueRule::Price, "#0.00##", 3},
    {Field::UNITA_CALCOLO_MANIF_1, ValueRule::PriceText, nullptr, 0},
    {Field::UNITA_CALCOLO_MANIF_2, ValueRule::PriceText, nullptr, 1},
    {Field::UNITA_CALCOLO_MANIF_3, ValueRule::PriceText, nullptr, 2},
    {Field::UNITA_CALCOLO_MANIF_C, ValueRule::PriceText, nullptr, 3},
    {Field::ID_ANB_MONETE_1, ValueRule::PriceText, nullptr, 0},
    {Field::ID_ANB_MONETE_2, ValueRule::PriceText, nullptr, 1},
    {Field::ID_ANB_MONETE_3, ValueRule::PriceText, nullptr, 2},
    {Field::ID_ANB_MONETE_C, ValueRule::PriceText, nullptr, 3},
    {Field::SIMBOLO_1, ValueRule::PriceText, nullptr, 0},
    {Field::SIMBOLO_2, ValueRule::PriceText, nullptr, 1},
    {Field::SIMBOLO_3, ValueRule::PriceText, nullptr, 2},
    {Field::SIMBOLO_C, ValueRule::PriceText, nullptr, 3},
    {Field::ITEMSORT, ValueRule::SortKey, nullptr, kNoGroup},
};
constexpr int kColumnCount = int(sizeof(kColumns) / sizeof(kColumns[0]));
static_assert(kColumnCount == 52);

QString columnName(const Column& c) { return QString::fromLatin1(fieldDef(c.field).name); }

QString joinLines(const QStringList& lines) {
    QString out;
    for (const QString& l : lines) {
        out += l;
        out += QLatin1String("\r\n");
    }
    return out;
}

QString buildInsertTemplate() {
    QStringList lines;
    lines << QString() << QStringLiteral("INSERT INTO ANT_ART_PAD_FIG(");
    for (int i = 0; i < kColumnCount; ++i)
        lines << QStringLiteral("    ") + columnName(kColumns[i]) +
                     (i + 1 < kColumnCount ? QStringLiteral(",") : QStringLiteral(")"));
    lines << QStringLiteral("VALUES (");
    for (int i = 0; i < kColumnCount; ++i)
        lines << QStringLiteral("    :") + columnName(kColumns[i]) +
                     (i + 1 < kColumnCount ? QStringLiteral(",") : QStringLiteral(")"));
    return joinLines(lines);
}

QString buildUpdateTemplate() {
    QStringList lines;
    lines << QStringLiteral("update ANT_ART_PAD_FIG set");
    for (int i = 0; i < kColumnCount; ++i) {
        // The marker's colon stands in the 35th character of the line.
        QString line = QStringLiteral("    ") + columnName(kColumns[i]) + QStringLiteral(" =");
        line = line.leftJustified(34, QLatin1Char(' '));
        line += QLatin1Char(':') + columnName(kColumns[i]);
        if (i + 1 < kColumnCount) line += QLatin1Char(',');
        lines << line;
    }
    lines << QStringLiteral("where")
          << QStringLiteral("  ANT_ART_PAD_FIG.ARTICOLO = :ARTICOLO AND")
          << QStringLiteral("  ANT_ART_PAD_FIG.ID_ANB_ART_METALLI = :ID_ANB_ART_METALLI AND")
          << QStringLiteral("  ANT_ART_PAD_FIG.TITOLO = :TITOLO AND")
          << QStringLiteral("  ANT_ART_PAD_FIG.ID_ANB_ART_COLORI = :ID_ANB_ART_COLORI") << QString();
    return joinLines(lines);
}

bool groupShown(const PriceSwitches& s, int group) {
    switch (group) {
    case 0: return s.price1;
    case 1: return s.price2;
    case 2: return s.price3;
    case 3: return s.cost;
    default: return true;
    }
}

struct CompiledTemplates {
    CompiledTemplate insert{insertTemplateText()};
    CompiledTemplate update{updateTemplateText()};
    QHash<QString, int> columnIndex; // marker name → column position
    CompiledTemplates() {
        for (int i = 0; i < kColumnCount; ++i) columnIndex.insert(columnName(kColumns[i]), i);
    }
};

const CompiledTemplates& compiledTemplates();

} // namespace

const QString& insertTemplateText() {
    static const QString text = buildInsertTemplate();
    return text;
}

const QString& updateTemplateText() {
    static const QString text = buildUpdateTemplate();
    return text;
}

namespace {
const CompiledTemplates& compiledTemplates() {
    static const CompiledTemplates templates;
    return templates;
}
} // namespace

const char* modelLookupStatement() {
    return "select ARTICOLO FROM ANT_ART_PAD_FIG WHERE ARTICOLO = ?1 and ID_ANB_ART_METALLI = ?2 and TITOLO = ?3 and "
           "ID_ANB_ART_COLORI = ?4";
}

const QString& boundTemplateText(bool isUpdate) {
    static const auto build = [](const CompiledTemplate& t) {
        const CompiledTemplates& all = compiledTemplates();
        std::vector<QString> placeholders;
        for (int i = 0; i < kColumnCount; ++i) placeholders.push_back(QStringLiteral("?%1").arg(i + 1));
        return t.expand([&](const QString& name) -> const QString* {
            auto it = all.columnIndex.constFind(name);
            return it == all.columnIndex.constEnd() ? nullptr : &placeholders[size_t(*it)];
        });
    };
    static const QString insert = build(compiledTemplates().insert);
    static const QString update = build(compiledTemplates().update);
    return isUpdate ? update : insert;
}

// ---------------------------------------------------------------- column values

std::span<const Field> modelColumns() {
    static const std::vector<Field> fields = [] {
        std::vector<Field> f;
        for (const Column& c : kColumns) f.push_back(c.field);
        return f;
    }();
    return fields;
}

void writeModelColumns(const ModelRow& row, const PriceSwitches& prices, int& sortCounter, ModelColumnSink& sink) {
    QString scratch; // the text of a field that is not stored as text
    const auto textOf = [&](Field f) -> QStringView {
        if (isTextType(fieldDef(f).type)) return row.textView(f);
        scratch = row.text(f);
        return scratch;
    };
    std::optional<ValueConversionError> failure;
    for (const Column& c : kColumns) {
        switch (c.rule) {
        case ValueRule::Text:
            sink.text(textOf(c.field));
            break;
        case ValueRule::FixedText: {
            const QStringView text = textOf(c.field);
            sink.text(text.isEmpty() ? QStringView(u" ") : text);
            break;
        }
        case ValueRule::Number:
            sink.number(c.format, row.number(c.field));
            break;
        case ValueRule::Integer:
            sink.integer(qint64(row.number(c.field)));
            break;
        case ValueRule::Timestamp:
            if (row.isNull(c.field)) {
                failure.emplace(QStringLiteral("'' is not a valid date and time"));
                sink.null();
                break;
            }
            try {
                sink.timestamp(qint64(row.number(c.field)));
            } catch (const ValueConversionError& e) {
                failure.emplace(e);
                sink.null();
            }
            break;
        case ValueRule::AsSet:
            if (row.isNull(c.field)) sink.null();
            else sink.text(textOf(c.field));
            break;
        case ValueRule::Price:
            sink.number(c.format, groupShown(prices, c.group) ? row.number(c.field) : 0.0);
            break;
        case ValueRule::PriceText:
            sink.text(groupShown(prices, c.group) ? textOf(c.field) : QStringView());
            break;
        case ValueRule::SortKey:
            if (const QStringView own = textOf(c.field); !own.isEmpty()) {
                sink.text(own);
            } else {
                sink.text(padLeft(QString::number(sortCounter), 16, QLatin1Char('0')));
                ++sortCounter;
            }
            break;
        }
    }
    if (failure) throw *failure;
}

// ---------------------------------------------------------------- bound values

namespace {

// The number a formatted literal stands for, as the database reads the literal: a whole
// number when it has no point and fits, else the double nearest to it (infinite beyond
// the largest).
void addLiteralNumber(BoundValues& out, const std::string& literal) {
    const char* begin = literal.data();
    const char* end = begin + literal.size();
    const bool whole = literal.find_first_of(".eE") == std::string::npos;
    if (whole) {
        qint64 v = 0;
        const auto r = std::from_chars(begin, end, v);
        if (r.ec == std::errc() && r.ptr == end) {
            out.addInteger(v);
            return;
        }
    }
    double v = 0;
    const auto r = std::from_chars(begin, end, v);
    if (r.ec == std::errc::result_out_of_range && r.ptr == end) {
        // A value next to the largest double, rounded up to 15 digits.
        out.addReal(literal.front() == '-' ? -HUGE_VAL : HUGE_VAL);
        return;
    }
    out.addReal(v);
}

} // namespace

void ModelRowBinder::number(const char* format, double value) {
    formatDot(parsePattern(QLatin1String(format)), value, m_number);
    addLiteralNumber(m_columns, m_number);
}

void ModelRowBinder::timestamp(qint64 msecs) {
    // The literal shows the local date and time to the second, or the date alone at
    // exact midnight: it depends on the second and on whether the milliseconds are 0.
    // Time-zone offsets are whole seconds, so the second's literal holds for all of it.
    const qint64 second = msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
    const bool wholeSecond = msecs - second * 1000 == 0;
    if (!m_hasCached || second != m_cachedSecond || wholeSecond != m_cachedWholeSecond) {
        const QString text = QDateTime::fromMSecsSinceEpoch(msecs).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
        const QString literal = sqlLiteral({QString(), SqlParamKind::Timestamp, text});
        m_cachedTimestamp = literal.mid(1, literal.size() - 2).toStdString();
        m_cachedSecond = second;
        m_cachedWholeSecond = wholeSecond;
        m_hasCached = true;
    }
    m_columns.addUtf8(m_cachedTimestamp);
}

const BoundValues& ModelRowBinder::columns(const ModelRow& row, int& sortCounter) {
    m_columns.clear();
    m_columns.reserve(kColumnCount, 512);
    writeModelColumns(row, m_prices, sortCounter, *this);
    return m_columns;
}

const BoundValues& ModelRowBinder::key(const ModelRow& row) {
    m_key.clear();
    m_key.addText(row.textView(Field::ARTICOLO));
    m_key.addText(row.textView(Field::ID_ANB_ART_METALLI));
    formatDot(parsePattern(QStringLiteral("0.####")), row.number(Field::TITOLO), m_number);
    addLiteralNumber(m_key, m_number);
    m_key.addText(row.textView(Field::ID_ANB_ART_COLORI));
    return m_key;
}

} // namespace brevant
