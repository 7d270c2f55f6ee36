#pragma once
// The small text rules of an update: version numbers, the file list's lines and the
// destination macros. Pure functions, so each rule can be checked on its own.
#include "update/UpdateSettings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevant {

/// A dotted version such as "1.10.0.0" as its numbers; blanks around the text and
/// around each part are allowed. Empty when any part is not a whole number >= 0.
std::optional<QList<qint64>> parseVersion(const QString& text);

/// Whether offered is a later version than current, compared number by number (a
/// missing trailing part counts as 0, so 1.2 equals 1.2.0.0). A text that is not a
/// version is never newer.
/// Lines of a downloaded text: UTF-8 (a byte-order mark skipped), split at CR LF, LF
/// or CR; a final line break adds no empty line.
QStringList downloadedTextLines(const QByteArray& bytes);

bool isNewerVersion(const QString& offered, const QString& current);

/// The version the program was built as, "%d.%d.%d.%d" of major, minor, release, build.
QString getOwnFileVersion();

/// First line of a file list: the archive's file name and its size in bytes.
struct ArchiveEntry {
    QString name;    ///< text before the first comma, blanks removed at both ends
    qint64 size = 0; ///< 0 when the size text is not a whole number
};

/// Reads "name,size?" where the size runs from after the first comma up to, but not
/// including, the line's last character (the lists end that line with a comma).
ArchiveEntry parseArchiveLine(const QString& line);

/// Whether an archive name can be used as a file name inside the temporary folder:
/// not empty, no folder separators, not "." or "..", no control characters.
bool isPlainFileName(const QString& name);

/// The update folder's name for an archive: the name without its last extension, or
/// the name with ".files" when that would leave nothing different from the archive.
QString updateFolderName(const QString& archiveName);

/// Replaces the first occurrence of each macro (%WINDIR%, %SYSTEMDIR%, %USERTEMP%,
/// %APPDIR%, %ROOTDIR%, in that order, exact letter case), then makes every double
/// backslash single.
QString expandFolderMacros(const QString& text, const FolderMacroValues& values);

/// One further line of a file list, "target,number,destination", rewritten with the
/// number in plain decimal digits and the destination's macros resolved.
/// Throws UserError when the number is not a whole number.
QString rewriteFileListLine(const QString& line, const FolderMacroValues& values);

/// The target file name of a further line: the text before the first comma.
QString fileListTarget(const QString& line);

} // namespace brevant
