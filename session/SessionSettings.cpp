/*
 * Moves the configuration file's values between one configuration and the registered controls:
 * load fills the configuration and then hands it to each control's apply, while save and current
 * first take each control's read.
 */
#include "SessionSettings.h"

#include "core/Feedback.h"

namespace brevant {

SessionSettings::SessionSettings(const QString& iniPath, std::function<void(const QString&)> logLine)
    : m_passwords(iniPath), m_file(iniPath, m_passwords), m_logLine(std::move(logLine)) {}

void SessionSettings::load() {
    m_config = Configuration();
    QString error;
    const bool ok = m_file.load(m_config, &error);
    // Flushed before the throw, so the run log gets the file's notes even when reading fails.
    flushLog();
    if (!ok) throw UserError(error);
    // Set only after a successful read, so a failed load keeps save from writing.
    m_loaded = true;
    for (const Controls& c : m_controls)
        if (c.apply) c.apply(m_config);
}

void SessionSettings::save() {
    if (!m_loaded) return;
    for (const Controls& c : m_controls)
        if (c.read) c.read(m_config);
    QString error;
    const bool ok = m_file.save(m_config, &error);
    flushLog();
    if (!ok) throw UserError(error);
}

Configuration SessionSettings::current() const {
    Configuration c = m_config;
    for (const Controls& controls : m_controls)
        if (controls.read) controls.read(c);
    return c;
}

void SessionSettings::flushLog() {
    for (const QString& line : m_file.takeLogLines())
        if (m_logLine) m_logLine(line);
}

} // namespace brevant
