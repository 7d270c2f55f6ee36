#include "MainWindow.h"

#include "CancelDuringRun.h"
#include "LinkPages.h"
#include "OptionsPage.h"
#include "RunEndNotice.h"
#include "ScreenFit.h"
#include "SelectionPage.h"
#include "SourcePage.h"
#include "WindowPlacement.h"
#include "catalogue/GenerationRun.h"
#include "catalogue/RunCheck.h"
#include "catalogue/widgets/RunCheckPanel.h"
#include "core/PlatformUi.h"
#include "sources/CsvValidation.h"
#include "update/UpdateSettings.h"
#include "update/widgets/UpdateAction.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

namespace brevant {

namespace {

/// What Next on the selection and options pages says while the table holds a load
/// that stopped partway.
const char* const kLoadAgainMessage = QT_TRANSLATE_NOOP(
    "brevant::MainWindow",
    "The models were not loaded completely: the last load stopped before the end of the source. "
    "Load the source again before going on.");

} // namespace

MainWindow::MainWindow(PlatformUi& ui, const AppPaths& paths, QWidget* parent)
    : QMainWindow(parent),
      m_ui(ui),
      m_paths(paths),
      m_settings(paths.iniPath(), [this](const QString& line) { m_programLog.writeLog(line, false, false, true); }),
      m_programLog(
          m_runLog, ui, [this] { m_settings.save(); },
          [this](int code) {
              // Inside an event handler the halt unwinds the work that asked for it
              // (closing the catalogue on the way); anywhere else the process ends here.
              m_halting = true;
              if (m_guardDepth > 0) throw ProgramHalted();
              ProgramLog::endProcess(code);
          }),
      m_session(*this, ui) {
    m_session.setBusyHook([](bool busy) {
        if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
        else QApplication::restoreOverrideCursor();
    });
    setObjectName(QStringLiteral("FMain"));
    // 1. The language list ("-1": no language filter until a CSV load) comes with the session.
    // 2.-4. Tree images, the selected-items list and the no-image path come with the
    // controls built here.
    buildUi();
    // 5.-6. The run log; without it nothing else of the start-up runs. An installed
    // program makes the user's folders first.
    QString error;
    QString folder;
    QString reason;
    if (!m_paths.createUserFolders(&error, &folder, &reason)) {
        m_ui.error(tr("Brevant cannot start: its folder \"%1\" cannot be created (the system says: %2). Check that "
                      "your user may write there, then start Brevant again.")
                       .arg(QDir::toNativeSeparators(folder), reason));
    } else if (!m_runLog.open(m_paths.logPath(), &error, &reason)) {
        m_ui.error(tr("Brevant cannot start: its run log \"%1\" cannot be opened (the system says: %2). Check that "
                      "the folder \"%3\" can be written to and has room, then start Brevant again.")
                       .arg(QDir::toNativeSeparators(m_paths.logPath()), reason,
                            QDir::toNativeSeparators(QFileInfo(m_paths.logPath()).absolutePath())));
    }
    if (!error.isEmpty()) {
        m_startupEnded = true;
        m_exitCode = 1;
        return;
    }
    guarded([&] {
        m_programLog.writeOpening();
        m_programLog.writeLog(m_paths.describe(), false, false, true);
    });
    if (m_halting) return;
    // 7. The window's own caption is empty; the wizard's title names the program.
    setWindowTitle(QString());
    m_wizard->setWizardTitle(QStringLiteral("Brevant - Quarzel Data Import Utility"));
    // 8.-9. The instruction text and the source sheets (their tabs are never shown) come
    // with the source page.
    // 10. The configuration into the controls.
    guarded([&] { m_settings.load(); });
    // 11.-12. The triple table is part of the model table; the preview starts switched on.
    // 13. The update check; a hand-over to the updater ends the program here.
    if (UpdateCheck::runAtStartup(m_ui, UpdateSettings::fromBuild(m_paths.executable), quintptr(winId()))) {
        m_startupEnded = true;
        m_exitCode = 1;
        return;
    }
    // 14. The window can be resized; it opens where the user left it.
    placeOnPrimaryScreen(*this);
    WindowPlacement::attach(this, m_paths.windowStatePath(), frameAllowance());
}

MainWindow::~MainWindow() {
    if (m_selectionPage) m_selectionPage->release();
}

// ------------------------------------------------------------------ UI

void MainWindow::buildUi() {
    m_wizard = new Wizard(this);
    // The pages keep their names whatever their place: the page-change rules name them.
    auto addPage = [this](QWidget* page, const char* name, const QString& title) {
        page->setObjectName(QLatin1String(name));
        m_wizard->addPage(page, title);
    };
    auto* welcome = new WelcomePage(m_ui, this);
    // The welcome page has no field: Enter there goes on, rather than open the web page.
    welcome->setFocusProxy(m_wizard->button(Wizard::Button::Next));
    addPage(welcome, "Page1", tr("Welcome to Brevant data importer"));
    m_sourcePage = new SourcePage(m_session, *this, m_ui, [this](const std::function<void()>& work) { guarded(work); }, this);
    addPage(m_sourcePage, "Page2", tr("Select the import method"));
    m_selectionPage = new SelectionPage(
        m_session, m_ui, [this] { return m_optionsPage->imagePath(); }, m_paths.noImagePath(), this);
    addPage(m_selectionPage, "Page3", tr("Filter data according to the selections on the right panel"));
    m_optionsPage = new OptionsPage(m_ui, [this](const std::function<void()>& work) { guarded(work); }, this);
    addPage(m_optionsPage, "Page4", tr("Database creation options"));
    m_deployPage = new DeployPage(m_ui, this);
    m_deployPage->setCataloguePath(m_paths.catalogueDatabasePath());
    // The check before the run reads the options as they stand and the selected models.
    m_optionsPage->runCheck()->setRequestSource([this]() -> std::optional<RunCheckPanel::Request> {
        if (!m_session.loadComplete()) return std::nullopt;
        return RunCheckPanel::Request{runCheckInputsOf(generationInputsFrom(m_settings.current(), m_paths),
                                                       m_session.offer(), RunRates::read(m_paths.windowStatePath())),
                                      selectedModelsOf(m_session.models())};
    });
    addPage(m_deployPage, "Page5", tr("Choose the desired deploy option"));
    m_wizard->setPageChangingHandler([this](QWidget* from, QWidget* to) { return onPageChanging(from, to); });
    m_wizard->setButtonHandler([this](Wizard::Button b) { return onWizardButton(b); });
    setCentralWidget(m_wizard);
    m_runCancel = new CancelDuringRun(this, m_wizard->button(Wizard::Button::Cancel), [this] { m_session.cancelRun(); }, this);
    m_settings.addControls({[this](const Configuration& c) { m_sourcePage->applyConfiguration(c); },
                            [this](Configuration& c) { m_sourcePage->readConfiguration(c); }});
    m_settings.addControls({[this](const Configuration& c) { m_optionsPage->applyConfiguration(c); },
                            [this](Configuration& c) { m_optionsPage->readConfiguration(c); }});

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setAccessibleName(tr("Progress"));
    m_progress->setRange(0, 10000);
    m_progress->setValue(0);
    m_progress->setFormat(QString());
    m_progress->setTextVisible(true);
    m_progress->setMinimumWidth(400);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("statusText"));
    // At least as wide as the step texts; a longer text (how a run ended, in some
    // languages) takes room from the progress bar rather than being cut.
    m_status->setMinimumWidth(300);
    statusBar()->addWidget(m_progress, 1);
    statusBar()->addPermanentWidget(m_status);
}

// ------------------------------------------------------------------ feedback

void MainWindow::repaintNow() {
    // Long work runs on this thread; repainting at each report keeps the window current.
    // A run reports once per model, so repaints are spaced (25 a second is smooth; the
    // latest state is always painted by the next one or when the work returns).
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - m_lastRepaint >= 40) {
        m_lastRepaint = now;
        repaint();
    } else {
        update();
    }
    keepAlive();
}

void MainWindow::keepAlive() {
    // Paint and timer events (never user input) are let through, so the window redraws
    // when uncovered and the desktop does not mark it as hung. Every 30 ms at most:
    // with nothing pending this costs microseconds.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - m_lastEventPump < 30) return;
    m_lastEventPump = now;
    // During a run the input filter lets only its Cancel through.
    QCoreApplication::processEvents(m_runCancel->running() ? QEventLoop::AllEvents
                                                           : QEventLoop::ExcludeUserInputEvents);
}

void MainWindow::setStatusText(const QString& text) {
    m_status->setText(text);
    repaintNow();
}

void MainWindow::showProgress(int current, int total) {
    m_progressPos = total != 0 ? double(current) / double(total) * 100.0 : 0.0;
    m_progress->setValue(qBound(0, qRound(m_progressPos * 100.0), 10000));
    m_progress->setFormat(QStringLiteral("%1/%2").arg(current).arg(total));
    repaintNow();
}

void MainWindow::resetProgress() {
    m_progressPos = 0;
    m_progress->setValue(0);
    m_progress->setFormat(QString());
}

QString MainWindow::progressText() const { return m_progress->format(); }
QString MainWindow::statusText() const { return m_status->text(); }

void MainWindow::openFileFromDesktop(const QString& path) {
    if (m_sourcePage->openCsvFile(path)) m_wizard->goTo(m_sourcePage);
}

void MainWindow::writeLog(const QString& text, bool haltAfter, bool showInsteadOfLog, bool writeToLog) {
    m_programLog.writeLog(text, haltAfter, showInsteadOfLog, writeToLog);
}

void MainWindow::closeProgram() { m_programLog.closeProgram(); }

void MainWindow::endProcess() {
    m_exitCode = 1;
    m_startupEnded = true;
    QCoreApplication::exit(1);
}

void MainWindow::guarded(const std::function<void()>& work) {
    ++m_guardDepth;
    try {
        work();
    } catch (const ProgramHalted&) {
        m_halting = true;
    } catch (const std::exception& e) {
        m_ui.error(QString::fromUtf8(e.what()));
    }
    --m_guardDepth;
    if (m_halting && m_guardDepth == 0) endProcess();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_session.runActive()) {
        // The run goes on inside the Next handler further down this thread's stack: the
        // window can only close once it has returned, and cleaned up after itself.
        event->ignore();
        if (m_closeAfterRun || m_askingToClose) return;
        m_askingToClose = true;
        const bool stop = m_ui.questionYesNo(tr("A run is writing the catalogue. Stop it and close?")) ==
                          PlatformUi::Answer::Yes;
        m_askingToClose = false;
        if (!stop) return;
        m_closeAfterRun = true;
        m_runCancel->cancel();
        return;
    }
    guarded([this] { closeProgram(); });
    event->accept();
    if (m_guardDepth == 0) endProcess();
}

// ------------------------------------------------------------------ wizard

bool MainWindow::onWizardButton(Wizard::Button button) {
    switch (button) {
    case Wizard::Button::Next: {
        if (m_wizard->currentPage() != m_optionsPage) return false;
        // After the run the wizard shows the deploy page, whatever the run did, unless
        // the user stopped it: then it stays, ready to run again.
        bool toDeployPage = true;
        guarded([&] { toDeployPage = generateCatalogue(); });
        if (m_closeAfterRun && !m_halting) {
            // The user closed the window during the run and chose to stop it.
            close();
            return true;
        }
        if (toDeployPage) m_wizard->goTo(m_deployPage);
        return true;
    }
    case Wizard::Button::Help:
        guarded([this] { openCsvSpecification(); });
        break;
    case Wizard::Button::Finish:
        close();
        break;
    default:
        break;
    }
    return false;
}

bool MainWindow::onPageChanging(QWidget* from, QWidget* to) {
    m_progress->setValue(0);
    m_progressPos = 0;
    if (to == m_sourcePage) m_session.sourcePageEntered();
    // Next on the selection and options pages needs a load that stored every model. On
    // the options page the Next handler has already said so.
    const bool forward = (from == m_selectionPage && to == m_optionsPage) || (from == m_optionsPage && to == m_deployPage);
    if (forward && !m_session.loadComplete()) {
        if (to == m_optionsPage) m_ui.error(tr(kLoadAgainMessage));
        return false;
    }
    if (to == m_selectionPage) {
        bool ok = false;
        guarded([&] { ok = enterSelectionPage(); });
        return ok && !m_halting;
    }
    return true;
}

bool MainWindow::enterSelectionPage() {
    if (m_session.loadKept()) return true;
    const QString message = m_session.checkSettings(m_settings.current());
    if (!message.isEmpty()) {
        m_ui.error(message);
        return false;
    }
    m_settings.save();
    m_selectionPage->setPreviewEnabled(true);
    const SourceLine* source = m_session.source();
    // Until the loader and the tree below have both succeeded the table is not the
    // source's whole content: Next on pages 3 and 4 and the generation run refuse it.
    m_session.beginLoad();
    // Models reached the table: a load that connected, or any load of a file.
    bool loaded = false;
    // The preview is attached and the progress reset whatever the load did; an error
    // then reaches the default error handler and the page does not change.
    struct Finally {
        MainWindow* w;
        bool& loaded;
        ~Finally() {
            if (loaded) w->m_selectionPage->attachPreview();
            w->resetProgress();
        }
    } finally{this, loaded};
    m_sourcePage->completeCreationDates();
    if (source) {
        // The grid lets go of the old models while a connection is made; a file reaches
        // the table even when its load stops partway.
        if (source->connects) m_selectionPage->clearGrid();
        else loaded = true;
        const ImportSession::LoadResult load = m_session.load(m_settings.current());
        loaded = load.reachedTable;
        // Without a connection the user has been told; the family query would only fail
        // again. A row that stopped the load has been reported; the page does not change.
        if (!load.complete) return false;
        m_selectionPage->showModels();
        if (source->languages) m_selectionPage->fillLanguages();
        // Only a load whose tree was built too lets the next entry of page 3 skip loading.
        if (!m_selectionPage->buildTree(m_session.treeTriples(), m_paths.treePath())) return false;
    }
    m_session.finishLoad();
    return true;
}

// ------------------------------------------------------------------ generation

bool MainWindow::generateCatalogue() {
    // Half a source never becomes a catalogue; the page-change rule keeps the wizard
    // where it is.
    if (!m_session.loadComplete()) {
        m_ui.error(tr(kLoadAgainMessage));
        return true;
    }
    // Too little room for the new catalogue: the user decides (the estimate may be wrong).
    if (!m_optionsPage->runCheck()->confirmRoom(m_ui)) return false;
    GenerationInputs in = generationInputsFrom(m_settings.current(), m_paths);
    in.setRunning = [this](bool running) {
        if (running) QApplication::setOverrideCursor(Qt::WaitCursor);
        else QApplication::restoreOverrideCursor();
        m_optionsPage->setRunning(running);
        m_wizard->setRunning(running);
        m_runCancel->setRunning(running);
        // Cancel is heard from the run's first report on.
        if (running) m_lastEventPump = 0;
    };
    in.tickUpdateExisting = [this] { m_optionsPage->tickUpdateExisting(); };
    in.previewOff = [this] {
        m_selectionPage->setPreviewEnabled(false);
    };
    const GenerationOutcome outcome = m_session.generate(std::move(in));
    notifyRunEnd(outcome, isActiveWindow(), m_ui);
    RunRates::record(m_paths.windowStatePath(), RunRates::sampleOf(outcome));
    m_deployPage->showRunEnd(outcome);
    // A run the user cancelled leaves the wizard where it is, ready to run again.
    if (outcome.stoppedByUser) return false;
    // A run that reached its closing steps moves to the deploy page itself; the caller
    // takes one that stopped earlier there.
    finishGenerationRun(outcome, m_ui, [this] { m_wizard->goTo(m_deployPage); });
    return true;
}

// ------------------------------------------------------------------ pickers and links

void MainWindow::openCsvSpecification() { m_ui.openUrl(csvSpecificationUrl()); }

} // namespace brevant
