#pragma once
// A run's catalogue: a connection to the work copy of a staged catalogue, closed before
// the copy is put in place, and gone with the copy when the run does not finish.
#include "CatalogueConnection.h"
#include "StagedCatalogue.h"

namespace brevant {

/// The one connection to the catalogue database ("Quarzel.sqlite") for a run. Opened
/// with open(), it writes the file in place; opened with openStaged(), it writes a work
/// copy that close() puts in place of the file.
class CatalogueDatabase : public CatalogueConnection {
public:
    explicit CatalogueDatabase(Feedback& feedback);
    ~CatalogueDatabase() override;

    /// Takes the lock of path's work copy for a whole run (StagedCatalogue::lock).
    /// Released by close() and discard().
    void lockForRun(const QString& path) { m_file.lock(path); }
    /// Opens a private work copy of path for a generation run (StagedCatalogue::stage),
    /// with the settings of a file that is thrown away unless the run finishes. close()
    /// then moves the finished copy over path in one atomic rename, so path is always
    /// one complete catalogue, the old one or the new one, whatever happens in between;
    /// a run killed half-way leaves the old file untouched. Throws what stage() throws,
    /// and SqlError when the copy cannot be opened.
    void openStaged(const QString& path, const QString& seedFile);
    /// Commits what is pending and closes; afterwards no -journal or -wal file remains.
    /// A staged catalogue is put in place of its file here (StagedCatalogue::publish);
    /// when that rename fails the finished copy is kept under another name (keptCopy())
    /// and publishError() says why. Throws CatalogueUnwritable when the disk does not
    /// take the whole copy, which then stays staged for discard().
    void close() override;
    /// Closes without publishing: a staged work copy is removed, the catalogue stays as
    /// it was. A plainly opened file keeps what was committed.
    void discard() override;
    /// A private work copy of openStaged, thrown away unless the run finishes.
    bool isWorkCopy() const { return isOpen() && m_file.isStaged(); }

    /// VACUUM of a work copy (isWorkCopy()), written straight into a new file that then
    /// takes the copy's place. A plain VACUUM builds the new file aside and then copies
    /// every page back over the old one, which doubles the writing and holds the window
    /// for seconds on a catalogue of some GB. A failure is reported as mode says; the
    /// work copy is then as it was. Returns true when the VACUUM succeeded.
    bool vacuumWorkCopy(SqlMode mode);

    /// See StagedCatalogue::placeWithCatalogue.
    void placeWithCatalogue(const QString& finishedFile, const QString& target) {
        m_file.placeWithCatalogue(finishedFile, target);
    }
    /// See StagedCatalogue::addCompanion.
    void addCompanion(std::unique_ptr<CatalogueCompanion> companion) { m_file.addCompanion(std::move(companion)); }
    using FileFlush = StagedCatalogue::FileFlush;
    void setFileFlush(FileFlush flush) { m_file.setFileFlush(std::move(flush)); }
    QString publishError() const { return m_file.publishError(); }
    QString publishReason() const { return m_file.publishReason(); }
    const std::vector<std::pair<QString, QString>>& besideFailures() const { return m_file.besideFailures(); }
    QString keptCopy() const { return m_file.keptCopy(); }

protected:
    /// A work copy is removed before the program ends: the run did not finish, and the
    /// catalogue stays as it was. A file opened in place keeps every statement that
    /// succeeded.
    void closeBeforeHalt() override;

private:
    /// close() without letting go of the run's lock.
    void closeConnection();

    StagedCatalogue m_file;
};

} // namespace brevant
