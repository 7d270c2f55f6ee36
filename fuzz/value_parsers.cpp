// The value parsers on any text under the regional settings users have: full stop or
// comma as decimal separator, with a comma, full stop, apostrophe or no-break space
// between thousands. No parser may give a value that is not a finite number, and the
// parsers that drop signs never give a negative one.
#include "FuzzSupport.h"
#include "sources/ValueParsers.h"

#include <cmath>

using namespace brevant;

namespace {

const RegionalSettings kRegional[] = {
    RegionalSettings::fullStop(),
    RegionalSettings::comma(),
    {QLatin1Char('.'), QLatin1Char('\'')},  // de_CH
    {QLatin1Char(','), QChar(0x00A0)},      // fr_FR
    {QLatin1Char(','), QChar(0x202F)},      // fr_FR in newer locale data
    {QLatin1Char('.'), QChar(0x00A0)},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const RegionalSettings& rs : kRegional) {
        const double decimal = parseDecimalText(text, rs);
        FUZZ_CHECK(std::isfinite(decimal) && decimal >= 0, QString::number(decimal));

        const PriceCurrency price = parsePriceCurrency(text, rs);
        FUZZ_CHECK(std::isfinite(price.value) && price.value >= 0, QString::number(price.value));
        FUZZ_CHECK(price.currency.size() <= text.size(), price.currency);

        const double title = parseTitleFineness(text, rs);
        FUZZ_CHECK(std::isfinite(title), QString::number(title));

        double number = 0;
        if (rs.toDouble(text, &number)) FUZZ_CHECK(std::isfinite(number), QString::number(number));

        const QString symbol = currencySymbolOf(price.currency);
        FUZZ_CHECK(symbol == price.currency || price.currency.size() == 3, symbol);
    }
    const QString symbol = currencySymbolOf(text);
    FUZZ_CHECK(symbol.size() == 1 || symbol == text, symbol);
    return 0;
}
