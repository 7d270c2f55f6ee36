#include "XlsSheet.h"

#include "CellNumberFormat.h"
#include "SheetLines.h"

#include <QCoreApplication>
#include <QFile>

#include <QDeadlineTimer>

#include <fcntl.h>
#include <freexl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/common_interface_defs.h>
#define BREVANT_SANITIZED 1
#endif
#endif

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

// What the child process sends back, record by record: a kind byte, then its fields.
enum RecordKind : char { CellRecord = 'C', NameRecord = 'N', FailedRecord = 'F', PasswordRecord = 'P', NoSheetRecord = 'S' };

// Writes records to the pipe in blocks.
class RecordWriter {
public:
    explicit RecordWriter(int fd) : m_fd(fd) {}
    ~RecordWriter() { flush(); }
    void kind(RecordKind k) { m_buffer.append(char(k)); }
    void number(quint32 v) { m_buffer.append(reinterpret_cast<const char*>(&v), 4); }
    void text(const char* bytes, quint32 length) {
        number(length);
        m_buffer.append(bytes, length);
        if (m_buffer.size() > 64 * 1024) flush();
    }
    void flush() {
        qsizetype done = 0;
        while (done < m_buffer.size()) {
            const ssize_t n = ::write(m_fd, m_buffer.constData() + done, size_t(m_buffer.size() - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) ::_exit(3);   // the reading side has gone
            done += n;
        }
        m_buffer.clear();
    }

private:
    int m_fd;
    QByteArray m_buffer;
};

// In the child: the workbook through FreeXL, every cell of its first sheet as its text.
int readWithFreeXl(const char* path, int fd, const RegionalSettings& rs) {
    RecordWriter w(fd);
    const void* handle = nullptr;
    int e = freexl_open(path, &handle);
    if (e == FREEXL_OK) {
        unsigned int value = 0;
        if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &value) == FREEXL_OK && value == FREEXL_BIFF_OBFUSCATED) {
            w.kind(PasswordRecord);
            return 0;
        }
        if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &value) != FREEXL_OK || value == 0) {
            w.kind(NoSheetRecord);
            return 0;
        }
        e = freexl_select_active_worksheet(handle, 0);
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (e == FREEXL_OK) e = freexl_worksheet_dimensions(handle, &rows, &columns);
    if (e == FREEXL_OK) {
        const char* name = nullptr;
        freexl_get_worksheet_name(handle, 0, &name);
        w.kind(NameRecord);
        w.text(name ? name : "", name ? quint32(std::strlen(name)) : 0);
    }
    static const CellNumberFormat general;
    QByteArray number;
    for (unsigned int row = 0; row < rows && e == FREEXL_OK; ++row) {
        for (unsigned short column = 0; column < columns && e == FREEXL_OK; ++column) {
            FreeXL_CellValue cell;
            e = freexl_get_cell_value(handle, row, column, &cell);
            if (e != FREEXL_OK) break;
            const char* text = nullptr;
            switch (cell.type) {
            case FREEXL_CELL_INT:
            case FREEXL_CELL_DOUBLE:
                number = formatCellNumber(cell.type == FREEXL_CELL_INT ? double(cell.value.int_value) : cell.value.double_value,
                                          general, rs).toUtf8();
                text = number.constData();
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                text = cell.value.text_value;
                break;
            default:
                break;
            }
            if (!text || !*text) continue;
            w.kind(CellRecord);
            w.number(row);
            w.number(column);
            w.text(text, quint32(std::strlen(text)));
        }
    }
    if (e != FREEXL_OK) {
        w.kind(FailedRecord);
        w.number(quint32(e));
    }
    // The table of cells goes with the process; freexl_close is not needed for that.
    return 0;
}

// A sheet read in a child process takes at most this long; FreeXL's own work on the
// largest .xls (65,536 rows) takes a second or two.
constexpr int kChildSeconds = 120;

// FreeXL takes the lengths in a workbook's records as they stand: a crafted .xls makes it
// read and write outside its buffers (found by fuzzing: fuzz/corpus/xls_reader). It runs
// in a child process of its own, so that whatever goes wrong there ends that process
// only, and the file is refused.
QString readInChildProcess(const QString& path, SheetLinesBuilder& out, const RegionalSettings& rs) {
    const QByteArray nativePath = QFile::encodeName(path);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw SpreadsheetError(spreadsheetDamagedError(QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)))));
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw SpreadsheetError(spreadsheetDamagedError(QStringLiteral("fork: %1").arg(QString::fromLocal8Bit(std::strerror(errno)))));
    }
    if (pid == 0) {
        // Nothing of the parent's handlers runs here: a crash ends this process only.
        for (int s : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGTERM, SIGINT, SIGHUP, SIGPIPE}) ::signal(s, SIG_DFL);
#ifdef BREVANT_SANITIZED
        __sanitizer_set_death_callback(nullptr);
#endif
        const rlimit cpu{kChildSeconds, kChildSeconds};
        ::setrlimit(RLIMIT_CPU, &cpu);
        ::close(fds[0]);
        ::_exit(readWithFreeXl(nativePath.constData(), fds[1], rs));
    }
    ::close(fds[1]);

    // Everything the child sends, within the bound of the lines it makes and its time.
    QByteArray records;
    bool tooLarge = false, tooLong = false;
    QDeadlineTimer deadline(std::chrono::seconds(kChildSeconds + 30));
    char chunk[64 * 1024];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, 1000);
        if (ready < 0 && errno == EINTR) continue;
        if (deadline.hasExpired()) {
            tooLong = true;
            break;
        }
        if (ready == 0) continue;
        const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        records.append(chunk, n);
        // Each cell's record is its text and 15 bytes around it.
        if (records.size() > 4 * out.maxBytes() + (64 << 20)) {
            tooLarge = true;
            break;
        }
    }
    ::close(fds[0]);
    if (tooLarge || tooLong) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (tooLarge) throw SpreadsheetError(spreadsheetTooLargeError());
    if (tooLong || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw SpreadsheetError(spreadsheetDamagedError(QStringLiteral("FreeXL stopped on it (%1 %2)")
                                                           .arg(WIFSIGNALED(status) ? QStringLiteral("signal") : QStringLiteral("status"))
                                                           .arg(WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status))));

    QString name;
    qsizetype at = 0;
    const auto u32At = [&](qsizetype i) { return i + 4 <= records.size() ? u32(records, i) : 0u; };
    while (at < records.size()) {
        const char kind = records[at++];
        switch (kind) {
        case CellRecord: {
            const quint32 row = u32At(at), column = u32At(at + 4), length = u32At(at + 8);
            at += 12;
            if (at + qint64(length) > records.size()) throw SpreadsheetError(spreadsheetDamagedError(QStringLiteral("FreeXL")));
            out.cell(int(std::min<quint32>(row, INT32_MAX)), int(std::min<quint32>(column, INT32_MAX)),
                     QByteArrayView(records.constData() + at, length));
            at += length;
            break;
        }
        case NameRecord: {
            const quint32 length = u32At(at);
            at += 4;
            name = QString::fromUtf8(records.constData() + at, std::min<qsizetype>(length, records.size() - at));
            at += length;
            break;
        }
        case PasswordRecord: throw SpreadsheetError(spreadsheetPasswordError());
        case NoSheetRecord: throw SpreadsheetError(spreadsheetDamagedError(Spreadsheet::tr("the workbook has no sheet")));
        case FailedRecord: throw SpreadsheetError(spreadsheetDamagedError(freexlErrorText(int(u32At(at)))));
        default: throw SpreadsheetError(spreadsheetDamagedError(QStringLiteral("FreeXL")));
        }
    }
    return name;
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

    return readInChildProcess(path, out, rs);
}

} // namespace brevant
