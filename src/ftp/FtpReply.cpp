/*
 * Reads and writes the small pieces of text on FTP's control connection. TFtpReplyAssembler
 * collects lines fed one at a time into a TFtpReply with its code, whose FirstText and Text remove
 * the code prefixes. TFtpFeatures, ParsePasvReply, ParseEpsvReply, ParseQuotedPath and
 * ParseDirFromReply take values out of reply text, and ParseFtpTime and FormatFtpTime convert the
 * YYYYMMDDHHMMSS wire time. DecodeRemoteName and EncodeRemoteName map name bytes to a QString and
 * back by carrying non-UTF-8 bytes as lone surrogates, and ShowRemoteName makes those readable.
 */
#include "ftp/FtpReply.h"

#include <QRegularExpression>

namespace {

// The first digit must be 1 to 5, followed by two digits and then the end, a space or a dash. "220
// ready" and "211-" pass; "2200" and "099 x" fail.
bool IsCodeLine(QStringView line) {
    return line.size() >= 3 && line[0] >= u'1' && line[0] <= u'5' && IsAsciiDigit(line[1]) &&
           IsAsciiDigit(line[2]) && (line.size() == 3 || line[3] == u' ' || line[3] == u'-');
}

// Removes "xyz " or "xyz-" only when the line starts with the reply's own code, so middle lines of
// a multi-line reply usually come back whole. A bare "xyz" becomes empty.
QString StripCode(const QString& line, int code) {
    const QString prefix = QString::number(code);
    if (line.startsWith(prefix) && (line.size() == 3 || line[3] == u' ' || line[3] == u'-'))
        return line.mid(4);
    return line;
}

} // namespace

QString TFtpReply::FirstText() const {
    return Lines.isEmpty() ? QString() : StripCode(Lines.first(), Code);
}

QString TFtpReply::Text() const {
    QStringList parts;
    parts.reserve(Lines.size());
    for (const QString& line : Lines)
        parts << StripCode(line, Code);
    return parts.join(u'\n');
}

// The first line fixes the code, and only it can be rsInvalid. Later lines end the reply only as
// the code alone or the code and a space: "211-Features", " MDTM", "211 End" gives three lines and
// rsComplete at the last.
TFtpReplyAssembler::TState TFtpReplyAssembler::Feed(const QString& line) {
    if (FReply.Code == 0) {
        if (!IsCodeLine(line)) return rsInvalid;
        FReply.Code = line.left(3).toInt();
        FReply.Lines = {line};
        return (line.size() > 3 && line[3] == u'-') ? rsIncomplete : rsComplete;
    }
    FReply.Lines << line;
    const QString code = QString::number(FReply.Code);
    // Lines such as "2110 x" or "211-more" keep the reply open.
    if (line == code || line.startsWith(code + u' ')) return rsComplete;
    return rsIncomplete;
}

// Leaves Code at 0, so the next Feed starts a new reply.
TFtpReply TFtpReplyAssembler::Take() {
    TFtpReply out = std::move(FReply);
    FReply = TFtpReply();
    return out;
}

// Any reply other than 211 gives an empty set.
TFtpFeatures TFtpFeatures::Parse(const TFtpReply& reply) {
    TFtpFeatures f;
    if (reply.Code != 211) return f;
    // Skips the opening "211-" line and the closing line.
    for (int i = 1; i + 1 < reply.Lines.size(); ++i) {
        const QString line = reply.Lines[i].trimmed();
        if (line.isEmpty()) continue;
        const qsizetype blank = line.indexOf(u' ');
        const QString keyword = (blank < 0 ? line : line.left(blank)).toUpper();
        const QString params = blank < 0 ? QString() : line.mid(blank + 1).trimmed();
        // A keyword listed twice keeps both parameter texts joined by LF: "REST STREAM" then "REST
        // X" gives "STREAM\nX". A keyword without parameters still gets an entry, so Has reports
        // it.
        QString& slot = f.FItems[keyword];
        if (!slot.isEmpty() && !params.isEmpty()) slot += u'\n';
        slot += params;
    }
    return f;
}

bool ParsePasvReply(const QString& text, QString& address, uint16_t& port) {
    // Takes the first six comma-separated numbers anywhere in the text.
    static const QRegularExpression re(QStringLiteral(
        "([0-9]{1,3}),([0-9]{1,3}),([0-9]{1,3}),([0-9]{1,3}),([0-9]{1,3}),([0-9]{1,3})"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return false;
    int n[6];
    for (int i = 0; i < 6; ++i) {
        n[i] = m.captured(i + 1).toInt();
        if (n[i] > 255) return false;
    }
    address = QStringLiteral("%1.%2.%3.%4").arg(n[0]).arg(n[1]).arg(n[2]).arg(n[3]);
    // Example: (10,0,0,1,19,137) gives port 19*256+137 = 5001; a port of zero counts as failure.
    port = static_cast<uint16_t>(n[4] * 256 + n[5]);
    return port != 0;
}

bool ParseEpsvReply(const QString& text, uint16_t& port) {
    const qsizetype open = text.indexOf(u'(');
    if (open < 0 || open + 1 >= text.size()) return false;
    const QChar d = text[open + 1];
    // (<d><d><d>port<d>): the delimiter is any printable character, usually '|'.
    if (IsAsciiDigit(d) || d.isSpace()) return false;
    const qsizetype close = text.indexOf(u')', open);
    if (close < 0) return false;
    // "|||6446|" split on its own delimiter gives "", "", "", "6446", "": five parts, empty at
    // both ends, with the port fourth.
    const QStringList parts = text.mid(open + 1, close - open - 1).split(d);
    if (parts.size() != 5 || !parts[0].isEmpty() || !parts[4].isEmpty()) return false;
    bool ok = false;
    const uint value = parts[3].toUInt(&ok);
    if (!ok || value == 0 || value > 65535) return false;
    port = static_cast<uint16_t>(value);
    return true;
}

// Reads from the first quote; a doubled quote adds one quote and the next lone quote ends the
// path, so 257 "/a""b" created gives /a"b.
QString ParseQuotedPath(const QString& text) {
    const qsizetype open = text.indexOf(u'"');
    if (open >= 0) {
        QString path;
        for (qsizetype i = open + 1; i < text.size(); ++i) {
            if (text[i] == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    path += u'"';
                    ++i;
                    continue;
                }
                return path;
            }
            path += text[i];
        }
        return QString(); // no closing quote
    }
    // Without any quote, the result is the first blank-separated word that starts with "/".
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts))
        if (word.startsWith(u'/')) return word;
    return QString();
}

QString ParseDirFromReply(const QString& text) {
    // With a quote anywhere, only the quote rules apply, even when they find nothing.
    if (text.contains(u'"')) return ParseQuotedPath(text);
    const qsizetype slash = text.indexOf(u'/');
    if (slash < 0) return QString();
    // The path runs from the first "/" to the next whitespace, so "250 Now in /pub/x." gives
    // "/pub/x.".
    qsizetype end = slash;
    while (end < text.size() && !text[end].isSpace())
        ++end;
    return text.mid(slash, end - slash);
}

QDateTime ParseFtpTime(QStringView text) {
    text = text.trimmed();
    if (text.size() < 14) return QDateTime();
    for (int i = 0; i < 14; ++i)
        if (!IsAsciiDigit(text[i])) return QDateTime();
    int ms = 0;
    if (text.size() > 14) {
        // After the 14 digits only a dot followed by at least one digit is accepted.
        if (text[14] != u'.' || text.size() == 15) return QDateTime();
        QStringView frac = text.mid(15);
        for (QChar c : frac)
            if (!IsAsciiDigit(c)) return QDateTime();
        // Uses only the first three fraction digits, padded with zeros: ".5" gives 500 ms and
        // ".12345" gives 123.
        const QString three = (frac.left(3).toString() + QStringLiteral("00")).left(3);
        ms = three.toInt();
    }
    auto num = [&](int pos, int len) { return text.mid(pos, len).toInt(); };
    const QDate date(num(0, 4), num(4, 2), num(6, 2));
    const QTime time(num(8, 2), num(10, 2), num(12, 2), ms);
    // Fields out of range, such as month 13 or second 60, make the time malformed.
    if (!date.isValid() || !time.isValid()) return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

QString FormatFtpTime(const QDateTime& time) {
    // Converts to UTC first and drops the milliseconds.
    return time.toUTC().toString(QStringLiteral("yyyyMMddHHmmss"));
}

bool IsSafeArgument(QStringView argument) {
    for (QChar c : argument)
        if (c == u'\r' || c == u'\n' || c == QChar(0)) return false;
    return true;
}

QString FormatPortArgument(const QString& ipv4, uint16_t port) {
    QString a = ipv4;
    a.replace(u'.', u',');
    return QStringLiteral("%1,%2,%3").arg(a).arg(port >> 8).arg(port & 0xFF);
}

QString FormatEprtArgument(const QString& address, bool ipv6, uint16_t port) {
    // The protocol field is 1 for IPv4 and 2 for IPv6, as in "|2|::1|21|".
    return QStringLiteral("|%1|%2|%3|").arg(ipv6 ? 2 : 1).arg(address).arg(port);
}

namespace {

constexpr char16_t EscapeBase = 0xDC00; // + a byte from 0x80 to 0xFF

bool IsContinuation(unsigned char b) {
    // Continuation bytes have the form 10xxxxxx.
    return (b & 0xC0) == 0x80;
}

// The code point of the valid UTF-8 sequence at `p` and its length, or 0.
int Utf8Sequence(const unsigned char* p, qsizetype left, char32_t& cp) {
    const unsigned char b = p[0];
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    int n = 0;
    char32_t min = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        cp = b & 0x1F;
        min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        cp = b & 0x0F;
        min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        cp = b & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the data is invalid: its lead byte is escaped, and the
    // bytes after it are tried on their own.
    if (left < n) return 0;
    for (int i = 1; i < n; ++i) {
        if (!IsContinuation(p[i])) return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// Only U+DC80..U+DCFF counts; bytes below 0x80 are always valid UTF-8, so they are never escaped.
bool IsEscapedByte(char16_t c) {
    return c >= EscapeBase + 0x80 && c <= EscapeBase + 0xFF;
}

} // namespace

QString DecodeRemoteName(QByteArrayView bytes) {
    QString out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        char32_t cp = 0;
        const int n = Utf8Sequence(p + i, size - i, cp);
        if (n == 0) {
            // Example: the bytes 'a', 0xE9, 'b' give a, U+DCE9, b, because 0xE9 starts a
            // three-byte sequence that 'b' does not continue.
            out += QChar(static_cast<char16_t>(EscapeBase + p[i]));
            ++i;
            continue;
        }
        // Code points above U+FFFF become a surrogate pair: U+1F600 gives D83D DE00.
        if (cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            out += QChar(static_cast<char16_t>(0xD800 + (v >> 10)));
            out += QChar(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out += QChar(static_cast<char16_t>(cp));
        }
        i += n;
    }
    return out;
}

QByteArray EncodeRemoteName(QStringView text) {
    QByteArray out;
    out.reserve(text.size());
    auto put = [&out](char32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A full pair is tried first, so its low half is not taken for an escaped byte. Escapes
        // then become their byte, and any other lone surrogate becomes U+FFFD.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            put(QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            ++i;
        } else if (IsEscapedByte(c)) {
            // Subtracting the base gives back the byte 0x80..0xFF.
            out += static_cast<char>(c - EscapeBase);
        } else if (QChar::isSurrogate(c)) {
            put(0xFFFD);
        } else {
            put(c);
        }
    }
    return out;
}

QString ShowRemoteName(QStringView text) {
    QString out = text.toString();
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = out[i].unicode();
        // Pairs are skipped whole. An escape shows as the Latin-1 character of its byte, so U+DCE9
        // shows as U+00E9, and any other lone surrogate shows as U+FFFD.
        if (QChar::isHighSurrogate(c) && i + 1 < out.size() && out[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (IsEscapedByte(c))
            out[i] = QChar(static_cast<char16_t>(c - EscapeBase));
        else if (QChar::isSurrogate(c))
            out[i] = QChar(QChar::ReplacementCharacter);
    }
    return out;
}
