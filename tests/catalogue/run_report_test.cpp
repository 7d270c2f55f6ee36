// The figures a generation run counts, and the summary it gives of them.
#include "generation_fixture.h"

#include "catalogue/RunReport.h"

#include <QFileInfo>
#include <QLocale>

namespace brevant::test {
namespace {

// One run meets every kind of outcome: an insert with its picture, a missing and a
// damaged picture, an update, a refused INSERT, a good and a bad variants line.
TEST_F(GenerationFixture, RunReportCountsWhatTheRunDid) {
    writePicture(QStringLiteral("good.jpg"), 200, 100);
    writeBytes(QStringLiteral("damaged.jpg"), QByteArray(5000, 'x'));
    add(model(QStringLiteral("A"), QStringLiteral("good.jpg")));
    add(model(QStringLiteral("B"), QStringLiteral("gone.jpg")));
    add(model(QStringLiteral("C"), QStringLiteral("damaged.jpg")));
    add(model(QStringLiteral("D")));                        // no picture named: not missing
    add(model(QStringLiteral("A"), QStringLiteral("good.jpg"))); // same key again: an update
    add(model(QStringLiteral("REFUSED"), QStringLiteral("good.jpg")));

    const QString variants = dir.filePath(QStringLiteral("variants.csv"));
    {
        QFile f(variants);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ID,X,VALORE,DESCRIZIONE,PESO,CODICE_BARRE,RIF_CODICE_BARRE\n"
                "10,X,a,b,1,400010,4710\n"
                "1O,X,a,b,1,400011,4710\n"
                "12,X,c,d,2,400012,4710\n");
    }
    GenerationInputs in = inputs();
    in.variantsFile = variants;
    // The catalogue refuses one model, as a constraint of the database would.
    in.catalogueOpened = [](CatalogueDatabase& db) {
        ASSERT_TRUE(db.executeSQL(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON ANT_ART_PAD_FIG "
                                                 "WHEN NEW.ARTICOLO = 'REFUSED' BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                                  SqlMode::Quiet));
    };
    const GenerationOutcome out = runWith(in);
    ASSERT_TRUE(out.errorMessage.isEmpty()) << out.errorMessage.toStdString();

    const RunReport& r = out.report;
    EXPECT_TRUE(r.modelsWritten);
    EXPECT_EQ(r.modelsInserted, 4);
    EXPECT_EQ(r.modelsUpdated, 1);
    EXPECT_EQ(r.modelsSkipped, 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ANT_ART_PAD_FIG")).toInt(), r.modelsInserted);
    // The refused model's picture statement updates no row: not a stored picture.
    EXPECT_EQ(r.picturesStored, 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ANT_ART_PAD_FIG where IMMAGINE_BLOB is not null")).toInt(), 1);
    EXPECT_EQ(r.picturesMissing, (QList<MissingPicture>{{QStringLiteral("B, AU, 750, G"), QStringLiteral("gone.jpg"),
                                                          QDir(images).absolutePath()}}));
    EXPECT_EQ(r.picturesRefused, QStringList{images + QStringLiteral("damaged.jpg")});
    EXPECT_EQ(r.variantsImported, 2);
    EXPECT_EQ(r.variantLinesRefused, 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ANT_ART_VARIANTI")).toInt(), 2);
    EXPECT_EQ(r.catalogueBytes, QFileInfo(paths.catalogueDatabasePath()).size());
    EXPECT_GT(r.catalogueBytes, 0);
    EXPECT_GE(r.elapsedMs, 0);

    const QStringList lines = runReportLines(r);
    EXPECT_TRUE(lines.contains(QStringLiteral("Models: 4 inserted, 1 updated, 1 skipped")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Pictures: 0 reused, 1 prepared, 1 missing, 1 refused")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Missing pictures: gone.jpg")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Variants: 2 imported, 1 lines refused")));
    EXPECT_EQ(lines.filter(QStringLiteral("Catalogue size: %1 bytes (").arg(r.catalogueBytes)).size(), 1);

    // Written after the run's own lines, in the same order.
    const qsizetype before = feedback.logLines.size();
    writeRunReport(r, feedback);
    EXPECT_EQ(feedback.logLines.mid(before), lines);
}

TEST_F(GenerationFixture, RunReportOfARunThatPublishedNothing) {
    add(model(QStringLiteral("A")));
    ASSERT_TRUE(runWith(inputs()).errorMessage.isEmpty());
    // The catalogue is there now: the run asks whether to overwrite it, and with no
    // scripted answer the question gets Cancel.
    const GenerationOutcome out = runWith(inputs());
    ASSERT_TRUE(out.cancelled);
    EXPECT_FALSE(out.report.modelsWritten);
    EXPECT_EQ(out.report.catalogueBytes, -1);
    EXPECT_TRUE(runReportLines(out.report).contains(QStringLiteral("Catalogue size: the catalogue was not replaced")));
}

TEST(RunReportLines, PicturesReusedAndPreparedPlainInTheLogGroupedForTheUser) {
    RunReport r;
    r.picturesStored = 123457;
    r.picturesReused = 123456;
    EXPECT_TRUE(runReportLines(r).contains(QStringLiteral("Pictures: 123456 reused, 1 prepared, 0 missing, 0 refused")));
    // The window writes them as the locale it is given does (its sentences: run_report_view_test).
    const QString user = runReportSentences(r, QLocale(QLocale::Italian, QLocale::Italy)).join(QLatin1Char('\n'));
    EXPECT_TRUE(user.contains(QStringLiteral("123.456 reused"))) << user.toStdString();
}

TEST(RunReportLines, NamesTheFirstFewAndCountsTheRest) {
    RunReport r;
    for (int i = 1; i <= 13; ++i) r.picturesRefused << QStringLiteral("p%1.jpg").arg(i);
    r.elapsedMs = 3723400;   // 1 h 2 min 3.4 s
    const QStringList lines = runReportLines(r, 10);
    EXPECT_TRUE(lines.contains(QStringLiteral("Refused pictures: p1.jpg, p2.jpg, p3.jpg, p4.jpg, p5.jpg, p6.jpg, "
                                              "p7.jpg, p8.jpg, p9.jpg, p10.jpg and 3 more")));
    EXPECT_TRUE(lines.filter(QStringLiteral("Missing pictures")).isEmpty());
    EXPECT_TRUE(lines.contains(QStringLiteral("Time taken: 1:02:03")));
    EXPECT_EQ(formatElapsed(59600), QStringLiteral("1:00"));
    EXPECT_EQ(formatElapsed(0), QStringLiteral("0:00"));
}

} // namespace
} // namespace brevant::test
