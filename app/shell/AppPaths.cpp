/*
 * Derives paths beside the running executable: its folder, ending in a slash, and a file sharing
 * the executable's base name.
 */
#include "AppPaths.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace brevant {

AppPaths AppPaths::current() { return forExecutable(QCoreApplication::applicationFilePath()); }

AppPaths AppPaths::forExecutable(const QString& executablePath) {
    return AppPaths{QFileInfo(executablePath).absoluteFilePath()};
}

QString AppPaths::folder() const {
    QString dir = QFileInfo(executable).absolutePath();
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir;
}

QString AppPaths::withExtension(const QString& ext) const {
    const QFileInfo fi(executable);
    const QString name = fi.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 keeps a name that only starts with a dot whole; "brevant.bin" with ".ini" gives
    // "brevant.ini".
    const QString base = dot > 0 ? name.left(dot) : name;
    return folder() + base + ext;
}

} // namespace brevant
