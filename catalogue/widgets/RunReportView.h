#pragma once
// The last page's account of a generation run: the figures, the first few missing and
// refused pictures, and a button that lists them all.
#include "catalogue/RunReport.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace brevant {

class RunReportView : public QWidget {
public:
    explicit RunReportView(QWidget* parent = nullptr);

    void setReport(const RunReport& report);
    const RunReport& report() const { return m_report; }

    /// The summary as shown, one line per figure (the run log's lines).
    QString text() const;
    QPushButton* allPicturesButton() const { return m_all; }
    /// Every missing and refused picture, as the button's dialog lists them.
    QString allPicturesText() const;

private:
    void showAllPictures();

    RunReport m_report;
    QLabel* m_summary = nullptr;
    QPushButton* m_all = nullptr;
};

} // namespace brevant
