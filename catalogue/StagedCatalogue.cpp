#include "StagedCatalogue.h"

#include "core/Feedback.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace brevant {

namespace {

// Pages a step of the seed copy moves: 1,024 pages of 4 KB each, a few ms of disk.
constexpr int kCopyPagesPerStep = 1024;

// Work files carry this in their names; the next run removes any it finds.
const QLatin1String kPartial(".partial");

QString workCopyOf(const QString& path) {
    const QFileInfo fi(path);
    return workFolderOf(fi.absolutePath()) + QLatin1Char('/') + fi.fileName() + kPartial;
}

QString lockFileOf(const QString& path) {
    const QFileInfo fi(path);
    return workFolderOf(fi.absolutePath()) + QLatin1Char('/') + fi.fileName() + QStringLiteral(".lock");
}

void removeWithSideFiles(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
}

// 0, or the errno of a failed flush (with `flush` in place of fsync when set). A path
// that cannot be opened is left to what follows, which tells why.
int syncPath(const QString& path, bool directory, const StagedCatalogue::FileFlush& flush = {}) {
    const int fd = ::open(QFile::encodeName(path).constData(), directory ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0) return 0;
    const int error = flush ? flush(fd) : (::fsync(fd) == 0 ? 0 : errno);
    ::close(fd);
    return error;
}

QString lastSystemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// The file that is to take the work copy's place; its name holds ".partial", as the work
// copy's does.
QString replacementOf(const QString& workCopy) { return workCopy + QStringLiteral(".vacuum"); }

} // namespace

QString workFolderOf(const QString& folder) {
    const QFileInfo fi(QDir(folder).absolutePath());
    return fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".work");
}

int flushToDisk(const QString& path, bool directory) { return syncPath(path, directory); }

bool flushFailed(int error) { return error != 0 && error != EINVAL && error != ENOTSUP; }

bool renameFile(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

StagedCatalogue::StagedCatalogue(Feedback& feedback) : m_feedback(feedback), m_keepAlive(feedback) {}

StagedCatalogue::~StagedCatalogue() {
    discard();
    unlock();
}

void StagedCatalogue::lock(const QString& path) {
    if (m_lock) return;
    const QString folder = workFolderOf(QFileInfo(path).absolutePath());
    auto lock = std::make_unique<QLockFile>(lockFileOf(path));
    // Never stale by age: a run may take hours. A lock whose process is gone (killed)
    // is stale and taken over.
    lock->setStaleLockTime(0);
    // The folder of an earlier run may be removed between mkpath and the lock: try again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QDir().mkpath(folder);
        if (lock->tryLock(0)) {
            m_lock = std::move(lock);
            return;
        }
        if (lock->error() == QLockFile::LockFailedError) break;
    }
    if (lock->error() == QLockFile::LockFailedError)
        throw CatalogueBusy(QFileInfo(path).absolutePath());
    // The user is told about the catalogue's folder, never about the work folder beside it.
    throw CatalogueUnwritable(lock->error() == QLockFile::PermissionError
                                  ? QString::fromLocal8Bit(std::strerror(EACCES))
                                  : QStringLiteral("the run's lock file cannot be created"));
}

void StagedCatalogue::unlock() {
    if (!m_lock) return;
    const QString folder = QFileInfo(m_lock->fileName()).absolutePath();
    m_lock->unlock();
    m_lock.reset();
    // Only an empty folder goes: a copy kept after a failed publish stays.
    QDir().rmdir(folder);
}

QString StagedCatalogue::stage(const QString& path, const QString& seedFile) {
    const QFileInfo target(path);
    // The catalogue is replaced by a rename, which the file's own permissions would
    // not stop: honour them here, with the messages SQLite itself gives.
    if (target.exists() && !target.isFile()) throw SqlError(QStringLiteral("unable to open database file"));
    // A file marked read-only counts as such also for the super-user, whom the mode
    // bits do not stop.
    const bool markedReadOnly =
        !(target.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
    if (target.exists() && (!target.isWritable() || markedReadOnly))
        throw CatalogueReadOnly(QStringLiteral("attempt to write a readonly database"));

    lock(path);
    // A work copy left by a run that was killed is of no use: start afresh. Only the
    // holder of the lock may do this; another run's copy is never touched.
    removeStaleWorkFiles(path);
    seed(path, seedFile);
    m_target = path;
    m_workCopy = workCopyOf(path);
    m_publishError.clear();
    m_publishReason.clear();
    m_besideFailures.clear();
    m_keptCopy.clear();
    return m_workCopy;
}

void StagedCatalogue::removeStaleWorkFiles(const QString& path) {
    const QFileInfo target(path);
    QStringList stale;
    // Work files of a run that was killed: in the work folder, and where earlier
    // releases kept the work copy, beside the catalogue.
    struct Place {
        QString folder;
        QString prefix;
    };
    const Place places[] = {{workFolderOf(target.absolutePath()), QString()},
                            {target.absolutePath(), target.fileName() + kPartial}};
    for (const Place& place : places) {
        const QDir dir(place.folder);
        const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : names) {
            if (!name.contains(kPartial) || !name.startsWith(place.prefix)) continue;
            if (QFile::remove(dir.filePath(name))) stale << dir.filePath(name);
        }
    }
    if (!stale.isEmpty())
        m_feedback.logLine(QStringLiteral("Removed the unfinished work files of an earlier run that was stopped: %1")
                               .arg(stale.join(QStringLiteral(", "))));
}

void StagedCatalogue::seed(const QString& path, const QString& seedFile) {
    const QString work = workCopyOf(path);
    if (!seedFile.isEmpty() && QFileInfo(seedFile).isFile()) {
        // A new catalogue is a byte copy of the template; a failing copy leaves the
        // work copy empty, as a missing template would.
        QFile source(seedFile);
        if (source.copy(work)) {
            QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        } else {
            // A template that is there but cannot be copied (a full disk) is no empty
            // catalogue: the run ends.
            QFile::remove(work);
            throw CatalogueUnwritable(QStringLiteral("cannot copy \"%1\": %2").arg(seedFile, source.errorString()));
        }
        return;
    }
    if (!QFileInfo(path).isFile()) return;

    // Copy the existing catalogue through SQLite itself: the copy is consistent even
    // when another program is writing it, and a lock held too long becomes an error.
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    auto fail = [&](sqlite3* where, int rc) {
        QString msg = where ? QString::fromUtf8(sqlite3_errmsg(where)) : QString::fromUtf8(sqlite3_errstr(rc));
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) msg = QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(src);
        sqlite3_close(dst);
        removeWithSideFiles(work);
        // A copy that does not fit is a full disk; other errors come from the catalogue.
        if (where == dst && isUnwritableCode(rc)) throw CatalogueUnwritable(msg);
        throw SqlError(msg);
    };
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &src, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) fail(src, rc);
    sqlite3_busy_timeout(src, 2000);
    rc = sqlite3_open_v2(work.toUtf8().constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) fail(dst, rc);
    // The copy is thrown away if anything goes wrong, and it is flushed to the disk
    // before it replaces the catalogue: no step of it needs a journal or a flush of its own.
    sqlite3_exec(dst, "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
    sqlite3_exec(dst, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(dst, "main", src, "main");
    if (!backup) fail(dst, sqlite3_errcode(dst));
    int waited = 0;
    for (;;) {
        // In steps of a few MB, so the window keeps drawing while a catalogue of some GB
        // is copied. Should anything write the catalogue in between, the copy starts
        // over by itself and still ends as one consistent state of it.
        rc = sqlite3_backup_step(backup, kCopyPagesPerStep);
        m_keepAlive.tick();
        if (rc == SQLITE_OK) continue;
        if (rc == SQLITE_DONE) break;
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited < 2000) {
            QThread::msleep(50);
            waited += 50;
            continue;
        }
        sqlite3_backup_finish(backup);
        fail(rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? nullptr : src, rc);
    }
    rc = sqlite3_backup_finish(backup);
    if (rc != SQLITE_OK) fail(dst, rc);
    sqlite3_close(src);
    sqlite3_close(dst);
}

void StagedCatalogue::publish() {
    if (!isStaged()) return;
    const QString target = m_target;
    const QString work = m_workCopy;
    // The copy must be on disk before it replaces the old file, and the rename must be
    // on disk before anyone relies on it.
    // Flushing a file of some hundred MB takes long enough to be seen.
    int flushError = 0;
    runKeepingAlive(m_feedback, [&] { flushError = syncPath(work, false, m_flush); });
    // The writes of the run were not waited for, so a share or a stick that filled up, or
    // a failing disk, shows only here: the copy on the disk may be cut, and must not take
    // the old catalogue's place.
    if (flushFailed(flushError))
        throw CatalogueUnwritable(QString::fromLocal8Bit(std::strerror(flushError)));
    m_target.clear();
    // The rename frees the old catalogue's blocks, and reaches the disk with the file
    // system's journal: each a wait of a tenth of a second and more for some hundred MB.
    int renameError = 0;
    runKeepingAlive(m_feedback, [&] {
        if (!renameFile(work, target)) renameError = errno;
        else syncPath(QFileInfo(target).absolutePath(), true);
    });
    if (renameError == 0) {
        publishCompanions(target);
        placeBeside();
        return;
    }
    const QString reason = QString::fromLocal8Bit(std::strerror(renameError));
    // Files meant for the new catalogue do not go beside the old one.
    dropCompanions();
    dropBeside();
    m_publishReason = reason;
    m_publishError = QStringLiteral("Cannot replace %1: %2").arg(target, reason);
    keepFinishedCopy(target);
}

void StagedCatalogue::keepFinishedCopy(const QString& target) {
    // The finished copy is kept under a name of its own, which the next run leaves
    // alone, so the user can still put it in place by hand.
    const QFileInfo fi(target);
    const QString kept = QFileInfo(m_workCopy).absolutePath() + QLatin1Char('/') + fi.completeBaseName() +
                         QDateTime::currentDateTime().toString(QStringLiteral("-yyyyMMdd_HHmmss.")) + fi.suffix();
    m_keptCopy = renameFile(m_workCopy, kept) ? kept : m_workCopy;
    try {
        m_feedback.writeLog(m_publishError + QStringLiteral("; the new catalogue was kept as ") + m_keptCopy, false,
                            false, true);
    } catch (const UserError&) {
        // The caller reports the failed publish in any case.
    }
}

void StagedCatalogue::discard() {
    if (isStaged()) {
        // The space the copy took is given back at once (a full disk); for a copy of
        // some GB that takes a while.
        const QString work = m_workCopy;
        runKeepingAlive(m_feedback, [&work] { removeWithSideFiles(work); });
        m_target.clear();
    }
    dropCompanions();
    dropBeside();
}

QString StagedCatalogue::freshReplacement() const {
    const QString replacement = replacementOf(m_workCopy);
    QFile::remove(replacement);
    return replacement;
}

void StagedCatalogue::replaceWorkCopy() {
    const QString replacement = replacementOf(m_workCopy);
    // The old copy is moved aside rather than replaced: the file system frees its blocks
    // when it goes, which takes a while for some GB, and the window keeps drawing then.
    const QString old = m_workCopy + QStringLiteral(".old");
    if (!renameFile(m_workCopy, old) || !renameFile(replacement, m_workCopy)) {
        const QString reason = lastSystemError();
        QFile::remove(replacement);
        // The copy as it was before, for the failure's clean-up to remove.
        if (!QFileInfo::exists(m_workCopy)) renameFile(old, m_workCopy);
        throw CatalogueUnwritable(reason);
    }
    runKeepingAlive(m_feedback, [&old] { QFile::remove(old); });
}

void StagedCatalogue::placeWithCatalogue(const QString& finishedFile, const QString& target) {
    m_beside.emplace_back(finishedFile, target);
}

void StagedCatalogue::addCompanion(std::unique_ptr<CatalogueCompanion> companion) {
    m_companions.push_back(std::move(companion));
}

void StagedCatalogue::publishCompanions(const QString& catalogue) {
    for (const auto& companion : m_companions) companion->publishWith(catalogue);
    m_companions.clear();
}

void StagedCatalogue::dropCompanions() {
    for (const auto& companion : m_companions) companion->discard();
    m_companions.clear();
}

void StagedCatalogue::dropBeside() {
    for (const auto& [file, target] : m_beside) QFile::remove(file);
    m_beside.clear();
}

void StagedCatalogue::placeBeside() {
    QStringList failures;
    QString folder;
    for (const auto& [file, target] : m_beside) {
        if (renameFile(file, target)) {
            folder = QFileInfo(target).absolutePath();
            continue;
        }
        const QString reason = lastSystemError();
        m_besideFailures.emplace_back(target, reason);
        failures << QStringLiteral("Cannot replace %1: %2").arg(target, reason);
        QFile::remove(file);
    }
    m_beside.clear();
    if (!folder.isEmpty()) runKeepingAlive(m_feedback, [&] { syncPath(folder, true); });
    if (failures.isEmpty()) return;
    try {
        m_feedback.writeLog(failures.join(QStringLiteral("; ")) +
                                QStringLiteral("; the new catalogue is in place, the earlier file stays beside it"),
                            false, false, true);
    } catch (const UserError&) {
        // The caller reports it in any case.
    }
}

} // namespace brevant
