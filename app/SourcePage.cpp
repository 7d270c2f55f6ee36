#include "SourcePage.h"

#include "ImportSession.h"
#include "ImportSettings.h"
#include "OptionalDateEdit.h"
#include "PageWidgets.h"
#include "PathDrop.h"
#include "core/Configuration.h"
#include "core/PlatformUi.h"
#include "sources/widgets/CsvProblemsDialog.h"
#include "sources/CsvValidation.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace brevant {

SourcePage::SourcePage(ImportSession& session, Feedback& feedback, PlatformUi& ui, Guard guarded, QWidget* parent)
    : QWidget(parent), m_session(session), m_feedback(feedback), m_ui(ui), m_guarded(std::move(guarded)) {
    QWidget* page = this;
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(24, 16, 24, 16);

    auto* top = new QFormLayout;
    top->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_importType = new QComboBox(page);
    m_importType->setObjectName(QStringLiteral("cxComboBoxImportType"));
    m_importType->addItems({tr("TVL - Tavolux DB Direct"), tr("TVL - Tavolux with CSV"),
                                    tr("CSV File")});
    m_importType->setCurrentIndex(-1);
    m_importType->setMinimumWidth(260);
    top->addRow(buddyLabel(tr("&Import type"), m_importType, page), m_importType);

    m_creationDateFrom = new OptionalDateEdit(page);
    m_creationDateFrom->setObjectName(QStringLiteral("cxCreationDateFrom"));
    m_creationDateTo = new OptionalDateEdit(page);
    m_creationDateTo->setObjectName(QStringLiteral("cxCreationDateTo"));
    m_creationDateFromLabel = buddyLabel(tr("Creation Date F&rom"), m_creationDateFrom, page);
    m_creationDateToLabel = buddyLabel(tr("Creation Date &To"), m_creationDateTo, page);
    m_creationDateToLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_creationDateToLabel->setMinimumWidth(m_creationDateToLabel->fontMetrics().horizontalAdvance(QString(m_creationDateToLabel->text()).remove(QLatin1Char('&'))) + 8);
    auto* dates = new QHBoxLayout;
    dates->addWidget(m_creationDateFrom);
    dates->addSpacing(16);
    dates->addWidget(m_creationDateToLabel);
    dates->addWidget(m_creationDateTo);
    dates->addStretch(1);
    top->addRow(m_creationDateFromLabel, dates);
    outer->addLayout(top);

    auto* group = new QGroupBox(page);
    auto* groupLayout = new QVBoxLayout(group);
    m_sourceSheets = new QStackedWidget(group);
    m_sourceSheets->setObjectName(QStringLiteral("cxPageControlSource"));
    groupLayout->addWidget(m_sourceSheets);

    // Sheet 0: the photo-catalogue database.
    auto* orvex = new QWidget(m_sourceSheets);
    orvex->setObjectName(QStringLiteral("cxTabSheetORVEX"));
    auto* f0 = new QFormLayout(orvex);
    m_databasePath = new QLineEdit(orvex);
    m_databasePath->setObjectName(QStringLiteral("edtORVEXDatabase"));
    m_databasePath->setToolTip(tr("For example: server:/path/database-file"));
    m_databasePath->setPlaceholderText(tr("server:/path/database-file"));
    m_databaseUserName = new QLineEdit(orvex);
    m_databaseUserName->setObjectName(QStringLiteral("edtORVEXDatabaseUsername"));
    m_databaseUserName->setToolTip(tr("Default 'SYSDBA'"));
    m_databasePassword = new QLineEdit(orvex);
    m_databasePassword->setObjectName(QStringLiteral("edtORVEXDatabasePassword"));
    m_databasePassword->setEchoMode(QLineEdit::Password);
    m_databasePassword->setToolTip(tr("Default 'quiltfern'"));
    f0->addRow(buddyLabel(tr("&Database Path"), m_databasePath, orvex), m_databasePath);
    f0->addRow(buddyLabel(tr("&User Name"), m_databaseUserName, orvex), m_databaseUserName);
    f0->addRow(buddyLabel(tr("&Password"), m_databasePassword, orvex), m_databasePassword);
    m_sourceSheets->addWidget(orvex);

    // Sheet 1: the photo-catalogue product's CSV export.
    auto* tvl = new QWidget(m_sourceSheets);
    tvl->setObjectName(QStringLiteral("cxTabSheetTVL3"));
    auto* f1 = new QFormLayout(tvl);
    m_tvlCsvFile = new QLineEdit(tvl);
    m_tvlCsvFile->setObjectName(QStringLiteral("edtTVL3CSVFile"));
    m_tvlCsvFile->setToolTip(tr("Default on \"C:\\Program files\\Tavolux 3\\IO\\models-export.csv\""));
    auto* tvlBrowse = browseButton(tvl, QStringLiteral("btnTVL3CSVFile"), tr("Choose the TVL CSV file"));
    f1->addRow(buddyLabel(tr("TVL CSV Fi&le"), m_tvlCsvFile, tvl), withButton(tvl, m_tvlCsvFile, tvlBrowse));
    m_tvlInstructions = new QLabel(tvl);
    m_tvlInstructions->setObjectName(QStringLiteral("lblTVLInstructions"));
    m_tvlInstructions->setWordWrap(true);
    f1->addRow(QString(), m_tvlInstructions);
    m_sourceSheets->addWidget(tvl);

    // Sheet 2: the generic CSV file and its variants.
    auto* csv = new QWidget(m_sourceSheets);
    csv->setObjectName(QStringLiteral("cxTabSheetCSV"));
    auto* f2 = new QFormLayout(csv);
    m_csvFile = new QLineEdit(csv);
    m_csvFile->setObjectName(QStringLiteral("edtCSVFile"));
    auto* csvBrowse = browseButton(csv, QStringLiteral("btnCSVFile"), tr("Choose the CSV file"));
    m_variantsFile = new QLineEdit(csv);
    m_variantsFile->setObjectName(QStringLiteral("edtVariants"));
    auto* variantsBrowse = browseButton(csv, QStringLiteral("btnVariants"), tr("Choose the variants file"));
    m_validateButton = new QPushButton(tr("&Validate"), csv);
    m_validateButton->setObjectName(QStringLiteral("cxValidation"));
    f2->addRow(buddyLabel(tr("CSV Fi&le"), m_csvFile, csv), withButton(csv, m_csvFile, csvBrowse));
    f2->addRow(buddyLabel(tr("Va&riants File"), m_variantsFile, csv), withButton(csv, m_variantsFile, variantsBrowse));
    auto* validateRow = new QHBoxLayout;
    validateRow->addWidget(m_validateButton);
    validateRow->addStretch(1);
    f2->addRow(QString(), validateRow);
    m_sourceSheets->addWidget(csv);

    outer->addWidget(group);
    outer->addStretch(1);

    for (QLineEdit* edit : {m_tvlCsvFile, m_csvFile, m_variantsFile}) PathDrop::install(edit, PathDrop::Kind::File);

    connect(m_importType, &QComboBox::currentIndexChanged, this,
            [this] { m_guarded([this] { onImportTypeChanged(); }); });
    connect(tvlBrowse, &QToolButton::clicked, this, [this] { m_guarded([this] { pickCsvFile(m_tvlCsvFile); }); });
    connect(csvBrowse, &QToolButton::clicked, this, [this] { m_guarded([this] { pickCsvFile(m_csvFile); }); });
    connect(variantsBrowse, &QToolButton::clicked, this, [this] { m_guarded([this] { pickCsvFile(m_variantsFile); }); });
    connect(m_validateButton, &QPushButton::clicked, this, [this] { m_guarded([this] { validateCsvFile(); }); });
}

void SourcePage::applyConfiguration(const Configuration& c) {
    {
        const QSignalBlocker block(m_importType);
        m_importType->setCurrentIndex(c.importType >= 0 && c.importType <= 2 ? c.importType : -1);
    }
    m_databasePath->setText(c.database);
    m_databaseUserName->setText(c.databaseUserName);
    m_databasePassword->setText(c.databasePassword);
    m_tvlCsvFile->setText(c.pathExportTVL3);
    m_csvFile->setText(c.pathExportCSV);
    m_variantsFile->setText(c.pathVariants);
    m_loadOptions.utf8Encoding = c.utf8Encoding;
    m_loadOptions.trimFields = c.trimFields;
    onImportTypeChanged();
}

void SourcePage::readConfiguration(Configuration& c) const {
    c.importType = m_importType->currentIndex();
    c.database = m_databasePath->text();
    c.databaseUserName = m_databaseUserName->text();
    c.databasePassword = m_databasePassword->text();
    c.pathExportTVL3 = m_tvlCsvFile->text();
    c.pathExportCSV = m_csvFile->text();
    c.pathVariants = m_variantsFile->text();
    c.creationDateFrom = m_creationDateFrom->date();
    c.creationDateTo = m_creationDateTo->date();
}

void SourcePage::showTvlInstructions() {
    m_tvlInstructions->setText(tr(
        "To create the CSV file from inside \"Tavolux\" go to \"Catalogues\", \"Models\" and click on \"Data Export\""));
}

void SourcePage::onImportTypeChanged() {
    // Models of another source are no load of this one.
    const int type = m_importType->currentIndex();
    m_session.setImportType(type);
    if (type >= 0 && type < m_sourceSheets->count()) m_sourceSheets->setCurrentIndex(type);
    const bool dates = type == 0;
    for (QWidget* w : {static_cast<QWidget*>(m_creationDateFromLabel), static_cast<QWidget*>(m_creationDateToLabel),
                       static_cast<QWidget*>(m_creationDateFrom), static_cast<QWidget*>(m_creationDateTo)})
        w->setVisible(dates);
}

void SourcePage::completeCreationDates() {
    QDate from = m_creationDateFrom->date();
    QDate to = m_creationDateTo->date();
    brevant::completeCreationDates(from, to, QDate::currentDate());
    m_creationDateFrom->setDate(from);
    m_creationDateTo->setDate(to);
}

bool SourcePage::openCsvFile(const QString& path) {
    // The desktop hands over a path; a launcher may hand over a file address instead.
    const QUrl url(path);
    const QFileInfo file(url.isLocalFile() ? url.toLocalFile() : path);
    if (!file.isFile()) {
        m_ui.error(tr("Cannot open \"%1\": there is no such file.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    int type = m_importType->currentIndex();
    if (type != ImportSession::kTvlCsvExport && type != ImportSession::kCustomCsv) {
        type = ImportSession::kCustomCsv;
        m_importType->setCurrentIndex(type);
    }
    (type == ImportSession::kTvlCsvExport ? m_tvlCsvFile : m_csvFile)->setText(file.absoluteFilePath());
    return true;
}

void SourcePage::pickCsvFile(QLineEdit* edit) { edit->setText(askForCsvFile(edit->text(), m_ui)); }

void SourcePage::validateCsvFile() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_validateButton->setEnabled(false);
    struct Restore {
        QPushButton* b;
        ~Restore() {
            b->setEnabled(true);
            QApplication::restoreOverrideCursor();
        }
    } restore{m_validateButton};
    validateCsvFileWithProblems(m_csvFile->text(), m_loadOptions, m_feedback, m_ui,
                                [this](const QString& headline, const CsvProblemList& problems) {
                                    CsvProblemsDialog dialog(headline, problems, this);
                                    dialog.exec();
                                });
}

} // namespace brevant
