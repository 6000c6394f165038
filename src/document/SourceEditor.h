#pragma once

#include "document/EditorBuffer.h"
#include "keyboard/ShKeyCodes.h"

#include <QFont>
#include <QPoint>
#include <QWidget>

#include <array>

class QsciLexer;
class QsciPrinter;
class TSciControl;

// TEditorBuffer over the editor component. It owns the conversion between
// buffer coordinates (UTF-16 columns from 1, past the line end allowed) and
// the component's byte positions plus virtual space.
class TSciEditorBuffer final : public TEditorBuffer {
public:
    explicit TSciEditorBuffer(TSciControl* editor) : FEditor(editor) {}

    int LineCount() const override;
    QString LineText(int line) const override;
    int LineLength(int line) const override;
    QString LeadingWhitespace(int line) const override;
    QString Text() const override;
    void SetText(const QString& text) override;
    void LoadText(const QString& text) override;
    // The same for text already in UTF-8 with '\n' between lines: the editor
    // takes the bytes as they are.
    void LoadUtf8(const QByteArray& bytes);
    // The text up to about `maxBytes` (UTF-8) into it, ending between characters.
    QString TextHead(long maxBytes) const;

    TBufferCoord CaretXY() const override;
    void SetCaretXY(TBufferCoord pos) override;
    TBufferCoord BlockBegin() const override;
    TBufferCoord BlockEnd() const override;
    void SetSelection(TBufferCoord anchor, TBufferCoord caret) override;
    QString SelText() const override;
    void SetSelText(const QString& text) override;
    void SelectAll() override;
    void InsertNewLine() override;

    uint32_t Options() const override;
    void SetOptions(uint32_t options) override;
    int TabWidth() const override;
    void SetTabWidth(int width) override;
    int RightEdge() const override;
    void SetRightEdge(int column) override;

    void BeginUndoBlock() override;
    void EndUndoBlock() override;
    bool CanUndo() const override;
    bool CanRedo() const override;
    void Undo() override;
    void Redo() override;
    // Modified means away from the save point of the editor's undo history,
    // so undoing back to the saved text makes the document unmodified again.
    bool Modified() const override;
    // true: a step of its own in the undo history (undoing it returns to
    // where the document was); false: the current text is the saved one.
    void SetModified(bool modified) override;
    // A change that is not in the text (the encoding) as a step of the undo
    // history: undoing and redoing it report `token` (not 0) through the
    // editor's RecordedStep signal.
    void RecordUndoStep(int token);

    std::pair<int, int> VisibleLines() const override;
    std::vector<uint8_t> LineStyles(int line) const override;
    void SetSpellMarks(int line, const std::vector<TSpellMark>& marks) override;
    std::vector<TSpellMark> SpellMarks(int line) const override;
    std::pair<int, int> ShownColumns(int line) const override;
    QString LinePart(int line, int& from, int to) const override;
    std::vector<uint8_t> LinePartStyles(int line, int from, int to) const override;
    void SetSpellMarksIn(int line, int from, int to, const std::vector<TSpellMark>& marks) override;
    std::vector<TSpellMark> SpellMarksIn(int line, int from, int to) const override;

    // Conversions (public for tests and for the editor's own commands).
    struct TSciPos {
        long Pos = 0;
        long Virtual = 0;
    };
    TSciPos ToSci(TBufferCoord c) const;
    TBufferCoord FromSci(long pos, long virtualSpace = 0) const;

    // The editor calls this before text is inserted or deleted at `pos`.
    void TextChanging(long pos);

private:
    // UTF-16 units from the line start to `pos` (a character boundary of the line).
    long UnitsBefore(long line0, long lineStart, long pos) const;
    // The position `units` UTF-16 units after the line start (at most the line's units).
    long PositionOfUnits(long line0, long lineStart, long units) const;
    void Remember(long line0, long pos, long units, int slot) const;
    QString TextRange(long from, long to) const;
    // The positions of columns `from` .. `to` of a line, within the line; a
    // column inside a character of two UTF-16 units moves to its start
    // (`from`) or its end (`to`).
    std::pair<long, long> PartRange(int line, int& from, int to) const;
    std::vector<uint8_t> RangeStyles(long start, long end) const;
    void ClearSpellMarks(long start, long end);
    void FillSpellMarks(int line, const std::vector<TSpellMark>& marks);
    std::vector<TSpellMark> SpellMarkRuns(long pos, long end) const;
    void ReplaceRange(TSciPos from, TSciPos to, const QString& text);
    TBufferCoord Clamp(TBufferCoord c) const;

    TSciControl* FEditor;
    // Places where columns were counted lately (the caret, the anchor, a line
    // end): counting on from the nearest one instead of from the line start
    // keeps caret work on a long line proportional to the caret's move.
    struct TColumnMark {
        long Line = -1; // -1: unused
        long Pos = 0;
        long Units = 0;
        unsigned long Used = 0;
    };
    mutable std::array<TColumnMark, 4> FMarks;
    mutable unsigned long FClock = 0;
};

// The editor control of a document window. It holds the editor component
// privately: everything else works through this class and TSciEditorBuffer,
// so the buffer's coordinate rules cannot be bypassed. Only the document
// window (same folder) reaches the component for its lexer and margins.
class TSourceEditor : public QWidget {
    Q_OBJECT
public:
    explicit TSourceEditor(QWidget* parent = nullptr);
    ~TSourceEditor() override;

    TSciEditorBuffer& Buffer();
    const TSciEditorBuffer& Buffer() const;

    // The layout's key strokes; only editor commands are taken from it.
    void SetKeyStrokes(const TKeyStrokes& strokes);
    // Runs an editor command (numbers of the "Editor" category); false if unknown.
    bool ExecuteCommand(uint16_t command);
    // The command a key combination runs in this editor, or 0.
    uint16_t CommandForKey(int qtCombination) const;

    uint32_t EditorOptions() const;
    void ApplyOptions(uint32_t options);
    int EditorTabWidth() const;
    void SetEditorTabWidth(int width);
    int EditorRightEdge() const;
    void SetEditorRightEdge(int column);

    // Bookmarks 0..9 (line and column kept per slot); a mark in the gutter
    // shows the slot's digit.
    void SetBookmark(int slot); // at the caret; again on its line removes it
    void GotoBookmark(int slot);
    bool BookmarkSet(int slot) const;
    void SetBookmarkAt(int slot, TBufferCoord at);
    void ClearBookmark(int slot);
    // The slot of a bookmark on `line`, or -1.
    int BookmarkOnLine(int line) const;
    // Where a bookmark is (Line 0 when the slot is free).
    TBufferCoord BookmarkPos(int slot) const;

    // The caret to the bracket matching the one at (or just before) the caret;
    // false when there is none.
    bool MatchBracket();
    // Selections made with the keyboard from now on are columns.
    void SetColumnMode();
    // The screen point of a position's column on the line below it.
    QPoint ScreenPointBelow(TBufferCoord at) const;

    // How a printout looks: the gutter's line numbers, the colours, the
    // highlighting of the document type, long lines broken.
    struct TPrintLook {
        bool LineNumbers = false;
        bool Colors = false;
        bool Highlight = false;
    };
    // Prints lines `fromLine` .. `toLine` (from 1; 0 for the first and the
    // last) on `printer` in the editor's fonts and styles. The editor itself
    // looks the same afterwards. False when there was nothing to print.
    bool Print(QsciPrinter& printer, int fromLine, int toLine, const TPrintLook& look);
    // The font of the text (the highlighter's default font when there is one).
    QFont TextFont() const;

    bool InsertMode() const;
    void SetReadOnly(bool readOnly);

    // The highlighter (owned by the caller) and styling the whole text now
    // rather than as it is shown.
    void SetLexer(QsciLexer* lexer);
    QsciLexer* Lexer() const;
    void StyleAll();
    // The lexer's style of the character at a position.
    int StyleAt(TBufferCoord pos) const;
    // Width of a margin in pixels (0: line numbers, 1: bookmarks).
    int MarginWidth(int margin) const;
    // Line numbers in margin 0, `digits` wide, with leading zeros when asked;
    // the text the margin shows for a line ("" when it shows none).
    void SetLineNumbers(bool show, bool leadingZeros, int digits);
    QString LineNumberText(int line) const;

signals:
    // Caret column, caret line, insert mode or modified flag changed; `modifiedChanged`
    // tells whether the last one was among them.
    void StatusChanged(bool modifiedChanged);
    void HelpRequested();
    void DocumentWalkRequested(int step);
    // The text changed (typing, commands, undo); the live preview follows it.
    void TextChanged();
    // A step of RecordUndoStep was undone (`undone`) or redone.
    void RecordedStep(int token, bool undone);
    // A left click into the gutter (line numbers or marks) on a line (from 1).
    void GutterClicked(int line);
    // Other text came into view (scrolled either way, resized).
    void ViewChanged();

protected:
    // Keys sent to this widget itself (tests do) go to the component.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TMDIForm;
    TSciControl& Control() const { return *FControl; }

    TSciControl* FControl;
    bool FForwarding = false;
};
