#include "XlsSheet.h"

#include "CellNumberFormat.h"
#include "SheetLines.h"

#include <QCoreApplication>
#include <QFile>

#include <freexl.h>

#include <optional>
#include <vector>

namespace brevant {

namespace {

// FreeXL keeps a table of 16 bytes for every cell that a sheet's dimensions record
// claims, for every sheet, as soon as it opens the file: a file of 6 KB can claim
// 256 MB a sheet. A catalogue in .xls (at most 65,536 rows of the 30 columns) claims
// 2 million cells; the file may claim four times that, 128 MB of FreeXL's memory.
constexpr qint64 kMaxClaimedCells = qint64(8) << 20;

const char kOle2Signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// Little-endian numbers at a place the caller has checked to lie inside b.
quint32 u32(const QByteArray& b, qint64 at) {
    const auto* d = reinterpret_cast<const uchar*>(b.constData()) + at;
    return quint32(d[0]) | quint32(d[1]) << 8 | quint32(d[2]) << 16 | quint32(d[3]) << 24;
}
quint16 u16(const QByteArray& b, qint64 at) {
    const auto* d = reinterpret_cast<const uchar*>(b.constData()) + at;
    return quint16(d[0] | d[1] << 8);
}

/// Just enough of the OLE2 compound file format to find a stream by name and read it:
/// to see a workbook's password lock and what its sheets claim before FreeXL opens it.
class CompoundFile {
public:
    struct Entry {
        QString name;
        int type = 0;   // 1 storage, 2 stream, 5 root
        quint32 start = 0;
        quint64 size = 0;
    };

    /// Nothing when the file's structure does not hold together.
    static std::optional<CompoundFile> open(const QByteArray& bytes) {
        CompoundFile f(bytes);
        if (!f.readHeader() || !f.readDirectory()) return std::nullopt;
        return f;
    }

    const std::vector<Entry>& entries() const { return m_entries; }

    /// The stream's bytes; nothing when its chain of sectors is broken.
    std::optional<QByteArray> stream(const Entry& e) const {
        if (e.size < m_miniCutoff && !m_entries.empty()) {
            const std::optional<QByteArray> mini = chain(m_entries[0].start, m_entries[0].size, m_fat, m_sectorSize);
            if (!mini) return std::nullopt;
            return chain(e.start, e.size, m_miniFat, 64, &*mini);
        }
        return chain(e.start, e.size, m_fat, m_sectorSize);
    }

private:
    explicit CompoundFile(const QByteArray& bytes) : m_bytes(bytes) {}

    qint64 sectorOffset(quint32 sector) const { return (qint64(sector) + 1) * m_sectorSize; }
    bool sectorInFile(quint32 sector) const { return sectorOffset(sector) + m_sectorSize <= m_bytes.size(); }

    bool readHeader() {
        if (m_bytes.size() < 512 || !m_bytes.startsWith(QByteArrayView(kOle2Signature, 8))) return false;
        const quint16 shift = u16(m_bytes, 30);
        if (shift != 9 && shift != 12) return false;
        m_sectorSize = 1 << shift;
        m_miniCutoff = u32(m_bytes, 56);
        // The sectors of the allocation table: 109 named in the header, more in a chain.
        std::vector<quint32> fatSectors;
        for (int i = 0; i < 109; ++i) fatSectors.push_back(u32(m_bytes, 76 + 4 * i));
        quint32 difat = u32(m_bytes, 68);
        for (qint64 guard = 0; difat < 0xFFFFFFFA && guard < m_bytes.size() / m_sectorSize; ++guard) {
            if (!sectorInFile(difat)) return false;
            const qint64 at = sectorOffset(difat);
            for (int i = 0; i < m_sectorSize / 4 - 1; ++i) fatSectors.push_back(u32(m_bytes, at + 4 * i));
            difat = u32(m_bytes, at + m_sectorSize - 4);
        }
        for (quint32 s : fatSectors) {
            if (s >= 0xFFFFFFFA) continue;
            if (!sectorInFile(s)) return false;
            for (int i = 0; i < m_sectorSize / 4; ++i) m_fat.push_back(u32(m_bytes, sectorOffset(s) + 4 * i));
        }
        const std::optional<QByteArray> miniFat =
            chain(u32(m_bytes, 60), quint64(u32(m_bytes, 64)) * m_sectorSize, m_fat, m_sectorSize);
        if (miniFat)
            for (qint64 i = 0; i + 4 <= miniFat->size(); i += 4) m_miniFat.push_back(u32(*miniFat, i));
        m_firstDirectorySector = u32(m_bytes, 48);
        return true;
    }

    bool readDirectory() {
        const std::optional<QByteArray> dir = chain(m_firstDirectorySector, 0, m_fat, m_sectorSize, nullptr, true);
        if (!dir) return false;
        for (qint64 at = 0; at + 128 <= dir->size(); at += 128) {
            Entry e;
            const int length = std::min<int>(u16(*dir, at + 64), 64);
            e.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(dir->constData() + at), std::max(0, length / 2 - 1));
            e.type = quint8((*dir)[at + 66]);
            e.start = u32(*dir, at + 116);
            e.size = m_sectorSize == 512 ? u32(*dir, at + 120) : u32(*dir, at + 120) | quint64(u32(*dir, at + 124)) << 32;
            m_entries.push_back(e);
        }
        return !m_entries.empty();
    }

    // Follows a chain of sectors from first through table, up to size bytes (or to the
    // chain's end when toEnd). From `inside` (the mini stream) or the file itself.
    std::optional<QByteArray> chain(quint32 first, quint64 size, const std::vector<quint32>& table, int sectorSize,
                                    const QByteArray* inside = nullptr, bool toEnd = false) const {
        QByteArray out;
        if (size > quint64(m_bytes.size()) && !toEnd) return std::nullopt;
        const qint64 limit = qint64(table.size());
        quint32 sector = first;
        for (qint64 steps = 0; sector < 0xFFFFFFFA && (toEnd || quint64(out.size()) < size); ++steps) {
            if (steps > limit || sector >= table.size()) return std::nullopt;
            const qint64 at = inside ? qint64(sector) * sectorSize : sectorOffset(sector);
            const QByteArray& from = inside ? *inside : m_bytes;
            if (at + sectorSize > from.size()) return std::nullopt;
            out.append(from.constData() + at, sectorSize);
            sector = table[sector];
        }
        if (!toEnd) {
            if (quint64(out.size()) < size) return std::nullopt;
            out.truncate(qint64(size));
        }
        return out;
    }

    const QByteArray& m_bytes;
    int m_sectorSize = 512;
    quint32 m_miniCutoff = 4096;
    quint32 m_firstDirectorySector = 0;
    std::vector<quint32> m_fat, m_miniFat;
    std::vector<Entry> m_entries;
};

// The cells the dimensions records of a BIFF workbook stream claim, all sheets together.
qint64 claimedCells(const QByteArray& stream) {
    qint64 cells = 0;
    bool biff8 = true;
    for (qint64 at = 0; at + 4 <= stream.size();) {
        const quint16 type = u16(stream, at);
        const quint16 length = u16(stream, at + 2);
        const qint64 data = at + 4;
        if (data + length > stream.size()) break;
        if (type == 0x0809 && length >= 2) biff8 = u16(stream, data) == 0x0600;
        if (type == 0x0200) {
            if (biff8 && length >= 12) cells += qint64(u32(stream, data + 4)) * u16(stream, data + 10);
            else if (length >= 8) cells += qint64(u16(stream, data + 2)) * u16(stream, data + 6);
        }
        at = data + length;
    }
    return cells;
}

QString freexlErrorText(int code) {
    switch (code) {
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("FreeXL: out of memory");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE: return QStringLiteral("FreeXL: no valid OLE2 header");
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY: return QStringLiteral("FreeXL: broken OLE2 structure (%1)").arg(code);
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX:
    case FREEXL_ILLEGAL_RK_VALUE: return QStringLiteral("FreeXL: broken workbook records (%1)").arg(code);
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return QStringLiteral("FreeXL: no workbook inside");
    case FREEXL_CRAFTED_FILE: return QStringLiteral("FreeXL: the file is crafted to harm");
    default: return QStringLiteral("FreeXL error %1").arg(code);
    }
}

} // namespace

bool isOle2File(const QByteArray& bytes) { return bytes.startsWith(QByteArrayView(kOle2Signature, 8)); }

bool hasEncryptionInfoStream(const QByteArray& bytes) {
    const std::optional<CompoundFile> file = CompoundFile::open(bytes);
    if (!file) return false;
    for (const CompoundFile::Entry& e : file->entries())
        if (e.type == 2 && e.name == QLatin1String("EncryptionInfo")) return true;
    return false;
}

QString readXlsSheet(const QString& path, const QByteArray& bytes, SheetLinesBuilder& out, const RegionalSettings& rs) {
    const std::optional<CompoundFile> file = CompoundFile::open(bytes);
    if (!file) throw SpreadsheetError(spreadsheetDamagedError(Spreadsheet::tr("its OLE2 structure is broken")));
    const CompoundFile::Entry* workbook = nullptr;
    for (const CompoundFile::Entry& e : file->entries()) {
        if (e.type == 2 && e.name == QLatin1String("EncryptionInfo")) throw SpreadsheetError(spreadsheetPasswordError());
        if (e.type == 2 && (e.name == QLatin1String("Workbook") || e.name == QLatin1String("Book"))) workbook = &e;
    }
    if (!workbook) throw SpreadsheetError(spreadsheetDamagedError(Spreadsheet::tr("an OLE2 file without a workbook")));
    const std::optional<QByteArray> stream = file->stream(*workbook);
    if (!stream) throw SpreadsheetError(spreadsheetDamagedError(Spreadsheet::tr("the workbook stream is broken")));
    if (claimedCells(*stream) > kMaxClaimedCells) throw SpreadsheetError(workbookClaimsTooMuchError());

    const void* handle = nullptr;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle);
    struct Close {
        const void* h;
        ~Close() {
            if (h) freexl_close(h);
        }
    } close{handle};
    if (opened != FREEXL_OK) throw SpreadsheetError(spreadsheetDamagedError(freexlErrorText(opened)));
    unsigned int value = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &value) == FREEXL_OK && value == FREEXL_BIFF_OBFUSCATED)
        throw SpreadsheetError(spreadsheetPasswordError());
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &value) != FREEXL_OK || value == 0)
        throw SpreadsheetError(spreadsheetDamagedError(Spreadsheet::tr("the workbook has no sheet")));
    int e = freexl_select_active_worksheet(handle, 0);
    if (e != FREEXL_OK) throw SpreadsheetError(spreadsheetDamagedError(freexlErrorText(e)));
    const char* name = nullptr;
    freexl_get_worksheet_name(handle, 0, &name);
    unsigned int rows = 0;
    unsigned short columns = 0;
    e = freexl_worksheet_dimensions(handle, &rows, &columns);
    if (e != FREEXL_OK) throw SpreadsheetError(spreadsheetDamagedError(freexlErrorText(e)));

    static const CellNumberFormat general;
    for (unsigned int row = 0; row < rows; ++row) {
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue cell;
            e = freexl_get_cell_value(handle, row, column, &cell);
            if (e != FREEXL_OK) throw SpreadsheetError(spreadsheetDamagedError(freexlErrorText(e)));
            switch (cell.type) {
            case FREEXL_CELL_INT:
                out.cell(int(row), column, QStringView(formatCellNumber(cell.value.int_value, general, rs)));
                break;
            case FREEXL_CELL_DOUBLE:
                out.cell(int(row), column, QStringView(formatCellNumber(cell.value.double_value, general, rs)));
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                if (cell.value.text_value) out.cell(int(row), column, QByteArrayView(cell.value.text_value));
                break;
            default:
                break;
            }
        }
    }
    return name ? QString::fromUtf8(name) : QString();
}

} // namespace brevant
