#pragma once
// How a number cell of a spreadsheet is written as text: as the spreadsheet shows it, the
// way its own CSV export writes it under the user's regional settings. Only the formats
// shops use are read as shown; any other format gives the General form.
#include "sources/ValueParsers.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <vector>

namespace brevant {

/// One way of showing numbers: General (the value as it is), or a fixed form with its
/// digits, decimals and grouping; both with the literal text around them (a currency
/// symbol or code, a unit).
struct NumberSection {
    bool general = true;
    int minIntegerDigits = 1;   // zero-padded codes: 00 shows 5 as 05
    int minDecimals = 0;        // 0.00 shows 2 decimals always
    int maxDecimals = 0;        // 0.0# shows a second one when it is not 0
    bool grouping = false;      // #,##0 groups thousands
    QString prefix, suffix;
    /// The section shows nothing at all (an empty section of a format code).
    bool hidden = false;
};

/// A number format: one section for every value, or sections chosen by the value's sign
/// (positive; negative; zero), whose negative section shows the value without its sign.
struct CellNumberFormat {
    enum class When { Always, Positive, PositiveOrZero, Negative, NegativeOrZero, Zero, NotZero };
    struct Choice {
        When when = When::Always;
        NumberSection section;
    };
    /// Tried in order; the first whose condition holds shows the value. Empty: General.
    std::vector<Choice> choices;
    /// The fallback when no condition holds (the main style of an OpenDocument format).
    NumberSection otherwise;
    /// Whether the chosen section shows its own sign (sections by sign, as the format
    /// codes of Excel have them); otherwise a negative value gets a minus in front.
    bool sectionsShowSign = false;

    static CellNumberFormat general() { return {}; }
};

/// Reads an Excel number format code ("0.00", "#,##0.00 [$€-410]", "00", "General",
/// "#,##0;-#,##0"). Percentages, exponents, fractions, dates and times, conditions and
/// anything else it does not know give General.
CellNumberFormat parseExcelNumberFormat(QStringView code);

/// The format code of one of Excel's built-in formats (numFmtId without a code in the
/// file); General for ids that are not number formats shops use.
QString builtInExcelNumberFormat(int id);

/// The text a cell holding value shows with format, with the user's decimal and
/// thousands separators. General: no grouping, no exponent, up to 15 significant
/// digits, integers without decimals.
QString formatCellNumber(double value, const CellNumberFormat& format, const RegionalSettings& rs);

/// The same text as formatCellNumber, in UTF-8 into out, made straight from the number as
/// a sheet stores it ("12.5", "-8001234567890") without reading it as a double: for
/// General, the form of nearly every number cell, and a plain decimal of at most 15
/// digits. False, out left as it was, for anything else, which needs the value read.
bool formatGeneralDigits(QByteArrayView digits, const CellNumberFormat& format, const RegionalSettings& rs, QByteArray& out);

} // namespace brevant
