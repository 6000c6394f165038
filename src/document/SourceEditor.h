#pragma once

#include "document/EditorBuffer.h"
#include "keyboard/ShKeyCodes.h"

#include <QHash>
#include <Qsci/qsciscintilla.h>
#include <array>

class TSourceEditor;

// TEditorBuffer over the editor component. It owns the conversion between
// buffer coordinates (UTF-16 columns from 1, past the line end allowed) and
// the component's byte positions plus virtual space.
class TSciEditorBuffer final : public TEditorBuffer {
public:
    explicit TSciEditorBuffer(TSourceEditor* editor) : FEditor(editor) {}

    int LineCount() const override;
    QString LineText(int line) const override;
    QString Text() const override;
    void SetText(const QString& text) override;
    void LoadText(const QString& text) override;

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
    bool Modified() const override;
    void SetModified(bool modified) override;

    // Conversions (public for tests and for the editor's own commands).
    struct TSciPos {
        long Pos = 0;
        long Virtual = 0;
    };
    TSciPos ToSci(TBufferCoord c) const;
    TBufferCoord FromSci(long pos, long virtualSpace = 0) const;

private:
    QString TextRange(long from, long to) const;
    void ReplaceRange(TSciPos from, TSciPos to, const QString& text);
    TBufferCoord Clamp(TBufferCoord c) const;

    TSourceEditor* FEditor;
    bool FForcedModified = false;
};

// The editor control of a document window: QScintilla with our own key
// handling. The component's default key map is cleared; keys run the
// "Editor" commands of the keyboard layout, and keys the layout gives to
// actions reach the actions.
class TSourceEditor : public QsciScintilla {
    Q_OBJECT
public:
    explicit TSourceEditor(QWidget* parent = nullptr);

    TSciEditorBuffer& Buffer() { return FBuffer; }
    const TSciEditorBuffer& Buffer() const { return FBuffer; }

    // The layout's key strokes; only editor commands are taken from it.
    void SetKeyStrokes(const TKeyStrokes& strokes);
    // Runs an editor command (numbers of the "Editor" category); false if unknown.
    bool ExecuteCommand(uint16_t command);
    // The command a key combination runs in this editor, or 0.
    uint16_t CommandForKey(int qtCombination) const;

    uint32_t EditorOptions() const { return FOptions; }
    void ApplyOptions(uint32_t options);
    int EditorTabWidth() const { return FTabWidth; }
    void SetEditorTabWidth(int width);
    int EditorRightEdge() const { return FRightEdge; }
    void SetEditorRightEdge(int column);

    // Bookmarks 0..9 (line and column kept per slot).
    void SetBookmark(int slot);
    void GotoBookmark(int slot);
    bool BookmarkSet(int slot) const;

    bool InsertMode() const;

signals:
    // Caret column, caret line, insert mode or modified flag changed; `modifiedChanged`
    // tells whether the last one was among them.
    void StatusChanged(bool modifiedChanged);
    void HelpRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void SmartTab();
    void BlockIndent(bool indent);
    void EnhancedEnd(bool extend);
    void ChangeCase(bool upper);
    void SelectWordAtCaret();
    void PollStatus();

    TSciEditorBuffer FBuffer;
    QHash<int, uint16_t> FKeys; // Qt combination -> command
    uint32_t FOptions = 0;
    int FTabWidth = 2;
    int FRightEdge = 80;
    bool FColumnMode = false;
    bool FLineMode = false;
    struct TMark {
        int Handle = -1; // marker handle: follows its line through edits
        int Char = 1;
    };
    std::array<TMark, 10> FBookmarks{};
    TBufferCoord FLastCaret{0, 0};
    bool FLastOvertype = false;
};
