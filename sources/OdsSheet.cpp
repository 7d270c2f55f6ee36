/*
 * Reads the first sheet of an OpenDocument spreadsheet from its zip and hands each non-empty cell,
 * as UTF-8 text, to a SheetLinesBuilder. readOdsSheet first gathers styles into one Styles object:
 * those of styles.xml, then those of content.xml up to office:body. It then finds the first
 * table:table and lets a TableReader walk it. TableReader turns each cell into a CellValue.
 * Numbers are formatted with the number format that Styles resolves from the cell's, row's or
 * column's style, following parent styles to a data style and caching the result. Repeated rows
 * and cells are expanded, and byte and sheet-limit checks throw SpreadsheetError.
 */
#include "OdsSheet.h"

#include "CellNumberFormat.h"
#include "SheetLines.h"
#include "SpreadsheetZip.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <optional>
#include <vector>

namespace brevant {

namespace {

using Token = QXmlStreamReader::TokenType;
using L1 = QLatin1StringView;
using When = CellNumberFormat::When;

const QString kOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kStyle = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString kNumber = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0");
const QString kText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

// A cell's text:s may stand for this many blanks at most; a real one stands for a few.
constexpr qint64 kMaxSpaces = 4096;

// Parses a repeat-count attribute. A missing, unreadable, zero or negative value counts as 1, so
// "3" gives 3 while "" or "0" gives 1.
qint64 repeatOf(QStringView value) {
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    return ok && n > 1 ? n : 1;
}

/// A data style: how its numbers look, and the other styles its conditions choose.
struct DataStyle {
    std::optional<NumberSection> section;   // none: General
    // Each map's condition paired with the name of the data style it applies; resolve drops pairs
    // whose target it cannot find.
    std::vector<std::pair<When, QString>> maps;
    // Set when a map's condition is none of the forms conditionOf knows; resolve then gives the
    // whole style General rather than an incomplete set of choices.
    bool unreadableCondition = false;
};

// A style:style as read: its own data-style-name and parent-style-name, either of which may be
// empty.
struct CellStyle {
    QString dataStyle;
    QString parent;
};

// Only comparisons of value() with 0 are known, once spaces are removed. So "value() >= 0" gives
// PositiveOrZero, while "value()>=1" gives nullopt. Both = and == mean Zero, and both != and <>
// mean NotZero.
std::optional<When> conditionOf(QStringView condition) {
    QString c = condition.toString();
    c.remove(QLatin1Char(' '));
    static const std::pair<const char*, When> known[] = {
        {"value()>=0", When::PositiveOrZero}, {"value()>0", When::Positive},   {"value()<=0", When::NegativeOrZero},
        {"value()<0", When::Negative},        {"value()=0", When::Zero},       {"value()==0", When::Zero},
        {"value()!=0", When::NotZero},        {"value()<>0", When::NotZero},
    };
    for (const auto& [text, when] : known)
        if (c == QLatin1String(text)) return when;
    return std::nullopt;
}

// Holds data styles and cell styles by name across both parts. QHash::insert replaces an entry
// with the same name, so a style read from content.xml takes the place of one of the same name
// from styles.xml.
class Styles {
public:
    /// Reads the styles inside the current element (office:styles or
    /// office:automatic-styles) up to its end.
    void read(ZipXmlReader& r) {
        while (r.nextChildElement()) {
            const QXmlStreamReader& x = r.xml();
            // Every element in the data-style namespace whose name ends in "-style" is stored, so
            // maps can point to it. Only number and currency styles are read as number layouts; a
            // percentage, date or other style gets no section and shows as General.
            if (x.namespaceUri() == kNumber && x.name().endsWith(L1("-style"))) {
                const QString name = x.attributes().value(kStyle, L1("name")).toString();
                m_data.insert(name, readDataStyle(r, x.name() == L1("number-style") || x.name() == L1("currency-style")));
            } else if (x.namespaceUri() == kStyle && x.name() == L1("style")) {
                const QXmlStreamAttributes a = x.attributes();
                m_cells.insert(a.value(kStyle, L1("name")).toString(),
                               {a.value(kStyle, L1("data-style-name")).toString(), a.value(kStyle, L1("parent-style-name")).toString()});
                // The children of a style:style are not needed; skipping leaves the reader at its
                // end tag, ready for the next nextChildElement.
                r.skipElement();
            } else {
                r.skipElement();
            }
        }
    }

    /// The number format of a cell style; General when it has none.
    const CellNumberFormat& formatOf(const QString& cellStyle) {
        // Formats are resolved lazily and cached per cell-style name, so all the styles must be
        // read before the first call; readOdsSheet reads them all before any table.
        auto found = m_resolved.constFind(cellStyle);
        if (found == m_resolved.constEnd()) found = m_resolved.insert(cellStyle, resolve(cellStyle));
        return *found;
    }

private:
    // Builds a DataStyle from the children of a number:*-style element. A text or currency symbol
    // that comes before number:number becomes the prefix, and one that comes after it becomes the
    // suffix.
    static DataStyle readDataStyle(ZipXmlReader& r, bool numberKind) {
        DataStyle out;
        NumberSection section;
        section.general = false;
        bool numberSeen = false, readable = numberKind;
        while (r.nextChildElement()) {
            const QStringView name = r.xml().name();
            const QXmlStreamAttributes a = r.xml().attributes();
            if (name == L1("number")) {
                numberSeen = true;
                const QStringView places = a.value(kNumber, L1("decimal-places"));
                const QStringView minPlaces = a.value(kNumber, L1("min-decimal-places"));
                const QStringView minInteger = a.value(kNumber, L1("min-integer-digits"));
                // Without a decimal-places attribute the section is marked general; toInt on the
                // empty view gives 0, so maxDecimals is 0 in that case.
                section.general = places.isEmpty();
                // Decimals are clamped to 0..30. Minimum decimals default to the maximum, so
                // decimal-places="2" alone gives exactly 2, while min-decimal-places="0" with
                // decimal-places="3" gives up to 3. Minimum integer digits default to 1, at most
                // 64.
                section.maxDecimals = std::clamp(places.toInt(), 0, 30);
                section.minDecimals = minPlaces.isEmpty() ? section.maxDecimals : std::clamp(minPlaces.toInt(), 0, section.maxDecimals);
                section.minIntegerDigits = minInteger.isEmpty() ? 1 : std::clamp(minInteger.toInt(), 0, 64);
                section.grouping = a.value(kNumber, L1("grouping")) == L1("true");
                r.skipElement();
            } else if (name == L1("text") || name == L1("currency-symbol")) {
                (numberSeen ? section.suffix : section.prefix) += r.elementText();
            } else if (name == L1("map")) {
                const std::optional<When> when = conditionOf(a.value(kStyle, L1("condition")));
                if (when) out.maps.emplace_back(*when, a.value(kStyle, L1("apply-style-name")).toString());
                else out.unreadableCondition = true;
                r.skipElement();
            } else {
                // Exponents and fractions are not read as shown; colours and fill
                // characters change nothing in a text.
                if (name == L1("scientific-number") || name == L1("fraction")) readable = false;
                r.skipElement();
            }
        }
        // A section is kept only for a number or currency style that has a number element and no
        // scientific or fraction element; any other style leaves section empty and reads as
        // General.
        if (readable && numberSeen) {
            if (section.general) section.minIntegerDigits = 1;
            out.section = section;
        }
        return out;
    }

    // Follows parent links from the cell style until one names a data style. For example, "ce1"
    // with no data style and parent "Default" naming "N2" resolves to "N2". An unknown cell style,
    // an unknown data style or an unreadable condition gives General.
    CellNumberFormat resolve(const QString& cellStyle) const {
        QString name = cellStyle;
        QString dataName;
        // Styles inherit their data style from their parents; a loop of parents ends here.
        for (int depth = 0; depth < 16 && dataName.isEmpty(); ++depth) {
            const auto found = m_cells.constFind(name);
            if (found == m_cells.constEnd()) break;
            dataName = found->dataStyle;
            name = found->parent;
        }
        const auto data = m_data.constFind(dataName);
        if (data == m_data.constEnd() || data->unreadableCondition) return CellNumberFormat::general();
        // A style without a readable section falls back to a default NumberSection, both as the
        // otherwise section and as a choice.
        const auto sectionOf = [](const DataStyle& d) { return d.section.value_or(NumberSection{}); };
        CellNumberFormat out;
        out.otherwise = sectionOf(*data);
        for (const auto& [when, target] : data->maps) {
            const auto mapped = m_data.constFind(target);
            // Maps that name a data style not found are dropped; the other choices and the
            // otherwise section remain.
            if (mapped != m_data.constEnd()) out.choices.push_back({when, sectionOf(*mapped)});
        }
        // A style with conditions shows the sign in its own texts, as sections do.
        out.sectionsShowSign = !out.choices.empty();
        return out;
    }

    QHash<QString, DataStyle> m_data;
    QHash<QString, CellStyle> m_cells;
    QHash<QString, CellNumberFormat> m_resolved;
};

// Reads one table:table and hands its cells to the SheetLinesBuilder with 0-based row and column
// indexes. It keeps the current row and the default style of each column range as it goes.
class TableReader {
public:
    TableReader(ZipXmlReader& r, SheetLinesBuilder& out, Styles& styles, const RegionalSettings& rs)
        : m_r(r), m_out(out), m_styles(styles), m_rs(rs) {}

    /// Reads the table whose start tag the reader stands on, up to its end.
    void read() {
        // depth counts the table plus any grouping elements entered below it, and each end tag
        // lowers it. The loop therefore stops at the table's own end tag, and rows and columns
        // inside groups are read as the table's.
        int depth = 1;
        while (depth > 0) {
            const Token t = m_r.next();
            if (t == Token::EndElement) {
                --depth;
                continue;
            }
            if (t == Token::EndDocument) return;
            if (t != Token::StartElement) continue;
            const QStringView name = m_r.xml().name();
            if (m_r.xml().namespaceUri() != kTable) {
                m_r.skipElement();
            } else if (name == L1("table-column")) {
                const QXmlStreamAttributes a = m_r.xml().attributes();
                // Each table-column element records only its first column and its default style.
                // m_nextColumn only grows, so m_columns stays sorted by first, which the binary
                // search in styleOf relies on. Columns from kMaxSheetColumns on get no entry.
                if (m_nextColumn < kMaxSheetColumns) m_columns.push_back({int(m_nextColumn), a.value(kTable, L1("default-cell-style-name")).toString()});
                // Each step is capped at kMaxSheetColumns, so a huge repeat count cannot overflow
                // m_nextColumn.
                m_nextColumn += std::min(repeatOf(a.value(kTable, L1("number-columns-repeated"))), qint64(kMaxSheetColumns));
                m_r.skipElement();
            } else if (name == L1("table-row")) {
                readRow();
            } else if (name == L1("table-columns") || name == L1("table-header-columns") || name == L1("table-column-group") ||
                       name == L1("table-rows") || name == L1("table-header-rows") || name == L1("table-row-group")) {
                ++depth;   // their rows and columns are the table's
            } else {
                m_r.skipElement();
            }
        }
    }

private:
    struct Column {
        int first;
        QString style;
    };
    struct Cell {
        int column;
        QByteArray utf8;
    };

    // Collects the row's non-empty cells once into m_cells and then emits them for each of the
    // row's repeats. bytes adds up each text plus one separator byte across the row.
    void readRow() {
        const QXmlStreamAttributes a = m_r.xml().attributes();
        const qint64 repeat = repeatOf(a.value(kTable, L1("number-rows-repeated")));
        const QString rowStyle = a.value(kTable, L1("default-cell-style-name")).toString();
        m_cells.clear();
        qint64 column = 0;
        qint64 bytes = 0;
        while (m_r.nextChildElement()) {
            const QStringView name = m_r.xml().name();
            if (m_r.xml().namespaceUri() != kTable || (name != L1("table-cell") && name != L1("covered-table-cell"))) {
                m_r.skipElement();
                continue;
            }
            const QXmlStreamAttributes cell = m_r.xml().attributes();
            const qint64 cellRepeat = repeatOf(cell.value(kTable, L1("number-columns-repeated")));
            const CellValue value = readValue(cell);
            // A repeated cell that takes its style from the columns may look different
            // in each of them: its text is made again where the column's style changes.
            QString lastStyle;
            QByteArray text;
            for (qint64 k = 0; k < cellRepeat && column + k < kMaxSheetColumns; ++k) {
                // Only numbers depend on a style. A text cell uses an empty style, so its text is
                // made once.
                const QString style = value.number ? styleOf(cell, int(column + k), rowStyle) : QString();
                // A number repeated across columns is formatted again only where the style
                // changes. For example, three copies over columns styled A, A, B are formatted
                // twice.
                if (k == 0 || style != lastStyle) {
                    text = textOf(value, style).toUtf8();
                    cleanCellText(text);
                    lastStyle = style;
                }
                if (text.isEmpty()) continue;
                bytes += text.size() + 1;
                // Stops as soon as the row's texts exceed the builder's byte limit, even before
                // the row's repeats are counted.
                if (bytes > m_out.maxBytes()) throw SpreadsheetError(spreadsheetTooLargeError());
                m_cells.push_back({int(column + k), text});
            }
            // Copies past the last column were not stored above. A non-empty text that reaches
            // there is reported with the column count it reaches and the row's 1-based number.
            if (!text.isEmpty() && column + cellRepeat > kMaxSheetColumns)
                throw SpreadsheetError(cellOutsideSheetError(Spreadsheet::tr("in column %1 of row %2").arg(column + cellRepeat).arg(m_row + 1)));
            // Empty cells repeated to the sheet's right edge are there in every file.
            column = std::min(column + cellRepeat, qint64(kMaxSheetColumns) + 1);
        }
        // A row with no stored cells emits nothing and skips the checks, however many times it
        // repeats.
        if (!m_cells.empty()) {
            // m_row is 0-based, so m_row + repeat is the 1-based number of the last row the
            // repeats reach.
            if (m_row + repeat > kMaxSheetRows)
                throw SpreadsheetError(cellOutsideSheetError(Spreadsheet::tr("in row %1").arg(m_row + repeat)));
            // Tests repeat × bytes > maxBytes by division so the product cannot overflow. With 100
            // bytes per row and a limit of 1,000,000, up to 10,000 repeats pass.
            if (bytes > 0 && repeat > m_out.maxBytes() / bytes) throw SpreadsheetError(spreadsheetTooLargeError());
            for (qint64 k = 0; k < repeat; ++k)
                for (const Cell& c : m_cells) m_out.cell(int(m_row + k), c.column, QByteArrayView(c.utf8));
        }
        // Empty rows repeated to the sheet's foot likewise.
        m_row = std::min(m_row + repeat, qint64(kMaxSheetRows) + 1);
    }

    /// What a cell holds: a number, or its text (a boolean's 1 or 0, a text's paragraphs,
    /// a date or time as the sheet showed it).
    struct CellValue {
        // False also for a float whose value attribute cannot be parsed; with its empty text, such
        // a cell yields nothing.
        bool number = false;
        double value = 0;
        QString text;
    };

    // Reads the cell the reader stands on, up to its end tag.
    CellValue readValue(const QXmlStreamAttributes& a) {
        // Float, currency and percentage cells give the office:value number, so a percentage shown
        // as 25% arrives as 0.25 and is formatted by its style. Booleans give 1 or 0. Otherwise an
        // office:string-value attribute wins over the paragraphs; dates and times fall through to
        // the paragraphs, the text the sheet showed.
        CellValue out;
        const QStringView type = a.value(kOffice, L1("value-type"));
        if (type == L1("float") || type == L1("currency") || type == L1("percentage")) {
            // Each branch moves the reader to the cell's end tag before returning, because readRow
            // continues with the next sibling.
            m_r.skipElement();
            bool ok = false;
            out.value = a.value(kOffice, L1("value")).toDouble(&ok);
            out.number = ok;   // a number that cannot be read is an empty cell
            return out;
        }
        if (type == L1("boolean")) {
            m_r.skipElement();
            out.text = a.value(kOffice, L1("boolean-value")) == L1("true") ? QStringLiteral("1") : QStringLiteral("0");
            return out;
        }
        if (a.hasAttribute(kOffice, L1("string-value"))) {
            m_r.skipElement();
            out.text = a.value(kOffice, L1("string-value")).toString();
            return out;
        }
        out.text = paragraphs();
        return out;
    }

    QString textOf(const CellValue& v, const QString& style) {
        return v.number ? formatCellNumber(v.value, m_styles.formatOf(style), m_rs) : v.text;
    }

    // The style comes from the cell's own style-name, else the row's default, else the default of
    // the column range holding the column, else "Default". upper_bound finds the first range that
    // starts after column, and the range before it holds column. With ranges starting at 0 and 5,
    // column 3 takes the first and column 7 the second.
    QString styleOf(const QXmlStreamAttributes& a, int column, const QString& rowStyle) const {
        const QStringView own = a.value(kTable, L1("style-name"));
        if (!own.isEmpty()) return own.toString();
        if (!rowStyle.isEmpty()) return rowStyle;
        const auto after = std::upper_bound(m_columns.begin(), m_columns.end(), column,
                                            [](int c, const Column& col) { return c < col.first; });
        if (after != m_columns.begin() && !std::prev(after)->style.isEmpty()) return std::prev(after)->style;
        return QStringLiteral("Default");
    }

    // The text of the cell's paragraphs, one line each; comments and drawings are not
    // the cell's text.
    QString paragraphs() {
        // Each text:p or text:h adds one line, with paragraphs joined by newlines; paragraphs "a"
        // and "b" give "a\nb".
        QString text;
        bool first = true;
        while (m_r.nextChildElement()) {
            if (m_r.xml().namespaceUri() == kText && (m_r.xml().name() == L1("p") || m_r.xml().name() == L1("h"))) {
                if (!first) text += QLatin1Char('\n');
                first = false;
                paragraph(text);
            } else {
                m_r.skipElement();
            }
        }
        return text;
    }

    // One paragraph's text appended to text. Runs of blanks count as one, as in any
    // OpenDocument text; text:s, text:tab and text:line-break stand for what they name.
    void paragraph(QString& text) {
        // blank records whether the last character added was a collapsed blank. Runs of whitespace
        // therefore become one space even when they are split across character tokens or spans.
        int depth = 1;
        bool blank = false;
        while (depth > 0) {
            const Token t = m_r.next();
            if (t == Token::EndElement) {
                --depth;
            } else if (t == Token::EndDocument) {
                return;
            } else if (t == Token::Characters) {
                for (QChar c : m_r.xml().text()) {
                    const bool isBlank = c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
                    if (isBlank && blank) continue;
                    text += isBlank ? QLatin1Char(' ') : c;
                    blank = isBlank;
                }
            } else if (t == Token::StartElement) {
                const QStringView name = m_r.xml().name();
                const bool textNs = m_r.xml().namespaceUri() == kText;
                if (textNs && name == L1("s")) {
                    const qint64 count = repeatOf(m_r.xml().attributes().value(kText, L1("c")));
                    // A missing or invalid text:c gives one space, and the count is capped at
                    // kMaxSpaces.
                    text += QString(int(std::min(count, kMaxSpaces)), QLatin1Char(' '));
                    m_r.skipElement();
                } else if (textNs && name == L1("tab")) {
                    text += QLatin1Char('\t');
                    m_r.skipElement();
                } else if (textNs && name == L1("line-break")) {
                    text += QLatin1Char('\n');
                    m_r.skipElement();
                } else if (!textNs || name == L1("note") || name == L1("ruby-text")) {
                    m_r.skipElement();   // comments, drawings, footnotes
                } else {
                    // Other text-namespace elements are entered, not skipped. Their characters
                    // join the paragraph, and their end tags are counted against depth.
                    ++depth;   // spans and links: their text is the paragraph's
                }
            }
            // Checked after every token, so an oversized text stops the read before the whole cell
            // is built.
            if (text.size() > m_out.maxBytes()) throw SpreadsheetError(spreadsheetTooLargeError());
        }
    }

    ZipXmlReader& m_r;
    SheetLinesBuilder& m_out;
    Styles& m_styles;
    const RegionalSettings& m_rs;
    std::vector<Column> m_columns;
    // The next column index that a table-column element describes.
    qint64 m_nextColumn = 0;
    // The current 0-based row, capped one past kMaxSheetRows after each row.
    qint64 m_row = 0;
    // Non-empty cells of the row being read, reused for each row.
    std::vector<Cell> m_cells;
};

// Reads the styles of one part (styles.xml or content.xml) up to its body; stops there,
// leaving the reader on the body's start tag, and says whether it got there.
bool readStylesUpToBody(ZipXmlReader& r, Styles& styles) {
    // Scans start tags in the office namespace. styles.read consumes a styles element up to its
    // end tag; any other element is passed through token by token.
    while (!r.atEnd()) {
        if (r.next() != Token::StartElement) continue;
        const QXmlStreamReader& x = r.xml();
        if (x.namespaceUri() != kOffice) continue;
        if (x.name() == L1("styles") || x.name() == L1("automatic-styles")) styles.read(r);
        else if (x.name() == L1("body")) return true;
    }
    return false;
}

} // namespace

// Reads at most 256 bytes of the mimetype entry and trims it. Because this is a prefix test, a
// mimetype that extends the spreadsheet type, such as the template type ending "-template", also
// matches.
bool isOdsArchive(SpreadsheetZip& zip) {
    if (!zip.has(QStringLiteral("mimetype"))) return false;
    return zip.read(QStringLiteral("mimetype"), 256).trimmed().startsWith("application/vnd.oasis.opendocument.spreadsheet");
}

// A missing styles.xml is allowed: numbers then use only content.xml's styles, or General. Only
// the first table after office:body is read. A content.xml without a body, or with no table,
// throws.
QString readOdsSheet(SpreadsheetZip& zip, SheetLinesBuilder& out, const RegionalSettings& rs) {
    Styles styles;
    if (zip.has(QStringLiteral("styles.xml"))) {
        ZipXmlReader r(zip, QStringLiteral("styles.xml"), QStringLiteral("styles.xml"));
        readStylesUpToBody(r, styles);
    }
    ZipXmlReader r(zip, QStringLiteral("content.xml"), Spreadsheet::tr("the spreadsheet's content is missing"));
    if (readStylesUpToBody(r, styles)) {
        while (!r.atEnd()) {
            if (r.next() != Token::StartElement) continue;
            if (r.xml().namespaceUri() == kTable && r.xml().name() == L1("table")) {
                const QString name = r.xml().attributes().value(kTable, L1("name")).toString();
                // The reader stops at this table's end tag, so later sheets are never read.
                TableReader(r, out, styles, rs).read();
                return name;
            }
        }
    }
    throw SpreadsheetError(spreadsheetDamagedError(Spreadsheet::tr("the spreadsheet has no sheet")));
}

} // namespace brevant
