// GENERALE: logo, home page link, currency symbol and the row with ID 2.
#include "catalogue/FinishingSteps.h"
#include "sources/ValueParsers.h"
#include "finishing_fixture.h"

namespace brevant::test {
namespace {

using FinishingGeneral = CatalogueFixture;

// Empty, EUR and eur all map to one symbol, and usd and USD map to "$". Any other code comes back
// unchanged, case included.
TEST(FinishingCurrency, CatalogueSymbolOfTheRunsCurrencyCode) {
    const struct {
        const char* code;
        const char* symbol;
    } cases[] = {
        {"", "\xE2\x82\xAC"}, {"EUR", "\xE2\x82\xAC"}, {"eur", "\xE2\x82\xAC"}, {"usd", "$"},
        {"USD", "$"},         {"GBP", "GBP"},          {"chf", "chf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(catalogueCurrencySymbol(QString::fromUtf8(c.code)), QString::fromUtf8(c.symbol)) << c.code;
}

TEST_F(FinishingGeneral, TwoRunsLeaveOneLinkRowAndStoreEveryTextExactly) {
    // The explicit length keeps the embedded zero bytes that a C-string constructor would stop at.
    const QByteArray logo("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
    const QString logoPath = dir.filePath(QStringLiteral("logo.png"));
    QFile f(logoPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(logo);
    f.close();
    // Quote marks and statement text in the link must come back verbatim, with both GENERALE rows
    // still in place.
    const QString link = QStringLiteral("https://example.com/l'atelier?x='); DELETE FROM GENERALE; --");

    writeGeneralSettings(*db, feedback, logoPath, QStringLiteral("https://first.example"), QStringLiteral("usd"));
    // The second run overwrites the first run's link, currency and logo. Each run with a readable
    // logo sets the status text once.
    writeGeneralSettings(*db, feedback, logoPath, link, QStringLiteral("it's"));

    EXPECT_TRUE(feedback.shown.isEmpty()) << feedback.shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(feedback.logLines.isEmpty());
    EXPECT_EQ(feedback.statusTexts, QStringList(2, QStringLiteral("Logo updating")));
    const QueryRows r = rows(QStringLiteral("SELECT ID, FACTORY_LINK, CURRENCY, LOGO_BLOB FROM GENERALE ORDER BY ID"));
    // Two runs still leave exactly rows 1 and 2. Row 2 gets the link but keeps a NULL currency and
    // logo.
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0][0].toInt(), 1);
    EXPECT_EQ(r.rows[0][1].toString(), link);
    EXPECT_EQ(r.rows[0][2].toString(), QStringLiteral("it's"));
    EXPECT_EQ(r.rows[0][3].toByteArray(), logo);
    EXPECT_EQ(r.rows[1][0].toInt(), 2);
    EXPECT_EQ(r.rows[1][1].toString(), link);
    EXPECT_TRUE(r.rows[1][2].isNull());
    EXPECT_TRUE(r.rows[1][3].isNull());
}

TEST_F(FinishingGeneral, WithoutALogoFileTheStoredLogoStays) {
    exec(QStringLiteral("UPDATE GENERALE SET LOGO_BLOB = x'0102'"));
    // An empty logo path and a path naming no file both leave the seeded two-byte blob and set no
    // status text.
    writeGeneralSettings(*db, feedback, QString(), QStringLiteral("https://a.example"), QString());
    writeGeneralSettings(*db, feedback, dir.filePath(QStringLiteral("gone.png")), QStringLiteral("https://a.example"),
                         QString());
    EXPECT_TRUE(feedback.statusTexts.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT LOGO_BLOB FROM GENERALE WHERE ID = 1")).toByteArray(), QByteArray("\x01\x02"));
    // The empty currency code is stored as the symbol that catalogueCurrencySymbol gives for an
    // empty code.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CURRENCY FROM GENERALE WHERE ID = 1")).toString(), QStringLiteral("\u20AC"));
}

TEST_F(FinishingGeneral, UnreadableLogoEndsTheRun) {
    // A file that opens but cannot be read (reading it fails whoever runs the test), and
    // one that cannot be opened where permissions bind.
    const QString noPermission = dir.filePath(QStringLiteral("locked.png"));
    QFile f(noPermission);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    // Write-only for the owner, so an ordinary user cannot open it for reading.
    ASSERT_TRUE(QFile::setPermissions(noPermission, QFile::WriteOwner));
    const QString logos[] = {QStringLiteral("/proc/self/mem"), noPermission};
    for (const QString& logo : logos) {
        if (logo == noPermission && QFile(logo).open(QIODevice::ReadOnly)) continue; // the super-user reads anything
        // Reset before each attempt so every check compares against the same two-byte blob.
        exec(QStringLiteral("UPDATE GENERALE SET LOGO_BLOB = x'0102'"));
        // The run ends with UserError before touching LOGO_BLOB, which the next line checks.
        EXPECT_THROW(writeGeneralSettings(*db, feedback, logo, QStringLiteral("https://a.example"), QString()), UserError)
            << logo.toStdString();
        EXPECT_EQ(scalar(QStringLiteral("SELECT LOGO_BLOB FROM GENERALE WHERE ID = 1")).toByteArray(), QByteArray("\x01\x02"));
    }
}

} // namespace
} // namespace brevant::test
