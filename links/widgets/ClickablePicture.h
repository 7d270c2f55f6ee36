#pragma once
#include <QAbstractButton>
#include <QImage>
#include <functional>

namespace brevant {

/// A picture that acts as a link: a button (so screen readers say what it is and its
/// name) that emits clicked() on a left click (press and release inside it) and on
/// Space or Enter when it has the keyboard focus. The picture is drawn centred at its
/// own size, and scaled down (keeping its shape) when the widget is smaller.
class ClickablePicture : public QAbstractButton {
    Q_OBJECT
public:
    explicit ClickablePicture(const QImage& image = QImage(), QWidget* parent = nullptr);

    const QImage& image() const { return m_image; }
    /// The hand pointer over the picture (a link), or the normal one.
    void setHandCursor(bool hand);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QImage m_image;
};

/// A deploy tile of the last page: its glyph, and its word, a line of help and the
/// link hint written as text in the window's font, so that they stay readable at any
/// screen scale; the glyph takes the room that is left. A button whose text is the word.
class DeployTile : public QAbstractButton {
    Q_OBJECT
public:
    /// paintGlyph draws the glyph into a square.
    DeployTile(const QString& word, const QString& help, const QString& more, const QColor& colour,
               std::function<void(QPainter&, const QRectF&)> paintGlyph, QWidget* parent = nullptr);

    QString help() const { return m_help; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QFont wordFont() const;
    QFont moreFont() const;
    /// The height of the words under the glyph at a width.
    int textHeight(int width) const;

    QString m_help;
    QString m_more;
    QColor m_colour;
    std::function<void(QPainter&, const QRectF&)> m_paintGlyph;
};

} // namespace brevant
