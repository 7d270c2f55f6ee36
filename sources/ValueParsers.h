#pragma once
#include <QChar>
#include <QString>

namespace brevant {

/// The user's regional number separators. Injected so that parsing can be tested
/// under a comma locale and a full-stop locale alike.
struct RegionalSettings {
    QChar decimalSeparator = QLatin1Char('.');
    QChar thousandsSeparator = QLatin1Char(',');
    /// The locale they are those of and where it was found, for the run log
    /// ("it_IT.UTF-8 from LANG"); empty for settings made up in code.
    QString origin;
    /// False for system() when no locale is set anywhere.
    bool localeFound = true;

    /// The separators of the user's locale, as findUserLocale finds it for this process
    /// (the environment, then the locale settings files), so that a run without a
    /// desktop session reads numbers as the desktop does. The C locale's full stop when
    /// none is found (localeFound false).
    static RegionalSettings system();
    /// The separators of the locale named so ("it_IT.UTF-8", "de_DE@euro", "C"); false
    /// when it names no locale Qt knows. origin says where the name came from.
    static bool ofLocale(const QString& name, const QString& origin, RegionalSettings* out);
    static RegionalSettings comma() { return {QLatin1Char(','), QLatin1Char('.'), {}, true}; }
    static RegionalSettings fullStop() { return {QLatin1Char('.'), QLatin1Char(','), {}, true}; }

    /// The run-log line that says which separators numbers are read with, and whose.
    QString describe() const;
    /// What a CSV export of this user's locale puts between fields: a semicolon where
    /// the decimal separator is a comma, else a comma.
    QChar listSeparator() const {
        return decimalSeparator == QLatin1Char(',') ? QLatin1Char(';') : QLatin1Char(',');
    }

    /// Converts text as a decimal number with these separators: optional sign, digits,
    /// at most one decimal separator, an optional exponent; blanks around it are
    /// ignored. Thousands separators are not accepted (as the system's own conversion).
    /// Returns false when the text is not such a number.
    bool toDouble(const QString& text, double* value) const;
};

double parseDecimalText(const QString& text, const RegionalSettings& rs);

struct PriceCurrency {
    double value = 0;
    QString currency;
};
PriceCurrency parsePriceCurrency(const QString& text, const RegionalSettings& rs);

double parseTitleFineness(const QString& text, const RegionalSettings& rs);

/// Two rules over one table of currency symbols (EUR "€", USD "$", GBP "£"):

/// The model rows' rule: the code as the source wrote it, letter case included, and any
/// code the table lacks unchanged: "EUR" → "€", "USD" → "$", "GBP" → "£".
QString currencySymbolOf(const QString& currencyId);

/// The catalogue's rule, for the tablet app, which shows "€" and "$" only: the code
/// compared in upper case, no code at all is the euro, and any other code, GBP
/// included, unchanged: "", "EUR", "eur" → "€"; "USD", "usd" → "$"; "GBP" → "GBP".
QString catalogueCurrencySymbol(const QString& code);

} // namespace brevant
