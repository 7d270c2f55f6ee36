#pragma once
#include "core/PlatformUi.h"
#include "update/LiveUpdate.h"
#include "update/UpdateSettings.h"

namespace brevant {

/// Asks with the "Update Request ..." dialog.
class DialogUpdatePrompt : public LiveUpdatePrompt {
public:
    bool askToDownload(const QString& updateVersion, bool& autoUpdate) override;
};

/// The main window's update action, run once while the window is being created.
///
///     UpdateAction action(platformUi, UpdateSettings::fromBuild(appPath), winId());
///     if (action.run()) { /* updater started: end the program */ }
///
/// With every site address empty it returns false at once without showing anything.
/// When no newer version is found, or the user answers No, it returns false silently.
/// A refused update (no archive, a missing or wrong signature, an unsafe archive) or
/// an updater that cannot be started is reported through PlatformUi::error and also
/// gives false: the program goes on as usual. Installed (settings.installed), a newer
/// version is only announced through PlatformUi::information, whatever prompt is set.
class UpdateAction {
public:
    UpdateAction(PlatformUi& ui, UpdateSettings settings, quintptr windowId);

    /// Replaces the dialog (tests answer from a script); not owned.
    void setPrompt(LiveUpdatePrompt* prompt) { m_prompt = prompt; }

    /// Runs one check; true when the updater has been started and the program must end.
    bool run();

    /// Set when the user accepted an update and it was downloaded and unpacked.
    bool updateDownloaded = false;
    /// checkForUpdates' result of the last run.
    LiveUpdate::Result lastResult = LiveUpdate::Result::NoUpdate;
    /// The update folder handed to the updater.
    QString updateDir;

private:
    PlatformUi& m_ui;
    UpdateSettings m_settings;
    quintptr m_windowId;
    LiveUpdatePrompt* m_prompt = nullptr;
};

/// The check at program start in one call: true when the updater has been started
/// and the window must end the program.
namespace UpdateCheck {
bool runAtStartup(PlatformUi& ui, const UpdateSettings& settings, quintptr windowId);
}

} // namespace brevant
