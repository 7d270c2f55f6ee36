#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace brevant {

/// Unpacks a ZIP archive into one folder and nowhere else. Every entry is checked
/// before anything is written: an absolute path (also "C:..."), a path that climbs
/// above the folder, a symbolic link or any other special file refuses the whole
/// archive. Backslashes in entry names count as folder separators, as the archives
/// are made on Windows.
class SafeZipExtractor {
public:
    /// Unpacks archive (the bytes of a .zip file) into folder, which must exist.
    /// Throws UserError naming the archive entry or the file that failed.
    static void extract(const QByteArray& archive, const QString& folder);

    /// The entry name as a relative path below the folder, with "/" separators ("" for
    /// the folder itself); nothing when the entry must not be unpacked (absolute,
    /// climbing out, empty or holding control characters).
    static std::optional<QString> safeRelativePath(const QString& entryName);
};

} // namespace brevant
