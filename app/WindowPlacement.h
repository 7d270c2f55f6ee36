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

/// Gives the window its minimum size and its place on the primary screen.
void placeOnPrimaryScreen(QWidget& window);

} // namespace brevant
