#include "ModelRowWriter.h"

#include "sources/ModelTable.h"

#include <QDate>
#include <QHash>
#include <QTime>
#include <charconv>
#include <cmath>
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

QString formatFloatDot(const QString& format, double value) {
    const NumberPattern p = parsePattern(format);
    if (!std::isfinite(value)) value = 0;

    // Round on the 15 significant decimal digits of the value, as a person reading the
    // number would: 0.125 → 0.13 although its binary value lies a hair below.
    // "d.dddddddddddddde±xx" in every locale, a tie rounded away from zero; straight to
    // bytes, as the digits are read as bytes below.
    const QByteArray sciBytes = QByteArray::number(std::fabs(value), 'e', 14);
    const std::string sci(sciBytes.constData(), size_t(sciBytes.size()));
    std::string digits;
    digits += sci[0];
    digits += sci.substr(2, 14);
    const int exponent = std::stoi(sci.substr(sci.find('e') + 1));
    int pointPos = exponent + 1; // digits before the decimal point

    // Put the digits in a frame wide enough for every position we read.
    int lead = 0;
    if (pointPos < 1) {
        lead = 1 - pointPos;
        digits.insert(0, size_t(lead), '0');
        pointPos = 1;
    }
    const int keep = pointPos + p.maxDecimals;
    if (int(digits.size()) < keep + 1) digits.append(size_t(keep + 1 - int(digits.size())), '0');
    const bool roundUp = digits[size_t(keep)] >= '5';
    digits.resize(size_t(keep));
    if (roundUp) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (digits[size_t(i)] == '9') {
                digits[size_t(i)] = '0';
            } else {
                ++digits[size_t(i)];
                break;
            }
        }
        if (i < 0) {
            digits.insert(0, 1, '1');
            ++pointPos;
        }
    }

    std::string intDigits = digits.substr(0, size_t(pointPos));
    std::string decDigits = digits.substr(size_t(pointPos));
    size_t firstNonZero = intDigits.find_first_not_of('0');
    intDigits = firstNonZero == std::string::npos ? std::string() : intDigits.substr(firstNonZero);
    if (int(intDigits.size()) < p.minIntDigits)
        intDigits.insert(0, size_t(p.minIntDigits - int(intDigits.size())), '0');
    while (int(decDigits.size()) > p.minDecimals && decDigits.back() == '0') decDigits.pop_back();

    const bool isZero = intDigits.find_first_not_of('0') == std::string::npos &&
                        decDigits.find_first_not_of('0') == std::string::npos;
    std::string out;
    if (value < 0 && !isZero) out += '-';
    out += intDigits;
    if (!decDigits.empty()) {
        out += '.';
        out += decDigits;
    }
    QString result = QString::fromLatin1(out);
    result.replace(QLatin1Char(','), QLatin1Char('.'));
    return result;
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

// ---------------------------------------------------------------- expansion

namespace {

bool isTerminator(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char(')') || c == QLatin1Char(',') ||
           c == QLatin1Char(';') || c == QLatin1Char('\r');
}

/// A template cut once into plain text and markers. Replacing marker by marker in the
/// text (and never searching an inserted literal again) gives the same result as this
/// single pass, because a marker only counts when a terminator follows its name.
struct CompiledTemplate {
    struct Piece {
        QString text;   // plain text, or the marker's name
        bool isMarker;
    };
    std::vector<Piece> pieces;

    explicit CompiledTemplate(const QString& text) {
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
                if (!plain.isEmpty()) pieces.push_back({plain, false});
                plain.clear();
                pieces.push_back({text.mid(i + 1, j - i - 1), true});
            } else {
                plain += text.mid(i, j - i);
            }
            i = j;
        }
        if (!plain.isEmpty()) pieces.push_back({plain, false});
    }

    /// literalOf(name) gives the literal, or nothing when no entry has that name.
    template <typename LiteralOf>
    QString expand(LiteralOf literalOf) const {
        QString out;
        out.reserve(4096);
        for (const Piece& p : pieces) {
            if (!p.isMarker) {
                out += p.text;
            } else if (const QString* lit = literalOf(p.text)) {
                out += *lit;
            } else {
                out += QLatin1Char(':');
                out += p.text;
            }
        }
        return out;
    }
};

// Quote state at each position, so that the rewrite below never touches a literal,
// even when the first WHERE itself lies inside one.
QString rewriteNullComparisons(const QString& sql) {
    static const QLatin1String eqNull("= null"), neNull("<> null");
    // Nothing to change without either comparison: the common case, found fast.
    if (!sql.contains(eqNull) && !sql.contains(neNull)) return sql;
    if (!sql.contains(QLatin1String("NULL"), Qt::CaseInsensitive)) return sql;
    const qsizetype where = sql.indexOf(QLatin1String("WHERE"), 0, Qt::CaseInsensitive);
    if (where < 0) return sql;
    QString out;
    out.reserve(sql.size() + 16);
    bool inQuote = false;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {
            inQuote = !inQuote; // a doubled apostrophe toggles twice
            out += c;
            ++i;
            continue;
        }
        if (!inQuote && i >= where) {
            if (QStringView(sql).mid(i).startsWith(eqNull)) {
                out += QLatin1String("is null");
                i += eqNull.size();
                continue;
            }
            if (QStringView(sql).mid(i).startsWith(neNull)) {
                out += QLatin1String("is not null");
                i += neNull.size();
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace

QString expandSQLParams(const QString& templateText, const std::vector<SqlParam>& params) {
    QHash<QString, QString> literals; // first entry of each name wins
    for (const SqlParam& p : params)
        if (!literals.contains(p.name)) literals.insert(p.name, sqlLiteral(p));
    const CompiledTemplate compiled(templateText);
    const QString text = compiled.expand([&](const QString& name) -> const QString* {
        auto it = literals.constFind(name);
        return it == literals.constEnd() ? nullptr : &*it;
    });
    return rewriteNullComparisons(text);
}

// ---------------------------------------------------------------- templates

namespace {

enum class ValueRule {
    Text,        // the field's text
    FixedText,   // the field's text, fixed-text kind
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

SqlParamKind kindOf(const Column& c) {
    switch (c.rule) {
    case ValueRule::FixedText: return SqlParamKind::FixedText;
    case ValueRule::Number:
    case ValueRule::Integer:
    case ValueRule::Price: return SqlParamKind::Number;
    case ValueRule::Timestamp: return SqlParamKind::Timestamp;
    default: return SqlParamKind::Text;
    }
}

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

// Values of the 52 columns, in template order.
std::vector<std::optional<QString>> columnValues(const ModelRow& row, const PriceSwitches& prices,
                                                 int& sortCounter) {
    std::vector<std::optional<QString>> values;
    values.reserve(kColumnCount);
    for (const Column& c : kColumns) {
        switch (c.rule) {
        case ValueRule::Text:
        case ValueRule::FixedText:
            values.emplace_back(row.text(c.field));
            break;
        case ValueRule::Number:
            values.emplace_back(formatFloatDot(QLatin1String(c.format), row.number(c.field)));
            break;
        case ValueRule::Integer:
            values.emplace_back(QString::number(qint64(row.number(c.field))));
            break;
        case ValueRule::Timestamp:
            values.emplace_back(row.isNull(c.field)
                                    ? QString()
                                    : row.dateTime(c.field).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")));
            break;
        case ValueRule::AsSet:
            if (row.isNull(c.field)) values.emplace_back(std::nullopt);
            else values.emplace_back(row.text(c.field));
            break;
        case ValueRule::Price:
            values.emplace_back(formatFloatDot(QLatin1String(c.format),
                                               groupShown(prices, c.group) ? row.number(c.field) : 0.0));
            break;
        case ValueRule::PriceText:
            values.emplace_back(groupShown(prices, c.group) ? row.text(c.field) : QString());
            break;
        case ValueRule::SortKey: {
            const QString own = row.text(c.field);
            if (!own.isEmpty()) {
                values.emplace_back(own);
            } else {
                values.emplace_back(padLeft(QString::number(sortCounter), 16, QLatin1Char('0')));
                ++sortCounter;
            }
            break;
        }
        }
    }
    return values;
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

std::vector<SqlParam> modelRowParams(const ModelRow& row, const PriceSwitches& prices, int& sortCounter) {
    // The names are the same for every model: made once, shared by every parameter list.
    static const std::vector<QString> names = [] {
        std::vector<QString> n;
        for (const Column& c : kColumns) n.push_back(columnName(c));
        return n;
    }();
    std::vector<std::optional<QString>> values = columnValues(row, prices, sortCounter);
    std::vector<SqlParam> params;
    params.reserve(values.size());
    for (int i = 0; i < kColumnCount; ++i)
        params.push_back({names[size_t(i)], kindOf(kColumns[i]), std::move(values[size_t(i)])});
    return params;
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

QVariant boundValue(const SqlParam& param) {
    if (!param.value) return QVariant();
    switch (param.kind) {
    case SqlParamKind::Text:
        return *param.value;
    case SqlParamKind::FixedText:
        return param.value->isEmpty() ? QStringLiteral(" ") : *param.value;
    case SqlParamKind::Number: {
        // The database reads "750" as a whole number and "750.0000" as a real one;
        // binding the same kind of value stores the same thing.
        const QString literal = sqlLiteral(param);
        const bool whole = !literal.contains(QLatin1Char('.')) && !literal.contains(QLatin1Char('e'), Qt::CaseInsensitive);
        // The usual literal ("-1234.5") is read straight from its bytes; both readers
        // round correctly, so they agree wherever the quick one reads the whole text.
        if (literal.size() < 40) {
            char bytes[40];
            qsizetype n = 0;
            for (const QChar c : literal) bytes[n++] = c.unicode() < 0x80 ? char(c.unicode()) : '?';
            if (whole) {
                qint64 v = 0;
                const auto r = std::from_chars(bytes, bytes + n, v);
                if (r.ec == std::errc() && r.ptr == bytes + n) return v;
            } else {
                double v = 0;
                const auto r = std::from_chars(bytes, bytes + n, v);
                if (r.ec == std::errc() && r.ptr == bytes + n && std::isfinite(v)) return v;
            }
        }
        bool ok = false;
        if (whole) {
            const qint64 v = literal.toLongLong(&ok);
            if (ok) return v;
        }
        const double real = literal.toDouble(&ok);
        return ok ? QVariant(real) : QVariant(literal);
    }
    case SqlParamKind::Timestamp:
    case SqlParamKind::Date: {
        const QString literal = sqlLiteral(param);
        return literal.mid(1, literal.size() - 2);
    }
    }
    return QVariant();
}

QString buildModelRowSQL(const ModelRow& row, bool isUpdate, const PriceSwitches& prices, int& sortCounter) {
    // The duplicate key markers of the update template take the first entry's literal,
    // so the column parameters alone fill both templates.
    return expandSQLParams(isUpdate ? updateTemplateText() : insertTemplateText(),
                           modelRowParams(row, prices, sortCounter));
}

} // namespace brevant
