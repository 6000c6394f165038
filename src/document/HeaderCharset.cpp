/*
 * Locates the character range of a declared charset value in three forms: the long http-equiv
 * meta, the short meta charset attribute, and a leading CSS @charset rule. FindDeclarations
 * collects all three without overlaps for rewriting the declarations, and EncodingOf maps the
 * header's value to a TSynEncoding. Every range is half-open (Start to End) in QString indices.
 */
#include "document/HeaderCharset.h"

#include "document/TextFile.h"

#include <algorithm>

namespace HeaderCharset {

namespace {

// The HTML whitespace set: space, tab, LF, CR and form feed.
bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// A charset name as far as rewriting goes: printable ASCII without blanks,
// quotes or the characters that shape a tag. A "value" holding more than
// that is no declaration, and rewriting it would cut into the text around
// it (another declaration's attribute included).
bool IsCharsetName(QStringView value) {
    // Values longer than 64 characters are rejected as well.
    return value.size() <= 64 && std::all_of(value.begin(), value.end(), [](QChar c) {
               const char16_t u = c.unicode();
               return u > 0x20 && u < 0x7F && u != u'"' && u != u'\'' && u != u'<' && u != u'>' &&
                      u != u'=' && u != u';';
           });
}

} // namespace

// Example: in <meta http-equiv="Content-Type" content="text/html; charset=utf-8"> the range runs
// from just after "=" to the closing quote of content, which covers "utf-8". The offset 7 is the
// length of "charset".
std::optional<TRange> Find(const QString& text) {
    static const QString attribute = QStringLiteral("http-equiv=\"Content-Type\"");
    const qsizetype a = text.indexOf(attribute, 0, Qt::CaseInsensitive);
    if (a < 0) return std::nullopt;
    const qsizetype c =
        text.indexOf(QStringLiteral("charset"), a + attribute.size(), Qt::CaseInsensitive);
    if (c < 0) return std::nullopt;
    const qsizetype eq = text.indexOf(u'=', c + 7);
    if (eq < 0) return std::nullopt;
    const qsizetype quote = text.indexOf(u'"', eq + 1);
    if (quote < 0) return std::nullopt;
    return TRange{eq + 1, quote};
}

// Scans each "<meta" tag attribute by attribute. The first charset attribute found in any meta tag
// decides the result.
std::optional<TRange> FindMetaCharset(const QString& text) {
    const qsizetype n = text.size();
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(QStringLiteral("<meta"), from, Qt::CaseInsensitive);
        if (at < 0) return std::nullopt;
        qsizetype pos = at + 5;
        from = pos;
        // "<metadata" is another element.
        if (pos < n && !IsBlank(text[pos]) && text[pos] != u'/' && text[pos] != u'>') continue;
        // The attributes up to the end of the tag, as an HTML parser reads them.
        while (true) {
            while (pos < n && (IsBlank(text[pos]) || text[pos] == u'/'))
                ++pos;
            if (pos >= n) return std::nullopt;
            if (text[pos] == u'>') break;
            const qsizetype nameStart = pos;
            ++pos; // a name may start with '='
            while (pos < n && !IsBlank(text[pos]) && text[pos] != u'=' && text[pos] != u'>' &&
                   text[pos] != u'/')
                ++pos;
            const QStringView name = QStringView(text).sliced(nameStart, pos - nameStart);
            while (pos < n && IsBlank(text[pos]))
                ++pos;
            // pos already stands on the next attribute's first character, so the loop reads it as
            // a new name.
            if (pos >= n || text[pos] != u'=') continue; // an attribute without value
            ++pos;
            while (pos < n && IsBlank(text[pos]))
                ++pos;
            if (pos >= n) return std::nullopt;
            TRange value;
            if (text[pos] == u'"' || text[pos] == u'\'') {
                // A quoted value runs to its matching quote even across a '>'.
                const qsizetype close = text.indexOf(text[pos], pos + 1);
                if (close < 0) return std::nullopt;
                value = TRange{pos + 1, close};
                pos = close + 1;
            } else {
                value.Start = pos;
                // An unquoted value stops at a blank, at '>' or at "/>", so charset=utf-8/> yields
                // "utf-8".
                while (pos < n && !IsBlank(text[pos]) && text[pos] != u'>' &&
                       !(text[pos] == u'/' && pos + 1 < n && text[pos + 1] == u'>'))
                    ++pos;
                value.End = pos;
            }
            // A charset value that is not name-like ends the whole search instead of moving on to
            // a later meta tag.
            if (name.compare(QLatin1String("charset"), Qt::CaseInsensitive) == 0) {
                if (!IsCharsetName(QStringView(text).sliced(value.Start, value.End - value.Start)))
                    return std::nullopt;
                return value;
            }
        }
        // This resumes after the '>' that closed the tag.
        from = pos + 1;
    }
}

// Matches only at the very start of the text (after an optional U+FEFF) and with "@charset" in
// lower case. Only spaces and tabs may follow before the quote. Example: @charset "utf-8"; gives
// the range 10 to 15.
std::optional<TRange> FindCssCharset(const QString& text) {
    qsizetype pos = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    static const QString rule = QStringLiteral("@charset");
    if (QStringView(text).sliced(pos).left(rule.size()) != rule) return std::nullopt;
    pos += rule.size();
    while (pos < text.size() && (text[pos] == u' ' || text[pos] == u'\t'))
        ++pos;
    if (pos >= text.size() || (text[pos] != u'"' && text[pos] != u'\'')) return std::nullopt;
    const QChar quote = text[pos];
    const qsizetype end = text.indexOf(quote, pos + 1);
    const qsizetype lineEnd = text.indexOf(u'\n', pos + 1);
    // A closing quote beyond the first line break does not count.
    if (end < 0 || (lineEnd >= 0 && lineEnd < end)) return std::nullopt;
    if (!IsCharsetName(QStringView(text).sliced(pos + 1, end - pos - 1))) return std::nullopt;
    return TRange{pos + 1, end};
}

std::vector<TRange> FindDeclarations(const QString& text) {
    // In the order of their weight: where two overlap (in a text no browser
    // would read as a page), the one the header is read from wins.
    std::vector<TRange> out;
    // The order of the list sets precedence: long form, then the short meta form, then CSS.
    for (const auto& found : {Find(text), FindMetaCharset(text), FindCssCharset(text)}) {
        if (!found) continue;
        const bool overlaps = std::any_of(out.begin(), out.end(), [&](const TRange& r) {
            // Ranges that merely touch (one's End equals the other's Start) also count as
            // overlapping.
            return found->Start <= r.End && r.Start <= found->End;
        });
        if (!overlaps) out.push_back(*found);
    }
    std::sort(out.begin(), out.end(),
              [](const TRange& a, const TRange& b) { return a.Start < b.Start; });
    return out;
}

// The CSS rule is not consulted here. The value is compared without case to each candidate's
// EncodingCharsetName, and the first equal one wins.
TSynEncoding EncodingOf(const QString& text) {
    auto range = Find(text);
    if (!range) range = FindMetaCharset(text);
    if (!range) return seAnsi;
    const QString value = text.mid(range->Start, range->End - range->Start);
    for (TSynEncoding e : {seUTF8, seUTF16LE, seUTF16BE, seAnsi})
        if (value.compare(TextFile::EncodingCharsetName(e), Qt::CaseInsensitive) == 0) return e;
    return seAnsi;
}

} // namespace HeaderCharset
