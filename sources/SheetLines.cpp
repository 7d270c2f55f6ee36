/*
 * Supplies the translated reasons for refusing a spreadsheet and implements SheetLinesBuilder,
 * which turns cells given in row-major order into CSV-like lines. Each cell is trimmed and
 * cleaned, then written into one growing byte buffer, with separators for the empty fields before
 * it; each finished line is recorded as a (start, length) span. Rows are padded to the header's
 * width, and empty rows become lines only once a later row has a value. A single byte bound covers
 * the line bytes (m_used) and the bytes charged by readers (m_charged). finish hands over the
 * buffer and the spans and resets the builder for the next sheet.
 */
#include "SheetLines.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

namespace brevant {

namespace {

// A1-style name of a cell, for messages: column letters, then the row from 1.
QString cellName(int row, int column) {
    QString letters;
    // Bijective base 26: column 0 gives c=1, i.e. "A"; column 26 gives c=27, i.e. (26%26) "A" then
    // c=1 "A", so "AA"; qint64 keeps column+1 from overflowing.
    for (qint64 c = qint64(column) + 1; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + char16_t((c - 1) % 26)));
    return letters + QString::number(qint64(row) + 1);
}

} // namespace

QString spreadsheetDamagedError(const QString& detail) {
    return Spreadsheet::tr("the file is damaged or is not a spreadsheet this program reads (%1)").arg(detail);
}

QString spreadsheetTooLargeError() {
    // Shifting right by 20 turns bytes into MB, so 1<<30 shows as 1024.
    return Spreadsheet::tr("the spreadsheet unpacks to more than %1 MB, more than any catalogue holds: the file is damaged or made to harm")
        .arg(kMaxSpreadsheetXmlBytes >> 20);
}

QString xmlPieceTooLargeError() {
    return Spreadsheet::tr("a single piece of its XML is larger than %1 MB, more than any cell holds: the file is damaged or made to harm")
        .arg(kMaxXmlPieceBytes >> 20);
}

QString xmlTooDeepError() {
    return Spreadsheet::tr("its XML nests elements more than %1 levels deep, more than any spreadsheet: the file is damaged or made to harm")
        .arg(kMaxXmlDepth);
}

QString xmlDocumentTypeError() {
    return Spreadsheet::tr("its XML declares a document type (<!DOCTYPE>), which spreadsheet programs never write and which may "
                           "declare entities that expand without end: the file is damaged or made to harm");
}

QString workbookClaimsTooMuchError() {
    return Spreadsheet::tr("its sheets claim more cells than any catalogue has: the file is damaged or made to harm");
}

QString spreadsheetPasswordError() { return Spreadsheet::tr("the file is protected by a password: save it without one"); }

QString cellOutsideSheetError(const QString& cell) {
    return Spreadsheet::tr("the cell %1 lies beyond the limits of a sheet (%2 rows, %3 columns): the file is damaged")
        .arg(cell)
        .arg(kMaxSheetRows)
        .arg(kMaxSheetColumns);
}

// Example: the text ` "a<separator>b" ` is trimmed, loses its quotes and its separator turns into
// a blank, giving "a b".
void cleanCellText(QByteArray& utf8) {
    // Bytes up to 0x20 are the blanks and control characters of a CSV field's trimming;
    // in UTF-8 they never stand inside another character, so bytes can be tested alone.
    qsizetype begin = 0, end = utf8.size();
    const auto* d = reinterpret_cast<const unsigned char*>(utf8.constData());
    while (begin < end && d[begin] <= 0x20) ++begin;
    while (end > begin && d[end - 1] <= 0x20) --end;
    bool plain = true;
    for (qsizetype i = begin; i < end && plain; ++i) plain = d[i] != '"' && d[i] != SheetLinesBuilder::kSeparator;
    if (plain) {
        // On the plain path a copy is made only when trimming removed something.
        if (begin > 0 || end < utf8.size()) utf8 = utf8.mid(begin, end - begin);
        return;
    }
    QByteArray out;
    out.reserve(end - begin);
    for (qsizetype i = begin; i < end; ++i) {
        if (d[i] == '"') continue;
        out.append(d[i] == SheetLinesBuilder::kSeparator ? ' ' : char(d[i]));
    }
    utf8 = std::move(out);
}

SheetLinesBuilder::SheetLinesBuilder(qint64 maxTextBytes) : m_maxBytes(maxTextBytes) {}

void SheetLinesBuilder::charge(qint64 bytes) {
    m_charged += bytes;
    // Line bytes count against the bound too, so charged shared strings and lines together cannot
    // pass m_maxBytes.
    if (m_charged + m_used > m_maxBytes) throw SpreadsheetError(spreadsheetTooLargeError());
}

void SheetLinesBuilder::expect(qint64 bytes) {
    // Capped at the room left under the bound and never shrinks the buffer: with a 512 MB bound
    // and 100 MB charged, expecting 1 GB sets aside 412 MB.
    const qint64 room = std::min(bytes, m_maxBytes - m_charged);
    if (room > m_bytes.size()) m_bytes.resize(qsizetype(room));
}

char* SheetLinesBuilder::extend(qsizetype more) {
    if (m_charged + m_used + more > m_maxBytes) throw SpreadsheetError(spreadsheetTooLargeError());
    // Grown by doubling and written in place: appending to a QByteArray costs a call
    // more than the copy for most cells, and a sheet has millions.
    if (m_used + more > m_bytes.size()) m_bytes.resize(std::max({m_used + more, 2 * m_bytes.size(), qsizetype(64 << 10)}));
    char* at = m_bytes.data() + m_used;
    m_used += more;
    // The pointer is valid only until the next extend, which may move the buffer.
    return at;
}

void SheetLinesBuilder::appendSeparators(qsizetype count) {
    if (count <= 0) return;
    std::memset(extend(count), kSeparator, size_t(count));
}

void SheetLinesBuilder::cell(int row, int column, QByteArrayView utf8) {
    // Most cells are clean already: then they are placed as they are, without a copy.
    const auto* d = reinterpret_cast<const unsigned char*>(utf8.data());
    qsizetype begin = 0, end = utf8.size();
    while (begin < end && d[begin] <= 0x20) ++begin;
    while (end > begin && d[end - 1] <= 0x20) --end;
    bool clean = true;
    for (qsizetype i = begin; i < end && clean; ++i) clean = d[i] != '"' && d[i] != kSeparator;
    if (clean) {
        // A clean cell is placed as a slice of the caller's bytes, without a copy.
        place(row, column, utf8.sliced(begin, end - begin));
        return;
    }
    m_text.resize(0);   // keeps its buffer: a sheet has millions of cells
    m_text.append(utf8);
    cleanCellText(m_text);
    place(row, column, m_text);
}

void SheetLinesBuilder::cell(int row, int column, QStringView text) {
    // Into the buffer of the cell before: a sheet has millions of cells.
    m_text.resize(text.size() * 3);
    m_encoder.resetState();
    char* end = m_encoder.appendToBuffer(m_text.data(), text);
    m_text.truncate(end - m_text.constData());
    cleanCellText(m_text);
    place(row, column, m_text);
}

void SheetLinesBuilder::place(int row, int column, QByteArrayView text) {
    if (row < 0 || row >= kMaxSheetRows || column < 0 || column >= kMaxSheetColumns)
        throw SpreadsheetError(cellOutsideSheetError(cellName(std::clamp(row, 0, INT32_MAX - 1), std::clamp(column, 0, INT32_MAX - 1))));
    if (row < m_row || (row == m_row && column <= m_lastColumn))
        throw SpreadsheetError(spreadsheetDamagedError(Spreadsheet::tr("cell %1 comes after a cell to its right or below it").arg(cellName(row, column))));
    if (row > m_row) {
        closeRow();
        m_row = row;
        m_fields = 0;
    }
    // Recorded even for an empty cell, so a repeated empty cell is still rejected as out of order.
    m_lastColumn = column;
    // An empty cell writes nothing: its field comes from the separators written before the next
    // value or from closeRow's padding.
    if (text.isEmpty()) return;
    if (m_fields == 0) {
        // The first value of the row: the empty rows above it become lines now.
        const qsizetype emptyLine = std::max(m_headerFields, 1) - 1;
        for (; m_linesDone < m_row; ++m_linesDone) {
            const qsizetype start = m_used;
            appendSeparators(emptyLine);
            m_spans.emplace_back(start, emptyLine);
        }
        m_rowStart = m_used;
        // A first value in column 2 is preceded by two separators, leaving fields 0 and 1 empty.
        appendSeparators(column);
    } else {
        // Example: after column 0 (m_fields 1), a value in column 3 gets three separators, so
        // fields 1 and 2 are empty.
        appendSeparators(column - m_fields + 1);
    }
    if (!text.isEmpty()) std::memcpy(extend(text.size()), text.data(), size_t(text.size()));
    m_fields = column + 1;
}

void SheetLinesBuilder::closeRow() {
    // A row with no value writes nothing here, so trailing empty rows never become lines.
    if (m_row < 0 || m_fields == 0) return;
    if (m_row == 0) m_headerFields = m_fields;
    // Short rows are padded to the header's width; for longer rows the count is negative and
    // nothing is added.
    appendSeparators(qsizetype(m_headerFields) - m_fields);
    m_spans.emplace_back(m_rowStart, m_used - m_rowStart);
    m_linesDone = m_row + 1;
    m_fields = 0;
}

TextLines SheetLinesBuilder::finish() {
    closeRow();
    // Cut to the written bytes before handing over; the scratch text and the encoder keep their
    // state for the next sheet.
    m_bytes.truncate(m_used);
    m_bytes.squeeze();
    TextLines lines(std::move(m_bytes), std::move(m_spans));
    m_bytes = QByteArray();
    m_used = 0;
    m_spans.clear();
    m_row = -1;
    m_lastColumn = -1;
    m_headerFields = 0;
    m_linesDone = 0;
    m_charged = 0;
    return lines;
}

} // namespace brevant
