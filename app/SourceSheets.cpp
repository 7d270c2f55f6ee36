/*
 * Builds the sheets of the source page, one per SourceKind. Each sheet copies only its own kind's
 * members of Configuration into its controls in applyConfiguration, and back in readConfiguration,
 * so all the sheets can write into one Configuration without clearing each other's values.
 * makeSourceSheet picks the factory by using the kind's number as an index into kSheets, so the
 * table's order has to follow the enum. The two CSV sheets return their file edit as the models
 * file field. The custom CSV sheet also keeps its context and the loader's options so that its
 * Validate button can check the chosen file.
 */
#include "SourceSheets.h"

#include "PageWidgets.h"
#include "PathField.h"
#include "core/Configuration.h"
#include "sources/CsvModelLoader.h"
#include "sources/CsvValidation.h"
#include "sources/widgets/CsvProblemsDialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <iterator>

namespace brevant {

namespace {

// The sheets are parts of the source page and speak in its words.

/// The photo-catalogue database: where it is and who connects.
class DatabaseSheet : public SourceSheet {
    Q_DECLARE_TR_FUNCTIONS(brevant::SourcePage)
public:
    // The context goes unused here because this sheet has no file to choose and no action to run.
    DatabaseSheet(const SheetContext&, QWidget* parent) : SourceSheet(parent) {
        setObjectName(QStringLiteral("cxTabSheetORVEX"));
        auto* form = new QFormLayout(this);
        m_path = new QLineEdit(this);
        m_path->setObjectName(QStringLiteral("edtORVEXDatabase"));
        m_path->setToolTip(tr("For example: server:/path/database-file"));
        m_path->setPlaceholderText(tr("server:/path/database-file"));
        m_userName = new QLineEdit(this);
        m_userName->setObjectName(QStringLiteral("edtORVEXDatabaseUsername"));
        m_userName->setToolTip(tr("Default 'SYSDBA'"));
        m_password = new QLineEdit(this);
        m_password->setObjectName(QStringLiteral("edtORVEXDatabasePassword"));
        // Password echo mode hides the typed characters; the text itself is stored in the
        // configuration unchanged.
        m_password->setEchoMode(QLineEdit::Password);
        m_password->setToolTip(tr("Default 'quiltfern'"));
        form->addRow(buddyLabel(tr("&Database Path"), m_path, this), m_path);
        form->addRow(buddyLabel(tr("&User Name"), m_userName, this), m_userName);
        form->addRow(buddyLabel(tr("&Password"), m_password, this), m_password);
    }

    // The three edits map one to one onto the three database members; no other member of the
    // configuration is read or written.
    void applyConfiguration(const Configuration& c) override {
        m_path->setText(c.database);
        m_userName->setText(c.databaseUserName);
        m_password->setText(c.databasePassword);
    }
    void readConfiguration(Configuration& c) const override {
        c.database = m_path->text();
        c.databaseUserName = m_userName->text();
        c.databasePassword = m_password->text();
    }

private:
    QLineEdit* m_path;
    QLineEdit* m_userName;
    QLineEdit* m_password;
};

/// The photo-catalogue product's CSV export, with how to make it.
class TvlCsvSheet : public SourceSheet {
    Q_DECLARE_TR_FUNCTIONS(brevant::SourcePage)
public:
    TvlCsvSheet(const SheetContext& context, QWidget* parent) : SourceSheet(parent) {
        setObjectName(QStringLiteral("cxTabSheetTVL3"));
        auto* form = new QFormLayout(this);
        m_file = new PathField({"edtTVL3CSVFile", "btnTVL3CSVFile", tr("Choose the TVL CSV file"), PathKind::File, kModelsFileFilter},
                               context.ui, context.guarded, this);
        m_file->edit()->setToolTip(tr("Default on \"C:\\Program files\\Tavolux 3\\IO\\models-export.csv\""));
        form->addRow(buddyLabel(tr("TVL CSV Fi&le"), m_file->edit(), this), m_file);
        auto* instructions = new QLabel(this);
        instructions->setObjectName(QStringLiteral("lblTVLInstructions"));
        instructions->setWordWrap(true);
        instructions->setText(tr(
            "To create the CSV file from inside \"Tavolux\" go to \"Catalogues\", \"Models\" and click on \"Data Export\""));
        // An empty label puts the instructions in the field column, under the file field, with no
        // caption beside them.
        form->addRow(QString(), instructions);
    }

    void applyConfiguration(const Configuration& c) override { m_file->setText(c.pathExportTVL3); }
    void readConfiguration(Configuration& c) const override { c.pathExportTVL3 = m_file->text(); }
    // This returns the PathField's inner edit, not the PathField, so a caller can set the text
    // straight into the control that readConfiguration reads back.
    QLineEdit* modelsFileField() const override { return m_file->edit(); }

private:
    PathField* m_file;
};

/// A CSV file of the generic layout with its variants file, and the check of the file.
class CustomCsvSheet : public SourceSheet {
    Q_DECLARE_TR_FUNCTIONS(brevant::SourcePage)
public:
    // The context is copied because validateFile needs feedback, ui and guarded long after
    // construction. SheetContext holds references, so the Feedback and PlatformUi it names must
    // live as long as the sheet does.
    CustomCsvSheet(const SheetContext& context, QWidget* parent) : SourceSheet(parent), m_context(context) {
        setObjectName(QStringLiteral("cxTabSheetCSV"));
        auto* form = new QFormLayout(this);
        m_file = new PathField({"edtCSVFile", "btnCSVFile", tr("Choose the CSV file"), PathKind::File, kModelsFileFilter},
                               context.ui, context.guarded, this);
        // The variants file is chosen with the plain CSV filter, while the data file uses the
        // models-file filter.
        m_variants = new PathField({"edtVariants", "btnVariants", tr("Choose the variants file"), PathKind::File, kCsvFileFilter},
                                   context.ui, context.guarded, this);
        m_validate = new QPushButton(tr("&Validate"), this);
        m_validate->setObjectName(QStringLiteral("cxValidation"));
        form->addRow(buddyLabel(tr("CSV Fi&le"), m_file->edit(), this), m_file);
        form->addRow(buddyLabel(tr("Va&riants File"), m_variants->edit(), this), m_variants);
        auto* validateRow = new QHBoxLayout;
        validateRow->addWidget(m_validate);
        validateRow->addStretch(1);
        // The stretch after the button keeps it at its natural width at the left, instead of
        // filling the field column.
        form->addRow(QString(), validateRow);
        // The click's work runs through guarded, so an error raised by the validation gets the
        // window's error handling instead of leaving the slot.
        connect(m_validate, &QPushButton::clicked, this, [this] { m_context.guarded([this] { validateFile(); }); });
    }

    // The two load options are taken only here. readConfiguration writes nothing back for them,
    // because the sheet has no controls for them, so Validate uses the values from the last apply.
    void applyConfiguration(const Configuration& c) override {
        m_file->setText(c.pathExportCSV);
        m_variants->setText(c.pathVariants);
        m_loadOptions.utf8Encoding = c.utf8Encoding;
        m_loadOptions.trimFields = c.trimFields;
    }
    void readConfiguration(Configuration& c) const override {
        c.pathExportCSV = m_file->text();
        c.pathVariants = m_variants->text();
    }
    QLineEdit* modelsFileField() const override { return m_file->edit(); }

private:
    // A wait cursor shows while the check runs, and the button is disabled so a second click
    // cannot start another check meanwhile.
    void validateFile() {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_validate->setEnabled(false);
        // Restore's destructor runs on every way out of this scope, an exception included. So the
        // button is always enabled again and the override cursor is always popped, once, matching
        // the single push above.
        struct Restore {
            QPushButton* b;
            ~Restore() {
                b->setEnabled(true);
                QApplication::restoreOverrideCursor();
            }
        } restore{m_validate};
        // The callback shows any headline and problem list it is handed in a modal
        // CsvProblemsDialog. It passes the file path and the list separator taken from the
        // regional options.
        validateCsvFileWithProblems(m_file->text(), m_loadOptions, m_context.feedback, m_context.ui,
                                    [this](const QString& headline, const CsvProblemList& problems) {
                                        CsvProblemsDialog dialog(headline, problems, m_file->text(),
                                                                 m_loadOptions.regional.listSeparator(), m_context.ui, this);
                                        dialog.exec();
                                    });
    }

    SheetContext m_context;
    PathField* m_file;
    PathField* m_variants;
    QPushButton* m_validate;
    // How the loader would read the file (UTF8Encoding, TrimFields), so that Validate
    // lists the rows the loader would refuse as well.
    CsvLoadOptions m_loadOptions;
};

// Each instantiation has the same signature, so a pointer to it fits the factory column of
// SheetLine.
template <class Sheet> SourceSheet* make(const SheetContext& context, QWidget* parent) { return new Sheet(context, parent); }

struct SheetLine {
    SourceKind kind;
    SourceSheet* (*make)(const SheetContext&, QWidget*);
};

// The rows must stand in the order of SourceKind's numbers, because makeSourceSheet indexes this
// array by that number.
constexpr SheetLine kSheets[] = {
    {SourceKind::PhotoCatalogueDatabase, make<DatabaseSheet>},
    {SourceKind::TvlCsvExport, make<TvlCsvSheet>},
    {SourceKind::CustomCsv, make<CustomCsvSheet>},
};

static_assert(oneEntryPerKind(kSheets), "one sheet per SourceKind, in the order of their numbers");

} // namespace

SourceSheet* makeSourceSheet(SourceKind kind, const SheetContext& context, QWidget* parent) {
    // kind must be one of the kinds in the table, because its number is used as the array index
    // directly. The new sheet belongs to parent through Qt's ownership; when parent is null, the
    // caller owns it.
    return kSheets[size_t(kind)].make(context, parent);
}

} // namespace brevant
