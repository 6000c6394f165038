#include "ftp/FtpListing.h"

#include "ftp/FtpReply.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

int MonthOf(QStringView token) {
    static const char* const names[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
    if (token.size() != 3) return 0;
    const QString lower = token.toString().toLower();
    for (int i = 0; i < 12; ++i)
        if (lower == QLatin1String(names[i])) return i + 1;
    return 0;
}

bool AllDigits(QStringView s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (!c.isDigit()) return false;
    return true;
}

struct TToken {
    qsizetype Start;
    qsizetype End;
    QStringView Text;
};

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
    if (end >= line.size()) return QString();
    return line.mid(end + 1);
}

bool ParseUnixLine(const QString& line, const QDateTime& nowUtc, TFtpListEntry& entry) {
    const QChar type = line[0];
    static const QString types = QStringLiteral("-dlcbps");
    if (!types.contains(type)) return false;
    const std::vector<TToken> tok = Tokens(line);
    if (tok.size() < 5 || tok[0].Text.size() < 10) return false;

    // Owners and groups may be missing, numeric or hold digits, so the date
    // is found first and the size is the token before it.
    for (size_t i = 2; i + 2 < tok.size(); ++i) {
        QDate date;
        QTime time;
        qsizetype dateEnd = 0;
        const int month = MonthOf(tok[i].Text);
        if (month && AllDigits(tok[i + 1].Text) && tok[i + 1].Text.size() <= 2) {
            const int day = tok[i + 1].Text.toInt();
            const QStringView third = tok[i + 2].Text;
            if (third.size() == 5 && third[2] == u':') {
                time = QTime(third.left(2).toInt(), third.mid(3).toInt());
                int year = nowUtc.date().year();
                QDate candidate(year, month, day);
                if (candidate.isValid() && QDateTime(candidate, time, Qt::UTC) > nowUtc.addDays(1))
                    --year;
                date = QDate(year, month, day);
            } else if (third.size() == 4 && AllDigits(third)) {
                date = QDate(third.toInt(), month, day);
                time = QTime(0, 0);
            } else {
                continue;
            }
            dateEnd = tok[i + 2].End;
        } else if (tok[i].Text.size() == 10 && tok[i].Text[4] == u'-' && tok[i].Text[7] == u'-') {
            // ls --time-style=long-iso: 2020-01-02 12:00
            date = QDate::fromString(tok[i].Text.toString(), QStringLiteral("yyyy-MM-dd"));
            const QStringView t = tok[i + 1].Text;
            if (t.size() < 5 || t[2] != u':') continue;
            time = QTime(t.left(2).toInt(), t.mid(3, 2).toInt());
            dateEnd = tok[i + 1].End;
        } else {
            continue;
        }
        if (!date.isValid() || !time.isValid()) return false;
        bool sizeOk = false;
        const qlonglong size = tok[i - 1].Text.toLongLong(&sizeOk);
        QString name = NameAfter(line, dateEnd);
        if (name.isEmpty()) return false;
        entry = TFtpListEntry();
        entry.Size = sizeOk && size >= 0 ? size : 0; // a negative size is no size
        entry.Modified = QDateTime(date, time, Qt::UTC);
        if (type == u'd') {
            entry.Kind = leDir;
        } else if (type == u'l') {
            entry.Kind = leLink;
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
        if (name == QLatin1String(".")) entry.Kind = leCurrentDir;
        if (name == QLatin1String("..")) entry.Kind = leParentDir;
        return true;
    }
    return false;
}

bool ParseDosLine(const QString& line, TFtpListEntry& entry) {
    static const QRegularExpression re(
        QStringLiteral("^(\\d{2})-(\\d{2})-(\\d{2}|\\d{4})\\s+(\\d{1,2}):(\\d{2})\\s*([AaPp][Mm])?"
                       "\\s+(<DIR>|\\d+)\\s+(.+)$"));
    const QRegularExpressionMatch m = re.match(line);
    if (!m.hasMatch()) return false;
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2) year += year < 70 ? 2000 : 1900;
    int hour = m.captured(4).toInt();
    const QString ampm = m.captured(6).toUpper();
    if (!ampm.isEmpty()) {
        if (hour < 1 || hour > 12) return false;
        if (ampm == QLatin1String("PM") && hour != 12) hour += 12;
        if (ampm == QLatin1String("AM") && hour == 12) hour = 0;
    }
    const QDate date(year, m.captured(1).toInt(), m.captured(2).toInt());
    const QTime time(hour, m.captured(5).toInt());
    if (!date.isValid() || !time.isValid()) return false;
    entry = TFtpListEntry();
    entry.Modified = QDateTime(date, time, Qt::UTC);
    entry.Name = m.captured(8);
    if (m.captured(7) == QLatin1String("<DIR>")) {
        entry.Kind = leDir;
    } else {
        entry.Kind = leFile;
        entry.Size = m.captured(7).toLongLong();
    }
    if (entry.Name == QLatin1String(".")) entry.Kind = leCurrentDir;
    if (entry.Name == QLatin1String("..")) entry.Kind = leParentDir;
    return true;
}

} // namespace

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
            entry.Modified = ParseFtpTime(value);
        }
    }
    if (!typed) entry.Kind = leFile;
    return !entry.Name.isEmpty();
}

bool ParseListLine(const QString& line, const QDateTime& nowUtc, TFtpListEntry& entry) {
    if (line.isEmpty()) return false;
    if (line[0].isDigit()) return ParseDosLine(line, entry);
    return ParseUnixLine(line, nowUtc, entry);
}

bool IsSafeListingName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c == QChar(0) || c == u'\r' || c == u'\n') return false;
    return true;
}

std::vector<TFtpListEntry> ParseListing(const QString& text, bool mlsd, const QDateTime& nowUtc) {
    std::vector<TFtpListEntry> out;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.isEmpty()) continue;
        TFtpListEntry entry;
        const bool ok = mlsd ? ParseMlsdLine(line, entry) : ParseListLine(line, nowUtc, entry);
        if (!ok) continue;
        if (entry.Kind == leCurrentDir || entry.Kind == leParentDir) continue;
        if (!IsSafeListingName(entry.Name)) continue;
        out.push_back(std::move(entry));
    }
    return out;
}
