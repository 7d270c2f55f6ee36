// The number parsers under a comma locale and a full-stop locale.
#include "sources/ValueParsers.h"

#include <gtest/gtest.h>

using namespace brevant;

namespace {

// Picks one of the two fixed settings, so each case table can stay plain data.
enum class Locale { Comma, FullStop };

RegionalSettings settings(Locale l) {
    return l == Locale::Comma ? RegionalSettings::comma() : RegionalSettings::fullStop();
}

const char* name(Locale l) { return l == Locale::Comma ? "comma" : "full stop"; }

struct NumberCase {
    Locale locale;
    const char* text;
    double expected;
};

// Either separator is read as decimal under both locales, and the digits are found after leading
// letters, as in "gr.3,5". A separator with no digit before it is dropped, so ".5" gives 5. A
// minus sign is ignored, so "-5" gives 5. Two different separators, as in "1.250,5", give 0. Under
// full stop "1,250" is 1.25, not one thousand.
TEST(ParseDecimalText, ReadsDigitsAndEitherSeparator) {
    const NumberCase cases[] = {
        {Locale::Comma, "3,5 gr", 3.5},
        {Locale::Comma, "3.5 gr", 3.5},
        {Locale::Comma, "gr.3,5", 3.5},
        {Locale::Comma, ".5", 5},
        {Locale::Comma, "1.250,5", 0},
        {Locale::Comma, "-5", 5},
        {Locale::Comma, "grammi", 0},
        {Locale::Comma, "", 0},
        {Locale::Comma, ",", 0},
        {Locale::Comma, "12", 12},
        {Locale::FullStop, "3,5 gr", 3.5},
        {Locale::FullStop, "3.5 gr", 3.5},
        {Locale::FullStop, "gr.3,5", 3.5},
        {Locale::FullStop, ".5", 5},
        {Locale::FullStop, "1.250,5", 0},
        {Locale::FullStop, "1,250", 1.25},
        {Locale::FullStop, "-5", 5},
        {Locale::FullStop, "kg", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(parseDecimalText(QString::fromUtf8(c.text), settings(c.locale)), c.expected)
            << c.text << " under " << name(c.locale);
}

struct PriceCase {
    Locale locale;
    const char* text;
    double value;
    const char* currency;
};

// The amount is read with the locale's thousands separator, so "12.50 EUR" under comma is 1250.
// Under full stop "12,50" is 1250 the same way. Whatever is not the number becomes the currency:
// "-12 EUR" gives 12 and "- EUR". A blank inside digits joins them, as in "12 500" giving 12500. A
// no-break space is kept in the currency.
TEST(ParsePriceCurrency, SplitsAmountAndCurrency) {
    const PriceCase cases[] = {
        {Locale::Comma, "1.234,50 EUR", 1234.5, "EUR"},
        {Locale::Comma, "EUR 12,50", 12.5, "EUR"},
        {Locale::Comma, "12.50 EUR", 1250, "EUR"},
        {Locale::Comma, "12,50", 12.5, ""},
        {Locale::Comma, "-12 EUR", 12, "- EUR"},
        {Locale::Comma, "1,2,3 EUR", 0, "EUR"},
        {Locale::Comma, "EUR", 0, "EUR"},
        {Locale::Comma, "", 0, ""},
        {Locale::Comma, "5 EURO", 5, "EURO"},
        {Locale::Comma, "12 500 EUR", 12500, "EUR"},
        {Locale::Comma, "7\xC2\xA0" "CHF", 7, "\xC2\xA0" "CHF"},   // a no-break space is not a blank
        {Locale::FullStop, "1,234.50 USD", 1234.5, "USD"},
        {Locale::FullStop, "12,50 EUR", 1250, "EUR"},
        {Locale::FullStop, "USD 7.25", 7.25, "USD"},
    };
    for (const auto& c : cases) {
        const PriceCurrency p = parsePriceCurrency(QString::fromUtf8(c.text), settings(c.locale));
        EXPECT_DOUBLE_EQ(p.value, c.value) << c.text << " under " << name(c.locale);
        EXPECT_EQ(p.currency, QString::fromUtf8(c.currency)) << c.text << " under " << name(c.locale);
    }
}

// A carat count with KT or CT, in any case and with an optional blank, becomes thousandths. The
// usual carats map to fixed rounded values, for example 14 to 585 and 22 to 916. Others are exact
// k*1000/24, so 20KT gives about 833.33. A bare number is returned as read: "750" stays 750 and
// "0,750" stays 0.75.
TEST(ParseTitleFineness, MapsCaratsToThousandths) {
    const NumberCase cases[] = {
        {Locale::Comma, "18KT", 750},
        {Locale::Comma, "18kt", 750},
        {Locale::Comma, "18CT", 750},
        {Locale::Comma, "18 KT", 750},
        {Locale::Comma, "8KT", 333},
        {Locale::Comma, "9KT", 375},
        {Locale::Comma, "10KT", 417},
        {Locale::Comma, "12KT", 500},
        {Locale::Comma, "14KT", 585},
        {Locale::Comma, "19KT", 800},
        {Locale::Comma, "21KT", 875},
        {Locale::Comma, "22KT", 916},
        {Locale::Comma, "24KT", 1000},
        {Locale::Comma, "20KT", 20 * 1000.0 / 24},
        {Locale::Comma, "KT", 0},
        {Locale::Comma, "750", 750},
        {Locale::Comma, "0,750", 0.75},
        {Locale::Comma, "oro", 0},
        {Locale::FullStop, "0.750", 0.75},
        {Locale::FullStop, "0,750", 0},
        {Locale::FullStop, "18.5KT", 18.5 * 1000 / 24},
        {Locale::FullStop, "1e308KT", 0}, // thousandths beyond any number: not readable
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(parseTitleFineness(QString::fromUtf8(c.text), settings(c.locale)), c.expected)
            << c.text << " under " << name(c.locale);
}

// Only those three exact upper-case ids get a symbol; anything else, including lower case or the
// empty text, comes back unchanged.
TEST(CurrencySymbolOf, KnowsThreeIdsExactly) {
    const std::pair<const char*, const char*> cases[] = {
        {"EUR", "\xE2\x82\xAC"}, {"USD", "$"}, {"GBP", "\xC2\xA3"},
        {"eur", "eur"}, {"CHF", "CHF"}, {"", ""}, {"EURO", "EURO"},
    };
    for (const auto& [id, symbol] : cases)
        EXPECT_EQ(currencySymbolOf(QString::fromUtf8(id)), QString::fromUtf8(symbol)) << id;
}

// Only the decimal separator is accepted, never the thousands one, so "12.5" under comma fails.
// Blanks around the number, a sign and an exponent are fine. Underflow such as 1e-999 succeeds as
// 0, while overflow such as 1e999 fails.
TEST(RegionalSettings, ConvertsWithOneDecimalSeparatorOnly) {
    struct Case {
        Locale locale;
        const char* text;
        bool ok;
        double value;
    } const cases[] = {
        {Locale::Comma, "12,5", true, 12.5},
        {Locale::Comma, " 12,5 ", true, 12.5},
        {Locale::Comma, "12.5", false, 0},
        {Locale::Comma, "-3", true, -3},
        {Locale::Comma, "+2,5", true, 2.5},
        {Locale::Comma, "1e-999", true, 0},
        {Locale::Comma, "1e3", true, 1000},
        {Locale::Comma, "1,2,3", false, 0},
        {Locale::Comma, "", false, 0},
        {Locale::Comma, "abc", false, 0},
        {Locale::FullStop, "12.5", true, 12.5},
        {Locale::FullStop, "12,5", false, 0},
        {Locale::FullStop, "1e999", false, 0},
    };
    for (const auto& c : cases) {
        double v = 0;
        EXPECT_EQ(settings(c.locale).toDouble(QString::fromUtf8(c.text), &v), c.ok) << c.text;
        // The value is compared only on success; on failure the test puts no rule on what v holds.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

// The separators of the locale the tests run under (C.UTF-8 and it_IT.UTF-8 in the test
// command): the C library reads numbers with that locale's decimal point too, which
// must not matter.
TEST(RegionalSettings, TheSystemSeparatorsReadTheUsersNumbers) {
    // The run's locale varies, so the input is built from its own separator. The literals "3,5"
    // and "1.25" must read the same under any locale, because parseDecimalText takes either
    // separator.
    const RegionalSettings rs = RegionalSettings::system();
    double v = 0;
    EXPECT_TRUE(rs.toDouble(QStringLiteral("3") + rs.decimalSeparator + QStringLiteral("5"), &v));
    EXPECT_EQ(v, 3.5);
    EXPECT_EQ(parseDecimalText(QStringLiteral("3,5 gr"), rs), 3.5);
    EXPECT_EQ(parseDecimalText(QStringLiteral("1.25"), rs), 1.25);
    // Built with the system separator and no thousands group, so the amount is 12.5 under either
    // locale.
    EXPECT_EQ(parsePriceCurrency(QStringLiteral("EUR 12") + rs.decimalSeparator + QStringLiteral("50"), rs).value, 12.5);
}

// The separators of a locale by the name the environment or a locale.conf gives; the
// character set and the variant of the name do not change them.
TEST(RegionalSettings, OfALocaleByItsName) {
    // A charset suffix such as .UTF-8 or a variant such as @euro does not affect the result.
    // Unknown names and the empty name return false.
    const struct {
        const char* name;
        bool known;
        char decimal;
        char thousands;
    } cases[] = {
        {"it_IT.UTF-8", true, ',', '.'}, {"de_DE@euro", true, ',', '.'}, {"en_US.UTF-8", true, '.', ','},
        {"C.UTF-8", true, '.', ','},     {"POSIX", true, '.', ','},      {"xx_YY.UTF-8", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        RegionalSettings rs = RegionalSettings::fullStop();
        // The second argument names where the locale came from; describe() shows it as "(name from
        // LANG)".
        EXPECT_EQ(RegionalSettings::ofLocale(QLatin1String(c.name), QStringLiteral("LANG"), &rs), c.known) << c.name;
        if (!c.known) continue;
        EXPECT_EQ(rs.decimalSeparator, QLatin1Char(c.decimal)) << c.name;
        EXPECT_EQ(rs.thousandsSeparator, QLatin1Char(c.thousands)) << c.name;
        EXPECT_EQ(rs.describe(), QStringLiteral("Numbers are read with the decimal separator \"%1\" and the thousands "
                                                "separator \"%2\" (%3 from LANG)")
                                     .arg(QString(QLatin1Char(c.decimal)), QString(QLatin1Char(c.thousands)), QLatin1String(c.name)));
    }
    // A locale found with an empty source name must still read prices with its separators:
    // 1.234,50 gives 1234.5.
    RegionalSettings italian;
    ASSERT_TRUE(RegionalSettings::ofLocale(QStringLiteral("it_IT.UTF-8"), QString(), &italian));
    EXPECT_EQ(parsePriceCurrency(QStringLiteral("1.234,50 EUR"), italian).value, 1234.5);
}

} // namespace
