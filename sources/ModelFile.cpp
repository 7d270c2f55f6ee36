/*
 * Turns a models file into lines of fields, whatever its format. The first bytes decide: a zip is
 * read as an .ods or .xlsx workbook, an OLE2 file as an .xls workbook, and anything else as a CSV
 * whose separator comes from its first line. A spreadsheet's cells are gathered by a
 * SheetLinesBuilder, which joins them with its own separator, so split, count and display treat
 * both kinds alike and differ only in whether quotes count. Each SpreadsheetError raised while
 * reading a sheet is rethrown by refuse, with the file's path in front.
 */
#include "ModelFile.h"

#include "CsvFormat.h"
#include "OdsSheet.h"
#include "SheetLines.h"
#include "SpreadsheetZip.h"
#include "XlsSheet.h"
#include "XlsxSheet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace brevant {

namespace {

// Checks for the two ways a zip can start: a local file header, or, for an archive with no
// entries, the end record alone.
bool isZip(const QByteArray& bytes) { return bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06"); }

// Only the name is checked, ignoring letter case. It lets an empty file that claims to be a
// spreadsheet be refused, instead of being read as a CSV with no lines.
bool namedAsSpreadsheet(const QString& path) {
    for (const char* suffix : {".xlsx", ".xlsm", ".xls", ".ods"})
        if (path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) return true;
    return false;
}

} // namespace

QString modelFileReadError(const UserError& error) {
    // A spreadsheet's reason already says what to do, so it is shown alone. Any other UserError
    // gets the advice to check and retry, after a line break.
    if (dynamic_cast<const SpreadsheetError*>(&error)) return error.message();
    return error.message() + QLatin1Char('\n') +
           QCoreApplication::translate("brevant::ModelFile",
                                       "Check that the file is there and that it can be opened (another program may "
                                       "hold it), then try again.");
}

namespace {

// A spreadsheet that cannot be read names the file, then the reason.
[[noreturn]] void refuse(const QString& path, const QString& reason) {
    throw SpreadsheetError(Spreadsheet::tr("Cannot read \"%1\": %2").arg(QDir::toNativeSeparators(path), reason));
}

} // namespace

ModelFileLines ModelFileLines::read(const QString& path, TextDecoding decoding, const RegionalSettings& rs) {
    // A zip is read from the file as its sheet needs it: a large workbook is not held in
    // memory beside the lines made of it.
    QFile file(path);
    // Only four bytes are read to sniff the format. A file that fails to open, or is not a zip (an
    // .xls included), goes on to the byte-reading path below.
    if (file.open(QIODevice::ReadOnly) && isZip(file.read(4))) {
        // The file is closed before readSpreadsheet opens it again by path, since null bytes make
        // it build the SpreadsheetZip from the file on disk.
        file.close();
        return readSpreadsheet(path, nullptr, rs, SpreadsheetLimits());
    }
    return read(path, readFileBytes(path), decoding, rs);
}

ModelFileLines ModelFileLines::read(const QString& path, const QByteArray& bytes, TextDecoding decoding,
                                    const RegionalSettings& rs, const SpreadsheetLimits& limits) {
    // An empty file passes neither signature test, so without this check it would quietly become a
    // CSV of no lines.
    if (bytes.isEmpty() && namedAsSpreadsheet(path)) refuse(path, Spreadsheet::tr("the file is empty (0 bytes)"));
    if (!isZip(bytes) && !isOle2File(bytes)) {
        TextLines lines(bytes, decoding);
        QString scratch;
        // The first line gives the separator, and a file with no lines falls back to a comma.
        // scratch is only a buffer that line() may fill.
        const QChar separator = lines.empty() ? QLatin1Char(',') : detectCsvSeparator(lines.line(0, scratch));
        // The list separator is kept for display() only; a CSV is split by its own separator.
        return ModelFileLines(std::move(lines), ModelFileFormat::Csv, separator, rs.listSeparator());
    }
    return readSpreadsheet(path, &bytes, rs, limits);
}

ModelFileLines ModelFileLines::readSpreadsheet(const QString& path, const QByteArray* bytes, const RegionalSettings& rs,
                                               const SpreadsheetLimits& limits) {
    try {
        SheetLinesBuilder builder(limits.textBytes);
        ModelFileFormat format;
        QString sheet;
        // OLE2 is only tested on bytes in memory. With null bytes, the caller has already seen the
        // zip signature.
        if (bytes && isOle2File(*bytes)) {
            format = ModelFileFormat::Xls;
            sheet = readXlsSheet(path, *bytes, builder, rs);
        } else {
            SpreadsheetZip zip = bytes ? SpreadsheetZip(*bytes, limits.xmlBytes) : SpreadsheetZip(path, limits.xmlBytes);
            // ODS is tried before XLSX; an archive that is neither is refused.
            if (isOdsArchive(zip)) {
                format = ModelFileFormat::Ods;
                sheet = readOdsSheet(zip, builder, rs);
            } else if (isXlsxArchive(zip)) {
                format = ModelFileFormat::Xlsx;
                sheet = readXlsxSheet(zip, builder, rs);
            } else {
                throw SpreadsheetError(Spreadsheet::tr("the file is a zip archive without a spreadsheet in it"));
            }
        }
        // Each sheet reader has filled the builder, and finish() hands over lines whose cells are
        // joined by kSeparator.
        ModelFileLines out(builder.finish(), format, QChar(SheetLinesBuilder::kSeparator), rs.listSeparator());
        out.m_sheetName = sheet;
        return out;
    } catch (const SpreadsheetError& e) {
        // refuse never returns, so this catch needs no return. Every SpreadsheetError, including
        // the zip-without-a-sheet one above, comes out with the path prepended.
        refuse(path, e.message());
    }
}

void ModelFileLines::split(QStringView line, QStringList& fields) const {
    // A sheet's fields are clean already: no quotes to take out, none to honour.
    splitCSVFieldsInto(fields, line, m_separator, isSpreadsheet() ? QStringView() : QStringView(u"\""), true);
}

int ModelFileLines::count(QStringView line) const {
    return countCSVFields(line, m_separator, isSpreadsheet() ? QStringView() : QStringView(u"\""), true);
}

QString ModelFileLines::display(QStringView line) const {
    QString text = line.toString();
    // For example, cells a and b joined by kSeparator become "a;b" when the locale's list
    // separator is ';'.
    if (isSpreadsheet()) text.replace(m_separator, m_listSeparator);
    return text;
}

QString ModelFileLines::readingNote(const QString& path) const {
    switch (m_format) {
    case ModelFileFormat::Csv:
        // A CSV with commas yields an empty note, because the run log only mentions a reading that
        // differs from that.
        if (m_separator == QLatin1Char(';')) return QStringLiteral("The fields of \"%1\" are separated by semicolons").arg(path);
        if (m_separator == QLatin1Char('\t')) return QStringLiteral("The fields of \"%1\" are separated by tabs").arg(path);
        return QString();
    case ModelFileFormat::Xlsx:
        return QStringLiteral("\"%1\" is read as an Excel workbook (.xlsx), its first sheet \"%2\"").arg(path, m_sheetName);
    case ModelFileFormat::Xls:
        return QStringLiteral("\"%1\" is read as an Excel 97-2003 workbook (.xls), its first sheet \"%2\"").arg(path, m_sheetName);
    case ModelFileFormat::Ods:
        return QStringLiteral("\"%1\" is read as an OpenDocument spreadsheet (.ods), its first sheet \"%2\"").arg(path, m_sheetName);
    }
    // Reached only if m_format holds a value outside the enum.
    return QString();
}

} // namespace brevant
