#pragma once
// The pictures and animations the catalogue that a run replaces already holds, with
// its record of where they came from: what the run takes over instead of preparing a
// picture or reading an animation once more. The catalogue is read, never changed.
#include "CatalogueReader.h"
#include "PictureRecord.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace brevant {

class PreviousPictures {
public:
    /// Opens the catalogue and the record beside it. Nothing is taken over when either
    /// is missing or the record does not describe the catalogue as it is now, and no
    /// picture when the record's were prepared otherwise than `preparation` says;
    /// refusal() then says why (empty when there is no record at all).
    void open(const QString& catalogue, const QString& record, const QString& preparation);
    void close();
    /// The record describes the catalogue: the rows the catalogue keeps keep their files.
    bool recordUsable() const { return m_record.isOpen(); }
    /// Its pictures were prepared as this run prepares them.
    bool picturesUsable() const { return m_pictures; }
    QString refusal() const { return m_refusal; }

    /// Where the catalogue holds what `file`, with stamp, gave; nullopt when nothing may
    /// be taken over for it.
    std::optional<RecordedBytes> find(StoredColumn column, const QString& file, const FileStamp& stamp);
    /// The bytes the catalogue holds there when they are what the record says, else
    /// nullopt (the file is then prepared afresh).
    std::optional<QByteArray> read(StoredColumn column, const RecordedBytes& recorded);

private:
    PictureRecordReader m_record;
    CatalogueReader m_catalogue;
    bool m_pictures = false;
    QString m_refusal;
};

} // namespace brevant
