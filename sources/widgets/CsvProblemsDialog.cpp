/*
 * Builds the dialog that lists problem rows of a CSV file: a headline, a note shown only when some
 * listed rows are warnings, a count line, then a read-only four-column table with one row per
 * listed problem, and Copy, Save and Close buttons. The list is copied into m_list at
 * construction, and every later method reads that copy. The labels are filled once, from countText
 * and warningText. Copy and Save both render the list with csvProblemsToCsv and the separator
 * given at construction. Save asks the platform UI for a name, starting from suggestedFileName,
 * writes through saveTo and reports failure through the same UI.
 */
#include "CsvProblemsDialog.h"

#include "core/PlatformUi.h"
#include "sources/CsvValidation.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSaveFile>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace brevant {

namespace {

// Translates in the "brevant::CsvProblemsDialog" context, the same context every QT_TRANSLATE_NOOP
// below marks its string with, so the strings extracted for translation and the strings looked up
// agree.
QString tx(const char* text) { return QCoreApplication::translate("brevant::CsvProblemsDialog", text); }

// Column indices in the order csvProblemHeadings gives the headings; the table is created with
// exactly these four columns.
enum Column { RowColumn, FieldColumn, ReasonColumn, ValueColumn };

// The reason is read whole; the value, often a whole line, gets what is left.
constexpr int kWidestReason = 460;

} // namespace

CsvProblemsDialog::CsvProblemsDialog(const QString& headline, const CsvProblemList& list, const QString& csvFile,
                                     QChar separator, PlatformUi& ui, QWidget* parent)
    : QDialog(parent), m_list(list), m_csvFile(csvFile), m_separator(separator), m_ui(ui) {
    setWindowTitle(tx(QT_TRANSLATE_NOOP("brevant::CsvProblemsDialog", "Problems in the CSV file")));
    auto* layout = new QVBoxLayout(this);
    auto* head = new QLabel(headline, this);
    head->setObjectName(QStringLiteral("headline"));
    head->setTextFormat(Qt::PlainText);
    head->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(head);
    auto* warning = new QLabel(warningText(), this);
    warning->setObjectName(QStringLiteral("warningNote"));
    warning->setWordWrap(true);
    // Hidden when warningText is empty, that is when no listed row is a warning, including when
    // nothing is listed.
    warning->setVisible(!warning->text().isEmpty());
    layout->addWidget(warning);
    m_count = new QLabel(countText(), this);
    m_count->setObjectName(QStringLiteral("count"));
    m_count->setWordWrap(true);
    layout->addWidget(m_count);

    // One table row per listed problem; m_list.total may count more problems than are listed, and
    // countText says so.
    m_table = new QTableWidget(int(m_list.problems.size()), 4, this);
    m_table->setObjectName(QStringLiteral("problemList"));
    m_table->setAccessibleName(tx(QT_TRANSLATE_NOOP("brevant::CsvProblemsDialog", "Problems of the file")));
    m_table->setHorizontalHeaderLabels(csvProblemHeadings());
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->setTabKeyNavigation(false);
    m_table->verticalHeader()->hide();
    const QIcon warningIcon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    const QIcon errorIcon = style()->standardIcon(QStyle::SP_MessageBoxCritical);
    for (int r = 0; r < m_list.problems.size(); ++r) {
        const CsvRowProblem& p = m_list.problems[r];
        // A row that stops the load gets the critical icon, any other row the warning icon; the
        // tooltip says the same in words.
        auto* row = new QTableWidgetItem(p.stopsLoad ? errorIcon : warningIcon, rowText(p));
        row->setToolTip(p.stopsLoad ? tx(QT_TRANSLATE_NOOP("brevant::CsvProblemsDialog", "Error: the load stops at this row"))
                                    : tx(QT_TRANSLATE_NOOP("brevant::CsvProblemsDialog", "Warning: this row still loads")));
        m_table->setItem(r, RowColumn, row);
        m_table->setItem(r, FieldColumn, new QTableWidgetItem(p.columnName));
        auto* reason = new QTableWidgetItem(p.reason);
        // The table neither wraps nor edits and elides on the right, so a long reason or value can
        // be read whole only in its tooltip.
        reason->setToolTip(p.reason);
        m_table->setItem(r, ReasonColumn, reason);
        auto* value = new QTableWidgetItem(p.value);
        value->setToolTip(p.value);
        m_table->setItem(r, ValueColumn, value);
    }
    QHeaderView* header = m_table->horizontalHeader();
    m_table->resizeColumnToContents(RowColumn);
    m_table->resizeColumnToContents(FieldColumn);
    m_table->resizeColumnToContents(ReasonColumn);
    // The first three columns fit their contents, then the reason column is capped: a reason
    // measured at 600 pixels is set to 460, one at 300 stays 300. The value column then stretches
    // over what is left.
    m_table->setColumnWidth(ReasonColumn, std::min(m_table->columnWidth(ReasonColumn), kWidestReason));
    header->setSectionResizeMode(ValueColumn, QHeaderView::Stretch);
    layout->addWidget(m_table, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_copy = buttons->addButton(tx(QT_TRANSLATE_NOOP("brevant::CsvProblemsDialog", "&Copy")), QDialogButtonBox::ActionRole);
    m_save = buttons->addButton(tx(QT_TRANSLATE_NOOP("brevant::CsvProblemsDialog", "&Save as CSV...")), QDialogButtonBox::ActionRole);
    m_copy->setObjectName(QStringLiteral("copy"));
    m_save->setObjectName(QStringLiteral("save"));
    // With nothing listed, Copy and Save are disabled, so an empty list is never copied or
    // written.
    m_copy->setEnabled(!m_list.problems.isEmpty());
    m_save->setEnabled(!m_list.problems.isEmpty());
    connect(m_copy, &QPushButton::clicked, this, &CsvProblemsDialog::copyToClipboard);
    connect(m_save, &QPushButton::clicked, this, &CsvProblemsDialog::askAndSave);
    // Only Close is a standard button, and its rejected signal closes the dialog; Copy and Save
    // have ActionRole, so clicking them leaves the dialog open.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_table->setFocus();
    resize(820, 440);
}

QString CsvProblemsDialog::countText() const {
    const qsizetype shown = m_list.problems.size();
    // With 100 listed of 250, the text reads "The first 100 of 250 problems"; a total of 1 gives
    // "1 problem"; any other total gives "%1 problems" with the total.
    QString count = m_list.total > shown
                        ? tx(QT_TRANSLATE_NOOP("brevant::CsvProblemsDialog", "The first %1 of %2 problems")).arg(shown).arg(m_list.total)
                    : m_list.total == 1 ? tx(QT_TRANSLATE_NOOP("brevant::CsvProblemsDialog", "1 problem"))
                                        : tx(QT_TRANSLATE_NOOP("brevant::CsvProblemsDialog", "%1 problems")).arg(m_list.total);
    // The note on row numbering is added only when at least one row is listed.
    if (shown == 0) return count;
    return count + QLatin1String(". ") +
           tx(QT_TRANSLATE_NOOP("brevant::CsvProblemsDialog",
                                "Rows are numbered as a spreadsheet shows the file, the header being row 1; in "
                                "brackets, the data row as the message above counts it."));
}

QString CsvProblemsDialog::warningText() const {
    qsizetype warnings = 0;
    for (const CsvRowProblem& p : m_list.problems) warnings += p.stopsLoad ? 0 : 1;
    if (warnings == 0) return QString();
    // If every listed row is a warning, the note says all of them will load; a mix of warnings and
    // errors gets the second text.
    if (warnings == m_list.problems.size())
        return tx(QT_TRANSLATE_NOOP("brevant::CsvProblemsDialog",
                                    "Every row listed is a warning: these rows will still load. Check them and mend the file "
                                    "where the values are wrong."));
    return tx(QT_TRANSLATE_NOOP("brevant::CsvProblemsDialog",
                                "Rows marked as warnings will still load; the rows marked as errors stop the load. Mend "
                                "the errors in the file and validate it again."));
}

QString CsvProblemsDialog::rowText(const CsvRowProblem& problem) {
    // Data row 0 is the header. A header problem shows sheetRow() followed by "(header)"; data row
    // 3 shows sheetRow() followed by "(data row 3)".
    if (problem.row == 0)
        return tx(QT_TRANSLATE_NOOP("brevant::CsvProblemsDialog", "%1 (header)")).arg(problem.sheetRow());
    return tx(QT_TRANSLATE_NOOP("brevant::CsvProblemsDialog", "%1 (data row %2)")).arg(problem.sheetRow()).arg(problem.row);
}

void CsvProblemsDialog::copyToClipboard() const {
    // The clipboard takes ownership of the QMimeData given to setMimeData, so it is created with
    // new and not deleted here. Plain text serves text editors, and HTML serves programs that
    // paste cells.
    auto* data = new QMimeData;
    data->setText(csvProblemsToCsv(m_list.problems, m_separator));
    data->setHtml(csvProblemsToHtml(m_list.problems));
    QApplication::clipboard()->setMimeData(data);
}

bool CsvProblemsDialog::saveTo(const QString& fileName, QString* errorText) const {
    // QSaveFile writes to a temporary file and replaces fileName only on commit, so a failed save
    // leaves any existing file there as it was.
    QSaveFile file(fileName);
    // UTF-8 with a byte-order mark: spreadsheets then show accented values rightly.
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + csvProblemsToCsv(m_list.problems, m_separator).toUtf8();
    // Success needs the open, a write of every byte and the commit. A short write or any failure
    // falls through, and errorText is filled only when the caller passed one.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) return true;
    if (errorText)
        *errorText = tx(QT_TRANSLATE_NOOP("brevant::CsvProblemsDialog",
                                          "The list of problems could not be saved as \"%1\" (the system says: %2). "
                                          "Choose another folder or name and save it again."))
                         .arg(QDir::toNativeSeparators(fileName), file.errorString());
    return false;
}

QString CsvProblemsDialog::suggestedFileName() const {
    const QFileInfo csv(m_csvFile);
    // For "/data/models.csv" the suggestion is "/data/models - problems.csv"; completeBaseName
    // keeps everything before the last dot, so "a.b.csv" gives "a.b". An empty base name falls
    // back to "models".
    const QString name = tx(QT_TRANSLATE_NOOP("brevant::CsvProblemsDialog", "%1 - problems.csv"))
                             .arg(csv.completeBaseName().isEmpty() ? QStringLiteral("models") : csv.completeBaseName());
    return QDir(csv.absolutePath()).filePath(name);
}

void CsvProblemsDialog::askAndSave() {
    const QString name = m_ui.saveFileName(
        suggestedFileName(), QCoreApplication::translate("brevant::FileDialog", kCsvFileFilter));
    // An empty name is taken as no choice, and nothing is written.
    if (name.isEmpty()) return;
    QString error;
    if (!saveTo(name, &error)) m_ui.error(error);
}

} // namespace brevant
