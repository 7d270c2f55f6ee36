#pragma once
// One import from the chosen source to the finished catalogue, without a window: the
// source and its load, whether that load is whole, the selection (categories, language,
// prices), the generation run and its outcome. The main window and its pages read and
// change it; a run without a window drives the same class.
#include "catalogue/GenerationRun.h"
#include "core/Configuration.h"
#include "selection/LanguageSelection.h"
#include "sources/ModelSource.h"
#include "sources/ModelTable.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brevant {

class Feedback;
class PlatformUi;

/// What a generation run takes from the configuration: the options page's entries, the
/// variants file, the Debug switch and where the program's files are. The window reads
/// its pages into a configuration first; a run without a window takes the file's.
/// The session adds what it owns when it runs (see ImportSession::generate).
GenerationInputs generationInputsFrom(const Configuration& c, const AppPaths& paths);

class ImportSession {
public:
    /// feedback gets the status line, progress and run-log lines of loads and runs; ui
    /// answers their message boxes.
    ImportSession(Feedback& feedback, PlatformUi& ui);
    ~ImportSession();

    ModelTable& models() { return m_models; }
    const ModelTable& models() const { return m_models; }
    /// Called with true before a load reads its source and with false once it has
    /// ended, also by an error: the window shows the hourglass pointer meanwhile.
    void setBusyHook(std::function<void(bool busy)> hook) { m_busyHook = std::move(hook); }
    /// The separators numbers of a CSV file are read with; the user's own unless set.
    void setRegionalSettings(const RegionalSettings& regional) { m_regional = regional; }

    /// The chosen kind's number (SourceKind); -1 while none is chosen.
    int importType() const { return m_importType; }
    /// The registry's line of the chosen kind; null while none is chosen.
    const SourceLine* source() const { return sourceLineOf(m_importType); }
    /// What the chosen source offers a run; nothing, not even a variants file, while
    /// none is chosen.
    SourceOffer offer() const;
    /// Models of another source are no load of this one: the next entry of the selection
    /// page loads again.
    void setImportType(int type);
    /// Back on the source page the user may change the source's settings, so the next
    /// entry of the selection page loads again.
    void sourcePageEntered() { m_loadKept = false; }

    /// True while a whole load of a source that keeps it (the photo-catalogue database)
    /// is in the table and nothing has changed since: entering the selection page again
    /// keeps it.
    bool loadKept() const { return m_loadKept; }
    /// The table holds the source's whole content (a load that stopped partway does not).
    bool loadComplete() const { return m_models.isLoadComplete(); }

    /// The chosen source's check of its settings in c: the message of the first that
    /// fails, or an empty text (also while no source is chosen).
    QString checkSettings(const Configuration& c) const;
    /// A load starts: until finishLoad the table is not the source's whole content, and
    /// the sort counter starts again.
    void beginLoad();
    using LoadResult = ModelSource::Load;
    /// Loads the chosen source as the configuration describes it (its connection or
    /// file, the creation dates, the configuration's read-only switches); the currency
    /// and the language follow the load. Nothing happens while no source is chosen.
    /// Throws what the loader throws (a query or file error).
    LoadResult load(const Configuration& c);
    /// The triples of the category tree of the load just made, in the tree's order.
    std::vector<CategoryTriple> treeTriples();
    /// The loader and the category tree have both succeeded: the table is the source's
    /// whole content, and a source that keeps its load need not load on the next entry.
    void finishLoad();

    /// The currency code of the last load that had one.
    QString currencyCode() const { return m_currencyCode; }
    /// The language the models are filtered on; -1 for none (no CSV load yet, or a
    /// language list that could not be read).
    int activeLanguageLcid() const { return m_activeLanguageLcid; }
    int sortCounter() const { return m_sortCounter; }

    // --- the selection: which models and which prices reach the catalogue ---

    /// The category keys of the ticked and partly ticked tree nodes, in tree order.
    const QStringList& selectedCategories() const { return m_categoryKeys; }
    /// Sets the category filter of the model table to these keys (once: a filter that
    /// already holds them is left as it is).
    void selectCategories(const QStringList& keys);
    /// The language chosen on the selection page (-1: all languages). The page's
    /// language box filters the table; the session keeps the choice.
    void languageChosen(int lcid) { m_activeLanguageLcid = lcid; }
    /// The price columns the catalogue publishes; all four at start, and a load does
    /// not change them.
    PriceSwitches prices() const { return m_prices; }
    void setPrices(const PriceSwitches& prices) { m_prices = prices; }
    /// Without a window: the selection the selection page starts with after a load.
    /// The category tree file is written as the page writes it and every node is
    /// ticked; a source with languages filters on its first. False with error when the
    /// tree file cannot be written or read back.
    bool selectEverything(const QString& treePath, QString* error);

    /// Runs the generation with the window's inputs; the session adds what it owns (what
    /// the source offers the run and its connection, the currency, the prices).
    GenerationOutcome generate(GenerationInputs inputs);
    /// The user's Cancel during a run: it stops at its next model, the catalogue stays
    /// as it was and the work copy goes.
    void cancelRun() {
        if (m_run) m_run->cancel();
    }
    /// True while a generation run is between its input checks and the end of its
    /// closing steps.
    bool runActive() const { return m_run && m_run->isActive(); }
    /// The outcome of the last run (a default outcome before the first).
    const GenerationOutcome& lastOutcome() const { return m_lastOutcome; }

private:
    /// The chosen kind's source; null while none is chosen.
    ModelSource* chosen() const;

    Feedback& m_feedback;
    PlatformUi& m_ui;
    ModelTable m_models;
    /// One source per line of the registry, for the whole session.
    std::vector<std::unique_ptr<ModelSource>> m_sources;
    std::function<void(bool)> m_busyHook;
    std::optional<RegionalSettings> m_regional;
    int m_importType = -1;
    bool m_loadKept = false;
    int m_sortCounter = 1;
    int m_activeLanguageLcid = -1;
    QString m_currencyCode;
    QStringList m_categoryKeys;
    PriceSwitches m_prices;
    /// The language filter when no selection page provides one (a run without a window).
    std::unique_ptr<LanguageSelection> m_languages;
    GenerationOutcome m_lastOutcome;
    GenerateDatabase* m_run = nullptr; ///< the run of generate() while it goes on
};

} // namespace brevant
