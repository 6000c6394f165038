#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Numbers and dates shown among translated texts follow the UI language.
namespace Gettext {

// The locale of the UI language (English for the source texts).
QLocale UiLocale();
// A date and time in the UI language's short form, the year in full.
QString FormatDateTime(const QDateTime& time);

} // namespace Gettext
