#pragma once
// Where the main window opens and how far it can be shrunk.
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace brevant {

struct MainWindowPlacement {
    QRect client;  ///< the client area (the window without its frame)
    QSize minimum; ///< the smallest client size
};
/// The window's own sizes (1010 × 741, at least 880 × 780) cut to what fits on a screen
/// whose free area (panels left out) is available, with frame around the client area,
/// and centred there: a small screen gets a window that fits, a large one the window's
/// own size.
MainWindowPlacement placeMainWindow(const QRect& available, const QMargins& frame);

/// The room left for the window's frame: the frame is not known before the window
/// manager has drawn it, so a usual title bar and border are assumed.
inline QMargins frameAllowance() { return QMargins(8, 40, 8, 8); }

/// Gives the window its minimum size and its place on the primary screen.
void placeOnPrimaryScreen(QWidget& window);

} // namespace brevant
