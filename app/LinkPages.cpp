#include "LinkPages.h"

#include "catalogue/widgets/CatalogueView.h"
#include "catalogue/widgets/RunReportView.h"
#include "core/PlatformUi.h"
#include "links/widgets/LinkPanels.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace brevant {

WelcomePage::WelcomePage(PlatformUi& ui, QWidget* parent) : QWidget(parent) {
    auto* l = new QVBoxLayout(this);
    auto* welcome = new WelcomePicture(ui, this);
    l->addWidget(welcome, 1);
}

DeployPage::DeployPage(PlatformUi& ui, QWidget* parent) : QWidget(parent), m_ui(ui) {
    auto* l = new QVBoxLayout(this);
    l->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(new DeployPanel(ui, this));
    row->addStretch(1);
    l->addLayout(row);
    m_report = new RunReportView(this);
    m_report->setObjectName(QStringLiteral("runReport"));
    m_report->hide();
    l->addWidget(m_report);
    m_view = new QPushButton(tr("&Look inside the catalogue..."), this);
    m_view->setObjectName(QStringLiteral("btnViewCatalogue"));
    m_view->setAutoDefault(false);
    m_view->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_view->hide();
    connect(m_view, &QPushButton::clicked, this, &DeployPage::viewCatalogue);
    l->addWidget(m_view);
    l->addStretch(1);
}

void DeployPage::showRunReport(const RunReport& report) {
    m_report->setReport(report);
    m_report->show();
    m_view->show();
}

void DeployPage::viewCatalogue() {
    CatalogueView view(m_cataloguePath, this);
    QString error;
    if (!view.open(&error)) {
        m_ui.error(tr("The catalogue \"%1\" cannot be shown: %2").arg(QDir::toNativeSeparators(m_cataloguePath), error));
        return;
    }
    view.exec();
}

} // namespace brevant
