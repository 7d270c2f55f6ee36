/*
 * Decides after a generation run whether to send a desktop notification and picks its translated
 * wording from the outcome.
 */
#include "RunEndNotice.h"

#include "catalogue/GenerationRun.h"
#include "core/PlatformUi.h"

#include <QCoreApplication>
#include <QDir>

namespace brevant {

bool notifyRunEnd(const GenerationOutcome& outcome, bool windowActive, PlatformUi& ui) {
    // Runs that never started, were cancelled or were stopped return here, before the timing
    // check, however long they took.
    if (!outcome.started || outcome.cancelled || outcome.stopped) return false;
    // With kLongRunMs at 30000, a run of 30000 ms sends nothing and one of 30001 ms does, but only
    // while the window is not active.
    if (!runEndWorthNotifying(outcome.report.elapsedMs, windowActive)) return false;
    // Failure is checked first: a failed run that also carries an error message still gets the
    // not-generated text.
    if (outcome.failed)
        ui.notify(QCoreApplication::translate("RunEndNotice", "The catalogue was not generated"),
                  QCoreApplication::translate("RunEndNotice",
                                              "The generation run failed; the catalogue was left as it was."));
    else if (!outcome.errorMessage.isEmpty())
        ui.notify(QCoreApplication::translate("RunEndNotice", "The catalogue was generated with an error"),
                  QCoreApplication::translate("RunEndNotice", "The window shows the error."));
    else
        ui.notify(QCoreApplication::translate("RunEndNotice", "The catalogue is ready"),
                  QDir::toNativeSeparators(outcome.catalogueDatabasePath));
    return true;
}

} // namespace brevant
