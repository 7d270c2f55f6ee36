#include "XlsxSheet.h"

#include "CellNumberFormat.h"
#include "SheetLines.h"
#include "SpreadsheetZip.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>

#include <optional>
#include <vector>

namespace brevant {

namespace {

using Token = QXmlStreamReader::TokenType;
using L1 = QLatin1StringView;

QStringView attribute(const QXmlStreamAttributes& attributes, L1 localName) {
    for (const QXmlStreamAttribute& a : attributes)
        if (a.name() == localName) return a.value();
    return {};
}

struct Relationship {
    QString type;
    QString target;   // the part's name in the archive
};

// The folder of a part ("xl/workbook.xml" → "xl").
QString folderOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

// A relationship's target as a part name: absolute from the archive's root, or relative
// to the folder of the part that names it.
QString resolveTarget(const QString& fromFolder, QStringView target) {
    if (target.startsWith(QLatin1Char('/'))) return QDir::cleanPath(target.mid(1).toString());
    return QDir::cleanPath(fromFolder.isEmpty() ? target.toString() : fromFolder + QLatin1Char('/') + target.toString());
}

// The relationships of a part, by id; none when the part has no relationship file.
QHash<QString, Relationship> relationshipsOf(SpreadsheetZip& zip, const QString& part) {
    const QString folder = folderOf(part);
    const QString file = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    const QString relsName = (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/") + file +
                             QStringLiteral(".rels");
    QHash<QString, Relationship> out;
    if (!zip.has(relsName)) return out;
    ZipXmlReader r(zip, relsName, relsName);
    while (!r.atEnd()) {
        if (r.next() != Token::StartElement || r.xml().name() != L1("Relationship")) continue;
        const QXmlStreamAttributes a = r.xml().attributes();
        // External targets (web addresses) are no parts of the file.
        if (attribute(a, L1("TargetMode")) == L1("External")) continue;
        out.insert(attribute(a, L1("Id")).toString(),
                   {attribute(a, L1("Type")).toString(), resolveTarget(folder, attribute(a, L1("Target")))});
    }
    return out;
}

std::optional<QString> targetOfType(const QHash<QString, Relationship>& rels, L1 typeEnd) {
    for (const Relationship& r : rels)
        if (r.type.endsWith(typeEnd)) return r.target;
    return std::nullopt;
}

// Office Open XML escapes characters that XML cannot hold as _xHHHH_ (a carriage return
// is _x000D_); _x005F_ escapes the underscore itself.
void decodeEscapes(QString& s) {
    if (!s.contains(QLatin1String("_x"))) return;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('_') && i + 6 < s.size() && s[i + 1] == QLatin1Char('x') && s[i + 6] == QLatin1Char('_')) {
            bool ok = false;
            const uint code = QStringView(s).mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    s = std::move(out);
}

// The text of a string item (<si> or <is>): its <t>, or the <t> of each rich text run
// joined; phonetic guides (<rPh>) are not part of the text.
QString richText(ZipXmlReader& r) {
    QString text;
    int depth = 1;
    while (depth > 0) {
        const Token t = r.next();
        if (t == Token::StartElement) {
            const QStringView name = r.xml().name();
            if (name == L1("t")) {
                text += r.elementText();
            } else if (name == L1("r")) {
                ++depth;
            } else {
                r.skipElement();
            }
        } else if (t == Token::EndElement) {
            --depth;
        } else if (t == Token::EndDocument) {
            break;
        }
    }
    decodeEscapes(text);
    return text;
}

/// The shared strings, as UTF-8 one after the other.
class SharedStrings {
public:
    qsizetype size() const { return qsizetype(m_offsets.size()) - 1; }
    QByteArrayView at(qsizetype i) const {
        return QByteArrayView(m_bytes).sliced(m_offsets[size_t(i)], m_offsets[size_t(i) + 1] - m_offsets[size_t(i)]);
    }
    void read(SpreadsheetZip& zip, const QString& part, SheetLinesBuilder& budget) {
        ZipXmlReader r(zip, part, part);
        while (!r.atEnd()) {
            if (r.next() != Token::StartElement || r.xml().name() != L1("si")) continue;
            const QByteArray utf8 = richText(r).toUtf8();
            budget.charge(utf8.size() + qsizetype(sizeof(qsizetype)));
            m_bytes.append(utf8);
            m_offsets.push_back(m_bytes.size());
        }
    }

private:
    QByteArray m_bytes;
    std::vector<qsizetype> m_offsets{0};
};

// The number format of every cell style (cellXfs, by position), from styles.xml.
std::vector<CellNumberFormat> readCellFormats(SpreadsheetZip& zip, const std::optional<QString>& part) {
    std::vector<CellNumberFormat> out;
    if (!part || !zip.has(*part)) return out;
    QHash<int, QString> codes;
    QHash<int, CellNumberFormat> parsed;
    ZipXmlReader r(zip, *part, *part);
    bool inCellXfs = false;
    while (!r.atEnd()) {
        const Token t = r.next();
        if (t == Token::EndElement && r.xml().name() == L1("cellXfs")) inCellXfs = false;
        if (t != Token::StartElement) continue;
        const QStringView name = r.xml().name();
        if (name == L1("numFmt")) {
            const QXmlStreamAttributes a = r.xml().attributes();
            codes.insert(attribute(a, L1("numFmtId")).toInt(), attribute(a, L1("formatCode")).toString());
        } else if (name == L1("cellXfs")) {
            inCellXfs = true;
        } else if (name == L1("xf") && inCellXfs) {
            const int id = attribute(r.xml().attributes(), L1("numFmtId")).toInt();
            auto found = parsed.constFind(id);
            if (found == parsed.constEnd())
                found = parsed.insert(id, parseExcelNumberFormat(codes.contains(id) ? codes.value(id) : builtInExcelNumberFormat(id)));
            out.push_back(*found);
        }
    }
    return out;
}

// "AB12" → column 27 (from 0) and row 11 (from 0); nothing when it is no cell name.
// Throws when the name lies beyond the sheet limits.
std::optional<std::pair<int, int>> parseCellName(QStringView ref) {
    qsizetype i = 0;
    qint64 column = 0, row = 0;
    for (; i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128; ++i)
        column = std::min<qint64>(column * 26 + (ref[i].toUpper().unicode() - u'A' + 1), qint64(1) << 40);
    const qsizetype letters = i;
    for (; i < ref.size() && ref[i].isDigit() && ref[i].unicode() < 128; ++i)
        row = std::min<qint64>(row * 10 + (ref[i].unicode() - u'0'), qint64(1) << 40);
    if (letters == 0 || i == letters || i != ref.size() || row == 0) return std::nullopt;
    if (column > kMaxSheetColumns || row > kMaxSheetRows)
        throw SpreadsheetError(cellOutsideSheetError(ref.toString()));
    return std::pair<int, int>{int(row - 1), int(column - 1)};
}

// A row number of <row r="...">, from 0.
int parseRowNumber(QStringView r) {
    bool ok = false;
    const qint64 n = r.toLongLong(&ok);
    if (!ok || n < 1) throw SpreadsheetError(spreadsheetDamagedError(Spreadsheet::tr("row number \"%1\"").arg(r.toString())));
    if (n > kMaxSheetRows) throw SpreadsheetError(cellOutsideSheetError(QStringLiteral("A%1").arg(n)));
    return int(n - 1);
}

class SheetReader {
public:
    SheetReader(ZipXmlReader& r, SheetLinesBuilder& out, const SharedStrings& strings,
                const std::vector<CellNumberFormat>& formats, const RegionalSettings& rs)
        : m_r(r), m_out(out), m_strings(strings), m_formats(formats), m_rs(rs) {}

    void read() {
        bool inSheetData = false;
        while (!m_r.atEnd()) {
            const Token t = m_r.next();
            if (t == Token::EndElement && inSheetData && m_r.xml().name() == L1("sheetData")) return;
            if (t != Token::StartElement) continue;
            const QStringView name = m_r.xml().name();
            if (!inSheetData) {
                inSheetData = name == L1("sheetData");
                continue;
            }
            if (name == L1("row")) {
                const QXmlStreamAttributes a = m_r.xml().attributes();
                const QStringView r = attribute(a, L1("r"));
                m_row = r.isEmpty() ? m_row + 1 : parseRowNumber(r);
                if (m_row >= kMaxSheetRows) throw SpreadsheetError(cellOutsideSheetError(QStringLiteral("A%1").arg(qint64(m_row) + 1)));
                m_column = -1;
            } else if (name == L1("c")) {
                readCell();
            } else {
                m_r.skipElement();
            }
        }
    }

private:
    enum class CellType { Number, Shared, Inline, Boolean, Other };

    void readCell() {
        CellType type = CellType::Number;
        int styleIndex = 0;
        if (m_row < 0) m_row = 0;   // a cell outside any row element
        bool named = false;
        {
            // The attributes are let go before the next token: held, they would be
            // copied at every token that follows.
            const QXmlStreamAttributes a = m_r.xml().attributes();
            for (const QXmlStreamAttribute& at : a) {
                const QStringView name = at.name();
                const QStringView value = at.value();
                if (name == L1("r")) {
                    const std::optional<std::pair<int, int>> cell = parseCellName(value);
                    if (!cell) throw SpreadsheetError(spreadsheetDamagedError(Spreadsheet::tr("cell name \"%1\"").arg(value.toString())));
                    m_column = cell->second;
                    named = true;
                } else if (name == L1("t")) {
                    type = value == L1("s")           ? CellType::Shared
                           : value == L1("inlineStr") ? CellType::Inline
                           : value == L1("b")         ? CellType::Boolean
                           : value == L1("n")         ? CellType::Number
                                                      : CellType::Other;
                } else if (name == L1("s")) {
                    styleIndex = value.toInt();
                }
            }
        }
        if (!named) ++m_column;
        m_value.resize(0);   // keeps its buffer for the next cell
        bool hasValue = false;
        int depth = 1;
        while (depth > 0) {
            const Token t = m_r.next();
            if (t == Token::StartElement) {
                const QStringView name = m_r.xml().name();
                if (name == L1("v")) {
                    m_r.appendElementText(m_value);
                    hasValue = true;
                } else if (name == L1("is")) {
                    m_value = richText(m_r);
                    hasValue = true;
                } else {
                    m_r.skipElement();   // the formula, extensions
                }
            } else if (t == Token::EndElement) {
                --depth;
            } else if (t == Token::EndDocument) {
                return;
            }
        }
        if (!hasValue) return;
        switch (type) {
        case CellType::Shared: {
            bool ok = false;
            const qint64 index = QStringView(m_value).trimmed().toLongLong(&ok);
            if (!ok || index < 0 || index >= m_strings.size())
                throw SpreadsheetError(spreadsheetDamagedError(Spreadsheet::tr("a cell of row %1 names shared text %2, but the file has %3")
                                                                   .arg(m_row + 1)
                                                                   .arg(m_value)
                                                                   .arg(m_strings.size())));
            m_out.cell(m_row, m_column, m_strings.at(index));
            break;
        }
        case CellType::Boolean: {
            const QStringView v = QStringView(m_value).trimmed();
            m_out.cell(m_row, m_column, QByteArrayView(v == L1("1") || v == L1("true") ? "1" : "0"));
            break;
        }
        case CellType::Number: {
            bool ok = false;
            const double number = QStringView(m_value).trimmed().toDouble(&ok);
            if (!ok) {
                m_out.cell(m_row, m_column, QStringView(m_value));
                break;
            }
            static const CellNumberFormat general;
            const CellNumberFormat& format =
                styleIndex >= 0 && size_t(styleIndex) < m_formats.size() ? m_formats[size_t(styleIndex)] : general;
            m_out.cell(m_row, m_column, QStringView(formatCellNumber(number, format, m_rs)));
            break;
        }
        case CellType::Inline:
            m_out.cell(m_row, m_column, QStringView(m_value));
            break;
        case CellType::Other:
            // Text results of formulas, errors (#N/A), ISO dates: as written.
            decodeEscapes(m_value);
            m_out.cell(m_row, m_column, QStringView(m_value));
            break;
        }
    }

    ZipXmlReader& m_r;
    SheetLinesBuilder& m_out;
    const SharedStrings& m_strings;
    const std::vector<CellNumberFormat>& m_formats;
    const RegionalSettings& m_rs;
    int m_row = -1;
    int m_column = -1;
    QString m_value;
};

} // namespace

bool isXlsxArchive(const SpreadsheetZip& zip) {
    return zip.has(QStringLiteral("[Content_Types].xml")) &&
           (zip.has(QStringLiteral("_rels/.rels")) || zip.has(QStringLiteral("xl/workbook.xml")));
}

QString readXlsxSheet(SpreadsheetZip& zip, SheetLinesBuilder& out, const RegionalSettings& rs) {
    const QString workbook =
        targetOfType(relationshipsOf(zip, QString()), L1("/officeDocument")).value_or(QStringLiteral("xl/workbook.xml"));
    if (workbook.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive))
        throw SpreadsheetError(Spreadsheet::tr("the workbook is in Excel's binary format (.xlsb): save it as .xlsx"));

    QString sheetId, sheetName;
    {
        ZipXmlReader r(zip, workbook, Spreadsheet::tr("the workbook is missing"));
        while (!r.atEnd() && sheetId.isNull()) {
            if (r.next() != Token::StartElement || r.xml().name() != L1("sheet")) continue;
            const QXmlStreamAttributes a = r.xml().attributes();
            for (const QXmlStreamAttribute& at : a)
                if (at.name() == L1("id") && !at.namespaceUri().isEmpty()) sheetId = at.value().toString();
            sheetName = attribute(a, L1("name")).toString();
            if (sheetId.isNull()) sheetId = QLatin1String("");
        }
    }
    if (sheetId.isNull()) throw SpreadsheetError(spreadsheetDamagedError(Spreadsheet::tr("the workbook has no sheet")));
    const QHash<QString, Relationship> rels = relationshipsOf(zip, workbook);
    const auto sheet = rels.constFind(sheetId);
    if (sheet == rels.constEnd()) throw SpreadsheetError(spreadsheetDamagedError(Spreadsheet::tr("the first sheet is missing")));

    const std::vector<CellNumberFormat> formats = readCellFormats(zip, targetOfType(rels, L1("/styles")));
    SharedStrings strings;
    if (const std::optional<QString> part = targetOfType(rels, L1("/sharedStrings")); part && zip.has(*part))
        strings.read(zip, *part, out);

    ZipXmlReader r(zip, sheet->target, Spreadsheet::tr("the first sheet is missing"));
    SheetReader(r, out, strings, formats, rs).read();
    return sheetName;
}

} // namespace brevant
