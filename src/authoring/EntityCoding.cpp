/*
 * Converts between characters and named references in a line, finds the run of text a conversion
 * works on, and encodes mail addresses as XOR number lists. EncodeMail writes the list that
 * DecodeNumberList reads back and that MailScriptLines puts into script lines.
 */
#include "authoring/EntityCoding.h"

#include "authoring/HtmlCharTable.h"
#include "foundation/IniFileUtils.h"

#include <algorithm>

QString EncodeHtmlLine(const QString& line, const THtmlCharTable& table) {
    QString out;
    out.reserve(line.size());
    for (QChar c : line) {
        const char16_t u = c.unicode();
        // Only characters 160 to 255 are looked up. When the table has no name for one, it gets an
        // empty name and is copied unchanged.
        if (u >= 160 && u <= 255) {
            const QString name = table.GetHtmlName(u);
            if (!name.isEmpty()) {
                out += name;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString DecodeEntities(const QString& text, const TCodeLookup& lookup) {
    QString s = text;
    // The last character can start no reference.
    for (qsizetype p = 0; p + 1 < s.size(); ++p) {
        if (s[p] != u'&') continue;
        // k stops on the ";". For "&auml;", k is 5 and the lookup gets s.mid(p, 6). A ";" more
        // than nine characters after the "&" is too far, so the longest reference looked up has
        // ten characters.
        qsizetype k = 1;
        while (k <= 9 && p + k < s.size() && s[p + k] != u';')
            ++k;
        if (k > 9 || p + k >= s.size()) continue;
        const char32_t code = lookup(s.mid(p, k + 1));
        if (code == 0) continue;
        const QString ch = CodeToString(code);
        s.replace(p, k + 1, ch);
        // p moves to the last inserted unit, so the loop's ++p carries on after it. An inserted
        // character is never scanned again: if lookup maps "&amp;" to "&", then "&amp;auml;"
        // becomes "&auml;" and is not decoded a second time.
        p += ch.size() - 1;
    }
    return s;
}

TCharRun EntityRunAt(const QString& line, int caretChar) {
    auto stopsBack = [](QChar c) { return c.unicode() <= 32 || c == u'>'; };
    auto stopsForward = [](QChar c) { return c.unicode() <= 32 || c == u'<'; };
    // caret is the index of the character just before column caretChar. For "a &amp; b" with
    // caretChar 4, caret is 3, begin goes back to 2 and end goes forward to 7, giving columns {3,
    // 8}, which is "&amp;".
    const int caret = std::clamp(caretChar - 1, 0, static_cast<int>(line.size()));
    int begin = caret;
    while (begin > 0 && !stopsBack(line[begin - 1]))
        --begin;
    int end = caret;
    while (end < line.size() && !stopsForward(line[end]))
        ++end;
    return {begin + 1, end + 1};
}

QString EncodeMail(const QString& address, int key) {
    // The key comes first so that the decoder can find it. With key 200, "a" (97) becomes 97 ^ 200
    // = 169, so the list is "200:169".
    QStringList numbers{QString::number(key)};
    for (QChar c : address)
        numbers << QString::number(c.unicode() ^ key);
    return numbers.join(u':');
}

QString DecodeNumberList(const QString& text) {
    if (!text.contains(u':')) return QString();
    QString list = text;
    while (list.startsWith(u'\''))
        list.remove(0, 1);
    while (list.endsWith(u'\''))
        list.chop(1);
    const QStringList parts = list.split(u':');
    auto number = [](const QString& s) {
        int value = 0;
        return TUnicodeIniFile::ParseInteger(s, value) ? value : 0;
    };
    // Only the low byte of the key is used, so 456 acts as 200. Each later number, XORed with the
    // key and cut to 16 bits, gives one UTF-16 unit.
    const int key = number(parts.first()) & 255;
    if (key == 0) return QString();
    QString out;
    for (qsizetype i = 1; i < parts.size(); ++i)
        out += QChar(static_cast<char16_t>((key ^ number(parts[i])) & 0xFFFF));
    return out;
}

QStringList MailScriptLines(const QString& linkText, const QString& numberList) {
    QString text = linkText;
    // Backslashes are doubled first, so the backslashes added before apostrophes are not doubled
    // again. "\r\n" is replaced before single "\r" and "\n", so a pair becomes one blank and not
    // two.
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'\'', QStringLiteral("\\'"));
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return {QStringLiteral("<script language=\"JavaScript\" type=\"text/javascript\">"),
            QStringLiteral("%indent%%tab%MailEncode('") + text + QStringLiteral("',"),
            QStringLiteral("%indent%%tab%'") + numberList + QStringLiteral("');"),
            QStringLiteral("%indent%</script>")};
}
