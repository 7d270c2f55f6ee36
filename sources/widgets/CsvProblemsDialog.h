#pragma once
// The Validate button's list of every bad row: the validator's message as the headline,
// the rows under it as a spreadsheet numbers them, with Copy (for a spreadsheet or a
// mail) and Save as CSV.
#include "sources/CsvRowProblems.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace brevant {

class PlatformUi;

class CsvProblemsDialog : public QDialog {
public:
    /// csvFile is the file the list is about: Save suggests a name beside it. separator
    /// is what Copy and Save put between fields (RegionalSettings::listSeparator).
    CsvProblemsDialog(const QString& headline, const CsvProblemList& list, const QString& csvFile, QChar separator,
                      PlatformUi& ui, QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* saveButton() const { return m_save; }
    QString countText() const;
    /// The line under the headline when some listed rows still load; empty otherwise.
    QString warningText() const;
    /// The Row cell of a problem: the row as a spreadsheet numbers it, and the
    /// headline's numbering beside it.
    static QString rowText(const CsvRowProblem& problem);

    /// Puts the listed problems on the clipboard: as CSV text with the separator, and
    /// as a table for programs that paste cells.
    void copyToClipboard() const;
    /// Writes the listed problems as a CSV file; on failure returns false and
    /// errorText says what happened and what to do.
    bool saveTo(const QString& fileName, QString* errorText) const;
    /// Where Save as CSV opens: beside the checked file, with a name of its own.
    QString suggestedFileName() const;

private:
    void askAndSave();

    CsvProblemList m_list;
    QString m_csvFile;
    QChar m_separator;
    PlatformUi& m_ui;
    QLabel* m_count = nullptr;
    QTableWidget* m_table = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace brevant
