// The field splitter on any line: the count without building fields agrees with the
// split, a split into a reused list gives the same fields as a fresh one, with a
// quote character no field keeps one, and without one every field is trimmed.
#include "FuzzSupport.h"
#include "sources/CsvFormat.h"

using namespace brevant;

namespace {

struct Form {
    QChar delimiter;
    const char16_t* quote;
    bool keepEmpty;
};

// The CSV rows (comma, double quote, empty fields kept) and the words of a field
// (blank, no quote, runs of blanks as one), both ways round.
const Form kForms[] = {
    {QLatin1Char(','), u"\"", true},
    {QLatin1Char(','), u"\"", false},
    {QLatin1Char(' '), u"", false},
    {QLatin1Char(' '), u"", true},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // A list that already holds fields, as the loader's does from the row before.
    QStringList reused{QStringLiteral("left over"), QString(), QStringLiteral("\"x\"")};
    for (const Form& form : kForms) {
        const QStringView quote(form.quote);
        const QStringList fields = splitCSVFields(line, form.delimiter, quote, form.keepEmpty);
        FUZZ_CHECK(!fields.isEmpty(), line);
        FUZZ_CHECK(countCSVFields(line, form.delimiter, quote, form.keepEmpty) == fields.size(), line);
        splitCSVFieldsInto(reused, line, form.delimiter, quote, form.keepEmpty);
        FUZZ_CHECK(reused == fields, line);
        for (const QString& f : fields) {
            if (quote.isEmpty())
                FUZZ_CHECK(finishCSVField(f, quote) == f, f); // already trimmed once
            else
                FUZZ_CHECK(!f.contains(QLatin1Char('"')), f);
        }
    }
    return 0;
}
