/*
 * Carries out TTagEngine's editing and prompting operations on the context's editor buffer, and
 * adds free helpers for colours, comma lists, input histories and table markup. Each public
 * editing method reads the caret, selection and tab width from the buffer when it runs. Each also
 * opens a TUndoBlock before its first change, so private steps such as InsertBlock run inside the
 * caller's block. Buffer coordinates are 1-based columns and lines. The prompt methods copy the
 * caller's values into locals and pass them to the context's prompts object, writing them back
 * only when it returns true, so a cancelled prompt leaves every argument unchanged.
 */
#include "authoring/TagEngine.h"

#include "document/EditorBuffer.h"
#include "foundation/Format.h"

#include <algorithm>

namespace {

// A zero or negative count gives an empty string; InsertSkeleton passes 0 for an opening in column
// 1.
QString Blanks(int n) {
    return n > 0 ? QString(n, u' ') : QString();
}

bool IsBlankOrTab(QChar c) {
    return c == u' ' || c == u'\t';
}

// Replaces every occurrence of `placeholder`, in any letter case.
void ReplaceNoCase(QString& text, const QString& placeholder, const QString& by) {
    if (text.contains(placeholder, Qt::CaseInsensitive))
        text.replace(placeholder, by, Qt::CaseInsensitive);
}

} // namespace

// ---------------------------------------------------------------------------
// Helpers

QString ColorToHex(TColorInt color) {
    // Each component becomes two zero-padded hex digits, and the result is upper-cased: red 10,
    // green 255, blue 0 give "0AFF00".
    return QStringLiteral("%1%2%3")
        .arg(RedOf(color), 2, 16, QLatin1Char('0'))
        .arg(GreenOf(color), 2, 16, QLatin1Char('0'))
        .arg(BlueOf(color), 2, 16, QLatin1Char('0'))
        .toUpper();
}

TColorInt HexToColor(const QString& text) {
    // Reads the two characters starting at index `from`. A pair cut short by the end of the text
    // is parsed from what remains, so "FF8" gives red 255, green 8 and blue 0, because the third
    // pair is empty and counts 0.
    auto pair = [&text](int from) {
        const QString part = text.mid(from, 2);
        if (part.isEmpty()) return 0;
        for (QChar c : part) {
            const char16_t u = c.unicode();
            // Every character must be a hexadecimal digit, otherwise the whole pair counts 0, as
            // for "1G".
            const bool hex =
                (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
            if (!hex) return 0;
        }
        return part.toInt(nullptr, 16);
    };
    return RgbInt(pair(0), pair(2), pair(4));
}

QString StripAccelerators(QString caption) {
    // Every "&" is removed, including both characters of a doubled "&&".
    caption.remove(u'&');
    return caption;
}

// Walks the text once, and each item ends at a comma. Unquoted items are trimmed, while quoted
// ones keep their blanks. Empty input gives an empty list, ",a" gives "" and "a", and a trailing
// comma adds one empty item.
QStringList SplitCommaText(const QString& text) {
    QStringList items;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        QString item;
        if (text[i] == u'"') {
            // A quoted item ends at the next quote; a doubled quote stands for one.
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            // Drops whatever follows the closing quote up to the comma, so "\"x\"y,z" gives x and
            // z; an unclosed quote takes the rest of the text.
            while (i < n && text[i] != u',')
                ++i;
        } else {
            while (i < n && text[i] != u',')
                item += text[i++];
            item = item.trimmed();
        }
        items << item;
        if (i < n && text[i] == u',') {
            ++i;
            // Without this, a trailing comma would end the loop with no item after it.
            if (i == n) items << QString();
        }
    }
    return items;
}

void AddToHistory(QStringList& history, const QString& text) {
    if (text.isEmpty()) return;
    // Walks backwards so that removeAt does not shift entries still to be checked. Every
    // case-insensitive duplicate goes, and the new spelling is the one kept at the top.
    for (qsizetype i = history.size() - 1; i >= 0; --i)
        if (history[i].compare(text, Qt::CaseInsensitive) == 0) history.removeAt(i);
    history.prepend(text);
    // Drops the oldest entries from the end until 15 remain.
    while (history.size() > 15)
        history.removeLast();
}

bool IsWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// Rows 1, columns 2 and tab width 2 give "<table>", "  <tr>", two "    <td></td>" lines, "  </tr>"
// and "</table>"; zero rows give only the two table tags.
QString BuildTableSkeleton(int rows, int columns, int tabWidth) {
    QString text = QStringLiteral("<table>\n");
    for (int r = 0; r < rows; ++r) {
        text += Blanks(tabWidth) + QStringLiteral("<tr>\n");
        for (int c = 0; c < columns; ++c)
            text += Blanks(2 * tabWidth) + QStringLiteral("<td></td>\n");
        text += Blanks(tabWidth) + QStringLiteral("</tr>\n");
    }
    return text + QStringLiteral("</table>\n");
}

// ---------------------------------------------------------------------------
// Editing

void TTagEngine::InsertText(const QString& text, int caretShift) {
    TEditorBuffer& b = Buffer();
    TUndoBlock undo(b);
    b.SetSelText(text);
    // The shift is applied after the insertion and the column is clamped to 1, so inserting
    // "<b></b>" with shift -4 leaves the caret between the tags.
    if (caretShift != 0) {
        const TBufferCoord c = b.CaretXY();
        b.SetCaretXY(TBufferCoord{std::max(1, c.Char + caretShift), c.Line});
    }
}

void TTagEngine::InsertTagPair(const QString& openText, const QString& closeText, bool inlineMode) {
    QString open = openText;
    QString close = closeText;
    TEditorBuffer& b = Buffer();
    if (FContext.FileType() == ftCss && open.startsWith(u'<') && open.size() > 1 &&
        open[1] != u'!' && open.contains(u'>')) {
        // In a style sheet the tag becomes a selector; one with attributes
        // gets a pseudo-class to fill in.
        const qsizetype g = open.indexOf(u'>');
        // For "<div class=x>" the first blank (index 4) lies before ">" (index 12), giving "div:?
        // {". For "<p>" there is no blank, so the result is "p {". The closing brace sits one tab
        // width in.
        const qsizetype s = open.indexOf(u' ');
        if (s > 0 && s < g)
            open = open.mid(1, s - 1) + QStringLiteral(":? {");
        else
            open = open.mid(1, g - 1) + QStringLiteral(" {");
        close = Blanks(b.TabWidth()) + u'}';
        inlineMode = false;
    }
    // The undo block opens after the CSS rewrite, which changes no text, and also covers
    // InsertBlock, which opens no block of its own.
    TUndoBlock undo(b);
    if (!inlineMode) {
        InsertBlock(open, close);
        return;
    }
    if (!b.SelAvail()) {
        // With no selection both tags go in together, and the caret moves back by the length of
        // `close`, landing between them.
        InsertText(open + close, -static_cast<int>(close.size()));
        return;
    }
    // With a selection, `open` replaces it and `close` is typed after it. The saved text then goes
    // back in at `p`, between the two, and is selected again so the wrap keeps the user's
    // selection.
    const QString selected = b.SelText();
    b.SetSelText(open);
    const TBufferCoord p = b.CaretXY();
    b.SetSelText(close);
    b.SetCaretXY(p);
    b.SetSelText(selected);
    b.SetSelection(p, b.CaretXY());
}

void TTagEngine::InsertBlock(const QString& open, const QString& close) {
    TEditorBuffer& b = Buffer();
    const int tab = b.TabWidth();
    const TBufferCoord begin = b.BlockBegin();
    const bool hasSelection = b.SelAvail();
    QString selected = hasSelection ? b.SelText() : QString();
    // The number of columns before the selection start or the caret; the block lines copy this as
    // their indentation.
    int n = begin.Char - 1;
    // Columns past the line end count as blanks.
    const QString before = b.LineText(begin.Line).left(n);
    // If only blanks or tabs come before the start, the opening stays where it is. Any other
    // character moves the block to a new line after the caret line, and the block lines then get
    // no extra leading blanks (n = 0).
    if (n > 0 && !std::all_of(before.begin(), before.end(), IsBlankOrTab)) {
        // The block starts on a line of its own after this one. The selected
        // text moves into the block: it must not stay at its old place too.
        if (hasSelection) b.SetSelText(QString());
        const int line = b.CaretXY().Line;
        b.SetCaretXY(TBufferCoord{b.LineLength(line) + 1, line});
        b.InsertNewLine();
        n = 0;
    }
    if (!hasSelection) {
        // Three lines: the middle one is indented n + tab, and the last closes at n. With n 4 and
        // tab 2 the caret goes to column 7 of the middle line, one line above where the insertion
        // left it.
        b.SetSelText(open + u'\n' + Blanks(n + tab) + u'\n' + Blanks(n) + close);
        const TBufferCoord c = b.CaretXY();
        b.SetCaretXY(TBufferCoord{n + tab + 1, c.Line - 1});
        return;
    }
    // The selected text moves verbatim between the tag lines, so its own lines keep their
    // indentation, and it stays selected from p to q.
    b.SetSelText(open + u'\n' + Blanks(n));
    const TBufferCoord p = b.CaretXY();
    b.SetSelText(selected);
    const TBufferCoord q = b.CaretXY();
    b.SetSelText(u'\n' + Blanks(n) + close);
    b.SetSelection(p, q);
}

int TTagEngine::IndentWidth() const {
    TEditorBuffer& b = FContext.Buffer();
    int w = 0;
    if (b.AutoIndent()) {
        const QString line = b.LineText(b.CaretXY().Line);
        // Counts the caret line's leading characters with codes up to 32, each tab as one column,
        // so "\t\tx" gives 2. Without auto-indent, or on an unindented line, the tab width is
        // returned instead.
        while (w < line.size() && line[w].unicode() <= 32)
            ++w;
    }
    return w == 0 ? b.TabWidth() : w;
}

QString TTagEngine::ExpandPlaceholders(const QString& text) const {
    TEditorBuffer& b = FContext.Buffer();
    QString result = text;
    const QString indentKey = QStringLiteral("%indent%");
    // IndentWidth reads the caret line, so it runs only when the placeholder is present; %indent%
    // is replaced before %tab%.
    if (result.contains(indentKey, Qt::CaseInsensitive))
        ReplaceNoCase(result, indentKey, Blanks(IndentWidth()));
    ReplaceNoCase(result, QStringLiteral("%tab%"), Blanks(b.TabWidth()));
    return result;
}

void TTagEngine::InsertSnippet(const QStringList& lines, int lineOffset, int column) {
    TEditorBuffer& b = Buffer();
    // Taken from the caret before the insertion, so `lineOffset` counts from there. Every line,
    // the last included, ends in a line break, so the insertion itself leaves the caret at the
    // start of the line after the snippet.
    const int line = b.CaretXY().Line;
    QString text;
    for (const QString& l : lines)
        text += ExpandPlaceholders(l) + u'\n';
    TUndoBlock undo(b);
    b.SetSelText(text);
    b.SetCaretXY(TBufferCoord{column, line + lineOffset});
}

void TTagEngine::InsertTableSkeleton(int rows, int columns) {
    TEditorBuffer& b = Buffer();
    const int tab = b.TabWidth();
    // The text starts where the selection does.
    const int line = b.BlockBegin().Line;
    TUndoBlock undo(b);
    b.SetSelText(BuildTableSkeleton(rows, columns, tab));
    // Line + 2 is the first <td> line. 2*tab blanks plus "<td>" put column 2*tab+5 between <td>
    // and </td>; tab 2 gives column 9.
    b.SetCaretXY(TBufferCoord{2 * tab + 5, line + 2});
}

void TTagEngine::InsertSkeleton(const QString& open, const QString& close) {
    TEditorBuffer& b = Buffer();
    const TBufferCoord at = b.BlockBegin();
    TUndoBlock undo(b);
    // The closing line is indented by at.Char - 1 blanks so it lines up under the opening. An
    // opening in column 5 with tab 2 puts the close after 4 blanks and the caret at column 7 of
    // the empty line.
    b.SetSelText(open + QStringLiteral("\n\n") + Blanks(at.Char - 1) + close);
    // Past the end of the empty line: where the editor allows no caret
    // there, it stops at the line's start.
    b.SetCaretXY(TBufferCoord{at.Char + b.TabWidth(), at.Line + 1});
}

void TTagEngine::InsertStyleProperty(const QString& text) {
    // The outer undo block spans both the declaration and the line break, with InsertText's own
    // block nested inside it.
    TUndoBlock undo(Buffer());
    InsertText(text, 0);
    if (FContext.FileType() == ftCss) Buffer().InsertNewLine();
}

bool TTagEngine::InsertNumericAttribute(const QString& prompt, const QString& format,
                                        TAttrType type, const QString& defaultValue) {
    QString value = defaultValue;
    // A cancelled prompt inserts nothing and returns false.
    if (!AskValue(prompt, value, type)) return false;
    TEditorBuffer& b = Buffer();
    TUndoBlock undo(b);
    const bool empty = value.isEmpty();
    if (FContext.FileType() != ftCss) {
        // Outside a style sheet an empty value moves the caret back one column, so a format such
        // as width="%s" leaves it between the quotes.
        InsertText(FormatSafe(format, {value}), empty ? -1 : 0);
        return true;
    }
    // The line break follows the whole declaration; an empty value keeps the
    // caret before its last character (the line break must not split it).
    InsertText(FormatSafe(format, {value}), 0);
    // The caret after the declaration. With an empty value it returns to one column before this on
    // the same line, for example before the ";" of "width: ;".
    const TBufferCoord end = b.CaretXY();
    b.InsertNewLine();
    if (empty) b.SetCaretXY(TBufferCoord{std::max(1, end.Char - 1), end.Line});
    return true;
}

// ---------------------------------------------------------------------------
// Prompts

bool TTagEngine::AskValue(const QString& prompt, QString& value, TAttrType type) {
    QString v = value;
    if (!FContext.Prompts().AskValue(prompt, v, type)) return false;
    value = v;
    return true;
}

bool TTagEngine::AskTwoNumbers(const QString& title, const QString& label1, int& value1,
                               const QString& label2, int& value2, TPromptPos pos) {
    int a = value1;
    int c = value2;
    if (!FContext.Prompts().AskTwoNumbers(title, label1, a, label2, c, pos)) return false;
    value1 = a;
    value2 = c;
    return true;
}

bool TTagEngine::ChooseValue(const QString& prompt, const QString& items, QString& chosen,
                             TPromptPos pos) {
    QString v;
    // The chosen value starts empty rather than holding the caller's `chosen`, and `items` is
    // split by SplitCommaText first.
    if (!FContext.Prompts().ChooseValue(prompt, SplitCommaText(items), v, pos)) return false;
    chosen = v;
    return true;
}

bool TTagEngine::AskText(const QString& title, const QString& label, QString& text,
                         QStringList* history) {
    QString t = text;
    // The prompt works on a copy of the history. Only after a confirm is the answer added with
    // AddToHistory and the copy written back, so a cancel leaves the caller's list untouched.
    QStringList h = history ? *history : QStringList();
    if (!FContext.Prompts().AskText(title, label, t, history ? &h : nullptr)) return false;
    text = t;
    if (history) {
        AddToHistory(h, t);
        *history = h;
    }
    return true;
}

bool TTagEngine::AskTexts(const QString& title, const QString& label1, QString& text1,
                          const QString& label2, QString& text2) {
    QString a = text1;
    QString c = text2;
    if (!FContext.Prompts().AskTexts(title, label1, a, label2, c)) return false;
    text1 = a;
    text2 = c;
    return true;
}

bool TTagEngine::AskTexts(const QString& title, const QString& label, QString& text) {
    QString unused;
    // The one-text form passes an empty second label and discards whatever comes back in the
    // second text.
    return AskTexts(title, label, text, QString(), unused);
}

bool TTagEngine::PickColor(const QString& caption, TColorInt& color) {
    TColorInt c = color;
    // The custom colours are also copied, and stored back into the context only on confirm.
    TCustomColors custom = FContext.CustomColors();
    if (!FContext.Prompts().PickColor(StripAccelerators(caption), c, custom)) return false;
    FContext.CustomColors() = custom;
    color = c;
    return true;
}

TTagEngine::TWordRange TTagEngine::WordAtCaret() const {
    TEditorBuffer& b = FContext.Buffer();
    const TBufferCoord caret = b.CaretXY();
    const QString line = b.LineText(caret.Line);
    TWordRange r;
    r.Line = caret.Line;
    int i = caret.Char - 1; // index of the character under the caret
    // A caret more than one column past the line end returns the default range, Begin = End = 1,
    // which is Empty().
    if (i > line.size()) return r;
    // On a word, or right behind one.
    if (!(i < line.size() && IsWordChar(line[i]))) {
        if (i > 0 && IsWordChar(line[i - 1]))
            --i;
        else
            return r;
    }
    int begin = i;
    while (begin > 0 && IsWordChar(line[begin - 1]))
        --begin;
    int end = i;
    while (end < line.size() && IsWordChar(line[end]))
        ++end;
    // Turns 0-based indices back into 1-based columns; End is exclusive.
    r.Begin = begin + 1;
    r.End = end + 1;
    return r;
}
