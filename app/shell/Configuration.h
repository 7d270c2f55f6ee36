#pragma once
#include <QString>

namespace brevant {

class IniFile;

/// The typed settings of section "Import", in the order the keys are read.
/// The window copies these into its controls at start-up and back before saving.
struct Configuration {
    // Read only: set by editing the file, never written back.
    bool debug = false;                 // Debug
    QString databaseQueryDove;          // DatabaseQueryDove
    bool trimFields = false;            // TrimFields
    // Written back.
    int importType = 0;                 // ImportType: 0..2, or -1 when the combo is left empty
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
    int imageQuality = 0;               // ImageQuality
    QString logo;                       // Logo
    QString logoLink;                   // LogoLink
    QString splashScreenHorizontal;     // SplashScreenHorizontal
    QString splashScreenVertical;       // SplashScreenVertical
    bool finalVacuum = false;           // FinalVacuum
    int deviceDPI = 0;                  // DeviceDPI
    bool utf8Encoding = true;           // UTF8Encoding (read only)

    /// True when the file held a legacy encoded password that still has to move to
    /// the keyring (and be blanked in the file at the next save).
    bool legacyPasswordFound = false;

    /// Reads every key in table order; missing or unreadable values give defaults.
    void load(const IniFile& ini);
    /// Writes the keys that are written back, in table order. The password key is
    /// written empty: the password itself lives in the keyring.
    void save(IniFile& ini) const;
};

/// The reversible stored form of the password (kept for reading old files).
QString EncodePassword(const QString& plain);
QString DecodePassword(const QString& stored);

} // namespace brevant
