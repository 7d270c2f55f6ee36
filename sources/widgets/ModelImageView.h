#pragma once
#include <QImage>
#include <QWidget>

namespace brevant {

/// The picture of the model preview (ModelImage): white background, the picture fitted
/// into the area and centred, zoomed in and out with the mouse wheel, no scroll bars.
class ModelImageView : public QWidget {
    Q_OBJECT
public:
    explicit ModelImageView(QWidget* parent = nullptr);

    /// Loads a picture file; an unreadable or missing file leaves the view empty.
    /// Returns true when a picture is shown. The zoom goes back to the fitted size.
    bool loadFile(const QString& path);
    void clear();
    bool hasPicture() const { return !m_image.isNull(); }
    QString fileName() const { return m_file; }
    /// 1 is the fitted size.
    double zoom() const { return m_zoom; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QImage m_image;
    QString m_file;
    double m_zoom = 1.0;
};

} // namespace brevant
