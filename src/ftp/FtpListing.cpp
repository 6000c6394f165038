/*
 * Turns the text of an FTP folder listing into TFtpListEntry values. ParseListing splits the
 * listing into lines, either from a QString or from raw bytes that DecodeRemoteName decodes line
 * by line, and hands each line to AddEntry. AddEntry picks ParseMlsdLine for MLSD output and
 * ParseListLine otherwise, and ParseListLine sends lines that start with a digit to the DOS parser
 * and all others to the Unix parser. The Unix parser splits on blanks, finds the date by its shape
 * rather than by column, takes the size from the token before the date and the name from the text
 * after it. AddEntry drops lines that fail to parse, the current and parent folder entries, and
 * names that IsSafeListingName refuses.
 */
#include "ftp/FtpListing.h"

#include "ftp/FtpReply.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Returns 1 to 12 for an English three-letter month in any case and 0 otherwise; the 0 also means
// "not a month" to DateShapeAt and DateAt. For example, "MAY" gives 5, and "Mayo" gives 0 from the
// length test alone.
int MonthOf(QStringView token) {
    static const char* const names[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
    if (token.size() != 3) return 0;
    const QString lower = token.toString().toLower();
    for (int i = 0; i < 12; ++i)
        if (lower == QLatin1String(names[i])) return i + 1;
    return 0;
}

// Only a non-empty run of ASCII digits passes, so an empty view never counts as a day, a year or a
// clock part.
bool AllDigits(QStringView s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (!IsAsciiDigit(c)) return false;
    return true;
}

// One blank-separated word. Start and End are offsets into the line, with End one past the last
// character, so End lets the name be cut from the original line with its inner blanks kept. Text
// points into that line and is only valid while the line lives.
struct TToken {
    qsizetype Start;
    qsizetype End;
    QStringView Text;
};

// Splits on the space character only, so tabs stay inside a token, and runs of spaces are skipped.
// For example, "a  b" gives tokens spanning 0..1 and 3..4.
std::vector<TToken> Tokens(const QString& line) {
    std::vector<TToken> out;
    qsizetype i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == u' ')
            ++i;
        if (i >= line.size()) break;
        const qsizetype start = i;
        while (i < line.size() && line[i] != u' ')
            ++i;
        out.push_back({start, i, QStringView(line).mid(start, i - start)});
    }
    return out;
}

// The name starts one blank after the date; servers never pad there.
QString NameAfter(const QString& line, qsizetype end) {
    // An end at or past the line's length means nothing follows the date, and ParseUnixLine then
    // rejects the line.
    if (end >= line.size()) return QString();
    return line.mid(end + 1);
}

// A date in a Unix listing at token `i`: "Mon d hh:mm", "Mon d yyyy" or
// "yyyy-mm-dd hh:mm". Only the shape is checked here; `dateEnd` receives the
// end of its last token.
bool DateShapeAt(const std::vector<TToken>& tok, size_t i, qsizetype& dateEnd) {
    // The ISO form needs two tokens from `i`, and the month forms need three.
    if (i + 1 >= tok.size()) return false;
    if (MonthOf(tok[i].Text)) {
        // The day must have one or two digits; whether such a day exists is left to DateAt.
        if (i + 2 >= tok.size() || !AllDigits(tok[i + 1].Text) || tok[i + 1].Text.size() > 2)
            return false;
        const QStringView third = tok[i + 2].Text;
        // A clock is two digits, a colon and two digits, as in "14:05". Otherwise the third token
        // must be a four-digit year, as in "2021".
        const bool clock = third.size() == 5 && third[2] == u':' && AllDigits(third.left(2)) &&
                           AllDigits(third.mid(3));
        if (!clock && !(third.size() == 4 && AllDigits(third))) return false;
        dateEnd = tok[i + 2].End;
        return true;
    }
    const QStringView d = tok[i].Text;
    const QStringView t = tok[i + 1].Text;
    // "2023-04-05" followed by a token whose first five characters are hh:mm, so "12:30:45" also
    // matches. dateEnd then covers the time token, and the seconds never reach the name.
    if (d.size() == 10 && d[4] == u'-' && d[7] == u'-' && AllDigits(d.left(4)) &&
        AllDigits(d.mid(5, 2)) && AllDigits(d.mid(8)) && t.size() >= 5 && t[2] == u':' &&
        AllDigits(t.left(2)) && AllDigits(t.mid(3, 2))) {
        dateEnd = tok[i + 1].End;
        return true;
    }
    return false;
}

// The date's value; invalid for an impossible day or time, which leaves the
// entry without a time rather than dropping it.
QDateTime DateAt(const std::vector<TToken>& tok, size_t i, const QDateTime& nowUtc) {
    const int month = MonthOf(tok[i].Text);
    // A zero month means DateShapeAt matched the yyyy-mm-dd form.
    if (!month) {
        const QDate date = QDate::fromString(tok[i].Text.toString(), QStringLiteral("yyyy-MM-dd"));
        const QTime time(tok[i + 1].Text.left(2).toInt(), tok[i + 1].Text.mid(3, 2).toInt());
        return date.isValid() && time.isValid() ? QDateTime(date, time, Qt::UTC) : QDateTime();
    }
    const int day = tok[i + 1].Text.toInt();
    const QStringView third = tok[i + 2].Text;
    if (third.size() == 4) {
        // A year in place of a clock gives midnight UTC, while "Feb 30 2021" gives an invalid date
        // and so no time.
        const QDate date(third.toInt(), month, day);
        return date.isValid() ? QDateTime(date, QTime(0, 0), Qt::UTC) : QDateTime();
    }
    // Without a year the time lies within the last half year: this year,
    // unless that is more than a day ahead (or no such day this year, as
    // 29 February).
    const QTime time(third.left(2).toInt(), third.mid(3).toInt());
    if (!time.isValid()) return QDateTime();
    // Example: with now at 2024-01-10, "Dec 25 10:00" would be 2024-12-25, far more than a day
    // ahead, so it becomes 2023-12-25.
    const int year = nowUtc.date().year();
    const QDate thisYear(year, month, day);
    if (thisYear.isValid() && QDateTime(thisYear, time, Qt::UTC) <= nowUtc.addDays(1))
        return QDateTime(thisYear, time, Qt::UTC);
    // Example: in 2025, "Feb 29 10:00" has no such day this year and becomes 2024-02-29; an
    // invalid day in both years gives no time.
    const QDate lastYear(year - 1, month, day);
    return lastYear.isValid() ? QDateTime(lastYear, time, Qt::UTC) : QDateTime();
}

bool ParseUnixLine(const QString& line, const QDateTime& nowUtc, TFtpListEntry& entry) {
    // ParseListLine has already refused an empty line, so the first character exists here.
    const QChar type = line[0];
    static const QString types = QStringLiteral("-dlcbps");
    if (!types.contains(type)) return false;
    const std::vector<TToken> tok = Tokens(line);
    // Fewer than five tokens cannot hold the mode, a size and a three-token date, and the mode
    // needs ten letters as in "drwxr-xr-x".
    if (tok.size() < 5 || tok[0].Text.size() < 10) return false;

    // Owners and groups may be missing, numeric or look like a date ("may
    // 10"), and names may hold dates too, so the date is found by its shape:
    // the first one from the fourth token on (links, owner or group, size
    // before it), else one right after the size. The size is the token
    // before the date.
    size_t at = 0;
    qsizetype dateEnd = 0;
    // Example: "-rw-r--r-- 1 ftp ftp 1234 Jan 5 12:00 a b" fails at "ftp" and "1234" and matches
    // at "Jan", so the size is "1234" and the name is "a b". Because the loop stops at the first
    // match, a date inside the name is never reached.
    for (size_t i = 3; i < tok.size() && !at; ++i)
        if (DateShapeAt(tok, i, dateEnd)) at = i;
    // This is for a size right after the mode. For example, in "-rw-r--r-- 1234 Jan 5 2020 x"
    // nothing matches from the fourth token on, so the date starts at "Jan" and the size is
    // "1234".
    if (!at && DateShapeAt(tok, 2, dateEnd)) at = 2;
    if (!at) return false;
    QString name = NameAfter(line, dateEnd);
    if (name.isEmpty()) return false;
    bool sizeOk = false;
    // A size that is not a number, or is negative, becomes 0 instead of rejecting the line.
    const qlonglong size = tok[at - 1].Text.toLongLong(&sizeOk);
    // Resets every field, so nothing from an earlier line stays in the caller's entry.
    entry = TFtpListEntry();
    entry.Size = sizeOk && size >= 0 ? size : 0;
    entry.Modified = DateAt(tok, at, nowUtc);
    if (type == u'd') {
        entry.Kind = leDir;
    } else if (type == u'l') {
        entry.Kind = leLink;
        // Only the first " -> " splits the text, so "a -> b -> c" gives the name "a" and the
        // target "b -> c".
        const qsizetype arrow = name.indexOf(QLatin1String(" -> "));
        if (arrow >= 0) {
            entry.LinkTarget = name.mid(arrow + 4);
            name = name.left(arrow);
        }
    } else if (type == u'-') {
        entry.Kind = leFile;
    } else {
        entry.Kind = leOther;
    }
    entry.Name = name;
    // Marked so that AddEntry can drop them.
    if (name == QLatin1String(".")) entry.Kind = leCurrentDir;
    if (name == QLatin1String("..")) entry.Kind = leParentDir;
    return true;
}

bool ParseDosLine(const QString& line, TFtpListEntry& entry) {
    // Matches lines such as "04-05-23  02:30PM  <DIR>  Docs", read as month, day, a two- or
    // four-digit year, hour, minute, an optional AM/PM, then <DIR> or a size, and the rest of the
    // line as the name.
    static const QRegularExpression re(
        QStringLiteral("^([0-9]{2})-([0-9]{2})-([0-9]{2}|[0-9]{4})\\s+([0-9]{1,2}):([0-9]{2})\\s*"
                       "([AaPp][Mm])?\\s+(<DIR>|[0-9]+)\\s+(.+)$"));
    const QRegularExpressionMatch m = re.match(line);
    if (!m.hasMatch()) return false;
    int year = m.captured(3).toInt();
    // Two-digit years pivot at 70, so "69" is 2069 and "70" is 1970.
    if (m.captured(3).size() == 2) year += year < 70 ? 2000 : 1900;
    int hour = m.captured(4).toInt();
    const QString ampm = m.captured(6).toUpper();
    bool timeOk = true;
    if (!ampm.isEmpty()) {
        // With AM/PM only the hours 1 to 12 are accepted: 3PM becomes 15, 12PM stays 12 and 12AM
        // becomes 0.
        timeOk = hour >= 1 && hour <= 12;
        if (ampm == QLatin1String("PM") && hour != 12) hour += 12;
        if (ampm == QLatin1String("AM") && hour == 12) hour = 0;
    }
    const QDate date(year, m.captured(1).toInt(), m.captured(2).toInt());
    const QTime time(hour, m.captured(5).toInt());
    entry = TFtpListEntry();
    // An impossible date leaves the entry without a time.
    if (timeOk && date.isValid() && time.isValid()) entry.Modified = QDateTime(date, time, Qt::UTC);
    entry.Name = m.captured(8);
    if (m.captured(7) == QLatin1String("<DIR>")) {
        entry.Kind = leDir;
    } else {
        entry.Kind = leFile;
        bool ok = false;
        entry.Size = m.captured(7).toLongLong(&ok);
        if (!ok || entry.Size < 0) entry.Size = 0;
    }
    if (entry.Name == QLatin1String(".")) entry.Kind = leCurrentDir;
    if (entry.Name == QLatin1String("..")) entry.Kind = leParentDir;
    return true;
}

} // namespace

// The facts run up to the first space and the name is everything after it, so a name keeps its
// inner blanks. A line that starts with a blank, or has nothing after the blank, is no entry.
bool ParseMlsdLine(const QString& line, TFtpListEntry& entry) {
    const qsizetype blank = line.indexOf(u' ');
    if (blank <= 0 || blank + 1 >= line.size()) return false;
    const QString facts = line.left(blank);
    entry = TFtpListEntry();
    entry.Name = line.mid(blank + 1);
    bool typed = false;
    bool haveSize = false;
    for (const QString& fact : facts.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = fact.indexOf(u'=');
        // A fact with no key before '=' is ignored.
        if (eq <= 0) continue;
        const QString key = fact.left(eq).toLower();
        const QString value = fact.mid(eq + 1);
        if (key == QLatin1String("type")) {
            typed = true;
            const QString v = value.toLower();
            if (v == QLatin1String("file")) {
                entry.Kind = leFile;
            } else if (v == QLatin1String("dir")) {
                entry.Kind = leDir;
            } else if (v == QLatin1String("cdir")) {
                entry.Kind = leCurrentDir;
            } else if (v == QLatin1String("pdir")) {
                entry.Kind = leParentDir;
            } else if (v == QLatin1String("os.unix=symlink")) {
                entry.Kind = leLink;
            } else if (v.startsWith(QLatin1String("os.unix=slink"))) {
                entry.Kind = leLink;
                const qsizetype colon = value.indexOf(u':');
                if (colon >= 0) entry.LinkTarget = value.mid(colon + 1);
            } else {
                entry.Kind = leOther;
            }
        } else if (key == QLatin1String("size") || (key == QLatin1String("sizd") && !haveSize)) {
            bool ok = false;
            const qlonglong size = value.toLongLong(&ok);
            if (ok && size >= 0) {
                entry.Size = size;
                haveSize = key == QLatin1String("size");
            }
        } else if (key == QLatin1String("modify")) {
            // An unreadable modify value leaves Modified invalid.
            entry.Modified = ParseFtpTime(value);
        }
    }
    // A line without a type fact counts as a file.
    if (!typed) entry.Kind = leFile;
    return !entry.Name.isEmpty();
}

bool ParseListLine(const QString& line, const QDateTime& nowUtc, TFtpListEntry& entry) {
    if (line.isEmpty()) return false;
    // DOS lines start with the digits of their date and Unix lines with the type letter. Anything
    // else, such as "total 12", fails the Unix type test.
    if (IsAsciiDigit(line[0])) return ParseDosLine(line, entry);
    return ParseUnixLine(line, nowUtc, entry);
}

bool IsSafeListingName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c == QChar(0) || c == u'\r' || c == u'\n') return false;
    return true;
}

namespace {

// Lines that fail to parse, the current and parent folders, and refused names are dropped one by
// one, so one bad line never fails the whole listing.
void AddEntry(const QString& line, bool mlsd, const QDateTime& nowUtc,
              std::vector<TFtpListEntry>& out) {
    if (line.isEmpty()) return;
    TFtpListEntry entry;
    const bool ok = mlsd ? ParseMlsdLine(line, entry) : ParseListLine(line, nowUtc, entry);
    if (!ok) return;
    if (entry.Kind == leCurrentDir || entry.Kind == leParentDir) return;
    if (!IsSafeListingName(entry.Name)) return;
    out.push_back(std::move(entry));
}

} // namespace

std::vector<TFtpListEntry> ParseListing(const QString& text, bool mlsd, const QDateTime& nowUtc) {
    std::vector<TFtpListEntry> out;
    for (QString line : text.split(u'\n')) {
        // Dropping a trailing CR makes CR LF and LF endings give the same lines.
        if (line.endsWith(u'\r')) line.chop(1);
        AddEntry(line, mlsd, nowUtc, out);
    }
    return out;
}

std::vector<TFtpListEntry> ParseListing(const QByteArray& data, bool mlsd,
                                        const QDateTime& nowUtc) {
    std::vector<TFtpListEntry> out;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0) end = data.size();
        qsizetype stop = end;
        // stop > start keeps an empty line from stepping back before its own start.
        if (stop > start && data[stop - 1] == '\r') --stop;
        AddEntry(DecodeRemoteName(QByteArrayView(data).sliced(start, stop - start)), mlsd, nowUtc,
                 out);
        // Steps past the LF; when no LF was left, end was the data size and the loop ends.
        start = end + 1;
    }
    return out;
}
