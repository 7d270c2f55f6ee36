// Variants from the variants file (import type 2) and from the photo-catalogue (type 0).
#include "catalogue/FinishingSteps.h"
#include "finishing_fixture.h"

namespace brevant::test {
namespace {

using FinishingVariants = CatalogueFixture;

// A CRLF-terminated header of seven fields. It is never imported, as the HeaderOnly case, with no
// rows and no progress, shows.
const char kHeader[] = "ID,X,VALUE,DESCRIPTION,WEIGHT,BARCODE,MODEL_BARCODE\r\n";

struct VariantsFileCase {
    const char* name;
    QByteArray content;         // the whole file
    QString currency;
    QStringList expectedRows;   // "ID|VALORE|DESCRIZIONE|PESO|CODICE_BARRE|RIF|CURRENCY" in rowid order
    // The count of messages shown to the user. expectedProgress holds one "n/total" entry per data
    // line.
    int shownMessages;
    QStringList expectedProgress;
};

void PrintTo(const VariantsFileCase& c, std::ostream* os) { *os << c.name; }

class VariantsFileTest : public CatalogueFixture, public ::testing::WithParamInterface<VariantsFileCase> {};

// Renders each variant row as its first seven columns joined by "|", with NULL as "<null>", and
// checks that the last column, TIPO, is 0.
QStringList variantRows(CatalogueDatabase& db) {
    QStringList out;
    const QueryRows r = db.query(QStringLiteral(
        "SELECT ID, VALORE, DESCRIZIONE, PESO, CODICE_BARRE, RIF_CODICE_BARRE, ID_ANB_MONETE_MAGGIORAZIONE, TIPO "
        "FROM ANT_ART_VARIANTI ORDER BY rowid"));
    for (const auto& row : r.rows) {
        QStringList cells;
        for (size_t i = 0; i + 1 < row.size(); ++i)
            cells << (row[i].isNull() ? QStringLiteral("<null>") : row[i].toString());
        EXPECT_EQ(row.back().toInt(), 0) << "TIPO keeps its default";
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The bytes are written as they stand, so encodings, byte order marks and line ends reach the
// import unchanged.
TEST_P(VariantsFileTest, InsertsOneRowPerValidLine) {
    const VariantsFileCase& c = GetParam();
    const QString path = dir.filePath(QStringLiteral("variants.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.content);
    file.close();

    // No photo-catalogue connection is needed when reading the variants file.
    importVariants(*db, feedback, VariantsOrigin::VariantsFile, path, c.currency, nullptr);

    EXPECT_EQ(feedback.statusTexts, QStringList{QStringLiteral("Variants import")});
    EXPECT_EQ(variantRows(*db), c.expectedRows);
    EXPECT_EQ(feedback.shown.size(), c.shownMessages) << feedback.shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(feedback.progress, c.expectedProgress);
}

// Quoted fields keep their commas, and a weight "1,25" is stored as 1.25. Apostrophes stay, LF
// line ends work, and "2.5 gr" loses its unit. A header alone adds nothing. An ID such as "1 OR
// 1=1", a barcode with trailing text or an empty barcode skips its line with one shown message
// each, while progress still counts all four lines. Windows-1252 text is stored as UTF-8. A UTF-8
// byte order mark is dropped, fields after the seventh are ignored, and a weight of -3.75 is
// stored as 3.75.
INSTANTIATE_TEST_SUITE_P(
    Finishing, VariantsFileTest,
    ::testing::Values(
        VariantsFileCase{"QuotedCommasAndWeight",
                         QByteArray(kHeader) + "17,X,\"18,5\",mm,\"1,25\",400017,4711\r\n",
                         QStringLiteral("EUR"),
                         {QStringLiteral("17|18,5|mm|1.25|400017|4711|EUR")},
                         0,
                         {QStringLiteral("1/1")}},
        VariantsFileCase{"ApostrophesInTextsAndCurrency",
                         QByteArray(kHeader) + "18,X,L'8,Anello d'oro,2.5 gr,400018,4712\n",
                         QStringLiteral("E'R"),
                         {QStringLiteral("18|L'8|Anello d'oro|2.5|400018|4712|E'R")},
                         0,
                         {QStringLiteral("1/1")}},
        VariantsFileCase{"HeaderOnly", QByteArray(kHeader), QStringLiteral("EUR"), {}, 0, {}},
        VariantsFileCase{"IdOrBarcodeNotAWholeNumberIsSkippedAndTheRunGoesOn",
                         QByteArray(kHeader) + "1 OR 1=1,X,a,b,1,400001,4701\n"
                             "2,X,a,b,1,400002,4702); DELETE FROM GENERALE; --\n"
                             "3,X,a,b,1,,4703\n"
                             "4,X,a,b,1,400004,4704\n",
                         QStringLiteral("USD"),
                         {QStringLiteral("4|a|b|1|400004|4704|USD")},
                         3,
                         {QStringLiteral("1/4"), QStringLiteral("2/4"), QStringLiteral("3/4"), QStringLiteral("4/4")}},
        // Saved by a Windows program: accented letters, the euro sign as 80, CR LF.
        VariantsFileCase{"Windows1252WithoutByteOrderMark",
                         QByteArray(kHeader) + "5,X,\xD8 20,Collana \xE0 maglia \x80,\"2,75\",400005,4705\r\n"
                                               "15,X,Misura,Anello,0,400015,4715\r\n",
                         QStringLiteral("EUR"),
                         {QString::fromUtf8("5|\xC3\x98 20|Collana \xC3\xA0 maglia \xE2\x82\xAC|2.75|400005|4705|EUR"),
                          QStringLiteral("15|Misura|Anello|0|400015|4715|EUR")},
                         0,
                         {QStringLiteral("1/2"), QStringLiteral("2/2")}},
        VariantsFileCase{"Utf8ByteOrderMarkAndExtraFields",
                         QByteArray("\xEF\xBB\xBF") + kHeader + "6,X,\xC3\x98 20,mm,-3.75,400006,4706,extra,more\n",
                         QStringLiteral("EUR"),
                         {QString::fromUtf8("6|\xC3\x98 20|mm|3.75|400006|4706|EUR")},
                         0,
                         {QStringLiteral("1/1")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FinishingVariants, VariantsLineWithTooFewFieldsEndsTheRunNamingTheLine) {
    const QString path = dir.filePath(QStringLiteral("variants.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(kHeader) + "7,X,a,b,1,400007,4707\n8,X,a,b,1,400008\n9,X,a,b,1,400009,4709\n");
    file.close();

    try {
        importVariants(*db, feedback, VariantsOrigin::VariantsFile, path, QStringLiteral("EUR"), nullptr);
        FAIL() << "expected UserError";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Line 3"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("8,X,a,b,1,400008"))) << e.what();
    }
    // The row read before the short line stays, and the line after it is never reached.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(ID) FROM ANT_ART_VARIANTI")).toString(), QStringLiteral("7"));
}

TEST_F(FinishingVariants, VariantsNeedImportTypeTwoAndAnExistingFile) {
    const QString missing = dir.filePath(QStringLiteral("none.csv"));
    importVariants(*db, feedback, VariantsOrigin::VariantsFile, missing, QStringLiteral("EUR"), nullptr);
    importVariants(*db, feedback, VariantsOrigin::VariantsFile, QString(), QStringLiteral("EUR"), nullptr);
    FakePhotoCatalogue photo;
    // Origin None does nothing even with a connection at hand: no status text, no query, no row.
    // The missing file and the empty path above behave the same.
    importVariants(*db, feedback, VariantsOrigin::None, missing, QStringLiteral("EUR"), &photo);
    EXPECT_TRUE(feedback.statusTexts.isEmpty());
    EXPECT_TRUE(photo.queries.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ANT_ART_VARIANTI")).toInt(), 0);
}

TEST_F(FinishingVariants, VariantsAccumulateOverRunsAndDebugLinesNameEachLine) {
    const QString path = dir.filePath(QStringLiteral("variants.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(kHeader) + "10,X,a,b,1,400010,4710\n");
    file.close();
    feedback.debug = true;
    importVariants(*db, feedback, VariantsOrigin::VariantsFile, path, QStringLiteral("EUR"), nullptr);
    importVariants(*db, feedback, VariantsOrigin::VariantsFile, path, QStringLiteral("EUR"), nullptr);
    // Nothing is deduplicated: two runs over the same line leave two rows with ID 10.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ANT_ART_VARIANTI WHERE ID = 10")).toInt(), 2);
    // With debug on, each line read is logged between ==> and <==, once per run.
    EXPECT_EQ(feedback.logLines.count(QStringLiteral("==>10,X,a,b,1,400010,4710<==")), 2);
}

// Builds an answer with seven named columns, in the order the test's rows use.
QueryRows photoVariants(const std::vector<std::vector<QVariant>>& data) {
    QueryRows r;
    r.columns = QStringList{QStringLiteral("ID"), QStringLiteral("VALORE"), QStringLiteral("DESCRIZIONE"),
                            QStringLiteral("PESO"), QStringLiteral("CODICE_BARRE"), QStringLiteral("RIF_CODICE_BARRE"),
                            QStringLiteral("ID_ANB_MONETE_MAGGIORAZIONE")};
    r.rows = data;
    return r;
}

TEST_F(FinishingVariants, PhotoCatalogueVariantsWithAndWithoutTheirModel) {
    FakePhotoCatalogue photo;
    // PESO arrives as 2.5, as the text "3,25" and as 1.0. The text form is stored as 3.25, as in
    // the file import.
    photo.answer = [](const QString&, const FakePhotoCatalogue::Params&) {
        return photoVariants({
            {qint64(101), QStringLiteral("16"), QStringLiteral("MM"), 2.5, qint64(101), QStringLiteral("8001"),
             QStringLiteral("EUR")},
            // the model is missing from the photo-catalogue: no reference barcode, no currency
            {qint64(102), QStringLiteral("L'17"), QStringLiteral("MM"), QStringLiteral("3,25"), qint64(102), QVariant(),
             QVariant()},
            // a reference barcode that is not a number must not reach the statement
            {qint64(103), QStringLiteral("18"), QStringLiteral("MM"), 1.0, qint64(103),
             QStringLiteral("1); DELETE FROM GENERALE; --"), QStringLiteral("EUR")},
        });
    };
    feedback.debug = true;

    importVariants(*db, feedback, VariantsOrigin::PhotoCatalogue, QString(), QStringLiteral("EUR"), &photo);

    ASSERT_EQ(photo.queries.size(), 1);
    EXPECT_TRUE(photo.queries.front().startsWith(QStringLiteral("select\nMGT_MATRICOLE.ID_MGT_MATRICOLA ID,")));
    EXPECT_TRUE(photo.queries.front().endsWith(QStringLiteral("WHERE\nMGT_MATRICOLE.ID_MGT_MATRICOLA > 0")));
    EXPECT_EQ(feedback.statusTexts, QStringList{QStringLiteral("Variants import")});
    // Progress counts all three rows, including the one that is rejected.
    EXPECT_EQ(feedback.progress, (QStringList{QStringLiteral("1/3"), QStringLiteral("2/3"), QStringLiteral("3/3")}));
    // Row 102 has no model, so in debug mode its ID is logged between ==> and <==. It is still
    // stored, with a NULL reference barcode and an empty currency.
    EXPECT_TRUE(feedback.logLines.contains(QStringLiteral("==>102<==")));
    EXPECT_EQ(feedback.shown.size(), 1);
    // Row 103 is rejected with one shown message naming it and is not stored.
    EXPECT_TRUE(feedback.shown.value(0).contains(QStringLiteral("103")));
    EXPECT_EQ(variantRows(*db), (QStringList{QStringLiteral("101|16|MM|2.5|101|8001|EUR"),
                                                    QStringLiteral("102|L'17|MM|3.25|102|<null>|")}));
    // GENERALE still holds its single row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM GENERALE")).toInt(), 1);
}

TEST_F(FinishingVariants, PhotoCatalogueQueryErrorIsLoggedAndTheRunGoesOn) {
    FakePhotoCatalogue photo;
    // The explicit return type is needed: a body that only throws would deduce void, which cannot
    // convert to the answer function's type.
    photo.answer = [](const QString&, const FakePhotoCatalogue::Params&) -> QueryRows {
        throw SourceError(QStringLiteral("Table unknown MGT_MATRICOLE"));
    };
    importVariants(*db, feedback, VariantsOrigin::PhotoCatalogue, QString(), QStringLiteral("EUR"), &photo);
    // A second run without any connection also logs one line, making two, while nothing is shown
    // to the user.
    importVariants(*db, feedback, VariantsOrigin::PhotoCatalogue, QString(), QStringLiteral("EUR"), nullptr);
    ASSERT_EQ(feedback.logLines.size(), 2);
    EXPECT_EQ(feedback.logLines.front(), QStringLiteral("Table unknown MGT_MATRICOLE"));
    EXPECT_TRUE(feedback.shown.isEmpty());
}

} // namespace
} // namespace brevant::test
