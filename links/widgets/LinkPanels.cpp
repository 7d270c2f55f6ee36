/*
 * Builds the link widgets and the panels that hold them. Each picture or tile gets its address as
 * its tooltip, accessible texts, and a click that asks PlatformUi to open that address.
 * WelcomePicture holds one picture filling it. DeployPanel puts three tiles in a row, divided by
 * thin grey lines and centred by stretches.
 */
#include "LinkPanels.h"

#include "ClickablePicture.h"
#include "LinkPictures.h"
#include "core/PlatformUi.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace brevant {

namespace {

// The translation context is that of LinkPictures, so this sentence is translated together with
// the tile texts.
QString opensText(const QString& address) {
    return QCoreApplication::translate("brevant::LinkPictures", "Opens %1 in the web browser").arg(address);
}

// A 1-pixel-wide widget filled with its palette's window colour; its height comes from the layout.
QWidget* silverLine(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedWidth(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    line->setPalette(pal);
    return line;
}

} // namespace

ClickablePicture* makeLinkPicture(PlatformUi& ui, LinkPicture picture, const QString& objectName, QWidget* parent) {
    auto* widget = new ClickablePicture(drawLinkPicture(picture), parent);
    widget->setObjectName(objectName);
    const QString address = linkAddress(picture);
    widget->setToolTip(address);
    widget->setAccessibleName(deployTileTexts(picture).word);
    widget->setAccessibleDescription(opensText(address));
    // ui is captured by reference, so the PlatformUi must outlive the widget; the connection ends
    // with the widget, which is its context.
    QObject::connect(widget, &ClickablePicture::clicked, widget, [&ui, address] { ui.openUrl(address); });
    return widget;
}

DeployTile* makeDeployTile(PlatformUi& ui, LinkPicture picture, const QString& objectName, QWidget* parent) {
    const DeployTileTexts texts = deployTileTexts(picture);
    auto* tile = new DeployTile(texts.word, texts.help, texts.more, deployColour(picture),
                                [picture](QPainter& p, const QRectF& box) { paintDeployGlyph(p, picture, box); }, parent);
    tile->setObjectName(objectName);
    const QString address = linkAddress(picture);
    tile->setToolTip(address);
    tile->setAccessibleDescription(texts.help + QStringLiteral(". ") + opensText(address));
    QObject::connect(tile, &DeployTile::clicked, tile, [&ui, address] { ui.openUrl(address); });
    return tile;
}

WelcomePicture::WelcomePicture(PlatformUi& ui, QWidget* parent) : QWidget(parent) {
    m_picture = makeLinkPicture(ui, LinkPicture::Welcome, QStringLiteral("Image2"), this);
    // The welcome picture opens its page on a click but keeps the normal pointer.
    m_picture->setHandCursor(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_picture);
}

DeployPanel::DeployPanel(PlatformUi& ui, QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);
    m_cloud = makeDeployTile(ui, LinkPicture::DeployCloud, QStringLiteral("Image1"), this);
    m_itunes = makeDeployTile(ui, LinkPicture::DeployITunes, QStringLiteral("Image3"), this);
    m_android = makeDeployTile(ui, LinkPicture::DeployAndroid, QStringLiteral("Image4"), this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The equal stretches at both ends keep the tiles together in the middle of a wider panel.
    layout->addStretch(1);
    layout->addWidget(m_cloud);
    layout->addWidget(silverLine(this));
    layout->addWidget(m_itunes);
    layout->addWidget(silverLine(this));
    layout->addWidget(m_android);
    layout->addStretch(1);
}

// The panel holds no welcome picture, so Welcome gives a null pointer.
DeployTile* DeployPanel::tile(LinkPicture picture) const {
    switch (picture) {
    case LinkPicture::DeployCloud:
        return m_cloud;
    case LinkPicture::DeployITunes:
        return m_itunes;
    case LinkPicture::DeployAndroid:
        return m_android;
    case LinkPicture::Welcome:
        break;
    }
    return nullptr;
}

} // namespace brevant
