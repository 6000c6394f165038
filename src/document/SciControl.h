#pragma once

// The editor component with our own key handling, private to this folder:
// outside it the editor is reached through TSourceEditor and TSciEditorBuffer.

#include "document/SourceEditor.h"

#include <QHash>
#include <QSet>
#include <Qsci/qsciscintilla.h>
#include <array>

// The component's default key map is cleared; keys run the "Editor" commands
// of the keyboard layout, and keys the layout gives to actions reach the actions.
class TSciControl : public QsciScintilla {
    Q_OBJECT
public:
    explicit TSciControl(QWidget* parent = nullptr);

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
    void SetBookmarkAt(int slot, TBufferCoord at);
    void ClearBookmark(int slot);
    int BookmarkOnLine(int line) const;
    TBufferCoord BookmarkPos(int slot) const;

    bool InsertMode() const;

    // Line numbers in margin 0: `digits` wide, with leading zeros when asked.
    void SetLineNumbers(bool show, bool leadingZeros, int digits);
    QString LineNumberText(int line) const;

signals:
    // Caret column, caret line, insert mode or modified flag changed; `modifiedChanged`
    // tells whether the last one was among them.
    void StatusChanged(bool modifiedChanged);
    void HelpRequested();
    // F6 (-1) or F7 (+1) while the layout leaves that key free: the previous
    // or next document.
    void DocumentWalkRequested(int step);
    void RecordedStep(int token, bool undone);
    void GutterClicked(int line);
    void ViewChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class TSourceEditor;
    void SmartTab();
    void BlockIndent(bool indent);
    void EnhancedEnd(bool extend);
    void ChangeCase(bool upper);
    void SelectWordAtCaret();
    void PollStatus();
    void UpdateLineNumberTexts();

    TSciEditorBuffer FBuffer;
    QHash<int, uint16_t> FKeys; // Qt combination -> command
    QSet<int> FLayoutKeys;      // every combination the layout binds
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
    bool FLeadingZeros = false;
    int FDigits = 4;
    TBufferCoord FLastCaret{0, 0};
    bool FLastOvertype = false;
};
