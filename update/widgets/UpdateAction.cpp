/*
 * Runs one update check from the main window: it chooses a prompt, lets LiveUpdate check, ask and
 * download, and on an accepted download starts the updater. The outcome is stored in
 * updateDownloaded, lastResult and updateDir. Failures from the check are caught and shown through
 * PlatformUi::error, never passed on to the caller.
 */
#include "update/widgets/UpdateAction.h"

#include "core/Feedback.h"
#include "update/UpdaterHandOver.h"
#include "update/widgets/LiveUpdateRequest.h"
#include "update/widgets/LiveUpdateWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

namespace brevant {

bool DialogUpdatePrompt::askToDownload(const QString& updateVersion, bool& autoUpdate) {
    UpdateRequestDialog dialog;
    dialog.updateVersion = updateVersion;
    dialog.autoUpdate = autoUpdate;
    dialog.showAutoUpdate();
    // A close that is not Yes, including None (0), counts as No.
    const int answer = dialog.exec();
    autoUpdate = dialog.autoUpdate;
    return answer == int(UpdateRequestDialog::ModalResult::Yes);
}

namespace {

/// An installed program is updated by the package manager: a newer version is only
/// announced, and the answer is always No, so nothing is downloaded.
class AnnouncingPrompt : public LiveUpdatePrompt {
public:
    explicit AnnouncingPrompt(PlatformUi& ui) : m_ui(ui) {}
    bool askToDownload(const QString& updateVersion, bool&) override {
        // Only the first line of the version text is shown, with blanks trimmed.
        const QString version = updateVersion.section(QLatin1Char('\n'), 0, 0).trimmed();
        m_ui.information(QCoreApplication::translate("LiveUpdate",
                                                     "Brevant %1 is available. Install it with the system's package "
                                                     "manager (for example: sudo apt upgrade).")
                             .arg(version));
        return false;
    }

private:
    PlatformUi& m_ui;
};

} // namespace

UpdateAction::UpdateAction(PlatformUi& ui, UpdateSettings settings, quintptr windowId)
    : m_ui(ui), m_settings(std::move(settings)), m_windowId(windowId) {}

namespace {
struct BusyCursor {
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};
} // namespace

bool UpdateAction::run() {
    // The results are cleared first, so a run that stops early never shows those of an earlier
    // one.
    updateDownloaded = false;
    lastResult = LiveUpdate::Result::NoUpdate;
    updateDir.clear();
    if (!m_settings.hasAnySite()) return false;

    QString failure;
    {
        // The cursor, the prompts and the window exist only inside this block. They are gone
        // before any error message is shown.
        BusyCursor busy;
        // The temporary folder is created up front; a failure here is not checked.
        QDir().mkpath(m_settings.effectiveTempDir());
        DialogUpdatePrompt dialogPrompt;
        AnnouncingPrompt announce(m_ui);
        UpdateProgressWindow window;
        // When installed, the announcing prompt wins over a set prompt, which in turn wins over
        // the dialog.
        LiveUpdatePrompt& prompt = m_settings.installed ? announce : m_prompt ? *m_prompt : dialogPrompt;
        LiveUpdate check(m_settings, window, prompt);
        try {
            lastResult = check.checkForUpdates();
            updateDir = check.ApplicationUpdateDir;
            updateDownloaded = lastResult == LiveUpdate::Result::Accepted;
        } catch (const UserError& e) {
            failure = e.message();
        } catch (const std::exception& e) {
            // Any other standard exception is shown with its what() text, converted from the local
            // encoding.
            failure = QString::fromLocal8Bit(e.what());
        }
    }
    if (!failure.isEmpty()) {
        m_ui.error(failure);
        return false;
    }
    // No, no newer version, or an announcement only: return quietly.
    if (!updateDownloaded) return false;

    QString error;
    if (!UpdaterHandOver::start(m_settings.programPath, updateDir, m_windowId, &error)) {
        m_ui.error(error);
        return false;
    }
    return true;
}

namespace UpdateCheck {
bool runAtStartup(PlatformUi& ui, const UpdateSettings& settings, quintptr windowId) {
    return UpdateAction(ui, settings, windowId).run();
}
} // namespace UpdateCheck

} // namespace brevant
