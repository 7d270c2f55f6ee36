// The welcome picture and the deploy tiles: each click opens its own address, the
// pictures are drawn at their sizes, and the hosts come from the build settings.
#include "BuildConfig.h"
#include "links/LinkAddresses.h"
#include "links/widgets/ClickablePicture.h"
#include "links/widgets/LinkPanels.h"
#include "links/widgets/LinkPictures.h"
#include "support/Fakes.h"

#include <QAccessible>
#include <QApplication>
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
        {LinkPicture::DeployCloud, {230, 230}},
        {LinkPicture::DeployITunes, {230, 230}},
        {LinkPicture::DeployAndroid, {230, 230}},
    };
    for (const auto& c : cases) {
        const QImage image = drawLinkPicture(c.picture);
        EXPECT_EQ(image.size(), c.size) << int(c.picture);
        // A glyph (and on the welcome picture words) were drawn: far more than the
        // background's few colours.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), c.picture == LinkPicture::Welcome ? 200 : 60) << int(c.picture);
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
        auto* tile = panel.findChild<DeployTile*>(QString::fromLatin1(c.objectName));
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
    auto* cloud = panel.findChild<DeployTile*>(QStringLiteral("Image1"));
    auto* itunes = panel.findChild<DeployTile*>(QStringLiteral("Image3"));
    auto* android = panel.findChild<DeployTile*>(QStringLiteral("Image4"));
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

// The tiles are buttons named by their words, which are text in the window's font (not
// pixels of a picture shrunk with the tile), and they keep their words whole when the
// window is small: only the glyph gives way.
TEST_F(LinkPanelsTest, TilesAreNamedButtonsWithTheirWordsAsText) {
    DeployPanel panel(ui);
    panel.show();
    const struct {
        LinkPicture picture;
        const char* word;
    } cases[] = {{LinkPicture::DeployCloud, "Cloud"}, {LinkPicture::DeployITunes, "iTunes"}, {LinkPicture::DeployAndroid, "Android"}};
    for (const auto& c : cases) {
        DeployTile* tile = panel.tile(c.picture);
        ASSERT_NE(tile, nullptr);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(tile);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::Button) << c.word;
        EXPECT_EQ(a->text(QAccessible::Name), QLatin1String(c.word));
        EXPECT_TRUE(a->text(QAccessible::Description).contains(linkAddress(c.picture))) << c.word;
        EXPECT_EQ(tile->font().pointSizeF(), QApplication::font().pointSizeF()) << c.word;
        // Its words fit its narrowest width; the smallest tile is far smaller than the
        // full-size glyph would need.
        const QSize least = tile->minimumSizeHint();
        EXPECT_GE(least.width(), QFontMetrics(tile->font()).horizontalAdvance(tile->help().section(QLatin1Char(' '), 0, 0)));
        EXPECT_LT(least.height(), tile->sizeHint().height() - 100) << c.word;
        // Space and Enter open it from the keyboard.
        tile->setFocus();
        ui.calls.clear();
        QTest::keyClick(tile, Qt::Key_Space);
        QTest::keyClick(tile, Qt::Key_Return);
        EXPECT_EQ(ui.calls.size(), 2) << c.word;
    }
    // The welcome picture is a named button too.
    WelcomePicture welcome(ui);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(welcome.picture());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Button);
    EXPECT_FALSE(a->text(QAccessible::Name).isEmpty());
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
