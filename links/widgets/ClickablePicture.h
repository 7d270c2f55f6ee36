#pragma once
#include <QImage>
#include <QWidget>

namespace brevant {

/// A picture that acts as a link: it emits clicked() on a left click (press and
/// release inside it) and on Space or Enter when it has the keyboard focus. The
/// picture is drawn centred at its own size, and scaled down (keeping its shape) when
/// the widget is smaller.
class ClickablePicture : public QWidget {
    Q_OBJECT
public:
    explicit ClickablePicture(const QImage& image = QImage(), QWidget* parent = nullptr);

    const QImage& image() const { return m_image; }
    /// The hand pointer over the picture (a link), or the normal one.
    void setHandCursor(bool hand);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QImage m_image;
    bool m_pressed = false;
};

} // namespace brevant
