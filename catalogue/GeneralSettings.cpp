/*
 * Writes the catalogue's general settings into the GENERALE table: the logo image as a blob, the
 * home page link, the currency symbol, and a row with ID 2 that holds the link. A logo that cannot
 * be opened or read throws UserError and ends the step. A database error while storing the logo is
 * only logged. Text values are passed through quoteSql before they are put into the statements.
 */
#include "FinishingSteps.h"

#include "CatalogueDatabase.h"
#include "core/Feedback.h"
#include "sources/ValueParsers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace brevant {

void writeGeneralSettings(CatalogueDatabase& db, Feedback& feedback, const QString& logoFile,
                          const QString& homePage, const QString& currencyCode) {
    // An empty path, or one that is not a regular file, skips the logo without a message; the
    // other settings are still written.
    if (!logoFile.isEmpty() && QFileInfo(logoFile).isFile()) {
        feedback.setStatusText(QCoreApplication::translate("brevant::GenerationRun", "Logo updating"));
        QFile file(logoFile);
        if (!file.open(QIODevice::ReadOnly))
            throw UserError(QCoreApplication::translate("brevant::GeneralSettings",
                                                        "The logo \"%1\" could not be opened (the system says: %2). "
                                                        "Check the file in \"Logo Image\", then run again.")
                                .arg(QDir::toNativeSeparators(logoFile), file.errorString()));
        const QByteArray logo = file.readAll();
        // A logo that cannot be read is not stored as an empty one.
        if (file.error() != QFileDevice::NoError)
            throw UserError(QCoreApplication::translate("brevant::GeneralSettings",
                                                        "The logo \"%1\" could not be read (the system says: %2). "
                                                        "Check the file in \"Logo Image\", then run again.")
                                .arg(QDir::toNativeSeparators(logoFile), file.errorString()));
        try {
            // The UPDATE has no WHERE clause, so every GENERALE row gets the logo.
            db.executeWithBlob(QStringLiteral("UPDATE GENERALE set LOGO_BLOB = :LOGO_BLOB"), logo);
        } catch (const SqlError& e) {
            // The error goes to the log and the function continues, so a failed logo write does
            // not stop the rest of the settings.
            feedback.writeLog(e.message(), false, true, true);
        }
    }

    // The link is outside text: with its apostrophes doubled every address is stored
    // exactly and none can change the statement.
    const QString link = quoteSql(homePage);
    if (!homePage.isEmpty())
        db.executeSQL(QStringLiteral("UPDATE GENERALE set FACTORY_LINK = '") + link + QLatin1Char('\''), SqlMode::Shown);
    db.executeSQL(QStringLiteral("ALTER TABLE GENERALE ADD CURRENCY VARCHAR(3)"), SqlMode::Quiet);
    // The code is turned into its symbol by catalogueCurrencySymbol before it is quoted.
    db.executeSQL(QStringLiteral("UPDATE GENERALE set CURRENCY = '") + quoteSql(catalogueCurrencySymbol(currencyCode))
                      + QLatin1Char('\''),
                  SqlMode::Shown);
    // Deleting before inserting leaves exactly one row with ID 2, whether or not one existed. That
    // row holds only ID and FACTORY_LINK.
    db.executeSQL(QStringLiteral("DELETE FROM GENERALE WHERE ID = 2"), SqlMode::Shown);
    db.executeSQL(QStringLiteral("INSERT INTO GENERALE (ID, FACTORY_LINK) VALUES (2, '") + link + QLatin1String("')"),
                  SqlMode::Shown);
}

} // namespace brevant
