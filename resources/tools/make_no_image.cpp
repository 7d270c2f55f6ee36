// Draws the picture shown and stored for models without a picture of their own.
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
    // A ring outline and nothing else: the catalogue is jewellery, and the picture is
    // stored in the catalogue the shop's customers browse, in whatever language they
    // read, so it says "none yet" without a word.
    QPen pen(QColor(0xB8, 0xB8, 0xB4), 14);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(320, 262), 105, 105);
    QPainterPath stone;
    stone.moveTo(320, 128); stone.lineTo(348, 156); stone.lineTo(320, 178); stone.lineTo(292, 156);
    stone.closeSubpath();
    p.setBrush(QColor(0xD0, 0xD0, 0xCC));
    p.setPen(QPen(QColor(0xB8, 0xB8, 0xB4), 4));
    p.drawPath(stone);
    p.end();
    return img.save(QString::fromLocal8Bit(argv[1]), "JPG", 85) ? 0 : 1;
}
