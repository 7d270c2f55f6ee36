#pragma once
// The options page's check before a run: computed on a thread of its own while the
// page is shown, again shortly after an option it reads changes, and stopped when the
// page is left. Each picture count opens its list of models and paths, with Copy.
#include "catalogue/RunCheck.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QGroupBox>
#include <QTimer>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

namespace brevant {

class PlatformUi;

/// The rows of one picture list: model, the picture as the model names it, the files found.
class PictureCheckModel : public QAbstractTableModel {
public:
    explicit PictureCheckModel(std::vector<PictureCheck> rows, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_rows(std::move(rows)) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    /// Every row, tab-separated with a heading line, for a spreadsheet or a mail.
    QString toTsv() const;

private:
    std::vector<PictureCheck> m_rows;
};

/// The list behind one picture count.
class PictureCheckList : public QDialog {
    Q_OBJECT
public:
    PictureCheckList(const QString& title, std::vector<PictureCheck> rows, QWidget* parent = nullptr);
    QTableView* table() const { return m_table; }
    QPushButton* copyButton() const { return m_copy; }
    /// Puts the list on the clipboard (what Copy does).
    void copyToClipboard() const;

private:
    PictureCheckModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QPushButton* m_copy = nullptr;
};

class RunCheckPanel : public QGroupBox {
    Q_OBJECT
public:
    /// What to check now; nullopt while there is nothing to check.
    struct Request {
        RunCheckInputs inputs;
        SelectedModels models;
    };
    using RequestSource = std::function<std::optional<Request>()>;

    explicit RunCheckPanel(QWidget* parent = nullptr);
    ~RunCheckPanel() override;

    void setRequestSource(RequestSource source) { m_source = std::move(source); }
    /// An option the check reads has changed: the check runs again shortly, while the
    /// panel is shown.
    void optionsChanged();
    /// Starts a check now (stopping one that runs), or stops it.
    void start();
    void stop();
    bool isRunning() const { return m_job != nullptr; }
    /// The last check that went to its end for the options as they are; null otherwise.
    const RunCheckResult* result() const { return m_result ? &*m_result : nullptr; }

    /// Next on the page: when the last check found too little room the user is asked
    /// whether to run anyway (estimates can be wrong). True: the run may start. Stops
    /// a check still running, which would only compete with the run.
    bool confirmRoom(PlatformUi& ui);

    enum class List { Found, Missing, OtherCase, Ambiguous };
    QPushButton* listButton(List list) const;
    /// Opens the list of a picture count (its button's click).
    void openList(List list);

signals:
    /// A check went to its end and its figures are shown.
    void checked();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    /// Disabled while a run goes on: the check neither runs nor starts; enabled again on
    /// a shown page, it checks anew.
    void changeEvent(QEvent* event) override;

private:
    struct Job;
    void poll();
    void showResult(const RunCheckResult& result);
    void showMessage(const QString& text);
    void retire();

    RequestSource m_source;
    std::shared_ptr<Job> m_job;
    std::vector<std::shared_ptr<Job>> m_retired; ///< stopped checks whose thread has yet to end
    std::optional<RunCheckResult> m_result;
    QTimer m_poll;
    QTimer m_restart;
    QLabel* m_state = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_models = nullptr;
    QWidget* m_pictureRow = nullptr;
    QPushButton* m_found = nullptr;
    QPushButton* m_missing = nullptr;
    QPushButton* m_otherCase = nullptr;
    QPushButton* m_ambiguous = nullptr;
    QLabel* m_pictureNote = nullptr;
    QLabel* m_room = nullptr;
    QLabel* m_time = nullptr;
};

} // namespace brevant
