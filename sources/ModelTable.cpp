/*
 * Holds the fixed schema of model fields and the in-memory table the loaders fill. Each row stores
 * its text fields in one character buffer, split by 16-bit end offsets per text slot; numbers and
 * timestamps (milliseconds since epoch) go in a double array, and a 64-bit mask marks null fields.
 * ModelTable::append and update pass each row through beforePost, which checks the four required
 * fields, writes the category key, and records the row's triple and language before storing it.
 * Each mutating table method ends in changed(), which marks the filtered view stale; visibleCount
 * and visibleRowIndex rebuild it on their next call. Notifications to listeners are held back
 * while a beginUpdate/endUpdate pair is open.
 */
#include "ModelTable.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace brevant {

namespace {

// A text field with the given size and caption: scale 0, not required, and its name string taken
// from the enumerator itself.
#define TXT(n, s, cap) {Field::n, #n, FieldType::Text, s, 0, false, cap}
// One entry per Field, in enum order, which schemaInOrder checks. Text sizes are the most UTF-16
// units setText keeps. Decimal entries carry precision and scale: TITOLO (9, 2) is rounded to two
// decimals on every setNumber. The four entries marked true are the fields beforePost requires. A
// null caption means the field has no grid column.
constexpr FieldDef kFields[FieldCount] = {
    {Field::ARTICOLO, "ARTICOLO", FieldType::Text, 50, 0, true, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Model")},
    {Field::ID_ANB_ART_METALLI, "ID_ANB_ART_METALLI", FieldType::Text, 2, 0, true, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Met.")},
    {Field::TITOLO, "TITOLO", FieldType::Decimal, 9, 2, true, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Title")},
    {Field::ID_ANB_ART_COLORI, "ID_ANB_ART_COLORI", FieldType::Text, 2, 0, true, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Colour")},
    TXT(DESCRIZIONE_ARTICOLO, 8152, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Mod. Descr.")),
    TXT(COMM_ID_ANB_UNITA_MIS, 2, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "M.U.")),
    {Field::COMM_MISURA_BASE, "COMM_MISURA_BASE", FieldType::Float, 0, 0, false, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Base Meas.")},
    {Field::COMM_PESO_LORDO, "COMM_PESO_LORDO", FieldType::Float, 0, 0, false, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Gross Weight")},
    {Field::COMM_PREZZO_1, "COMM_PREZZO_1", FieldType::Float, 0, 0, false, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Price 1")},
    {Field::COMM_PREZZO_2, "COMM_PREZZO_2", FieldType::Float, 0, 0, false, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Price 2")},
    {Field::COMM_PREZZO_3, "COMM_PREZZO_3", FieldType::Float, 0, 0, false, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Price 3")},
    TXT(COMM_ID_ANB_MONETE, 3, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Currency")),
    TXT(COMM_UNITA_CALCOLO, 1, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "C.U.")),
    {Field::DATA_CREAZIONE, "DATA_CREAZIONE", FieldType::DateTime, 0, 0, false, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Creation Date")},
    TXT(PATH_RELATIVA, 255, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Image Path")),
    TXT(DESCRIZIONE_METALLO, 50, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Met. Descr.")),
    TXT(ID_ANB_ART_FAMIGL, 6, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Family")),
    TXT(ID_ANB_ART_GRUPPI, 6, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Group")),
    TXT(ID_ANB_ART_SOT_GRU, 6, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Subgroup")),
    TXT(ID_ANB_ART_ATTRIB1, 6, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Attribute 1")),
    TXT(ID_ANB_ART_ATTRIB2, 6, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Attribute 2")),
    TXT(DESCRIZIONE_FAMIGLIA, 50, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Family Descr.")),
    TXT(DESCRIZIONE_GRUPPO, 50, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Group Descr.")),
    TXT(DESCRIZIONE_SOTTOGRUPPO, 50, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Subgroup Descr.")),
    TXT(DESCRIZIONE_ATTRIBUTO1, 50, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Attribute 1 Descr.")),
    TXT(DESCRIZIONE_ATTRIBUTO2, 50, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Attribute 2 Descr.")),
    TXT(ID_IMB_CORNICI, 6, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Mask")),
    TXT(DESCRIZIONE_CORNICE, 50, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Mask Descr.")),
    {Field::LARGHEZZA_PIXEL, "LARGHEZZA_PIXEL", FieldType::Integer, 0, 0, false, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Pixel Width")},
    {Field::ALTEZZA_PIXEL, "ALTEZZA_PIXEL", FieldType::Integer, 0, 0, false, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Pixel Height")},
    {Field::RISOLUZIONE, "RISOLUZIONE", FieldType::Integer, 0, 0, false, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Resolution")},
    {Field::LARGHEZZA, "LARGHEZZA", FieldType::Float, 0, 0, false, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Width")},
    {Field::ALTEZZA, "ALTEZZA", FieldType::Float, 0, 0, false, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Height")},
    {Field::COSTO, "COSTO", FieldType::Decimal, 18, 6, false, nullptr},
    {Field::COEFF_DI_CALO_1, "COEFF_DI_CALO_1", FieldType::Decimal, 9, 2, false, nullptr},
    {Field::COEFF_DI_CALO_2, "COEFF_DI_CALO_2", FieldType::Decimal, 9, 2, false, nullptr},
    {Field::COEFF_DI_CALO_3, "COEFF_DI_CALO_3", FieldType::Decimal, 9, 2, false, nullptr},
    {Field::COEFF_DI_CALO_C, "COEFF_DI_CALO_C", FieldType::Decimal, 9, 2, false, nullptr},
    {Field::UNITA_CALCOLO_MANIF_1, "UNITA_CALCOLO_MANIF_1", FieldType::FixedText, 2, 0, false, nullptr},
    {Field::UNITA_CALCOLO_MANIF_2, "UNITA_CALCOLO_MANIF_2", FieldType::FixedText, 2, 0, false, nullptr},
    {Field::UNITA_CALCOLO_MANIF_3, "UNITA_CALCOLO_MANIF_3", FieldType::FixedText, 2, 0, false, nullptr},
    {Field::UNITA_CALCOLO_MANIF_C, "UNITA_CALCOLO_MANIF_C", FieldType::FixedText, 2, 0, false, nullptr},
    TXT(ID_ANB_MONETE_1, 3, nullptr),
    TXT(ID_ANB_MONETE_2, 3, nullptr),
    TXT(ID_ANB_MONETE_3, 3, nullptr),
    TXT(ID_ANB_MONETE_C, 3, nullptr),
    TXT(SIMBOLO_1, 7, nullptr),
    TXT(SIMBOLO_2, 7, nullptr),
    TXT(SIMBOLO_3, 7, nullptr),
    TXT(SIMBOLO_C, 7, nullptr),
    TXT(ITEMSORT, 50, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Itemsort")),
    {Field::LCID, "LCID", FieldType::Integer, 0, 0, false, nullptr},
    TXT(CHIAVE_CATEGORIA, 50, nullptr),
    TXT(FILE_PATH_VIDEO, 255, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "File Path Video")),
    TXT(ANIMAZIONE, 255, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Animation")),
    TXT(CODICE_BARRE, 50, QT_TRANSLATE_NOOP("brevant::ModelGridModel", "Barcode")),
};
#undef TXT

constexpr int idx(Field f) { return static_cast<int>(f); }
// The field's bit in the null mask. The static_assert below keeps the shift under 64.
constexpr uint64_t bit(Field f) { return uint64_t(1) << idx(f); }

static_assert(FieldCount <= 64, "null mask holds one bit per field");

// Returns negative, zero or positive, and callers test only the sign. For example, "abc" against
// "ABD" folds to c < d and returns -1.
int compareTextCI(QStringView a, QStringView b) {
    // Sorting a big table compares model codes millions of times, and they are nearly
    // always ASCII: compare those characters here and leave the rest, from the first
    // character outside ASCII on, to the full Unicode case folding. Up to there the
    // texts are equal, so the outcome is the same.
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* pa = a.utf16();
    const char16_t* pb = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t ca = pa[i], cb = pb[i];
        // All earlier units were equal, so comparing the remaining tails gives the same sign as
        // comparing the whole texts.
        if (ca >= 0x80 || cb >= 0x80) return a.mid(i).compare(b.mid(i), Qt::CaseInsensitive);
        // Adding 32 maps 'A'..'Z' onto 'a'..'z', so "Ab" and "aB" compare equal.
        if (ca >= u'A' && ca <= u'Z') ca = char16_t(ca + 32);
        if (cb >= u'A' && cb <= u'Z') cb = char16_t(cb + 32);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // When every shared unit is equal, the shorter text sorts first: "ab" comes before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Each field's place in a row: its slot among the text fields or among the numbers.
struct SlotMap {
    // slot holds each field's index within its own group. textCapacity sums the text sizes, which
    // bounds how long a row's character buffer can grow.
    std::array<int, FieldCount> slot{};
    int texts = 0, numbers = 0, textCapacity = 0;
};
// Numbers text and fixed-text fields from 0, and all other fields separately, in schema order.
// ARTICOLO and ID_ANB_ART_METALLI become text slots 0 and 1, TITOLO becomes number slot 0, and
// ID_ANB_ART_COLORI becomes text slot 2.
constexpr SlotMap makeSlots() {
    SlotMap m;
    for (int i = 0; i < FieldCount; ++i) {
        const FieldType t = kFields[i].type;
        if (t == FieldType::Text || t == FieldType::FixedText) {
            m.slot[i] = m.texts++;
            m.textCapacity += kFields[i].size;
        } else {
            m.slot[i] = m.numbers++;
        }
    }
    return m;
}
constexpr SlotMap kSlots = makeSlots();
// These tie the computed counts to the array sizes ModelRow declares, so adding a field without
// resizing the row fails to compile.
static_assert(kSlots.texts == ModelRow::kTextSlots, "text slots match the schema");
static_assert(kSlots.numbers == ModelRow::kNumberSlots, "number slots match the schema");
// Offsets are 16-bit: every text of a row cut to its size must fit.
static_assert(kSlots.textCapacity < 65536, "a row's texts fit 16-bit offsets");

// fieldDef indexes kFields by the enum value, which is only correct while entry i describes field
// i.
constexpr bool schemaInOrder() {
    for (int i = 0; i < FieldCount; ++i)
        if (idx(kFields[i].field) != i) return false;
    return true;
}
static_assert(schemaInOrder(), "the schema table is indexed by Field");

int slotOf(Field f) { return kSlots.slot[idx(f)]; }

// Cuts to n UTF-16 units without leaving half of a surrogate pair at the end.
QStringView cutTo(QStringView v, int n) {
    // A text already within the limit is returned whole, as the same view.
    if (v.size() <= n) return v;
    // If the last unit kept would be a high surrogate, its low half sits at n and would be
    // dropped, so cut one unit earlier. For n = 2 and "a" followed by a surrogate pair, the result
    // is "a".
    if (n > 0 && v[n - 1].isHighSurrogate()) --n;
    return v.left(n);
}

} // namespace

const FieldDef& fieldDef(Field f) { return kFields[idx(f)]; }

// Case-insensitive, because the schema names are all upper case and the lookup upper-cases its
// argument. The hash is built once, on the first call. An unknown name gives nullopt.
std::optional<Field> fieldByName(const QString& name) {
    static const QHash<QString, Field> byName = [] {
        QHash<QString, Field> h;
        for (const auto& d : kFields) h.insert(QString::fromLatin1(d.name), d.field);
        return h;
    }();
    auto it = byName.constFind(name.toUpper());
    if (it == byName.constEnd()) return std::nullopt;
    return *it;
}

// The grid's column order, which differs from the schema order (CODICE_BARRE follows
// DESCRIZIONE_METALLO, for instance). The fields left out are the ones without a caption.
const std::vector<Field>& gridColumns() {
    static const std::vector<Field> cols = {
        Field::ARTICOLO, Field::ID_ANB_ART_METALLI, Field::TITOLO, Field::ID_ANB_ART_COLORI,
        Field::DESCRIZIONE_ARTICOLO, Field::DESCRIZIONE_METALLO, Field::CODICE_BARRE,
        Field::COMM_ID_ANB_UNITA_MIS, Field::COMM_MISURA_BASE, Field::COMM_PESO_LORDO,
        Field::COMM_PREZZO_1, Field::COMM_PREZZO_2, Field::COMM_PREZZO_3, Field::COMM_ID_ANB_MONETE,
        Field::COMM_UNITA_CALCOLO, Field::DATA_CREAZIONE, Field::PATH_RELATIVA,
        Field::ID_ANB_ART_FAMIGL, Field::ID_ANB_ART_GRUPPI, Field::ID_ANB_ART_SOT_GRU,
        Field::ID_ANB_ART_ATTRIB1, Field::ID_ANB_ART_ATTRIB2, Field::DESCRIZIONE_FAMIGLIA,
        Field::DESCRIZIONE_GRUPPO, Field::DESCRIZIONE_SOTTOGRUPPO, Field::DESCRIZIONE_ATTRIBUTO1,
        Field::DESCRIZIONE_ATTRIBUTO2, Field::ID_IMB_CORNICI, Field::DESCRIZIONE_CORNICE,
        Field::LARGHEZZA_PIXEL, Field::ALTEZZA_PIXEL, Field::RISOLUZIONE, Field::LARGHEZZA,
        Field::ALTEZZA, Field::ITEMSORT, Field::FILE_PATH_VIDEO, Field::ANIMAZIONE};
    return cols;
}

bool isTextType(FieldType t) { return t == FieldType::Text || t == FieldType::FixedText; }

// ---------------------------------------------------------------- ModelRow

ModelRow::ModelRow() : m_nullMask(~uint64_t(0)) {}

bool ModelRow::isNull(Field f) const { return (m_nullMask & bit(f)) != 0; }

// Slot s runs from the end of slot s-1 (or from 0) up to its own end. With ends {3,3,7}, slot 1 is
// empty and slot 2 is characters 3 to 6. Non-text fields give an empty view. The null bit is not
// consulted, but a null text field always has length 0, because setNull stores an empty text.
QStringView ModelRow::textView(Field f) const {
    if (!isTextType(fieldDef(f).type)) return {};
    const int s = slotOf(f);
    const int begin = s == 0 ? 0 : m_textEnd[size_t(s - 1)];
    return QStringView(m_chars).mid(begin, m_textEnd[size_t(s)] - begin);
}

// A null field gives a null QString. Integers print without decimals, floats and decimals with up
// to 15 significant digits, and dates as ISO text with milliseconds, which the DateTime branch of
// setText reads back.
QString ModelRow::text(Field f) const {
    if (isNull(f)) return QString();
    const FieldDef& d = fieldDef(f);
    switch (d.type) {
    case FieldType::Text:
    case FieldType::FixedText:
        return textView(f).toString();
    case FieldType::Integer:
        return QString::number(qint64(number(f)));
    case FieldType::Float:
    case FieldType::Decimal:
        return QString::number(number(f), 'g', 15);
    case FieldType::DateTime:
        return dateTime(f).toString(Qt::ISODateWithMs);
    }
    return QString();
}

// Null fields and text fields read as 0.
double ModelRow::number(Field f) const {
    if (isNull(f) || isTextType(fieldDef(f).type)) return 0.0;
    return m_number[size_t(slotOf(f))];
}

QDateTime ModelRow::dateTime(Field f) const {
    if (isNull(f) || fieldDef(f).type != FieldType::DateTime) return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(qint64(m_number[size_t(slotOf(f))]));
}

void ModelRow::setText(Field f, const QString& value) { setText(f, QStringView(value)); }

// Text fields are cut to their schema size and spliced into the shared buffer, and the end of this
// slot and of every later slot shifts by delta. For example, replacing "ab" with "xyz" in slot 1
// adds 1 to the ends of slot 1 onward. The null bit is cleared, so an empty text that has been set
// is not null.
void ModelRow::setText(Field f, QStringView value) {
    const FieldDef& d = fieldDef(f);
    if (isTextType(d.type)) {
        const QStringView cut = cutTo(value, d.size);
        const int s = slotOf(f);
        const int begin = s == 0 ? 0 : m_textEnd[size_t(s - 1)];
        const int oldLen = m_textEnd[size_t(s)] - begin;
        const int delta = int(cut.size()) - oldLen;
        // Going from empty to empty moves nothing, so the splice and the offset loop are skipped.
        if (oldLen != 0 || !cut.isEmpty()) {
            // A value taken from this very row must be copied before the buffer moves.
            const QChar* base = m_chars.constData();
            // replace may reallocate m_chars, which would leave a view into this row's own buffer
            // (for example another field's textView) pointing at freed memory.
            if (!cut.isEmpty() && cut.data() >= base && cut.data() < base + m_chars.size()) {
                const QString copy = cut.toString();
                m_chars.replace(begin, oldLen, copy.constData(), copy.size());
            } else {
                m_chars.replace(begin, oldLen, cut.data(), cut.size());
            }
            for (int j = s; j < kTextSlots; ++j) m_textEnd[size_t(j)] = uint16_t(m_textEnd[size_t(j)] + delta);
        }
        m_nullMask &= ~bit(f);
        return;
    }
    if (d.type == FieldType::DateTime) {
        // Dates are read as ISO text with milliseconds, and text that fails to parse makes the
        // field null.
        QDateTime dt = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        if (dt.isValid()) setDateTime(f, dt); else setNull(f);
        return;
    }
    bool ok = false;
    // Numbers are read in the C locale (dot as decimal point) after trimming. Text that fails to
    // parse makes the field null rather than 0.
    double v = QLocale::c().toDouble(value.trimmed(), &ok);
    if (ok) setNumber(f, v); else setNull(f);
}

// A text field receives the number as text with 15 significant digits.
void ModelRow::setNumber(Field f, double value) {
    const FieldDef& d = fieldDef(f);
    if (isTextType(d.type)) {
        setText(f, QString::number(value, 'g', 15));
        return;
    }
    if (d.type == FieldType::Decimal) {
        // With scale 2, 3.14159 becomes 314.159, rounds to 314, and is stored as 3.14.
        const double scale = std::pow(10.0, d.scale);
        const double scaled = std::round(value * scale) / scale;
        // Values too large for the scaling to be exact keep their own digits.
        if (std::isfinite(scaled)) value = scaled;
    } else if (d.type == FieldType::Integer) {
        // Truncation goes toward zero: -2.7 is stored as -2.
        value = std::trunc(value);
    }
    m_number[size_t(slotOf(f))] = value;
    m_nullMask &= ~bit(f);
}

void ModelRow::setDateTime(Field f, const QDateTime& value) {
    // An invalid date, or a field that is not a date, becomes null.
    if (!value.isValid() || fieldDef(f).type != FieldType::DateTime) { setNull(f); return; }
    m_number[size_t(slotOf(f))] = double(value.toMSecsSinceEpoch());
    m_nullMask &= ~bit(f);
}

// Stores the raw milliseconds without building a QDateTime. A field that is not a date becomes
// null instead.
void ModelRow::setTimestamp(Field f, qint64 msecsSinceEpoch) {
    if (fieldDef(f).type != FieldType::DateTime) { setNull(f); return; }
    m_number[size_t(slotOf(f))] = double(msecsSinceEpoch);
    m_nullMask &= ~bit(f);
}

// Clearing a text frees its characters from the buffer. The null bit is set last because setText
// clears it.
void ModelRow::setNull(Field f) {
    if (isTextType(fieldDef(f).type)) {
        setText(f, QStringView());
    } else {
        m_number[size_t(slotOf(f))] = 0;
    }
    m_nullMask |= bit(f);
}

// ---------------------------------------------------------------- triples

QString categoryKey(const QString& famiglia, const QString& gruppo, const QString& sottogruppo) {
    // Joins the three ids with §, so ("AN","01","X") gives "AN§01§X". Empty ids still keep their
    // separators, giving "§§" for three empty parts.
    static const QString sep(QChar(0x00A7));
    return famiglia + sep + gruppo + sep + sottogruppo;
}

void CategoryTripleTable::clear() {
    m_rows.clear();
    m_index.clear();
}

// Lower-casing makes triples that differ only in case count as one. The first one added is kept.
static QString tripleIndexKey(const QString& f, const QString& g, const QString& s) {
    // A separator that cannot occur in ids keeps ("a","bc") apart from ("ab","c").
    return f.toLower() + QChar(0x1F) + g.toLower() + QChar(0x1F) + s.toLower();
}

// Returns false for a triple already indexed. The stored copy is cut to the schema sizes (6 for
// ids, 50 for descriptions), and its key is rebuilt from the cut ids and cut to 50.
bool CategoryTripleTable::addIfMissing(const CategoryTriple& triple) {
    const QString k = tripleIndexKey(triple.famiglia, triple.gruppo, triple.sottogruppo);
    if (m_index.contains(k)) return false;
    m_index.insert(k);
    CategoryTriple t = triple;
    auto cut = [](QString& s, int n) { if (s.size() > n) s.truncate(n); };
    cut(t.famiglia, 6); cut(t.gruppo, 6); cut(t.sottogruppo, 6);
    cut(t.descrFamiglia, 50); cut(t.descrGruppo, 50); cut(t.descrSottogruppo, 50);
    t.chiaveCategoria = categoryKey(t.famiglia, t.gruppo, t.sottogruppo).left(50);
    m_rows.push_back(std::move(t));
    return true;
}

// Works on a copy, so the table keeps its insertion order. The stable sort leaves triples with
// equal descriptions in the order they were added.
std::vector<CategoryTriple> CategoryTripleTable::sortedByDescription() const {
    std::vector<CategoryTriple> out = m_rows;
    std::stable_sort(out.begin(), out.end(), [](const CategoryTriple& a, const CategoryTriple& b) {
        if (int c = compareTextCI(a.descrFamiglia, b.descrFamiglia)) return c < 0;
        if (int c = compareTextCI(a.descrGruppo, b.descrGruppo)) return c < 0;
        return compareTextCI(a.descrSottogruppo, b.descrSottogruppo) < 0;
    });
    return out;
}

// ---------------------------------------------------------------- ModelTable

RequiredFieldError::RequiredFieldError(const QString& f)
    : std::runtime_error(QStringLiteral("Field '%1' must have a value").arg(f).toStdString()),
      field(f) {}

ModelTable::ModelTable() = default;

// shrink_to_fit releases the rows' memory. The triple table and the language list are not emptied
// here.
void ModelTable::clear() {
    m_rows.clear();
    m_rows.shrink_to_fit();
    changed();
}

void ModelTable::beforePost(ModelRow& r) {
    // The required-field check comes first, so a row that cannot be stored leaves no
    // triple or language behind.
    for (Field f : {Field::ARTICOLO, Field::ID_ANB_ART_METALLI, Field::TITOLO, Field::ID_ANB_ART_COLORI}) {
        // A null field, or a text field set to empty, counts as missing. TITOLO is a decimal, so
        // only null fails it.
        if (r.isNull(f) || (isTextType(fieldDef(f).type) && r.textView(f).isEmpty()))
            throw RequiredFieldError(QString::fromLatin1(fieldDef(f).name));
    }
    const QString fam = r.text(Field::ID_ANB_ART_FAMIGL);
    const QString grp = r.text(Field::ID_ANB_ART_GRUPPI);
    const QString sub = r.text(Field::ID_ANB_ART_SOT_GRU);
    // passesCategoryFilter matches the category filter against this stored key. The
    // CHIAVE_CATEGORIA size cuts it to 50 units.
    r.setText(Field::CHIAVE_CATEGORIA, categoryKey(fam, grp, sub));
    m_triples.addIfMissing({fam, grp, sub, r.text(Field::DESCRIZIONE_FAMIGLIA),
                            r.text(Field::DESCRIZIONE_GRUPPO), r.text(Field::DESCRIZIONE_SOTTOGRUPPO), {}});
    // Each distinct LCID text is kept once, in order of first appearance. A null LCID adds a null
    // text.
    const QString lcid = r.text(Field::LCID);
    if (!m_lcidList.contains(lcid)) m_lcidList.append(lcid);
}

void ModelTable::append(ModelRow r) {
    beforePost(r);
    r.squeeze();
    m_rows.push_back(std::move(r));
    changed();
}

void ModelTable::update(int index, ModelRow r) {
    // The index is checked before beforePost, so a bad index changes neither the triples nor the
    // languages.
    if (index < 0 || index >= rowCount()) throw std::out_of_range("model row index out of range");
    beforePost(r);
    r.squeeze();
    m_rows[size_t(index)] = std::move(r);
    changed();
}

namespace {

// The first up to 16 ASCII characters of a model code, case folded, one per byte from
// the top: two codes whose encoded characters differ are ordered by these numbers
// alone, as compareTextCI would order them, without reaching into the rows.
struct SortPrefix {
    // The first character sits in the highest byte, so comparing these integers compares the
    // characters left to right.
    unsigned __int128 bytes = 0;
    int known = 0; // characters encoded
    int row = 0;
};

// Encoding stops at the first unit outside ASCII, so known counts only the leading ASCII
// characters. "Ab1é" gives bytes 0x61 0x62 0x31 at the top and known = 3.
SortPrefix sortPrefixOf(QStringView code, int row) {
    SortPrefix p;
    p.row = row;
    const qsizetype n = std::min<qsizetype>(code.size(), 16);
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = code.utf16()[i];
        if (c >= 0x80) break;
        if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
        p.bytes |= static_cast<unsigned __int128>(c) << (8 * (15 - i));
        p.known = int(i + 1);
    }
    return p;
}

} // namespace

// Orders by ARTICOLO, then ID_ANB_ART_METALLI, both case-insensitive, then TITOLO as a number,
// then ID_ANB_ART_COLORI.
void ModelTable::sortByModelKey() {
    auto fullLess = [this](int ia, int ib) {
        const ModelRow& a = m_rows[size_t(ia)];
        const ModelRow& b = m_rows[size_t(ib)];
        if (int c = compareTextCI(a.textView(Field::ARTICOLO), b.textView(Field::ARTICOLO))) return c < 0;
        if (int c = compareTextCI(a.textView(Field::ID_ANB_ART_METALLI), b.textView(Field::ID_ANB_ART_METALLI))) return c < 0;
        const double ta = a.number(Field::TITOLO), tb = b.number(Field::TITOLO);
        if (ta != tb) return ta < tb;
        return compareTextCI(a.textView(Field::ID_ANB_ART_COLORI), b.textView(Field::ID_ANB_ART_COLORI)) < 0;
    };
    // Rows are large and scattered in memory: sort small keys, look into the rows only
    // when the keys can't tell, then move every row once to its place.
    std::vector<SortPrefix> keys(m_rows.size());
    for (size_t i = 0; i < keys.size(); ++i) keys[i] = sortPrefixOf(m_rows[i].textView(Field::ARTICOLO), int(i));
    std::stable_sort(keys.begin(), keys.end(), [&](const SortPrefix& a, const SortPrefix& b) {
        // Only the first m characters are encoded in both keys. With m = 0 the mask shift would be
        // 128 bits, which is why prefixes with nothing known skip straight to the full comparison.
        const int m = std::min(a.known, b.known);
        if (m > 0) {
            const unsigned __int128 mask = m >= 16 ? ~static_cast<unsigned __int128>(0)
                                                   : ~static_cast<unsigned __int128>(0) << (8 * (16 - m));
            const unsigned __int128 pa = a.bytes & mask, pb = b.bytes & mask;
            // "ab" against "ac" is decided here. "ab" against "abc" masks to equal and falls
            // through to the full comparison.
            if (pa != pb) return pa < pb;
        }
        return fullLess(a.row, b.row);
    });
    std::vector<int> order(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].row;
    // Frees the keys before rows start moving.
    keys = {};
    // order[k] is the row that belongs at k; follow each cycle of the permutation.
    for (size_t start = 0; start < order.size(); ++start) {
        if (order[start] == int(start)) continue;
        ModelRow held = std::move(m_rows[start]);
        size_t k = start;
        while (size_t(order[k]) != start) {
            const size_t from = size_t(order[k]);
            m_rows[k] = std::move(m_rows[from]);
            order[k] = int(k);
            k = from;
        }
        m_rows[k] = std::move(held);
        order[k] = int(k);
    }
    changed();
}

// The keys take effect only while filtering is on (setFiltered).
void ModelTable::setCategoryFilter(const QString& filterText, const QStringList& keys) {
    m_filterText = filterText;
    m_filterKeys = QSet<QString>(keys.begin(), keys.end());
    changed();
}

void ModelTable::setFiltered(bool on) {
    m_filtered = on;
    changed();
}

// An empty function accepts every row.
void ModelTable::setRowFilter(std::function<bool(const ModelRow&)> accept) {
    m_rowFilter = std::move(accept);
    changed();
}

void ModelTable::refresh() { changed(); }

// With filtering on and no category keys, no row passes.
bool ModelTable::accepts(const ModelRow& r) const {
    if (!m_filtered) return true;
    if (!passesCategoryFilter(r)) return false;
    return !m_rowFilter || m_rowFilter(r);
}

bool ModelTable::passesCategoryFilter(const ModelRow& r) const {
    return !m_filtered || m_filterKeys.contains(r.textView(Field::CHIAVE_CATEGORIA).toString());
}

// m_view holds indices into m_rows, in table order.
void ModelTable::rebuildView() {
    m_view.clear();
    m_view.reserve(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (accepts(m_rows[i])) m_view.push_back(int(i));
    m_viewValid = true;
}

int ModelTable::visibleCount() const {
    if (!m_viewValid) const_cast<ModelTable*>(this)->rebuildView();
    return int(m_view.size());
}

// pos must lie in [0, visibleCount()).
int ModelTable::visibleRowIndex(int pos) const {
    if (!m_viewValid) const_cast<ModelTable*>(this)->rebuildView();
    return m_view[size_t(pos)];
}

// Calls nest, and only the outermost one tells listeners that updates are suspended.
void ModelTable::beginUpdate() {
    if (m_updateDepth++ == 0) notifyUpdate(true);
}

// An unmatched endUpdate is ignored. At the outermost end, at most one held change is sent before
// the resume, so a whole batch reaches listeners as a single change.
void ModelTable::endUpdate() {
    if (m_updateDepth == 0) return;
    if (--m_updateDepth == 0) {
        if (m_pendingChange) {
            m_pendingChange = false;
            notifyChange();
        }
        notifyUpdate(false);
    }
}

// Ids come from a running counter. Each entry carries only one of the two callbacks.
int ModelTable::addChangeListener(std::function<void()> listener) {
    m_listeners.push_back({m_nextListenerId, std::move(listener), {}});
    return m_nextListenerId++;
}

int ModelTable::addUpdateListener(std::function<void(bool)> listener) {
    m_listeners.push_back({m_nextListenerId, {}, std::move(listener)});
    return m_nextListenerId++;
}

// An unknown id removes nothing.
void ModelTable::removeListener(int id) {
    std::erase_if(m_listeners, [id](const Listener& l) { return l.id == id; });
}

// Listeners may add or remove listeners; call from a copy.
void ModelTable::notifyChange() {
    const std::vector<Listener> listeners = m_listeners;
    for (const auto& l : listeners)
        if (l.onChange) l.onChange();
}

void ModelTable::notifyUpdate(bool suspended) {
    const std::vector<Listener> listeners = m_listeners;
    for (const auto& l : listeners)
        if (l.onUpdate) l.onUpdate(suspended);
}

void ModelTable::changed() {
    // The view is marked stale even while notifications are held back, so reads made during a
    // batch still see current rows.
    m_viewValid = false;
    if (m_updateDepth > 0) { m_pendingChange = true; return; }
    notifyChange();
}

} // namespace brevant
