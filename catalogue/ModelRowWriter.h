#pragma once
// Turns one model into the literal INSERT or UPDATE statement for ANT_ART_PAD_FIG.
// Statements are literal text built from two fixed templates whose values are named
// markers (":NAME"); nothing here touches a database and nothing depends on the
// user's locale.
#include "BoundValues.h"
#include "selection/PriceFields.h"

#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

namespace brevant {

class ModelRow;

/// How a parameter's value is written as an SQL literal.
enum class SqlParamKind {
    Text,      ///< 'value', apostrophes doubled; empty → ''
    FixedText, ///< as Text, but empty → ' ' (quote, blank, quote)
    Number,    ///< unquoted, commas become full stops; empty → 0
    Timestamp, ///< 'yyyy-mm-dd hh.nn.ss.000', or 'yyyy-mm-dd' at exactly midnight
    Date,      ///< 'yyyy-mm-dd'
};

/// One marker occurrence of a template. An absent value is written Null.
struct SqlParam {
    QString name;
    SqlParamKind kind = SqlParamKind::Text;
    std::optional<QString> value;
};

/// A timestamp or date value that cannot be read as one; the message is meant for the user.
struct ValueConversionError : std::runtime_error {
    explicit ValueConversionError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

/// Formats value with a pattern of "0" and "#" digit placeholders and "." as decimal
/// separator ("#0.0000", "#0.00##", "0.####"): rounded half away from zero on the
/// decimal digits, never grouped, always a full stop.
QString formatFloatDot(const QString& format, double value);

/// text unchanged when at least width long, else preceded by fill up to width.
QString padLeft(const QString& text, int width, QChar fill);

/// The SQL literal of one parameter. Throws ValueConversionError for a timestamp or
/// date whose text is not a date.
QString sqlLiteral(const SqlParam& param);

/// Replaces every marker ":NAME" followed by a blank, ")", ",", ";" or carriage return
/// with the literal of the first entry of that name (inserted literals are never
/// searched again), then rewrites "= null"/"<> null" after the first WHERE into
/// "is null"/"is not null" outside quoted literals. Throws ValueConversionError.
QString expandSQLParams(const QString& templateText, const std::vector<SqlParam>& params);

/// The two statement templates (lines joined with CR LF after every line).
const QString& insertTemplateText();
const QString& updateTemplateText();

/// The 52 column parameters of one model with their values, in template order (the
/// values buildModelRowSQL writes as literals). Advances sortCounter like it.
/// Throws nothing: a missing creation date shows only when the value is written.
std::vector<SqlParam> modelRowParams(const ModelRow& row, const PriceSwitches& prices, int& sortCounter);

/// The template with every marker replaced by "?N", N the column's position (1 to 52),
/// so the statement can be prepared once and run with bound values.
const QString& boundTemplateText(bool isUpdate);

/// The values of the run's prepared statements (boundTemplateText and the look-up of a
/// model by its key) for one model after another, each bound to give exactly what its
/// literal gives: null for an absent value, text for texts (a blank for an empty fixed
/// text), the literal's text without quotes for timestamps, and for numbers a whole
/// number or a floating-point value read from the literal. They are worked out straight
/// from the row, without the statement text: a run writes tens of thousands of models.
class ModelRowBinder {
public:
    explicit ModelRowBinder(const PriceSwitches& prices) : m_prices(prices) {}

    /// The 52 column values of row, in template order. Advances sortCounter as
    /// modelRowParams does, and throws ValueConversionError, as buildModelRowSQL does,
    /// for a model without a creation date. Valid until the next call.
    const BoundValues& columns(const ModelRow& row, int& sortCounter);
    /// The model's key: ARTICOLO, ID_ANB_ART_METALLI, TITOLO (as "0.####" reads) and
    /// ID_ANB_ART_COLORI. Valid until the next call.
    const BoundValues& key(const ModelRow& row);

private:
    void addFormatted(const char* format, double value);
    void addTimestamp(qint64 msecsSinceEpoch);

    PriceSwitches m_prices;
    BoundValues m_columns;
    BoundValues m_key;
    std::string m_number; // scratch for a formatted number
    // The last creation date's literal: most models of a load share the second.
    qint64 m_cachedSecond = 0;
    bool m_cachedWholeSecond = false;
    bool m_hasCached = false;
    std::string m_cachedTimestamp;
};

/// The statement for one model: the update template when isUpdate, else the insert
/// template, expanded by expandSQLParams with modelRowParams. A model without a sort
/// key of its own takes the zero-padded sortCounter, which then grows by one.
/// Throws ValueConversionError for a model without a creation date.
///
/// The run executes the same statement prepared once (boundTemplateText) with the
/// values bound (ModelRowBinder); this literal text is what that form is checked against.
QString buildModelRowSQL(const ModelRow& row, bool isUpdate, const PriceSwitches& prices,
                         int& sortCounter);

} // namespace brevant
