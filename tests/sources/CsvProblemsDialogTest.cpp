// The table of bad rows: what it shows, what Copy puts on the clipboard, what Save writes
// and where it offers to write it.
#include "sources/widgets/CsvProblemsDialog.h"
#include "support/Fakes.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brevant;

namespace {

CsvProblemList sample() {
    CsvProblemList list;
    list.problems = {
        {2, 29, QStringLiteral("ITEMSORT"), QStringLiteral("M2,,1040"), QStringLiteral("29 columns instead of 30; the row still loads"), false},
        {4, 2, QStringLiteral("LCID"), QStringLiteral("10a40"), QStringLiteral("The LCID is not a whole number"), true},
    };
    list.total = 1500;
    return list;
}

class CsvProblemsDialogTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    test::ScriptedPlatformUi ui;
    QString csv() const { return dir.filePath(QStringLiteral("listino.csv")); }
};

// The headline is shown exactly as passed, with its "\r\n" line break kept rather than split or
// trimmed.
TEST_F(CsvProblemsDialogTest, ShowsRowColumnReasonValueAsTheSpreadsheetNumbersRows) {
    CsvProblemsDialog dialog(QStringLiteral("Not correct CSV file:\r\n29 columns instead of 30 on row 2"), sample(), csv(),
                             QLatin1Char(';'), ui);
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("headline"))->text(),
              QStringLiteral("Not correct CSV file:\r\n29 columns instead of 30 on row 2"));
    // The list holds 2 problems but total is 1500, so the count text must say the table shows only
    // the first 2.
    EXPECT_TRUE(dialog.countText().startsWith(QStringLiteral("The first 2 of 1500 problems")));
    // Four columns in this order: Row, Column, Reason, Value.
    QTableWidget* t = dialog.table();
    ASSERT_EQ(t->rowCount(), 2);
    ASSERT_EQ(t->columnCount(), 4);
    const QStringList headings{QStringLiteral("Row"), QStringLiteral("Column"), QStringLiteral("Reason"), QStringLiteral("Value")};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(t->horizontalHeaderItem(c)->text(), headings[c]);
    // Data row 2 is the third line of the file: row 3 in a spreadsheet.
    EXPECT_EQ(t->item(0, 0)->text(), QStringLiteral("3 (data row 2)"));
    // Data row 4 becomes spreadsheet row 5: the shown number is the data row plus one for the
    // header line.
    EXPECT_EQ(t->item(1, 0)->text(), QStringLiteral("5 (data row 4)"));
    EXPECT_EQ(t->item(1, 1)->text(), QStringLiteral("LCID"));
    EXPECT_EQ(t->item(1, 2)->text(), QStringLiteral("The LCID is not a whole number"));
    EXPECT_EQ(t->item(1, 3)->text(), QStringLiteral("10a40"));
    // Row 0 is the header line itself. It is shown as spreadsheet row 1 with the word "header" in
    // place of a data row number.
    EXPECT_EQ(CsvProblemsDialog::rowText({0, -1, {}, {}, {}, true}), QStringLiteral("1 (header)"));
}

TEST_F(CsvProblemsDialogTest, WarningsAreToldApartFromErrors) {
    // Warnings and errors together, warnings alone, errors alone.
    CsvProblemList both = sample();
    // warnings keeps only the first sample problem, which does not stop the load; errors keeps
    // only the second, which does.
    CsvProblemList warnings = sample();
    warnings.problems.removeLast();
    CsvProblemList errors = sample();
    errors.problems.removeFirst();
    const struct {
        // A reference is enough because the three lists outlive the loop below.
        const CsvProblemList& list;
        const char* note; // the start of the line under the headline; null: none
    } cases[] = {
        {both, "Rows marked as warnings will still load"},
        {warnings, "Every row listed is a warning"},
        {errors, nullptr},
    };
    for (const auto& c : cases) {
        CsvProblemsDialog dialog(QStringLiteral("Not correct CSV file:\r\nx"), c.list, csv(), QLatin1Char(','), ui);
        // isVisible() is false for any label until its window is shown, so without show() the note
        // would never count as visible.
        dialog.show();
        auto* note = dialog.findChild<QLabel*>(QStringLiteral("warningNote"));
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->isVisible(), c.note != nullptr);
        if (c.note) {
            EXPECT_TRUE(note->text().startsWith(QLatin1String(c.note))) << note->text().toStdString();
        }
        // The tooltip on the Row cell is the per-row mark: it starts with "Warning" exactly when
        // the problem does not stop the load.
        for (int r = 0; r < dialog.table()->rowCount(); ++r)
            EXPECT_EQ(dialog.table()->item(r, 0)->toolTip().startsWith(QStringLiteral("Warning")),
                      !c.list.problems[r].stopsLoad);
    }
}

// A 3000-character value would push the Reason column out of view if the Value column were sized
// to its contents.
TEST_F(CsvProblemsDialogTest, TheReasonStaysInSightBesideAVeryLongValue) {
    CsvProblemList list = sample();
    list.problems[0].value = QString(3000, QLatin1Char('x'));
    CsvProblemsDialog dialog(QStringLiteral("h"), list, csv(), QLatin1Char(','), ui);
    dialog.show();
    QTableWidget* t = dialog.table();
    const int reasonRight = t->horizontalHeader()->sectionViewportPosition(2) + t->columnWidth(2);
    // The Reason column must end inside the viewport.
    EXPECT_LE(reasonRight, t->viewport()->width());
    // The Value column is held to the viewport width too, with one pixel allowed for rounding of
    // section widths.
    EXPECT_LE(t->horizontalHeader()->sectionViewportPosition(3) + t->columnWidth(3), t->viewport()->width() + 1);
}

TEST_F(CsvProblemsDialogTest, CopyAndSaveUseTheSeparatorOfTheUsersSpreadsheet) {
    for (const QChar separator : {QLatin1Char(';'), QLatin1Char(',')}) {
        // SCOPED_TRACE names the separator in any failure, since both passes run the same checks.
        SCOPED_TRACE(QString(separator).toStdString());
        CsvProblemsDialog dialog(QStringLiteral("h"), sample(), csv(), separator, ui);
        dialog.copyButton()->click();
        // The clipboard carries plain text for spreadsheets and an HTML table for rich editors.
        const QMimeData* copied = QApplication::clipboard()->mimeData();
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(copied->text(), csvProblemsToCsv(sample().problems, separator));
        EXPECT_TRUE(copied->html().contains(QStringLiteral("<td>10a40</td>"))) << copied->html().toStdString();

        const QString path = dir.filePath(QStringLiteral("problems.csv"));
        QString error;
        ASSERT_TRUE(dialog.saveTo(path, &error)) << error.toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The saved file is the UTF-8 byte order mark followed by the same text that Copy puts on
        // the clipboard.
        EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF") + csvProblemsToCsv(sample().problems, separator).toUtf8());
    }
}

TEST_F(CsvProblemsDialogTest, SaveOffersANameBesideTheFileAndSaysWhenItCannotWrite) {
    CsvProblemsDialog dialog(QStringLiteral("h"), sample(), csv(), QLatin1Char(';'), ui);
    // The suggested name sits in the CSV file's folder: the base name "listino" plus " -
    // problems.csv".
    const QString suggested = dir.filePath(QStringLiteral("listino - problems.csv"));
    EXPECT_EQ(dialog.suggestedFileName(), suggested);

    // Cancelled: nothing written, nothing said.
    dialog.saveButton()->click();
    // With no file names queued, the scripted save prompt returns nothing, which the dialog treats
    // as a cancel. Its one recorded call logs the suggested path; the text after " | " is not
    // checked.
    ASSERT_EQ(ui.calls.size(), 1);
    EXPECT_TRUE(ui.calls[0].startsWith(QStringLiteral("saveFileName: ") + suggested + QStringLiteral(" | ")))
        << ui.calls[0].toStdString();
    EXPECT_FALSE(QFile::exists(suggested));

    // Chosen: written there.
    ui.calls.clear();
    ui.fileNames.push_back(suggested);
    dialog.saveButton()->click();
    EXPECT_TRUE(QFile::exists(suggested));
    // A successful save adds no message after the prompt.
    EXPECT_EQ(ui.calls.size(), 1);

    // A folder where the file should go: the error names it and says what to do.
    ui.calls.clear();
    // The chosen path is an existing folder, so the write fails. The prompt is recorded first and
    // the error second.
    ui.fileNames.push_back(dir.path());
    dialog.saveButton()->click();
    ASSERT_EQ(ui.calls.size(), 2);
    EXPECT_TRUE(ui.calls[1].startsWith(QStringLiteral("error: "))) << ui.calls[1].toStdString();
    // The error shows the path with the platform's native separators.
    EXPECT_TRUE(ui.calls[1].contains(QDir::toNativeSeparators(dir.path()))) << ui.calls[1].toStdString();
    EXPECT_TRUE(ui.calls[1].contains(QStringLiteral("save it again"))) << ui.calls[1].toStdString();
}

TEST_F(CsvProblemsDialogTest, NothingToCopyWithoutProblems) {
    // An empty list with total 0 leaves nothing to copy or save, so both buttons start disabled.
    CsvProblemsDialog dialog(QStringLiteral("No data in file"), CsvProblemList{}, csv(), QLatin1Char(','), ui);
    EXPECT_EQ(dialog.countText(), QStringLiteral("0 problems"));
    EXPECT_FALSE(dialog.copyButton()->isEnabled());
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
}

} // namespace
