// The CSV model loader: the row mapping on one fixture file, the header check, rows
// that stop the load, the debug lines, the encodings and bad input.
#include "sources/CsvFormat.h"
#include "sources/CsvModelLoader.h"
#include "sources/ModelTable.h"
#include "support/Fakes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brevant;
using brevant::test::RecordingFeedback;
using brevant::test::ScriptedPlatformUi;

namespace {

// The section sign joins the three category ids in CHIAVE_CATEGORIA, as in 1§1§1 below. A missing
// id leaves its place empty, as in 2§2§ or 3§§.
const QString kSection(QChar(0x00A7));
// The euro sign, which the cases expect as the symbol stored beside the EUR currency code.
const QString kEuro(QChar(0x20AC));

// BREVANT_TEST_DATA_DIR must expand to a string literal, since it is pasted next to another
// literal.
QString fixture(const char* name) { return QStringLiteral(BREVANT_TEST_DATA_DIR "/csv/") + QLatin1String(name); }

QString header() { return QString::fromLatin1(kExpectedCsvHeader); }

/// A data row with the given number of fields; the key fields are filled.
QString dataRow(int fields, const QString& model = QStringLiteral("M1"), const QString& lcid = QStringLiteral("1040")) {
    QStringList f(fields);
    f[0] = model;
    // The size checks let the same helper build the short rows that trigger field-count errors.
    // Index 2 is the LCID, and index 4 is the metal text, whose first word the loader takes as the
    // metal code.
    if (fields > 2) f[2] = lcid;
    if (fields > 4) f[4] = QStringLiteral("AU 750");
    return f.join(QLatin1Char(','));
}

// Each load() builds a new loader on the same table, so a second load in one test runs over what
// the first stored. The category dictionaries are copied out because the loader is destroyed when
// load() returns.
class CsvModelLoaderTest : public ::testing::Test {
protected:
    // The dictionaries must be read here, while the loader still exists.
    CsvLoadResult load(const QString& path, CsvLoadOptions options = comma()) {
        CsvModelLoader loader(table, feedback, ui);
        CsvLoadResult r = loader.load(path, options);
        dictionaries = loader.dictionaries();
        return r;
    }
    // Regional settings under which 1,5 reads as 1.5, as the helper test at the end shows.
    static CsvLoadOptions comma() {
        CsvLoadOptions o;
        o.regional = RegionalSettings::comma();
        return o;
    }
    // Raw bytes are written, so each test chooses its own encoding and line ends. The file is
    // closed before the path reaches the caller.
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("in.csv")) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Lines are joined with CRLF, and no line ending follows the last line.
    QString writeLines(const QStringList& lines) { return write(lines.join(QStringLiteral("\r\n")).toUtf8()); }
    /// The stored model whose ITEMSORT, else ARTICOLO, is tag.
    const ModelRow& byCode(const QString& articolo, int nth = 0) {
        for (int i = 0; i < table.rowCount(); ++i)
            if (table.row(i).text(Field::ARTICOLO) == articolo && nth-- == 0) return table.row(i);
        ADD_FAILURE() << "no model " << articolo.toStdString();
        // Static so the returned reference stays valid after the call.
        static ModelRow none;
        return none;
    }

    QTemporaryDir dir;
    ModelTable table;
    RecordingFeedback feedback;
    ScriptedPlatformUi ui;
    CategoryDictionaries dictionaries;
};

// One expected field of one stored row. The row is picked by its model code and its place among
// the rows sharing that code.
struct Expect {
    const char* model;
    int nth;
    Field field;
    QString value;   // as ModelRow::text gives it; a null QString means the field is null
};

// The fixture holds five rows of differing lengths. Every mapped column of each row is checked,
// and loading the file must open no box.
TEST_F(CsvModelLoaderTest, MapsEveryColumnOfTheFixture) {
    const CsvLoadResult r = load(fixture("models.csv"));
    ASSERT_TRUE(r.completed) << r.errorText.toStdString();
    ASSERT_EQ(table.rowCount(), 5);
    EXPECT_TRUE(ui.calls.isEmpty()) << ui.calls.join(QLatin1Char('|')).toStdString();

    const QString S = kSection;
    // A null QString expects a null field, while "" expects a field set to empty text. For
    // example, BR300's ITEMSORT is empty but not null.
    const Expect cases[] = {
        // 30 fields
        {"ZR100", 0, Field::CODICE_BARRE, "8001234567890"},
        {"ZR100", 0, Field::LCID, "1040"},
        {"ZR100", 0, Field::DESCRIZIONE_ARTICOLO, "Anello, oro giallo"},
        {"ZR100", 0, Field::ID_ANB_ART_METALLI, "AU"},
        {"ZR100", 0, Field::DESCRIZIONE_METALLO, "AU"},
        {"ZR100", 0, Field::TITOLO, "750"},
        {"ZR100", 0, Field::COMM_PESO_LORDO, "3.5"},
        {"ZR100", 0, Field::COMM_ID_ANB_UNITA_MIS, "G"},
        {"ZR100", 0, Field::COMM_MISURA_BASE, "12"},
        {"ZR100", 0, Field::COMM_PREZZO_1, "12.5"},
        {"ZR100", 0, Field::COMM_ID_ANB_MONETE, "EUR"},
        {"ZR100", 0, Field::ID_ANB_MONETE_1, "EUR"},
        {"ZR100", 0, Field::SIMBOLO_1, kEuro},
        {"ZR100", 0, Field::COMM_PREZZO_2, "20"},
        {"ZR100", 0, Field::ID_ANB_MONETE_2, "USD"},
        {"ZR100", 0, Field::SIMBOLO_2, "$"},
        {"ZR100", 0, Field::COMM_PREZZO_3, "7"},
        {"ZR100", 0, Field::ID_ANB_MONETE_3, "GBP"},
        {"ZR100", 0, Field::SIMBOLO_3, QString(QChar(0x00A3))},
        {"ZR100", 0, Field::COMM_UNITA_CALCOLO, QString()},
        {"ZR100", 0, Field::DESCRIZIONE_CORNICE, "Cornice A"},
        {"ZR100", 0, Field::ID_IMB_CORNICI, QString()},
        {"ZR100", 0, Field::LARGHEZZA, "10.5"},
        {"ZR100", 0, Field::ALTEZZA, "20.25"},
        {"ZR100", 0, Field::PATH_RELATIVA, "foto\\zr100.jpg"},
        {"ZR100", 0, Field::ID_ANB_ART_FAMIGL, "1"},
        {"ZR100", 0, Field::ID_ANB_ART_GRUPPI, "1"},
        {"ZR100", 0, Field::ID_ANB_ART_SOT_GRU, "1"},
        {"ZR100", 0, Field::DESCRIZIONE_FAMIGLIA, "Anelli"},
        {"ZR100", 0, Field::DESCRIZIONE_GRUPPO, "Rings"},
        {"ZR100", 0, Field::DESCRIZIONE_SOTTOGRUPPO, "Fedi"},
        {"ZR100", 0, Field::CHIAVE_CATEGORIA, "1" + S + "1" + S + "1"},
        {"ZR100", 0, Field::ID_ANB_ART_COLORI, "RO"},
        {"ZR100", 0, Field::DESCRIZIONE_ATTRIBUTO1, "Tag1"},
        {"ZR100", 0, Field::ID_ANB_ART_ATTRIB1, QString()},
        {"ZR100", 0, Field::DESCRIZIONE_ATTRIBUTO2, QString()},
        {"ZR100", 0, Field::COEFF_DI_CALO_1, "1.5"},
        {"ZR100", 0, Field::COEFF_DI_CALO_2, "2"},
        {"ZR100", 0, Field::COEFF_DI_CALO_3, "0"},
        {"ZR100", 0, Field::COEFF_DI_CALO_C, QString()},
        {"ZR100", 0, Field::FILE_PATH_VIDEO, "video/zr100.mp4"},
        {"ZR100", 0, Field::UNITA_CALCOLO_MANIF_1, "KG"},
        {"ZR100", 0, Field::UNITA_CALCOLO_MANIF_2, "P"},
        {"ZR100", 0, Field::UNITA_CALCOLO_MANIF_3, "G"},
        {"ZR100", 0, Field::COSTO, "10.5"},
        {"ZR100", 0, Field::ID_ANB_MONETE_C, "EUR"},
        {"ZR100", 0, Field::SIMBOLO_C, kEuro},
        {"ZR100", 0, Field::UNITA_CALCOLO_MANIF_C, "KG"},
        {"ZR100", 0, Field::ITEMSORT, "0005"},
        {"ZR100", 0, Field::LARGHEZZA_PIXEL, "0"},
        {"ZR100", 0, Field::ANIMAZIONE, QString()},
        // Same key, second in the file: both are kept. Empty cost with its unit column.
        {"ZR100", 1, Field::ITEMSORT, "0001"},
        {"ZR100", 1, Field::ID_ANB_ART_COLORI, "Ro"},
        {"ZR100", 1, Field::TITOLO, "750"},
        {"ZR100", 1, Field::COSTO, "0"},
        {"ZR100", 1, Field::ID_ANB_MONETE_C, QString()},
        {"ZR100", 1, Field::SIMBOLO_C, QString()},
        {"ZR100", 1, Field::UNITA_CALCOLO_MANIF_C, "P"},
        {"ZR100", 1, Field::ID_ANB_MONETE_2, QString()},
        {"ZR100", 1, Field::COMM_PREZZO_2, "0"},
        // 28 fields: the cost of field 27 is dropped for want of field 28.
        {"BR300", 0, Field::TITOLO, "18"},
        {"BR300", 0, Field::COMM_ID_ANB_UNITA_MIS, "G"},
        {"BR300", 0, Field::COMM_MISURA_BASE, "2"},
        {"BR300", 0, Field::COMM_PESO_LORDO, "0"},
        {"BR300", 0, Field::COMM_PREZZO_1, "5"},
        {"BR300", 0, Field::COMM_ID_ANB_MONETE, "EUR"},
        {"BR300", 0, Field::ID_ANB_MONETE_1, "EUR"},
        {"BR300", 0, Field::SIMBOLO_1, kEuro},
        {"BR300", 0, Field::COEFF_DI_CALO_1, "0.5"},
        {"BR300", 0, Field::COSTO, "0"},
        {"BR300", 0, Field::ID_ANB_MONETE_C, "EUR"},
        {"BR300", 0, Field::SIMBOLO_C, kEuro},
        {"BR300", 0, Field::UNITA_CALCOLO_MANIF_C, "P"},
        {"BR300", 0, Field::ITEMSORT, ""},
        {"BR300", 0, Field::ID_ANB_ART_FAMIGL, "2"},
        {"BR300", 0, Field::ID_ANB_ART_GRUPPI, "2"},
        {"BR300", 0, Field::ID_ANB_ART_SOT_GRU, QString()},
        {"BR300", 0, Field::CHIAVE_CATEGORIA, "2" + S + "2" + S},
        {"BR300", 0, Field::ID_ANB_ART_COLORI, " "},
        // No blank in the metal text; Lire keeps its name as symbol.
        {"OR750", 0, Field::ID_ANB_ART_METALLI, "OR"},
        {"OR750", 0, Field::DESCRIZIONE_METALLO, "ORO750"},
        {"OR750", 0, Field::TITOLO, "0"},
        {"OR750", 0, Field::COMM_PREZZO_1, "1234.5"},
        {"OR750", 0, Field::ID_ANB_MONETE_1, "Lir"},
        {"OR750", 0, Field::COMM_ID_ANB_MONETE, "Lir"},
        {"OR750", 0, Field::SIMBOLO_1, "Lire"},
        {"OR750", 0, Field::DESCRIZIONE_ARTICOLO, "Catena d'oro"},
        {"OR750", 0, Field::ID_ANB_ART_FAMIGL, "3"},
        {"OR750", 0, Field::ID_ANB_ART_GRUPPI, "1"},
        {"OR750", 0, Field::UNITA_CALCOLO_MANIF_C, "P"},
        // 21 fields, empty barcode, apostrophes.
        {"ab200", 0, Field::CODICE_BARRE, "0"},
        {"ab200", 0, Field::DESCRIZIONE_ARTICOLO, "L'anello"},
        {"ab200", 0, Field::DESCRIZIONE_FAMIGLIA, "L'oro"},
        {"ab200", 0, Field::ID_ANB_ART_FAMIGL, "3"},
        {"ab200", 0, Field::ID_ANB_ART_GRUPPI, QString()},
        {"ab200", 0, Field::CHIAVE_CATEGORIA, "3" + S + S},
        {"ab200", 0, Field::TITOLO, "750"},
        {"ab200", 0, Field::COMM_PESO_LORDO, "3.5"},
        {"ab200", 0, Field::COMM_PREZZO_1, "0"},
        {"ab200", 0, Field::ID_ANB_MONETE_1, QString()},
        {"ab200", 0, Field::COEFF_DI_CALO_1, "0"},
        {"ab200", 0, Field::COEFF_DI_CALO_3, "0"},
        {"ab200", 0, Field::UNITA_CALCOLO_MANIF_1, "P"},
        {"ab200", 0, Field::UNITA_CALCOLO_MANIF_3, "P"},
        {"ab200", 0, Field::COSTO, "0"},
        {"ab200", 0, Field::ID_ANB_MONETE_C, "EUR"},
        {"ab200", 0, Field::SIMBOLO_C, kEuro},
        {"ab200", 0, Field::UNITA_CALCOLO_MANIF_C, "P"},
        {"ab200", 0, Field::ITEMSORT, ""},
        {"ab200", 0, Field::FILE_PATH_VIDEO, ""},
        {"ab200", 0, Field::ID_ANB_ART_COLORI, " "},
    };
    for (const auto& c : cases) {
        const ModelRow& row = byCode(QString::fromLatin1(c.model), c.nth);
        const char* name = fieldDef(c.field).name;
        // Nullness is checked on its own line because a null and an empty QString compare equal,
        // so the text check alone could not tell them apart.
        EXPECT_EQ(row.isNull(c.field), c.value.isNull()) << c.model << "#" << c.nth << " " << name;
        EXPECT_EQ(row.text(c.field), c.value) << c.model << "#" << c.nth << " " << name;
    }
    // DATA_CREAZIONE holds the time of the load, so only its validity can be checked.
    EXPECT_TRUE(byCode(QStringLiteral("ab200")).dateTime(Field::DATA_CREAZIONE).isValid());
}

// After a complete load the rows are ordered by model code regardless of case, so ab200 comes
// before BR300. The two ZR100 rows keep their file order, 0005 then 0001. The currency is that of
// the last row with a price 1, and the table ends read-only.
TEST_F(CsvModelLoaderTest, LeavesTheTableSortedReadOnlyWithLanguagesAndCurrency) {
    const CsvLoadResult r = load(fixture("models.csv"));
    ASSERT_TRUE(r.completed);
    QStringList order;
    for (int i = 0; i < table.rowCount(); ++i) order << table.row(i).text(Field::ARTICOLO) + "/" + table.row(i).text(Field::ITEMSORT);
    EXPECT_EQ(order, (QStringList{"ab200/", "BR300/", "OR750/", "ZR100/0005", "ZR100/0001"}));
    EXPECT_TRUE(table.isReadOnly());
    EXPECT_EQ(table.lcidList(), (QStringList{"1040", "1033"}));
    EXPECT_EQ(r.activeLanguageLcid, 1040);
    ASSERT_TRUE(r.currency.has_value());
    EXPECT_EQ(*r.currency, QStringLiteral("Lire")) << "the last row with a price 1 decides";
    EXPECT_EQ(r.rowsStored, 5);

    // Families: Anelli, anelli, L'oro; groups: Rings, rings (shared across families).
    EXPECT_EQ(dictionaries.idFamiglia, 3);
    EXPECT_EQ(dictionaries.idGruppo, 2);
    EXPECT_EQ(dictionaries.idSottogruppo, 1);
    // The five rows use four distinct family, group and subgroup triples.
    EXPECT_EQ(table.triples().rows().size(), 4u);

    EXPECT_EQ(feedback.statusTexts, (QStringList{"Loading Data", ""}));
    // One progress text per data row, each counted against the five data rows. The status goes
    // back to empty after Loading Data.
    EXPECT_EQ(feedback.progress, (QStringList{"1/5", "2/5", "3/5", "4/5", "5/5"}));
    EXPECT_FALSE(table.isUpdating());
}

// The same fixture read with full-stop settings changes which price and width texts are numbers.
// The weight column still accepts either separator.
TEST_F(CsvModelLoaderTest, ReadsNumbersWithTheUsersSeparators) {
    CsvLoadOptions fullStop;
    fullStop.regional = RegionalSettings::fullStop();
    ASSERT_TRUE(load(fixture("models.csv"), fullStop).completed);
    const ModelRow& zr = byCode(QStringLiteral("ZR100"));
    EXPECT_EQ(zr.number(Field::COMM_PREZZO_1), 1250.0) << "the comma is a thousands separator here";
    EXPECT_EQ(zr.number(Field::LARGHEZZA), 0.0) << "10,5 is not a number here";
    EXPECT_EQ(zr.number(Field::COMM_PESO_LORDO), 3.5) << "the weight takes either separator";
}

TEST_F(CsvModelLoaderTest, ReadsFieldsSeparatedBySemicolonsOrTabs) {
    // The comma load is the reference. Each row is reduced to every field except the load time,
    // joined with |.
    ASSERT_TRUE(load(fixture("models.csv")).completed);
    QStringList expected;
    for (int i = 0; i < table.rowCount(); ++i) {
        QStringList fields;
        for (int f = 0; f < FieldCount; ++f)
            if (Field(f) != Field::DATA_CREAZIONE) fields << table.row(i).text(Field(f));
        expected << fields.join(QLatin1Char('|'));
    }
    QFile original(fixture("models.csv"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // Every comma outside quotes becomes the other separator; quoted fields stay as
    // they are, their commas with them.
    QByteArray bytes = original.readAll();
    // The flag flips on each quote mark, so a doubled quote flips it twice and leaves it as it
    // was.
    for (const char* separator : {";", "\t"}) {
        QByteArray other = bytes;
        bool quoted = false;
        for (char& c : other) {
            if (c == '"') quoted = !quoted;
            else if (c == ',' && !quoted) c = *separator;
        }
        // A fresh table and feedback for each separator keep the log lines of the two loads apart.
        RecordingFeedback fb;
        ModelTable t;
        CsvModelLoader loader(t, fb, ui);
        ASSERT_TRUE(loader.load(write(other), comma()).completed) << separator;
        QStringList got;
        for (int i = 0; i < t.rowCount(); ++i) {
            QStringList fields;
            for (int f = 0; f < FieldCount; ++f)
                if (Field(f) != Field::DATA_CREAZIONE) fields << t.row(i).text(Field(f));
            got << fields.join(QLatin1Char('|'));
        }
        EXPECT_EQ(got, expected) << separator;
        // Exactly one log line names the separator, and only for semicolons or tabs.
        EXPECT_EQ(fb.logLines.filter(QStringLiteral("are separated by")),
                  QStringList{QStringLiteral("The fields of \"%1\" are separated by %2")
                                  .arg(dir.filePath(QStringLiteral("in.csv")), *separator == ';' ? "semicolons" : "tabs")});
    }
    EXPECT_TRUE(feedback.logLines.filter(QStringLiteral("are separated by")).isEmpty()) << "nothing said of commas";
}

// The second file has two 21-field rows in language 1031. Nothing of the first load survives: not
// its rows, languages, currency or category ids.
TEST_F(CsvModelLoaderTest, ALoadReplacesEverythingOfThePreviousOne) {
    ASSERT_TRUE(load(fixture("models.csv")).completed);
    QStringList second = {header(), dataRow(21, QStringLiteral("X1"), QStringLiteral("1031"))};
    QStringList f = dataRow(21, QStringLiteral("X2"), QStringLiteral("1031")).split(QLatin1Char(','));
    f[14] = QStringLiteral("Bracciali");
    // Only X2 names a family, Bracciali, in field 14; the test expects its id to be 1.
    second << f.join(QLatin1Char(','));
    const CsvLoadResult r = load(writeLines(second));
    ASSERT_TRUE(r.completed);
    EXPECT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.lcidList(), QStringList{"1031"});
    EXPECT_EQ(r.activeLanguageLcid, 1031);
    EXPECT_FALSE(r.currency.has_value()) << "no row had a price 1";
    EXPECT_EQ(byCode(QStringLiteral("X2")).text(Field::ID_ANB_ART_FAMIGL), QStringLiteral("1")) << "ids start again at 1";
    EXPECT_EQ(table.triples().rows().size(), 2u);
}

// An empty file, a first line not starting with MODEL, and a lowercase header all stop the program
// after a single message.
TEST_F(CsvModelLoaderTest, AHeaderWithoutModelEndsTheProgram) {
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty file", QByteArray()},
        {"other first line", QByteArray("\"ARTICLE\",\"CODE\"\r\n") + dataRow(30).toUtf8()},
        {"lower case", QByteArray("model,barcode\r\n") + dataRow(30).toUtf8()},
    };
    for (const auto& [what, bytes] : cases) {
        RecordingFeedback fb;
        ModelTable t;
        // The pre-existing row is built in an immediately invoked lambda so it can be appended in
        // one expression. Its survival shows that the load neither clears nor adds to the table.
        t.append([] {
            ModelRow r;
            r.setText(Field::ARTICOLO, QStringLiteral("OLD"));
            r.setText(Field::ID_ANB_ART_METALLI, QStringLiteral("AU"));
            r.setNumber(Field::TITOLO, 1);
            r.setText(Field::ID_ANB_ART_COLORI, QStringLiteral("RO"));
            return r;
        }());
        CsvModelLoader loader(t, fb, ui);
        // The halt arrives as a ProgramHalted exception, which lets the checks below run
        // afterwards.
        EXPECT_THROW(loader.load(write(bytes), comma()), ProgramHalted) << what;
        // The text of the format, then what to do about it (the program closes).
        ASSERT_EQ(fb.shown.size(), 1) << what;
        EXPECT_TRUE(fb.shown[0].startsWith(QStringLiteral("Incorrect CSV File\nThe first line of the file must hold the column names")))
            << what << ": " << fb.shown[0].toStdString();
        EXPECT_TRUE(fb.logLines.isEmpty()) << what;
        // The table is also out of update mode, and the status text is cleared.
        EXPECT_EQ(t.rowCount(), 1) << what << ": nothing else of the load happens";
        EXPECT_FALSE(t.isUpdating()) << what;
        EXPECT_EQ(fb.statusTexts.last(), QString()) << what;
    }
}

// A row placed third among the data rows, with the message it must stop the load with.
struct StopCase {
    const char* what;
    QString badRow;
    const char* message;
};

// The file holds the header, Z1, A1, the bad row and then C1. Rows count from 1 after the header,
// and the spreadsheet number adds 1 for the header line, so the bad row is Row 3 (row 4). Z1 and
// A1 stay stored in file order. The table is left writable and unsorted. The last progress text is
// 3/4 because the stopping row was counted.
TEST_F(CsvModelLoaderTest, ABadRowStopsTheLoadAndKeepsTheRowsBefore) {
    // A 21-field row whose metal text, index 4, is emptied.
    QStringList noMetal = dataRow(21, QStringLiteral("NM")).split(QLatin1Char(','));
    noMetal[4].clear();
    const StopCase cases[] = {
        {"20 fields", dataRow(20), "Row 3 (row 4 in a spreadsheet) has 20 fields instead of at least 21."},
        {"blank line", QString(), "Row 3 (row 4 in a spreadsheet) has 1 fields instead of at least 21."},
        {"LCID with letters", dataRow(30, QStringLiteral("B"), QStringLiteral("10x")),
         "Row 3 (row 4 in a spreadsheet): the LCID \"10x\" is not a whole number."},
        {"empty LCID", dataRow(30, QStringLiteral("B"), QString()),
         "Row 3 (row 4 in a spreadsheet): the LCID \"\" is not a whole number."},
        {"decimal LCID", dataRow(30, QStringLiteral("B"), QStringLiteral("\"10,5\"")),
         "Row 3 (row 4 in a spreadsheet): the LCID \"10,5\" is not a whole number."},
        {"LCID beyond 32 bits", dataRow(30, QStringLiteral("B"), QStringLiteral("99999999999")),
         "Row 3 (row 4 in a spreadsheet): the LCID \"99999999999\" is not a whole number."},
        {"empty model code", dataRow(30, QString()), "Row 3 (row 4 in a spreadsheet) has no model code (column MODEL)."},
        {"no metal", noMetal.join(QLatin1Char(',')),
         "Row 3 (row 4 in a spreadsheet) has no metal code (the first word of DESCRIPTION_SPEC)."},
    };
    for (const auto& c : cases) {
        // Each case gets its own table, feedback and box recorder, so every count starts at zero.
        ModelTable t;
        RecordingFeedback fb;
        ScriptedPlatformUi boxes;
        CsvModelLoader loader(t, fb, boxes);
        const QString path = writeLines({header(), dataRow(30, QStringLiteral("Z1")), dataRow(21, QStringLiteral("A1")),
                                         c.badRow, dataRow(30, QStringLiteral("C1"))});
        const CsvLoadResult r = loader.load(path, comma());
        EXPECT_FALSE(r.completed) << c.what;
        EXPECT_EQ(r.errorText, QString::fromUtf8(c.message)) << c.what;
        // The box says what to do as well.
        ASSERT_EQ(boxes.calls.size(), 1) << c.what;
        // The box starts with the same message, followed by the line saying the load stopped at
        // this row.
        EXPECT_TRUE(boxes.calls[0].startsWith("error: " + QString::fromUtf8(c.message) + QStringLiteral("\nThe load stopped at this row.")))
            << c.what << ": " << boxes.calls[0].toStdString();
        ASSERT_EQ(t.rowCount(), 2) << c.what;
        EXPECT_EQ(t.row(0).text(Field::ARTICOLO), QStringLiteral("Z1")) << c.what << ": not sorted";
        EXPECT_FALSE(t.isReadOnly()) << c.what;
        EXPECT_FALSE(t.isUpdating()) << c.what;
        EXPECT_EQ(fb.statusTexts.last(), QString()) << c.what;
        EXPECT_EQ(fb.progress.last(), QStringLiteral("3/4")) << c.what;
    }
}

// With debug on, each data row logs its raw text between ==> and <==, then its row number and
// model code. No message box is shown.
TEST_F(CsvModelLoaderTest, WritesDebugLinesPerRow) {
    const QString row = dataRow(21, QStringLiteral("D1"));
    CsvLoadOptions o = comma();
    o.debug = true;
    ASSERT_TRUE(load(writeLines({header(), row}), o).completed);
    EXPECT_EQ(feedback.logLines, (QStringList{"==>" + row + "<==", "1 - D1"}));
    EXPECT_TRUE(feedback.shown.isEmpty());

    RecordingFeedback quiet;
    CsvModelLoader loader(table, quiet, ui);
    ASSERT_TRUE(loader.load(writeLines({header(), row}), comma()).completed);
    // The second load leaves debug off and writes no log line at all.
    EXPECT_TRUE(quiet.logLines.isEmpty());
}

// Without trimFields, the quotes keep the inner blanks of the model and ITEMSORT. The family name
// loses its leading blank even so, but keeps its trailing one.
TEST_F(CsvModelLoaderTest, TrimFieldsAlsoTrimsInsideQuotes) {
    QStringList f = dataRow(30, QStringLiteral("\" T1 \"")).split(QLatin1Char(','));
    f[14] = QStringLiteral("\" Anelli \"");
    f[29] = QStringLiteral("\" 7 \"");
    const QString path = writeLines({header(), f.join(QLatin1Char(','))});
    ASSERT_TRUE(load(path).completed);
    EXPECT_EQ(table.row(0).text(Field::ARTICOLO), QStringLiteral(" T1 "));
    // With trimFields, the blanks inside the quotes go as well.
    EXPECT_EQ(table.row(0).text(Field::DESCRIZIONE_FAMIGLIA), QStringLiteral("Anelli ")) << "leading blanks go anyway";
    EXPECT_EQ(table.row(0).text(Field::ITEMSORT), QStringLiteral(" 7 "));
    CsvLoadOptions o = comma();
    o.trimFields = true;
    ASSERT_TRUE(load(path, o).completed);
    EXPECT_EQ(table.row(0).text(Field::ARTICOLO), QStringLiteral("T1"));
    EXPECT_EQ(table.row(0).text(Field::DESCRIZIONE_FAMIGLIA), QStringLiteral("Anelli"));
    EXPECT_EQ(table.row(0).text(Field::ITEMSORT), QStringLiteral("7"));
}

TEST_F(CsvModelLoaderTest, ReadsTheEncodingTheSettingAsksFor) {
    // The description "Bracciale è €" written three ways; # stands for the euro sign,
    // which Windows-1252 writes as 80.
    QStringList f = dataRow(21).split(QLatin1Char(','));
    f[3] = QStringLiteral("Bracciale \u00E8 #");
    const QString text = header() + "\r\n" + f.join(QLatin1Char(','));
    // Latin-1 and Windows-1252 share the byte of è, so toLatin1 gives Windows-1252 bytes for this
    // text once the euro byte is patched in.
    QByteArray cp1252 = text.toLatin1();
    cp1252.replace('#', '\x80');
    QByteArray utf8 = text.toUtf8();
    // E2 82 AC is the euro sign in UTF-8.
    utf8.replace("#", "\xE2\x82\xAC");
    // EF BB BF is the UTF-8 byte order mark.
    const QByteArray withBom = QByteArray("\xEF\xBB\xBF") + utf8;
    const QString expected = QStringLiteral("Bracciale \u00E8 \u20AC");
    CsvLoadOptions ansi = comma();
    ansi.utf8Encoding = false;
    // A Windows-1252 file is read correctly whether or not the UTF-8 option is on. A UTF-8 byte
    // order mark makes the file UTF-8 even with the option off. Bytes after that mark that are not
    // valid UTF-8 become U+FFFD.
    struct Case {
        const char* what;
        QByteArray bytes;
        CsvLoadOptions options;
        QString description;
    } const cases[] = {
        {"UTF-8", utf8, comma(), expected},
        {"UTF-8 with BOM", withBom, comma(), expected},
        {"Windows-1252 with UTF-8 on", cp1252, comma(), expected},
        {"Windows-1252 after a UTF-8 BOM", QByteArray("\xEF\xBB\xBF") + cp1252, comma(),
         QStringLiteral("Bracciale \uFFFD \uFFFD")},
        {"Windows-1252 without UTF-8", cp1252, ansi, expected},
        {"UTF-8 BOM without UTF-8", withBom, ansi, expected},
    };
    // load() reuses the fixture's table, so every case must leave exactly one row.
    for (const auto& c : cases) {
        const CsvLoadResult r = load(write(c.bytes), c.options);
        ASSERT_TRUE(r.completed) << c.what << ": " << r.errorText.toStdString();
        ASSERT_EQ(table.rowCount(), 1) << c.what;
        EXPECT_EQ(table.row(0).text(Field::DESCRIZIONE_ARTICOLO), c.description) << c.what;
    }
}

// A Windows program saves the file in Windows-1252, where it differs from UTF-8 only
// on the lines with accented letters; a UTF-8 file may have one damaged line.
TEST_F(CsvModelLoaderTest, ReadsLinesThatAreNotUtf8AsWindows1252) {
    // Reads a whole file as bytes, here the fixture saved by Windows.
    const auto file = [](const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    };
    const auto row = [](const QString& model, const QString& description) {
        QStringList f = dataRow(21, model).split(QLatin1Char(','));
        f[3] = description;
        return f.join(QLatin1Char(','));
    };
    const QString e = QStringLiteral("\u00E8");
    // Three models with LF line ends, two of them with an accented letter, all in valid UTF-8.
    const QByteArray utf8 = (header() + "\n" + row("U1", "Bracciale " + e) + "\n" + row("U2", "Anello") + "\n" +
                             row("U3", "Perch" + e))
                                .toUtf8();
    QByteArray damaged = utf8;
    damaged.replace("Anello", "Anello \x80 \xC3(");   // a euro sign from Windows-1252 and a cut sequence
    struct Case {
        const char* what;
        QByteArray bytes;
        QStringList descriptions;   // of the models in file order
        // How many lines the loader must report as read in Windows-1252.
        int ansiLines;
    } const cases[] = {
        {"saved by Windows (fixture, CR LF)", file(fixture("models-windows-1252.csv")),
         {QStringLiteral("Novit\u00E0 anello"), QStringLiteral("Anello semplice"), QStringLiteral("Perch\u00E9 s\u00EC")}, 2},
        {"valid UTF-8 with an accented letter", utf8, {"Bracciale " + e, QStringLiteral("Anello"), "Perch" + e}, 0},
        {"UTF-8 with one damaged line", damaged,
         {"Bracciale " + e, QStringLiteral("Anello \u20AC \u00C3("), "Perch" + e}, 1},
    };
    for (const auto& c : cases) {
        RecordingFeedback fb;
        ModelTable t;
        CsvModelLoader loader(t, fb, ui);
        const QString path = write(c.bytes);
        const CsvLoadResult r = loader.load(path, comma());   // UTF8Encoding on, as by default
        ASSERT_TRUE(r.completed) << c.what << ": " << r.errorText.toStdString();
        QStringList got;
        // Descriptions are gathered in a fixed model order, not the table's sorted order; models
        // of the other cases are simply absent.
        for (const char* model : {"NV1", "NV2", "NV3", "U1", "U2", "U3"})
            for (int i = 0; i < t.rowCount(); ++i)
                if (t.row(i).text(Field::ARTICOLO) == QLatin1String(model)) got << t.row(i).text(Field::DESCRIZIONE_ARTICOLO);
        EXPECT_EQ(got, c.descriptions) << c.what;
        // Nothing is logged when every line is valid UTF-8; otherwise one line gives the count and
        // the path. In the damaged case only the U2 line fails, and that whole line is decoded as
        // Windows-1252. So 80 becomes € and C3 becomes Ã, while U1 and U3 stay UTF-8, which gives
        // a count of 1.
        const QStringList log = c.ansiLines == 0
            ? QStringList()
            : QStringList{QStringLiteral("%1 lines of \"%2\" are not valid UTF-8 and were read as Windows-1252")
                              .arg(c.ansiLines)
                              .arg(path)};
        EXPECT_EQ(fb.logLines, log) << c.what;
    }
    // The rest of a Windows row arrives too: the euro sign as currency, the accented
    // family and tag, and the numbers with their decimal commas.
    RecordingFeedback fb;
    ModelTable t;
    CsvModelLoader loader(t, fb, ui);
    // A separate load of the Windows fixture checks NV1's other fields. Its decimal commas are
    // read under the comma settings.
    ASSERT_TRUE(loader.load(write(file(fixture("models-windows-1252.csv"))), comma()).completed);
    const ModelRow* nv1 = nullptr;
    for (int i = 0; i < t.rowCount(); ++i)
        if (t.row(i).text(Field::ARTICOLO) == QLatin1String("NV1")) nv1 = &t.row(i);
    ASSERT_NE(nv1, nullptr);
    EXPECT_EQ(nv1->text(Field::DESCRIZIONE_FAMIGLIA), QStringLiteral("Novit\u00E0"));
    EXPECT_EQ(nv1->text(Field::DESCRIZIONE_ATTRIBUTO1), QStringLiteral("Pi\u00F9 venduti"));
    EXPECT_EQ(nv1->text(Field::DESCRIZIONE_CORNICE), QStringLiteral("Cornice d'oro"));
    EXPECT_EQ(nv1->text(Field::ID_ANB_MONETE_1), kEuro);
    EXPECT_EQ(nv1->text(Field::SIMBOLO_1), kEuro);
    EXPECT_EQ(nv1->number(Field::COMM_PREZZO_1), 1234.5);
    EXPECT_EQ(nv1->number(Field::COMM_PESO_LORDO), 3.5);
    EXPECT_EQ(nv1->number(Field::LARGHEZZA), 10.5);
}

// Each data row pushes one limit: NUL characters inside fields, 5030 fields, a 200000-character
// description, and an unclosed quote.
TEST_F(CsvModelLoaderTest, SurvivesBadInput) {
    QStringList nul = dataRow(30, QStringLiteral("N1")).split(QLatin1Char(','));
    // The explicit length keeps the NUL inside the description.
    nul[3] = QStringView(u"a\0b", 3).toString();
    // A NUL inside the weight, from which the test expects 3.5.
    nul[5] = QStringView(u"3\0.5", 4).toString();
    QStringList wide = dataRow(30, QStringLiteral("W1")).split(QLatin1Char(','));
    for (int i = 0; i < 5000; ++i) wide << QStringLiteral("extra");
    QStringList longLine = dataRow(30, QStringLiteral("L1")).split(QLatin1Char(','));
    longLine[3] = QString(200000, QLatin1Char('d'));
    // Opens a quote at the start of the metal text, index 4, and never closes it.
    const QString openQuote = dataRow(30, QStringLiteral("Q1")).replace(QStringLiteral("AU 750"), QStringLiteral("\"AU 750"));
    // N1, W1 and L1 are data rows 1 to 3, and the open-quote row is row 4.
    const QString lines = QStringList{header(), nul.join(QLatin1Char(',')), wide.join(QLatin1Char(',')),
                                      longLine.join(QLatin1Char(',')), openQuote}
                              .join(QStringLiteral("\n"));
    const CsvLoadResult r = load(write(lines.toUtf8()));
    // The open quote swallows the rest of its row, which then has too few fields.
    EXPECT_FALSE(r.completed);
    // Fields 0 to 3 plus the swallowed field 4 make 5.
    EXPECT_EQ(r.errorText, QStringLiteral("Row 4 (row 5 in a spreadsheet) has 5 fields instead of at least 21."));
    ASSERT_EQ(table.rowCount(), 3);
    EXPECT_EQ(byCode(QStringLiteral("N1")).text(Field::DESCRIZIONE_ARTICOLO), QStringView(u"a\0b", 3).toString());
    EXPECT_EQ(byCode(QStringLiteral("N1")).number(Field::COMM_PESO_LORDO), 3.5);
    // W1's extra fields beyond the 30 are ignored; its ITEMSORT field was already empty.
    EXPECT_EQ(byCode(QStringLiteral("W1")).text(Field::ITEMSORT), QString());
    // The stored description is cut from 200000 to 8152 characters.
    EXPECT_EQ(byCode(QStringLiteral("L1")).text(Field::DESCRIZIONE_ARTICOLO).size(), 8152);
}

// A directory cannot be read as a file; the box quotes the system's reason after the path.
TEST_F(CsvModelLoaderTest, AnUnreadableFileGivesAnErrorBox) {
    const CsvLoadResult r = load(dir.path());
    EXPECT_FALSE(r.completed);
    // The system's words, then what to do.
    ASSERT_EQ(ui.calls.size(), 1);
    EXPECT_TRUE(ui.calls[0].startsWith("error: Cannot open file \"" + dir.path() + "\". Is a directory\nCheck that the file is there"))
        << ui.calls[0].toStdString();
    EXPECT_FALSE(table.isUpdating());
}

// 5000 rows give about a thousand progress texts instead of 5000, and the first and last rows are
// reported.
TEST_F(CsvModelLoaderTest, ProgressOfABigFileIsThinnedOut) {
    QStringList lines{header()};
    for (int i = 0; i < 5000; ++i) lines << dataRow(21, QStringLiteral("M%1").arg(i));
    ASSERT_TRUE(load(writeLines(lines)).completed);
    EXPECT_EQ(table.rowCount(), 5000);
    EXPECT_EQ(feedback.progress.first(), QStringLiteral("1/5000"));
    EXPECT_EQ(feedback.progress.last(), QStringLiteral("5000/5000"));
    EXPECT_LE(feedback.progress.size(), 1001);
    EXPECT_GE(feedback.progress.size(), 999);
}

// A large file is mapped on several threads and stored in file order: the table, the
// category ids (given in the order names first appear), the currency, the languages and
// a row that stops the load must all be what a row-by-row load gives.
class ParallelCsvLoadTest : public CsvModelLoaderTest {
protected:
    static constexpr int kRows = 20000;

    /// Rows whose names, prices and currencies vary; bad (1-based row number) replaced.
    QString bigFile(int badRow = 0, const QString& bad = QString()) {
        QStringList lines{header()};
        // Model codes repeat every 7000 rows, so a code appears up to three times. The barcode is
        // empty on every fifth row, the LCID is 1033 on every ninth, and price 2 is empty on every
        // fourth. Families, groups and subgroups cycle with different periods, and ITEMSORT is set
        // only on odd rows.
        for (int i = 1; i <= kRows; ++i) {
            if (i == badRow) {
                lines << bad;
                continue;
            }
            QStringList f(30);
            f[0] = QStringLiteral("M%1").arg(i % 7000);
            f[1] = i % 5 ? QStringLiteral("800%1").arg(i) : QString();
            f[2] = i % 9 ? QStringLiteral("1040") : QStringLiteral("1033");
            f[3] = QStringLiteral("Anello \u00e0 %1").arg(i);
            f[4] = i % 3 ? QStringLiteral("AU 750") : QStringLiteral("AG 18kt");
            // Quoted so that the decimal comma stays inside the field.
            f[5] = QStringLiteral("\"%1,%2\"").arg(i % 40).arg(i % 10);
            // Price 1 carries EUR, except on multiples of 1000, which carry USD. Row 20000 is such
            // a multiple, so the file's currency is USD.
            f[7] = QStringLiteral("\"%1,50 %2\"").arg(i).arg(i % 1000 ? QStringLiteral("EUR") : QStringLiteral("USD"));
            f[8] = i % 4 ? QStringLiteral("\"12,5 EUR\"") : QString();
            // The multiplier makes the 257 family names first appear in no numeric order, and that
            // order of first appearance must survive the split into chunks. Every 97th row instead
            // gets 49 characters of Lunga padded with x, then one of two emoji, each a surrogate
            // pair, then coda.
            f[14] = QStringLiteral(" Famiglia %1").arg((i * 7919) % 257);
            // Names longer than the row keeps, told apart only by a character that the
            // row, which never splits a surrogate pair, leaves out.
            if (i % 97 == 0)
                f[14] = QStringLiteral("Lunga").leftJustified(49, QLatin1Char('x')) +
                        (i % 2 ? QStringLiteral("\U0001F48D") : QStringLiteral("\U0001F90D")) + QStringLiteral("coda");
            f[15] = QStringLiteral("Gruppo %1").arg((i * 31) % 1009);
            f[16] = i % 11 ? QStringLiteral("Sotto %1").arg(i % 53) : QString();
            f[17] = QStringLiteral("GI");
            f[20] = QStringLiteral("Tag");
            // ITEMSORT only on odd rows, so even rows test an empty field.
            f[29] = i % 2 ? QStringLiteral("%1").arg(i) : QString();
            lines << f.join(QLatin1Char(','));
        }
        return writeLines(lines);
    }

    struct Outcome {
        CsvLoadResult result;
        QStringList rows;      // every field of every stored row, in table order
        QStringList families;  // the dictionaries' ids and names, in the order given
        QStringList progress;
        QStringList boxes;
    };

    // Loads the path with the given thread count into a fresh table and gathers everything a user
    // could see. That covers the result, each row with <null> for null fields so that null and
    // empty differ, the dictionary entries in order, the progress texts and the boxes.
    Outcome loadWith(const QString& path, int threads) {
        ModelTable t;
        RecordingFeedback fb;
        ScriptedPlatformUi boxes;
        CsvModelLoader loader(t, fb, boxes);
        CsvLoadOptions options = comma();
        options.threads = threads;
        Outcome out;
        out.result = loader.load(path, options);
        for (int i = 0; i < t.rowCount(); ++i) {
            QStringList fields;
            for (int f = 0; f < FieldCount; ++f) {
                const Field field = Field(f);
                // The time of the load, which differs between two loads.
                if (field == Field::DATA_CREAZIONE) continue;
                fields << (t.row(i).isNull(field) ? QStringLiteral("<null>") : t.row(i).text(field));
            }
            out.rows << fields.join(QLatin1Char('|'));
        }
        for (const auto* d : {&loader.dictionaries().famiglie, &loader.dictionaries().gruppi, &loader.dictionaries().sottogruppi})
            for (const auto& e : d->entries()) out.families << e.id + QLatin1Char('=') + e.description;
        out.progress = fb.progress;
        out.boxes = boxes.calls;
        return out;
    }

    // Compares the parallel outcome with the one-thread outcome piece by piece. Rows go through
    // std::string so a failure prints them, and ASSERT stops at the first differing row rather
    // than reporting thousands.
    void expectSame(const Outcome& one, const Outcome& many) {
        EXPECT_EQ(many.result.completed, one.result.completed);
        EXPECT_EQ(many.result.rowsStored, one.result.rowsStored);
        EXPECT_EQ(many.result.errorText, one.result.errorText);
        EXPECT_EQ(many.result.currency, one.result.currency);
        EXPECT_EQ(many.result.activeLanguageLcid, one.result.activeLanguageLcid);
        EXPECT_EQ(many.boxes, one.boxes);
        EXPECT_EQ(many.progress, one.progress);
        EXPECT_EQ(many.families, one.families);
        ASSERT_EQ(many.rows.size(), one.rows.size());
        for (qsizetype i = 0; i < one.rows.size(); ++i)
            ASSERT_EQ(many.rows[i].toStdString(), one.rows[i].toStdString()) << "row " << i;
    }
};

// With 2 and 3 threads the 20000 rows fall into different chunks, and each load must equal the
// one-thread load.
TEST_F(ParallelCsvLoadTest, StoresWhatARowByRowLoadStores) {
    const QString path = bigFile();
    const Outcome one = loadWith(path, 1);
    ASSERT_TRUE(one.result.completed) << one.result.errorText.toStdString();
    ASSERT_EQ(one.rows.size(), kRows);
    EXPECT_EQ(one.result.currency, QStringLiteral("USD")); // that of the last row
    // The two long family names differ beyond what a row keeps: each has an id of its own.
    EXPECT_EQ(one.families.filter(QStringLiteral("=Lunga")).size(), 2) << one.families.filter(QStringLiteral("=Lunga")).join(QLatin1Char(' ')).toStdString();
    for (int threads : {2, 3})
        expectSame(one, loadWith(path, threads));
}

// The currency is that of the last row read. For a stop at 12345 it comes from row 12344, not a
// multiple of 1000, so EUR. Row 999 carries its own GBP.
TEST_F(ParallelCsvLoadTest, ARowThatStopsTheLoadKeepsTheRowsBeforeIt) {
    QStringList noMetal = dataRow(30, QStringLiteral("X1")).split(QLatin1Char(','));
    noMetal[4] = QString();
    const struct {
        const char* what;
        int row;
        QString bad;
        const char* currency;
    } cases[] = {
        // In the first chunk, in a chunk of the second thread, and at the very end.
        {"too few fields early", 3, QStringLiteral("A,B"), "EUR"},
        {"bad LCID in a later chunk", 12345, dataRow(30, QStringLiteral("B"), QStringLiteral("10x")), "EUR"},
        {"empty key field at the end", kRows, noMetal.join(QLatin1Char(',')), "EUR"},
        // The stopping row's own currency is read before its metal is found missing.
        {"currency of the stopping row", 999, [&] { QStringList f = noMetal; f[7] = QStringLiteral("5 GBP"); return f.join(QLatin1Char(',')); }(), "GBP"},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE labels every failure inside expectSame with the case's name.
        SCOPED_TRACE(c.what);
        const QString path = bigFile(c.row, c.bad);
        const Outcome one = loadWith(path, 1);
        EXPECT_FALSE(one.result.completed);
        // Every row before the bad one is stored, and none after it.
        EXPECT_EQ(one.result.rowsStored, c.row - 1);
        EXPECT_TRUE(one.result.errorText.startsWith(QStringLiteral("Row %1").arg(c.row))) << one.result.errorText.toStdString();
        EXPECT_EQ(one.result.currency, QString::fromLatin1(c.currency));
        expectSame(one, loadWith(path, 2));
    }
}

// CSVFieldAsFloat gives the default for an index past the end, an empty field, or text that is not
// a number. CSVFieldAsText gives the default only past the end, and an empty field stays empty
// text.
TEST(CsvFieldHelpers, GiveTheDefaultForMissingOrUnreadableFields) {
    const QStringList f{"1,5", "", "abc", "x"};
    const RegionalSettings rs = RegionalSettings::comma();
    EXPECT_EQ(CSVFieldAsFloat(0, f, 9, rs), 1.5);
    EXPECT_EQ(CSVFieldAsFloat(1, f, 9, rs), 9);
    EXPECT_EQ(CSVFieldAsFloat(2, f, 9, rs), 9);
    EXPECT_EQ(CSVFieldAsFloat(4, f, 9, rs), 9);
    EXPECT_EQ(CSVFieldAsText(3, f, QStringLiteral("d")), QStringLiteral("x"));
    EXPECT_EQ(CSVFieldAsText(1, f, QStringLiteral("d")), QString(""));
    EXPECT_EQ(CSVFieldAsText(4, f, QStringLiteral("d")), QStringLiteral("d"));
}

} // namespace
