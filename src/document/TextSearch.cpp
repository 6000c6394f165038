/*
 * Finds and replaces in an editor buffer. The buffer's whole text is copied into a TIndexedText,
 * which converts between offsets and buffer coordinates; TMatcher finds non-empty matches of plain
 * text or a regular expression under the case and whole-word options; ScopeOf picks the searched
 * range and where the search starts; SelectMatch shows a match as the buffer's selection. Replace
 * steps through matches one at a time while each is confirmed, reading the text again after each
 * replacement, then collects the rest at once and replaces them from last to first. Word bounds,
 * replacement escapes, the search history and the position of the confirm box are also worked out
 * here.
 */
#include "document/TextSearch.h"

#include "document/EditorBuffer.h"
#include "foundation/Gettext.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace TextSearch {

namespace {

// The whole text with its line starts: offsets (UTF-16 units) and buffer
// coordinates convert here and nowhere else.
class TIndexedText {
public:
    // FStarts[k] is the offset where line k+1 begins; it always starts with 0, so a text without
    // '\n' is one line. "ab\ncd" gives {0, 3}.
    explicit TIndexedText(QString text) : FText(std::move(text)) {
        FStarts.push_back(0);
        for (qsizetype i = 0; i < FText.size(); ++i)
            if (FText[i] == u'\n') FStarts.push_back(static_cast<int>(i + 1));
    }

    const QString& Text() const { return FText; }
    int Size() const { return static_cast<int>(FText.size()); }

    // A coordinate past the line end (virtual space) counts as the line end.
    int Offset(TBufferCoord c) const {
        const int lines = static_cast<int>(FStarts.size());
        // Lines outside the text are clamped to the first or the last line.
        const int line = std::clamp(c.Line, 1, lines) - 1;
        const int start = FStarts[static_cast<size_t>(line)];
        // The end is the offset of the line's '\n', or the text's size for the last line.
        const int end = line + 1 < lines ? FStarts[static_cast<size_t>(line + 1)] - 1 : Size();
        return start + std::clamp(c.Char - 1, 0, end - start);
    }

    TBufferCoord Coord(int offset) const {
        const auto it = std::upper_bound(FStarts.begin(), FStarts.end(), offset);
        const int line = static_cast<int>(it - FStarts.begin()); // 1-based
        return TBufferCoord{offset - FStarts[static_cast<size_t>(line - 1)] + 1, line};
    }

private:
    QString FText;
    std::vector<int> FStarts;
};

char32_t CodePointBefore(const QString& text, int index) {
    // 0 means "no character"; IsWordChar rejects it.
    if (index <= 0) return 0;
    const QChar c = text[index - 1];
    if (c.isLowSurrogate() && index >= 2 && text[index - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[index - 2], c);
    return c.unicode();
}

char32_t CodePointAt(const QString& text, int index) {
    if (index >= text.size()) return 0;
    const QChar c = text[index];
    if (c.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[index + 1]);
    return c.unicode();
}

bool IsWholeWord(const QString& text, int begin, int end) {
    return !IsWordChar(CodePointBefore(text, begin)) && !IsWordChar(CodePointAt(text, end));
}

struct TMatch {
    int Begin = -1;
    int End = -1;
    // Index 0 holds the whole match, so \1 refers to the first group.
    QStringList Groups; // regular expressions: the whole match and its groups
    // Begin -1 marks that nothing was found.
    bool Valid() const { return Begin >= 0; }
};

// One search pattern: plain text or a regular expression, with the case and
// whole-word options. Matches are never empty.
class TMatcher {
public:
    explicit TMatcher(const TSearchRequest& r)
        : FFind(r.Find), FRegular(r.RegularExpression),
          FCase((r.Options & SearchOption::MatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive),
          FWholeWord(r.Options & SearchOption::WholeWord) {
        if (FRegular) {
            // Multiline lets ^ and $ match at each line; Unicode properties make classes like \w
            // cover letters outside ASCII.
            QRegularExpression::PatternOptions options =
                QRegularExpression::MultilineOption |
                QRegularExpression::UseUnicodePropertiesOption;
            if (FCase == Qt::CaseInsensitive) options |= QRegularExpression::CaseInsensitiveOption;
            FPattern = QRegularExpression(r.Find, options);
        }
    }

    // An empty pattern never searches, and neither does an invalid regular expression.
    bool Usable() const { return !FFind.isEmpty() && (!FRegular || FPattern.isValid()); }

    // The first match that starts at `from` or later and ends by `to`.
    TMatch Forward(const QString& text, int from, int to) const {
        int pos = from;
        // After a rejected match (ending past `to`, or not a whole word) the search goes on one
        // past its begin, so an overlapping candidate is tried: for whole-word "ab" in "xab ab",
        // the match at 1 is rejected and the one at 4 is taken.
        while (pos <= to) {
            TMatch m = Next(text, pos);
            if (!m.Valid() || m.Begin >= to) return {};
            if (m.End <= to && Acceptable(text, m)) return m;
            pos = m.Begin + 1;
        }
        return {};
    }

    // The last match that starts at `from` or later and ends by `to`.
    TMatch Backward(const QString& text, int from, int to) const {
        if (!FRegular) {
            const int length = static_cast<int>(FFind.size());
            // The latest begin whose match still ends by `to`: with `to` 10 and a 3-unit pattern,
            // a match at 7 ends exactly at 10.
            int pos = to - length;
            while (pos >= from) {
                const int at = static_cast<int>(text.lastIndexOf(FFind, pos, FCase));
                if (at < from) return {};
                TMatch m{at, at + length, {}};
                if (Acceptable(text, m)) return m;
                pos = at - 1;
            }
            return {};
        }
        // A regular expression only runs forwards: the last acceptable match wins.
        TMatch last;
        // Each search starts one past the previous begin, so overlapping matches count and the
        // last-starting acceptable one is returned.
        for (TMatch m = Forward(text, from, to); m.Valid(); m = Forward(text, m.Begin + 1, to))
            last = m;
        return last;
    }

    QString ReplacementFor(const TMatch& m, const QString& replacement) const {
        // Plain text is inserted literally; only a regular expression expands escapes and groups.
        return FRegular ? ExpandReplacement(replacement, m.Groups) : replacement;
    }

private:
    TMatch Next(const QString& text, int pos) const {
        if (!FRegular) {
            const int at = static_cast<int>(text.indexOf(FFind, pos, FCase));
            if (at < 0) return {};
            return TMatch{at, at + static_cast<int>(FFind.size()), {}};
        }
        for (;;) {
            // The whole text is given, so the text before pos stays visible to anchors and
            // lookbehinds.
            const QRegularExpressionMatch m = FPattern.match(text, pos);
            if (!m.hasMatch()) return {};
            const int begin = static_cast<int>(m.capturedStart());
            const int end = static_cast<int>(m.capturedEnd());
            if (end > begin) return TMatch{begin, end, m.capturedTexts()};
            // An empty match is no match: look again from the next position.
            pos = begin + 1;
            // Stops once the retry position is past the end of the text.
            if (pos > text.size()) return {};
        }
    }

    bool Acceptable(const QString& text, const TMatch& m) const {
        return !FWholeWord || IsWholeWord(text, m.Begin, m.End);
    }

    QString FFind;
    bool FRegular;
    Qt::CaseSensitivity FCase;
    bool FWholeWord;
    QRegularExpression FPattern;
};

// Where a search runs: the scope [From, To) and the start position.
struct TScope {
    int From = 0;
    int To = 0;
    int Start = 0; // forwards the first possible begin, backwards the last possible end
};

TScope ScopeOf(const TEditorBuffer& buffer, const TIndexedText& text, uint8_t options) {
    TScope s;
    const bool backwards = options & SearchOption::Backwards;
    // SelectedOnly takes effect only when there is a selection; otherwise the whole text is
    // searched.
    if ((options & SearchOption::SelectedOnly) && buffer.SelAvail()) {
        // Inside a selection the whole selection is searched.
        s.From = text.Offset(buffer.BlockBegin());
        s.To = text.Offset(buffer.BlockEnd());
        s.Start = backwards ? s.To : s.From;
        return s;
    }
    s.From = 0;
    s.To = text.Size();
    if (options & SearchOption::EntireScope)
        s.Start = backwards ? s.To : s.From;
    else
        s.Start = text.Offset(buffer.CaretXY());
    return s;
}

void SelectMatch(TEditorBuffer& buffer, const TIndexedText& text, int begin, int end,
                 bool backwards) {
    const TBufferCoord b = text.Coord(begin);
    const TBufferCoord e = text.Coord(end);
    // Going backwards the end is passed first and the begin second.
    if (backwards)
        buffer.SetSelection(e, b);
    else
        buffer.SetSelection(b, e);
}

} // namespace

bool IsWordChar(char32_t c) {
    if (c == 0) return false;
    if (c == U'_') return true;
    // Letters, digits, combining marks and the underscore make up words.
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

std::pair<int, int> WordBounds(const QString& line, int index) {
    // E.g. line "foo bar", index 3: the space is no word character but the 'o' before it is, so
    // the step back gives 2, and the result is {0, 3}.
    int at = std::clamp(index, 0, static_cast<int>(line.size()));
    // The caret right after a word belongs to that word.
    if (!IsWordChar(CodePointAt(line, at)) && IsWordChar(CodePointBefore(line, at))) {
        // A character outside the BMP takes two units, so the step back is two.
        at -= QChar::requiresSurrogates(CodePointBefore(line, at)) ? 2 : 1;
    }
    // No word on either side: an empty range at the index.
    if (!IsWordChar(CodePointAt(line, at))) return {at, at};
    int begin = at;
    while (IsWordChar(CodePointBefore(line, begin)))
        begin -= QChar::requiresSurrogates(CodePointBefore(line, begin)) ? 2 : 1;
    int end = at;
    while (IsWordChar(CodePointAt(line, end)))
        end += QChar::requiresSurrogates(CodePointAt(line, end)) ? 2 : 1;
    return {begin, end};
}

QString WordOrSelection(const TEditorBuffer& buffer) {
    if (buffer.SelAvail()) return buffer.SelText();
    const TBufferCoord caret = buffer.CaretXY();
    const QString line = buffer.LineText(caret.Line);
    // The caret's column is 1-based, the line's index 0-based.
    const auto [begin, end] = WordBounds(line, caret.Char - 1);
    return line.mid(begin, end - begin);
}

QString PatternError(const TSearchRequest& request) {
    if (!request.RegularExpression || request.Find.isEmpty()) return QString();
    // Checked on the pattern text alone; Find and Replace return this message because TMatcher is
    // then not usable.
    const QRegularExpression re(request.Find);
    if (re.isValid()) return QString();
    // Positions in messages count from 1.
    return TrD(DomainDialogs, "%1 (at character %2)")
        .arg(re.errorString())
        .arg(re.patternErrorOffset() + 1);
}

QString ExpandReplacement(const QString& replacement, const QStringList& groups) {
    QString out;
    out.reserve(replacement.size());
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        if (c != u'\\' || i + 1 >= replacement.size()) {
            out += c;
            continue;
        }
        const QChar next = replacement[i + 1];
        if (next >= u'1' && next <= u'9') {
            const int group = next.digitValue();
            if (group < groups.size()) out += groups[group];
            ++i;
        } else if (next == u'n') {
            out += u'\n';
            ++i;
        } else if (next == u'\\') {
            out += u'\\';
            ++i;
        } else {
            out += c; // any other escape stays as it was written
        }
    }
    return out;
}

TSearchResult Find(TEditorBuffer& buffer, const TSearchRequest& request) {
    TSearchResult result;
    result.Error = PatternError(request);
    const TMatcher matcher(request);
    if (!matcher.Usable()) return result;
    const TIndexedText text(buffer.Text());
    const TScope scope = ScopeOf(buffer, text, request.Options);
    const bool backwards = request.Options & SearchOption::Backwards;
    // Backwards the last match that ends by Start; forwards the first that begins at Start or
    // later.
    const TMatch m = backwards ? matcher.Backward(text.Text(), scope.From, scope.Start)
                               : matcher.Forward(text.Text(), scope.Start, scope.To);
    if (!m.Valid()) return result;
    SelectMatch(buffer, text, m.Begin, m.End, backwards);
    result.Found = 1;
    return result;
}

TSearchResult Replace(TEditorBuffer& buffer, const TSearchRequest& request,
                      const TConfirm& confirm) {
    TSearchResult result;
    result.Error = PatternError(request);
    const TMatcher matcher(request);
    if (!matcher.Usable()) return result;

    const bool backwards = request.Options & SearchOption::Backwards;
    bool all = request.Options & SearchOption::ReplaceAll;
    // Asking needs a confirm callback; without one, Prompt is ignored.
    bool ask = (request.Options & SearchOption::Prompt) && confirm;
    TUndoBlock undo(buffer); // every replacement of this call is one undo step

    TIndexedText text(buffer.Text());
    TScope scope = ScopeOf(buffer, text, request.Options);
    int pos = scope.Start;

    // One match after the other while each is asked for (or only one is wanted).
    while (ask || !all) {
        const TMatch m = backwards ? matcher.Backward(text.Text(), scope.From, pos)
                                   : matcher.Forward(text.Text(), pos, scope.To);
        if (!m.Valid()) return result;
        ++result.Found;
        SelectMatch(buffer, text, m.Begin, m.End, backwards);
        const TReplaceAction action =
            ask ? confirm(text.Coord(m.Begin), text.Coord(m.End)) : raReplace;
        if (action == raCancel) {
            result.Cancelled = true;
            return result;
        }
        if (action == raSkip) {
            ++result.Skipped;
            // A single replace stops at a skipped match and reports it.
            if (!all) {
                result.StoppedAtSkip = true;
                return result;
            }
            // After a skip the search goes on before the match when going backwards, after it when
            // going forwards.
            pos = backwards ? m.Begin : m.End;
            continue;
        }
        const QString replacement = matcher.ReplacementFor(m, request.Replace);
        // Replaces the selection SelectMatch just made.
        buffer.SetSelText(replacement);
        ++result.Replaced;
        // E.g. "cat" replaced by "tiger" makes the text 2 units longer, and the scope's end moves
        // with it.
        const int delta = static_cast<int>(replacement.size()) - (m.End - m.Begin);
        if (backwards) {
            // Going backwards the text before m.Begin is unchanged, so that offset stays valid in
            // the new text.
            buffer.SetCaretXY(text.Coord(m.Begin));
            pos = m.Begin;
        } else {
            // Forwards the search goes on after the replacement, so the inserted text is not
            // searched again.
            pos = m.Begin + static_cast<int>(replacement.size());
        }
        scope.To += delta;
        if (action == raReplaceAll) {
            all = true;
            ask = false;
        }
        if (!all) return result;
        // Offsets after the match changed, so the coordinates are built again.
        text = TIndexedText(buffer.Text());
    }

    // The rest without questions: every match first, then the replacements
    // from the last one back, so that each coordinate is still valid when used.
    std::vector<TMatch> matches;
    // Forwards from pos to the scope's end, backwards from the scope's start to pos; each search
    // starts at the previous end, so matches do not overlap.
    const int lo = backwards ? scope.From : pos;
    const int hi = backwards ? pos : scope.To;
    for (TMatch m = matcher.Forward(text.Text(), lo, hi); m.Valid();
         m = matcher.Forward(text.Text(), m.End, hi))
        matches.push_back(m);
    if (matches.empty()) return result;
    // Only replacements before the last match shift it; the last match's own replacement is added
    // through its length.
    int grown = 0; // how much longer the text before the last match became
    QString lastReplacement;
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
        const QString replacement = matcher.ReplacementFor(*it, request.Replace);
        buffer.SetSelection(text.Coord(it->Begin), text.Coord(it->End));
        buffer.SetSelText(replacement);
        if (it == matches.rbegin())
            lastReplacement = replacement;
        else
            grown += static_cast<int>(replacement.size()) - (it->End - it->Begin);
    }
    result.Found += static_cast<int>(matches.size());
    result.Replaced += static_cast<int>(matches.size());
    // The caret stays where the search stopped: after the last replacement
    // forwards, before the first one backwards.
    if (backwards) {
        // Going backwards the first match comes before every replaced range, so its begin keeps
        // its coordinate.
        buffer.SetCaretXY(text.Coord(matches.front().Begin));
    } else {
        const TIndexedText after(buffer.Text());
        // E.g. matches at 2..5 and 10..13 both replaced by 5 units: grown is 2 and the caret goes
        // to 10 + 2 + 5 = 17.
        buffer.SetCaretXY(
            after.Coord(matches.back().Begin + grown + static_cast<int>(lastReplacement.size())));
    }
    return result;
}

void AddToHistory(QStringList& history, const QString& entry, int maxCount) {
    // An entry already in the history stays where it is.
    if (entry.isEmpty() || history.contains(entry)) return;
    // The oldest entries, at the end, make room for the new one at the front.
    while (history.size() >= maxCount)
        history.removeLast();
    history.prepend(entry);
}

QPoint ConfirmPlacement(QPoint below, QSize box, QRect screen, int mainLeft, int mainClientWidth) {
    QPoint p = below;
    // QRect::right() is inclusive, so right() + 1 is the screen's edge; a box that would come
    // within 20 pixels of it is aligned 20 pixels inside the main window's client right edge.
    if (p.x() + box.width() > screen.right() + 1 - 20)
        p.setX(mainLeft + mainClientWidth - box.width() - 20);
    // A box too low for the screen goes above the point instead, 20 pixels higher than its height.
    if (p.y() + box.height() > screen.bottom() + 1 - 20) p.setY(below.y() - box.height() - 20);
    return p;
}

} // namespace TextSearch
