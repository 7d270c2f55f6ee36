#pragma once
// The record of where the pictures and animations of a catalogue came from: for each
// row and column that holds them, the file they were made from (its path, size and
// time) and what the stored bytes must be. Its first line names the catalogue it
// describes as the file system has it after the catalogue was put in place, and the
// preparation its pictures were made with, so a record left from another catalogue, or
// one the catalogue beside it no longer matches, is never taken for it. It lives beside
// the output folder, never in the file the tablet reads.
#include "StagedCatalogue.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace brevant {

class Feedback;

/// What the file system says of a file, enough to tell a file that changed from one
/// that did not without reading it: its size and modification time (rsync's quick
/// check), and its inode, which tells one file from another put in its place.
struct FileStamp {
    qint64 size = -1; ///< -1: the file could not be looked at
    qint64 modifiedNs = 0;
    quint64 inode = 0;
    bool exists() const { return size >= 0; }
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
FileStamp fileStampOf(const QString& path);

/// The columns of a model row whose bytes come from a file.
enum class StoredColumn : int { Picture = 1, Animation = 2 };

/// The record of the catalogue in outputFolder: beside that folder, as its work folder
/// is (".SendToDevice.pictures" for "SendToDevice").
QString pictureRecordOf(const QString& outputFolder);

/// The check the record keeps of stored bytes besides their length: XXH3's 64-bit hash,
/// the same in every process and every release of the library.
quint64 storedBytesHash(const QByteArray& bytes);

/// A row of the catalogue that holds what a file gave, as the record says.
struct RecordedBytes {
    qint64 row = 0;
    qint64 length = 0;
    quint64 hash = 0;
};

/// A record read back.
class PictureRecordReader {
public:
    PictureRecordReader() = default;
    ~PictureRecordReader();
    PictureRecordReader(const PictureRecordReader&) = delete;
    PictureRecordReader& operator=(const PictureRecordReader&) = delete;

    /// Opens the record at path when it describes `catalogue` as that file is now;
    /// otherwise false, with why in reason (left empty when there is no record).
    bool open(const QString& path, const QString& catalogue, QString* reason);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    /// The picturePreparation its pictures were made with.
    QString preparation() const { return m_preparation; }
    /// A row that holds what `file` gave when it had this stamp; nullopt when the record
    /// knows none (or can no longer be read).
    std::optional<RecordedBytes> find(StoredColumn column, const QString& file, const FileStamp& stamp);

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_find = nullptr;
    QString m_preparation;
};

/// The record of the catalogue a run builds, written in the work folder beside the work
/// copy. Once the catalogue is in place it gets the catalogue's stamp and takes the
/// old record's place; a run that does not publish leaves the old record as it was.
/// A record it cannot keep exactly is not kept at all: the next run then prepares every
/// picture afresh, which is slow but never wrong.
class PictureRecordWriter : public CatalogueCompanion {
public:
    /// workFile: where it is built (a name the clean-up of a killed run's work files
    /// removes); target: where it goes; preparation: this run's picturePreparation.
    PictureRecordWriter(Feedback& feedback, QString workFile, QString target, QString preparation);
    ~PictureRecordWriter() override;

    /// Starts the file. False (the record is then given up) when it cannot be made.
    bool start();
    /// Takes over what the record at oldPath says of the rows the work copy kept from the
    /// catalogue it describes: the animations, and the pictures too when they were
    /// prepared as this run prepares them.
    void carryOver(const QString& oldPath, bool pictures);
    /// rows of the work copy now hold what file, with stamp, gave: length bytes with
    /// this hash.
    void add(StoredColumn column, const std::vector<qint64>& rows, const QString& file, const FileStamp& stamp,
             qint64 length, quint64 hash);
    /// The record can no longer follow what the run stored (why, for the run log): it is
    /// not kept.
    void giveUp(const QString& why);

    void publishWith(const QString& catalogue) override;
    void discard() override;

private:
    bool run(const char* sql);
    void closeFile();
    /// Writes the catalogue's stamp, closes the file and puts it in place: the error, or
    /// empty.
    QString finish(const FileStamp& catalogue);

    Feedback& m_feedback;
    const QString m_workFile;
    const QString m_target;
    const QString m_preparation;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_add = nullptr;
    QString m_givenUp; ///< why the record is not kept; empty while it is
};

} // namespace brevant
