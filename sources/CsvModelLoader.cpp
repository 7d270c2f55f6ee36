#include "CsvModelLoader.h"

#include "CsvFormat.h"
#include "ModelFile.h"
#include "ModelTable.h"
#include "RowProgress.h"
#include "TextFile.h"
#include "core/Feedback.h"
#include "core/KeepAlive.h"
#include "core/PlatformUi.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace brevant {

namespace {

constexpr int kMinFields = kCsvMinFields;
const QChar kBlank = QLatin1Char(' ');
// What the row keeps of a family, group or subgroup name (DESCRIZIONE_FAMIGLIA, ...).
constexpr int kCategoryNameSize = 50;

QStringView trimBlanks(QStringView v) {
    qsizetype b = 0, e = v.size();
    while (b < e && v[b].unicode() <= 0x20) ++b;
    while (e > b && v[e - 1].unicode() <= 0x20) --e;
    return v.mid(b, e - b);
}

QString trimLeftBlanks(const QString& s) {
    qsizetype b = 0;
    while (b < s.size() && s[b].unicode() <= 0x20) ++b;
    return b == 0 ? s : s.mid(b);
}

/// Words of a field: runs of blanks count as one separator.
QStringList wordsOf(const QString& field) {
    return splitCSVFields(field, kBlank, QStringView(), false);
}

/// The id and symbol of a price's currency: the id keeps three characters; the symbol
/// is the one of the stored id when there is one, else the currency text as written.
void setCurrency(ModelRow& row, Field idField, Field symbolField, const QString& currency) {
    row.setText(idField, currency);
    const QStringView storedId = row.textView(idField);
    const QString symbol = currencySymbolOf(storedId.toString());
    row.setText(symbolField, symbol != storedId ? symbol : currency);
}

/// One row turned into a model, but for its category ids: those are given in the order
/// the names first appear in the file, so they are assigned row after row afterwards.
QString tx(const char* text) { return QCoreApplication::translate("brevant::CsvModelLoader", text); }

/// A row's message: text's %1 and %2 are the data row (as the validator counts) and the
/// row a spreadsheet shows the line at.
QString rowMessage(const char* text, int row) { return tx(text).arg(row).arg(row + 1); }

struct MappedRow {
    ModelRow row;
    /// The names of family, group and subgroup when longer than the row keeps them;
    /// null when the row's own descriptions hold them whole.
    QString famiglia, gruppo, sottogruppo;
    /// The currency of price 1, when the row has a price 1 (the load's currency).
    std::optional<QString> currency;
    /// Why the row could not be loaded; the row is not stored then.
    std::exception_ptr error;
};

/// Turns one split row into a model, in the order of the row mapping. Guarded steps
/// that meet missing words leave what they have set so far. Holds nothing but the
/// settings, so each thread that maps rows can have one of its own.
class RowMapper {
public:
    explicit RowMapper(const RegionalSettings& rs) : m_rs(rs) {}

    /// currency is set to the row's price-1 currency as soon as that is read, also when
    /// a later field of the row then fails.
    MappedRow map(const QStringList& f, int rowNumber, std::optional<QString>& currency) const {
        MappedRow out;
        ModelRow& r = out.row;
        if (f.size() < kMinFields)
            throw CsvRowError(rowMessage(QT_TRANSLATE_NOOP("brevant::CsvModelLoader",
                                                           "Row %1 (row %2 in a spreadsheet) has %3 fields instead of at least %4."),
                                         rowNumber)
                                  .arg(f.size())
                                  .arg(kMinFields));
        // The row's texts come from the fields, plus a few short ones of its own.
        qsizetype chars = 96;
        for (const QString& field : f) chars += field.size();
        r.reserveText(chars);
        r.setText(Field::ARTICOLO, f[0]);
        metal(r, f[4]);
        r.setNumber(Field::LCID, lcid(f[2], rowNumber));
        r.setText(Field::ID_ANB_ART_COLORI, QStringLiteral(" "));
        if (!f[17].isEmpty()) r.setText(Field::ID_ANB_ART_COLORI, f[17].left(2));
        r.setText(Field::DESCRIZIONE_ARTICOLO, f[3]);
        r.setText(Field::CODICE_BARRE, f[1]);
        measure(r, f[6]);
        r.setNumber(Field::COMM_PESO_LORDO, parseDecimalText(f[5], m_rs));
        prices(r, f, currency);
        r.setNull(Field::COMM_UNITA_CALCOLO);
        r.setTimestamp(Field::DATA_CREAZIONE, QDateTime::currentMSecsSinceEpoch());
        r.setText(Field::PATH_RELATIVA, f[13]);
        categories(out, f);
        calculation(r, f);
        frame(r, f);
        r.setText(Field::ITEMSORT, CSVFieldAsText(29, f, QString()));
        r.setText(Field::FILE_PATH_VIDEO, CSVFieldAsText(23, f, QString()));
        defaults(r);
        r.squeeze();
        return out;
    }

    /// The category ids of a mapped row, given in file order.
    static void assignCategoryIds(MappedRow& m, CategoryDictionaries& dict) {
        const auto name = [&](const QString& aside, Field description) {
            return aside.isNull() ? m.row.textView(description).toString() : aside;
        };
        setId(m.row, Field::ID_ANB_ART_FAMIGL,
              lookupCategoryId(dict.famiglie, dict.idFamiglia, name(m.famiglia, Field::DESCRIZIONE_FAMIGLIA)));
        setId(m.row, Field::ID_ANB_ART_GRUPPI,
              lookupCategoryId(dict.gruppi, dict.idGruppo, name(m.gruppo, Field::DESCRIZIONE_GRUPPO)));
        setId(m.row, Field::ID_ANB_ART_SOT_GRU,
              lookupCategoryId(dict.sottogruppi, dict.idSottogruppo, name(m.sottogruppo, Field::DESCRIZIONE_SOTTOGRUPPO)));
    }

private:
    /// The metal id and description are the first word of the field, the fineness its second.
    void metal(ModelRow& r, const QString& field) const {
        r.setNull(Field::ID_ANB_ART_METALLI);
        r.setNumber(Field::TITOLO, 0);
        r.setNull(Field::DESCRIZIONE_METALLO);
        if (field.isEmpty()) return;
        const QStringList w = wordsOf(field);
        r.setText(Field::ID_ANB_ART_METALLI, w[0]);
        r.setText(Field::DESCRIZIONE_METALLO, w[0]);
        if (w.size() > 1) r.setNumber(Field::TITOLO, parseTitleFineness(w[1], m_rs));
    }

    static int lcid(const QString& field, int rowNumber) {
        int value = 0;
        if (!parseCsvLcid(field, &value))
            throw CsvRowError(rowMessage(QT_TRANSLATE_NOOP("brevant::CsvModelLoader",
                                                           "Row %1 (row %2 in a spreadsheet): the LCID \"%3\" is not a whole number."),
                                         rowNumber)
                                  .arg(field));
        return value;
    }

    /// The unit of measure is the first word, upper case; the base measure the second.
    void measure(ModelRow& r, const QString& field) const {
        r.setNull(Field::COMM_ID_ANB_UNITA_MIS);
        r.setNumber(Field::COMM_MISURA_BASE, 0);
        if (field.isEmpty()) return;
        const QStringList w = wordsOf(field);
        r.setText(Field::COMM_ID_ANB_UNITA_MIS, w[0].toUpper());
        double v = 0;
        if (w.size() > 1 && m_rs.toDouble(w[1], &v)) r.setNumber(Field::COMM_MISURA_BASE, v);
    }

    /// The three prices; the currency of price 1 is also the model's and the load's.
    void prices(ModelRow& r, const QStringList& f, std::optional<QString>& currency) const {
        r.setNumber(Field::COMM_PREZZO_1, 0);
        r.setNull(Field::COMM_ID_ANB_MONETE);
        if (!f[7].isEmpty()) {
            const PriceCurrency p = parsePriceCurrency(f[7], m_rs);
            currency = p.currency;
            r.setNumber(Field::COMM_PREZZO_1, p.value);
            r.setText(Field::COMM_ID_ANB_MONETE, p.currency);
            setCurrency(r, Field::ID_ANB_MONETE_1, Field::SIMBOLO_1, p.currency);
        }
        price(r, f[8], Field::COMM_PREZZO_2, Field::ID_ANB_MONETE_2, Field::SIMBOLO_2);
        price(r, f[9], Field::COMM_PREZZO_3, Field::ID_ANB_MONETE_3, Field::SIMBOLO_3);
    }

    static void categories(MappedRow& out, const QStringList& f) {
        ModelRow& r = out.row;
        const QString famiglia = trimLeftBlanks(f[14]);
        const QString gruppo = trimLeftBlanks(f[15]);
        const QString sottogruppo = trimLeftBlanks(f[16]);
        // Rows are often mapped on another thread than the one that stores them: what
        // the row keeps travels with it, and only the rare longer name is kept aside.
        if (famiglia.size() > kCategoryNameSize) out.famiglia = famiglia;
        if (gruppo.size() > kCategoryNameSize) out.gruppo = gruppo;
        if (sottogruppo.size() > kCategoryNameSize) out.sottogruppo = sottogruppo;
        r.setNull(Field::ID_ANB_ART_ATTRIB1);
        r.setNull(Field::ID_ANB_ART_ATTRIB2);

        r.setText(Field::DESCRIZIONE_FAMIGLIA, famiglia);
        r.setText(Field::DESCRIZIONE_GRUPPO, gruppo);
        r.setText(Field::DESCRIZIONE_SOTTOGRUPPO, sottogruppo);
        r.setText(Field::DESCRIZIONE_ATTRIBUTO1, trimLeftBlanks(f[20]));
        r.setNull(Field::DESCRIZIONE_ATTRIBUTO2);
    }

    /// The coefficients and calculation units of the prices and the cost.
    void calculation(ModelRow& r, const QStringList& f) const {
        r.setNumber(Field::COEFF_DI_CALO_1, CSVFieldAsFloat(21, f, 0, m_rs));
        r.setNumber(Field::COEFF_DI_CALO_2, CSVFieldAsFloat(22, f, 0, m_rs));
        r.setNumber(Field::COEFF_DI_CALO_3, CSVFieldAsFloat(23, f, 0, m_rs));
        r.setText(Field::UNITA_CALCOLO_MANIF_1, CSVFieldAsText(24, f, QString()).toUpper());
        r.setText(Field::UNITA_CALCOLO_MANIF_2, CSVFieldAsText(25, f, QString()).toUpper());
        r.setText(Field::UNITA_CALCOLO_MANIF_3, CSVFieldAsText(26, f, QString()).toUpper());

        r.setNumber(Field::COSTO, 0);
        if (f.size() > 28) {
            if (!f[27].isEmpty()) {
                const PriceCurrency p = parsePriceCurrency(f[27], m_rs);
                r.setNumber(Field::COSTO, p.value);
                setCurrency(r, Field::ID_ANB_MONETE_C, Field::SIMBOLO_C, p.currency);
            }
            r.setText(Field::UNITA_CALCOLO_MANIF_C, f[28].toUpper());
        } else {
            // Without a calculation unit of its own a cost is not trusted, even when
            // field 27 was there.
            r.setNumber(Field::COSTO, 0);
            r.setText(Field::ID_ANB_MONETE_C, QStringLiteral("EUR"));
            r.setText(Field::SIMBOLO_C, currencySymbolOf(QStringLiteral("EUR")));
        }
    }

    void frame(ModelRow& r, const QStringList& f) const {
        r.setNull(Field::ID_IMB_CORNICI);
        r.setText(Field::DESCRIZIONE_CORNICE, f[10]);
        r.setNumber(Field::LARGHEZZA_PIXEL, 0);
        r.setNumber(Field::ALTEZZA_PIXEL, 0);
        r.setNumber(Field::RISOLUZIONE, 0);
        r.setNumber(Field::LARGHEZZA, CSVFieldAsFloat(11, f, 0, m_rs));
        r.setNumber(Field::ALTEZZA, CSVFieldAsFloat(12, f, 0, m_rs));
    }

    /// Blank calculation units are "P", an empty barcode "0".
    static void defaults(ModelRow& r) {
        for (Field u : {Field::UNITA_CALCOLO_MANIF_1, Field::UNITA_CALCOLO_MANIF_2,
                        Field::UNITA_CALCOLO_MANIF_3, Field::UNITA_CALCOLO_MANIF_C})
            if (trimBlanks(r.textView(u)).isEmpty()) r.setText(u, QStringLiteral("P"));
        if (r.textView(Field::CODICE_BARRE).isEmpty()) r.setText(Field::CODICE_BARRE, QStringLiteral("0"));
    }

    void price(ModelRow& r, const QString& text, Field value, Field id, Field symbol) const {
        r.setNumber(value, 0);
        if (text.isEmpty()) return;
        const PriceCurrency p = parsePriceCurrency(text, m_rs);
        r.setNumber(value, p.value);
        setCurrency(r, id, symbol, p.currency);
    }

    static void setId(ModelRow& r, Field f, const QString& id) {
        if (id.isNull()) r.setNull(f); else r.setText(f, id);
    }

    const RegionalSettings& m_rs;
};

// A large file's rows are split and mapped on this many threads, in chunks of rows, while
// the window's thread stores them in file order; below CsvLoadOptions::parallelFromRows
// a thread costs more than it saves.
constexpr int kMappingThreads = 2;

MappedRow mapRow(const RowMapper& mapper, const ModelFileLines& file, QStringView line, int row, QStringList& fields,
                 bool trimFields) {
    std::optional<QString> currency;
    MappedRow m;
    try {
        file.split(line, fields);
        if (trimFields)
            for (QString& field : fields) {
                const QStringView t = trimBlanks(field);
                if (t.size() != field.size()) field = t.toString();
            }
        m = mapper.map(fields, row, currency);
    } catch (...) {
        m.error = std::current_exception();
    }
    m.currency = std::move(currency);
    return m;
}

/// Maps rows 1 .. lines.size() - 1 on `threads` threads and hands each mapped row, in
/// file order, to store on this thread, until store returns false. Returns whether every
/// row was stored. Keeps the window drawing while it waits for a chunk.
template <typename Store>
bool mapInParallel(const ModelFileLines& file, const CsvLoadOptions& options, int threads, Feedback& feedback,
                   Store store) {
    const TextLines& lines = file.lines();
    const int rows = int(lines.size()) - 1;
    const int chunkRows = std::max(1, options.chunkRows);
    const int chunks = (rows + chunkRows - 1) / chunkRows;
    struct Chunk {
        std::vector<MappedRow> rows;
        bool ready = false;
    };
    std::vector<Chunk> done(static_cast<size_t>(chunks));
    std::mutex mutex;
    std::condition_variable readyChanged;
    std::atomic<int> firstFailedRow{std::numeric_limits<int>::max()};
    std::atomic<bool> stop{false};

    auto work = [&](int first) {
        const RowMapper mapper(options.regional);
        QStringList fields;
        QString scratch;
        QString lastCurrency; // shared by the rows that name the same one
        for (int c = first; c < chunks; c += threads) {
            std::vector<MappedRow> mapped;
            const int begin = 1 + c * chunkRows;
            const int end = std::min(rows, begin + chunkRows - 1);
            // Rows after one that stops the load are never stored.
            if (!stop.load() && begin <= firstFailedRow.load()) {
                mapped.reserve(size_t(end - begin + 1));
                for (int row = begin; row <= end; ++row) {
                    mapped.push_back(mapRow(mapper, file, lines.line(row, scratch), row, fields, options.trimFields));
                    std::optional<QString>& currency = mapped.back().currency;
                    if (currency && *currency == lastCurrency) *currency = lastCurrency;
                    else if (currency) lastCurrency = *currency;
                    if (mapped.back().error) {
                        int seen = firstFailedRow.load();
                        while (row < seen && !firstFailedRow.compare_exchange_weak(seen, row)) {
                        }
                        break;
                    }
                }
            }
            {
                const std::lock_guard<std::mutex> lock(mutex);
                done[size_t(c)].rows = std::move(mapped);
                done[size_t(c)].ready = true;
            }
            readyChanged.notify_all();
        }
    };
    std::vector<std::jthread> workers;
    // Declared after the workers, so it is done first however this function is left:
    // the workers then stop at their next chunk and are joined.
    struct StopWorkers {
        std::atomic<bool>& stop;
        ~StopWorkers() { stop.store(true); }
    } stopWorkers{stop};
    for (int t = 0; t < threads; ++t) workers.emplace_back(work, t);

    for (int c = 0; c < chunks; ++c) {
        std::vector<MappedRow> mapped;
        {
            std::unique_lock<std::mutex> lock(mutex);
            waitKeepingAlive(lock, readyChanged, [&] { return done[size_t(c)].ready; }, [&] { feedback.keepAlive(); });
            mapped = std::move(done[size_t(c)].rows);
        }
        const int begin = 1 + c * chunkRows;
        for (size_t i = 0; i < mapped.size(); ++i)
            if (!store(std::move(mapped[i]), begin + int(i))) return false;
    }
    return true;
}

} // namespace

bool parseCsvLcid(const QString& text, int* value) {
    const QStringView t = trimBlanks(text);
    if (t.isEmpty()) return false;
    qsizetype i = (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-')) ? 1 : 0;
    if (i == t.size() || t.size() - i > 10) return false;
    for (qsizetype k = i; k < t.size(); ++k)
        if (t[k] < QLatin1Char('0') || t[k] > QLatin1Char('9')) return false;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok || v < INT32_MIN || v > INT32_MAX) return false;
    *value = int(v);
    return true;
}

double CSVFieldAsFloat(int index, const QStringList& fields, double def, const RegionalSettings& rs) {
    if (index < 0 || index >= fields.size()) return def;
    double v = 0;
    return rs.toDouble(fields[index], &v) ? v : def;
}

QString CSVFieldAsText(int index, const QStringList& fields, const QString& def) {
    if (index < 0 || index >= fields.size()) return def;
    return fields[index];
}

CsvModelLoader::CsvModelLoader(ModelTable& table, Feedback& feedback, PlatformUi& ui)
    : m_table(table), m_feedback(feedback), m_ui(ui) {}

CsvLoadResult CsvModelLoader::load(const QString& fileName, const CsvLoadOptions& options) {
    CsvLoadResult result;

    // The clean-up runs however the load ends: status line cleared, display resumed.
    struct CleanUp {
        ModelTable& table;
        Feedback& feedback;
        ~CleanUp() {
            feedback.setStatusText(QString());
            table.endUpdate();
        }
    };
    m_table.beginUpdate();
    CleanUp cleanUp{m_table, m_feedback};
    m_feedback.setStatusText(tx(QT_TRANSLATE_NOOP("brevant::CsvModelLoader", "Loading Data")));

    m_table.setReadOnly(false);
    m_table.lcidList().clear();
    m_table.triples().clear();

    std::optional<ModelFileLines> read;
    try {
        // Reading and cutting a file of some MB into lines takes long enough to be seen,
        // and reading a spreadsheet's sheet longer.
        const TextDecoding decoding = options.utf8Encoding ? TextDecoding::Utf8 : TextDecoding::DetectBom;
        runKeepingAlive(m_feedback, [&] { read.emplace(ModelFileLines::read(fileName, decoding, options.regional)); });
    } catch (const UserError& e) {
        result.errorText = e.message();
        m_ui.error(modelFileReadError(e));
        return result;
    }
    ModelFileLines& file = *read;
    TextLines& lines = file.lines();

    if (lines.empty() || !lines.line(0).contains(QLatin1String("MODEL"))) {
        m_feedback.writeLog(tx(QT_TRANSLATE_NOOP("brevant::CsvModelLoader", "Incorrect CSV File")) + QLatin1Char('\n') +
                                tx(QT_TRANSLATE_NOOP("brevant::CsvModelLoader",
                                                     "The first line of the file must hold the column names, beginning "
                                                     "with MODEL. The program closes now: correct the file, or choose "
                                                     "another, and start the program again.")),
                            true, true, true);
        return result;   // reached only when the halt did not end the program
    }

    // Which separators the numbers are read with, and whose they are, once: a load from
    // the window is repeated at every entry of the selection page.
    const QString separators = options.regional.origin.isEmpty() ? QString() : options.regional.describe();
    if (!separators.isEmpty() && separators != m_separatorsLogged) {
        m_feedback.logLine(separators);
        m_separatorsLogged = separators;
    }
    if (const QString note = file.readingNote(fileName); !note.isEmpty()) m_feedback.logLine(note);
    if (lines.ansiLineCount() > 0)
        m_feedback.logLine(QStringLiteral("%1 lines of \"%2\" are not valid UTF-8 and were read as Windows-1252")
                               .arg(lines.ansiLineCount())
                               .arg(fileName));

    m_table.clear();
    m_dictionaries.reset();

    const int rows = int(lines.size()) - 1;
    m_table.reserve(rows);
    RowProgress progress(m_feedback, rows);

    // Row by row in file order: the category ids, the load's currency and the table.
    // false when the row stops the load.
    auto store = [&](MappedRow&& m, int row) {
        if (m.currency) result.currency = m.currency;
        try {
            if (m.error) std::rethrow_exception(m.error);
            RowMapper::assignCategoryIds(m, m_dictionaries);
            m_table.append(std::move(m.row));
        } catch (const CsvRowError& e) {
            result.errorText = e.message();
        } catch (const RequiredFieldError& e) {
            // Named as the file names it: the column the value comes from.
            result.errorText =
                e.field == QLatin1String("ARTICOLO")
                    ? rowMessage(QT_TRANSLATE_NOOP("brevant::CsvModelLoader",
                                                   "Row %1 (row %2 in a spreadsheet) has no model code (column MODEL)."),
                                 row)
                : e.field == QLatin1String("ID_ANB_ART_METALLI")
                    ? rowMessage(QT_TRANSLATE_NOOP("brevant::CsvModelLoader",
                                                   "Row %1 (row %2 in a spreadsheet) has no metal code (the first word "
                                                   "of DESCRIPTION_SPEC)."),
                                 row)
                    : rowMessage(QT_TRANSLATE_NOOP("brevant::CsvModelLoader",
                                                   "Row %1 (row %2 in a spreadsheet): the field %3 must have a value."),
                                 row)
                          .arg(e.field);
        }
        if (!result.errorText.isEmpty()) return false;
        ++result.rowsStored;
        return true;
    };

    bool whole = true;
    const int threads = options.threads > 0 ? options.threads : std::min(kMappingThreads, QThread::idealThreadCount());
    if (options.debug || rows < options.parallelFromRows || threads < 2) {
        const RowMapper mapper(options.regional);
        QStringList fields;
        for (int row = 1; row <= rows && whole; ++row) {
            const QStringView line = lines.line(row);
            progress.report(row);
            if (options.debug) {
                QString raw = QStringLiteral("==>");
                raw.append(file.display(line)).append(QStringLiteral("<=="));
                m_feedback.writeLog(raw, false, false, true);
            }
            whole = store(mapRow(mapper, file, line, row, fields, options.trimFields), row);
            if (whole && options.debug)
                m_feedback.writeLog(QString::number(row) + QStringLiteral(" - ") + fields[0], false, false, true);
        }
    } else {
        whole = mapInParallel(file, options, threads, m_feedback, [&](MappedRow&& m, int row) {
            progress.report(row);
            return store(std::move(m), row);
        });
    }
    if (!whole) {
        m_ui.error(result.errorText + QLatin1Char('\n') +
                   tx(QT_TRANSLATE_NOOP("brevant::CsvModelLoader",
                                        "The load stopped at this row. Mend the row in the file (Validate, on the "
                                        "page of a CSV file, lists every row to mend) and load it again.")));
        return result;
    }

    m_table.setReadOnly(true);
    m_table.sortByModelKey();
    if (!m_table.lcidList().isEmpty()) result.activeLanguageLcid = m_table.lcidList().first().toInt();
    result.completed = true;
    return result;
}

} // namespace brevant
