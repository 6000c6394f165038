// The LIST and MLSD parsers: no entry of a listing has a name holding "/",
// "\", NUL, CR or LF, or naming the folder itself or its parent, and no size
// is negative. A Unix LIST line made of well-formed fields gives back the
// name and size it was made of. Names keep their bytes: any bytes decoded as
// a remote name encode back to the same bytes.

#include "FuzzCheck.h"
#include "ftp/FtpListing.h"
#include "ftp/FtpReply.h"

#include <cstddef>
#include <cstdint>

namespace {

const QDateTime Now(QDate(2024, 6, 15), QTime(12, 0), Qt::UTC);

void CheckEntries(const std::vector<TFtpListEntry>& entries) {
    for (const TFtpListEntry& e : entries) {
        FUZZ_CHECK(IsSafeListingName(e.Name));
        FUZZ_CHECK(!e.Name.contains(u'/') && !e.Name.contains(QChar(0)));
        FUZZ_CHECK(!e.Name.contains(u'\r') && !e.Name.contains(u'\n'));
        FUZZ_CHECK(e.Kind != leCurrentDir && e.Kind != leParentDir);
        FUZZ_CHECK(e.Size >= 0);
    }
}

bool PlainToken(const QString& s) {
    if (s.isEmpty() || s.size() > 32) return false;
    for (QChar c : s)
        if (c.isSpace() || c.unicode() < 0x20 || c.category() == QChar::Other_Format) return false;
    return true;
}

bool PlainName(const QString& s) {
    if (!IsSafeListingName(s) || s.trimmed() != s || s.contains(QLatin1String(" -> ")))
        return false;
    for (QChar c : s)
        if (c.unicode() < 0x20 || (c.isSpace() && c != u' ')) return false;
    return true;
}

// Fields after the first 0xFF: owner, group and name, separated by 0xFF;
// the bytes before pick size, month, day and the year or time.
void CheckMadeLine(const QByteArray& bytes) {
    const QList<QByteArray> parts = bytes.split('\xFF');
    if (parts.size() < 4 || parts[0].size() < 6) return;
    const auto* p = reinterpret_cast<const unsigned char*>(parts[0].constData());
    const QString owner = QString::fromUtf8(parts[1]);
    const QString group = QString::fromUtf8(parts[2]);
    const QString name = QString::fromUtf8(parts[3]);
    if (!PlainToken(owner) || !PlainToken(group) || !PlainName(name)) return;
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const qint64 size = (qint64(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
    const int month = p[4] % 12;
    const int day = 1 + p[5] % 28;
    const QString when = (p[4] & 0x80) ? QStringLiteral("%1").arg(1990 + p[5] % 40)
                                       : QStringLiteral("%1:%2")
                                             .arg(p[5] % 24, 2, 10, QLatin1Char('0'))
                                             .arg(p[4] % 60, 2, 10, QLatin1Char('0'));
    // Put together by hand: arg() would read a "%1" inside a name as a placeholder.
    const QString line = QStringLiteral("-rw-r--r--   1 ") + owner + u' ' + group + u' ' +
                         QString::number(size) + u' ' + QLatin1String(months[month]) + u' ' +
                         QStringLiteral("%1").arg(day, 2) + u' ' +
                         QStringLiteral("%1").arg(when, 5) + u' ' + name;
    TFtpListEntry entry;
    FUZZ_CHECK(ParseListLine(line, Now, entry));
    FUZZ_CHECK(entry.Name == name);
    FUZZ_CHECK(entry.Size == size);
    FUZZ_CHECK(entry.Kind == leFile);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = DecodeRemoteName(bytes);
    FUZZ_CHECK(EncodeRemoteName(text) == bytes);
    CheckEntries(ParseListing(bytes, true, Now));
    CheckEntries(ParseListing(bytes, false, Now));
    for (const TFtpListEntry& e : ParseListing(bytes, true, Now))
        FUZZ_CHECK(DecodeRemoteName(EncodeRemoteName(e.Name)) == e.Name);
    for (const QString& line : text.split(u'\n')) {
        TFtpListEntry entry;
        if (ParseMlsdLine(line, entry)) (void)entry.Name.size();
        if (ParseListLine(line, Now, entry)) (void)entry.Name.size();
    }
    CheckMadeLine(bytes);
    return 0;
}
