#pragma once

#include "authoring/AuthoringContext.h"

#include <QString>
#include <QStringList>

class TEditorBuffer;

// The operations every authoring command writes its markup with. They read
// caret, selection and tab width anew each time, act only on the context's
// buffer and never report errors. Each operation that edits is one undo step.
class TTagEngine {
public:
    explicit TTagEngine(TAuthoringContext& context) : FContext(context) {}

    // Replaces the selection (or inserts at the caret) and moves the caret by
    // `caretShift` columns along its line.
    void InsertText(const QString& text, int caretShift = 0);
    // Wraps the selection, or the caret, in `open` .. `close`: on the line
    // (inline) or as an indented block. In a style sheet a tag pair becomes
    // a CSS rule, always as a block.
    void InsertTagPair(const QString& open, const QString& close, bool inlineMode);
    // The indentation the placeholders and the block wrap use: the leading
    // white space of the caret line (with auto-indent), else the tab width.
    int IndentWidth() const;
    // "%indent%" and "%tab%" (in any letter case) as blanks.
    QString ExpandPlaceholders(const QString& text) const;
    // Inserts lines (each followed by a line break) and puts the caret on the
    // caret's line + `lineOffset`, at `column` (which may lie past the line end).
    void InsertSnippet(const QStringList& lines, int lineOffset, int column);
    // A CSS declaration: in a style sheet a line break follows.
    void InsertStyleProperty(const QString& text);
    // A table of empty cells at the caret (replacing the selection), the caret
    // in its first cell. Only the first line starts at the caret's column.
    void InsertTableSkeleton(int rows, int columns);
    // `open`, an empty line and `close` below the opening at its column; the
    // caret on the empty line one tab step in.
    void InsertSkeleton(const QString& open, const QString& close);
    // Asks for a value and inserts `format` with the value in place of its
    // "%s"; with no value the caret stays before the format's last character.
    bool InsertNumericAttribute(const QString& prompt, const QString& format, TAttrType type,
                                const QString& defaultValue);

    // The prompts (false: cancelled, nothing changed).
    bool AskValue(const QString& prompt, QString& value, TAttrType type);
    bool AskTwoNumbers(const QString& title, const QString& label1, int& value1,
                       const QString& label2, int& value2, TPromptPos pos = TPromptPos::Mouse());
    // `items`: comma-separated, an item in double quotes may hold blanks.
    bool ChooseValue(const QString& prompt, const QString& items, QString& chosen,
                     TPromptPos pos = TPromptPos::Centered());
    bool AskText(const QString& title, const QString& label, QString& text,
                 QStringList* history = nullptr);
    bool AskTexts(const QString& title, const QString& label1, QString& text1,
                  const QString& label2, QString& text2);
    bool AskTexts(const QString& title, const QString& label, QString& text);
    // `caption` may carry accelerator marks ("&"); they are not shown.
    bool PickColor(const QString& caption, TColorInt& color);

    // The word at the caret (letters, digits, "_"): its first and last + 1
    // column on the caret's line; empty when the caret is on no word.
    struct TWordRange {
        int Line = 1;
        int Begin = 1;
        int End = 1;
        bool Empty() const { return End <= Begin; }
    };
    TWordRange WordAtCaret() const;

    TAuthoringContext& Context() { return FContext; }
    TEditorBuffer& Buffer() { return FContext.Buffer(); }

private:
    void InsertBlock(const QString& open, const QString& close);

    TAuthoringContext& FContext;
};

// The lines of a table with `rows` rows of `columns` empty data cells,
// indented by tab steps, each line ending in a line break.
QString BuildTableSkeleton(int rows, int columns, int tabWidth);

// Six upper-case hexadecimal digits RRGGBB (clNone gives "FFFFFF").
QString ColorToHex(TColorInt color);
// Characters 1-2, 3-4, 5-6 as red, green, blue; a pair that is no
// hexadecimal number counts 0.
TColorInt HexToColor(const QString& text);
// A menu caption without its accelerator marks.
QString StripAccelerators(QString caption);
// "a,b,\"c d\"" -> a | b | c d
QStringList SplitCommaText(const QString& text);
// Max 15 entries, most recent first; `text` moves to (or enters at) the top.
void AddToHistory(QStringList& history, const QString& text);
// A word character for the colour command: letter, digit or "_".
bool IsWordChar(QChar c);
