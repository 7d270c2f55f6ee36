/*
 * Passes runKeepingAlive's periodic tick on to the given Feedback's keepAlive().
 */
#include "Feedback.h"

#include "KeepAlive.h"

namespace brevant {

void runKeepingAlive(Feedback& feedback, const std::function<void()>& work) {
    runKeepingAlive(work, [&feedback] { feedback.keepAlive(); });
}

} // namespace brevant
