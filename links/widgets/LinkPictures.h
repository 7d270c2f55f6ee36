#pragma once
#include "links/LinkAddresses.h"

#include <QImage>
#include <QSize>

namespace brevant {

/// The pictures of the welcome and deploy pages, drawn by the program itself: calm
/// colours, large clear words, glyphs of its own.
struct LinkPictures {
    static constexpr QSize kWelcomeSize{800, 500};
    static constexpr QSize kCloudSize{320, 557};
    static constexpr QSize kITunesSize{320, 557};
    static constexpr QSize kAndroidSize{321, 559};

    /// "Brevant", "Quarzel Data Import Utility" and an invitation to press Next.
    static QImage welcome();
    /// A cloud outline above the word Cloud.
    static QImage cloudTile();
    /// A music-note glyph above the word iTunes.
    static QImage iTunesTile();
    /// A tablet with a downward arrow above the word Android.
    static QImage androidTile();
};

/// The picture drawn for picture, at its own size.
QImage drawLinkPicture(LinkPicture picture);

} // namespace brevant
