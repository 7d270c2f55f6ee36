// The CSV model loader on any file, read both ways the UTF8Encoding setting allows
// (UTF-8, and byte-order mark or else Windows-1252). The file's lines read one at a
// time must be the lines of the whole decoded text; a complete load stores every data
// row, a stopped one exactly the rows before the bad one; and rows mapped on threads, in
// chunks of a few rows, make the same table and the same outcome as rows mapped one by
// one.
#include "FuzzSupport.h"
#include "sources/CsvModelLoader.h"
#include "sources/ModelTable.h"
#include "sources/TextFile.h"

using namespace brevant;
using namespace brevant::fuzz;

namespace {

void checkLines(const QByteArray& bytes, TextDecoding decoding) {
    const QString text = decodeText(bytes, decoding);
    const std::vector<QStringView> whole = lineViews(text);
    TextLines byLine(bytes, decoding);
    FUZZ_CHECK(size_t(byLine.size()) == whole.size(), QString::number(byLine.size()));
    for (qsizetype i = 0; i < byLine.size(); ++i)
        FUZZ_CHECK(byLine.line(i) == whole[size_t(i)], QStringLiteral("line %1").arg(i));
}

/// What a load left, for comparing two loads of one file.
struct Outcome {
    bool halted = false;
    bool completed = false;
    int rowsStored = 0;
    QString errorText;
    std::optional<QString> currency;
    int activeLanguageLcid = -1;
    QStringList lcids;
    QStringList rows; // every field of every stored row, in the table's order

    bool operator==(const Outcome&) const = default;
};

Outcome load(const QString& path, qsizetype dataRows, CsvLoadOptions options) {
    Outcome out;
    ModelTable table;
    QuietFeedback feedback;
    feedback.debug = options.debug;
    QuietUi ui;
    CsvModelLoader loader(table, feedback, ui);
    CsvLoadResult result;
    try {
        result = loader.load(path, options);
    } catch (const ProgramHalted&) {
        out.halted = true;
        return out; // no model header: the program would end here
    }
    FUZZ_CHECK(result.rowsStored == table.rowCount(), result.errorText);
    if (result.completed) {
        FUZZ_CHECK(result.rowsStored == dataRows, QString::number(result.rowsStored));
        FUZZ_CHECK(result.errorText.isEmpty(), result.errorText);
        FUZZ_CHECK(table.isReadOnly(), QString());
    } else {
        FUZZ_CHECK(result.rowsStored < dataRows, result.errorText);
        FUZZ_CHECK(!result.errorText.isEmpty() && ui.boxes == 1, result.errorText);
    }
    FUZZ_CHECK(!table.isUpdating(), QString());
    out.completed = result.completed;
    out.rowsStored = result.rowsStored;
    out.errorText = result.errorText;
    out.currency = result.currency;
    out.activeLanguageLcid = result.activeLanguageLcid;
    out.lcids = table.lcidList();
    for (int i = 0; i < table.rowCount(); ++i) {
        const ModelRow& row = table.row(i);
        QStringList fields;
        for (int f = 0; f < FieldCount; ++f) {
            // The creation date is the moment of the load itself.
            if (Field(f) == Field::DATA_CREAZIONE) continue;
            fields << (row.isNull(Field(f)) ? QStringLiteral("<null>") : row.text(Field(f)));
        }
        out.rows << fields.join(QChar(0x1F));
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = bytesOf(data, size);
    checkLines(bytes, TextDecoding::Utf8);
    checkLines(bytes, TextDecoding::DetectBom);

    const QString path = writeScratchFile(QStringLiteral("models.csv"), bytes);
    // The other settings follow the input's size, so that every input is read the same
    // way on every replay and the corpus still covers each of them.
    CsvLoadOptions options;
    options.trimFields = size & 1;
    options.debug = size & 2;
    options.regional = (size & 4) ? RegionalSettings::comma() : RegionalSettings::fullStop();
    for (bool utf8 : {true, false}) {
        options.utf8Encoding = utf8;
        const qsizetype lines = TextLines(bytes, utf8 ? TextDecoding::Utf8 : TextDecoding::DetectBom).size();
        options.threads = 1;
        const Outcome oneByOne = load(path, lines - 1, options);
        if (options.debug) continue; // Debug always maps row by row
        CsvLoadOptions threaded = options;
        threaded.threads = 2;
        threaded.parallelFromRows = 1;
        threaded.chunkRows = 1 + int(size / 8) % 5;
        const Outcome onThreads = load(path, lines - 1, threaded);
        FUZZ_CHECK(onThreads == oneByOne,
                   QStringLiteral("threaded: %1 rows, \"%2\"; one by one: %3 rows, \"%4\"")
                       .arg(onThreads.rowsStored).arg(onThreads.errorText)
                       .arg(oneByOne.rowsStored).arg(oneByOne.errorText));
    }
    return 0;
}
