#pragma once

#include "foundation/Types.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>
#include <vector>

// The one way the rest of the program reaches a document's text.
//
// Coordinates are buffer coordinates (TBufferCoord): Char counts UTF-16 units
// of the line from 1, a tab counting one, and may lie past the line end when
// the options allow the caret there; Line counts from 1. Text handed in and
// out uses '\n' between lines; the document's own line-break style is applied
// when it is saved.
class TEditorBuffer {
public:
    virtual ~TEditorBuffer() = default;

    // Lines
    virtual int LineCount() const = 0;
    virtual QString LineText(int line) const = 0; // "" outside the text
    virtual QString Text() const = 0;
    // Replaces the whole text as one undoable step (undo history kept).
    virtual void SetText(const QString& text) = 0;
    // Replaces the whole text and forgets the undo history (loading a file).
    virtual void LoadText(const QString& text) = 0;

    // Caret and selection
    virtual TBufferCoord CaretXY() const = 0;
    virtual void SetCaretXY(TBufferCoord pos) = 0; // drops the selection
    virtual TBufferCoord BlockBegin() const = 0;   // = caret when nothing is selected
    virtual TBufferCoord BlockEnd() const = 0;
    virtual void SetSelection(TBufferCoord anchor, TBufferCoord caret) = 0;
    bool SelAvail() const { return BlockBegin() != BlockEnd(); }
    virtual QString SelText() const = 0;
    // Replaces the selection (or inserts at the caret) with `text`; a caret
    // past the line end is first padded with blanks. The caret ends after the
    // inserted text, with nothing selected.
    virtual void SetSelText(const QString& text) = 0;
    virtual void SelectAll() = 0;

    // Same as pressing Enter: a line break, and with auto-indent the new line
    // takes the indentation of the current one.
    virtual void InsertNewLine() = 0;

    // Settings
    virtual uint32_t Options() const = 0;
    virtual void SetOptions(uint32_t options) = 0;
    virtual int TabWidth() const = 0;
    virtual void SetTabWidth(int width) = 0;
    virtual int RightEdge() const = 0;
    virtual void SetRightEdge(int column) = 0;
    bool AutoIndent() const;
    bool CaretPastEol() const;

    // Undo
    virtual void BeginUndoBlock() = 0;
    virtual void EndUndoBlock() = 0;
    virtual bool CanUndo() const = 0;
    virtual bool CanRedo() const = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual bool Modified() const = 0;
    virtual void SetModified(bool modified) = 0;

    // The view and the spelling marks
    // The first and last line the window shows (all lines without a window).
    virtual std::pair<int, int> VisibleLines() const = 0;
    // The highlighter's style of every UTF-16 unit of a line, styled up to
    // the line's end first; empty when the document has no highlighter.
    virtual std::vector<uint8_t> LineStyles(int line) const = 0;
    // The misspelled words of a line (squiggly underlines): columns from 1
    // and lengths in UTF-16 units. Setting replaces the line's marks.
    struct TSpellMark {
        int Char = 1;
        int Length = 0;
        friend bool operator==(const TSpellMark&, const TSpellMark&) = default;
    };
    virtual void SetSpellMarks(int line, const std::vector<TSpellMark>& marks) = 0;
    virtual std::vector<TSpellMark> SpellMarks(int line) const = 0;

    // The same for part of a line, columns `from` up to before `to` (within
    // the line): a line of megabytes is worked on where it is shown, so a
    // keystroke costs what the window shows, not what the line holds.
    // The columns of a line worth marking now: all of it, or for a line too
    // long to be shown at once the part in the window and some text around it.
    virtual std::pair<int, int> ShownColumns(int line) const { return {1, LineLength(line) + 1}; }
    // The text of a part; `from` moves back by one where it would split a
    // character of two UTF-16 units.
    virtual QString LinePart(int line, int& from, int to) const;
    virtual std::vector<uint8_t> LinePartStyles(int line, int from, int to) const;
    // The marks that reach into the part; setting replaces them.
    virtual void SetSpellMarksIn(int line, int from, int to, const std::vector<TSpellMark>& marks);
    virtual std::vector<TSpellMark> SpellMarksIn(int line, int from, int to) const;

    // Helpers on top of the primitives
    virtual int LineLength(int line) const { return static_cast<int>(LineText(line).size()); }
    // Leading blanks and tabs of a line.
    virtual QString LeadingWhitespace(int line) const;
};

// Groups edits into one undo step for the lifetime of the object.
class TUndoBlock {
public:
    explicit TUndoBlock(TEditorBuffer& buffer) : FBuffer(buffer) { FBuffer.BeginUndoBlock(); }
    ~TUndoBlock() { FBuffer.EndUndoBlock(); }
    TUndoBlock(const TUndoBlock&) = delete;
    TUndoBlock& operator=(const TUndoBlock&) = delete;

private:
    TEditorBuffer& FBuffer;
};
