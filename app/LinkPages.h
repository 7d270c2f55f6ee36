#pragma once
// The first and last wizard pages: the welcome picture and the deploy links.
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace brevant {

class PlatformUi;

class WelcomePage : public QWidget {
    Q_OBJECT
public:
    WelcomePage(PlatformUi& ui, QWidget* parent);
};

struct GenerationOutcome;
class RunReportView;

class DeployPage : public QWidget {
    Q_OBJECT
public:
    DeployPage(PlatformUi& ui, QWidget* parent);
    /// Shows how the run that just ended went, and nothing of an earlier one. After a
    /// run that put its catalogue in place: its report under the deploy links. After
    /// one that did not (an error, its input checks, Cancel during the run or in the
    /// overwrite question): above everything, that no new catalogue was created and
    /// why, and which catalogue is still in place.
    void showRunEnd(const GenerationOutcome& outcome);
    /// The catalogue the button beside the report opens, read-only.
    void setCataloguePath(const QString& path) { m_cataloguePath = path; }
    /// Opens the read-only view of the catalogue (the button's click); an error box
    /// when the file cannot be read.
    void viewCatalogue();

private:
    /// Which catalogue a run that replaced nothing left in place, and from when.
    QString catalogueStillInPlace() const;

    PlatformUi& m_ui;
    QWidget* m_notice = nullptr;
    QLabel* m_noticeHeadline = nullptr;
    QLabel* m_noticeDetails = nullptr;
    RunReportView* m_report = nullptr;
    QPushButton* m_view = nullptr;
    QString m_cataloguePath;
};

} // namespace brevant
