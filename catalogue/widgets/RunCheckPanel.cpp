/*
 * Runs the pre-run check in the background and shows its result. RunCheckPanel asks its source
 * callback for a request, runs computeRunCheck on a std::thread held by a shared Job, and polls
 * that job from a timer to move the progress bar and, once the job is finished, to show counts,
 * notes, room and time. Stopped jobs are cancelled and parked until their threads end, so the
 * interface never waits on them. Each picture count opens a PictureCheckList over a
 * PictureCheckModel table, which can be copied as tab-separated text. Showing, hiding, enabling
 * and option changes start or stop the check.
 */
#include "RunCheckPanel.h"

#include "FlowLayout.h"
#include "core/PlatformUi.h"
#include "sources/ModelTable.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <atomic>

namespace brevant {

namespace {

// Uses the same context as the QT_TRANSLATE_NOOP marks in this file.
QString tx(const char* text) { return QCoreApplication::translate("brevant::RunCheckPanel", text); }

// Long enough that typing a folder's name does not start a check per letter.
constexpr int kRestartDelayMs = 400;
// How often progress and completion are read on the interface thread.
constexpr int kPollMs = 100;

} // namespace

// ------------------------------------------------------------------ picture lists

QVariant PictureCheckModel::data(const QModelIndex& index, int role) const {
    // Display and tool tip share the same text, so a cut-off cell shows in full when hovered. The
    // columns are the model, the picture as the model names it, and every file found, joined by
    // commas.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    const PictureCheck& row = m_rows[size_t(index.row())];
    switch (index.column()) {
    case 0: return row.model;
    case 1: return QDir::toNativeSeparators(row.written);
    default: {
        QStringList files;
        for (const QString& f : row.files) files << QDir::toNativeSeparators(f);
        return files.join(QStringLiteral(", "));
    }
    }
}

QVariant PictureCheckModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case 0: return tx(QT_TRANSLATE_NOOP("brevant::RunCheckPanel", "Model"));
    case 1: return tx(QT_TRANSLATE_NOOP("brevant::RunCheckPanel", "Picture as named"));
    default: return tx(QT_TRANSLATE_NOOP("brevant::RunCheckPanel", "Files found"));
    }
}

// Produces a heading line and then one line per row, with cells split by tabs and every line
// ending in a newline.
QString PictureCheckModel::toTsv() const {
    // A tab or line break inside a value would shift the columns of a spreadsheet.
    const auto cell = [](QString text) {
        text.replace(QLatin1Char('\t'), QLatin1Char(' '));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        return text;
    };
    QStringList lines;
    QStringList heading;
    for (int c = 0; c < columnCount(); ++c) heading << headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    lines << heading.join(QLatin1Char('\t'));
    for (int r = 0; r < rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < columnCount(); ++c) cells << cell(data(index(r, c), Qt::DisplayRole).toString());
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// A modal list over one picture category, with a row count above it and a Copy button that is
// enabled only when there are rows.
PictureCheckList::PictureCheckList(const QString& title, std::vector<PictureCheck> rows, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    m_model = new PictureCheckModel(std::move(rows), this);
    auto* count = new QLabel(tx(QT_TRANSLATE_NOOP("brevant::RunCheckPanel", "%1 models")).arg(QLocale().toString(m_model->rowCount())), this);
    count->setObjectName(QStringLiteral("count"));
    layout->addWidget(count);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("pictureList"));
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    // Rows of one height: a list of 100,000 pictures opens at once.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(0, 220);
    m_table->setColumnWidth(1, 320);
    layout->addWidget(m_table, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_copy = buttons->addButton(tx(QT_TRANSLATE_NOOP("brevant::RunCheckPanel", "&Copy")), QDialogButtonBox::ActionRole);
    m_copy->setObjectName(QStringLiteral("copy"));
    m_copy->setEnabled(m_model->rowCount() > 0);
    connect(m_copy, &QPushButton::clicked, this, &PictureCheckList::copyToClipboard);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_table->setFocus();
    resize(820, 440);
}

void PictureCheckList::copyToClipboard() const { QApplication::clipboard()->setText(m_model->toTsv()); }

// ------------------------------------------------------------------ the panel

struct RunCheckPanel::Job {
    // Set on the interface thread and read between models by the check's cancel callback.
    std::atomic<bool> cancel{false};
    // Models checked so far, written by the progress callback and shown by poll.
    std::atomic<int> done{0};
    // Written before the thread starts and read only on the interface thread.
    int total = 0;
    /// Set by the thread once result holds the check.
    std::atomic<bool> finished{false};
    // Written by the thread and read by poll only after finished is seen with acquire, which pairs
    // with the thread's release store.
    RunCheckResult result;
    // Joined by poll, retire or the destructor.
    std::thread thread;
};

RunCheckPanel::RunCheckPanel(QWidget* parent) : QGroupBox(parent) {
    setObjectName(QStringLiteral("runCheck"));
    setTitle(tx(QT_TRANSLATE_NOOP("brevant::RunCheckPanel", "Before the run")));
    auto* layout = new QVBoxLayout(this);
    const auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setWordWrap(true);
        l->setTextFormat(Qt::PlainText);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    m_state = label("runCheckState");
    layout->addWidget(m_state);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("runCheckProgress"));
    m_progress->setAccessibleName(tx(QT_TRANSLATE_NOOP("brevant::RunCheckPanel", "Progress of the check")));
    m_progress->hide();
    layout->addWidget(m_progress);
    m_models = label("runCheckModels");
    layout->addWidget(m_models);

    m_pictureRow = new QWidget(this);
    // The caption and the four counts wrap onto more lines when the page is narrow (a
    // small or scaled screen) instead of making it scroll sideways.
    auto* row = new FlowLayout(m_pictureRow);
    row->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(tx(QT_TRANSLATE_NOOP("brevant::RunCheckPanel", "Pictures of the new models:")), m_pictureRow);
    row->addWidget(caption);
    const auto button = [&](const char* name) {
        auto* b = new QPushButton(m_pictureRow);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    m_found = button("picturesFound");
    m_missing = button("picturesMissing");
    m_otherCase = button("picturesOtherCase");
    m_ambiguous = button("picturesAmbiguous");
    layout->addWidget(m_pictureRow);
    m_pictureNote = label("runCheckPictureNote");
    layout->addWidget(m_pictureNote);
    m_room = label("runCheckRoom");
    layout->addWidget(m_room);
    m_time = label("runCheckTime");
    layout->addWidget(m_time);

    // Each count opens the list behind it.
    connect(m_found, &QPushButton::clicked, this, [this] { openList(List::Found); });
    connect(m_missing, &QPushButton::clicked, this, [this] { openList(List::Missing); });
    connect(m_otherCase, &QPushButton::clicked, this, [this] { openList(List::OtherCase); });
    connect(m_ambiguous, &QPushButton::clicked, this, [this] { openList(List::Ambiguous); });
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &RunCheckPanel::poll);
    // Fires start once, 400 ms after the last option change, because each change restarts the
    // timer.
    m_restart.setSingleShot(true);
    m_restart.setInterval(kRestartDelayMs);
    connect(&m_restart, &QTimer::timeout, this, &RunCheckPanel::start);
    // Starts with every line hidden until a check or a message fills them.
    showMessage(QString());
}

// Cancels the current job, then waits for every parked thread, so no thread outlives the Job it
// writes to.
RunCheckPanel::~RunCheckPanel() {
    // A check stops before its next model; it reads only its own copies of the models.
    stop();
    for (const std::shared_ptr<Job>& job : m_retired)
        if (job->thread.joinable()) job->thread.join();
}

void RunCheckPanel::showEvent(QShowEvent* event) {
    QGroupBox::showEvent(event);
    // The window coming back from an icon is no new visit of the page.
    if (!event->spontaneous()) start();
}

// Leaving the page stops the check; minimising the window does not.
void RunCheckPanel::hideEvent(QHideEvent* event) {
    QGroupBox::hideEvent(event);
    if (!event->spontaneous()) stop();
}

// Disabling stops a check; enabling starts one again only while the panel is shown.
void RunCheckPanel::changeEvent(QEvent* event) {
    QGroupBox::changeEvent(event);
    if (event->type() != QEvent::EnabledChange) return;
    if (!isEnabled()) stop();
    else if (isVisible()) start();
}

// Drops the old result at once, so confirmRoom does not act on figures from the former options;
// the new check waits for the restart delay.
void RunCheckPanel::optionsChanged() {
    stop();
    m_result.reset();
    if (!isVisible() || !isEnabled()) return;
    m_state->setText(tx(QT_TRANSLATE_NOOP("brevant::RunCheckPanel", "The options changed: checking again...")));
    m_restart.start();
}

// Stops any running check and drops the old result before asking the source. No source, no request
// or an empty model list shows a message instead of starting a check.
void RunCheckPanel::start() {
    m_restart.stop();
    stop();
    m_result.reset();
    if (!isEnabled()) return;
    std::optional<Request> request = m_source ? m_source() : std::nullopt;
    if (!request || !request->models || request->models->empty()) {
        showMessage(tx(QT_TRANSLATE_NOOP("brevant::RunCheckPanel",
                                         "No model is selected: there is nothing to check before the run.")));
        return;
    }
    auto job = std::make_shared<Job>();
    job->total = int(request->models->size());
    // The request is moved into the thread's closure, so the check keeps its own request however
    // the panel changes meanwhile.
    Job* j = job.get();
    // The job outlives its thread: the panel keeps it until the thread has ended.
    job->thread = std::thread([j, work = std::move(*request)] {
        // Only the first progress argument is stored, since the total was set before the thread
        // started.
        j->result = computeRunCheck(work.inputs, *work.models, [j] { return j->cancel.load(std::memory_order_relaxed); },
                                    [j](int done, int) { j->done.store(done, std::memory_order_relaxed); });
        j->finished.store(true, std::memory_order_release);
    });
    m_job = std::move(job);
    // Earlier results are hidden while the bar counts from 0 to the number of models.
    m_models->hide();
    m_pictureRow->hide();
    m_pictureNote->hide();
    m_room->hide();
    m_time->hide();
    m_progress->setRange(0, m_job->total);
    m_progress->setValue(0);
    m_progress->show();
    m_state->setText(tx(QT_TRANSLATE_NOOP("brevant::RunCheckPanel", "Checking the selected models and their pictures...")));
    m_state->show();
    // The same timer also retires stopped jobs.
    m_poll.start();
}

// Cancels without joining: the job moves to m_retired, and poll joins its thread once it has set
// finished, so the interface never blocks on a check in progress. The poll timer is left running
// for that.
void RunCheckPanel::stop() {
    m_restart.stop();
    if (!m_job) return;
    m_job->cancel.store(true);
    m_retired.push_back(std::move(m_job));
    m_job.reset();
    m_progress->hide();
    m_state->setText(tx(QT_TRANSLATE_NOOP("brevant::RunCheckPanel", "The check was stopped.")));
}

// Joins only threads that have set finished, which by then have nothing left to do but return.
void RunCheckPanel::retire() {
    for (auto it = m_retired.begin(); it != m_retired.end();) {
        if ((*it)->finished.load(std::memory_order_acquire)) {
            (*it)->thread.join();
            it = m_retired.erase(it);
        } else {
            ++it;
        }
    }
}

// Each tick first retires ended jobs, and the timer stops once no job runs and none is parked. A
// running job updates the bar; a finished one is joined, its result is moved out and shown, and
// checked is emitted.
void RunCheckPanel::poll() {
    retire();
    if (!m_job) {
        if (m_retired.empty()) m_poll.stop();
        return;
    }
    if (!m_job->finished.load(std::memory_order_acquire)) {
        m_progress->setValue(m_job->done.load(std::memory_order_relaxed));
        return;
    }
    m_job->thread.join();
    const RunCheckResult result = std::move(m_job->result);
    m_job.reset();
    if (m_retired.empty()) m_poll.stop();
    showResult(result);
    emit checked();
}

// Hides every result line and shows only text, or nothing at all when text is empty.
void RunCheckPanel::showMessage(const QString& text) {
    m_progress->hide();
    m_models->hide();
    m_pictureRow->hide();
    m_pictureNote->hide();
    m_room->hide();
    m_time->hide();
    m_state->setText(text);
    m_state->setVisible(!text.isEmpty());
}

// Keeps the result for confirmRoom and for the lists.
void RunCheckPanel::showResult(const RunCheckResult& result) {
    m_result = result;
    const RunCheckText text = runCheckText(result, ReportReader::User);
    m_progress->hide();
    m_state->hide();
    m_models->setText(text.models.join(QLatin1Char('\n')));
    m_models->show();
    const QLocale locale;
    // A count of zero disables its button, so an empty list never opens.
    const auto caption = [&](QPushButton* b, const char* source, size_t count) {
        b->setText(tx(source).arg(locale.toString(qint64(count))));
        b->setEnabled(count > 0);
    };
    caption(m_found, QT_TRANSLATE_NOOP("brevant::RunCheckPanel", "%1 found"), result.picturesFound.size());
    caption(m_missing, QT_TRANSLATE_NOOP("brevant::RunCheckPanel", "%1 missing"), result.picturesMissing.size());
    caption(m_otherCase, QT_TRANSLATE_NOOP("brevant::RunCheckPanel", "%1 only in another letter case"),
            result.picturesOtherCase.size());
    caption(m_ambiguous, QT_TRANSLATE_NOOP("brevant::RunCheckPanel", "%1 in several letter cases"),
            result.picturesAmbiguous.size());
    m_pictureRow->show();
    QStringList notes;
    if (result.picturesNotNamed > 0)
        notes << tx(QT_TRANSLATE_NOOP("brevant::RunCheckPanel", "%1 new models name no picture."))
                     .arg(locale.toString(result.picturesNotNamed));
    if (!text.animations.isEmpty()) notes << text.animations;
    m_pictureNote->setText(notes.join(QLatin1Char('\n')));
    m_pictureNote->setVisible(!notes.isEmpty());
    m_room->setText(text.room);
    // Too little room is the one figure that asks for the user's attention.
    QFont font = m_room->font();
    font.setBold(result.roomShort());
    m_room->setFont(font);
    m_room->show();
    m_time->setText(text.time);
    m_time->show();
}

// Called before a run. A check still running is stopped, and the run goes ahead without asking;
// with no result, or with enough room, it also goes ahead. Otherwise the user sees the shortfall,
// and only Yes returns true, while No and Cancel both return false.
bool RunCheckPanel::confirmRoom(PlatformUi& ui) {
    if (isRunning()) {
        stop();
        return true;
    }
    // A pending restart is cancelled, so no new check begins as the run starts.
    m_restart.stop();
    if (!m_result || !m_result->roomShort()) return true;
    const QString question = roomShortLine(*m_result, ReportReader::User) + QStringLiteral("\n\n") +
                             tx(QT_TRANSLATE_NOOP("brevant::RunCheckPanel",
                                                  "The run stops cleanly if the disk fills up, leaving the catalogue as "
                                                  "it was. Start the run anyway?"));
    return ui.questionYesNoCancel(question, QString(), PlatformUi::Answer::Yes) == PlatformUi::Answer::Yes;
}

QPushButton* RunCheckPanel::listButton(List list) const {
    switch (list) {
    case List::Found: return m_found;
    case List::Missing: return m_missing;
    case List::OtherCase: return m_otherCase;
    case List::Ambiguous: return m_ambiguous;
    }
    // Reached only for a value outside the four lists.
    return nullptr;
}

// Without a result nothing opens. The dialog receives its own copy of the chosen rows, since
// PictureCheckList takes them by value, and runs modally.
void RunCheckPanel::openList(List list) {
    if (!m_result) return;
    const std::vector<PictureCheck>* rows = nullptr;
    const char* title = nullptr;
    switch (list) {
    case List::Found:
        rows = &m_result->picturesFound;
        title = QT_TRANSLATE_NOOP("brevant::RunCheckPanel", "Pictures found");
        break;
    case List::Missing:
        rows = &m_result->picturesMissing;
        title = QT_TRANSLATE_NOOP("brevant::RunCheckPanel", "Pictures missing");
        break;
    case List::OtherCase:
        rows = &m_result->picturesOtherCase;
        title = QT_TRANSLATE_NOOP("brevant::RunCheckPanel", "Pictures found only in another letter case");
        break;
    case List::Ambiguous:
        rows = &m_result->picturesAmbiguous;
        title = QT_TRANSLATE_NOOP("brevant::RunCheckPanel", "Pictures in several letter cases (none used)");
        break;
    }
    PictureCheckList dialog(tx(title), *rows, this);
    dialog.exec();
}

} // namespace brevant
