/*
 * Writes a date through a small pattern language and builds the date dialog's list entries from
 * the format table. FormatDatePattern scans the pattern once from left to right. Text in double
 * quotes is copied without its quotes. Runs of d, m or y, in either case, become date fields.
 * Every other character is copied as it is. DateFormatEntry looks up a format's insertion pattern,
 * formats the date with it, and appends the pattern itself.
 */
#include "authoring/DateFormats.h"

QString FormatDatePattern(QDate date, const QString& pattern, const QLocale& locale) {
    QString out;
    qsizetype i = 0;
    const qsizetype n = pattern.size();
    while (i < n) {
        const QChar c = pattern[i];
        if (c == u'"') {
            // A quote with no closing quote copies the rest of the pattern: stop becomes n, i
            // becomes n + 1, and the loop ends.
            const qsizetype end = pattern.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const QChar lower = c.toLower();
        if (lower != u'd' && lower != u'm' && lower != u'y') {
            out += c;
            ++i;
            continue;
        }
        // The letters are compared in lower case, so "MMMM" counts like "mmmm". The run length
        // chooses the field; for example "mmmm" gives run 4, which gives the long month name.
        qsizetype run = 1;
        while (i + run < n && pattern[i + run].toLower() == lower)
            ++run;
        i += run;
        auto twoDigits = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        if (lower == u'd') {
            if (run == 1)
                out += QString::number(date.day());
            else if (run == 2)
                out += twoDigits(date.day());
            else
                out += locale.dayName(date.dayOfWeek(),
                                      run == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
        } else if (lower == u'm') {
            if (run == 1)
                out += QString::number(date.month());
            else if (run == 2)
                out += twoDigits(date.month());
            else
                out += locale.monthName(date.month(),
                                        run == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
        } else {
            // A run of 1 or 2 gives the last two digits and 3 or more gives the full year, so "yy"
            // and "yyyy" for 2024 give "24" and "2024".
            out += run <= 2 ? twoDigits(date.year() % 100) : QString::number(date.year());
        }
    }
    return out;
}

QString DateFormatEntry(QDate date, int format, const QLocale& locale) {
    // format must be an index from 0 to DateFormatCount - 1. For example, format 6 for 5 March
    // 2024 gives "03/05/2024 (mm/dd/yyyy)".
    const QString pattern = QLatin1String(DateFormats[format].Insert);
    return FormatDatePattern(date, pattern, locale) + QStringLiteral(" (") +
           QString(pattern).remove(u'"') + u')';
}
