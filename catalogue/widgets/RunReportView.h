#pragma once
// The last page's account of a generation run, in sentences: the figures, where the
// catalogue is (with a button that shows it in the file manager), the missing pictures
// with the folder each was looked for in (with Copy), and the pictures that could not
// be read. Figures are written in the view's locale (the program's, unless the view is
// given another).
#include "catalogue/RunReport.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;

namespace brevant {

class MissingPictureModel;
class PlatformUi;

class RunReportView : public QWidget {
public:
    explicit RunReportView(PlatformUi& ui, QWidget* parent = nullptr);

    /// cataloguePath is the catalogue the run wrote; the report names it and its button
    /// shows it.
    void setReport(const RunReport& report, const QString& cataloguePath = QString());
    const RunReport& report() const { return m_report; }

    /// The sentences as shown, one per line, the catalogue's last.
    QString text() const;
    QPushButton* showCatalogueButton() const { return m_showCatalogue; }
    QTableView* missingList() const { return m_missingList; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* allPicturesButton() const { return m_all; }
    /// Every picture that could not be read, as the button's dialog lists them.
    QString allPicturesText() const;

    /// Puts the missing pictures on the clipboard: as CSV text with the user's list
    /// separator, and as a table for programs that paste cells.
    void copyMissingPictures() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void showAllPictures();
    void refresh();

    PlatformUi& m_ui;
    RunReport m_report;
    QString m_cataloguePath;
    QLabel* m_summary = nullptr;
    QWidget* m_catalogueRow = nullptr;
    QLabel* m_catalogue = nullptr;
    QPushButton* m_showCatalogue = nullptr;
    QWidget* m_missing = nullptr;
    QLabel* m_missingCaption = nullptr;
    QTableView* m_missingList = nullptr;
    MissingPictureModel* m_missingModel = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_all = nullptr;
};

} // namespace brevant
