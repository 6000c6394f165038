#include "spell/SpellMarker.h"

#include "document/Highlighting.h"
#include "spell/SynSpellCheck.h"

#include <algorithm>

namespace SpellWords {

bool IsWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c.isMark();
}

std::vector<TWord> Words(QStringView line) {
    std::vector<TWord> words;
    const int n = static_cast<int>(line.size());
    int i = 0;
    while (i < n) {
        if (!IsWordChar(line[i])) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < n && IsWordChar(line[i]))
            ++i;
        words.push_back({start, i - start});
    }
    return words;
}

} // namespace SpellWords

TSpellMarker::TSpellMarker(TEditorBuffer& buffer, TSynEditSpellCheck& checker, bool html)
    : FBuffer(buffer), FChecker(checker), FHtml(html) {
    if (FHtml) {
        for (const TTokenType& t : TokenTypes(hkHtml))
            if (qstrcmp(t.Key, "Text") == 0) FTextStyles = t.Styles;
    }
}

bool TSpellMarker::CheckedStyle(const std::vector<uint8_t>& styles, int offset) const {
    if (!FHtml) return true;
    // Without styles (nothing styled yet) nothing is known to be text.
    if (offset < 0 || offset >= static_cast<int>(styles.size())) return false;
    return std::find(FTextStyles.begin(), FTextStyles.end(), styles[static_cast<size_t>(offset)]) !=
           FTextStyles.end();
}

std::vector<TEditorBuffer::TSpellMark> TSpellMarker::Misspelled(int line) const {
    std::vector<TEditorBuffer::TSpellMark> marks;
    if (!FChecker.Enabled()) return marks;
    const QString text = FBuffer.LineText(line);
    if (text.isEmpty()) return marks;
    const std::vector<uint8_t> styles = FHtml ? FBuffer.LineStyles(line) : std::vector<uint8_t>{};
    for (const SpellWords::TWord& w : SpellWords::Words(text)) {
        if (!CheckedStyle(styles, w.Start)) continue;
        if (!FChecker.CheckWord(text.mid(w.Start, w.Length)))
            marks.push_back({w.Start + 1, w.Length});
    }
    return marks;
}

void TSpellMarker::MarkLines(int fromLine, int toLine) {
    for (int line = fromLine; line <= toLine; ++line) {
        std::vector<TEditorBuffer::TSpellMark> marks = Misspelled(line);
        // Setting marks repaints: only where they changed.
        if (marks != FBuffer.SpellMarks(line)) FBuffer.SetSpellMarks(line, marks);
    }
}

void TSpellMarker::MarkVisible() {
    const auto [first, last] = FBuffer.VisibleLines();
    MarkLines(first, last);
}

QString TSpellMarker::WordAt(TBufferCoord pos, TBufferCoord* start) const {
    const QString text = FBuffer.LineText(pos.Line);
    const int at = pos.Char - 1;
    for (const SpellWords::TWord& w : SpellWords::Words(text)) {
        if (at >= w.Start && at <= w.Start + w.Length) {
            if (start) *start = {w.Start + 1, pos.Line};
            return text.mid(w.Start, w.Length);
        }
        if (w.Start > at) break;
    }
    return QString();
}

bool TSpellMarker::IsChecked(TBufferCoord pos) const {
    TBufferCoord start;
    if (WordAt(pos, &start).isEmpty()) return false;
    return CheckedStyle(FHtml ? FBuffer.LineStyles(pos.Line) : std::vector<uint8_t>{},
                        start.Char - 1);
}

bool TSpellMarker::FindNext(TBufferCoord from, TBufferCoord& start, int& length) const {
    if (!FChecker.Enabled()) return false;
    const int lines = FBuffer.LineCount();
    for (int line = std::max(1, from.Line); line <= lines; ++line) {
        for (const TEditorBuffer::TSpellMark& m : Misspelled(line)) {
            // A word the caret is in counts; one that ends before it does not.
            if (line == from.Line && m.Char + m.Length < from.Char) continue;
            start = {m.Char, line};
            length = m.Length;
            return true;
        }
    }
    return false;
}
