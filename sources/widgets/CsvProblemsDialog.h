#pragma once
// The Validate button's list of every bad row: the validator's message as the headline,
// the rows under it, with Copy (tab-separated, for a spreadsheet or a mail) and
// Save as CSV.
#include "sources/CsvRowProblems.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace brevant {

class CsvProblemsDialog : public QDialog {
public:
    CsvProblemsDialog(const QString& headline, const CsvProblemList& list, QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* saveButton() const { return m_save; }
    QString countText() const;

    /// Puts the listed problems on the clipboard, tab-separated with a header line.
    void copyToClipboard() const;
    /// Writes the listed problems as a CSV file; on failure returns false and
    /// errorText names the file error.
    bool saveTo(const QString& fileName, QString* errorText) const;

private:
    void askAndSave();

    CsvProblemList m_list;
    QLabel* m_count = nullptr;
    QTableWidget* m_table = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace brevant
