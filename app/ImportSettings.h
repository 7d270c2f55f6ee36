#pragma once
#include <QDate>
#include <QString>

namespace brevant {

struct Configuration;

/// Returns true when the source's settings allow a load; otherwise message holds the
/// reason. Texts count as typed: a text of blanks is not empty.
bool validateImportSettings(const Configuration& c, QString& message);

/// Fills a missing end of the creation-date range: a lone "from" runs to today, a lone
/// "to" starts on 31 December 1899. Null dates are empty pickers.
void completeCreationDates(QDate& from, QDate& to, const QDate& today);

} // namespace brevant
