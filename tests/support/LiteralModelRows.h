#pragma once
// The model statements written out as literal SQL text: the reference the run's prepared
// statements with bound values (ModelRowBinder) are checked against. Both take their
// values from writeModelColumns; what differs is how a value reaches the database.
#include "catalogue/ModelRowWriter.h"

#include <QString>
#include <vector>

namespace brevant::test {

/// Replaces every marker ":NAME" followed by a blank, ")", ",", ";" or carriage return
/// with the literal of the first entry of that name (inserted literals are never
/// searched again), then rewrites "= null"/"<> null" after the first WHERE into
/// "is null"/"is not null" outside quoted literals. Throws ValueConversionError.
QString expandSQLParams(const QString& templateText, const std::vector<SqlParam>& params);

/// The 52 column parameters of one model with their values, in template order.
/// Advances sortCounter and throws as writeModelColumns does.
std::vector<SqlParam> modelRowParams(const ModelRow& row, const PriceSwitches& prices, int& sortCounter);

/// The statement for one model: the update template when isUpdate, else the insert
/// template, expanded by expandSQLParams with modelRowParams.
QString buildModelRowSQL(const ModelRow& row, bool isUpdate, const PriceSwitches& prices, int& sortCounter);

} // namespace brevant::test
