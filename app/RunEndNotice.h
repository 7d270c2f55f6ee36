#pragma once
// A generation run can take many minutes, and the user often works in another window
// meanwhile. When a long run ends while the window is not the active one, the desktop
// is told, so that nobody has to keep looking.
#include <QtGlobal>

namespace brevant {

struct GenerationOutcome;
class PlatformUi;

/// Runs up to this long end while the user is still watching.
inline constexpr qint64 kLongRunMs = 30000;

/// True when a run of elapsedMs that ends with the window active (or not) is worth a
/// notification: a long run, the window not active.
inline bool runEndWorthNotifying(qint64 elapsedMs, bool windowActive) {
    return elapsedMs > kLongRunMs && !windowActive;
}

/// After a generation run: a desktop notification of how it ended (ready, generated with
/// an error, not generated) when the run was long and the window is not active. A run
/// that stopped at its checks, was cancelled or was stopped by the end of the session
/// says nothing. True when a notification went out.
bool notifyRunEnd(const GenerationOutcome& outcome, bool windowActive, PlatformUi& ui);

} // namespace brevant
