/*
 * Turns the plain texts of an update into values and back: dotted versions into numbers for
 * comparison, a file list's first line into an archive name and size, its further lines into a
 * normalised form with the destination macros resolved, and downloaded bytes into lines. Each
 * function works only on its arguments, apart from getOwnFileVersion, which reads the build's
 * version. No state is shared, so the functions can be called in any order.
 */
#include "update/UpdateRules.h"

#include "BuildConfig.h"
#include "core/Feedback.h"

#include <QCoreApplication>

namespace brevant {

// Every dot-separated part must hold only decimal digits, with blanks allowed around it. For
// example " 1. 2 .3" gives [1,2,3], while "1..2" fails because its empty part does not convert.
std::optional<QList<qint64>> parseVersion(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    QList<qint64> numbers;
    for (const QString& part : trimmed.split(QLatin1Char('.'))) {
        const QString p = part.trimmed();
        bool ok = false;
        const qint64 n = p.toLongLong(&ok, 10);
        // toLongLong takes a sign; a version part never has one.
        if (!ok || n < 0 || p.startsWith(QLatin1Char('+'))) return std::nullopt;
        numbers << n;
    }
    return numbers;
}

// Either text not parsing makes the answer false, so a broken offer is never taken as newer. For
// example "1.10" against "1.9.5": the first parts are equal at 1, then 10 > 9 gives true.
bool isNewerVersion(const QString& offered, const QString& current) {
    const auto a = parseVersion(offered);
    const auto b = parseVersion(current);
    if (!a || !b) return false;
    const qsizetype n = std::max(a->size(), b->size());
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 x = i < a->size() ? a->at(i) : 0;
        const qint64 y = i < b->size() ? b->at(i) : 0;
        if (x != y) return x > y;
    }
    return false;
}

QString getOwnFileVersion() {
    QList<qint64> parts = parseVersion(QStringLiteral(BREVANT_VERSION)).value_or(QList<qint64>{});
    while (parts.size() < 4) parts << 0;
    return QStringLiteral("%1.%2.%3.%4").arg(parts[0]).arg(parts[1]).arg(parts[2]).arg(parts[3]);
}

ArchiveEntry parseArchiveLine(const QString& line) {
    ArchiveEntry e;
    const qsizetype comma = line.indexOf(QLatin1Char(','));
    if (comma < 0) {
        e.name = line.trimmed();
        return e;
    }
    e.name = line.left(comma).trimmed();
    // Subtracting 2 skips both the comma and the line's final character. For example "a.zip,1234,"
    // has its comma at 5 and a length of 11, so 4 characters are read from 6, giving "1234". A
    // line ending at its comma has no size and keeps 0.
    const qsizetype sizeLength = line.size() - comma - 2;
    if (sizeLength > 0) {
        bool ok = false;
        const qint64 size = line.mid(comma + 1, sizeLength).trimmed().toLongLong(&ok, 10);
        // A negative, zero or non-numeric size is stored as 0.
        e.size = ok && size > 0 ? size : 0;
    }
    return e;
}

bool isPlainFileName(const QString& name) {
    // The colon and characters below 0x20 are refused along with both kinds of slash.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    return true;
}

QString updateFolderName(const QString& archiveName) {
    const qsizetype dot = archiveName.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 or no dot at all leaves no base. For example "update.zip" gives
    // "update", while ".zip" and "noext" give ".zip.files" and "noext.files".
    const QString base = dot > 0 ? archiveName.left(dot) : QString();
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        return archiveName + QStringLiteral(".files");
    return base;
}

QString expandFolderMacros(const QString& text, const FolderMacroValues& values) {
    const std::pair<QLatin1String, const QString*> macros[] = {
        {QLatin1String("%WINDIR%"), &values.winDir},
        {QLatin1String("%SYSTEMDIR%"), &values.systemDir},
        {QLatin1String("%USERTEMP%"), &values.userTempDir},
        {QLatin1String("%APPDIR%"), &values.appDir},
        {QLatin1String("%ROOTDIR%"), &values.rootDir},
    };
    QString result = text;
    // The macros are replaced one after another, so text inserted by an earlier macro is searched
    // for the later ones.
    for (const auto& [macro, value] : macros) {
        const qsizetype at = result.indexOf(macro, 0, Qt::CaseSensitive);
        if (at >= 0) result.replace(at, macro.size(), *value);
    }
    // Collapses each pair of backslashes into one; this runs after expansion, so pairs formed at a
    // value's joint are collapsed too.
    return result.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
}

QString fileListTarget(const QString& line) {
    const qsizetype comma = line.indexOf(QLatin1Char(','));
    return comma < 0 ? line : line.left(comma);
}

QString rewriteFileListLine(const QString& line, const FolderMacroValues& values) {
    const qsizetype first = line.indexOf(QLatin1Char(','));
    // Only the first two commas split the line; any further commas stay inside the destination.
    const qsizetype second = first < 0 ? -1 : line.indexOf(QLatin1Char(','), first + 1);
    const QString target = fileListTarget(line);
    // With no comma the number text is empty and the call throws. With one comma the destination
    // is empty and the result ends in ",".
    const QString numberText = first < 0 ? QString()
                               : second < 0 ? line.mid(first + 1)
                                            : line.mid(first + 1, second - first - 1);
    const QString destination = second < 0 ? QString() : line.mid(second + 1);

    bool ok = false;
    // Blanks and leading zeros vanish in the rewrite: " 007 " becomes 7. "0x10" is not base 10 and
    // throws.
    const qint64 number = numberText.trimmed().toLongLong(&ok, 10);
    if (!ok)
        throw UserError(QCoreApplication::translate("LiveUpdate", "'%1' is not a valid integer value")
                            .arg(numberText));
    return target + QLatin1Char(',') + QString::number(number) + QLatin1Char(',')
           + expandFolderMacros(destination, values);
}

QStringList downloadedTextLines(const QByteArray& bytes) {
    QByteArray b = bytes;
    // Removes a UTF-8 byte-order mark so that it does not end up in the first line.
    if (b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
    QString text = QString::fromUtf8(b);
    // CR LF is turned into LF before lone CRs are, otherwise each CR LF would yield an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.isEmpty()) return {};
    // Only one final break is removed. "a\n\n" gives ["a",""], and "\n" alone gives one empty
    // line.
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text.split(QLatin1Char('\n'));
}

} // namespace brevant
