/*
 * Paints the welcome and deploy-tile pictures into QImages with QPainter, using no image files.
 * Every picture starts from paper(), a vertical gradient background, and the glyph helpers then
 * draw onto it. The welcome picture stacks a gem glyph, a title, a subtitle, a rule, a description
 * and an invitation band at fixed pixel positions. For the three deploy tiles, drawLinkPicture
 * paints only the glyph, while deployColour and deployTileTexts give the tile its colour and
 * words. Each switch on LinkPicture treats Welcome as a no-op or a fallback.
 */
#include "LinkPictures.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace brevant {

namespace {

// One calm palette for every picture: pale blue-grey paper, dark slate text.
const QColor kPaperTop(0xF6, 0xF9, 0xFC);
const QColor kPaperBottom(0xDE, 0xE8, 0xF1);
const QColor kInk(0x22, 0x31, 0x3F);
const QColor kSoftInk(0x55, 0x66, 0x77);
// kBlue, kPlum and kSage are the Cloud, iTunes and Android colours chosen in deployColour; kBlue
// is also the welcome picture's accent.
const QColor kBlue(0x2F, 0x6F, 0x9A);
const QColor kPlum(0x86, 0x5A, 0x96);
const QColor kSage(0x4F, 0x86, 0x5A);

// Qt tries the families in the order listed; the SansSerif style hint picks a sans face when none
// of them is installed.
QFont sansFont(int pixelSize, bool bold) {
    QFont f;
    f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans"), QStringLiteral("Liberation Sans"),
                   QStringLiteral("Arial")});
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

/// Text centred in a band of the picture, made smaller until it fits its width.
void drawCentredText(QPainter& p, const QRectF& band, const QString& text, int pixelSize, bool bold,
                     const QColor& colour) {
    QFont f = sansFont(pixelSize, bold);
    while (f.pixelSize() > 8 && QFontMetrics(f).horizontalAdvance(text) > band.width()) f.setPixelSize(f.pixelSize() - 1);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(band, Qt::AlignCenter, text);
}

// fillRect covers the whole image, so none of the freshly allocated, uninitialised pixels are left
// showing.
QImage paper(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    // The gradient runs from y 0 to the bottom edge with x fixed, so the colour changes only
    // vertically.
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, kPaperTop);
    g.setColorAt(1, kPaperBottom);
    p.fillRect(image.rect(), g);
    return image;
}

/// A soft disc behind a glyph, tinted with the glyph's colour.
void halo(QPainter& p, QPointF centre, qreal radius, const QColor& colour) {
    QRadialGradient g(centre, radius);
    QColor inner = colour;
    // Alpha 46 at the centre fades to 0 at the radius. With the pen off, the disc has no visible
    // edge.
    inner.setAlpha(46);
    QColor outer = colour;
    outer.setAlpha(0);
    g.setColorAt(0, inner);
    g.setColorAt(1, outer);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
}

void cloudGlyph(QPainter& p, QRectF box, const QColor& colour) {
    const qreal x = box.left();
    const qreal y = box.top() + box.height() * 0.22;
    // Coordinates are designed for a 190-pixel box. drawLinkPicture passes a 230-pixel image inset
    // by 20 on each side, so s is 1 there.
    const qreal s = box.width() / 190.0;
    QPainterPath cloud;
    cloud.setFillRule(Qt::WindingFill); // so simplified() unites the shapes into one outline
    cloud.addEllipse(QPointF(x + 62 * s, y + 78 * s), 38 * s, 38 * s);
    cloud.addEllipse(QPointF(x + 104 * s, y + 56 * s), 50 * s, 50 * s);
    cloud.addEllipse(QPointF(x + 146 * s, y + 84 * s), 32 * s, 32 * s);
    cloud.addRoundedRect(QRectF(x + 24 * s, y + 78 * s, 154 * s, 38 * s), 19 * s, 19 * s);
    // simplified() merges the three circles and the rounded base into one outline, so the 7*s
    // stroke traces only the outer edge and not the arcs inside the cloud.
    cloud = cloud.simplified();
    p.setBrush(QColor(0xFF, 0xFF, 0xFF, 220));
    p.setPen(QPen(colour, 7 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(cloud);
}

void noteGlyph(QPainter& p, QRectF box, const QColor& colour) {
    const QPointF c = box.center();
    // Plain notes without a ring around them: a ring would come close to a
    // well-known media player's emblem.
    const qreal r = box.width() / 2 * 1.25;
    // Two notes joined by a beam.
    const qreal headW = r * 0.30;
    const qreal headH = r * 0.22;
    const QPointF left(c.x() - r * 0.30, c.y() + r * 0.38);
    const QPointF right(c.x() + r * 0.32, c.y() + r * 0.26);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    for (const QPointF& head : {left, right}) {
        // translate and rotate are wrapped in save/restore so each head is tilted by -22 degrees
        // about its own centre and the next head starts from an untransformed painter.
        p.save();
        p.translate(head);
        p.rotate(-22);
        p.drawEllipse(QPointF(0, 0), headW, headH);
        p.restore();
    }
    const qreal stem = r * 0.09;
    const qreal leftTop = c.y() - r * 0.42;
    const qreal rightTop = c.y() - r * 0.54;
    // Each stem's right edge sits at 0.86 of a head's half-width right of the head centre; the
    // rectangle extends stem pixels to the left of that.
    const qreal lx = left.x() + headW * 0.86;
    const qreal rx = right.x() + headW * 0.86;
    p.drawRect(QRectF(lx - stem, leftTop, stem, left.y() - leftTop));
    p.drawRect(QRectF(rx - stem, rightTop, stem, right.y() - rightTop));
    // The beam is a parallelogram of height r*0.18 from the left stem's top to the right stem's
    // top, so it slopes with the difference between the two tops.
    QPainterPath beam;
    beam.moveTo(lx - stem, leftTop);
    beam.lineTo(rx, rightTop);
    beam.lineTo(rx, rightTop + r * 0.18);
    beam.lineTo(lx - stem, leftTop + r * 0.18);
    beam.closeSubpath();
    p.drawPath(beam);
}

/// A tablet with an arrow coming down onto its screen: the catalogue being copied.
void tabletGlyph(QPainter& p, QRectF box, const QColor& colour) {
    const qreal s = box.width() / 190.0;
    const QPointF c = box.center();
    // The body is 116 by 168 units, centred in the box. The screen inset leaves 30 units below it,
    // where the round button sits 15 units above the body's bottom.
    const QRectF body(c.x() - 58 * s, c.y() - 84 * s, 116 * s, 168 * s);
    p.setBrush(QColor(0xFF, 0xFF, 0xFF, 220));
    p.setPen(QPen(colour, 7 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawRoundedRect(body, 14 * s, 14 * s);
    const QRectF screen = body.adjusted(12 * s, 16 * s, -12 * s, -30 * s);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, 3 * s));
    p.drawRect(screen);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(c.x(), body.bottom() - 15 * s), 6 * s, 6 * s);
    p.setPen(QPen(colour, 9 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The arrow's shaft runs from 20 units below the screen top to 20 units above its bottom; the
    // two 24-unit diagonals meet at the tip to form the head.
    const qreal top = screen.top() + 20 * s;
    const qreal tip = screen.bottom() - 20 * s;
    p.drawLine(QPointF(c.x(), top), QPointF(c.x(), tip));
    p.drawLine(QPointF(c.x() - 24 * s, tip - 24 * s), QPointF(c.x(), tip));
    p.drawLine(QPointF(c.x() + 24 * s, tip - 24 * s), QPointF(c.x(), tip));
}

/// A cut gem in outline: the jeweller's trade, with no one's trademark.
void gemGlyph(QPainter& p, QPointF centre, qreal width, const QColor& colour) {
    // Unlike the other glyphs this one takes an absolute pixel width, not a box. For the welcome
    // picture (width 150, centre y 112) h is 117, the top is 53.5, the girdle 88.6 and the bottom
    // point 170.5; the table spans ±42 around the centre.
    const qreal w = width;
    const qreal h = width * 0.78;
    const qreal top = centre.y() - h / 2;
    const qreal girdle = top + h * 0.30;
    const qreal bottom = top + h;
    const qreal l = centre.x() - w / 2;
    const qreal r = centre.x() + w / 2;
    const qreal tl = centre.x() - w * 0.28;
    const qreal tr = centre.x() + w * 0.28;
    QPainterPath outline;
    outline.moveTo(tl, top);
    outline.lineTo(tr, top);
    outline.lineTo(r, girdle);
    outline.lineTo(centre.x(), bottom);
    outline.lineTo(l, girdle);
    outline.closeSubpath();
    // The fill runs diagonally from white at the top-left of the bounding box to pale blue at the
    // bottom-right.
    QLinearGradient fill(l, top, r, bottom);
    fill.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    fill.setColorAt(1, QColor(0xCF, 0xE2, 0xF0));
    p.setBrush(fill);
    p.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(outline);
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(l, girdle), QPointF(r, girdle));
    const qreal mid = centre.x();
    // The crown zigzags from the table's left corner down to the girdle, up to the table's middle,
    // down again and up to its right corner.
    const QPointF crown[] = {{tl, top}, {mid - w * 0.14, girdle}, {mid, top}, {mid + w * 0.14, girdle}, {tr, top}};
    p.drawPolyline(crown, 5);
    // Four pavilion lines converge from the girdle on the bottom point.
    for (qreal fx : {l + w * 0.22, mid - w * 0.14, mid + w * 0.14, r - w * 0.22})
        p.drawLine(QPointF(fx, girdle), QPointF(mid, bottom));
}

} // namespace

// Lays out for the fixed 800 by 500 size: text bands are inset 40 px on each side and stack
// downward (title 190 to 270, subtitle 268 to 312, rule at 324, description 336 to 370, invitation
// band 390 to 440, click hint 452 to 482), below the gem, which ends near y 170. The name and
// subtitle are drawn as literals; only the three sentences go through translation.
QImage LinkPictures::welcome() {
    QImage image = paper(kWelcomeSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = kWelcomeSize.width();
    // The halo is centred 6 px below the gem and has the same 150 radius as the gem's width.
    halo(p, QPointF(w / 2, 118), 150, kBlue);
    gemGlyph(p, QPointF(w / 2, 112), 150, kBlue);
    drawCentredText(p, QRectF(40, 190, w - 80, 80), QStringLiteral("Brevant"), 66, true, kInk);
    drawCentredText(p, QRectF(40, 268, w - 80, 44), QStringLiteral("Quarzel Data Import Utility"), 30, false, kBlue);
    p.setPen(QPen(kBlue, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(w / 2 - 60, 324), QPointF(w / 2 + 60, 324));
    drawCentredText(p, QRectF(40, 336, w - 80, 34),
                    QCoreApplication::translate("brevant::LinkPictures", "Builds the catalogue database of the Quarzel tablet app"), 18, false, kSoftInk);
    // The invitation stands on a pale band so the eye finds it first.
    const QRectF band(w / 2 - 190, 390, 380, 50);
    p.setPen(Qt::NoPen);
    // The band is kBlue at alpha 30, a tint that stays pale over the paper.
    p.setBrush(QColor(kBlue.red(), kBlue.green(), kBlue.blue(), 30));
    p.drawRoundedRect(band, 25, 25);
    drawCentredText(p, band, QCoreApplication::translate("brevant::LinkPictures", "Press Next to begin"), 24, true, kBlue);
    drawCentredText(p, QRectF(40, 452, w - 80, 30), QCoreApplication::translate("brevant::LinkPictures", "Click this picture to see the plug-ins on the web"),
                    14, false, kSoftInk);
    return image;
}

// Welcome, and any value not listed, falls through to the kBlue return after the switch.
QColor deployColour(LinkPicture picture) {
    switch (picture) {
    case LinkPicture::DeployCloud: return kBlue;
    case LinkPicture::DeployITunes: return kPlum;
    case LinkPicture::DeployAndroid: return kSage;
    case LinkPicture::Welcome: break;
    }
    return kBlue;
}

void paintDeployGlyph(QPainter& p, LinkPicture picture, const QRectF& box) {
    // save/restore keeps the antialiasing hint and the pens and brushes set by the glyph helpers
    // from leaking into the caller's painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = deployColour(picture);
    // The halo's radius is 1.37 times the box's half-width. For a 190 box that is about 130,
    // larger than the 115 half-width of the 230 image in drawLinkPicture, so the halo is cut off
    // at the image edges.
    halo(p, box.center(), box.width() / 2 * 1.37, colour);
    switch (picture) {
    case LinkPicture::DeployCloud: cloudGlyph(p, box, colour); break;
    case LinkPicture::DeployITunes: noteGlyph(p, box, colour); break;
    case LinkPicture::DeployAndroid: tabletGlyph(p, box, colour); break;
    case LinkPicture::Welcome: break;
    }
    p.restore();
}

DeployTileTexts deployTileTexts(LinkPicture picture) {
    // The link hint is the translated phrase followed by a blank and a single right-pointing angle
    // quotation mark. The same hint serves all three tiles.
    const QString more = QCoreApplication::translate("brevant::LinkPictures", "More on the web") + QStringLiteral(" \u203A");
    switch (picture) {
    case LinkPicture::DeployCloud:
        // The tile words Cloud, iTunes and Android are literals; only the help lines are
        // translated.
        return {QStringLiteral("Cloud"), QCoreApplication::translate("brevant::LinkPictures", "Send the catalogue through a cloud service"), more};
    case LinkPicture::DeployITunes:
        return {QStringLiteral("iTunes"), QCoreApplication::translate("brevant::LinkPictures", "Copy the catalogue with iTunes file sharing"), more};
    case LinkPicture::DeployAndroid:
        return {QStringLiteral("Android"), QCoreApplication::translate("brevant::LinkPictures", "Copy the catalogue to an Android tablet"), more};
    case LinkPicture::Welcome: break;
    }
    // Welcome has no tile, so it gets the product name with empty help and hint.
    return {QStringLiteral("Brevant"), QString(), QString()};
}

QImage drawLinkPicture(LinkPicture picture) {
    // Welcome returns its own 800 by 500 picture. Every other value gets a 230-square paper whose
    // 190-square inner box holds the glyph at scale 1.
    if (picture == LinkPicture::Welcome) return LinkPictures::welcome();
    // A deploy tile's glyph on its paper; the tile writes its words as text of its own.
    QImage image = paper(LinkPictures::kGlyphSize);
    QPainter p(&image);
    paintDeployGlyph(p, picture, QRectF(QPointF(0, 0), LinkPictures::kGlyphSize).adjusted(20, 20, -20, -20));
    return image;
}

} // namespace brevant
