/*
 * Shows one picture on a white area. loadFile first calls clear(), then reads the file through
 * QImageReader, shrinking it during the read when either side exceeds kMaxSide, and keeps the
 * picture and its path. paintEvent fits the picture to the widget with its aspect ratio kept,
 * scales that by m_zoom and centres it. wheelEvent changes m_zoom. Because clear() runs first, a
 * failed load leaves the view empty at zoom 1.
 */
#include "ModelImageView.h"

#include <QImageReader>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace brevant {

namespace {
// A camera picture is far bigger than the preview; reading it at a bounded size keeps
// moving through the grid quick while leaving room to zoom in.
constexpr int kMaxSide = 2048;
constexpr double kMinZoom = 0.125, kMaxZoom = 16.0;
}

ModelImageView::ModelImageView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ModelImage"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setMinimumSize(64, 48);
}

void ModelImageView::clear() {
    m_image = QImage();
    m_file.clear();
    m_zoom = 1.0;
    update();
}

bool ModelImageView::loadFile(const QString& path) {
    clear();
    if (path.isEmpty()) return false;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // A 4000x3000 picture is read at 2048x1536. When the reader cannot tell the size beforehand,
    // size() is invalid and the picture is read whole.
    if (size.isValid() && (size.width() > kMaxSide || size.height() > kMaxSide))
        reader.setScaledSize(size.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull()) return false;
    m_image = image;
    m_file = path;
    update();
    return true;
}

void ModelImageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (m_image.isNull()) return;
    // Fitting comes before zoom. A 1000x500 picture in a 400x400 widget fits to 400x200, and at
    // zoom 2 it is drawn at 800x400. The offset in the next line then turns negative, so the
    // picture overflows both sides equally.
    const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio) * m_zoom;
    const QRectF target(QPointF((width() - fitted.width()) / 2.0, (height() - fitted.height()) / 2.0), fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
}

void ModelImageView::wheelEvent(QWheelEvent* event) {
    if (m_image.isNull()) return;
    const double steps = event->angleDelta().y() / 120.0;
    // One wheel notch (120 units) multiplies the zoom by 1.2, and a notch the other way divides by
    // it. The result stays between 1/8 and 16.
    m_zoom = std::clamp(m_zoom * std::pow(1.2, steps), kMinZoom, kMaxZoom);
    update();
    event->accept();
}

} // namespace brevant
