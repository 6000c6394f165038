#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <iterator>

// The formats of the date command: how a date is written into the document
// (d, dd, m, mm, mmm, mmmm, yy, yyyy; text in double quotes is copied) and
// the matching pattern of the date picker.
struct TDateFormat {
    const char* Insert;
    const char* Picker;
};

inline constexpr TDateFormat DateFormats[] = {
    {"yyyy-mm-dd", "yyyy-MM-dd"},
    {"d.m.yyyy", "d.M.yyyy"},
    {"d.m.yy", "d.M.yy"},
    {"dd.mm.yyyy", "dd.MM.yyyy"},
    {"d. mmm yyyy", "d. MMM yyyy"},
    {"d. mmmm yyyy", "d. MMMM yyyy"},
    {"mm\"/\"dd\"/\"yyyy", "MM/dd/yyyy"},
};
inline constexpr int DateFormatCount = int(std::size(DateFormats));

// A date written in an insertion pattern; month and day names in the
// locale's language.
QString FormatDatePattern(QDate date, const QString& pattern, const QLocale& locale);
// An entry of the date dialog's list: the date in the format, then the
// pattern in parentheses (without its quotes).
QString DateFormatEntry(QDate date, int format, const QLocale& locale);
