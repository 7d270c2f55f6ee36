/*
 * Reads the entries of a zip archive, held in memory or in a file, through libzip. Every byte
 * inflated and every character of XML text is counted against one bound per archive, and that
 * bound is shared by all readers opened on it. ZipXmlReader pulls QXmlStreamReader tokens and
 * feeds it another chunk only when it runs short. ZipXmlStream hands chunks to XmlScanner while
 * InflatingReader inflates up to three chunks ahead on a thread of its own. The SpreadsheetZip
 * must outlive any reader or stream opened on it, since they use its entries and its count.
 */
#include "SpreadsheetZip.h"

#include "SheetLines.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>

#include <zip.h>

#include <array>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace brevant {

namespace {

// A document type declaration is refused as soon as it is met (spreadsheet programs write
// none); this bounds what an entity might expand to before that, just in case.
constexpr int kEntityExpansionLimit = 4096;
// The size of each read from an entry: read()'s buffer, ZipXmlReader's buffer and each
// InflatingReader slot.
constexpr qint64 kChunk = 128 * 1024;

QString zipErrorText(zip_error_t* error) { return QString::fromLocal8Bit(zip_error_strerror(error)); }

} // namespace

// With freep 0 libzip does not free the bytes, so the caller's array must outlive the archive.
// When zip_open_from_source fails it has not taken the source, so the source is freed here.
SpreadsheetZip::SpreadsheetZip(const QByteArray& bytes, qint64 maxXmlBytes) : m_max(maxXmlBytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (source) {
        m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!m_zip) zip_source_free(source);
    }
    if (!m_zip) {
        const QString detail = zipErrorText(&error);
        zip_error_fini(&error);
        throw SpreadsheetError(spreadsheetDamagedError(detail));
    }
    zip_error_fini(&error);
}

// zip_open reports only an int code; it is wrapped into a zip_error_t so both constructors give
// the same kind of message.
SpreadsheetZip::SpreadsheetZip(const QString& path, qint64 maxXmlBytes) : m_max(maxXmlBytes) {
    int code = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!m_zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString detail = zipErrorText(&error);
        zip_error_fini(&error);
        throw SpreadsheetError(spreadsheetDamagedError(detail));
    }
}

SpreadsheetZip::~SpreadsheetZip() {
    if (m_zip) zip_discard(m_zip);
}

bool SpreadsheetZip::has(const QString& name) const {
    return zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

qint64 SpreadsheetZip::claimedSize(const QString& name) const {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return -1;
    // Clamped to 2^62 so that a huge size in a damaged header stays positive once cast to qint64.
    return qint64(std::min<zip_uint64_t>(st.size, zip_uint64_t(1) << 62));
}

// m_counted adds up across every entry and reader of this archive. Example: with m_max at 100 MB,
// a sheet inflating 60 MB followed by shared strings inflating 50 MB throws partway through the
// shared strings.
void SpreadsheetZip::count(qint64 amount) {
    m_counted += amount;
    if (m_counted > m_max) throw SpreadsheetError(spreadsheetTooLargeError());
}

zip_file* SpreadsheetZip::open(const QString& name) {
    const zip_int64_t index = zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0) return nullptr;
    zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!file) {
        zip_error_t* error = zip_get_error(m_zip);
        // A locked entry gets its own error, so the user is told about a password rather than
        // about damage.
        if (zip_error_code_zip(error) == ZIP_ER_NOPASSWD || zip_error_code_zip(error) == ZIP_ER_WRONGPASSWD)
            throw SpreadsheetError(spreadsheetPasswordError());
        throw SpreadsheetError(spreadsheetDamagedError(QStringLiteral("%1: %2").arg(name, zipErrorText(error))));
    }
    return file;
}

qint64 SpreadsheetZip::readSome(zip_file* file, char* to, qint64 size, const QString& name) {
    const zip_int64_t n = zip_fread(file, to, zip_uint64_t(size));
    if (n < 0)
        throw SpreadsheetError(spreadsheetDamagedError(QStringLiteral("%1: %2").arg(name, zipErrorText(zip_file_get_error(file)))));
    // Counting each read as it happens stops an entry that inflates far beyond its claimed size at
    // m_max, however little the caller keeps.
    count(n);
    return n;
}

QByteArray SpreadsheetZip::read(const QString& name, qint64 maxBytes) {
    zip_file_t* file = open(name);
    if (!file) return QByteArray();
    struct Close {
        zip_file_t* f;
        ~Close() { zip_fclose(f); }
    } close{file};
    QByteArray out;
    QByteArray chunk(kChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 n = readSome(file, chunk.data(), chunk.size(), name);
        if (n == 0) break;
        // The check comes before the append, so out never exceeds maxBytes. Example: with maxBytes
        // at 200 KiB and 128 KiB already held, a second full chunk would make 256 KiB and throws.
        if (out.size() + n > maxBytes) throw SpreadsheetError(spreadsheetTooLargeError());
        out.append(chunk.constData(), n);
    }
    // An empty entry yields an empty but non-null array, so callers can tell it apart from a
    // missing entry, which yields a null one.
    if (out.isNull()) out = QByteArray("");
    return out;
}

ZipXmlReader::ZipXmlReader(SpreadsheetZip& zip, const QString& name, const QString& missing)
    : m_zip(zip), m_name(name), m_buffer(kChunk, Qt::Uninitialized) {
    m_file = zip.open(name);
    if (!m_file) throw SpreadsheetError(spreadsheetDamagedError(missing));
    m_xml.setEntityExpansionLimit(kEntityExpansionLimit);
}

ZipXmlReader::~ZipXmlReader() {
    if (m_file) zip_fclose(m_file);
}

QXmlStreamReader::TokenType ZipXmlReader::next() {
    for (;;) {
        const QXmlStreamReader::TokenType t = m_xml.readNext();
        if (t == QXmlStreamReader::Invalid) {
            // In incremental use, PrematureEndOfDocumentError means the reader needs more data.
            // Once m_eof is set, the same error means the XML ended too early, and it falls
            // through to the throw.
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !m_eof) {
                // Fed again and again without a token: one piece grows without end.
                if (m_fedWithoutToken > kMaxXmlPieceBytes) throw SpreadsheetError(xmlPieceTooLargeError());
                const qint64 n = m_zip.readSome(m_file, m_buffer.data(), m_buffer.size(), m_name);
                if (n == 0) m_eof = true;
                else m_xml.addData(QByteArray(m_buffer.constData(), n));
                // Reset at every token below, so this measures the bytes fed since the last token
                // was produced.
                m_fedWithoutToken += n;
                continue;
            }
            throw SpreadsheetError(spreadsheetDamagedError(QStringLiteral("%1, line %2: %3")
                                                               .arg(m_name)
                                                               .arg(m_xml.lineNumber())
                                                               .arg(m_xml.errorString())));
        }
        m_fedWithoutToken = 0;
        switch (t) {
        case QXmlStreamReader::DTD: throw SpreadsheetError(xmlDocumentTypeError());
        case QXmlStreamReader::StartElement:
            // The depth rises with each start tag and falls with each end tag, so it tracks
            // nesting across all calls of next().
            if (++m_depth > kMaxXmlDepth) throw SpreadsheetError(xmlTooDeepError());
            break;
        case QXmlStreamReader::EndElement: --m_depth; break;
        // Entities may make more text than bytes: the text counts against the bound too.
        case QXmlStreamReader::Characters: m_zip.count(m_xml.text().size()); break;
        default: break;
        }
        return t;
    }
}

QString ZipXmlReader::elementText() {
    QString text;
    appendElementText(text);
    return text;
}

void ZipXmlReader::appendElementText(QString& text) {
    // Starts at 1 because the reader stands on the current element's start tag; the loop ends on
    // its matching end tag. Text from nested elements is appended as well.
    int depth = 1;
    while (depth > 0) {
        switch (next()) {
        case QXmlStreamReader::StartElement: ++depth; break;
        case QXmlStreamReader::EndElement: --depth; break;
        case QXmlStreamReader::Characters: text += m_xml.text(); break;
        case QXmlStreamReader::EndDocument: return;
        default: break;
        }
    }
}

// An EndElement here is the parent's end tag only if the caller read the previous child through
// its own end tag.
bool ZipXmlReader::nextChildElement() {
    for (;;) {
        switch (next()) {
        case QXmlStreamReader::StartElement: return true;
        // next() refuses a document that ends inside an element, so its end is only
        // met after the last end tag.
        case QXmlStreamReader::EndElement:
        case QXmlStreamReader::EndDocument: return false;
        default: break;
        }
    }
}

void ZipXmlReader::skipElement() {
    int depth = 1;
    while (depth > 0) {
        switch (next()) {
        case QXmlStreamReader::StartElement: ++depth; break;
        case QXmlStreamReader::EndElement: --depth; break;
        case QXmlStreamReader::EndDocument: return;
        default: break;
        }
    }
}

// ------------------------------------------------------------------ ZipXmlStream

namespace {

// Inflates an entry on a thread of its own, a few chunks ahead of the one who reads them.
class InflatingReader {
public:
    using Read = std::function<qint64(char*, qint64)>;

    // The slots are sized before the thread starts, so inflate() never writes into an empty
    // buffer.
    explicit InflatingReader(Read read) : m_read(std::move(read)) {
        for (Slot& s : m_slots) s.bytes.resize(kChunk);
        m_thread = std::thread([this] { inflate(); });
    }
    ~InflatingReader() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    InflatingReader(const InflatingReader&) = delete;
    InflatingReader& operator=(const InflatingReader&) = delete;

    /// The next chunk, empty at the entry's end; valid until the next call. Throws what
    /// inflating threw.
    QByteArrayView next() {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The slot given last time is released only now, which keeps its view valid until this
        // call; after that the inflating thread may refill it.
        if (m_taken >= 0) {
            m_slots[size_t(m_taken)].full = false;
            m_changed.notify_all();
        }
        m_taken = m_reading;
        Slot& slot = m_slots[size_t(m_reading)];
        m_changed.wait(lock, [&] { return slot.full; });
        // An exception thrown by m_read on the inflating thread, such as a damaged entry or a
        // passed bound, is rethrown here on the caller's thread.
        if (slot.error) std::rethrow_exception(slot.error);
        m_reading = (m_reading + 1) % kSlots;
        return QByteArrayView(slot.bytes.constData(), slot.size);
    }

private:
    static constexpr int kSlots = 3;
    struct Slot {
        QByteArray bytes;
        qint64 size = 0;
        bool full = false;
        std::exception_ptr error;
    };

    void inflate() {
        // The thread fills slots in the same cyclic order next() takes them (0, 1, 2, 0…), so at
        // most three chunks lie ahead. With all three full, it waits on slot 0 until next() has
        // moved past it.
        for (int i = 0;; i = (i + 1) % kSlots) {
            Slot& slot = m_slots[size_t(i)];
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [&] { return m_stop || !slot.full; });
                if (m_stop) return;
            }
            // The slot is this thread's alone until it is marked full.
            qint64 n = 0;
            std::exception_ptr error;
            try {
                // m_read runs without the lock, so inflating overlaps with the caller's parsing.
                n = m_read(slot.bytes.data(), slot.bytes.size());
            } catch (...) {
                error = std::current_exception();
            }
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                slot.size = n;
                slot.error = error;
                slot.full = true;
            }
            m_changed.notify_all();
            // The thread ends after the empty end chunk or an error; no further slot is filled.
            if (n == 0 || error) return;
        }
    }

    Read m_read;
    std::array<Slot, kSlots> m_slots;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    int m_reading = 0;   // the slot next() gives next
    int m_taken = -1;    // the slot next() gave last, until the next call
    std::thread m_thread;
};

} // namespace

ZipXmlStream::ZipXmlStream(SpreadsheetZip& zip, const QString& name, const QString& missing) : m_zip(zip), m_name(name) {
    m_file = zip.open(name);
    if (!m_file) throw SpreadsheetError(spreadsheetDamagedError(missing));
}

ZipXmlStream::~ZipXmlStream() {
    if (m_file) zip_fclose(m_file);
}

void ZipXmlStream::stop() {
    // Does something only while parse() runs, because m_scanner is set just for that time.
    if (m_scanner) m_scanner->stop();
}

void ZipXmlStream::parse(XmlEvents& events) {
    XmlScanner scanner(events, m_name);
    m_scanner = &scanner;
    // Detach clears m_scanner on every exit, throws included, so a later stop() finds nothing to
    // call rather than a destroyed scanner.
    struct Detach {
        XmlScanner*& scanner;
        ~Detach() { scanner = nullptr; }
    } detach{m_scanner};
    // Joined before the scanner goes and the entry is closed.
    InflatingReader reader([this](char* to, qint64 size) { return m_zip.readSome(m_file, to, size, m_name); });
    std::optional<QStringDecoder> utf16;
    for (bool first = true;; first = false) {
        const QByteArrayView chunk = reader.next();
        if (chunk.isEmpty()) {
            scanner.finish();
            return;
        }
        // Its byte-order mark tells a UTF-16 entry, which the format allows.
        if (first && chunk.size() >= 2 && (chunk.startsWith("\xFF\xFE") || chunk.startsWith("\xFE\xFF"))) {
            utf16.emplace(QStringConverter::Utf16);
            scanner.setTranscodedFromUtf16();
        }
        // Either way the scanner receives UTF-8; a UTF-16 entry is converted one chunk at a time.
        if (utf16) scanner.feed(QString((*utf16)(chunk)).toUtf8());
        else scanner.feed(chunk);
        // Once a handler has called stop(), the rest of the entry is neither read nor checked. The
        // reader's destructor then stops the inflating thread.
        if (scanner.stopped()) return;
    }
}

} // namespace brevant
