#pragma once
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevant {

/// The values the update check runs with. The window builds them with fromBuild();
/// tests fill in their own sites, key, folders and certificate trust.
struct UpdateSettings {
    /// Site addresses, https:// prefixes ending with "/", tried in this order.
    QString primary;
    QString mirror1;
    QString mirror2;
    QString mirror3;
    /// minisign public key that signs the file list and the archive: the base64 line
    /// of a minisign .pub file, or the whole file's text.
    QString publicKey;
    /// Full path of the running program file; its folder is %APPDIR%, and its updater
    /// is this path with ".autoagg".
    QString programPath;
    /// The user's temporary folder; empty means the platform's (QDir::tempPath()).
    QString userTempDir;
    /// Run from an installed package: the program's folder is not the user's, so the
    /// downloads go to the temporary folder, and a newer version is only announced (the
    /// package manager updates the program; there is no hand-over to the updater).
    bool installed = false;
    /// The running program's version; empty means the version the program was built as.
    QString applicationVersion;
    /// A download that receives nothing for this long is abandoned: the file list, the
    /// archive and their signatures, after the user said Yes.
    int transferTimeoutMs = 8000;
    /// The version look-up at start-up, which the main window waits for: a site that
    /// sends nothing for siteAnswerTimeoutMs is given up, and the look-up over all the
    /// sites ends after versionLookupTimeoutMs however many of them stay silent.
    int siteAnswerTimeoutMs = 2000;
    int versionLookupTimeoutMs = 4000;
    /// TLS settings for every download; empty means the platform's defaults (system
    /// certificate authorities, full verification).
    std::optional<QSslConfiguration> tls;

    /// Addresses and key from the build settings, for the given program file.
    static UpdateSettings fromBuild(const QString& programPath);

    /// primary, mirror 1, mirror 2, mirror 3.
    QStringList sites() const { return {primary, mirror1, mirror2, mirror3}; }
    /// Whether any site address holds more than blanks.
    bool hasAnySite() const;
    /// userTempDir or the platform's, always with a trailing "/".
    QString effectiveTempDir() const;
};

/// What the destination macros of a file list stand for on this machine.
struct FolderMacroValues {
    QString winDir;      ///< %WINDIR%
    QString systemDir;   ///< %SYSTEMDIR%
    QString userTempDir; ///< %USERTEMP%
    QString appDir;      ///< %APPDIR%
    QString rootDir;     ///< %ROOTDIR%

    /// Linux stand-ins: "/" for the Windows folder, "/usr/lib/" for the system folder,
    /// the temporary folder and the program folder with a trailing "/", and "" for the
    /// drive (a Linux path has no drive; "%ROOTDIR%/opt" becomes "/opt", as "C:" + "\x"
    /// does on Windows).
    static FolderMacroValues forLinux(const QString& programPath, const QString& userTempDir);
};

} // namespace brevant
