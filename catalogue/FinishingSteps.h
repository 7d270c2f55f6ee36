#pragma once
// The steps of a generation run after the model loop: general settings, reindex,
// category table, barcodes, variants, version, vacuum and splash screens. Each takes
// its inputs explicitly; statement failures are reported as the SqlMode of each
// executeSQL says. A step that must end the run throws (SqlError, SourceError or
// UserError) and the run's closing steps show the message.
#include "sources/SourceOffer.h"

#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace brevant {

class CatalogueDatabase;
class Feedback;
class PhotoCatalogueConnection;

/// Logo, home page link, currency and the row with ID 2 of GENERALE.
void writeGeneralSettings(CatalogueDatabase& db, Feedback& feedback, const QString& logoFile,
                          const QString& homePage, const QString& currencyCode);

/// REINDEX of the model key index and of ANT_ART_PAD_FIG_2.
void reindexDatabase(CatalogueDatabase& db, Feedback& feedback);

/// Rebuilds ANT_ART_FGS with counters; with categoryPictures also the category pictures
/// from the photo-catalogue connection (which may be null or disconnected).
/// Throws SqlError when the existence query or the grouped count query fails.
void buildCategoryTable(CatalogueDatabase& db, Feedback& feedback, bool categoryPictures,
                        PhotoCatalogueConnection* photoCatalogue);

/// Where the picture of one category row comes from (the photo-catalogue database): the most specific
/// level the row has. `query` reads PATH_RELATIVA_1 from the photo-catalogue database
/// with the ids bound as `params`; `wherePart` selects the ANT_ART_FGS rows that receive
/// the picture (ids written as literals, apostrophes doubled); `column` is the target.
struct CategoryImageQuery {
    QString query;
    QString column;
    QString wherePart;
    std::vector<std::pair<QString, QVariant>> params;
};
/// Empty column (and query) when all three ids are empty.
CategoryImageQuery buildCategoryImageQuery(const QString& family, const QString& group,
                                           const QString& subgroup);

/// Whether this connection reads "text" in a statement as a string literal (SQLite's
/// double-quoted-string fallback); the category rows are written single-quoted otherwise.
bool acceptsDoubleQuotedLiterals(CatalogueDatabase& db);

/// Gives every model with barcode 0 its rowid as barcode.
void createBarcodes(CatalogueDatabase& db, Feedback& feedback);

/// Adds variants from where the source has them: the variants file (when it names a
/// file) or the photo-catalogue database; nothing otherwise. A variants line with an id or barcode
/// that is not a whole number is shown to the user and skipped; a line with fewer than
/// seven fields, or an unreadable file, throws UserError.
/// Variants imported and refused (a value that is not a number, or a failed INSERT).
struct VariantCounts {
    int imported = 0;
    int refused = 0;
};
void importVariants(CatalogueDatabase& db, Feedback& feedback, VariantsOrigin origin,
                    const QString& variantsFile, const QString& currencyCode,
                    PhotoCatalogueConnection* photoCatalogue, VariantCounts* counts = nullptr);

/// Adds the version columns when the catalogue was not started new, then sets VERSION 1.
void setVersion(CatalogueDatabase& db, bool startNewDatabaseTicked);
/// UPDATE GENERALE SET VERSION = <version> WHERE ID = 1, outside executeSQL; throws SqlError.
void setDatabaseVersion(CatalogueDatabase& db, const QString& version);

/// "VACUUM", fatal.
void runFinalVacuum(CatalogueDatabase& db, Feedback& feedback);

/// Writes pictureFile at 768 × 1024 as outputFolder/uprightName, then turned by 180
/// degrees as outputFolder/upsideDownName. Nothing when pictureFile does not exist.
/// A file that is not a JPEG gets a run-log line and nothing is written.
/// Throws UserError when the picture cannot be read or written. With placeWith the
/// files wait in the work folder and are put in place with that run's catalogue.
void makeSplashScreens(const QString& pictureFile, const QString& outputFolder,
                       const QString& uprightName, const QString& upsideDownName, Feedback& feedback,
                       CatalogueDatabase* placeWith = nullptr);

/// The four splash-screen file names in the output folder.
inline constexpr const char* kSplashLandscapeUpright = "Default-LandscapeLeft-Rotated.jpg";
inline constexpr const char* kSplashLandscapeUpsideDown = "Default-LandscapeRight-Rotated.jpg";
inline constexpr const char* kSplashPortraitUpright = "Default-Portrait-Rotated.jpg";
inline constexpr const char* kSplashPortraitUpsideDown = "Default-PortraitUpsideDown-Rotated.jpg";

/// Both calls of makeSplashScreens in their order: horizontal picture, then vertical.
void makeAllSplashScreens(const QString& horizontalPicture, const QString& verticalPicture,
                          const QString& outputFolder, Feedback& feedback, CatalogueDatabase* placeWith = nullptr);

/// Filters of the logo picker and of the two splash-screen pickers.
inline constexpr const char* kLogoFileFilter =
    QT_TRANSLATE_NOOP("brevant::FileDialog", "JPG files (*.jpg)|*.jpg|PNG files (*.png)|*.png|All files (*.*)|*.*");
inline constexpr const char* kSplashScreenFileFilter = QT_TRANSLATE_NOOP("brevant::FileDialog", "JPG files (*.jpg)|*.jpg|All files (*.*)|*.*");

} // namespace brevant
