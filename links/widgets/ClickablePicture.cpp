#include "ClickablePicture.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace brevant {

ClickablePicture::ClickablePicture(const QImage& image, QWidget* parent) : QWidget(parent), m_image(image) {
    // Reachable with Tab like any other control of the wizard.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ClickablePicture::setHandCursor(bool hand) {
    if (hand) setCursor(Qt::PointingHandCursor);
    else unsetCursor();
}

QSize ClickablePicture::sizeHint() const { return m_image.isNull() ? QSize(100, 100) : m_image.size(); }

QSize ClickablePicture::minimumSizeHint() const {
    return m_image.isNull() ? QSize(16, 16) : (m_image.size() / 4).expandedTo(QSize(16, 16));
}

void ClickablePicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!m_image.isNull()) {
        QSize size = m_image.size();
        if (size.width() > width() || size.height() > height()) size.scale(this->size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, m_image);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

void ClickablePicture::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ClickablePicture::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        event->accept();
        // Like a button: letting go outside the picture cancels the click.
        if (rect().contains(event->position().toPoint())) emit clicked();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ClickablePicture::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        emit clicked();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace brevant
