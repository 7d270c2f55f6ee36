#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace brevant {

MainWindowPlacement placeMainWindow(const QRect& available, const QMargins& frame) {
    const QRect room = available.marginsRemoved(frame);
    MainWindowPlacement place;
    place.minimum = QSize(880, 780).boundedTo(room.size());
    const QSize size = QSize(1010, 741).expandedTo(place.minimum).boundedTo(room.size());
    place.client = QRect(QPoint(room.left() + (room.width() - size.width()) / 2,
                                room.top() + (room.height() - size.height()) / 2),
                         size);
    return place;
}

void placeOnPrimaryScreen(QWidget& window) {
    // The frame is not known before the window manager has drawn it, so room is left
    // for a usual title bar and border.
    const QMargins frameAllowance(8, 40, 8, 8);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    const MainWindowPlacement place = placeMainWindow(available, frameAllowance);
    window.setMinimumSize(place.minimum);
    window.setGeometry(place.client);
}

} // namespace brevant
