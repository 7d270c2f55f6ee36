// The table of bad rows: what it shows, what Copy puts on the clipboard, what Save writes.
#include "sources/widgets/CsvProblemsDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brevant;

namespace {

CsvProblemList sample() {
    CsvProblemList list;
    list.problems = {
        {2, -1, QString(), QStringLiteral("M2,,1040"), QStringLiteral("3 columns instead of 30; the loader stops"), true},
        {4, 2, QStringLiteral("LCID"), QStringLiteral("10a40"), QStringLiteral("The LCID is not a whole number"), true},
    };
    list.total = 1500;
    return list;
}

TEST(CsvProblemsDialog, ShowsTheHeadlineTheRowsAndTheTotal) {
    CsvProblemsDialog dialog(QStringLiteral("3 columns instead of 30 on row 2"), sample());
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("headline"))->text(), QStringLiteral("3 columns instead of 30 on row 2"));
    EXPECT_EQ(dialog.countText(), QStringLiteral("The first 2 of 1500 problems"));
    QTableWidget* t = dialog.table();
    ASSERT_EQ(t->rowCount(), 2);
    EXPECT_EQ(t->item(1, 0)->text(), QStringLiteral("4"));
    EXPECT_EQ(t->item(1, 1)->text(), QStringLiteral("LCID"));
    EXPECT_EQ(t->item(1, 2)->text(), QStringLiteral("10a40"));
    EXPECT_EQ(t->item(0, 3)->text(), QStringLiteral("3 columns instead of 30; the loader stops"));

    dialog.copyButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), csvProblemsToTsv(sample().problems));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("problems.csv"));
    QString error;
    ASSERT_TRUE(dialog.saveTo(path, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF") + csvProblemsToCsv(sample().problems).toUtf8());

    // A folder where the file should go: the error names the file, nothing is claimed.
    EXPECT_FALSE(dialog.saveTo(dir.path(), &error));
    EXPECT_TRUE(error.contains(dir.path())) << error.toStdString();
}

TEST(CsvProblemsDialog, NothingToCopyWithoutProblems) {
    CsvProblemsDialog dialog(QStringLiteral("No data in file"), CsvProblemList{});
    EXPECT_EQ(dialog.countText(), QStringLiteral("0 problems"));
    EXPECT_FALSE(dialog.copyButton()->isEnabled());
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
}

} // namespace
