#pragma once
// The first and last wizard pages: the welcome picture and the deploy links.
#include <QString>
#include <QWidget>

class QPushButton;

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
    /// The catalogue the button beside the report opens, read-only.
    void setCataloguePath(const QString& path) { m_cataloguePath = path; }
    /// Opens the read-only view of the catalogue (the button's click); an error box
    /// when the file cannot be read.
    void viewCatalogue();

private:
    PlatformUi& m_ui;
    RunReportView* m_report = nullptr;
    QPushButton* m_view = nullptr;
    QString m_cataloguePath;
};

} // namespace brevant
