// Draws the picture shown and stored for models without a picture of their own.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) return 2;
    QImage img(640, 480, QImage::Format_RGB32);
    img.fill(QColor(0xF4, 0xF4, 0xF2));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A simple ring outline: the catalogue is jewellery, the picture says "none yet".
    QPen pen(QColor(0xB8, 0xB8, 0xB4), 14);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(320, 215), 95, 95);
    QPainterPath stone;
    stone.moveTo(320, 95); stone.lineTo(345, 120); stone.lineTo(320, 140); stone.lineTo(295, 120);
    stone.closeSubpath();
    p.setBrush(QColor(0xD0, 0xD0, 0xCC));
    p.setPen(QPen(QColor(0xB8, 0xB8, 0xB4), 4));
    p.drawPath(stone);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(34);
    p.setFont(f);
    p.setPen(QColor(0x90, 0x90, 0x8C));
    p.drawText(QRect(0, 360, 640, 60), Qt::AlignCenter, QStringLiteral("No image"));
    p.end();
    return img.save(QString::fromLocal8Bit(argv[1]), "JPG", 85) ? 0 : 1;
}
