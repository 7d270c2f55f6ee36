#pragma once
#include <QProcessEnvironment>
#include <QString>

namespace brevant {

/// The user's base folders by the XDG base-directory rules: a variable counts only when
/// it holds an absolute path; otherwise the folder under the home folder is used.
/// Each folder ends with "/".
struct UserBaseFolders {
    QString configHome; ///< $XDG_CONFIG_HOME, or ~/.config/
    QString dataHome;   ///< $XDG_DATA_HOME, or ~/.local/share/
    QString stateHome;  ///< $XDG_STATE_HOME, or ~/.local/state/

    /// HOME from the environment; when it is empty or relative, the user's entry in the
    /// password database.
    static UserBaseFolders fromEnvironment(const QProcessEnvironment& environment);
};

/// Where the program keeps its files. The layout it finds itself in decides:
///
/// - installed (the executable in <prefix>/bin and the folder <prefix>/share/brevant/
///   beside it, as a package puts them): the settings, the run log, the category tree
///   and the output folder belong to the user, in "brevant" folders of the XDG config,
///   state and data folders; the template database and no-image.jpg are the package's,
///   in <prefix>/share/brevant/.
/// - any other (the build folder, a folder copied elsewhere as a whole): every file
///   beside the executable.
///
/// Only the layout decides, never whether the program's folder can be written: root
/// can write anywhere, and an installed program must still keep its files per user.
struct AppPaths {
    QString executable; ///< full path of the program file

    /// Paths for the running program (QCoreApplication::applicationFilePath()) in the
    /// process environment.
    static AppPaths current();
    /// The layout of the program file at executablePath, with the process environment.
    static AppPaths forExecutable(const QString& executablePath);
    /// As above, with the user's folders taken from environment.
    static AppPaths forExecutable(const QString& executablePath, const QProcessEnvironment& environment);

    /// True when the program runs from an installed layout.
    bool isInstalled() const { return !m_packageDataFolder.isEmpty(); }
    /// The installed layout's <prefix> (no trailing separator); empty otherwise.
    QString installPrefix() const;

    /// The executable's folder with a trailing separator.
    QString folder() const;
    /// The executable's path with its extension changed (or appended when it has none).
    QString withExtension(const QString& ext) const;
    /// The executable's file name without its extension ("brevant").
    QString baseName() const;

    /// Where the settings file is; folder() unless installed. Every folder ends with "/".
    QString configFolder() const { return isInstalled() ? m_configFolder : folder(); }
    /// Where the category tree and the output folder are.
    QString dataFolder() const { return isInstalled() ? m_dataFolder : folder(); }
    /// Where the run log is.
    QString stateFolder() const { return isInstalled() ? m_stateFolder : folder(); }
    /// Where the files delivered with the program are (template database, no-image.jpg).
    QString packageDataFolder() const { return isInstalled() ? m_packageDataFolder : folder(); }

    QString iniPath() const { return configFolder() + baseName() + QStringLiteral(".ini"); }
    QString logPath() const { return stateFolder() + baseName() + QStringLiteral(".log"); }
    QString treePath() const { return dataFolder() + baseName() + QStringLiteral(".tree"); }
    /// The window's size and place and the speeds of the last runs, which the check
    /// before a run reads, also without a window: "window.ini" in the state folder when
    /// installed, else beside the program named after it ("brevant.window.ini").
    QString windowStatePath() const {
        return isInstalled() ? stateFolder() + QStringLiteral("window.ini") : withExtension(QStringLiteral(".window.ini"));
    }
    QString noImagePath() const { return packageDataFolder() + QStringLiteral("no-image.jpg"); }
    QString templateDatabasePath() const { return packageDataFolder() + QStringLiteral("Quarzel-Empty.sqlite"); }
    /// "SendToDevice" in the data folder, with a trailing separator.
    QString outputFolder() const { return dataFolder() + QStringLiteral("SendToDevice/"); }
    QString catalogueDatabasePath() const { return outputFolder() + QStringLiteral("Quarzel.sqlite"); }

    /// Makes the user's folders of an installed layout that are missing (private to
    /// the user, as the XDG rules ask); nothing to do beside the executable. False,
    /// with the folder and the reason in *error, when one cannot be made; folder and
    /// reason, when given, receive that folder and the system's words alone.
    bool createUserFolders(QString* error, QString* folder = nullptr, QString* reason = nullptr) const;

    /// The run-log line that tells where this run keeps its files.
    QString describe() const;

private:
    QString m_packageDataFolder; ///< <prefix>/share/brevant/ when installed, else empty
    QString m_configFolder;
    QString m_dataFolder;
    QString m_stateFolder;
};

} // namespace brevant
