#pragma once

#include "authoring/AuthoringContext.h"

#include <QString>

// The model of the attribute value dialog: a number and a unit. A value such
// as "1.0em" is split into its number and unit; the dialog's result is the
// number written with the unit's decimals, followed by the unit's suffix.
namespace HtmlValue {

struct TUnit {
    const char* Caption; // translatable; empty for the first entry
    const char* Suffix;  // "" for the first entry
    int Decimals;
};

inline constexpr int UnitCount = 10;
const TUnit& Unit(int index); // 0 .. UnitCount - 1

struct TParsed {
    double Number = 1;
    int UnitIndex = 0;
};

// Finds the unit (the first suffix of the table, from index 1 on, that occurs
// in the lower-cased value) and reads the number before it with "." as the
// decimal point; an unreadable number gives 1.
TParsed Parse(const QString& value);

// The dialog's result for a number and a unit: with decimals, fixed notation
// rounded to at most 7 significant digits; without, the number rounded to an
// integer, halves to the even neighbour. The suffix follows.
QString Format(double number, int unitIndex);

} // namespace HtmlValue
