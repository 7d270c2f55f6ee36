#pragma once
#include <QString>
#include <QStringList>

namespace brevant {

/// Starting the separate updater program that installs a downloaded update.
class UpdaterHandOver {
public:
    /// The updater beside the program: the program file's path with ".autoagg" in
    /// place of its extension, or appended when it has none ("brevant" -> "brevant.autoagg").
    static QString updaterPath(const QString& programPath);

    /// The updater's three arguments: the program file's full path, the update folder
    /// and the main window's id in decimal digits.
    static QStringList arguments(const QString& programPath, const QString& updateDir, quintptr windowId);

    /// Starts the updater detached from this process. False, with the reason in
    /// *error, when it is missing or cannot be started; the program then keeps running.
    static bool start(const QString& programPath, const QString& updateDir, quintptr windowId, QString* error);
};

} // namespace brevant
