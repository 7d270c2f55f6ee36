/*
 * Turns a path field's text into a dialog's start folder, and the dialog's answer back into the
 * field's text.
 */
#include "PathPicker.h"

#include "PlatformUi.h"

#include <algorithm>

namespace brevant {

QString pickPath(PlatformUi& ui, PathKind kind, const QString& current, const QString& filter) {
    const qsizetype cut = std::max(current.lastIndexOf(QLatin1Char('/')), current.lastIndexOf(QLatin1Char('\\')));
    // "/a.txt" (cut 0) gives "/", "C:\d\f.txt" gives "C:\d", and a bare "f.txt" gives an empty
    // start.
    const QString start = cut < 0 ? QString() : cut == 0 ? current.left(1) : current.left(cut);
    if (kind == PathKind::File) {
        const QString chosen = ui.openFileName(start, filter);
        return chosen.isEmpty() ? current : chosen;
    }
    QString chosen = ui.folder(start);
    if (chosen.isEmpty()) return current;
    if (!chosen.endsWith(QLatin1Char('/'))) chosen += QLatin1Char('/');
    return chosen;
}

} // namespace brevant
