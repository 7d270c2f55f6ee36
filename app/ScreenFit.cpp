/*
 * Computes the main window's client rectangle and minimum size from a screen's free area, then
 * applies both to a window on the primary screen.
 */
#include "ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace brevant {

MainWindowPlacement placeMainWindow(const QRect& available, const QMargins& frame) {
    const QRect room = available.marginsRemoved(frame);
    MainWindowPlacement place;
    place.minimum = QSize(880, 780).boundedTo(room.size());
    // Example: a 1366 × 768 free area less the 8/40/8/8 allowance leaves 1350 × 720, so the
    // minimum is 880 × 720 and the size 1010 × 720 at x = 8 + 170 = 178, y = 40; where room
    // allows, the 780 minimum height lifts 741 to 780.
    const QSize size = QSize(1010, 741).expandedTo(place.minimum).boundedTo(room.size());
    place.client = QRect(QPoint(room.left() + (room.width() - size.width()) / 2,
                                room.top() + (room.height() - size.height()) / 2),
                         size);
    return place;
}

void placeOnPrimaryScreen(QWidget& window) {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen a 1920 × 1080 area is assumed.
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    const MainWindowPlacement place = placeMainWindow(available, frameAllowance());
    window.setMinimumSize(place.minimum);
    window.setGeometry(place.client);
}

} // namespace brevant
