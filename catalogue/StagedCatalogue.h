#pragma once
// The catalogue file a run replaces, and the work copy the run builds meanwhile: the
// lock that lets one run at a time at it, the work files a killed run left, the copy it
// starts from, and the flush and rename that put the finished copy in place whole
// (with the files that go beside it). What is written into the copy is
// CatalogueConnection's business.
#include "CatalogueConnection.h"

#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QLockFile;

namespace brevant {

class Feedback;

/// The catalogue may not be written: the file, its folder or its file system is read-only.
struct CatalogueReadOnly : SqlError {
    using SqlError::SqlError;
};

/// Another run holds the lock of this catalogue's work copy.
struct CatalogueBusy : std::runtime_error {
    explicit CatalogueBusy(const QString& catalogueFolder)
        : std::runtime_error("another run is writing the catalogue"), folder(catalogueFolder) {}
    QString folder; ///< the folder of the catalogue that run writes
};

/// The folder of a run's work files for the output folder `folder`: a hidden folder
/// beside it (".SendToDevice.work"), so nothing half-written is ever in the folder that
/// goes to the device, and a rename from one to the other stays on one file system.
QString workFolderOf(const QString& folder);

/// Writes what the system still holds of a file, or of a folder's entries, to the disk:
/// 0, or the errno of the failure (0 too for a path that cannot be opened).
int flushToDisk(const QString& path, bool directory);
/// Whether a flush's errno leaves the file possibly cut on the disk. A file system that
/// cannot flush at all says so with EINVAL or ENOTSUP; its copy is as complete as it gets.
bool flushFailed(int error);
/// Renames `from` over `to` in one step; false with errno set.
bool renameFile(const QString& from, const QString& to);

/// A file that describes the catalogue and goes with it, built in the work folder
/// during the run: finished right after the catalogue's rename, when what the file
/// system says of the new catalogue is known, or thrown away with the work copy.
class CatalogueCompanion {
public:
    virtual ~CatalogueCompanion() = default;
    /// The catalogue is in place at `catalogue`. A failure here is the companion's to
    /// tell; the catalogue stays published.
    virtual void publishWith(const QString& catalogue) = 0;
    /// The catalogue was not replaced: the companion leaves nothing behind.
    virtual void discard() = 0;
};

class StagedCatalogue {
public:
    explicit StagedCatalogue(Feedback& feedback);
    /// Removes a copy that was never put in place and lets the lock go.
    ~StagedCatalogue();
    StagedCatalogue(const StagedCatalogue&) = delete;
    StagedCatalogue& operator=(const StagedCatalogue&) = delete;

    /// Takes the lock of path's work copy for a whole run (a lock left by a killed
    /// process is taken over). Throws CatalogueBusy when another run holds it, and
    /// CatalogueUnwritable when the lock cannot be created.
    void lock(const QString& path);
    /// Lets the lock go; the work folder goes with it when nothing else is in it.
    void unlock();

    /// Makes the work copy of path ("Quarzel.sqlite.partial" in workFolderOf the
    /// catalogue's folder) under the lock (taken here when not held yet) and returns its
    /// path. Work files an earlier, killed run left behind are removed first, with a
    /// run-log line. The copy starts as a byte copy of seedFile when that file exists,
    /// else as a consistent copy of path itself when it exists, else it is not made (the
    /// database creates it empty). Throws CatalogueReadOnly when path exists but may not
    /// be written, and SqlError otherwise (for example when it is locked by another
    /// program).
    QString stage(const QString& path, const QString& seedFile);
    bool isStaged() const { return !m_target.isEmpty(); }
    /// The catalogue the work copy replaces, and the copy.
    QString target() const { return m_target; }
    QString workCopy() const { return m_workCopy; }

    /// Flushes the finished work copy to the disk and renames it over the catalogue, so
    /// that the catalogue is always one complete file, the old one or the new one. When
    /// the rename fails the copy is kept under another name (keptCopy()) and
    /// publishError() says why. Throws CatalogueUnwritable when the disk does not take
    /// the whole copy, which then stays staged for discard().
    void publish();
    /// Removes the work copy: the catalogue stays as it was.
    void discard();

    /// A file beside the work copy that is to take its place (replaceWorkCopy), removed
    /// if an earlier attempt left one. A run killed meanwhile leaves a file the next run
    /// removes with the other work files.
    QString freshReplacement() const;
    /// Moves freshReplacement() over the work copy. Throws CatalogueUnwritable; the work
    /// copy is then as it was.
    void replaceWorkCopy();

    /// finishedFile, written in the work folder beside the work copy, is to replace
    /// target together with the catalogue: publish() renames it into place right after the
    /// catalogue, and only when the catalogue is in place; otherwise (and by discard())
    /// it is removed, so the files beside the catalogue stay those of the catalogue.
    void placeWithCatalogue(const QString& finishedFile, const QString& target);
    /// companion follows the catalogue: publish() hands it the catalogue right after the
    /// rename, before the files of placeWithCatalogue; otherwise (and by discard()) it is
    /// discarded. Kept until then.
    void addCompanion(std::unique_ptr<CatalogueCompanion> companion);

    /// Writes what the system still holds of an open file to the disk: 0, or the errno
    /// of the failure. fsync unless set otherwise (a test's failing disk).
    using FileFlush = std::function<int(int fd)>;
    void setFileFlush(FileFlush flush) { m_flush = std::move(flush); }

    /// Why the last publish() could not put the finished copy in place, as the run log
    /// has it; empty when it did.
    QString publishError() const { return m_publishError; }
    /// The same in the system's own words alone.
    QString publishReason() const { return m_publishReason; }
    /// The files of placeWithCatalogue that could not follow the catalogue publish()
    /// put in place: each place, with the system's words for why (the run log has had
    /// them); empty when all did.
    const std::vector<std::pair<QString, QString>>& besideFailures() const { return m_besideFailures; }
    /// Where that finished copy was kept.
    QString keptCopy() const { return m_keptCopy; }

private:
    void removeStaleWorkFiles(const QString& path);
    void seed(const QString& path, const QString& seedFile);
    /// The files of placeWithCatalogue: into their places (the catalogue is in place), or removed.
    void placeBeside();
    void dropBeside();
    void publishCompanions(const QString& catalogue);
    void dropCompanions();
    /// The catalogue could not be replaced: the finished copy is kept for the user.
    void keepFinishedCopy(const QString& target);

    Feedback& m_feedback;
    KeepAliveTicker m_keepAlive;
    QString m_target;   // the catalogue the work copy replaces
    QString m_workCopy;
    FileFlush m_flush;
    QString m_publishError;
    QString m_publishReason;
    std::vector<std::pair<QString, QString>> m_besideFailures; // place → the system's words
    QString m_keptCopy;
    std::vector<std::pair<QString, QString>> m_beside; // finished file → its place, with the catalogue
    std::vector<std::unique_ptr<CatalogueCompanion>> m_companions;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace brevant
