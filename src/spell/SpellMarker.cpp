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
        for (const TTokenType& t : TokenTypes(hkHtml)) {
            if (qstrcmp(t.Key, "Text") == 0) FTextStyles = t.Styles;
            if (qstrcmp(t.Key, "Entities") == 0) FEntityStyles = t.Styles;
        }
    }
}

namespace {

bool Contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// How far back the start of a text run is looked for.
constexpr int MaxLinesBack = 1000;

} // namespace

bool TSpellMarker::InStyleElement(int line, int offset, const std::vector<uint8_t>& styles) const {
    // The highlighter gives the content of a <style> element the style of
    // text. Such content holds no tags: the tag before the text run around
    // the word tells.
    QString text = FBuffer.LineText(line);
    std::vector<uint8_t> lineStyles = styles;
    int i = offset - 1;
    for (int back = 0;;) {
        for (; i >= 0; --i) {
            const int style = i < static_cast<int>(lineStyles.size()) ? lineStyles[size_t(i)] : 0;
            if (!Contains(FTextStyles, style) && !Contains(FEntityStyles, style)) break;
        }
        if (i >= 0) break;
        if (--line < 1 || ++back > MaxLinesBack) return false;
        text = FBuffer.LineText(line);
        lineStyles = FBuffer.LineStyles(line);
        i = static_cast<int>(text.size()) - 1;
    }
    if (text[i] != u'>') return false;
    // The tag's name: from its "<" on (a tag may span lines).
    for (int back = 0;;) {
        const qsizetype open = text.lastIndexOf(u'<', i);
        if (open >= 0) {
            qsizetype end = open + 1;
            while (end < text.size() && text[end].isLetterOrNumber())
                ++end;
            return QStringView(text)
                       .mid(open + 1, end - open - 1)
                       .compare(QLatin1String("style"), Qt::CaseInsensitive) == 0;
        }
        if (--line < 1 || ++back > MaxLinesBack) return false;
        text = FBuffer.LineText(line);
        i = static_cast<int>(text.size()) - 1;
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
    // Most words are correct: the styles are read only for a line with a wrong word.
    std::vector<uint8_t> styles;
    bool styled = false;
    for (const SpellWords::TWord& w : SpellWords::Words(text)) {
        if (FChecker.CheckWord(text.mid(w.Start, w.Length))) continue;
        if (FHtml && !styled) {
            styles = FBuffer.LineStyles(line);
            styled = true;
        }
        if (CheckedStyle(styles, w.Start) && !(FHtml && InStyleElement(line, w.Start, styles)))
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
    const std::pair<int, int> lines = FBuffer.VisibleLines();
    if (!FDirty && lines == FMarked && FChecker.Generation() == FMarkedGeneration) return;
    MarkLines(lines.first, lines.second);
    FDirty = false;
    FMarked = lines;
    FMarkedGeneration = FChecker.Generation();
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
    if (!FHtml) return true;
    const std::vector<uint8_t> styles = FBuffer.LineStyles(pos.Line);
    return CheckedStyle(styles, start.Char - 1) &&
           !InStyleElement(pos.Line, start.Char - 1, styles);
}

bool TSpellMarker::FindNext(TBufferCoord from, TBufferCoord& start, int& length) const {
    if (!FChecker.Enabled()) return false;
    const int lines = FBuffer.LineCount();
    for (int line = std::max(1, from.Line); line <= lines; ++line) {
        for (const TEditorBuffer::TSpellMark& m : Misspelled(line)) {
            // A word the position lies in counts; one that ends at or before it
            // does not (the caret behind the word found last time).
            if (line == from.Line && m.Char + m.Length <= from.Char) continue;
            start = {m.Char, line};
            length = m.Length;
            return true;
        }
    }
    return false;
}
