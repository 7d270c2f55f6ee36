/*
 * Fills the update settings from the build's addresses and key and works out the folder values
 * that stand for the list's destination macros on Linux. Folder texts produced here end in "/".
 */
#include "update/UpdateSettings.h"

#include "BuildConfig.h"
#include "core/AppPaths.h"

#include <QDir>
#include <QFileInfo>

namespace brevant {

UpdateSettings UpdateSettings::fromBuild(const QString& programPath) {
    UpdateSettings s;
    s.primary = QStringLiteral(BREVANT_UPDATE_PRIMARY);
    s.mirror1 = QStringLiteral(BREVANT_UPDATE_MIRROR1);
    s.mirror2 = QStringLiteral(BREVANT_UPDATE_MIRROR2);
    s.mirror3 = QStringLiteral(BREVANT_UPDATE_MIRROR3);
    s.publicKey = QStringLiteral(BREVANT_UPDATE_PUBLIC_KEY);
    s.programPath = programPath;
    // Whether the program counts as installed is decided by AppPaths from the program's path.
    s.installed = AppPaths::forExecutable(programPath).isInstalled();
    return s;
}

bool UpdateSettings::hasAnySite() const {
    for (const QString& site : sites())
        if (!site.trimmed().isEmpty()) return true;
    return false;
}

// Adds "/" only when it is missing. An empty folder becomes "/".
static QString withSlash(QString dir) {
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir;
}

QString UpdateSettings::effectiveTempDir() const {
    // An empty userTempDir falls back to QDir::tempPath(), which has no trailing slash, hence the
    // withSlash call.
    return withSlash(userTempDir.isEmpty() ? QDir::tempPath() : userTempDir);
}

FolderMacroValues FolderMacroValues::forLinux(const QString& programPath, const QString& userTempDir) {
    FolderMacroValues v;
    v.winDir = QStringLiteral("/");
    v.systemDir = QStringLiteral("/usr/lib/");
    v.userTempDir = withSlash(userTempDir);
    v.appDir = withSlash(QFileInfo(programPath).absolutePath());
    // Left empty so that "%ROOTDIR%/opt" resolves to "/opt".
    v.rootDir = QString();
    return v;
}

} // namespace brevant
