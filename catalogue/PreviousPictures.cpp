/*
 * Takes over what a replaced catalogue already stores. open pairs a picture record with a
 * read-only catalogue reader held in one read transaction; find asks the record where a file's
 * bytes sit; read fetches them and keeps them only when length and hash agree. open must come
 * before find and read, and close resets both readers and the flags.
 */
#include "PreviousPictures.h"

#include "CatalogueConnection.h"

namespace brevant {

void PreviousPictures::open(const QString& catalogue, const QString& record, const QString& preparation) {
    // Closing first drops any earlier refusal and flag.
    close();
    if (!m_record.open(record, catalogue, &m_refusal)) return;
    QString error;
    if (!m_catalogue.open(catalogue, &error)) {
        m_refusal = QStringLiteral("the catalogue \"%1\" cannot be read (%2)").arg(catalogue, error);
        m_record.close();
        return;
    }
    // One read transaction for the whole run: one lock, and one state of the file.
    m_catalogue.beginReading();
    m_pictures = m_record.preparation() == preparation;
    if (!m_pictures) m_refusal = QStringLiteral("they were prepared with other settings or imaging libraries");
}

void PreviousPictures::close() {
    m_catalogue.endReading();
    m_catalogue.close();
    m_record.close();
    m_pictures = false;
    m_refusal.clear();
}

std::optional<RecordedBytes> PreviousPictures::find(StoredColumn column, const QString& file,
                                                    const FileStamp& stamp) {
    // Pictures need a matching preparation; animations need only a usable record.
    if (column == StoredColumn::Picture ? !m_pictures : !recordUsable()) return std::nullopt;
    return m_record.find(column, file, stamp);
}

std::optional<QByteArray> PreviousPictures::read(StoredColumn column, const RecordedBytes& recorded) {
    if (!m_catalogue.isOpen()) return std::nullopt;
    QByteArray bytes;
    try {
        bytes = column == StoredColumn::Picture ? m_catalogue.picture(recorded.row) : m_catalogue.animation(recorded.row);
    } catch (const SqlError&) {
        return std::nullopt;
    }
    // A length mismatch rejects the bytes before any hash is computed.
    if (bytes.size() != recorded.length || storedBytesHash(bytes) != recorded.hash) return std::nullopt;
    return bytes;
}

} // namespace brevant
