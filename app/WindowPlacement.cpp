/*
 * Keeps the main window's normal rectangle and its maximised flag in the MainWindow group of an
 * INI file. attach reads the saved placement, fits it to the current screens and applies it, and
 * then installs the object as an event filter, so the window's close event writes of(window) back
 * to the file. fitSavedPlacement works only on the rectangles it is given, and apply gathers those
 * from the screens' available geometry, the primary screen first.
 */
#include "WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace brevant {

namespace {

const char* const kGroup = "MainWindow";

// Picks the screen with the largest overlap. On a tie the earlier screen keeps its place, so the
// primary screen, listed first, wins. With no overlap at all the result is a null QRect. The area
// is computed in qint64 so that width times height cannot overflow int.
QRect screenFor(const QRect& window, const QList<QRect>& screens) {
    QRect best;
    qint64 bestArea = 0;
    for (const QRect& screen : screens) {
        const QRect common = screen.intersected(window);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    return best;
}

} // namespace

QRect fitSavedPlacement(const QRect& normal, const QList<QRect>& screens, const QMargins& frame, const QSize& minimum) {
    // With no screens, or an invalid rectangle, the rectangle is returned unchanged.
    if (screens.isEmpty() || !normal.isValid()) return normal;
    // The frame is added before the overlap test, so the overlap is measured for the whole window,
    // frame included.
    const QRect onScreen = screenFor(normal.marginsAdded(frame), screens);
    const QRect room = (onScreen.isValid() ? onScreen : screens.first()).marginsRemoved(frame);
    // The minimum is first cut to the room, so it cannot push the size past the screen. Example:
    // room 1920x1040, minimum 400x300, normal 2500x200 gives 2500x300, then bounded to 1920x300.
    const QSize size = normal.size().expandedTo(minimum.boundedTo(room.size())).boundedTo(room.size());
    if (!onScreen.isValid()) {
        // Its screen is gone: the window comes back in the middle of the primary screen.
        return QRect(QPoint(room.left() + (room.width() - size.width()) / 2,
                            room.top() + (room.height() - size.height()) / 2),
                     size);
    }
    // Since size never exceeds the room, the upper bound is never below the lower one. Example:
    // room left 0, width 1920, window width 800, saved left 1500 gives x = 1120.
    const int x = qBound(room.left(), normal.left(), room.left() + room.width() - size.width());
    const int y = qBound(room.top(), normal.top(), room.top() + room.height() - size.height());
    return QRect(QPoint(x, y), size);
}

// The window is the parent, so the placement object is deleted together with the window.
WindowPlacement::WindowPlacement(QWidget* window, QString statePath)
    : QObject(window), m_window(window), m_statePath(std::move(statePath)) {}

WindowPlacement* WindowPlacement::attach(QWidget* window, const QString& statePath, const QMargins& frame) {
    auto* placement = new WindowPlacement(window, statePath);
    const SavedPlacement saved = read(statePath);
    if (saved.isValid()) apply(window, saved, frame);
    window->installEventFilter(placement);
    return placement;
}

SavedPlacement WindowPlacement::read(const QString& statePath) {
    QSettings file(statePath, QSettings::IniFormat);
    file.beginGroup(QLatin1String(kGroup));
    // toInt clears its flag for a missing key or for text that is not a number, which is how a
    // missing or broken value is detected.
    bool ok[4] = {};
    const int x = file.value(QStringLiteral("x")).toInt(&ok[0]);
    const int y = file.value(QStringLiteral("y")).toInt(&ok[1]);
    const int width = file.value(QStringLiteral("width")).toInt(&ok[2]);
    const int height = file.value(QStringLiteral("height")).toInt(&ok[3]);
    SavedPlacement placement;
    // A file edited by hand or cut short leaves the window where it opens by itself.
    if (!(ok[0] && ok[1] && ok[2] && ok[3]) || width <= 0 || height <= 0) return placement;
    placement.normal = QRect(x, y, width, height);
    // A missing maximized key reads as false.
    placement.maximized = file.value(QStringLiteral("maximized")).toBool();
    return placement;
}

bool WindowPlacement::write(const QString& statePath, const SavedPlacement& placement) {
    QSettings file(statePath, QSettings::IniFormat);
    file.beginGroup(QLatin1String(kGroup));
    file.setValue(QStringLiteral("x"), placement.normal.x());
    file.setValue(QStringLiteral("y"), placement.normal.y());
    file.setValue(QStringLiteral("width"), placement.normal.width());
    file.setValue(QStringLiteral("height"), placement.normal.height());
    file.setValue(QStringLiteral("maximized"), placement.maximized);
    file.endGroup();
    // sync flushes the values now, so status() reports a write failure before the function
    // returns.
    file.sync();
    return file.status() == QSettings::NoError;
}

SavedPlacement WindowPlacement::of(const QWidget* window) {
    SavedPlacement placement;
    // A maximised window keeps the place it goes back to when it is restored.
    placement.normal = window->normalGeometry();
    placement.maximized = window->isMaximized();
    return placement;
}

void WindowPlacement::apply(QWidget* window, const SavedPlacement& placement, const QMargins& frame) {
    QList<QRect> screens;
    // The primary screen goes first, because fitSavedPlacement centres on the first screen when
    // the saved rectangle overlaps none.
    if (QScreen* primary = QGuiApplication::primaryScreen()) screens << primary->availableGeometry();
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen()) screens << screen->availableGeometry();
    window->setGeometry(fitSavedPlacement(placement.normal, screens, frame, window->minimumSize()));
    // The window is maximised after setGeometry, so restoring it returns it to the fitted normal
    // rectangle.
    if (placement.maximized) window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event) {
    // The place is kept when the window closes, whatever else the close does.
    if (watched == m_window && event->type() == QEvent::Close) write(m_statePath, of(m_window));
    // Returning false lets the close event reach the window as usual.
    return false;
}

} // namespace brevant
