#include "authoring/ScriptArgument.h"

#include <utility>

namespace {

QString Flatten(const QString& text) {
    QString flat;
    flat.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r')
            flat += u' ';
        else if (c == u'\n') {
            if (i == 0 || text[i - 1] != u'\r') flat += u' ';
        } else
            flat += c;
    }
    return flat;
}

qsizetype LengthWithoutTrailingBlanks(const QString& line) {
    qsizetype n = line.size();
    while (n > 0 && line[n - 1] == u' ')
        --n;
    return n;
}

} // namespace

QString JsArgumentFromText(const QString& text, int rightEdge) {
    QString flat = Flatten(text);
    // In this order: "&" first, so the references written later stay intact;
    // doubled quotes before single ones.
    static const std::pair<const char16_t*, const char16_t*> Replacements[] = {
        {u"&", u"&amp;"},
        {u"<", u"&lt;"},
        {u">", u"&gt;"},
        {u"''", u"&quot;"},
        {u"\"", u"&quot;"},
        {u"``", u"&quot;"},
        {u"\u00B4\u00B4", u"&quot;"},
        {u"'", u"&lsquo;"},
        {u"`", u"&lsquo;"},
        {u"\u00B4", u"&rsquo;"},
    };
    for (const auto& [from, to] : Replacements)
        flat.replace(QString::fromUtf16(from), QString::fromUtf16(to));

    QString result(1, u' ');
    QString line;
    for (const QChar c : flat) {
        const qsizetype used = LengthWithoutTrailingBlanks(line);
        if (rightEdge > 0 && used >= rightEdge) {
            // The last word moves to the next line with the blank before it,
            // so the joined lines read as the text did.
            line.truncate(used);
            const qsizetype blank = line.lastIndexOf(u' ');
            QString moved;
            if (blank >= 0) {
                moved = line.mid(blank);
                line.truncate(blank);
            }
            result += line + QStringLiteral("\\\n");
            line = moved + c;
            continue;
        }
        const QChar previous = line.isEmpty() ? result.back() : line.back();
        if (c == u' ' && previous == u' ') continue;
        line += c;
    }
    return result + line;
}
