#include "LinkPages.h"

#include "links/widgets/LinkPanels.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace brevant {

WelcomePage::WelcomePage(PlatformUi& ui, QWidget* parent) : QWidget(parent) {
    auto* l = new QVBoxLayout(this);
    auto* welcome = new WelcomePicture(ui, this);
    l->addWidget(welcome, 1);
}

DeployPage::DeployPage(PlatformUi& ui, QWidget* parent) : QWidget(parent) {
    auto* l = new QVBoxLayout(this);
    l->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(new DeployPanel(ui, this));
    row->addStretch(1);
    l->addLayout(row);
    l->addStretch(1);
}

} // namespace brevant
