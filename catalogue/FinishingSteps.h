#pragma once
// The steps of a generation run after the model loop: general settings, reindex,
// category table, barcodes, variants, version, vacuum and splash screens. Each takes
// its inputs explicitly; statement failures are reported through the database's
// ExecuteSQL modes. A step that must end the run throws (SqlError, SourceError or
// UserError) and the run's closing steps show the message.
#include <QString>

namespace brevant {

class CatalogueDatabase;
class Feedback;
class PhotoCatalogueConnection;

/// The catalogue's currency symbol: empty or EUR → "€", USD → "$" (compared in upper
/// case); any other code is returned unchanged.
QString CatalogueCurrencySymbol(const QString& code);

/// Logo, home page link, currency and the row with ID 2 of GENERALE.
void WriteGeneralSettings(CatalogueDatabase& db, Feedback& feedback, const QString& logoFile,
                          const QString& homePage, const QString& currencyCode);

/// REINDEX of the model key index and of ANT_ART_PAD_FIG_2.
void ReindexDatabase(CatalogueDatabase& db, Feedback& feedback);

/// Rebuilds ANT_ART_FGS with counters; for import type 0 also the category pictures
/// from the photo-catalogue connection (which may be null or disconnected).
void BuildCategoryTable(CatalogueDatabase& db, Feedback& feedback, int importType,
                        PhotoCatalogueConnection* photoCatalogue);

/// Gives every model with barcode 0 its rowid as barcode.
void CreateBarcodes(CatalogueDatabase& db, Feedback& feedback);

/// Adds variants: from the variants file for import type 2, from the photo-catalogue
/// database for import type 0; nothing otherwise.
void ImportVariants(CatalogueDatabase& db, Feedback& feedback, int importType,
                    const QString& variantsFile, const QString& currencyCode,
                    PhotoCatalogueConnection* photoCatalogue);

/// Adds the version columns when the catalogue was not started new, then sets VERSION 1.
void SetVersion(CatalogueDatabase& db, bool startNewDatabaseTicked);
/// UPDATE GENERALE SET VERSION = <version> WHERE ID = 1, outside ExecuteSQL; throws SqlError.
void SetDatabaseVersion(CatalogueDatabase& db, const QString& version);

/// "VACUUM", fatal.
void FinalVacuum(CatalogueDatabase& db, Feedback& feedback);

/// Writes pictureFile at 768 × 1024 as outputFolder/uprightName, then turned by 180
/// degrees as outputFolder/upsideDownName. Nothing when pictureFile does not exist.
/// Throws UserError when the picture cannot be read or written.
void MakeSplashScreens(const QString& pictureFile, const QString& outputFolder,
                       const QString& uprightName, const QString& upsideDownName, Feedback& feedback);

} // namespace brevant
