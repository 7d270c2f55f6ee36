#pragma once
#include "links/LinkAddresses.h"

#include <QFrame>
#include <QWidget>

namespace brevant {

class ClickablePicture;
class DeployTile;
class PlatformUi;

/// Page 1's welcome picture, centred on the page with the normal pointer; a click
/// opens the maker's plug-ins page through PlatformUi::openUrl. The picture widget's
/// object name is "Image2".
class WelcomePicture : public QWidget {
    Q_OBJECT
public:
    explicit WelcomePicture(PlatformUi& ui, QWidget* parent = nullptr);
    ClickablePicture* picture() const { return m_picture; }

private:
    ClickablePicture* m_picture;
};

/// Page 5's three deploy tiles side by side on a borderless panel, separated by two
/// one-pixel silver lines, with the pointing hand over each. The left (Cloud, "Image1")
/// and right (Android, "Image4") tiles open the maker's plug-ins page, the middle one
/// (iTunes, "Image3") the vendor's support article, through PlatformUi::openUrl.
class DeployPanel : public QFrame {
    Q_OBJECT
public:
    explicit DeployPanel(PlatformUi& ui, QWidget* parent = nullptr);
    /// The tile of one of the three deploy pictures (nullptr for the welcome picture).
    DeployTile* tile(LinkPicture picture) const;

private:
    DeployTile* m_cloud;
    DeployTile* m_itunes;
    DeployTile* m_android;
};

/// The deploy tile for picture, named objectName, opening its address through ui.
DeployTile* makeDeployTile(PlatformUi& ui, LinkPicture picture, const QString& objectName, QWidget* parent);

/// A picture widget for picture that opens its address through ui when clicked,
/// named objectName, with the address as its tool tip.
ClickablePicture* makeLinkPicture(PlatformUi& ui, LinkPicture picture, const QString& objectName,
                                  QWidget* parent);

} // namespace brevant
