#include "ftp/FtpReply.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

bool IsCodeLine(QStringView line) {
    return line.size() >= 3 && line[0] >= u'1' && line[0] <= u'5' && line[1].isDigit() &&
           line[2].isDigit() && (line.size() == 3 || line[3] == u' ' || line[3] == u'-');
}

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

TFtpReplyAssembler::TState TFtpReplyAssembler::Feed(const QString& line) {
    if (FReply.Code == 0) {
        if (!IsCodeLine(line)) return rsInvalid;
        FReply.Code = line.left(3).toInt();
        FReply.Lines = {line};
        return (line.size() > 3 && line[3] == u'-') ? rsIncomplete : rsComplete;
    }
    FReply.Lines << line;
    const QString code = QString::number(FReply.Code);
    if (line == code || line.startsWith(code + u' ')) return rsComplete;
    return rsIncomplete;
}

TFtpReply TFtpReplyAssembler::Take() {
    TFtpReply out = std::move(FReply);
    FReply = TFtpReply();
    return out;
}

TFtpFeatures TFtpFeatures::Parse(const TFtpReply& reply) {
    TFtpFeatures f;
    if (reply.Code != 211) return f;
    for (int i = 1; i + 1 < reply.Lines.size(); ++i) {
        const QString line = reply.Lines[i].trimmed();
        if (line.isEmpty()) continue;
        const qsizetype blank = line.indexOf(u' ');
        const QString keyword = (blank < 0 ? line : line.left(blank)).toUpper();
        const QString params = blank < 0 ? QString() : line.mid(blank + 1).trimmed();
        QString& slot = f.FItems[keyword];
        if (!slot.isEmpty() && !params.isEmpty()) slot += u'\n';
        slot += params;
    }
    return f;
}

bool ParsePasvReply(const QString& text, QString& address, uint16_t& port) {
    static const QRegularExpression re(
        QStringLiteral("(\\d{1,3}),(\\d{1,3}),(\\d{1,3}),(\\d{1,3}),(\\d{1,3}),(\\d{1,3})"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return false;
    int n[6];
    for (int i = 0; i < 6; ++i) {
        n[i] = m.captured(i + 1).toInt();
        if (n[i] > 255) return false;
    }
    address = QStringLiteral("%1.%2.%3.%4").arg(n[0]).arg(n[1]).arg(n[2]).arg(n[3]);
    port = static_cast<uint16_t>(n[4] * 256 + n[5]);
    return port != 0;
}

bool ParseEpsvReply(const QString& text, uint16_t& port) {
    const qsizetype open = text.indexOf(u'(');
    if (open < 0 || open + 1 >= text.size()) return false;
    const QChar d = text[open + 1];
    // (<d><d><d>port<d>): the delimiter is any printable character, usually '|'.
    if (d.isDigit() || d.isSpace()) return false;
    const qsizetype close = text.indexOf(u')', open);
    if (close < 0) return false;
    const QStringList parts = text.mid(open + 1, close - open - 1).split(d);
    if (parts.size() != 5 || !parts[0].isEmpty() || !parts[4].isEmpty()) return false;
    bool ok = false;
    const uint value = parts[3].toUInt(&ok);
    if (!ok || value == 0 || value > 65535) return false;
    port = static_cast<uint16_t>(value);
    return true;
}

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
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts))
        if (word.startsWith(u'/')) return word;
    return QString();
}

QString ParseDirFromReply(const QString& text) {
    if (text.contains(u'"')) return ParseQuotedPath(text);
    const qsizetype slash = text.indexOf(u'/');
    if (slash < 0) return QString();
    qsizetype end = slash;
    while (end < text.size() && !text[end].isSpace())
        ++end;
    return text.mid(slash, end - slash);
}

QDateTime ParseFtpTime(QStringView text) {
    text = text.trimmed();
    if (text.size() < 14) return QDateTime();
    for (int i = 0; i < 14; ++i)
        if (!text[i].isDigit()) return QDateTime();
    int ms = 0;
    if (text.size() > 14) {
        if (text[14] != u'.' || text.size() == 15) return QDateTime();
        QStringView frac = text.mid(15);
        for (QChar c : frac)
            if (!c.isDigit()) return QDateTime();
        const QString three = (frac.left(3).toString() + QStringLiteral("00")).left(3);
        ms = three.toInt();
    }
    auto num = [&](int pos, int len) { return text.mid(pos, len).toInt(); };
    const QDate date(num(0, 4), num(4, 2), num(6, 2));
    const QTime time(num(8, 2), num(10, 2), num(12, 2), ms);
    if (!date.isValid() || !time.isValid()) return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

QString FormatFtpTime(const QDateTime& time) {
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
    return QStringLiteral("|%1|%2|%3|").arg(ipv6 ? 2 : 1).arg(address).arg(port);
}

QString DecodeServerText(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return QString::fromLatin1(bytes);
    return text;
}
