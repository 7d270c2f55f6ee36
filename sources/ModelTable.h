#pragma once
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace brevant {

/// Fields of the model table, in schema order.
enum class Field : int {
    ARTICOLO, ID_ANB_ART_METALLI, TITOLO, ID_ANB_ART_COLORI, DESCRIZIONE_ARTICOLO,
    COMM_ID_ANB_UNITA_MIS, COMM_MISURA_BASE, COMM_PESO_LORDO, COMM_PREZZO_1, COMM_PREZZO_2,
    COMM_PREZZO_3, COMM_ID_ANB_MONETE, COMM_UNITA_CALCOLO, DATA_CREAZIONE, PATH_RELATIVA,
    DESCRIZIONE_METALLO, ID_ANB_ART_FAMIGL, ID_ANB_ART_GRUPPI, ID_ANB_ART_SOT_GRU,
    ID_ANB_ART_ATTRIB1, ID_ANB_ART_ATTRIB2, DESCRIZIONE_FAMIGLIA, DESCRIZIONE_GRUPPO,
    DESCRIZIONE_SOTTOGRUPPO, DESCRIZIONE_ATTRIBUTO1, DESCRIZIONE_ATTRIBUTO2, ID_IMB_CORNICI,
    DESCRIZIONE_CORNICE, LARGHEZZA_PIXEL, ALTEZZA_PIXEL, RISOLUZIONE, LARGHEZZA, ALTEZZA,
    COSTO, COEFF_DI_CALO_1, COEFF_DI_CALO_2, COEFF_DI_CALO_3, COEFF_DI_CALO_C,
    UNITA_CALCOLO_MANIF_1, UNITA_CALCOLO_MANIF_2, UNITA_CALCOLO_MANIF_3, UNITA_CALCOLO_MANIF_C,
    ID_ANB_MONETE_1, ID_ANB_MONETE_2, ID_ANB_MONETE_3, ID_ANB_MONETE_C,
    SIMBOLO_1, SIMBOLO_2, SIMBOLO_3, SIMBOLO_C, ITEMSORT, LCID, CHIAVE_CATEGORIA,
    FILE_PATH_VIDEO, ANIMAZIONE, CODICE_BARRE,
    Count
};
constexpr int FieldCount = static_cast<int>(Field::Count);

enum class FieldType { Text, FixedText, Integer, Float, Decimal, DateTime };

struct FieldDef {
    Field field;
    const char* name;
    FieldType type;
    int size;        // characters for texts, total digits for decimals
    int scale;       // digits after the point for decimals
    bool required;
    const char* caption; // grid heading, nullptr when the grid has no column
};

/// The schema, indexed by Field.
const FieldDef& fieldDef(Field f);
/// Field by name, compared without regard to letter case.
std::optional<Field> fieldByName(const QString& name);
/// Grid columns in display order (the last two are hidden at start).
const std::vector<Field>& gridColumns();
bool isTextType(FieldType t);

/// One model. Texts are cut to their field size; decimals are rounded to their
/// scale; a null value is told apart from an empty text.
///
/// A table of 100,000 models has to stay small, so the texts of a row live back to
/// back in one string and the numbers in one array; a row costs little more than its
/// characters.
class ModelRow {
public:
    ModelRow();
    bool isNull(Field f) const;
    /// Text of a field as the table gives it: numbers in plain decimal, dates in ISO
    /// form, null as an empty text.
    QString text(Field f) const;
    /// The stored characters of a text field, without a copy; valid until the row
    /// changes. Empty for null and for non-text fields.
    QStringView textView(Field f) const;
    double number(Field f) const;         // 0 when null
    QDateTime dateTime(Field f) const;    // invalid when null

    void setText(Field f, const QString& value);   // texts; numbers parse C-locale text
    void setText(Field f, QStringView value);
    void setNumber(Field f, double value);
    void setDateTime(Field f, const QDateTime& value);
    /// A date and time as milliseconds since the epoch (UTC); skips the time-zone work
    /// of a QDateTime, which costs more than the rest of a CSV row.
    void setTimestamp(Field f, qint64 msecsSinceEpoch);
    void setNull(Field f);

    /// Frees spare capacity left by building the row field by field.
    void squeeze() { m_chars.squeeze(); }
    /// Makes room for this many characters of text, so that filling the row field by
    /// field does not move its text again and again.
    void reserveText(qsizetype chars) { m_chars.reserve(chars); }

    static constexpr int kTextSlots = 38;
    static constexpr int kNumberSlots = 18;

private:
    QString m_chars;                                   // text fields, back to back
    std::array<uint16_t, kTextSlots> m_textEnd{};      // end offset of each text slot
    std::array<double, kNumberSlots> m_number{};       // number and date fields
    uint64_t m_nullMask = 0;
};

/// One family/group/subgroup triple with its descriptions and category key.
struct CategoryTriple {
    QString famiglia, gruppo, sottogruppo;              // ids
    QString descrFamiglia, descrGruppo, descrSottogruppo;
    QString chiaveCategoria;
};

/// The category key of three ids: family + "§" + group + "§" + subgroup.
QString categoryKey(const QString& famiglia, const QString& gruppo, const QString& sottogruppo);

/// Distinct triples met in the model table (famtFamGruSottgru).
class CategoryTripleTable {
public:
    void clear();
    /// Adds the triple unless one with the same ids (without regard to case) exists.
    /// Returns true when added.
    bool addIfMissing(const CategoryTriple& triple);
    const std::vector<CategoryTriple>& rows() const { return m_rows; }
    /// Rows sorted by the three descriptions, ascending, without regard to case.
    std::vector<CategoryTriple> sortedByDescription() const;
    void setFilterText(const QString& text) { m_filterText = text; }
    QString filterText() const { return m_filterText; }

private:
    std::vector<CategoryTriple> m_rows;
    QSet<QString> m_index; // lower-cased ids
    QString m_filterText;
};

/// Thrown when a required field is empty: "Field 'ARTICOLO' must have a value".
struct RequiredFieldError : std::runtime_error {
    explicit RequiredFieldError(const QString& field);
    QString field;
};

/// The in-memory model table (famtCercaArticoliVista) with its before-post rule,
/// category and language filters, sorting and a read-only flag for the grid.
class ModelTable {
public:
    ModelTable();

    // --- content ---
    int rowCount() const { return int(m_rows.size()); }
    const ModelRow& row(int index) const { return m_rows[size_t(index)]; }
    /// Empties the table (not the triples or languages).
    void clear();
    /// Makes room for rows about to be appended.
    void reserve(int rows) { m_rows.reserve(size_t(std::max(rows, 0))); }
    /// Stores a new row through the before-post rule. Throws RequiredFieldError.
    void append(ModelRow row);
    /// Replaces an existing row through the before-post rule (grid edits).
    void update(int index, ModelRow row);
    /// Sorts by ARTICOLO, ID_ANB_ART_METALLI, TITOLO, ID_ANB_ART_COLORI, texts
    /// without regard to letter case; equal keys keep their order.
    void sortByModelKey();

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    /// False from the start of a load until it has stored every model, so a load that
    /// stopped partway (its rows before the bad one stay in the table) is never taken
    /// for the source's whole content. An empty table that no load has touched counts
    /// as complete.
    bool isLoadComplete() const { return m_loadComplete; }
    void setLoadComplete(bool complete) { m_loadComplete = complete; }

    // --- side tables kept in step by the before-post rule ---
    CategoryTripleTable& triples() { return m_triples; }
    const CategoryTripleTable& triples() const { return m_triples; }
    /// Languages met, in order of first appearance (FLCIDList). Starts as {"-1"}.
    QStringList& lcidList() { return m_lcidList; }
    const QStringList& lcidList() const { return m_lcidList; }

    // --- filters ---
    /// Sets the category filter: the exact filter text (for display and logging) and
    /// the keys it selects, which is what rows are matched against.
    void setCategoryFilter(const QString& filterText, const QStringList& keys);
    QString categoryFilterText() const { return m_filterText; }
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }
    /// Per-row filter (the language filter); empty accepts every row.
    void setRowFilter(std::function<bool(const ModelRow&)> accept);
    /// Applies the filters anew (after the language changed).
    void refresh();

    /// Rows that pass the filters, in table order: what the grid shows and the
    /// generation run visits.
    int visibleCount() const;
    int visibleRowIndex(int visiblePos) const;
    const ModelRow& visibleRow(int visiblePos) const { return row(visibleRowIndex(visiblePos)); }
    bool accepts(const ModelRow& r) const;
    /// The category filter alone, without the per-row (language) filter.
    bool passesCategoryFilter(const ModelRow& r) const;

    /// Display updates. Change listeners run after a change made outside an update,
    /// and at the end of the outermost update when something changed inside it. Update
    /// listeners run with true when the outermost update begins and with false when it
    /// ends (after the change listeners), so that a view can stop reading rows that may
    /// be changing meanwhile.
    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return m_updateDepth > 0; }
    /// True inside an update once rows, filters or order have changed.
    bool hasPendingChange() const { return m_pendingChange; }
    /// Return an id for removeListener.
    int addChangeListener(std::function<void()> listener);
    int addUpdateListener(std::function<void(bool suspended)> listener);
    void removeListener(int id);
    /// Expires when this table is destroyed, so that a view that outlives it does not
    /// reach back into it.
    std::weak_ptr<const void> lifeToken() const { return m_life.token; }

private:
    void beforePost(ModelRow& row);
    void changed();
    void rebuildView();

    std::vector<ModelRow> m_rows;
    std::vector<int> m_view;
    bool m_viewValid = false;
    CategoryTripleTable m_triples;
    QStringList m_lcidList{QStringLiteral("-1")};
    QString m_filterText;
    QSet<QString> m_filterKeys;
    bool m_filtered = false;
    std::function<bool(const ModelRow&)> m_rowFilter;
    bool m_readOnly = false;
    bool m_loadComplete = true;
    int m_updateDepth = 0;
    bool m_pendingChange = false;
    struct Listener {
        int id;
        std::function<void()> onChange;
        std::function<void(bool)> onUpdate;
    };
    std::vector<Listener> m_listeners;
    int m_nextListenerId = 1;
    struct Life {
        std::shared_ptr<const void> token = std::make_shared<int>(0);
        Life() = default;
        Life(const Life&) : Life() {}
        Life& operator=(const Life&) { return *this; }
    } m_life;
    void notifyChange();
    void notifyUpdate(bool suspended);
};

} // namespace brevant
