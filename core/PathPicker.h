#pragma once
// The one picker behind every path field's browse button.
#include <QString>

namespace brevant {

class PlatformUi;

/// What a path field holds.
enum class PathKind { File, Folder };

/// Opens the file dialog (filter in the "Text (*.ext)|*.ext|..." form) or the folder
/// dialog in the folder of current: its text up to the last "/" or "\" (paths may have
/// been typed the Windows way), "/" for a file at the root, the dialog's own start when
/// it has neither. Returns the chosen file, or the chosen folder with a closing "/", or
/// current unchanged when the user cancels.
QString pickPath(PlatformUi& ui, PathKind kind, const QString& current, const QString& filter = {});

} // namespace brevant
