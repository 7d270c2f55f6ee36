/*
 * Works out where the program keeps its files. forExecutable makes the executable path absolute
 * and looks for a share/brevant folder beside a bin folder that holds it. When isInstalled then
 * holds, the per-user config, data and state folders are set under the XDG base folders, each
 * ending in brevant/. Otherwise those stay empty, no folders are made, and describe places every
 * file beside the program. createUserFolders makes any missing user folders, owner-only, before
 * files are written into them.
 */
#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

namespace brevant {

namespace {

QString withSlash(QString dir) {
    // Adds a slash only when one is missing, so callers can append names directly, as in
    // base.configHome + "brevant/".
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir;
}

QString homeFolder(const QProcessEnvironment& environment) {
    const QString home = environment.value(QStringLiteral("HOME"));
    // HOME counts only when absolute, and is cleaned, so "/home/u/" becomes "/home/u".
    if (!home.isEmpty() && QDir::isAbsolutePath(home)) return QDir::cleanPath(home);
    // A login without HOME still has a home folder in the password database.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return QDir::cleanPath(QFile::decodeName(pw->pw_dir));
    // The root folder when neither HOME nor the password database gives an absolute folder.
    return QDir::rootPath();
}

/// The variable's folder when it holds an absolute path (a relative one is ignored,
/// as the XDG rules ask), else home followed by fallback.
QString baseFolder(const QProcessEnvironment& environment, const char* variable, const QString& home,
                   const char* fallback) {
    const QString value = environment.value(QLatin1String(variable));
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) return withSlash(QDir::cleanPath(value));
    // Example: with XDG_DATA_HOME unset and home /home/u, the result is "/home/u/.local/share/".
    return withSlash(home + QLatin1Char('/') + QLatin1String(fallback));
}

/// <prefix>/share/brevant/ when the executable stands in <prefix>/bin beside it.
QString installedDataFolder(const QString& executable) {
    const QDir binDir = QFileInfo(executable).absoluteDir();
    // Example: /opt/x/bin/brevant gives /opt/x/share/brevant/, but only when that folder exists;
    // any other folder name, or a missing one, gives an empty string.
    if (binDir.dirName() != QLatin1String("bin")) return {};
    QDir prefix = binDir;
    if (!prefix.cdUp()) return {};
    const QString data = QDir::cleanPath(prefix.absolutePath() + QStringLiteral("/share/brevant"));
    return QFileInfo(data).isDir() ? withSlash(data) : QString();
}

/// Makes folder and its missing parents, each readable only by the user.
bool makePrivateFolder(const QString& folder, QString* error, QString* failedFolder, QString* reason) {
    const auto failed = [&](const QString& dir, const QString& why) {
        if (error) *error = QStringLiteral("Cannot create the folder \"%1\": %2").arg(dir, why);
        if (failedFolder) *failedFolder = dir;
        if (reason) *reason = why;
        return false;
    };
    QStringList missing;
    // Walks upward collecting the levels that do not exist, prepending each so the outermost is
    // created first; the loop stops at the filesystem root, whose parent is itself.
    for (QString dir = QDir::cleanPath(folder); !QFileInfo::exists(dir);) {
        missing.prepend(dir);
        const QString parent = QFileInfo(dir).absolutePath();
        if (parent == dir) break;
        dir = parent;
    }
    for (const QString& dir : missing) {
        // Cleared first so a stale code is not reported when mkdir fails without setting errno.
        errno = 0;
        // The owner-only permissions apply just to folders made here; parents that already existed
        // keep theirs.
        if (!QDir().mkdir(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            const int code = errno;
            return failed(dir, code ? QString::fromLocal8Bit(std::strerror(code)) : QStringLiteral("failed"));
        }
    }
    // A file in its place: what mkdir would say of it.
    if (!QFileInfo(folder).isDir()) return failed(folder, QString::fromLocal8Bit(std::strerror(EEXIST)));
    return true;
}

} // namespace

UserBaseFolders UserBaseFolders::fromEnvironment(const QProcessEnvironment& environment) {
    const QString home = homeFolder(environment);
    return {baseFolder(environment, "XDG_CONFIG_HOME", home, ".config"),
            baseFolder(environment, "XDG_DATA_HOME", home, ".local/share"),
            baseFolder(environment, "XDG_STATE_HOME", home, ".local/state")};
}

AppPaths AppPaths::current() { return forExecutable(QCoreApplication::applicationFilePath()); }

AppPaths AppPaths::forExecutable(const QString& executablePath) {
    return forExecutable(executablePath, QProcessEnvironment::systemEnvironment());
}

AppPaths AppPaths::forExecutable(const QString& executablePath, const QProcessEnvironment& environment) {
    AppPaths paths;
    paths.executable = QFileInfo(executablePath).absoluteFilePath();
    paths.m_packageDataFolder = installedDataFolder(paths.executable);
    // A program that is not installed leaves the user folders empty.
    if (paths.isInstalled()) {
        const UserBaseFolders base = UserBaseFolders::fromEnvironment(environment);
        const QString own = QStringLiteral("brevant/");
        paths.m_configFolder = base.configHome + own;
        paths.m_dataFolder = base.dataHome + own;
        paths.m_stateFolder = base.stateHome + own;
    }
    return paths;
}

QString AppPaths::installPrefix() const {
    if (!isInstalled()) return {};
    // The package data folder is <prefix>/share/brevant/, so two levels up is the prefix.
    return QDir::cleanPath(m_packageDataFolder + QStringLiteral("../.."));
}

QString AppPaths::folder() const { return withSlash(QFileInfo(executable).absolutePath()); }

QString AppPaths::baseName() const {
    const QString name = QFileInfo(executable).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 keeps the name whole: ".brevant" stays as is, while "brevant.bin" gives
    // "brevant".
    return dot > 0 ? name.left(dot) : name;
}

QString AppPaths::withExtension(const QString& ext) const { return folder() + baseName() + ext; }

bool AppPaths::createUserFolders(QString* error, QString* folder, QString* reason) const {
    if (!isInstalled()) return true;
    // Stops at the first folder that fails, so the out-parameters describe that folder alone.
    for (const QString& wanted : {m_configFolder, m_dataFolder, m_stateFolder})
        if (!makePrivateFolder(wanted, error, folder, reason)) return false;
    return true;
}

QString AppPaths::describe() const {
    if (!isInstalled())
        return QStringLiteral("Files: settings, run log, category tree, output folder and program data beside the "
                              "program in %1")
            .arg(folder());
    return QStringLiteral("Files (installed in %1): settings %2, run log %3, category tree %4, output folder %5, "
                          "program data %6")
        .arg(installPrefix(), iniPath(), logPath(), treePath(), outputFolder(), packageDataFolder());
}

} // namespace brevant
