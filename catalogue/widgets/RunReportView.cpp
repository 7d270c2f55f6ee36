/*
 * Builds the last page's report widget and fills it from a stored RunReport: a summary label, a
 * catalogue row with a show-in-folder button, a missing-pictures table with Copy, and a button
 * that opens the refused pictures. setReport stores the report and the catalogue path and hands
 * the missing pictures to the table model, then refresh rewrites every text, height and visibility
 * from what is stored. A locale change runs refresh again, so the figures follow the new locale.
 * Copy reads the same missing pictures from the report and puts them on the clipboard twice: as
 * separator-delimited text and as an HTML table.
 */
#include "RunReportView.h"

#include "core/PlatformUi.h"
#include "sources/ValueParsers.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace brevant {

namespace {

// The context matches the one given to QT_TRANSLATE_NOOP and to the plural translate call in
// refresh, so all these lookups reach the same marked strings.
QString tx(const char* text) { return QCoreApplication::translate("brevant::RunReportView", text); }

// How many missing pictures the page shows before its list scrolls.
constexpr int kMissingRowsShown = 5;

// Plain text, so a name or path holding angle brackets or ampersands is never read as markup;
// selectable, so a sentence can be copied by mouse.
QLabel* sentenceLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// What the user's spreadsheet takes between fields, by the same rule as the CSV
// problem list: a semicolon where numbers are written with a decimal comma.
QChar listSeparatorOf(const QLocale& locale) {
    // These full-stop settings are what regional keeps if ofLocale leaves it unchanged for the
    // locale's name.
    RegionalSettings regional = RegionalSettings::fullStop();
    RegionalSettings::ofLocale(locale.name(), QString(), &regional);
    return regional.listSeparator();
}

// Each cell is HTML-escaped, so a model or path with < or & cannot break the table; headings come
// from the same list the table view shows, and folders get native separators as in the view.
QString missingPicturesToHtml(const QList<MissingPicture>& pictures) {
    const auto row = [](const QStringList& cells, const char* tag) {
        QString html = QStringLiteral("<tr>");
        for (const QString& c : cells) html += QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), c.toHtmlEscaped());
        return html + QStringLiteral("</tr>\n");
    };
    QString html = QStringLiteral("<table>\n") + row(missingPictureHeadings(), "th");
    for (const MissingPicture& p : pictures) html += row({p.model, p.path, QDir::toNativeSeparators(p.folder)}, "td");
    return html + QStringLiteral("</table>\n");
}

} // namespace

// ------------------------------------------------------------------ missing pictures

class MissingPictureModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The reset brackets the swap so attached views drop their old rows first; without it a view
    // could ask for a row index that no longer exists.
    void setPictures(QList<MissingPicture> pictures) {
        beginResetModel();
        m_pictures = std::move(pictures);
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_pictures.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& index, int role) const override {
        // The tooltip repeats the cell's text, so a path cut off in a narrow column can still be
        // read in full; other roles get nothing.
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
        const MissingPicture& p = m_pictures[index.row()];
        switch (index.column()) {
        case 0: return p.model;
        case 1: return p.path;
        default: return QDir::toNativeSeparators(p.folder);
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        // value(section) yields an empty string for a section past the headings instead of reading
        // out of range.
        return missingPictureHeadings().value(section);
    }

private:
    QList<MissingPicture> m_pictures;
};

// ------------------------------------------------------------------ the view

RunReportView::RunReportView(PlatformUi& ui, QWidget* parent) : QWidget(parent), m_ui(ui) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_summary = sentenceLabel("summary", this);
    layout->addWidget(m_summary);

    m_catalogueRow = new QWidget(this);
    auto* catalogueRow = new QHBoxLayout(m_catalogueRow);
    catalogueRow->setContentsMargins(0, 0, 0, 0);
    m_catalogue = sentenceLabel("catalogue", m_catalogueRow);
    catalogueRow->addWidget(m_catalogue, 1);
    m_showCatalogue = new QPushButton(tx(QT_TRANSLATE_NOOP("brevant::RunReportView", "&Show in its folder")), m_catalogueRow);
    m_showCatalogue->setObjectName(QStringLiteral("showCatalogue"));
    // Not auto-default, so pressing Enter in a dialog that holds this view does not click it.
    m_showCatalogue->setAutoDefault(false);
    // The lambda reads m_cataloguePath at click time, so it shows whatever path setReport last
    // set.
    connect(m_showCatalogue, &QPushButton::clicked, this, [this] { m_ui.showInFileManager(m_cataloguePath); });
    catalogueRow->addWidget(m_showCatalogue, 0, Qt::AlignTop);
    layout->addWidget(m_catalogueRow);

    m_missing = new QWidget(this);
    auto* missing = new QVBoxLayout(m_missing);
    missing->setContentsMargins(0, 0, 0, 0);
    m_missingCaption = sentenceLabel("missingCaption", m_missing);
    missing->addWidget(m_missingCaption);
    auto* listRow = new QHBoxLayout;
    m_missingModel = new MissingPictureModel(this);
    m_missingList = new QTableView(m_missing);
    m_missingList->setObjectName(QStringLiteral("missingPictures"));
    m_missingList->setAccessibleName(tx(QT_TRANSLATE_NOOP("brevant::RunReportView", "Missing pictures")));
    m_missingList->setModel(m_missingModel);
    m_missingList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_missingList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_missingList->setWordWrap(false);
    // Tab leaves the table instead of walking its cells, so keyboard focus can reach Copy.
    m_missingList->setTabKeyNavigation(false);
    m_missingList->verticalHeader()->hide();
    // Rows of one height: a list of many thousands opens at once.
    m_missingList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Model and picture as wide as their texts (of the rows in sight), the folder the rest.
    m_missingList->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_missingList->horizontalHeader()->setStretchLastSection(true);
    listRow->addWidget(m_missingList, 1);
    m_copy = new QPushButton(tx(QT_TRANSLATE_NOOP("brevant::RunReportView", "Co&py")), m_missing);
    m_copy->setObjectName(QStringLiteral("copyMissingPictures"));
    m_copy->setAutoDefault(false);
    m_copy->setToolTip(tx(QT_TRANSLATE_NOOP("brevant::RunReportView",
                                            "Copies the list, to paste it into a spreadsheet or an e-mail")));
    connect(m_copy, &QPushButton::clicked, this, &RunReportView::copyMissingPictures);
    listRow->addWidget(m_copy, 0, Qt::AlignTop);
    missing->addLayout(listRow);
    layout->addWidget(m_missing);

    m_all = new QPushButton(tx(QT_TRANSLATE_NOOP("brevant::RunReportView", "All pictures that could not be read...")), this);
    m_all->setObjectName(QStringLiteral("allRefusedPictures"));
    m_all->setAutoDefault(false);
    m_all->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(m_all, &QPushButton::clicked, this, &RunReportView::showAllPictures);
    layout->addWidget(m_all);
    layout->addStretch(1);
    // An empty report sets every label and visibility once through refresh; with zero missing
    // pictures the missing block starts hidden.
    setReport(RunReport());
}

// The report is copied into the view, and both the model rows and the path are replaced before
// refresh, which reads them.
void RunReportView::setReport(const RunReport& report, const QString& cataloguePath) {
    m_report = report;
    m_cataloguePath = cataloguePath;
    m_missingModel->setPictures(report.picturesMissing);
    refresh();
}

void RunReportView::refresh() {
    const QLocale loc = locale();
    m_summary->setText(runReportSentences(m_report, loc).join(QLatin1Char('\n')));
    m_catalogue->setText(catalogueSentence(m_report, m_cataloguePath, loc));
    // A negative catalogueBytes or an empty path hides the button, so it never opens an empty
    // location.
    m_showCatalogue->setVisible(m_report.catalogueBytes >= 0 && !m_cataloguePath.isEmpty());

    const int missing = int(m_report.picturesMissing.size());
    m_missing->setVisible(missing > 0);
    // The count goes in as the plural argument so translations pick the right form; the caption is
    // set even while its block is hidden.
    m_missingCaption->setText(
        QCoreApplication::translate("brevant::RunReportView",
                                    "%1 pictures not found. Put each in the folder shown, or correct its path in the models "
                                    "file, then create the catalogue again:",
                                    nullptr, missing)
            .arg(loc.toString(missing)));
    // A few rows tall: the deploy tiles above keep their room, the rest scrolls.
    const int rows = std::clamp(missing, 1, kMissingRowsShown);
    // Example: 12 missing pictures clamp to 5 rows, so the height is the header's height, plus 5
    // default row heights, plus the frame twice; with 0 the clamp gives 1 row, though the block is
    // hidden then.
    m_missingList->setFixedHeight(m_missingList->horizontalHeader()->sizeHint().height() +
                                  rows * m_missingList->verticalHeader()->defaultSectionSize() +
                                  2 * m_missingList->frameWidth());

    // The summary names the first few pictures that could not be read; the button is for the rest.
    m_all->setVisible(!m_report.picturesRefused.isEmpty());
}

void RunReportView::changeEvent(QEvent* event) {
    // The base handler still runs after the texts are rewritten in the new locale.
    if (event->type() == QEvent::LocaleChange) refresh();
    QWidget::changeEvent(event);
}

// The catalogue's sentence follows the summary's lines after one newline, matching the order shown
// on the page.
QString RunReportView::text() const { return m_summary->text() + QLatin1Char('\n') + m_catalogue->text(); }

QString RunReportView::allPicturesText() const { return m_report.picturesRefused.join(QLatin1Char('\n')); }

void RunReportView::copyMissingPictures() const {
    auto* data = new QMimeData;
    // Both forms are built from the report rather than from the view's model; the text uses the
    // list separator of the view's locale.
    data->setText(missingPicturesToCsv(m_report.picturesMissing, listSeparatorOf(locale())));
    data->setHtml(missingPicturesToHtml(m_report.picturesMissing));
    // The clipboard takes ownership of the mime data allocated above, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

void RunReportView::showAllPictures() {
    // A modal dialog on the stack: exec blocks until Close, and the list and buttons, parented to
    // the dialog, go with it when this method returns.
    QDialog dialog(this);
    dialog.setWindowTitle(tx(QT_TRANSLATE_NOOP("brevant::RunReportView", "Pictures that could not be read")));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QPlainTextEdit(allPicturesText(), &dialog);
    list->setReadOnly(true);
    list->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    // Close emits rejected, which ends exec through reject.
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(640, 400);
    dialog.exec();
}

} // namespace brevant
