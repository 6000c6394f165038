#include "spell/SpellMarker.h"

#include "document/Highlighting.h"
#include "spell/SynSpellCheck.h"

#include <algorithm>
#include <limits>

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
// How much of a line that search reads at a time.
constexpr int ChunkColumns = 4096;
// Text read either side of a part of a line, so that a word over the part's
// edge is checked whole.
constexpr int WordSlack = 64;

} // namespace

bool TSpellMarker::InStyleElement(int line, int offset, int textFrom, QString text,
                                  std::vector<uint8_t> styles) const {
    // The highlighter gives the content of a <style> element the style of
    // text. Such content holds no tags: the tag before the text run around
    // the word tells.
    int i = offset - 1;
    int back = 0;
    // The text before the part in hand: of this line, or the end of the line above.
    auto previous = [&](bool withStyles) {
        int to = textFrom;
        if (textFrom <= 1) {
            if (--line < 1 || ++back > MaxLinesBack) return false;
            to = FBuffer.LineLength(line) + 1;
        }
        textFrom = std::max(1, to - ChunkColumns);
        text = FBuffer.LinePart(line, textFrom, to);
        if (withStyles) styles = FBuffer.LinePartStyles(line, textFrom, to);
        i = static_cast<int>(text.size()) - 1;
        return true;
    };
    for (;;) {
        for (; i >= 0; --i) {
            const int style = i < static_cast<int>(styles.size()) ? styles[size_t(i)] : 0;
            if (!Contains(FTextStyles, style) && !Contains(FEntityStyles, style)) break;
        }
        if (i >= 0) break;
        if (!previous(true)) return false;
    }
    if (text[i] != u'>') return false;
    // The tag's name: from its "<" on (a tag may span lines).
    back = 0;
    for (;;) {
        const qsizetype open = text.lastIndexOf(u'<', i);
        if (open >= 0) {
            // Enough of the name to tell "style" from a longer one; it may
            // go on past the part in hand.
            QString name = text.mid(open + 1, 6);
            if (name.size() < 6) {
                int column = textFrom + static_cast<int>(open) + 1;
                name = FBuffer.LinePart(line, column, column + 6);
            }
            qsizetype end = 0;
            while (end < name.size() && name[end].isLetterOrNumber())
                ++end;
            return QStringView(name).left(end).compare(QLatin1String("style"),
                                                       Qt::CaseInsensitive) == 0;
        }
        if (!previous(false)) return false;
    }
}

bool TSpellMarker::CheckedStyle(const std::vector<uint8_t>& styles, int offset) const {
    if (!FHtml) return true;
    // Without styles (nothing styled yet) nothing is known to be text.
    if (offset < 0 || offset >= static_cast<int>(styles.size())) return false;
    return std::find(FTextStyles.begin(), FTextStyles.end(), styles[static_cast<size_t>(offset)]) !=
           FTextStyles.end();
}

std::vector<TEditorBuffer::TSpellMark> TSpellMarker::MisspelledIn(int line, int textFrom,
                                                                  const QString& text,
                                                                  bool textEndsLine, int& from,
                                                                  int& to) const {
    std::vector<TEditorBuffer::TSpellMark> marks;
    // Most words are correct: the styles are read only for a part with a wrong word.
    std::vector<uint8_t> styles;
    bool styled = false;
    const int size = static_cast<int>(text.size());
    for (const SpellWords::TWord& w : SpellWords::Words(text)) {
        const int column = textFrom + w.Start;
        if (column + w.Length <= from || column >= to) continue;
        if ((w.Start == 0 && textFrom > 1) || (w.Start + w.Length == size && !textEndsLine))
            continue;
        from = std::min(from, column);
        to = std::max(to, column + w.Length);
        if (FChecker.CheckWord(text.mid(w.Start, w.Length))) continue;
        if (FHtml && !styled) {
            styles = textFrom == 1 && textEndsLine
                         ? FBuffer.LineStyles(line)
                         : FBuffer.LinePartStyles(line, textFrom, textFrom + size);
            styled = true;
        }
        if (CheckedStyle(styles, w.Start) &&
            !(FHtml && InStyleElement(line, w.Start, textFrom, text, styles)))
            marks.push_back({column, w.Length});
    }
    return marks;
}

std::vector<TEditorBuffer::TSpellMark> TSpellMarker::Misspelled(int line) const {
    if (!FChecker.Enabled()) return {};
    const QString text = FBuffer.LineText(line);
    if (text.isEmpty()) return {};
    int from = 1;
    int to = std::numeric_limits<int>::max();
    return MisspelledIn(line, 1, text, true, from, to);
}

void TSpellMarker::MarkLine(int line, std::pair<int, int> shown) {
    const int length = FBuffer.LineLength(line);
    if (shown.first <= 1 && shown.second > length) {
        std::vector<TEditorBuffer::TSpellMark> marks = Misspelled(line);
        // Setting marks repaints: only where they changed.
        if (marks != FBuffer.SpellMarks(line)) FBuffer.SetSpellMarks(line, marks);
        return;
    }
    auto [from, to] = shown;
    std::vector<TEditorBuffer::TSpellMark> marks;
    if (FChecker.Enabled()) {
        int textFrom = std::max(1, from - WordSlack);
        const QString text = FBuffer.LinePart(line, textFrom, to + WordSlack);
        marks = MisspelledIn(line, textFrom, text, textFrom + text.size() > length, from, to);
    }
    if (marks != FBuffer.SpellMarksIn(line, from, to))
        FBuffer.SetSpellMarksIn(line, from, to, marks);
}

void TSpellMarker::MarkLines(int fromLine, int toLine) {
    for (int line = fromLine; line <= toLine; ++line)
        MarkLine(line, FBuffer.ShownColumns(line));
}

void TSpellMarker::MarkVisible() {
    const std::pair<int, int> lines = FBuffer.VisibleLines();
    // A long line scrolled sideways shows other words.
    std::vector<std::pair<int, int>> columns;
    for (int line = lines.first; line <= lines.second; ++line)
        columns.push_back(FBuffer.ShownColumns(line));
    if (!FDirty && lines == FMarked && columns == FMarkedColumns &&
        FChecker.Generation() == FMarkedGeneration)
        return;
    for (int line = lines.first; line <= lines.second; ++line)
        MarkLine(line, columns[size_t(line - lines.first)]);
    FDirty = false;
    FMarked = lines;
    FMarkedColumns = std::move(columns);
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
           !InStyleElement(pos.Line, start.Char - 1, 1, FBuffer.LineText(pos.Line), styles);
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
