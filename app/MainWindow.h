#pragma once
#include "ScreenFit.h"
#include "Wizard.h"
#include "core/AppPaths.h"
#include "core/Feedback.h"
#include "core/ProgramLog.h"
#include "core/RunLog.h"
#include "session/ImportSession.h"
#include "session/SessionSettings.h"

#include <QMainWindow>
#include <functional>

class QLabel;
class QProgressBar;

namespace brevant {

class CancelDuringRun;
class OptionsPage;
class DeployPage;
class SelectionPage;
class SourcePage;
class PlatformUi;

/// The main window: places the five wizard pages and coordinates the wizard's buttons,
/// the status line and the progress bar. The import's state and rules are its
/// ImportSession's; each page builds its own controls. It owns the run log, the
/// configuration and every object shared for the whole run.
class MainWindow : public QMainWindow, public Feedback {
    Q_OBJECT
public:
    /// Runs the start-up sequence. ui answers message boxes and dialogs; paths says
    /// where the program's files are (beside the executable, or the user's when installed).
    MainWindow(PlatformUi& ui, const AppPaths& paths, QWidget* parent = nullptr);
    ~MainWindow() override;

    /// True when start-up already ended the program (the log could not be opened, or an
    /// update was handed over); main() then returns exitCode() without showing the window.
    bool startupEnded() const { return m_startupEnded; }
    int exitCode() const { return m_exitCode; }

    // Feedback
    void setStatusText(const QString& text) override;
    void showProgress(int current, int total) override;
    void resetProgress() override;
    void keepAlive() override;
    void writeLog(const QString& text, bool haltAfter, bool showInsteadOfLog, bool writeToLog) override;
    bool debugEnabled() const override { return m_settings.configuration().debug; }

    /// The shut-down: saves the configuration, writes the closing line, ends the process
    /// with exit code 1. Runs once.
    void closeProgram();

    Wizard* wizard() const { return m_wizard; }
    ModelTable& modelTable() { return m_session.models(); }
    ImportSession& session() { return m_session; }
    double progressPosition() const { return m_progressPos; }
    QString progressText() const;
    QString statusText() const;

    /// A file the desktop asked the program to open: it goes into the source page's CSV
    /// field (see SourcePage::openCsvFile) and the window shows that page.
    void openFileFromDesktop(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // start-up
    void buildUi();

    // wizard
    bool onPageChanging(QWidget* from, QWidget* to);
    bool onWizardButton(Wizard::Button button);
    bool enterSelectionPage();

    // handlers
    void openCsvSpecification();

    /// Runs an event handler's work with the application's default error handling: an
    /// error is shown in a box; a halt ends the program.
    void guarded(const std::function<void()>& work);
    void endProcess();
    /// Runs the generation; false when the wizard stays on the options page (the user
    /// stopped the run, ready to run again).
    bool generateCatalogue();
    void repaintNow();

    PlatformUi& m_ui;
    AppPaths m_paths;
    SessionSettings m_settings;
    RunLog m_runLog;
    ProgramLog m_programLog;
    ImportSession m_session;
    int m_guardDepth = 0;

    // state of the window
    bool m_startupEnded = false;
    int m_exitCode = 0;
    bool m_halting = false;
    /// The window was closed during a run and the user chose to stop it: it closes as
    /// soon as the run has ended.
    bool m_closeAfterRun = false;
    bool m_askingToClose = false;
    double m_progressPos = 0;
    qint64 m_lastEventPump = 0;
    qint64 m_lastRepaint = 0;

    // controls
    Wizard* m_wizard = nullptr;
    CancelDuringRun* m_runCancel = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    SourcePage* m_sourcePage = nullptr;
    SelectionPage* m_selectionPage = nullptr;
    DeployPage* m_deployPage = nullptr;
    OptionsPage* m_optionsPage = nullptr;
};

} // namespace brevant
