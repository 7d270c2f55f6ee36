#include "LinkPages.h"

#include "catalogue/widgets/RunReportView.h"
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
    m_report = new RunReportView(this);
    m_report->setObjectName(QStringLiteral("runReport"));
    m_report->hide();
    l->addWidget(m_report);
    l->addStretch(1);
}

void DeployPage::showRunReport(const RunReport& report) {
    m_report->setReport(report);
    m_report->show();
}

} // namespace brevant
