// The Validate button's check on any file: one box every time, and "Correct CSV file"
// exactly when the file has a line and every data row splits into the header's 30
// fields.
#include "FuzzSupport.h"
#include "sources/CsvFormat.h"
#include "sources/CsvValidation.h"
#include "sources/TextFile.h"

using namespace brevant;
using namespace brevant::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = bytesOf(data, size);
    const QString path = writeScratchFile(QStringLiteral("validate.csv"), bytes);
    QuietFeedback feedback;
    QuietUi ui;
    const bool valid = validateCsvFileWithMessages(path, feedback, ui);
    FUZZ_CHECK(ui.boxes == 1, QString::number(ui.boxes));

    const QStringList lines = splitLines(decodeText(bytes, TextDecoding::DetectBom));
    bool expected = !lines.isEmpty();
    for (qsizetype row = 1; expected && row < lines.size(); ++row)
        expected = splitCSVFields(lines[row], QLatin1Char(','), u"\"", true).size() == 30;
    FUZZ_CHECK(valid == expected, QStringLiteral("valid %1").arg(valid));
    return 0;
}
