#pragma once
#include "links/LinkAddresses.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

namespace brevant {

/// The pictures of the welcome and deploy pages, drawn by the program itself: calm
/// colours, large clear words, glyphs of its own.
struct LinkPictures {
    static constexpr QSize kWelcomeSize{800, 500};
    /// The deploy glyphs as drawLinkPicture gives them.
    static constexpr QSize kGlyphSize{230, 230};

    /// "Brevant", "Quarzel Data Import Utility" and an invitation to press Next.
    static QImage welcome();
};

/// The picture drawn for picture, at its own size: the welcome picture, or a deploy
/// tile's glyph (a cloud outline, music notes, a tablet with a downward arrow) on its paper.
QImage drawLinkPicture(LinkPicture picture);

/// Paints a deploy tile's glyph, with its soft halo, into box (a square) at any scale.
void paintDeployGlyph(QPainter& p, LinkPicture picture, const QRectF& box);
/// The colour of a deploy tile: its glyph and its link line.
QColor deployColour(LinkPicture picture);

/// What a deploy tile says: its word (Cloud, iTunes, Android), a line of help and the
/// hint that it is a link.
struct DeployTileTexts {
    QString word;
    QString help;
    QString more;
};
DeployTileTexts deployTileTexts(LinkPicture picture);

} // namespace brevant
