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

struct RunReport;
class RunReportView;

class DeployPage : public QWidget {
    Q_OBJECT
public:
    DeployPage(PlatformUi& ui, QWidget* parent);
    /// Shows what the last generation run did under the deploy links.
    void showRunReport(const RunReport& report);

private:
    RunReportView* m_report = nullptr;
};

} // namespace brevant
