#include "RunReportView.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brevant {

RunReportView::RunReportView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_summary);
    m_all = new QPushButton(QCoreApplication::translate("brevant::RunReportView", "All missing and refused pictures..."), this);
    m_all->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(m_all, &QPushButton::clicked, this, &RunReportView::showAllPictures);
    layout->addWidget(m_all);
    layout->addStretch(1);
    setReport(RunReport());
}

void RunReportView::setReport(const RunReport& report) {
    m_report = report;
    m_summary->setText(text());
    const qsizetype names = report.picturesMissing.size() + report.picturesRefused.size();
    // The summary names the first few of each list; the button is for the rest.
    m_all->setVisible(names > 0);
}

QString RunReportView::text() const { return runReportLines(m_report, kReportNamesShown, ReportReader::User).join(QLatin1Char('\n')); }

QString RunReportView::allPicturesText() const {
    QStringList lines;
    if (!m_report.picturesMissing.isEmpty()) {
        lines << QCoreApplication::translate("brevant::RunReportView", "Missing pictures (%1):").arg(m_report.picturesMissing.size());
        lines << m_report.picturesMissing;
    }
    if (!m_report.picturesRefused.isEmpty()) {
        if (!lines.isEmpty()) lines << QString();
        lines << QCoreApplication::translate("brevant::RunReportView", "Refused pictures (%1):").arg(m_report.picturesRefused.size());
        lines << m_report.picturesRefused;
    }
    return lines.join(QLatin1Char('\n'));
}

void RunReportView::showAllPictures() {
    QDialog dialog(this);
    dialog.setWindowTitle(QCoreApplication::translate("brevant::RunReportView", "Missing and refused pictures"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QPlainTextEdit(allPicturesText(), &dialog);
    list->setReadOnly(true);
    list->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(640, 400);
    dialog.exec();
}

} // namespace brevant
