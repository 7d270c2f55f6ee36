// The welcome picture and the deploy tiles: each click opens its own address, the
// pictures are drawn at their sizes, and the hosts come from the build settings.
#include "BuildConfig.h"
#include "links/LinkAddresses.h"
#include "links/widgets/ClickablePicture.h"
#include "links/widgets/LinkPanels.h"
#include "links/widgets/LinkPictures.h"
#include "support/Fakes.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace brevant;

namespace {

TEST(LinkAddresses, HostsFromBuildSettingsPathsFixed) {
    EXPECT_EQ(linkAddress(LinkPicture::Welcome), QStringLiteral(BREVANT_MAKER_SITE "/page/orvex-plugins"));
    EXPECT_EQ(linkAddress(LinkPicture::DeployCloud), linkAddress(LinkPicture::Welcome));
    EXPECT_EQ(linkAddress(LinkPicture::DeployAndroid), linkAddress(LinkPicture::Welcome));
    EXPECT_EQ(linkAddress(LinkPicture::DeployITunes), QStringLiteral(BREVANT_VENDOR_SUPPORT_SITE "/en-us/HT201301"));
}

TEST(LinkAddresses, JoinUsesOneSlash) {
    const struct {
        const char* host;
        const char* path;
        const char* expected;
    } cases[] = {
        {"https://a.example", "/p", "https://a.example/p"},
        {"https://a.example/", "/p", "https://a.example/p"},
        {"https://a.example//", "p", "https://a.example/p"},
        {" https://a.example ", "/p/q", "https://a.example/p/q"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinkAddresses::join(QString::fromLatin1(c.host), QString::fromLatin1(c.path)),
                  QString::fromLatin1(c.expected))
            << c.host << " + " << c.path;
}

TEST(LinkPictures, DrawnAtTheirSizesAndNotBlank) {
    const struct {
        LinkPicture picture;
        QSize size;
    } cases[] = {
        {LinkPicture::Welcome, {800, 500}},
        {LinkPicture::DeployCloud, {320, 557}},
        {LinkPicture::DeployITunes, {320, 557}},
        {LinkPicture::DeployAndroid, {321, 559}},
    };
    for (const auto& c : cases) {
        const QImage image = drawLinkPicture(c.picture);
        EXPECT_EQ(image.size(), c.size) << int(c.picture);
        // A glyph and words were drawn: far more than the background's few colours.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 200) << int(c.picture);
    }
}


class LinkPanelsTest : public ::testing::Test {
protected:
    test::ScriptedPlatformUi ui;
};

TEST_F(LinkPanelsTest, EachTileOpensItsAddressWithHandCursor) {
    DeployPanel panel(ui);
    panel.resize(1000, 600);
    panel.show();
    const QString maker = LinkAddresses::makerPluginsPage();
    const QString vendor = LinkAddresses::vendorSupportArticle();
    const struct {
        const char* objectName;
        QString url;
    } cases[] = {{"Image1", maker}, {"Image3", vendor}, {"Image4", maker}};
    for (const auto& c : cases) {
        auto* tile = panel.findChild<ClickablePicture*>(QString::fromLatin1(c.objectName));
        ASSERT_NE(tile, nullptr) << c.objectName;
        EXPECT_EQ(tile->cursor().shape(), Qt::PointingHandCursor) << c.objectName;
        ui.calls.clear();
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
        EXPECT_EQ(ui.calls, QStringList{QStringLiteral("openUrl: ") + c.url}) << c.objectName;
    }
}

TEST_F(LinkPanelsTest, TilesSideBySideInCloudITunesAndroidOrder) {
    DeployPanel panel(ui);
    panel.resize(1000, 600);
    panel.show();
    auto* cloud = panel.findChild<ClickablePicture*>(QStringLiteral("Image1"));
    auto* itunes = panel.findChild<ClickablePicture*>(QStringLiteral("Image3"));
    auto* android = panel.findChild<ClickablePicture*>(QStringLiteral("Image4"));
    ASSERT_TRUE(cloud && itunes && android);
    EXPECT_LT(cloud->geometry().right(), itunes->geometry().left());
    EXPECT_LT(itunes->geometry().right(), android->geometry().left());
    // Exactly one pixel between neighbours: the silver line.
    EXPECT_EQ(itunes->geometry().left() - cloud->geometry().right(), 2);
    EXPECT_EQ(android->geometry().left() - itunes->geometry().right(), 2);
}

TEST_F(LinkPanelsTest, WelcomePictureOpensPluginsPageWithNormalCursor) {
    WelcomePicture page(ui);
    page.resize(900, 600);
    page.show();
    auto* picture = page.findChild<ClickablePicture*>(QStringLiteral("Image2"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(5, 5)); // the whole page is the link
    EXPECT_EQ(ui.calls, QStringList{QStringLiteral("openUrl: ") + LinkAddresses::makerPluginsPage()});
}

TEST(ClickablePicture, OnlyLeftClicksReleasedInsideCount) {
    ClickablePicture picture(QImage(50, 50, QImage::Format_RGB32));
    picture.resize(50, 50);
    picture.show();
    QSignalSpy spy(&picture, &ClickablePicture::clicked);
    QTest::mouseClick(&picture, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(spy.count(), 0);
    QTest::mousePress(&picture, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&picture, Qt::LeftButton, {}, QPoint(80, 80)); // dragged off: cancelled
    EXPECT_EQ(spy.count(), 0);
    QTest::mouseClick(&picture, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(spy.count(), 1);
    picture.setFocus();
    QTest::keyClick(&picture, Qt::Key_Space);
    EXPECT_EQ(spy.count(), 2);
}

} // namespace
