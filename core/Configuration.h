#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

namespace brevant {

class IniFile;
class PasswordStore;

/// The typed settings of section "Import", in the order the keys are read.
/// The window copies these into its controls at start-up and back before saving.
struct Configuration {
    static constexpr const char* kSection = "Import";

    // Read only: set by editing the file, never written back.
    bool debug = false;                 // Debug
    QString databaseQueryDove;          // DatabaseQueryDove
    bool trimFields = false;            // TrimFields
    QString language;                   // Language: "it", "en", or empty to follow the desktop
    // Written back.
    int importType = 0;                 // ImportType: a SourceKind's number, or -1 when the combo is left empty
    QString database;                   // Database
    QString databaseUserName;           // DatabaseUserName
    QString databasePassword;           // Databasepassword (plain text in memory only)
    QString pathExportTVL3;             // PathExportTVL3
    QString pathExportCSV;              // PathExportCVS
    QString pathVariants;               // PathVariants
    bool updateOldDatabase = false;     // UpdateOldDatabase
    bool deletePreviousData = false;    // DeletePreviousData
    bool startNewDatabase = true;       // StartNewDatabase
    QString imagePath;                  // ImagePath
    QString animationPath;              // AnimationPath
    int imageQuality = 0;               // ImageQuality (combo item index)
    QString logo;                       // Logo
    QString logoLink;                   // LogoLink
    QString splashScreenHorizontal;     // SplashScreenHorizontal
    QString splashScreenVertical;       // SplashScreenVertical
    bool finalVacuum = false;           // runFinalVacuum
    int deviceDPI = 0;                  // DeviceDPI (combo item index)
    bool utf8Encoding = true;           // UTF8Encoding (read only)

    // The window's choices that no key keeps: every session starts without them.
    QDate creationDateFrom, creationDateTo; // "Creation Date From", "Creation Date To" (null: empty)
    bool noImagePlaceholder = false;        // "No Image Placeholder"

    /// True when the file held a legacy encoded password that still has to move to
    /// the keyring (and be blanked in the file at the next save).
    bool legacyPasswordFound = false;

    /// Reads every key in table order; missing or unreadable values give defaults.
    /// ImportType: missing or empty gives 0, a text that is no integer gives 0, and
    /// a number that names no SourceKind gives -1 (the combo stays without a selection).
    void load(const IniFile& ini);
    /// What save() does with a password the file already holds.
    enum class PasswordLine {
        Blank, ///< the keyring holds the password: the file's copy goes
        Keep,  ///< the keyring has not taken it: the file's copy stays as it is
    };
    /// Writes the keys that are written back, in table order. The password itself is
    /// never written: it lives in the keyring, and the key is written empty, or left
    /// as it is with PasswordLine::Keep. An importType that names no kind leaves the
    /// ImportType line as it is; the read-only keys are never touched.
    void save(IniFile& ini, PasswordLine passwordLine = PasswordLine::Blank) const;

    /// The radio buttons "Start New Database" and "Update Existing Database" are set in
    /// turn at load (Update first, then Start New), so a ticked later one wins and two
    /// unticked ones leave neither chosen. This is the one the window ends up with.
    enum class DatabaseChoice { None, StartNew, UpdateExisting };
    DatabaseChoice databaseChoice() const;
};

/// The configuration file on disk together with the keyring entry of its password.
/// The window keeps one for the whole run.
class ConfigurationFile {
public:
    ConfigurationFile(QString iniPath, PasswordStore& passwords);

    QString path() const { return m_path; }

    /// Reads the file into config (defaults for whatever is missing) and the password
    /// from the keyring; a legacy password found in the file is moved to the keyring.
    /// False with error when the file exists but cannot be read; config keeps its
    /// defaults then.
    bool load(Configuration& config, QString* error);
    /// Stores the password in the keyring, then writes the keys that are written back
    /// (other lines of the file stay as they are). A password the file still holds
    /// from older versions is blanked only once the keyring has confirmed that it
    /// holds the password; without a keyring it stays as it is. False with error when
    /// the file cannot be read back or written.
    bool save(const Configuration& config, QString* error);

    /// Lines for the run log gathered since the last call, such as the one notice
    /// per run that no keyring is available and the password is therefore not kept.
    QStringList takeLogLines();

private:
    void keyringFailed(const QString& why);
    /// True when the keyring holds password (confirmed now or earlier in this run).
    bool keepPassword(const QString& password);

    QString m_path;
    PasswordStore& m_passwords;
    QStringList m_logLines;
    bool m_keyringUnavailable = false;
    bool m_storedKnown = false;
    QString m_stored; // what the keyring holds, when m_storedKnown
};

/// Reads the reversible form in which older versions stored the password in the file.
/// Nothing writes that form any more: a secret scrambled this way is in the clear.
QString decodePassword(const QString& stored);

} // namespace brevant
