#pragma once
// The sources of the models as one concept: what every kind of source does (check its
// settings, load the models, give the category tree its triples, lend the run its
// connection), what it offers the run, and the one registry of the kinds that the
// source page, the import session, the run without a window and the configuration read.
#include "core/SourceKind.h"
#include "sources/ModelTable.h"
#include "sources/SourceOffer.h"
#include "sources/ValueParsers.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace brevant {

struct Configuration;
class Feedback;
class PhotoCatalogueConnection;
class PlatformUi;

/// One kind of source, for the whole session (a connection it made stays open).
class ModelSource {
public:
    /// What a load did.
    struct Load {
        /// Models reached the table: the database connected, or a file was read (also
        /// one that stopped partway).
        bool reachedTable = false;
        /// Every model of the source is in the table. False when no connection was made
        /// or a row stopped the load (the user has been told why).
        bool complete = false;
        /// The currency code the load found; none leaves the previous one.
        std::optional<QString> currency;
        /// The language to filter on after the load; none leaves the previous one.
        std::optional<int> languageLcid;
    };
    /// How a load reads, beside the configuration.
    struct LoadOptions {
        /// The separators numbers are read with.
        RegionalSettings regional;
        /// Called with true before the load reads its source and with false once it has
        /// ended, also by an error.
        std::function<void(bool busy)> busy;
    };

    virtual ~ModelSource() = default;
    /// The check of the source's settings before a load: the message of the first that
    /// fails, or an empty text. Texts count as typed: a text of blanks is not empty.
    virtual QString checkSettings(const Configuration& c) const = 0;
    /// Loads the models the configuration names into the table. Throws what its loader
    /// throws (a query or file error).
    virtual Load load(const Configuration& c, const LoadOptions& options) = 0;
    /// The triples of the category tree of the load just made, in the tree's order.
    virtual std::vector<CategoryTriple> treeTriples() = 0;
    /// The connection the generation run reads from (category pictures, variants), if any.
    virtual PhotoCatalogueConnection* runConnection() { return nullptr; }
};

/// What a source is made with.
struct SourceContext {
    ModelTable& models;
    Feedback& feedback;
    PlatformUi& ui;
};

/// One line of the registry: one kind of source.
struct SourceLine {
    SourceKind kind;
    /// The import-type box's text, translated in the context "brevant::SourcePage".
    const char* caption;
    /// The source page shows the creation-date range, which the load reads.
    bool creationDates;
    /// The load connects to a server first: while it does, the grid lets go of the old
    /// models.
    bool connects;
    /// The load gathers the models' languages, which the selection page then offers.
    bool languages;
    /// A whole load stays until the source page is shown again; otherwise every entry of
    /// the selection page loads again (a file may have changed on disk).
    bool keptUntilSourcePage;
    /// The source holds numbers as text, written with the separators of the user's
    /// locale: a run without a window that finds no locale cannot read them.
    bool numbersInLocale;
    /// What the source offers the run.
    SourceOffer offer;
    std::unique_ptr<ModelSource> (*make)(const SourceContext& context);
};

/// Every kind's line, in the order of SourceKind's numbers.
std::span<const SourceLine> sourceLines();
/// The line of the kind a stored number names; null for a number that names none.
const SourceLine* sourceLineOf(int importType);
const SourceLine& sourceLine(SourceKind kind);

/// The kind a models file opened from the desktop chooses when the chosen kind reads no
/// models file.
inline constexpr SourceKind kKindForOpenedFiles = SourceKind::CustomCsv;

} // namespace brevant
