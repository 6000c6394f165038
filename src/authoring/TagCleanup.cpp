/*
 * Text helpers for markup already in a document. They split a link or image tag into parts and
 * build it again, map link text to and from a one-line form, change the case of tag text, re-wrap
 * a block at a right edge, and reduce markup to plain lines. Each takes a QString and returns a
 * new one, and none keeps state between calls. Case conversion and wrapping both scan the
 * characters while tracking whether they are inside a tag or a quoted value, and neither treats
 * "<!" as a tag.
 */
#include "authoring/TagCleanup.h"

#include <algorithm>

namespace {

// Zero or negative counts give an empty string, so a negative indent adds nothing.
QString Blanks(int n) {
    return n > 0 ? QString(n, u' ') : QString();
}

bool IsWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// The index of `stop` from `from` on, or the text's size when there is none.
qsizetype FindFrom(const QString& text, QChar stop, qsizetype from) {
    const qsizetype at = text.indexOf(stop, from);
    return at < 0 ? text.size() : at;
}

} // namespace

// ---------------------------------------------------------------------------
// The tag editor

TTagParts SplitTag(const QString& tag, TTagType type) {
    const bool image = type == ttImg;
    const QString attribute = image ? QStringLiteral("src=\"") : QStringLiteral("href=\"");
    const qsizetype prefix = image ? 4 : 2; // "<img", "<a"
    TTagParts parts;
    // The attribute, quote included, is searched for case-insensitively anywhere in the tag.
    const qsizetype at = tag.indexOf(attribute, 0, Qt::CaseInsensitive);
    if (at < 0) {
        qsizetype end = tag.lastIndexOf(u'>');
        // Without an address, everything after the tag name up to the last ">" goes to Leading.
        // When there is no ">" after the name, the rest of the tag is taken.
        if (end < prefix) end = tag.size();
        parts.Leading = tag.mid(prefix, end - prefix);
    } else {
        parts.Leading = tag.mid(prefix, at - prefix);
        const qsizetype from = at + attribute.size();
        // An unclosed quote makes the address run to the end of the tag and leaves Attributes
        // empty.
        const qsizetype quote = FindFrom(tag, u'"', from);
        parts.Address = tag.mid(from, quote - from);
        if (quote < tag.size()) {
            const qsizetype close = FindFrom(tag, u'>', quote + 1);
            // For example, <a href="x.htm" target=_top> gives Address x.htm and Attributes "
            // target=_top"; the single blank before href becomes Leading and is then trimmed away.
            parts.Attributes = tag.mid(quote + 1, close - quote - 1);
        }
    }
    // The blank before the address attribute is written anew.
    while (!parts.Leading.isEmpty() && parts.Leading.back().unicode() <= 32)
        parts.Leading.chop(1);
    return parts;
}

QString BuildTag(TTagType type, const TTagParts& parts) {
    const bool image = type == ttImg;
    // Writes back the blank that SplitTag trimmed, so <a href="x"> survives a split and rebuild
    // unchanged; attributes after the address keep their own spacing.
    return (image ? QStringLiteral("<img") : QStringLiteral("<a")) + parts.Leading +
           (image ? QStringLiteral(" src=\"") : QStringLiteral(" href=\"")) + parts.Address + u'"' +
           parts.Attributes + u'>';
}

QString LinkTextForDialog(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // CR LF counts as one break, and a lone CR or LF also gives one "|". Other characters
        // below 32, tabs included, are dropped.
        if (c == u'\r') {
            out += u'|';
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else if (c == u'\n') {
            out += u'|';
        } else if (c.unicode() >= 32) {
            out += c;
        }
    }
    return out;
}

QString LinkTextFromDialog(const QString& text) {
    QString out = text;
    // Every "|" becomes LF, including one typed in the dialog, so a round trip through both
    // functions turns CR LF into LF.
    out.replace(u'|', u'\n');
    return out;
}

// ---------------------------------------------------------------------------
// Letter case of tags

QString ConvertTagCase(const QString& text, bool upper) {
    QString out = text;
    bool inTag = false;
    bool inQuotes = false;
    // Every character, the last one too: a file need not end with a line break.
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = out[i].unicode();
        if (!inQuotes) {
            // "<" opens a tag only outside quotes and only when not followed by "!". A "<" as the
            // very last character opens nothing.
            if (c == u'<' && i + 1 < out.size() && out[i + 1] != u'!')
                inTag = true;
            else if (c == u'>')
                inTag = false;
        }
        if (!inTag) continue;
        // Quotes toggle only inside a tag. An unmatched quote leaves everything up to the next
        // quote unchanged, because ">" cannot close the tag while inQuotes is set.
        if (c == u'"') {
            inQuotes = !inQuotes;
            continue;
        }
        if (inQuotes) continue;
        // Only ASCII letters change, by their fixed distance of 32; for example, href becomes
        // HREF.
        if (upper && c >= u'a' && c <= u'z')
            out[i] = QChar(static_cast<char16_t>(c - 32));
        else if (!upper && c >= u'A' && c <= u'Z')
            out[i] = QChar(static_cast<char16_t>(c + 32));
    }
    return out;
}

// ---------------------------------------------------------------------------
// Re-wrapping

namespace {

// For example, " a\r\n  b " becomes "a b": line breaks turn into blanks, runs shrink to one, and
// both ends are trimmed. Tabs are kept.
QString PrepareWrapText(const QString& text) {
    QString s;
    s.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\r' || c == u'\n') c = u' ';
        if (c == u' ' && !s.isEmpty() && s.back() == u' ') continue;
        s += c;
    }
    while (s.startsWith(u' '))
        s.remove(0, 1);
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

// Wrapping may break only where all three flags are false.
struct TWrapState {
    bool InTag = false;
    bool InDouble = false;
    bool InSingle = false;
    bool Outside() const { return !InTag && !InDouble && !InSingle; }
};

void Step(TWrapState& s, const QString& text, qsizetype i) {
    const QChar c = text[i];
    // Quotes count inside tags only: an apostrophe in running text ("don't")
    // must not stop the wrapping of everything after it.
    if (s.InTag && c == u'"' && !s.InSingle) {
        s.InDouble = !s.InDouble;
        return;
    }
    if (s.InTag && c == u'\'' && !s.InDouble) {
        s.InSingle = !s.InSingle;
        return;
    }
    if (s.InDouble || s.InSingle) return;
    // "<!" does not open a tag, so comments and declarations are wrapped like running text.
    if (c == u'<' && !(i + 1 < text.size() && text[i + 1] == u'!'))
        s.InTag = true;
    else if (c == u'>')
        s.InTag = false;
}

} // namespace

QString WrapBlockText(const QString& raw, const TWrapSettings& w) {
    QString out = raw.startsWith(u'<') ? QString() : Blanks(w.Indent);
    const QString text = PrepareWrapText(raw);
    const qsizetype n = text.size();
    qsizetype lineStart = 0;
    qsizetype i = 0;
    qsizetype opportunity = -1; // index of the last break opportunity on this line
    // c is the column of the character being scanned. After a break it restarts at Indent + 1, the
    // column just after the indentation.
    int c = w.StartColumn;
    TWrapState state;
    // Writes text from lineStart up to end and restarts the scan at next with a fresh state.
    // Because i is reset as well, characters after the break are scanned again on the new line.
    auto endLine = [&](qsizetype end, qsizetype next) {
        out += text.mid(lineStart, end - lineStart);
        // Nothing left for a next line.
        if (next >= n) {
            lineStart = i = n;
            return;
        }
        out += u'\n' + Blanks(w.Indent);
        lineStart = next;
        i = next;
        opportunity = -1;
        c = w.Indent + 1;
        state = TWrapState{};
    };
    while (i < n) {
        // The state before this character is kept to tell whether this character closed a tag.
        const TWrapState before = state;
        Step(state, text, i);
        const QChar ch = text[i];
        // A blank, or a ">" followed by a word character or the end of the text, may end a line,
        // but only outside tags and quotes and not past the edge.
        if (state.Outside() && c <= w.RightEdge &&
            (ch == u' ' || (ch == u'>' && (i + 1 == n || IsWordCharacter(text[i + 1])))))
            opportunity = i;
        ++c;
        // Overflow is acted on only outside tags and quotes; inside one, the line grows until the
        // tag closes. For example, with StartColumn 1, Indent 0, RightEdge 10 and "aaaa bbbbbbb",
        // the blank at index 4 is the opportunity. At index 9 the column passes 10, giving "aaaa",
        // a newline, then "bbbbbbb", with the blank dropped.
        if (c > w.RightEdge && state.Outside()) {
            if (opportunity >= 0) {
                // A blank there is dropped, a ">" ends the line.
                if (text[opportunity] == u' ')
                    endLine(opportunity, opportunity + 1);
                else
                    endLine(opportunity + 1, opportunity + 1);
                continue;
            }
            // No opportunity: the character that overflows begins the next
            // line, unless it closes a tag (the line holds at least one character).
            if (before.Outside() && i > lineStart) {
                endLine(i, i);
                continue;
            }
            // Ending after this character keeps the loop moving: the next line never restarts at
            // the same lineStart.
            endLine(i + 1, i + 1);
            continue;
        }
        ++i;
    }
    // Appends the text after the last break. When endLine reached the end of the text, lineStart
    // equals n and nothing is added.
    out += text.mid(lineStart);
    return out;
}

// ---------------------------------------------------------------------------
// Removing tags

namespace {

bool At(const QString& text, qsizetype i, const char* what) {
    return QStringView(text).mid(i).startsWith(QLatin1String(what), Qt::CaseInsensitive);
}

// Whether the tag at `lt` ("<") ends a line, and how many breaks it writes.
int BreaksFor(const QString& text, qsizetype lt, const TRemoveTagsOptions& o) {
    // With at most one character after "<", no tag name can match, so no break is written.
    if (lt + 2 >= text.size()) return 0;
    const qsizetype i = lt + 1;
    // Names are matched as prefixes, so both <br> and <br/> count. A heading needs a digit 1..9
    // after "/h".
    if ((o.UseNewline && At(text, i, "br")) ||
        (o.UseListLine && (At(text, i, "/li") || At(text, i, "/dt") || At(text, i, "/dd"))) ||
        (o.UseTableData && At(text, i, "/td")) ||
        (o.UseHeadLine && At(text, i, "/h") && i + 2 < text.size() && text[i + 2] >= u'1' &&
         text[i + 2] <= u'9'))
        return 1;
    // With ExtraLine, a closing paragraph gives two breaks, which later produce an empty line.
    if (o.UseParagraph && At(text, i, "/p")) return o.ExtraLine ? 2 : 1;
    return 0;
}

QString ShrinkBlanks(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u' ' && !out.isEmpty() && out.back() == u' ') continue;
        out += c;
    }
    return out;
}

} // namespace

QString RemoveTagsText(const QString& source, const TRemoveTagsOptions& options,
                       const TCodeLookup& lookup) {
    // Line breaks of the source are blanks; the tags decide where lines end.
    QString text = source;
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    QString stripped;
    stripped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'<') {
            stripped += text[i];
            continue;
        }
        // Each tag is replaced by its breaks, written as "\r" marks that later split the text into
        // lines; everything up to the next ">" is skipped.
        stripped += QString(BreaksFor(text, i, options), u'\r');
        const qsizetype close = text.indexOf(u'>', i);
        // An unclosed "<" drops the rest of the text.
        if (close < 0) break;
        i = close;
    }
    stripped.replace(u'\t', u' ');
    // References are decoded only after the tags are gone, so a decoded "<" stays in the text.
    stripped = DecodeEntities(stripped, lookup);
    stripped.replace(QChar(0xA0), u' ');
    // Runs of blanks shrink to one, while the "\r" marks are not blanks and stay.
    stripped = ShrinkBlanks(stripped).trimmed();
    if (stripped.isEmpty()) return QString();

    // For example, LineLength 10 becomes 20 and 300 becomes 250.
    const int length = std::clamp(options.LineLength, MinLineLength, MaxLineLength);
    QStringList lines;
    // Each "\r" ends a paragraph, so two in a row give an empty line.
    for (const QString& raw : stripped.split(u'\r')) {
        const QString paragraph = raw.trimmed();
        if (!options.Wrap) {
            lines << paragraph;
            continue;
        }
        QString line;
        for (const QString& word : paragraph.split(u' ')) {
            // A word joins the line while the line's length, trailing blank included, plus the
            // word's length stays below length. For example, with length 20, a line "hello world "
            // (12) and an 8-letter word, 20 is not below 20, so the word starts a new line.
            if (line.size() + word.size() < length || line.isEmpty()) {
                line += word + u' ';
                continue;
            }
            // A word too long for any line stands alone: no empty line before it.
            lines << line.trimmed();
            line = word + u' ';
        }
        // Adds each paragraph's last line; an empty paragraph gives an empty line.
        lines << line.trimmed();
    }
    return lines.join(u'\n');
}
