/*
 * Declares the window-less buffer: its lines, caret and anchor, editing options, a snapshot undo
 * history, and spell marks kept per line number. The selection is the span between anchor and
 * caret in either order, and the view queries answer for the whole text.
 */
#pragma once

#include "document/EditorBuffer.h"

#include <algorithm>
#include <map>
#include <vector>

// A buffer held in memory with the same rules as the editor's: used where a
// text must be edited without a window (and to check the editor adapter).
class TMemoryBuffer final : public TEditorBuffer {
public:
    // The default empty text still yields one empty line.
    explicit TMemoryBuffer(const QString& text = QString());

    int LineCount() const override { return static_cast<int>(FLines.size()); }
    QString LineText(int line) const override;
    QString Text() const override { return FLines.join(u'\n'); }
    void SetText(const QString& text) override;
    void LoadText(const QString& text) override;

    TBufferCoord CaretXY() const override { return FCaret; }
    void SetCaretXY(TBufferCoord pos) override;
    // The smaller and the larger of anchor and caret by TBufferCoord's ordering, so a selection
    // made backwards still gives a begin before its end.
    TBufferCoord BlockBegin() const override { return std::min(FAnchor, FCaret); }
    TBufferCoord BlockEnd() const override { return std::max(FAnchor, FCaret); }
    void SetSelection(TBufferCoord anchor, TBufferCoord caret) override;
    QString SelText() const override;
    void SetSelText(const QString& text) override;
    void SelectAll() override;
    void InsertNewLine() override;

    uint32_t Options() const override { return FOptions; }
    void SetOptions(uint32_t options) override { FOptions = options; }
    int TabWidth() const override { return FTabWidth; }
    void SetTabWidth(int width) override { FTabWidth = width; }
    int RightEdge() const override { return FRightEdge; }
    void SetRightEdge(int column) override { FRightEdge = column; }

    void BeginUndoBlock() override;
    void EndUndoBlock() override;
    bool CanUndo() const override { return !FUndo.empty(); }
    bool CanRedo() const override { return !FRedo.empty(); }
    void Undo() override;
    void Redo() override;
    bool Modified() const override { return FModified; }
    void SetModified(bool modified) override { FModified = modified; }

    // With no window every line counts as visible, and no lexer styles exist.
    std::pair<int, int> VisibleLines() const override { return {1, LineCount()}; }
    std::vector<uint8_t> LineStyles(int) const override { return {}; }
    // Marks stay on their line number (the memory buffer does not move them with edits).
    void SetSpellMarks(int line, const std::vector<TSpellMark>& marks) override;
    std::vector<TSpellMark> SpellMarks(int line) const override;

private:
    // A full copy of the lines together with caret and anchor; Undo and Redo restore all three.
    struct TSnapshot {
        QStringList Lines;
        TBufferCoord Caret;
        TBufferCoord Anchor;
    };
    TBufferCoord Clamp(TBufferCoord pos) const;
    void Remember();
    void ReplaceRange(TBufferCoord begin, TBufferCoord end, const QString& text);

    QStringList FLines;
    TBufferCoord FCaret;
    TBufferCoord FAnchor;
    uint32_t FOptions = 40632723u;
    int FTabWidth = 2;
    int FRightEdge = 80;
    bool FModified = false;
    // Nesting depth of BeginUndoBlock calls. FBlockRemembered says whether the current outermost
    // block has already taken its snapshot.
    int FUndoDepth = 0;
    bool FBlockRemembered = false;
    std::vector<TSnapshot> FUndo;
    std::vector<TSnapshot> FRedo;
    std::map<int, std::vector<TSpellMark>> FSpellMarks;
};
