#pragma once
// The main window opens where the user left it: same size, same place, maximised or
// not. The state is the user's, kept apart from the settings file.
#include "core/AppPaths.h"

#include <QList>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QString>

class QWidget;

namespace brevant {

/// A window's place as it was when it closed: its client area when not maximised, and
/// whether it was maximised.
struct SavedPlacement {
    QRect normal;
    bool maximized = false;
    bool isValid() const { return normal.isValid(); }
};

/// Where a window saved at normal opens among the screens of now, given the free area
/// (panels left out) of each screen, the primary one first, and room for the frame: on
/// the screen it overlaps most, or centred on the primary screen when it overlaps none;
/// no larger than that screen's free area, no smaller than minimum (itself cut to the
/// free area), and moved inside it.
QRect fitSavedPlacement(const QRect& normal, const QList<QRect>& screens, const QMargins& frame, const QSize& minimum);

/// Reads the window's place at start and writes it when the window closes.
class WindowPlacement : public QObject {
    Q_OBJECT
public:
    /// Puts window where it was last left (nothing when no place was saved) and saves its
    /// place when it closes. The object belongs to window. frame is the room left for the
    /// window's frame, as when it was first placed.
    static WindowPlacement* attach(QWidget* window, const QString& statePath, const QMargins& frame);

    static SavedPlacement read(const QString& statePath);
    /// False when the file could not be written.
    static bool write(const QString& statePath, const SavedPlacement& placement);

    /// window's place as it would be saved now.
    static SavedPlacement of(const QWidget* window);
    /// Puts window at placement, fitted to the screens it has now.
    static void apply(QWidget* window, const SavedPlacement& placement, const QMargins& frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowPlacement(QWidget* window, QString statePath);

    QWidget* m_window;
    QString m_statePath;
};

} // namespace brevant
