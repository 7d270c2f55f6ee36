/*
 * Builds the welcome page and the deploy page of the wizard. The deploy page stacks, from top to
 * bottom, a hidden warning notice, the centred deploy panel, a hidden run report and a hidden view
 * button. showRunEnd shows either the report and the button, or the notice. The button opens the
 * catalogue at the path given to setCataloguePath in a modal read-only view, so that path has to
 * be set before a run ends.
 */
#include "LinkPages.h"

#include "catalogue/GenerationRun.h"
#include "catalogue/widgets/CatalogueView.h"
#include "catalogue/widgets/RunReportView.h"
#include "core/PlatformUi.h"
#include "links/widgets/LinkPanels.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace brevant {

WelcomePage::WelcomePage(PlatformUi& ui, QWidget* parent) : QWidget(parent) {
    auto* l = new QVBoxLayout(this);
    auto* welcome = new WelcomePicture(ui, this);
    l->addWidget(welcome, 1);
}

DeployPage::DeployPage(PlatformUi& ui, QWidget* parent) : QWidget(parent), m_ui(ui) {
    auto* l = new QVBoxLayout(this);
    // After a run that replaced nothing, the page says so before anything else.
    m_notice = new QFrame(this);
    m_notice->setObjectName(QStringLiteral("runNotice"));
    auto* noticeRow = new QHBoxLayout(m_notice);
    noticeRow->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(m_notice);
    // The icon takes the style's message-box icon size, so it matches the standard warning boxes.
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop);
    noticeRow->addWidget(icon);
    auto* texts = new QVBoxLayout;
    m_noticeHeadline = new QLabel(m_notice);
    m_noticeHeadline->setObjectName(QStringLiteral("runNoticeHeadline"));
    QFont bold = m_noticeHeadline->font();
    bold.setBold(true);
    m_noticeHeadline->setFont(bold);
    m_noticeDetails = new QLabel(m_notice);
    m_noticeDetails->setObjectName(QStringLiteral("runNoticeDetails"));
    for (QLabel* label : {m_noticeHeadline, m_noticeDetails}) {
        // An error's message is shown whole, however long: it wraps, and it can be copied.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        texts->addWidget(label);
    }
    noticeRow->addLayout(texts, 1);
    m_notice->hide();
    l->addWidget(m_notice);
    // The stretches above and below, and on both sides of the row, keep the deploy panel centred.
    l->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(new DeployPanel(ui, this));
    row->addStretch(1);
    l->addLayout(row);
    m_report = new RunReportView(ui, this);
    m_report->setObjectName(QStringLiteral("runReport"));
    m_report->hide();
    l->addWidget(m_report);
    m_view = new QPushButton(tr("&Look inside the catalogue..."), this);
    m_view->setObjectName(QStringLiteral("btnViewCatalogue"));
    // With autoDefault off, the button does not become the default button that Enter presses.
    m_view->setAutoDefault(false);
    m_view->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_view->hide();
    connect(m_view, &QPushButton::clicked, this, &DeployPage::viewCatalogue);
    l->addWidget(m_view);
    l->addStretch(1);
}

void DeployPage::showRunEnd(const GenerationOutcome& outcome) {
    // A replaced catalogue clears any notice text left from an earlier run before showing the new
    // report.
    if (catalogueReplaced(outcome)) {
        m_notice->hide();
        m_noticeHeadline->clear();
        m_noticeDetails->clear();
        m_report->setReport(outcome.report, outcome.catalogueDatabasePath);
        m_report->show();
        m_view->show();
        return;
    }
    // What the run counted never reached a catalogue: no report, not even an earlier one.
    m_report->setReport(RunReport());
    m_report->hide();
    QString headline;
    QString why;
    // The cases are checked in order: not started, cancelled in the overwrite question, stopped by
    // the user, stopped, and otherwise an error. For example, a started run with cancelled set
    // gets the overwrite headline. Only the not-started and error cases add a reason.
    if (!outcome.started) {
        headline = tr("No new catalogue was created: the run did not start, because an option is missing or wrong.");
        why = outcome.refusal;
    } else if (outcome.cancelled) {
        headline = tr("No new catalogue was created: Cancel was chosen when asked whether to overwrite the catalogue.");
    } else if (outcome.stoppedByUser) {
        headline = tr("No new catalogue was created: the run was cancelled.");
    } else if (outcome.stopped) {
        headline = tr("No new catalogue was created: the run was stopped.");
    } else {
        headline = tr("No new catalogue was created: the run ended with an error.");
        why = outcome.errorMessage;
    }
    QStringList details;
    // An empty reason is left out. The parts are separated by a blank line.
    if (!why.isEmpty()) details << why;
    details << catalogueStillInPlace();
    m_noticeHeadline->setText(headline);
    m_noticeDetails->setText(details.join(QStringLiteral("\n\n")));
    m_notice->show();
    // The button opens the catalogue that is still there.
    m_view->setVisible(QFileInfo(m_cataloguePath).isFile());
}

QString DeployPage::catalogueStillInPlace() const {
    const QFileInfo catalogue(m_cataloguePath);
    const QString folder = QDir::toNativeSeparators(catalogue.absolutePath());
    // Without a file, the text names only the folder. Otherwise it gives the file's modification
    // time as a long locale date and a short locale time.
    if (!catalogue.isFile()) return tr("There is no catalogue in \"%1\" yet.").arg(folder);
    const QDateTime written = catalogue.lastModified();
    const QLocale locale;
    return tr("The catalogue in \"%1\" is still the one written on %2 at %3.")
        .arg(folder, locale.toString(written.date(), QLocale::LongFormat),
             locale.toString(written.time(), QLocale::ShortFormat));
}

void DeployPage::viewCatalogue() {
    // The view runs modally with exec. When it fails to open, an error box quotes the database's
    // message and nothing is shown.
    CatalogueView view(m_cataloguePath, this);
    QString error;
    if (!view.open(&error)) {
        m_ui.error(tr("The catalogue \"%1\" cannot be shown (the database says: %2). Check that the file is there "
                      "and can be read; a run with \"Start New Database\" writes a new one.")
                       .arg(QDir::toNativeSeparators(m_cataloguePath), error));
        return;
    }
    view.exec();
}

} // namespace brevant
