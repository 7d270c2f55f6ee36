/*
 * Works out the updater's path and arguments and starts it detached, turning a missing file and a
 * failed start into two separate translated messages.
 */
#include "update/UpdaterHandOver.h"

#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

namespace brevant {

QString UpdaterHandOver::updaterPath(const QString& programPath) {
    return AppPaths::forExecutable(programPath).withExtension(QStringLiteral(".autoagg"));
}

QStringList UpdaterHandOver::arguments(const QString& programPath, const QString& updateDir, quintptr windowId) {
    // The program path is made absolute, so the updater does not depend on this process's working
    // folder.
    return {QFileInfo(programPath).absoluteFilePath(), updateDir, QString::number(windowId)};
}

bool UpdaterHandOver::start(const QString& programPath, const QString& updateDir, quintptr windowId, QString* error) {
    const QString updater = updaterPath(programPath);
    const QFileInfo fi(updater);
    // Checking before starting gives the distinct "missing" message. A file without execute
    // permission counts as missing.
    if (!fi.isFile() || !fi.isExecutable()) {
        if (error)
            *error = QCoreApplication::translate("LiveUpdate", "The updater \"%1\" is missing, so the update cannot be installed.")
                         .arg(updater);
        return false;
    }
    // startDetached lets the updater keep running after this program exits.
    if (!QProcess::startDetached(updater, arguments(programPath, updateDir, windowId))) {
        if (error)
            *error = QCoreApplication::translate("LiveUpdate", "The updater \"%1\" could not be started.").arg(updater);
        return false;
    }
    return true;
}

} // namespace brevant
