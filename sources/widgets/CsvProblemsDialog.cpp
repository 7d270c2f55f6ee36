#include "CsvProblemsDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

namespace brevant {

CsvProblemsDialog::CsvProblemsDialog(const QString& headline, const CsvProblemList& list, QWidget* parent)
    : QDialog(parent), m_list(list) {
    setWindowTitle(QCoreApplication::translate("brevant::CsvProblemsDialog", "Not correct CSV file"));
    auto* layout = new QVBoxLayout(this);
    auto* head = new QLabel(headline, this);
    head->setObjectName(QStringLiteral("headline"));
    head->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(head);
    m_count = new QLabel(countText(), this);
    m_count->setObjectName(QStringLiteral("count"));
    layout->addWidget(m_count);

    m_table = new QTableWidget(int(m_list.problems.size()), 4, this);
    m_table->setHorizontalHeaderLabels({QCoreApplication::translate("brevant::CsvProblemsDialog", "Row"), QCoreApplication::translate("brevant::CsvProblemsDialog", "Column"), QCoreApplication::translate("brevant::CsvProblemsDialog", "Value"),
                                        QCoreApplication::translate("brevant::CsvProblemsDialog", "Reason")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < m_list.problems.size(); ++r) {
        const CsvRowProblem& p = m_list.problems[r];
        auto* row = new QTableWidgetItem;
        row->setData(Qt::DisplayRole, p.row == 0 ? QVariant(QCoreApplication::translate("brevant::CsvProblemsDialog", "header")) : QVariant(p.row));
        m_table->setItem(r, 0, row);
        m_table->setItem(r, 1, new QTableWidgetItem(p.columnName));
        m_table->setItem(r, 2, new QTableWidgetItem(p.value));
        m_table->setItem(r, 3, new QTableWidgetItem(p.reason));
    }
    m_table->resizeColumnsToContents();
    layout->addWidget(m_table, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_copy = buttons->addButton(QCoreApplication::translate("brevant::CsvProblemsDialog", "&Copy"), QDialogButtonBox::ActionRole);
    m_save = buttons->addButton(QCoreApplication::translate("brevant::CsvProblemsDialog", "&Save as CSV..."), QDialogButtonBox::ActionRole);
    m_copy->setEnabled(!m_list.problems.isEmpty());
    m_save->setEnabled(!m_list.problems.isEmpty());
    connect(m_copy, &QPushButton::clicked, this, &CsvProblemsDialog::copyToClipboard);
    connect(m_save, &QPushButton::clicked, this, &CsvProblemsDialog::askAndSave);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(760, 420);
}

QString CsvProblemsDialog::countText() const {
    if (m_list.total > m_list.problems.size())
        return QCoreApplication::translate("brevant::CsvProblemsDialog", "The first %1 of %2 problems").arg(m_list.problems.size()).arg(m_list.total);
    return m_list.total == 1 ? QCoreApplication::translate("brevant::CsvProblemsDialog", "1 problem") : QCoreApplication::translate("brevant::CsvProblemsDialog", "%1 problems").arg(m_list.total);
}

void CsvProblemsDialog::copyToClipboard() const {
    QApplication::clipboard()->setText(csvProblemsToTsv(m_list.problems));
}

bool CsvProblemsDialog::saveTo(const QString& fileName, QString* errorText) const {
    QSaveFile file(fileName);
    // UTF-8 with a byte-order mark: spreadsheets then show accented values rightly.
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + csvProblemsToCsv(m_list.problems).toUtf8();
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) return true;
    if (errorText) *errorText = QCoreApplication::translate("brevant::CsvProblemsDialog", "Cannot write \"%1\": %2").arg(fileName, file.errorString());
    return false;
}

void CsvProblemsDialog::askAndSave() {
    const QString name = QFileDialog::getSaveFileName(this, QCoreApplication::translate("brevant::CsvProblemsDialog", "Save as CSV"), QString(),
                                                      QCoreApplication::translate("brevant::CsvProblemsDialog", "CSV files (*.csv);;All files (*)"));
    if (name.isEmpty()) return;
    QString error;
    if (!saveTo(name, &error)) QMessageBox::critical(this, windowTitle(), error);
}

} // namespace brevant
