/*
 * Builds the import-method page: an import-type box, a row of optional creation dates and a stack
 * of source sheets, one per registry line, made by makeSourceSheet and kept in m_sheets in the
 * same order as the box items. The box index serves as the source kind number. A change of type
 * runs onImportTypeChanged through the guard, which tells the session, turns the stack and shows
 * the dates only for kinds that read them. applyConfiguration and readConfiguration pass the
 * Configuration through every sheet, and openCsvFile puts a handed-over file into a sheet's models
 * file field.
 */
#include "SourcePage.h"

#include "ImportSettings.h"
#include "OptionalDateEdit.h"
#include "PageWidgets.h"
#include "SourceSheets.h"
#include "core/Configuration.h"
#include "core/PlatformUi.h"
#include "session/ImportSession.h"
#include "sources/ModelSource.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace brevant {

SourcePage::SourcePage(ImportSession& session, Feedback& feedback, PlatformUi& ui, Guard guarded, QWidget* parent)
    : QWidget(parent), m_session(session), m_ui(ui) {
    QWidget* page = this;
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(24, 16, 24, 16);

    auto* top = new QFormLayout;
    top->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_importType = new QComboBox(page);
    m_importType->setObjectName(QStringLiteral("cxComboBoxImportType"));
    // Items follow sourceLines() order, the same order the sheets are made in below, so item i and
    // sheet i belong to one kind.
    for (const SourceLine& line : sourceLines()) m_importType->addItem(tr(line.caption));
    // Index -1 leaves the box empty until the configuration or the user picks a type.
    m_importType->setCurrentIndex(-1);
    m_importType->setMinimumWidth(260);
    top->addRow(buddyLabel(tr("&Import type"), m_importType, page), m_importType);

    m_creationDateFrom = new OptionalDateEdit(page);
    m_creationDateFrom->setObjectName(QStringLiteral("cxCreationDateFrom"));
    m_creationDateTo = new OptionalDateEdit(page);
    m_creationDateTo->setObjectName(QStringLiteral("cxCreationDateTo"));
    m_creationDateFromLabel = buddyLabel(tr("Creation Date F&rom"), m_creationDateFrom, page);
    m_creationDateToLabel = buddyLabel(tr("Creation Date &To"), m_creationDateTo, page);
    // The captions are short halves of one phrase; read alone, each needs the whole.
    m_creationDateFrom->setFieldName(tr("Creation date, from"));
    m_creationDateTo->setFieldName(tr("Creation date, to"));
    m_creationDateToLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The To label is fixed at the width of its text without the ampersand plus 8 pixels, so it
    // does not stretch between the two date edits.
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
    // One sheet per kind, at the kind's number; the import type alone decides which shows.
    const SheetContext context{feedback, ui, std::move(guarded)};
    for (const SourceLine& line : sourceLines()) {
        m_sheets.push_back(makeSourceSheet(line.kind, context, m_sourceSheets));
        m_sourceSheets->addWidget(m_sheets.back());
    }

    outer->addWidget(group);
    outer->addStretch(1);

    connect(m_importType, &QComboBox::currentIndexChanged, this,
            [this, guard = context.guarded] { guard([this] { onImportTypeChanged(); }); });
}

void SourcePage::applyConfiguration(const Configuration& c) {
    {
        // The signal is blocked while the index is set; an importType that sourceKindOf does not
        // accept leaves the box at -1.
        const QSignalBlocker block(m_importType);
        m_importType->setCurrentIndex(sourceKindOf(c.importType) ? c.importType : -1);
    }
    for (SourceSheet* sheet : m_sheets) sheet->applyConfiguration(c);
    // Called directly, after every sheet has its settings, so it also runs when the index did not
    // change and no signal would have come.
    onImportTypeChanged();
}

void SourcePage::readConfiguration(Configuration& c) const {
    // The stored type is the box index, -1 when none is chosen.
    c.importType = m_importType->currentIndex();
    for (const SourceSheet* sheet : m_sheets) sheet->readConfiguration(c);
    c.creationDateFrom = m_creationDateFrom->date();
    c.creationDateTo = m_creationDateTo->date();
}

void SourcePage::onImportTypeChanged() {
    // Models of another source are no load of this one.
    const int type = m_importType->currentIndex();
    // The session learns every type, -1 included; only a known line turns the stack, so an unknown
    // type leaves the last sheet showing with the dates hidden.
    m_session.setImportType(type);
    const SourceLine* line = sourceLineOf(type);
    if (line) m_sourceSheets->setCurrentIndex(type);
    const bool dates = line && line->creationDates;
    for (QWidget* w : {static_cast<QWidget*>(m_creationDateFromLabel), static_cast<QWidget*>(m_creationDateToLabel),
                       static_cast<QWidget*>(m_creationDateFrom), static_cast<QWidget*>(m_creationDateTo)})
        w->setVisible(dates);
}

void SourcePage::completeCreationDates() {
    QDate from = m_creationDateFrom->date();
    QDate to = m_creationDateTo->date();
    // The brevant:: qualifier is needed, as the bare name would find this member function; the
    // completed bounds are written back to both edits.
    brevant::completeCreationDates(from, to, QDate::currentDate());
    m_creationDateFrom->setDate(from);
    m_creationDateTo->setDate(to);
}

bool SourcePage::openCsvFile(const QString& path) {
    // The desktop hands over a path; a launcher may hand over a file address instead.
    const QUrl url(path);
    // A plain path has no scheme, so it is no local file address and is used as given; a file
    // address becomes its local path.
    const QFileInfo file(url.isLocalFile() ? url.toLocalFile() : path);
    // A folder or a missing path fails isFile, and the message shows the path as it came, with
    // native separators.
    if (!file.isFile()) {
        m_ui.error(tr("Cannot open \"%1\": there is no such file.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    const int type = m_importType->currentIndex();
    // A kind whose sheet reads no models file, or no type chosen, gives a null field.
    QLineEdit* field = sourceKindOf(type) ? m_sheets[size_t(type)]->modelsFileField() : nullptr;
    if (!field) {
        // The index is set without blocking, so the connection runs onImportTypeChanged and the
        // session and stack follow before the field is filled.
        m_importType->setCurrentIndex(int(kKindForOpenedFiles));
        field = m_sheets[size_t(kKindForOpenedFiles)]->modelsFileField();
    }
    // absoluteFilePath resolves a relative path against the current directory, so the field keeps
    // a full path.
    field->setText(file.absoluteFilePath());
    return true;
}

} // namespace brevant
