#include "SpreadsheetZip.h"

#include "SheetLines.h"

#include <QCoreApplication>
#include <QFile>

#include <zip.h>

namespace brevant {

namespace {

// An entity of the file's own DTD may expand to this many characters; QXmlStreamReader
// refuses the document beyond it, so a "billion laughs" stops at its first entity.
constexpr int kEntityExpansionLimit = 4096;
constexpr qint64 kChunk = 128 * 1024;

QString zipErrorText(zip_error_t* error) { return QString::fromLocal8Bit(zip_error_strerror(error)); }

} // namespace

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
        if (out.size() + n > maxBytes) throw SpreadsheetError(spreadsheetTooLargeError());
        out.append(chunk.constData(), n);
    }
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
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !m_eof) {
                // Fed again and again without a token: one piece grows without end.
                if (m_fedWithoutToken > kMaxXmlPieceBytes) throw SpreadsheetError(xmlPieceTooLargeError());
                const qint64 n = m_zip.readSome(m_file, m_buffer.data(), m_buffer.size(), m_name);
                if (n == 0) m_eof = true;
                else m_xml.addData(QByteArray(m_buffer.constData(), n));
                m_fedWithoutToken += n;
                continue;
            }
            throw SpreadsheetError(spreadsheetDamagedError(QStringLiteral("%1, line %2: %3")
                                                               .arg(m_name)
                                                               .arg(m_xml.lineNumber())
                                                               .arg(m_xml.errorString())));
        }
        m_fedWithoutToken = 0;
        // Entities may make more text than bytes: the text counts against the bound too.
        if (t == QXmlStreamReader::Characters) m_zip.count(m_xml.text().size());
        return t;
    }
}

QString ZipXmlReader::elementText() {
    QString text;
    appendElementText(text);
    return text;
}

void ZipXmlReader::appendElementText(QString& text) {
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

} // namespace brevant
