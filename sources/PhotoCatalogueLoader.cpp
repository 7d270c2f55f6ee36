/*
 * Reads models from the photo-catalogue view into the model table in three steps:
 * buildPhotoCatalogueStatements assembles the count, model and family statements from fixed lines,
 * the user's condition and an optional date range; loadModelsFromDatabase connects, runs the count
 * and model queries and copies each row into the table by matching column names to fields;
 * familyTriples later reruns the stored family statement for the category tree. The statements and
 * m_loaded are shared state set by a load, so familyTriples works only after a load has succeeded.
 * BusyScope and CopyScope undo the busy pointer, the status line and the table's filter state even
 * when a query or an append throws.
 */
#include "PhotoCatalogueLoader.h"

#include "core/Feedback.h"
#include "core/PlatformUi.h"
#include "sources/FirebirdClient.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTime>
#include <optional>

namespace brevant {

namespace {

// The WHERE clause is opened here so that the user's condition and the date line can continue it
// with AND; rows whose ARTICOLO is NULL or empty fail the comparison with ''.
QString selectLine(const QString& selectList) {
    return QStringLiteral("SELECT   %1 FROM  ANV_ARTICOLI_HANDHELD WHERE  (ANV_ARTICOLI_HANDHELD.ARTICOLO > '') ")
        .arg(selectList);
}

// These columns must match the GROUP BY list in buildPhotoCatalogueStatements, because every
// column selected next to a GROUP BY has to be grouped.
const QString kFamilyColumns = QStringLiteral(
    " ANV_ARTICOLI_HANDHELD.ID_ANB_ART_FAMIGL,  ANV_ARTICOLI_HANDHELD.DESCRIZIONE_FAMIGLIA, "
    " ANV_ARTICOLI_HANDHELD.ID_ANB_ART_GRUPPI,  ANV_ARTICOLI_HANDHELD.DESCRIZIONE_GRUPPO, "
    " ANV_ARTICOLI_HANDHELD.ID_ANB_ART_SOT_GRU,  ANV_ARTICOLI_HANDHELD.DESCRIZIONE_SOTTOGRUPPO ");

/// The text of a value as the model table and the debug lines want it.
QString textOf(const QVariant& v) {
    // A NULL becomes an empty string, so debug lines and text fields show nothing for it.
    if (!v.isValid() || v.isNull()) return QString();
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // With 15 significant digits, 0.1 prints as "0.1" instead of the 17-digit
        // "0.10000000000000001".
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QByteArray:
        // An OCTETS column read as text: bytes as stored, often from a Windows program.
        return decodeUntaggedText(v.toByteArray());
    default:
        return v.toString();
    }
}

// Text fields take textOf whatever the value's type; other fields are chosen by the value's type,
// and any value a field cannot hold becomes null, e.g. a QTime or a byte array.
void assignField(ModelRow& row, Field field, const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        row.setNull(field);
        return;
    }
    const FieldType type = fieldDef(field).type;
    if (isTextType(type)) {
        row.setText(field, textOf(v));
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        if (type == FieldType::DateTime) row.setDateTime(field, v.toDateTime());
        else row.setNull(field);
        return;
    case QMetaType::QDate:
        // A plain date in a DateTime field becomes midnight of that day.
        if (type == FieldType::DateTime) row.setDateTime(field, v.toDate().startOfDay());
        else row.setNull(field);
        return;
    case QMetaType::QString:
        row.setText(field, v.toString());
        return;
    case QMetaType::QByteArray:
    case QMetaType::QTime:
        row.setNull(field);
        return;
    default: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (ok && type != FieldType::DateTime) row.setNumber(field, d);
        else row.setNull(field);
        return;
    }
    }
}

// The column is looked up without regard to case; a missing column gives an empty string instead
// of an error, so a view without COMM_ID_ANB_MONETE gives an empty currency.
QString cell(const QueryRows& rows, const std::vector<QVariant>& row, const char* column) {
    const int c = rows.column(QLatin1String(column));
    return c < 0 ? QString() : textOf(row[size_t(c)]);
}

/// Runs the hook's "done" half however the load ends.
class BusyScope {
public:
    // The hook is held by reference, so it must outlive the scope; the loader passes its own
    // member m_busyHook.
    BusyScope(Feedback& feedback, const std::function<void(bool)>& hook) : m_feedback(feedback), m_hook(hook) {
        if (m_hook) m_hook(true);
    }
    // Runs during stack unwinding too, so a throwing query still clears the status line and
    // restores the pointer.
    ~BusyScope() {
        m_feedback.setStatusText(QString());
        if (m_hook) m_hook(false);
    }

private:
    Feedback& m_feedback;
    const std::function<void(bool)>& m_hook;
};

/// Turns the table's filter off for the copy and back on afterwards, also after an
/// error, and batches the display updates.
class CopyScope {
public:
    // The filter state is recorded before it is turned off; the destructor undoes both steps in
    // reverse order.
    explicit CopyScope(ModelTable& table) : m_table(table), m_wasFiltered(table.isFiltered()) {
        m_table.beginUpdate();
        m_table.setFiltered(false);
    }
    ~CopyScope() {
        m_table.setFiltered(m_wasFiltered);
        m_table.endUpdate();
    }

private:
    ModelTable& m_table;
    bool m_wasFiltered;
};

} // namespace

// Each list becomes one statement joined by line breaks: select line, the user's condition, the
// date line, then ORDER BY for the model query and GROUP BY for the family query; the count query
// gets neither. With a condition and both dates the model statement has four lines.
PhotoCatalogueStatements buildPhotoCatalogueStatements(const QString& databaseQueryDove,
                                                       const QDate& creationDateFrom,
                                                       const QDate& creationDateTo) {
    PhotoCatalogueStatements s;
    s.model << selectLine(QStringLiteral("ANV_ARTICOLI_HANDHELD.*"));
    s.count << selectLine(QStringLiteral("COUNT(*) AS COUNTER"));
    s.family << selectLine(kFamilyColumns);
    // The user's condition is run as written: narrowing the read is its whole purpose.
    if (!databaseQueryDove.isEmpty()) {
        s.model << databaseQueryDove;
        s.count << databaseQueryDove;
        s.family << databaseQueryDove;
    }
    // With only one valid date there is neither a date line nor parameters.
    if (creationDateFrom.isValid() && creationDateTo.isValid()) {
        const QString dateLine = QStringLiteral(
            " AND (DATA_CREAZIONE >= :DATA_CREAZIONE_DA) AND (DATA_CREAZIONE <= :DATA_CREAZIONE_A) ");
        s.model << dateLine;
        s.count << dateLine;
        s.family << dateLine;
        s.parameters = {{QStringLiteral("DATA_CREAZIONE_DA"), QDateTime(creationDateFrom, QTime(0, 0))},
                        {QStringLiteral("DATA_CREAZIONE_A"), QDateTime(creationDateTo, QTime(0, 0))}};
    }
    s.model << QStringLiteral(
        "ORDER BY  ANV_ARTICOLI_HANDHELD.ARTICOLO,  ANV_ARTICOLI_HANDHELD.ID_ANB_ART_METALLI, "
        " ANV_ARTICOLI_HANDHELD.TITOLO,  ANV_ARTICOLI_HANDHELD.ID_ANB_ART_COLORI ");
    s.family << QStringLiteral(
        "GROUP BY  ANV_ARTICOLI_HANDHELD.ID_ANB_ART_FAMIGL,  ANV_ARTICOLI_HANDHELD.DESCRIZIONE_FAMIGLIA, "
        " ANV_ARTICOLI_HANDHELD.ID_ANB_ART_GRUPPI,  ANV_ARTICOLI_HANDHELD.DESCRIZIONE_GRUPPO, "
        " ANV_ARTICOLI_HANDHELD.ID_ANB_ART_SOT_GRU,  ANV_ARTICOLI_HANDHELD.DESCRIZIONE_SOTTOGRUPPO");
    return s;
}

bool PhotoCatalogueLoader::loadModelsFromDatabase(const PhotoCatalogueLoadSettings& settings, ModelTable& table,
                                                  Feedback& feedback, PlatformUi& ui) {
    // Cleared first so that familyTriples refuses to run after a failed or throwing load.
    m_loaded = false;
    if (!m_database.connectDatabase(settings.login, feedback)) {
        ui.error(QCoreApplication::translate("brevant::PhotoCatalogueLoader", "Could not connect to database\nPlease verify connection parameters"));
        return false;
    }

    // Kept for familyTriples, which reruns the family statement with the same parameters.
    m_statements = buildPhotoCatalogueStatements(settings.databaseQueryDove, settings.creationDateFrom,
                                                 settings.creationDateTo);
    const QString lineBreak(QLatin1Char('\n'));
    feedback.setStatusText(QCoreApplication::translate("brevant::PhotoCatalogueLoader", "Loading Data"));

    // Created after the connection succeeds, so the hook never fires when the connection fails;
    // its destructor clears the "Loading Data" status set just above.
    BusyScope busy(feedback, m_busyHook);
    // The count only supplies the progress total; when it gives no row the total stays 0.
    const QueryRows count = m_database.query(m_statements.count.join(lineBreak), m_statements.parameters);
    const QueryRows models = m_database.query(m_statements.model.join(lineBreak), m_statements.parameters);
    // The currency comes from the first row in ORDER BY order, i.e. the lowest ARTICOLO.
    m_currency = models.rows.empty() ? QString() : cell(models, models.rows.front(), "COMM_ID_ANB_MONETE");

    int counter = 0;
    if (!count.rows.empty() && !count.rows.front().empty()) counter = count.rows.front().front().toInt();
    const bool debug = feedback.debugEnabled();
    int k = 0;
    // A separate pass over all rows that reports progress for each one before any copying starts.
    for (const auto& row : models.rows) {
        feedback.showProgress(++k, counter);
        if (debug)
            feedback.logLine(QStringLiteral("==>") + cell(models, row, "ARTICOLO") + QLatin1Char(',') +
                             cell(models, row, "ID_ANB_ART_METALLI") + QLatin1Char(',') +
                             cell(models, row, "TITOLO") + QLatin1Char(',') +
                             cell(models, row, "ID_ANB_ART_COLORI") + QStringLiteral("<=="));
    }

    // Columns are matched to fields once; columns that name no field are ignored.
    std::vector<std::pair<int, Field>> mapping;
    // Each column index is paired with its field once, so the copy loop below does no name
    // lookups.
    for (int c = 0; c < models.columns.size(); ++c)
        if (const std::optional<Field> f = fieldByName(models.columns[c])) mapping.emplace_back(c, *f);
    {
        // The block ends the CopyScope before m_loaded is set; if an append throws, the filter is
        // still restored, and the rows appended so far stay in the cleared table.
        CopyScope copy(table);
        table.clear();
        for (const auto& values : models.rows) {
            ModelRow row;
            for (const auto& [column, field] : mapping) assignField(row, field, values[size_t(column)]);
            row.squeeze();
            table.append(std::move(row));
        }
    }
    m_loaded = true;
    return true;
}

std::vector<CategoryTriple> PhotoCatalogueLoader::familyTriples() {
    // Refuses even while connected until a load has succeeded, since the stored statements would
    // be empty or left over from a failed load.
    if (!m_database.isConnected() || !m_loaded)
        throw SourceError(QStringLiteral("Database not connected"));
    const QueryRows rows = m_database.query(m_statements.family.join(QLatin1Char('\n')), m_statements.parameters);
    std::vector<CategoryTriple> out;
    out.reserve(rows.rows.size());
    for (const auto& r : rows.rows) {
        CategoryTriple t;
        t.famiglia = cell(rows, r, "ID_ANB_ART_FAMIGL");
        t.descrFamiglia = cell(rows, r, "DESCRIZIONE_FAMIGLIA");
        t.gruppo = cell(rows, r, "ID_ANB_ART_GRUPPI");
        t.descrGruppo = cell(rows, r, "DESCRIZIONE_GRUPPO");
        t.sottogruppo = cell(rows, r, "ID_ANB_ART_SOT_GRU");
        t.descrSottogruppo = cell(rows, r, "DESCRIZIONE_SOTTOGRUPPO");
        t.chiaveCategoria = categoryKey(t.famiglia, t.gruppo, t.sottogruppo);
        out.push_back(std::move(t));
    }
    return out;
}

} // namespace brevant
