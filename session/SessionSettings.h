#pragma once
// The configuration file of a session: read at start-up into the configuration and the
// controls that show it, written back from them. The window and the run without a
// window keep one each.
#include "core/Configuration.h"
#include "core/PasswordStore.h"

#include <QString>
#include <functional>
#include <vector>

namespace brevant {

class SessionSettings {
public:
    /// logLine receives the configuration's notes for the run log (such as the one
    /// notice that no keyring is available).
    SessionSettings(const QString& iniPath, std::function<void(const QString&)> logLine);

    /// A page that shows part of the configuration: apply copies it into the page's
    /// controls after a load, read copies them back before a save.
    struct Controls {
        std::function<void(const Configuration&)> apply;
        std::function<void(Configuration&)> read;
    };
    void addControls(Controls controls) { m_controls.push_back(std::move(controls)); }

    /// Reads the file (the password from the keyring) and hands it to the controls.
    /// Throws UserError when the file exists but cannot be read.
    void load();
    /// Reads the controls back and writes the file. Does nothing before a load: a
    /// configuration that was never read must not overwrite the user's file with
    /// defaults. Throws UserError when the file cannot be written.
    void save();

    /// The configuration with what the controls hold now: what a load or a run of the
    /// window goes by. Nothing is written.
    Configuration current() const;

    bool loaded() const { return m_loaded; }
    const Configuration& configuration() const { return m_config; }
    Configuration& configuration() { return m_config; }

private:
    void flushLog();

    Configuration m_config;
    KeyringPasswordStore m_passwords;
    ConfigurationFile m_file;
    std::function<void(const QString&)> m_logLine;
    std::vector<Controls> m_controls;
    bool m_loaded = false;
};

} // namespace brevant
