/*
 * Non-virtual helpers and default implementations of the buffer interface, built only on its
 * primitives (Options, LineText, LineStyles, SpellMarks, SetSpellMarks): option flags, a line's
 * leading whitespace, and the part-of-line versions of text, styles and spelling marks that a
 * subclass may override.
 */
#include "document/EditorBuffer.h"

#include "document/FileTypes.h"

#include <algorithm>

bool TEditorBuffer::AutoIndent() const {
    return Options() & EditorOption::AutoIndent;
}

bool TEditorBuffer::CaretPastEol() const {
    return Options() & EditorOption::ScrollPastEol;
}

// Stops at the first unit that is neither a blank nor a tab; an all-blank line is returned whole,
// an empty one gives "".
QString TEditorBuffer::LeadingWhitespace(int line) const {
    const QString text = LineText(line);
    qsizetype n = 0;
    while (n < text.size() && (text[n] == u' ' || text[n] == u'\t'))
        ++n;
    return text.left(n);
}

// `from` is raised to at least 1 and stepped back onto the high half of a surrogate pair; the
// caller sees the new value. E.g. units a, high, low, b with from 3 and to 5: from becomes 2 and
// the part is high, low, b. `to` at or below `from` gives "".
QString TEditorBuffer::LinePart(int line, int& from, int to) const {
    const QString text = LineText(line);
    from = std::max(from, 1);
    if (from > 1 && from <= text.size() && text[from - 1].isLowSurrogate()) --from;
    return to > from ? text.mid(from - 1, to - from) : QString();
}

// Both ends are clamped into the style vector with last never below first, so an out-of-range part
// or a line without highlighter yields an empty vector; e.g. 10 styles, from 8, to 20 give the
// last three.
std::vector<uint8_t> TEditorBuffer::LinePartStyles(int line, int from, int to) const {
    std::vector<uint8_t> styles = LineStyles(line);
    const size_t first = static_cast<size_t>(std::clamp(from - 1, 0, int(styles.size())));
    const size_t last = static_cast<size_t>(std::clamp(to - 1, int(first), int(styles.size())));
    return std::vector<uint8_t>(styles.begin() + long(first), styles.begin() + long(last));
}

namespace {

// Half-open spans [Char, Char+Length) and [from, to): a mark at 5 of length 3 lies outside a part
// starting at 8, and one starting at `to` is outside too.
bool Outside(const TEditorBuffer::TSpellMark& m, int from, int to) {
    return m.Char + m.Length <= from || m.Char >= to;
}

} // namespace

// Keeps only the marks wholly outside the part, so a mark merely reaching into it is dropped as
// well, then adds the new ones, sorts by column and writes the whole line back.
void TEditorBuffer::SetSpellMarksIn(int line, int from, int to,
                                    const std::vector<TSpellMark>& marks) {
    std::vector<TSpellMark> all;
    for (const TSpellMark& m : SpellMarks(line))
        if (Outside(m, from, to)) all.push_back(m);
    all.insert(all.end(), marks.begin(), marks.end());
    std::sort(all.begin(), all.end(),
              [](const TSpellMark& a, const TSpellMark& b) { return a.Char < b.Char; });
    SetSpellMarks(line, all);
}

// The complement of the keep test above: marks that only partly overlap the part are included.
std::vector<TEditorBuffer::TSpellMark> TEditorBuffer::SpellMarksIn(int line, int from,
                                                                   int to) const {
    std::vector<TSpellMark> marks;
    for (const TSpellMark& m : SpellMarks(line))
        if (!Outside(m, from, to)) marks.push_back(m);
    return marks;
}
