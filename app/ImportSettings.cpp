/*
 * Completes a half-filled creation-date range, leaving full or empty ranges unchanged.
 */
#include "ImportSettings.h"

namespace brevant {

void completeCreationDates(QDate& from, QDate& to, const QDate& today) {
    if (from.isValid() && !to.isValid()) to = today;
    else if (!from.isValid() && to.isValid()) from = QDate(1899, 12, 31);
}

} // namespace brevant
