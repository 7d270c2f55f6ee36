#include "CellNumberFormat.h"


#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace brevant {

namespace {

// A number format code section, or nothing when it uses what is not read as shown.
std::optional<NumberSection> parseSection(QStringView s) {
    NumberSection out;
    out.general = false;
    out.minIntegerDigits = 0;
    bool digitsSeen = false, generalSeen = false, pointSeen = false;
    bool literalAfterDigits = false;   // text between digit placeholders
    int integerZeros = 0;
    QString literal;
    auto flushLiteral = [&] {
        if (literal.isEmpty()) return;
        if (digitsSeen || generalSeen) out.suffix += literal;
        else out.prefix += literal;
        literal.clear();
    };
    bool commaPending = false;   // a comma after an integer digit: grouping, or scaling at the end
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        const char16_t u = c.unicode();
        if (u == u'"') {
            const qsizetype close = s.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? n : close;
            literal += s.mid(i + 1, end - i - 1);
            i = end;
            if (digitsSeen) literalAfterDigits = true;
            continue;
        }
        if (u == u'\\' || u == u'_' || u == u'*') {
            if (i + 1 < n) {
                // \x shows x; _x leaves the room of x (a blank in text); *x fills the
                // cell with x, which text has no room for.
                if (u == u'\\') literal += s[i + 1];
                else if (u == u'_') literal += QLatin1Char(' ');
                ++i;
                if (digitsSeen) literalAfterDigits = true;
            }
            continue;
        }
        if (u == u'[') {
            const qsizetype close = s.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0) return std::nullopt;
            const QStringView inside = s.mid(i + 1, close - i - 1);
            i = close;
            if (inside.startsWith(QLatin1Char('$'))) {
                // [$€-410], [$EUR], [$-410]: the symbol, then the locale, which text needs not.
                const qsizetype dash = inside.indexOf(QLatin1Char('-'), 1);
                literal += inside.mid(1, (dash < 0 ? inside.size() : dash) - 1);
                if (digitsSeen) literalAfterDigits = true;
                continue;
            }
            static const char* const colours[] = {"black", "blue", "cyan", "green", "magenta", "red", "white", "yellow"};
            bool colour = inside.startsWith(QLatin1String("color"), Qt::CaseInsensitive);
            for (const char* name : colours) colour = colour || inside.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
            if (colour) continue;
            return std::nullopt;   // conditions, elapsed times, locales of dates
        }
        if (s.mid(i).startsWith(QLatin1String("General"), Qt::CaseInsensitive)) {
            if (digitsSeen) return std::nullopt;
            flushLiteral();
            generalSeen = true;
            i += 6;
            continue;
        }
        if (u == u'0' || u == u'#' || u == u'?') {
            if (generalSeen || literalAfterDigits) return std::nullopt;
            if (!digitsSeen) flushLiteral();
            else if (!literal.isEmpty()) return std::nullopt;
            digitsSeen = true;
            if (commaPending) {
                if (pointSeen) return std::nullopt;
                out.grouping = true;
                commaPending = false;
            }
            if (pointSeen) {
                ++out.maxDecimals;
                if (u == u'0') out.minDecimals = out.maxDecimals;
            } else if (u == u'0') {
                ++integerZeros;
            } else if (integerZeros > 0) {
                return std::nullopt;   // 0# is no format anyone means
            }
            continue;
        }
        if (u == u'.' && digitsSeen && !pointSeen) {
            if (commaPending) return std::nullopt;
            pointSeen = true;
            continue;
        }
        if (u == u'.' && !digitsSeen && !generalSeen && i + 1 < n &&
            (s[i + 1] == QLatin1Char('0') || s[i + 1] == QLatin1Char('#') || s[i + 1] == QLatin1Char('?'))) {
            // .00: decimals without an integer digit.
            flushLiteral();
            digitsSeen = true;
            pointSeen = true;
            continue;
        }
        if (u == u',' && digitsSeen && !pointSeen) {
            commaPending = true;
            continue;
        }
        if (u == u'%' || u == u'/' || u == u'@') return std::nullopt;
        if ((u == u'E' || u == u'e') && i + 1 < n && (s[i + 1] == QLatin1Char('+') || s[i + 1] == QLatin1Char('-')))
            return std::nullopt;
        // Letters of dates and times, and AM/PM.
        if (QStringView(u"yYmMdDhHsS").contains(c)) return std::nullopt;
        if (s.mid(i).startsWith(QLatin1String("AM/PM"), Qt::CaseInsensitive) ||
            s.mid(i).startsWith(QLatin1String("A/P"), Qt::CaseInsensitive))
            return std::nullopt;
        literal += c;
        if (digitsSeen && !generalSeen) literalAfterDigits = true;
    }
    if (commaPending) return std::nullopt;   // #,##0, : thousands shown as units
    flushLiteral();
    if (generalSeen) {
        out.general = true;
        out.minIntegerDigits = 1;
        return out;
    }
    if (!digitsSeen) {
        // Text only ("-" for zero in an accounting format), or an empty section.
        out.hidden = out.prefix.isEmpty();
        out.maxDecimals = out.minDecimals = 0;
        out.minIntegerDigits = -1;   // no number at all
        return out;
    }
    out.minIntegerDigits = integerZeros;
    return out;
}

// The sections of a format code: split at semicolons outside quotes, brackets and escapes.
std::vector<QStringView> sectionsOf(QStringView code) {
    std::vector<QStringView> out;
    qsizetype start = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('"')) quoted = !quoted;
        else if (quoted) continue;
        else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) ++i;
        else if (c == QLatin1Char('[')) {
            const qsizetype close = code.indexOf(QLatin1Char(']'), i);
            if (close > i) i = close;
        } else if (c == QLatin1Char(';')) {
            out.push_back(code.mid(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(code.mid(start));
    return out;
}

// The decimal digits of a value, in a buffer of their own: a sheet has many numbers.
struct Digits {
    char digits[48];         // most significant first; no sign
    int count = 0;
    int integerLength = 0;   // how many of them stand before the decimal point (may be <= 0)
};

// Rounds to `decimals` places, half away from zero, on the decimal digits.
void roundTo(Digits& d, int decimals) {
    const qint64 keep = qint64(d.integerLength) + decimals;
    if (keep >= d.count) return;
    if (keep < 0 || (keep == 0 && d.digits[0] < '5')) {
        d.digits[0] = '0';
        d.count = 1;
        d.integerLength = 1;
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.count = int(keep);
    if (!up) return;
    int i = d.count - 1;
    for (; i >= 0; --i) {
        if (d.digits[i] == '9') {
            d.digits[i] = '0';
        } else {
            ++d.digits[i];
            break;
        }
    }
    if (i < 0) {
        std::memmove(d.digits + 1, d.digits, size_t(d.count));
        d.digits[0] = '1';
        ++d.count;
        ++d.integerLength;
    }
}

// The digits a spreadsheet shows of a value: 15 significant ones at most, taken from
// the shortest text that reads back as the same double (0.1 + 0.2 shows 0.3).
Digits digitsOf(double absValue) {
    char text[48];
    const auto end = std::to_chars(text, text + sizeof text, absValue, std::chars_format::scientific).ptr;   // d.ddde+x
    Digits d;
    const char* p = text;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.') d.digits[d.count++] = *p;
    // The exponent ends the text, which has no terminating NUL.
    int exponent = 0;
    if (p + 1 < end && p[1] == '+') ++p;
    std::from_chars(p + 1, end, exponent);
    d.integerLength = exponent + 1;
    if (d.count > 15) roundTo(d, 15 - d.integerLength);
    return d;
}

QString renderDigits(Digits d, int minInteger, int minDecimals, int maxDecimals, bool grouping,
                     const RegionalSettings& rs, bool* zero) {
    roundTo(d, maxDecimals);
    const auto digitAt = [&](qint64 pos) { return pos >= 0 && pos < d.count ? d.digits[pos] : '0'; };
    qint64 first = 0;   // the first integer digit shown
    while (first < d.integerLength && digitAt(first) == '0') ++first;
    const qint64 integerDigits = std::max<qint64>(d.integerLength - first, 0);
    int decimals = maxDecimals;
    while (decimals > minDecimals && digitAt(d.integerLength + decimals - 1) == '0') --decimals;
    *zero = integerDigits == 0;
    for (int k = 0; k < decimals && *zero; ++k) *zero = digitAt(d.integerLength + k) == '0';
    const qint64 padding = std::max<qint64>(minInteger - integerDigits, 0);
    const qint64 shown = padding + integerDigits;
    QString out;
    out.reserve(shown + shown / 3 + decimals + 2);
    for (qint64 k = 0; k < shown; ++k) {
        if (grouping && k > 0 && (shown - k) % 3 == 0) out += rs.thousandsSeparator;
        out += QLatin1Char(k < padding ? '0' : digitAt(first + k - padding));
    }
    if (decimals > 0) {
        out += rs.decimalSeparator;
        for (int k = 0; k < decimals; ++k) out += QLatin1Char(digitAt(d.integerLength + k));
    }
    return out;
}

QString renderSection(double absValue, const NumberSection& s, const RegionalSettings& rs, bool* zero) {
    *zero = absValue == 0;
    if (s.hidden) return QString();
    if (s.minIntegerDigits < 0) return s.prefix + s.suffix;
    const Digits digits = digitsOf(absValue);
    QString number;
    if (s.general) {
        // As many decimals as 15 significant digits leave, none for an integer.
        const int integerLength = absValue == 0 ? 1 : digits.integerLength;
        number = renderDigits(digits, 1, 0, std::clamp(15 - integerLength, 0, 30), false, rs, zero);
    } else {
        number = renderDigits(digits, s.minIntegerDigits, s.minDecimals, s.maxDecimals, s.grouping, rs, zero);
    }
    if (s.prefix.isEmpty() && s.suffix.isEmpty()) return number;
    return s.prefix + number + s.suffix;
}

bool holds(CellNumberFormat::When when, double v) {
    using W = CellNumberFormat::When;
    switch (when) {
    case W::Always: return true;
    case W::Positive: return v > 0;
    case W::PositiveOrZero: return v >= 0;
    case W::Negative: return v < 0;
    case W::NegativeOrZero: return v <= 0;
    case W::Zero: return v == 0;
    case W::NotZero: return v != 0;
    }
    return false;
}

} // namespace

CellNumberFormat parseExcelNumberFormat(QStringView code) {
    std::vector<NumberSection> sections;
    for (QStringView text : sectionsOf(code)) {
        const std::optional<NumberSection> s = parseSection(text);
        if (!s) return CellNumberFormat::general();
        sections.push_back(*s);
    }
    CellNumberFormat f;
    using W = CellNumberFormat::When;
    if (sections.size() == 1) {
        f.otherwise = sections[0];
        return f;
    }
    // By sign: positive (and zero without a third section); negative, shown without its
    // sign; zero. A fourth section is for text cells.
    f.sectionsShowSign = true;
    if (sections.size() == 2) {
        f.choices.push_back({W::Negative, sections[1]});
        f.otherwise = sections[0];
    } else {
        f.choices.push_back({W::Positive, sections[0]});
        f.choices.push_back({W::Negative, sections[1]});
        f.otherwise = sections[2];
    }
    return f;
}

QString builtInExcelNumberFormat(int id) {
    switch (id) {
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    default: return QStringLiteral("General");
    }
}

QString formatCellNumber(double value, const CellNumberFormat& format, const RegionalSettings& rs) {
    if (!std::isfinite(value)) return QString();
    const NumberSection* section = &format.otherwise;
    for (const CellNumberFormat::Choice& c : format.choices)
        if (holds(c.when, value)) {
            section = &c.section;
            break;
        }
    bool zero = false;
    const QString text = renderSection(std::fabs(value), *section, rs, &zero);
    if (value < 0 && !format.sectionsShowSign && !zero && !section->hidden) return QLatin1Char('-') + text;
    return text;
}

bool formatGeneralDigits(QByteArrayView digits, const CellNumberFormat& format, const RegionalSettings& rs, QByteArray& out) {
    const NumberSection& s = format.otherwise;
    if (!format.choices.empty() || !s.general || s.hidden || s.minIntegerDigits < 0 || !s.prefix.isEmpty() || !s.suffix.isEmpty())
        return false;
    // -?(0|[1-9][0-9]*)(\.[0-9]*[1-9])?: no sign but a minus, no leading or trailing
    // zeros, no exponent. With at most 15 digits the double holds exactly these digits,
    // and General shows them all.
    const char* p = digits.data();
    const char* const end = p + digits.size();
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    const char* integer = p;
    while (p < end && *p >= '0' && *p <= '9') ++p;
    const qsizetype integerDigits = p - integer;
    if (integerDigits == 0 || (integerDigits > 1 && *integer == '0')) return false;
    const char* point = p;
    qsizetype decimals = 0;
    if (p < end && *p == '.') {
        for (++p; p < end && *p >= '0' && *p <= '9'; ++p) ++decimals;
        if (decimals == 0 || p[-1] == '0') return false;
    }
    if (p != end || integerDigits + decimals > 15) return false;
    if (negative && decimals == 0 && *integer == '0') return false;   // -0
    out.resize(0);
    out.append(digits.data(), point - digits.data());
    if (decimals > 0) {
        const QChar separator = rs.decimalSeparator;
        if (separator.unicode() < 0x80) out.append(char(separator.unicode()));
        else out.append(QString(separator).toUtf8());
        out.append(point + 1, decimals);
    }
    return true;
}

} // namespace brevant
