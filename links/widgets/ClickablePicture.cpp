/*
 * Provides two keyboard-reachable buttons that act as links: a picture drawn centred and shrunk to
 * fit, and a deploy tile that stacks a glyph, a large word, a coloured rule, wrapped help and a
 * bold link hint. Neither opens anything itself; each only emits clicked(), on a mouse click, on
 * Space through QAbstractButton, or on Return or Enter here. Both draw the style's focus frame
 * when focused. For the tile, textHeight must measure exactly the gaps and wrapping that
 * paintEvent draws, because the size hints and the glyph's share of the height are worked out from
 * it.
 */
#include "ClickablePicture.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace brevant {

namespace {

// Enter clicks a link as Space does: a keyboard user expects either.
bool clickKey(const QKeyEvent* event) { return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter; }

// The frame is inset by 2 pixels so that it stays inside the widget and clear of the tile's
// 2-pixel hover edge.
void paintFocus(QWidget* widget, QPainter& p) {
    QStyleOptionFocusRect option;
    option.initFrom(widget);
    option.rect = widget->rect().adjusted(2, 2, -2, -2);
    widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, widget);
}

// Tile spacing in pixels: a margin on every side, the glyph side's limits, and the width a tile
// asks for at least.
constexpr int kTileMargin = 16;
constexpr int kGlyphLargest = 190;
constexpr int kGlyphSmallest = 40;
constexpr int kTileWidth = 240;

} // namespace

ClickablePicture::ClickablePicture(const QImage& image, QWidget* parent) : QAbstractButton(parent), m_image(image) {
    // Reachable with Tab like any other control of the wizard.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ClickablePicture::setHandCursor(bool hand) {
    if (hand) setCursor(Qt::PointingHandCursor);
    else unsetCursor();
}

// With no image the picture still asks for 100 by 100, so an empty picture keeps a place in its
// layout.
QSize ClickablePicture::sizeHint() const { return m_image.isNull() ? QSize(100, 100) : m_image.size(); }

QSize ClickablePicture::minimumSizeHint() const {
    // A quarter of the image, at least 16 by 16: an image of 200 by 40 gives 50 by 10, raised to
    // 50 by 16.
    return m_image.isNull() ? QSize(16, 16) : (m_image.size() / 4).expandedTo(QSize(16, 16));
}

void ClickablePicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!m_image.isNull()) {
        QSize size = m_image.size();
        // Only ever scaled down: a picture smaller than the widget keeps its own size and is
        // centred instead.
        if (size.width() > width() || size.height() > height()) size.scale(this->size(), Qt::KeepAspectRatio);
        // Example: a 100 by 50 image in a 300 by 150 widget is drawn at (100, 50).
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, m_image);
    }
    if (hasFocus()) paintFocus(this, p);
}

// Any other key, Space among them, goes to QAbstractButton, which turns Space into a click.
void ClickablePicture::keyPressEvent(QKeyEvent* event) {
    if (clickKey(event)) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// ------------------------------------------------------------------ deploy tiles

DeployTile::DeployTile(const QString& word, const QString& help, const QString& more, const QColor& colour,
                       std::function<void(QPainter&, const QRectF&)> paintGlyph, QWidget* parent)
    : QAbstractButton(parent), m_help(help), m_more(more), m_colour(colour), m_paintGlyph(std::move(paintGlyph)) {
    setText(word);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // Hover events make the widget repaint as the pointer enters and leaves, so the hover edge
    // appears and disappears.
    setAttribute(Qt::WA_Hover);   // the edge follows the pointer
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

QFont DeployTile::wordFont() const {
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 2);
    f.setBold(true);
    return f;
}

QFont DeployTile::moreFont() const {
    QFont f = font();
    f.setBold(true);
    return f;
}

// The gaps 14 and 12 match paintEvent: 6 + 8 under the word, 12 under the help; changing one there
// without changing it here misplaces the glyph.
int DeployTile::textHeight(int width) const {
    const int inner = width - 2 * kTileMargin;
    const QFontMetrics words(wordFont());
    const QFontMetrics body(font());
    const QFontMetrics more(moreFont());
    const int help = body.boundingRect(QRect(0, 0, inner, 10000), Qt::TextWordWrap | Qt::AlignHCenter, m_help).height();
    // The word, the coloured line under it, the help and the link hint, spaced.
    return words.height() + 14 + help + 12 + more.height();
}

QSize DeployTile::sizeHint() const {
    int width = kTileWidth;
    // A long word or hint widens the tile past 240 so that neither is cut.
    width = std::max(width, QFontMetrics(wordFont()).horizontalAdvance(text()) + 2 * kTileMargin);
    width = std::max(width, QFontMetrics(moreFont()).horizontalAdvance(m_more) + 2 * kTileMargin);
    return {width, kTileMargin + kGlyphLargest + 12 + textHeight(width) + kTileMargin};
}

QSize DeployTile::minimumSizeHint() const {
    // The words stay whole; the glyph may shrink.
    const int width = std::max(QFontMetrics(wordFont()).horizontalAdvance(text()), QFontMetrics(moreFont()).horizontalAdvance(m_more)) +
                      2 * kTileMargin;
    return {width, kTileMargin + kGlyphSmallest + 12 + textHeight(width) + kTileMargin};
}

void DeployTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient paper(0, 0, 0, height());
    paper.setColorAt(0, QColor(0xF6, 0xF9, 0xFC));
    paper.setColorAt(1, QColor(0xDE, 0xE8, 0xF1));
    p.fillRect(rect(), paper);
    if (underMouse() || isDown()) {
        QColor edge = m_colour;
        edge.setAlpha(isDown() ? 140 : 70);
        p.setPen(QPen(edge, 2));
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

    const int inner = width() - 2 * kTileMargin;
    const int words = textHeight(width());
    // Example: a tile 240 wide and 400 high with words 100 high gives min(256, 208) = 208, clamped
    // to 190. A tile too low still gets a glyph of 40, and then the words run past the bottom.
    const int glyph = std::clamp(std::min(height() - 2 * kTileMargin - 12 - words, inner), kGlyphSmallest, kGlyphLargest);
    // Glyph and words together, centred in the tile's height.
    int y = std::max(kTileMargin, (height() - (glyph + 12 + words)) / 2);
    if (m_paintGlyph) m_paintGlyph(p, QRectF((width() - glyph) / 2.0, y, glyph, glyph));
    y += glyph + 12;

    const QFontMetrics wordMetrics(wordFont());
    p.setFont(wordFont());
    p.setPen(QColor(0x22, 0x31, 0x3F));
    p.drawText(QRect(kTileMargin, y, inner, wordMetrics.height()), Qt::AlignCenter, text());
    y += wordMetrics.height() + 6;
    p.setPen(QPen(m_colour, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(width() / 2.0 - 30, y + 2), QPointF(width() / 2.0 + 30, y + 2));
    y += 8;
    p.setFont(font());
    p.setPen(QColor(0x55, 0x66, 0x77));
    // Measured with the same flags and inner width as textHeight, so the help takes the height
    // that was reserved for it.
    const QRect help = p.boundingRect(QRect(kTileMargin, y, inner, 10000), Qt::TextWordWrap | Qt::AlignHCenter, m_help);
    p.drawText(QRect(kTileMargin, y, inner, help.height()), Qt::TextWordWrap | Qt::AlignHCenter, m_help);
    y += help.height() + 12;
    p.setFont(moreFont());
    p.setPen(m_colour.darker(115));
    p.drawText(QRect(kTileMargin, y, inner, QFontMetrics(moreFont()).height()), Qt::AlignCenter, m_more);
    if (hasFocus()) paintFocus(this, p);
}

// Return and Enter click as in ClickablePicture; the tile repeats the handling because it is not a
// ClickablePicture.
void DeployTile::keyPressEvent(QKeyEvent* event) {
    if (clickKey(event)) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace brevant
