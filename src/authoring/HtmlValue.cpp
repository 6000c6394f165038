/*
 * Converts between an attribute value string and a number plus an index into the unit table, in
 * both directions. Parse reads "1.0em" as 1.0 with unit 8, and Format(1.0, 8) gives back "1.0em".
 */
#include "authoring/HtmlValue.h"

#include "foundation/Gettext.h"

#include <QLocale>
#include <cfenv>
#include <cmath>

namespace HtmlValue {

namespace {

// Entry 0 has no suffix. Parse starts at index 1, so the empty suffix never matches. The Decimals
// column decides how Format rounds.
const TUnit Units[UnitCount] = {
    {"", "", 0},
    {N_("Percent"), "%", 0},
    {N_("Pixel"), "px", 0},
    {N_("Point"), "pt", 1},
    {N_("Pica"), "pc", 2},
    {N_("Millimeter"), "mm", 1},
    {N_("Centimeter"), "cm", 2},
    {N_("Inch"), "in", 2},
    {N_("relative to font"), "em", 1},
    {N_("relative to \"x\""), "ex", 1},
};

} // namespace

const TUnit& Unit(int index) {
    // Any index outside 0 .. UnitCount - 1 falls back to entry 0, the unit without a suffix.
    return Units[index >= 0 && index < UnitCount ? index : 0];
}

TParsed Parse(const QString& value) {
    TParsed result;
    const QString lower = value.toLower();
    QString number = value;
    for (int i = 1; i < UnitCount; ++i) {
        const qsizetype at = lower.indexOf(QLatin1String(Units[i].Suffix));
        if (at >= 0) {
            // Only the text before the suffix counts, so "12pt;" gives 12 with unit 3.
            number = value.left(at);
            result.UnitIndex = i;
            break;
        }
    }
    bool ok = false;
    const double n = QLocale::c().toDouble(number.trimmed(), &ok);
    // For example, "abc" and "inf" both give 1 with unit 0.
    result.Number = ok && std::isfinite(n) ? n : 1;
    return result;
}

QString Format(double number, int unitIndex) {
    const TUnit& unit = Unit(unitIndex);
    QString text;
    if (unit.Decimals > 0) {
        // Seven significant digits first, then the unit's decimals.
        const double rounded = QString::number(number, 'g', 7).toDouble();
        text = QString::number(rounded, 'f', unit.Decimals).trimmed();
    } else {
        // nearbyint follows the rounding mode, which is to-nearest-even unless changed.
        const int saved = std::fegetround();
        std::fesetround(FE_TONEAREST);
        text = QString::number(static_cast<qint64>(std::nearbyint(number)));
        // The caller's rounding mode is put back, so the change stays inside this call. 2.5px
        // gives "2px" and 3.5px gives "4px".
        std::fesetround(saved);
    }
    return text + QLatin1String(unit.Suffix);
}

} // namespace HtmlValue
