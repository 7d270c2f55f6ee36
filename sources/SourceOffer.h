#pragma once
// What a source gives the generation run besides its models, and what it asks of it.
// The run reads these, never which kind of source it is.
#include "sources/ModelTable.h"

namespace brevant {

/// Where the catalogue's variants come from.
enum class VariantsOrigin {
    None,           ///< the source has none
    VariantsFile,   ///< the "Variants File" of the source page, when it names a file
    PhotoCatalogue, ///< the photo-catalogue database the models came from
};

struct SourceOffer {
    /// The column that names a model's animation file.
    Field animationColumn = Field::FILE_PATH_VIDEO;
    /// The animation files lie below the Animation Path, which the run's input checks
    /// then ask for; otherwise below the Image Path, as the pictures.
    bool animationsInAnimationPath = false;
    VariantsOrigin variants = VariantsOrigin::VariantsFile;
    /// The category table gets its pictures from the photo-catalogue database.
    bool categoryPictures = false;
    /// The source numbers its categories anew with every load, so an update renumbers
    /// the new rows as the catalogue has them; the database's numbers are its own.
    bool categoriesNumberedPerLoad = true;
};

} // namespace brevant
