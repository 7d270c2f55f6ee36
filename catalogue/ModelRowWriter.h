#pragma once
// The INSERT and UPDATE statements of a model for ANT_ART_PAD_FIG and the values bound
// to them. Both statements come from two fixed templates whose values are named markers
// (":NAME"), prepared once with "?N" in their place; each model's 52 values are worked
// out by the rules of their columns. Nothing here touches a database and nothing depends
// on the user's locale.
#include "BoundValues.h"
#include "selection/PriceFields.h"

#include <QString>
#include <QStringView>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace brevant {

class ModelRow;
enum class Field : int;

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

/// A statement template cut once into plain text and markers: a marker is ":NAME"
/// followed by a blank, ")", ",", ";" or carriage return. Replacing marker by marker in
/// the text (and never searching an inserted literal again) gives the same result as
/// expand's single pass, because a marker only counts when a terminator follows its name.
class CompiledTemplate {
public:
    explicit CompiledTemplate(const QString& text);

    /// The text with each marker replaced by *literalOf(name); a marker for which
    /// literalOf gives null stays as it is.
    template <typename LiteralOf>
    QString expand(LiteralOf literalOf) const {
        QString out;
        out.reserve(4096);
        for (const Piece& p : m_pieces) {
            if (!p.isMarker) {
                out += p.text;
            } else if (const QString* lit = literalOf(p.text)) {
                out += *lit;
            } else {
                out += QLatin1Char(':');
                out += p.text;
            }
        }
        return out;
    }

private:
    struct Piece {
        QString text; // plain text, or the marker's name
        bool isMarker;
    };
    std::vector<Piece> m_pieces;
};

/// The two statement templates (lines joined with CR LF after every line).
const QString& insertTemplateText();
const QString& updateTemplateText();

/// The template with every marker replaced by "?N", N the column's position (1 to 52),
/// so the statement can be prepared once and run with bound values.
const QString& boundTemplateText(bool isUpdate);

/// The 52 columns of ANT_ART_PAD_FIG in template order.
std::span<const Field> modelColumns();

/// Takes one model's column values in one form: the run binds them (ModelRowBinder).
class ModelColumnSink {
public:
    virtual ~ModelColumnSink() = default;
    virtual void text(QStringView text) = 0;
    virtual void null() = 0;
    /// value in the pattern of formatFloatDot.
    virtual void number(const char* format, double value) = 0;
    virtual void integer(qint64 value) = 0;
    /// Throws ValueConversionError for a time that cannot be written as a date.
    virtual void timestamp(qint64 msecsSinceEpoch) = 0;
};

/// Hands the 52 column values of row to sink, in template order, by the rules of their
/// columns: an empty barcode is one blank, an absent category id is null, the prices,
/// coefficients, units, currencies and symbols of a price group that is not published
/// are 0 or empty, and a model without a sort key of its own takes the zero-padded
/// sortCounter, which then grows by one. Every column is handed on (and the counter
/// advanced) before a model without a creation date throws ValueConversionError.
void writeModelColumns(const ModelRow& row, const PriceSwitches& prices, int& sortCounter, ModelColumnSink& sink);

/// The look-up of a model by its key, the four values of ModelRowBinder::key bound
/// (TITOLO as a number with a full stop, whatever the locale): no quoting to get wrong,
/// and no new text to parse for every model.
const char* modelLookupStatement();

/// The values of the run's prepared statements (boundTemplateText and the look-up of a
/// model by its key) for one model after another, each bound to give exactly what its
/// literal gives: null for an absent value, text for texts, the literal's text without
/// quotes for timestamps, and for numbers a whole number or a floating-point value read
/// from the literal. They are worked out straight from the row, without the statement
/// text: a run writes tens of thousands of models.
class ModelRowBinder : private ModelColumnSink {
public:
    explicit ModelRowBinder(const PriceSwitches& prices) : m_prices(prices) {}

    /// The 52 column values of row, in template order (writeModelColumns, which also
    /// says how sortCounter advances and when it throws). Valid until the next call.
    const BoundValues& columns(const ModelRow& row, int& sortCounter);
    /// The model's key: ARTICOLO, ID_ANB_ART_METALLI, TITOLO (as "0.####" reads) and
    /// ID_ANB_ART_COLORI. Valid until the next call.
    const BoundValues& key(const ModelRow& row);

private:
    void text(QStringView text) override { m_columns.addText(text); }
    void null() override { m_columns.addNull(); }
    void number(const char* format, double value) override;
    void integer(qint64 value) override { m_columns.addInteger(value); }
    void timestamp(qint64 msecsSinceEpoch) override;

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

} // namespace brevant
