/*
 * Defines the model sources the import can use and the table that lists them. PhotoCatalogueSource
 * reads models straight from a database through a loader bound to the connection it owns, and
 * keeps that connection for the category tree and the run. CsvFileSource reads a CSV through
 * CsvModelLoader, taking the path from a Configuration member chosen per table entry. kSources
 * holds one SourceLine per SourceKind, in the order of the kinds' numbers, each with a factory
 * lambda; sourceLines, sourceLine and sourceLineOf look entries up there.
 */
#include "ModelSource.h"

#include "core/Configuration.h"
#include "sources/CsvModelLoader.h"
#include "sources/PhotoCatalogueDatabase.h"
#include "sources/PhotoCatalogueLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace brevant {

namespace {

// The context must match the one the texts are marked with by QT_TRANSLATE_NOOP, or the
// translation is not found and the English text is shown.
QString settingsMessage(const char* text) { return QCoreApplication::translate("brevant::ImportSettings", text); }

/// The photo-catalogue database, read directly: its connection stays open for the
/// category tree and the run.
class PhotoCatalogueSource : public ModelSource {
public:
    // m_database is declared before m_loader, so it is built first and the loader receives a
    // constructed object. Reordering the members would break this.
    explicit PhotoCatalogueSource(const SourceContext& context) : m_context(context), m_loader(m_database) {}

    // The first empty setting found gives its message. An empty string means all three are set.
    QString checkSettings(const Configuration& c) const override {
        if (c.database.isEmpty())
            return settingsMessage(QT_TRANSLATE_NOOP("brevant::ImportSettings", "Please specify a database: i.e. server_name:path_to_database"));
        if (c.databaseUserName.isEmpty())
            return settingsMessage(QT_TRANSLATE_NOOP("brevant::ImportSettings", "Please specify an username (default 'SYSDBA')"));
        if (c.databasePassword.isEmpty())
            return settingsMessage(QT_TRANSLATE_NOOP("brevant::ImportSettings", "Please specify a password (default 'quiltfern')"));
        return {};
    }

    Load load(const Configuration& c, const LoadOptions& options) override {
        PhotoCatalogueLoadSettings settings;
        settings.login = {c.database, c.databaseUserName, c.databasePassword};
        settings.databaseQueryDove = c.databaseQueryDove;
        settings.creationDateFrom = c.creationDateFrom;
        settings.creationDateTo = c.creationDateTo;
        // The hook is set again on each load, since each call may bring different options.
        m_loader.setBusyHook(options.busy);
        Load result;
        // Without a connection the user has been told and no model reached the table.
        result.reachedTable = m_loader.loadModelsFromDatabase(settings, m_context.models, m_context.feedback, m_context.ui);
        // A database load either fails before any model reaches the table or completes, so
        // complete simply mirrors reachedTable. The currency is asked for only after success.
        result.complete = result.reachedTable;
        if (result.complete) result.currency = m_loader.currency();
        return result;
    }

    /// The database's families, in the order the server groups them.
    std::vector<CategoryTriple> treeTriples() override { return m_loader.familyTriples(); }
    // The pointer is to a member, so it stays valid only as long as this source lives.
    PhotoCatalogueConnection* runConnection() override { return &m_database; }

private:
    SourceContext m_context;
    PhotoCatalogueDatabase m_database;
    PhotoCatalogueLoader m_loader;
};

/// A CSV file of models: the photo-catalogue product's export or a file of the generic
/// layout, each named by its own key of the configuration.
class CsvFileSource : public ModelSource {
public:
    // file is a pointer to member, so one class serves both CSV entries, each reading its own
    // configuration key. missingFile is untranslated text that is translated when shown.
    CsvFileSource(const SourceContext& context, QString Configuration::*file, const char* missingFile)
        : m_context(context), m_loader(context.models, context.feedback, context.ui), m_file(file),
          m_missingFile(missingFile) {}

    QString checkSettings(const Configuration& c) const override {
        const QString& path = c.*m_file;
        if (path.isEmpty()) return settingsMessage(m_missingFile);
        // A path is there but names no file: say which, so a typo or a moved file shows.
        const QFileInfo file(path);
        // Only a regular file passes. A folder or a missing path gets the missing-file message
        // plus a second line naming the path as the system writes it.
        if (file.isFile()) return {};
        const QString shown = QDir::toNativeSeparators(path);
        return settingsMessage(m_missingFile) + QLatin1Char('\n') +
               (file.isDir() ? settingsMessage(QT_TRANSLATE_NOOP("brevant::ImportSettings",
                                                                 "\"%1\" is a folder: choose the file in it with the \"...\" button."))
                                   .arg(shown)
                             : settingsMessage(QT_TRANSLATE_NOOP("brevant::ImportSettings",
                                                                 "There is no file \"%1\": correct the path, or choose the file with the \"...\" button."))
                                   .arg(shown));
    }

    Load load(const Configuration& c, const LoadOptions& options) override {
        CsvLoadOptions csv;
        csv.utf8Encoding = c.utf8Encoding;
        csv.trimFields = c.trimFields;
        csv.debug = c.debug;
        csv.regional = options.regional;
        // busy(true) is paired with a guard whose destructor calls busy(false), so the busy state
        // ends even when the load throws.
        if (options.busy) options.busy(true);
        struct NotBusy {
            const std::function<void(bool)>& busy;
            ~NotBusy() {
                if (busy) busy(false);
            }
        } notBusy{options.busy};
        const CsvLoadResult loaded = m_loader.load(c.*m_file, csv);
        Load result;
        // Unlike the database source, the table counts as reached even when the load stops short;
        // only complete follows loaded.completed.
        result.reachedTable = true;
        result.complete = loaded.completed;
        result.currency = loaded.currency;
        // The file's language is taken only from a load that finished.
        if (loaded.completed) result.languageLcid = loaded.activeLanguageLcid;
        return result;
    }

    /// The triples the load gathered, sorted by their descriptions.
    std::vector<CategoryTriple> treeTriples() override { return m_context.models.triples().sortedByDescription(); }

private:
    SourceContext m_context;
    CsvModelLoader m_loader;
    QString Configuration::*m_file;
    const char* m_missingFile;
};

// Each line: kind, caption, creation dates, connects, languages, kept until the source
// page, numbers in the locale's writing, what it offers the run, how it is made.
constexpr SourceLine kSources[] = {
    {SourceKind::PhotoCatalogueDatabase, QT_TRANSLATE_NOOP("brevant::SourcePage", "TVL - Tavolux DB Direct"), true, true,
     false, true, false, SourceOffer{Field::ANIMAZIONE, true, VariantsOrigin::PhotoCatalogue, true, false},
     [](const SourceContext& c) -> std::unique_ptr<ModelSource> { return std::make_unique<PhotoCatalogueSource>(c); }},
    {SourceKind::TvlCsvExport, QT_TRANSLATE_NOOP("brevant::SourcePage", "TVL - Tavolux with CSV"), false, false, true,
     false, true, SourceOffer{Field::FILE_PATH_VIDEO, false, VariantsOrigin::None, false, true},
     [](const SourceContext& c) -> std::unique_ptr<ModelSource> {
         // This entry reads the pathExportTVL3 key; when it is empty, the given text is what
         // checkSettings reports.
         return std::make_unique<CsvFileSource>(c, &Configuration::pathExportTVL3,
                                                QT_TRANSLATE_NOOP("brevant::ImportSettings", "Please specify a TVL CSV file path"));
     }},
    {SourceKind::CustomCsv, QT_TRANSLATE_NOOP("brevant::SourcePage", "CSV File"), false, false, true, false, true,
     SourceOffer{Field::FILE_PATH_VIDEO, false, VariantsOrigin::VariantsFile, false, true},
     [](const SourceContext& c) -> std::unique_ptr<ModelSource> {
         // The generic CSV entry reads the pathExportCSV key instead.
         return std::make_unique<CsvFileSource>(c, &Configuration::pathExportCSV,
                                                QT_TRANSLATE_NOOP("brevant::ImportSettings", "Please specify a CSV file path"));
     }},
};

// Checked at compile time, because sourceLine indexes kSources with the kind's number and relies
// on this order.
static_assert(oneEntryPerKind(kSources), "one line per SourceKind, in the order of their numbers");

} // namespace

std::span<const SourceLine> sourceLines() { return kSources; }

const SourceLine* sourceLineOf(int importType) {
    // An import type with no matching kind gives nullptr rather than an entry.
    const std::optional<SourceKind> kind = sourceKindOf(importType);
    return kind ? &sourceLine(*kind) : nullptr;
}

// No bounds check: this relies on the static_assert and on kind holding a declared enumerator.
const SourceLine& sourceLine(SourceKind kind) { return kSources[size_t(kind)]; }

} // namespace brevant
