/*
 * Maps the "Import" section of an IniFile to typed Configuration fields and back, and
 * ConfigurationFile ties that file to the keyring entry held by a PasswordStore.
 * ConfigurationFile::load resets the settings, reads the file, then takes the password from the
 * keyring, or moves a legacy copy found in the file into it. ConfigurationFile::save reads the
 * file again and offers the password to the keyring first; only a confirmed keyring write lets
 * Configuration::save blank the file's copy. m_storedKnown and m_stored remember what the keyring
 * holds, so an unchanged password is not written again. After the first keyring failure,
 * m_keyringUnavailable makes every later keyring step return at once, and one log line waits for
 * takeLogLines().
 */
#include "Configuration.h"

#include "IniFile.h"
#include "PasswordStore.h"
#include "SourceKind.h"

namespace brevant {

namespace {

// Built once from Configuration::kSection and shared by every read and write below.
const QString kSection = QString::fromLatin1(Configuration::kSection);

// A missing key, or text that is no base-10 integer, gives nullopt: "12" gives 12, while "1.5" or
// an empty value gives nullopt.
std::optional<int> readInteger(const IniFile& ini, const QString& key) {
    const auto text = ini.value(kSection, key);
    if (!text) return std::nullopt;
    bool ok = false;
    const int v = text->toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return v;
}

// The target keeps its default when the value is missing or unreadable.
void readInteger(const IniFile& ini, const QString& key, int& target) {
    if (const auto v = readInteger(ini, key)) target = *v;
}

// Any nonzero integer counts as true: "2" gives true and "0" gives false. "yes" is unreadable and
// leaves the default.
void readBool(const IniFile& ini, const QString& key, bool& target) {
    if (const auto v = readInteger(ini, key)) target = *v != 0;
}

void readText(const IniFile& ini, const QString& key, QString& target) {
    if (const auto v = ini.value(kSection, key)) target = *v;
}

void writeBool(IniFile& ini, const QString& key, bool value) {
    ini.setValue(kSection, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void writeInteger(IniFile& ini, const QString& key, int value) {
    ini.setValue(kSection, key, QString::number(value));
}

} // namespace

// Fields whose keys are missing keep their current values; ConfigurationFile::load resets them to
// the defaults before it calls this.
void Configuration::load(const IniFile& ini) {
    readBool(ini, QStringLiteral("Debug"), debug);
    readText(ini, QStringLiteral("DatabaseQueryDove"), databaseQueryDove);
    readBool(ini, QStringLiteral("TrimFields"), trimFields);
    readText(ini, QStringLiteral("Language"), language);

    // Missing or empty means the first type; a number outside the list leaves the
    // combo without a selection (and the file's value untouched at the next save).
    const auto typeText = ini.value(kSection, QStringLiteral("ImportType"));
    if (!typeText || typeText->isEmpty()) {
        importType = 0;
    } else {
        bool ok = false;
        int v = typeText->toInt(&ok, 10);
        if (!ok) v = 0;
        // "abc" falls back to 0 and is kept as type 0 when that number names a kind. A number that
        // names no kind becomes -1, which save() later treats as "leave the line alone".
        importType = sourceKindOf(v) ? v : -1;
    }

    readText(ini, QStringLiteral("Database"), database);
    readText(ini, QStringLiteral("DatabaseUserName"), databaseUserName);
    // The stored form may begin or end with a blank, which must not be trimmed away.
    const QString stored = ini.value(kSection, QStringLiteral("Databasepassword"), IniFile::Trim::No).value_or(QString());
    // Any non-empty stored text marks the password for moving to the keyring.
    legacyPasswordFound = !stored.isEmpty();
    databasePassword = decodePassword(stored);
    readText(ini, QStringLiteral("PathExportTVL3"), pathExportTVL3);
    readText(ini, QStringLiteral("PathExportCVS"), pathExportCSV);
    readText(ini, QStringLiteral("PathVariants"), pathVariants);
    readBool(ini, QStringLiteral("UpdateOldDatabase"), updateOldDatabase);
    readBool(ini, QStringLiteral("DeletePreviousData"), deletePreviousData);
    readBool(ini, QStringLiteral("StartNewDatabase"), startNewDatabase);
    readText(ini, QStringLiteral("ImagePath"), imagePath);
    readText(ini, QStringLiteral("AnimationPath"), animationPath);
    readInteger(ini, QStringLiteral("ImageQuality"), imageQuality);
    readText(ini, QStringLiteral("Logo"), logo);
    readText(ini, QStringLiteral("LogoLink"), logoLink);
    readText(ini, QStringLiteral("SplashScreenHorizontal"), splashScreenHorizontal);
    readText(ini, QStringLiteral("SplashScreenVertical"), splashScreenVertical);
    readBool(ini, QStringLiteral("FinalVacuum"), finalVacuum);
    readInteger(ini, QStringLiteral("DeviceDPI"), deviceDPI);
    readBool(ini, QStringLiteral("UTF8Encoding"), utf8Encoding);
}

void Configuration::save(IniFile& ini, PasswordLine passwordLine) const {
    // With -1 the ImportType line is neither written nor added.
    if (sourceKindOf(importType)) writeInteger(ini, QStringLiteral("ImportType"), importType);
    ini.setValue(kSection, QStringLiteral("Database"), database);
    ini.setValue(kSection, QStringLiteral("DatabaseUserName"), databaseUserName);
    // The password is kept in the system keyring, never in this file. A copy left by an
    // older version is blanked only when the caller knows the keyring holds it.
    const QString passwordKey = QStringLiteral("Databasepassword");
    // With Keep, an existing line stays as it is, and a missing key is still added empty, so the
    // key is always present after a save.
    if (passwordLine == PasswordLine::Blank || !ini.value(kSection, passwordKey)) ini.setValue(kSection, passwordKey, QString());
    ini.setValue(kSection, QStringLiteral("PathExportTVL3"), pathExportTVL3);
    ini.setValue(kSection, QStringLiteral("PathExportCVS"), pathExportCSV);
    ini.setValue(kSection, QStringLiteral("PathVariants"), pathVariants);
    writeBool(ini, QStringLiteral("UpdateOldDatabase"), updateOldDatabase);
    writeBool(ini, QStringLiteral("DeletePreviousData"), deletePreviousData);
    writeBool(ini, QStringLiteral("StartNewDatabase"), startNewDatabase);
    ini.setValue(kSection, QStringLiteral("ImagePath"), imagePath);
    ini.setValue(kSection, QStringLiteral("AnimationPath"), animationPath);
    writeInteger(ini, QStringLiteral("ImageQuality"), imageQuality);
    ini.setValue(kSection, QStringLiteral("Logo"), logo);
    ini.setValue(kSection, QStringLiteral("LogoLink"), logoLink);
    ini.setValue(kSection, QStringLiteral("SplashScreenHorizontal"), splashScreenHorizontal);
    ini.setValue(kSection, QStringLiteral("SplashScreenVertical"), splashScreenVertical);
    writeBool(ini, QStringLiteral("FinalVacuum"), finalVacuum);
    writeInteger(ini, QStringLiteral("DeviceDPI"), deviceDPI);
}

// Reads only the characters at even indices and adds a growing offset to each: index 0 gets 1,
// index 2 gets 2, and so on. For "a?c?" the result is "b" ('a'+1) followed by "e" ('c'+2). Empty
// input gives empty output.
QString decodePassword(const QString& stored) {
    QString out;
    out.reserve((stored.size() + 1) / 2);
    for (qsizetype i = 0; i < stored.size(); i += 2) {
        const auto k = static_cast<char16_t>(i / 2 + 1);
        out += QChar(static_cast<char16_t>(stored[i].unicode() + k));
    }
    return out;
}

// ------------------------------------------------------------------ ConfigurationFile

Configuration::DatabaseChoice Configuration::databaseChoice() const {
    // StartNew is tested first, so when both flags are set the result is StartNew.
    if (startNewDatabase) return DatabaseChoice::StartNew;
    if (updateOldDatabase) return DatabaseChoice::UpdateExisting;
    return DatabaseChoice::None;
}

ConfigurationFile::ConfigurationFile(QString iniPath, PasswordStore& passwords)
    : m_path(std::move(iniPath)), m_passwords(passwords) {}

QStringList ConfigurationFile::takeLogLines() {
    QStringList lines;
    // The swap hands over the gathered lines and empties the buffer, so each line is returned
    // once.
    lines.swap(m_logLines);
    return lines;
}

void ConfigurationFile::keyringFailed(const QString& why) {
    // Once the keyring has failed it is left alone for the rest of the run: every
    // further attempt would only wait for the time limit again.
    if (m_keyringUnavailable) return;
    // The flag is set before the line is added, so a run logs at most one such line.
    m_keyringUnavailable = true;
    m_logLines << QStringLiteral("The database password is not stored: the system keyring cannot be used "
                                 "(%1). A password the configuration file already holds stays there as it "
                                 "was; any other has to be typed again at the next start.")
                      .arg(why);
}

bool ConfigurationFile::keepPassword(const QString& password) {
    if (m_keyringUnavailable) return false;
    // An unchanged password needs no keyring write.
    if (m_storedKnown && m_stored == password) return true;
    // Nothing known to remove and nothing to store.
    if (!m_storedKnown && password.isEmpty()) return true;
    const PasswordStore::Result r = m_passwords.write(password);
    if (r.status == PasswordStore::Status::Failed) {
        keyringFailed(r.error);
        return false;
    }
    // This is recorded only after a successful write, so a later save of the same password skips
    // the keyring.
    m_storedKnown = true;
    m_stored = password;
    return true;
}

bool ConfigurationFile::load(Configuration& config, QString* error) {
    // The reset gives missing keys their defaults, and it leaves a config of defaults when the
    // file cannot be read.
    config = Configuration();
    IniFile ini;
    if (!ini.load(m_path, error)) return false;
    config.load(ini);
    if (config.legacyPasswordFound) {
        // The file's copy is blanked by the next save, once the keyring holds it.
        m_storedKnown = false;
        // The result is not needed here. On failure keyringFailed has already logged, and save()
        // will then pass Keep.
        keepPassword(config.databasePassword);
        return true;
    }
    // After a failure in this run, the keyring is not asked again and the password stays empty.
    if (m_keyringUnavailable) return true;
    const PasswordStore::Result r = m_passwords.read();
    switch (r.status) {
    case PasswordStore::Status::Ok:
        config.databasePassword = r.password;
        m_storedKnown = true;
        m_stored = r.password;
        break;
    case PasswordStore::Status::NotFound:
        // An empty known value means that a later save with an empty password touches nothing.
        m_storedKnown = true;
        m_stored.clear();
        break;
    case PasswordStore::Status::Failed:
        keyringFailed(r.error);
        break;
    }
    return true;
}

bool ConfigurationFile::save(const Configuration& config, QString* error) {
    IniFile ini;
    // The file is read again so that lines edited meanwhile and unknown keys survive. A read
    // failure returns before the keyring is touched.
    if (!ini.load(m_path, error)) return false;
    // The keyring first: until it has confirmed the write, the file's copy of the
    // password is the only one and stays.
    const bool kept = keepPassword(config.databasePassword);
    // Keep is used whenever the keyring did not confirm, including after an earlier failure in
    // this run.
    config.save(ini, kept ? Configuration::PasswordLine::Blank : Configuration::PasswordLine::Keep);
    return ini.save(error);
}

} // namespace brevant
