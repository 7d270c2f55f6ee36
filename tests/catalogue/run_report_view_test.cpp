// The last page's run report: the summary lines and the full list of pictures.
#include "catalogue/widgets/RunReportView.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace brevant::test {
namespace {

TEST(RunReportView, ShowsTheSummaryAndListsEveryPictureBehindTheButton) {
    RunReportView view;
    EXPECT_TRUE(view.allPicturesButton()->isHidden()) << "no pictures to list";

    RunReport r;
    r.modelsInserted = 3;
    for (int i = 1; i <= 12; ++i) r.picturesMissing << QStringLiteral("m%1.jpg").arg(i);
    r.picturesRefused << QStringLiteral("/img/bad.jpg");
    r.catalogueBytes = 2048;
    view.setReport(r);

    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("summary"))->text(), runReportLines(r).join(QLatin1Char('\n')));
    EXPECT_FALSE(view.allPicturesButton()->isHidden());
    const QStringList all = view.allPicturesText().split(QLatin1Char('\n'));
    EXPECT_EQ(all.front(), QStringLiteral("Missing pictures (12):"));
    EXPECT_TRUE(all.contains(QStringLiteral("m12.jpg")));
    EXPECT_EQ(all.back(), QStringLiteral("/img/bad.jpg"));
}

} // namespace
} // namespace brevant::test
