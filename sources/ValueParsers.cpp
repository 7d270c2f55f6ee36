#include "ValueParsers.h"

#include "core/UserLocale.h"

#include <QLocale>
#include <QVarLengthArray>
#include <charconv>
#include <cmath>

namespace brevant {

bool RegionalSettings::ofLocale(const QString& name, const QString& origin, RegionalSettings* out) {
    // "it_IT.UTF-8@euro": the character set and the variant do not change the numbers.
    const QString bare = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    const QLocale loc(bare);
    // Qt gives the C locale for a name it does not know.
    const bool plain = bare == QLatin1String("C") || bare == QLatin1String("POSIX");
    if (bare.isEmpty() || (loc.language() == QLocale::C && !plain)) return false;
    RegionalSettings rs;
    rs.decimalSeparator = loc.decimalPoint().isEmpty() ? QLatin1Char('.') : loc.decimalPoint().at(0);
    rs.thousandsSeparator = loc.groupSeparator().isEmpty() ? QLatin1Char(',') : loc.groupSeparator().at(0);
    rs.origin = origin.isEmpty() ? name : QStringLiteral("%1 from %2").arg(name, origin);
    *out = rs;
    return true;
}

RegionalSettings RegionalSettings::system() {
    const UserLocale user = findUserLocale(LocaleSources::ofThisProcess());
    RegionalSettings rs;
    if (!user.found()) {
        rs.localeFound = false;
        rs.origin = QStringLiteral("no locale set (LC_ALL, LC_NUMERIC, LANG, locale.conf)");
        return rs;
    }
    // A name Qt does not know reads numbers as the C library would with it: the C locale's.
    if (!ofLocale(user.name, user.origin, &rs))
        rs.origin = QStringLiteral("%1 from %2, a locale unknown here").arg(user.name, user.origin);
    return rs;
}

QString RegionalSettings::describe() const {
    return QStringLiteral("Numbers are read with the decimal separator \"%1\" and the thousands separator \"%2\" (%3)")
        .arg(decimalSeparator)
        .arg(thousandsSeparator)
        .arg(origin);
}

namespace {

// Accepts only sign, digits, one decimal separator and an exponent, and reads them
// with std::from_chars, which knows no locale: the C library's decimal point follows
// LC_NUMERIC, which QApplication sets from the environment, and would stop at the full
// stop this function puts in place of the user's separator. Works on a view and a
// buffer on the stack: a CSV load parses several numbers per row, and an allocation
// per number costs more than the number.
bool parseRegionalNumber(QStringView input, QChar decimalSeparator, double* value) {
    const QStringView text = input.trimmed();
    QVarLengthArray<char, 64> c;
    qsizetype i = 0;
    // from_chars takes no plus sign.
    if (i < text.size() && text[i] == QLatin1Char('+')) ++i;
    else if (i < text.size() && text[i] == QLatin1Char('-')) c.append(char(text[i++].unicode()));
    int digits = 0;
    bool sep = false;
    for (; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch.isDigit() && ch.unicode() < 128) { c.append(char(ch.unicode())); ++digits; }
        else if (ch == decimalSeparator && !sep) { c.append('.'); sep = true; }
        else break;
    }
    if (digits == 0) return false;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        c.append('e');
        ++i;
        if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
            negativeExponent = text[i] == QLatin1Char('-');
            c.append(char(text[i++].unicode()));
        }
        int expDigits = 0;
        for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i, ++expDigits) c.append(char(text[i].unicode()));
        if (expDigits == 0) return false;
    }
    if (i != text.size()) return false;
    double v = 0;
    const auto [end, ec] = std::from_chars(c.data(), c.data() + c.size(), v, std::chars_format::general);
    if (ec == std::errc::result_out_of_range && negativeExponent) v = 0;   // too small: 0, as strtod gave
    else if (ec != std::errc() || end != c.data() + c.size()) return false;
    if (!std::isfinite(v)) return false;
    *value = v;
    return true;
}

} // namespace

bool RegionalSettings::toDouble(const QString& input, double* value) const {
    return parseRegionalNumber(input, decimalSeparator, value);
}

double parseDecimalText(const QString& text, const RegionalSettings& rs) {
    if (text.isEmpty()) return 0;
    QString kept;
    for (QChar c : text)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',') || c == QLatin1Char('.'))
            kept.append(c);
    if (kept.size() > 1 && (kept[0] == QLatin1Char(',') || kept[0] == QLatin1Char('.'))) kept.remove(0, 1);
    kept.replace(QLatin1Char('.'), rs.decimalSeparator);
    kept.replace(QLatin1Char(','), rs.decimalSeparator);
    double v = 0;
    return rs.toDouble(kept, &v) ? v : 0;
}

PriceCurrency parsePriceCurrency(const QString& text, const RegionalSettings& rs) {
    QVarLengthArray<QChar, 64> number;
    QString currency;
    currency.reserve(text.size());
    for (QChar c : text) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',') || c == QLatin1Char('.')) {
            if (c != rs.thousandsSeparator) number.append(c);
        } else {
            currency.append(c);
        }
    }
    PriceCurrency p;
    double v = 0;
    p.value = parseRegionalNumber(QStringView(number.constData(), number.size()), rs.decimalSeparator, &v) ? v : 0;
    // Blanks and control characters only: a no-break space is part of the text.
    qsizetype b = 0, e = currency.size();
    while (b < e && currency[b].unicode() <= 0x20) ++b;
    while (e > b && currency[e - 1].unicode() <= 0x20) --e;
    p.currency = currency.mid(b, e - b);
    return p;
}

double parseTitleFineness(const QString& text, const RegionalSettings& rs) {
    const QString upper = text.toUpper();
    if (upper.contains(QLatin1String("CT")) || upper.contains(QLatin1String("KT"))) {
        QString rest = upper;
        rest.remove(QLatin1String("CT"));
        rest.remove(QLatin1String("KT"));
        double carats = 0;
        if (!rs.toDouble(rest, &carats)) carats = 0;
        struct { double ct; double thousandths; } static const table[] = {
            {8, 333}, {9, 375}, {10, 417}, {12, 500}, {14, 585}, {18, 750},
            {19, 800}, {21, 875}, {22, 916}, {24, 1000}};
        for (const auto& e : table)
            if (carats == e.ct) return e.thousandths;
        // Carats so large that their thousandths overflow are no more readable than
        // a number that overflows itself.
        const double thousandths = carats * 1000.0 / 24.0;
        return std::isfinite(thousandths) ? thousandths : 0;
    }
    double v = 0;
    return rs.toDouble(text, &v) ? v : 0;
}

namespace {

struct CurrencySymbol {
    const char* code;
    char16_t symbol;
    bool inCatalogue; ///< the tablet app shows it
};
constexpr CurrencySymbol kCurrencySymbols[] = {
    {"EUR", u'\u20AC', true},
    {"USD", u'$', true},
    {"GBP", u'\u00A3', false},
};

const CurrencySymbol* currencyOf(const QString& code) {
    for (const CurrencySymbol& c : kCurrencySymbols)
        if (code == QLatin1String(c.code)) return &c;
    return nullptr;
}

} // namespace

QString currencySymbolOf(const QString& id) {
    const CurrencySymbol* c = currencyOf(id);
    return c ? QString(QChar(c->symbol)) : id;
}

QString catalogueCurrencySymbol(const QString& code) {
    const QString upper = code.toUpper();
    const CurrencySymbol* c = currencyOf(upper.isEmpty() ? QStringLiteral("EUR") : upper);
    return c && c->inCatalogue ? QString(QChar(c->symbol)) : code;
}

} // namespace brevant
