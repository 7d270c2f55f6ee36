#pragma once
// The first and last wizard pages: the welcome picture and the deploy links.
#include <QWidget>

namespace brevant {

class PlatformUi;

class WelcomePage : public QWidget {
    Q_OBJECT
public:
    WelcomePage(PlatformUi& ui, QWidget* parent);
};

class DeployPage : public QWidget {
    Q_OBJECT
public:
    DeployPage(PlatformUi& ui, QWidget* parent);
};

} // namespace brevant
