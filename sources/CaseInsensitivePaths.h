#pragma once
// Files named by data made on Windows, where letter case in file names doesn't matter:
// a CSV that says "SUB\Pend.PNG" means the file sub/pend.png on this disk.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>

namespace brevant {

/// folder with a "/" added when it has none, followed by relative (whose Windows
/// separators become "/", since sources made on Windows write them).
QString joinPath(const QString& folder, const QString& relative);

/// What a look-up found: the file to use, or, when several files match without regard
/// to letter case, none and the files that did.
struct PathMatch {
    QString path;        ///< empty when no file or several files match
    QStringList several; ///< the matching files when more than one does, sorted
    /// No file, although the folder's listing named one, or the folder could not be
    /// listed: the folder itself may have gone away since (a share that dropped).
    bool vanished = false;
};

/// Looks up files below a folder the way Windows would, listing each folder once.
/// One instance serves one generation run (or one look-up): the listings are kept
/// for its lifetime, so files added meanwhile are not seen. Thread-safe.
class CaseInsensitivePaths {
public:
    /// observer, when set, is told of every folder listed (tests count listings).
    explicit CaseInsensitivePaths(std::function<void(const QString& folder)> observer = {});

    /// The file joinPath(folder, relative) when a file is there (unless the listing of
    /// folder, taken by an earlier look-up, has no entry for the first component without
    /// regard to letter case: then nothing is there for this instance). Otherwise each
    /// component of relative is matched without regard to letter case (full Unicode
    /// case folding) against the folder's entries, and the file is used when exactly
    /// one matches. folder itself is taken as written; "." and ".." components are
    /// followed as written, as the system does with the exact path.
    PathMatch find(const QString& folder, const QString& relative);

private:
    struct Listing {
        QHash<QString, QStringList> names; // folded name → names on disk
        bool complete = false;             // the folder was there and could be read
    };
    const Listing& listing(const QString& folder);

    std::mutex m_mutex;
    QHash<QString, Listing> m_listings; // folder (ending with "/") → its entries
    std::function<void(const QString&)> m_observer;
};

} // namespace brevant
