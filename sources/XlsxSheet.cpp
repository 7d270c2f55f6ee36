#include "XlsxSheet.h"

#include "CellNumberFormat.h"
#include "SheetLines.h"
#include "SpreadsheetZip.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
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

// decodeEscapes on UTF-8 text; a text without the escapes stays as it is.
void decodeEscapes(std::string& utf8) {
    if (utf8.find("_x") == std::string::npos) return;
    QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    decodeEscapes(text);
    const QByteArray decoded = text.toUtf8();
    utf8.assign(decoded.constData(), size_t(decoded.size()));
}

QByteArrayView viewOf(const std::string& s) { return QByteArrayView(s.data(), qsizetype(s.size())); }

// Which texts of a string item (<si> of the shared strings, <is> of a cell) are its text:
// those of its <t>, or of the <t> of each rich text run (<r>); phonetic guides (<rPh>) and
// run properties are not. Fed the elements inside the item.
class StringItem {
public:
    void startElement(QByteArrayView name) {
        ++m_open;
        // Inside a <t> every text counts, markup within it aside; inside anything else
        // nothing does.
        if (m_textFrom > 0 || m_skipFrom > 0) return;
        if (xmlNameIs(name, "t")) m_textFrom = m_open;
        else if (!xmlNameIs(name, "r")) m_skipFrom = m_open;
    }
    void endElement() {
        if (m_textFrom == m_open) m_textFrom = 0;
        if (m_skipFrom == m_open) m_skipFrom = 0;
        --m_open;
    }
    bool takesText() const { return m_textFrom > 0; }
    int open() const { return m_open; }

private:
    int m_open = 0;       // elements open inside the item
    int m_textFrom = 0;   // the level of the <t> whose text is read, 0 outside one
    int m_skipFrom = 0;   // the level of the element skipped, 0 outside one
};

/// The shared strings, as UTF-8 one after the other.
class SharedStrings : XmlEvents {
public:
    qsizetype size() const { return qsizetype(m_offsets.size()) - 1; }
    qint64 bytes() const { return qint64(m_bytes.size()); }
    QByteArrayView at(qsizetype i) const {
        return viewOf(m_bytes).sliced(m_offsets[size_t(i)], m_offsets[size_t(i) + 1] - m_offsets[size_t(i)]);
    }
    void read(SpreadsheetZip& zip, const QString& part, SheetLinesBuilder& budget) {
        m_budget = &budget;
        // The texts take less than their XML: room for them at once, not grown in steps.
        const qint64 claimed = std::min(zip.claimedSize(part), budget.maxBytes());
        if (claimed > 0) {
            m_bytes.reserve(size_t(claimed));
            m_offsets.reserve(size_t(claimed / 32));
        }
        ZipXmlStream(zip, part, part).parse(*this);
    }

private:
    void startElement(QByteArrayView name, std::span<const XmlAttribute>) override {
        if (m_item) m_item->startElement(name);
        else if (xmlNameIs(name, "si")) m_item.emplace();
    }
    void endElement(QByteArrayView) override {
        if (!m_item) return;
        if (m_item->open() > 0) {
            m_item->endElement();
            return;
        }
        m_item.reset();
        decodeEscapes(m_text);
        m_budget->charge(qsizetype(m_text.size() + sizeof(qsizetype)));
        m_bytes.append(m_text);
        m_offsets.push_back(qsizetype(m_bytes.size()));
        m_text.clear();
    }
    void text(QByteArrayView utf8) override {
        if (m_item && m_item->takesText()) m_text.append(utf8.data(), size_t(utf8.size()));
    }

    SheetLinesBuilder* m_budget = nullptr;
    std::optional<StringItem> m_item;   // while inside an <si>
    std::string m_text;                 // its text so far
    std::string m_bytes;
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
std::optional<std::pair<int, int>> parseCellName(QByteArrayView ref) {
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    qsizetype i = 0;
    qint64 column = 0, row = 0;
    for (; i < ref.size() && letter(ref[i]); ++i)
        column = std::min<qint64>(column * 26 + ((ref[i] & ~0x20) - 'A' + 1), qint64(1) << 40);
    const qsizetype letters = i;
    for (; i < ref.size() && ref[i] >= '0' && ref[i] <= '9'; ++i) row = std::min<qint64>(row * 10 + (ref[i] - '0'), qint64(1) << 40);
    if (letters == 0 || i == letters || i != ref.size() || row == 0) return std::nullopt;
    if (column > kMaxSheetColumns || row > kMaxSheetRows)
        throw SpreadsheetError(cellOutsideSheetError(QString::fromUtf8(ref)));
    return std::pair<int, int>{int(row - 1), int(column - 1)};
}

// A row number of <row r="...">, from 0.
int parseRowNumber(QByteArrayView r) {
    bool ok = false;
    const qint64 n = r.toLongLong(&ok);
    if (!ok || n < 1) throw SpreadsheetError(spreadsheetDamagedError(Spreadsheet::tr("row number \"%1\"").arg(QString::fromUtf8(r))));
    if (n > kMaxSheetRows) throw SpreadsheetError(cellOutsideSheetError(QStringLiteral("A%1").arg(n)));
    return int(n - 1);
}

// An index (a shared string's, a style's): decimal digits; -1 for anything else.
qint64 decimalIndex(QByteArrayView digits) {
    if (digits.isEmpty() || digits.size() > 12) return -1;
    qint64 n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

enum class CellType : quint8 { Number, Shared, Inline, Boolean, Other };

// Where SheetReader gives the cells it reads: a cell's value as the sheet holds it.
class CellSink {
public:
    virtual void cell(int row, int column, CellType type, int style, QByteArrayView value) = 0;

protected:
    ~CellSink() = default;
};

// Writes cells into the lines: shared strings looked up, numbers shown as the sheet
// shows them, booleans as 1 or 0.
class CellWriter : public CellSink {
public:
    CellWriter(SheetLinesBuilder& out, const SharedStrings& strings, const std::vector<CellNumberFormat>& formats,
               const RegionalSettings& rs)
        : m_out(out), m_strings(strings), m_formats(formats), m_rs(rs) {}

    void cell(int row, int column, CellType type, int style, QByteArrayView value) override {
        switch (type) {
        case CellType::Shared: {
            const qint64 index = decimalIndex(value.trimmed());
            if (index < 0 || index >= m_strings.size())
                throw SpreadsheetError(spreadsheetDamagedError(Spreadsheet::tr("a cell of row %1 names shared text %2, but the file has %3")
                                                                   .arg(row + 1)
                                                                   .arg(QString::fromUtf8(value))
                                                                   .arg(m_strings.size())));
            m_out.cell(row, column, m_strings.at(index));
            break;
        }
        case CellType::Boolean: {
            const QByteArrayView v = value.trimmed();
            m_out.cell(row, column, QByteArrayView(xmlNameIs(v, "1") || xmlNameIs(v, "true") ? "1" : "0"));
            break;
        }
        case CellType::Number: {
            static const CellNumberFormat general;
            const CellNumberFormat& format = style >= 0 && size_t(style) < m_formats.size() ? m_formats[size_t(style)] : general;
            const QByteArrayView digits = value.trimmed();
            if (formatGeneralDigits(digits, format, m_rs, m_number)) {
                m_out.cell(row, column, QByteArrayView(m_number));
                break;
            }
            bool ok = false;
            const double number = digits.toDouble(&ok);
            if (!ok) {
                m_out.cell(row, column, value);
                break;
            }
            m_out.cell(row, column, QStringView(formatCellNumber(number, format, m_rs)));
            break;
        }
        case CellType::Inline:
            m_out.cell(row, column, value);
            break;
        case CellType::Other:
            // Text results of formulas, errors (#N/A), ISO dates: as written.
            m_text.assign(value.data(), size_t(value.size()));
            decodeEscapes(m_text);
            m_out.cell(row, column, viewOf(m_text));
            break;
        }
    }

private:
    SheetLinesBuilder& m_out;
    const SharedStrings& m_strings;
    const std::vector<CellNumberFormat>& m_formats;
    const RegionalSettings& m_rs;
    QByteArray m_number;   // a number as shown
    std::string m_text;
};

// Cells handed from the thread that reads the sheet's XML to the one that writes them
// into the lines, in batches, so that the two share the machine's cores. The reader's
// error reaches the writer after the cells read before it, as if one thread did both.
class CellPipe : public CellSink {
public:
    /// Thrown to the reader when the writer has given up.
    struct Cancelled {};

    // The reader's side.
    void cell(int row, int column, CellType type, int style, QByteArrayView value) override {
        const Record r{row, column, style, quint32(value.size()), type};
        m_filling.append(reinterpret_cast<const char*>(&r), sizeof r);
        m_filling.append(value.data(), size_t(value.size()));
        if (m_filling.size() >= kBatchBytes) handOver();
    }
    /// The end of the sheet, or the error that ended its reading.
    void close(std::exception_ptr error) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_queue.size() < kBatches || m_cancelled; });
        if (m_cancelled) return;
        if (!m_filling.empty()) m_queue.push_back(std::move(m_filling));
        m_closed = true;
        m_error = error;
        m_changed.notify_all();
    }

    // The writer's side: gives every cell to to, then throws the reader's error if any.
    void drain(CellSink& to) {
        std::string batch;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                if (!batch.empty()) {
                    batch.clear();   // keeps its memory for the reader
                    m_spare.push_back(std::move(batch));
                }
                m_changed.wait(lock, [&] { return !m_queue.empty() || m_closed; });
                if (m_queue.empty()) {
                    if (m_error) std::rethrow_exception(m_error);
                    return;
                }
                batch = std::move(m_queue.front());
                m_queue.pop_front();
                m_changed.notify_all();
            }
            for (size_t at = 0; at < batch.size();) {
                Record r;
                std::memcpy(&r, batch.data() + at, sizeof r);
                at += sizeof r;
                to.cell(r.row, r.column, r.type, r.style, QByteArrayView(batch.data() + at, qsizetype(r.length)));
                at += r.length;
            }
        }
    }
    void cancel() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_cancelled = true;
        m_changed.notify_all();
    }

private:
    static constexpr size_t kBatchBytes = 64 * 1024;
    static constexpr size_t kBatches = 4;   // waiting for the writer, at most
    struct Record {
        qint32 row, column, style;
        quint32 length;
        CellType type;
    };

    void handOver() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_queue.size() < kBatches || m_cancelled; });
        if (m_cancelled) throw Cancelled();
        m_queue.push_back(std::move(m_filling));
        m_filling.clear();
        if (!m_spare.empty()) {
            m_filling = std::move(m_spare.back());
            m_spare.pop_back();
        }
        m_changed.notify_all();
    }

    std::string m_filling;   // the reader's batch
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::string> m_queue;
    std::vector<std::string> m_spare;
    bool m_closed = false;
    bool m_cancelled = false;
    std::exception_ptr m_error;
};

// The cells of <sheetData>: its <row> elements and their <c> cells, anything else skipped.
class SheetReader : XmlEvents {
public:
    SheetReader(ZipXmlStream& r, CellSink& out) : m_r(r), m_out(out) {}

    void read() { m_r.parse(*this); }

private:
    // What of a cell is being read: its value (<v>), its inline text (<is>), or a child
    // skipped (the formula, extensions).
    enum class CellPart { None, Value, Inline, Skipped };

    void startElement(QByteArrayView name, std::span<const XmlAttribute> attributes) override {
        if (m_skipped > 0) {
            ++m_skipped;
        } else if (m_inCell) {
            cellStart(name);
        } else if (!m_inSheetData) {
            m_inSheetData = xmlNameIs(name, "sheetData");
        } else if (xmlNameIs(name, "row")) {
            QByteArrayView r;
            for (const XmlAttribute& a : attributes)
                if (xmlNameIs(a.name, "r")) r = a.value;
            m_row = r.isEmpty() ? m_row + 1 : parseRowNumber(r);
            if (m_row >= kMaxSheetRows) throw SpreadsheetError(cellOutsideSheetError(QStringLiteral("A%1").arg(qint64(m_row) + 1)));
            m_column = -1;
        } else if (xmlNameIs(name, "c")) {
            cellBegin(attributes);
        } else {
            m_skipped = 1;
        }
    }

    void endElement(QByteArrayView name) override {
        if (m_skipped > 0) {
            --m_skipped;
        } else if (m_inCell) {
            cellEnd();
        } else if (m_inSheetData && xmlNameIs(name, "sheetData")) {
            m_r.stop();
        }
    }

    void text(QByteArrayView utf8) override {
        if (m_part == CellPart::Value || (m_part == CellPart::Inline && m_inline.takesText())) m_value.append(utf8.data(), size_t(utf8.size()));
    }

    void cellBegin(std::span<const XmlAttribute> attributes) {
        m_inCell = true;
        m_cellOpen = 0;
        m_part = CellPart::None;
        m_type = CellType::Number;
        m_style = 0;
        m_hasValue = false;
        m_value.clear();   // keeps its buffer for the next cell
        if (m_row < 0) m_row = 0;   // a cell outside any row element
        bool named = false;
        for (const auto& [n, v] : attributes) {
            if (xmlNameIs(n, "r")) {
                const std::optional<std::pair<int, int>> cell = parseCellName(v);
                if (!cell) throw SpreadsheetError(spreadsheetDamagedError(Spreadsheet::tr("cell name \"%1\"").arg(QString::fromUtf8(v))));
                m_column = cell->second;
                named = true;
            } else if (xmlNameIs(n, "t")) {
                m_type = xmlNameIs(v, "s")           ? CellType::Shared
                         : xmlNameIs(v, "inlineStr") ? CellType::Inline
                         : xmlNameIs(v, "b")         ? CellType::Boolean
                         : xmlNameIs(v, "n")         ? CellType::Number
                                                     : CellType::Other;
            } else if (xmlNameIs(n, "s")) {
                const qint64 style = decimalIndex(v);
                m_style = style >= 0 && style <= INT32_MAX ? int(style) : v.toInt();
            }
        }
        if (!named) ++m_column;
    }

    void cellStart(QByteArrayView name) {
        if (++m_cellOpen > 1) {
            if (m_part == CellPart::Inline) m_inline.startElement(name);
            return;   // markup inside a <v> keeps its text, inside a skipped child nothing
        }
        if (xmlNameIs(name, "v")) {
            m_part = CellPart::Value;
            m_hasValue = true;
        } else if (xmlNameIs(name, "is")) {
            m_part = CellPart::Inline;
            m_inline = StringItem();
            m_value.clear();
            m_hasValue = true;
        } else {
            m_part = CellPart::Skipped;
        }
    }

    void cellEnd() {
        if (m_cellOpen == 0) {
            m_inCell = false;
            if (m_hasValue) m_out.cell(m_row, m_column, m_type, m_style, viewOf(m_value));
            return;
        }
        if (m_cellOpen-- > 1) {
            if (m_part == CellPart::Inline) m_inline.endElement();
            return;
        }
        if (m_part == CellPart::Inline) decodeEscapes(m_value);
        m_part = CellPart::None;
    }

    ZipXmlStream& m_r;
    CellSink& m_out;
    bool m_inSheetData = false;
    int m_skipped = 0;          // elements open in one skipped whole, 0 outside one
    int m_row = -1;
    int m_column = -1;
    // The cell being read.
    bool m_inCell = false;
    int m_cellOpen = 0;         // elements open inside it
    CellPart m_part = CellPart::None;
    StringItem m_inline;
    CellType m_type = CellType::Number;
    int m_style = 0;
    bool m_hasValue = false;
    std::string m_value;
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
    qint64 stringsSize = 0;
    if (const std::optional<QString> part = targetOfType(rels, L1("/sharedStrings")); part && zip.has(*part)) {
        strings.read(zip, *part, out);
        stringsSize = strings.bytes();
    }
    // A sheet's lines take a fraction of its XML (a fifth in the benchmark's, with its
    // texts shared), more with the texts inline.
    out.expect(std::max<qint64>(zip.claimedSize(sheet->target), 0) / 2 + stringsSize);

    // The sheet's XML is read on a thread of its own while this one writes its cells.
    CellPipe pipe;
    std::thread reader([&zip, &pipe, target = sheet->target] {
        try {
            ZipXmlStream r(zip, target, Spreadsheet::tr("the first sheet is missing"));
            SheetReader(r, pipe).read();
            pipe.close(nullptr);
        } catch (const CellPipe::Cancelled&) {
        } catch (...) {
            pipe.close(std::current_exception());
        }
    });
    struct Join {
        CellPipe& pipe;
        std::thread& reader;
        ~Join() {
            pipe.cancel();
            reader.join();
        }
    } join{pipe, reader};
    CellWriter writer(out, strings, formats, rs);
    pipe.drain(writer);
    return sheetName;
}

} // namespace brevant
