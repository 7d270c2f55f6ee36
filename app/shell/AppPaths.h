#pragma once
#include <QString>

namespace brevant {

/// Where the program keeps its files: all beside the executable.
struct AppPaths {
    QString executable; ///< full path of the program file

    /// Paths for the running program (QCoreApplication::applicationFilePath()).
    static AppPaths current();
    static AppPaths forExecutable(const QString& executablePath);

    /// The executable's folder with a trailing separator.
    QString folder() const;
    /// The executable's path with its extension changed (or appended when it has none).
    QString withExtension(const QString& ext) const;

    QString iniPath() const { return withExtension(QStringLiteral(".ini")); }
    QString logPath() const { return withExtension(QStringLiteral(".log")); }
    QString treePath() const { return withExtension(QStringLiteral(".tree")); }
    QString noImagePath() const { return folder() + QStringLiteral("no-image.jpg"); }
    QString templateDatabasePath() const { return folder() + QStringLiteral("Quarzel-Empty.sqlite"); }
    /// "SendToDevice" beside the executable, with a trailing separator.
    QString outputFolder() const { return folder() + QStringLiteral("SendToDevice/"); }
    QString catalogueDatabasePath() const { return outputFolder() + QStringLiteral("Quarzel.sqlite"); }
};

} // namespace brevant
