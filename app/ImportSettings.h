#pragma once
#include <QDate>

namespace brevant {

/// Fills a missing end of the creation-date range: a lone "from" runs to today, a lone
/// "to" starts on 31 December 1899. Null dates are empty pickers.
void completeCreationDates(QDate& from, QDate& to, const QDate& today);

} // namespace brevant
