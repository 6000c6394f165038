#pragma once

#include "document/FileTypes.h"
#include "document/Highlighting.h"
#include "document/TagMark.h"
#include "document/TextFile.h"
#include "document/TextSearch.h"
#include "foundation/Types.h"
#include "keyboard/ShKeyCodes.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QWidget>

class QMenu;
class QsciLexer;
class QsciScintilla;
class TDocumentHost;
class TSourceEditor;
class TSciEditorBuffer;
class TEditorBuffer;

// Where a document's file stood on disk when the document last read or wrote
// it. Size and modification time to the millisecond both count: a program
// that rewrites a file within the same second is still noticed.
struct TDiskStamp {
    qint64 MSecs = 0; // modification time; 0 without a file
    qint64 Size = -1;
    static TDiskStamp Of(const QString& fileName);
    bool Exists() const { return MSecs != 0 || Size >= 0; }
    bool operator==(const TDiskStamp&) const = default;
};

// One open document: the editor control with the highlighter of its type and
// the document's own state. The state changes only through the methods below,
// so that name, folder, status and disk stamp always belong together (a
// failed "Save as" leaves all of them as they were).
class TMDIForm : public QWidget {
    Q_OBJECT
public:
    TMDIForm(TDocumentHost* host, TFileTypes fileType, QWidget* parent = nullptr);
    ~TMDIForm() override;

    TFileTypes FileType() const { return FFileType; }
    // The full file name; "*NewN" for a document that was never saved.
    const QString& TextName() const { return FTextName; }
    // The folder of the file (with a trailing '/'), or where a new document would go.
    const QString& TextPath() const { return FTextPath; }
    // The last autosave copy written ("" when none).
    const QString& TsvName() const { return FTsvName; }
    TTextStatus Status() const { return FStatus; }
    bool HasFile() const { return FStatus != tsNew && FStatus != tsClose; }
    TSynEncoding Encoding() const { return FEncoding; }
    bool UseBom() const { return FUseBom; }
    TLineBreak LineBreak() const { return FLineBreak; }
    TDiskStamp DiskStamp() const { return FDiskStamp; }
    int DocId() const { return FDocId; }
    // The tab position; -1 while the document has no tab.
    int WinIndex() const { return FWinIndex; }
    bool DecComma() const { return FDecComma; }
    int TextDateFormat() const { return FTextDateFormat; }
    // Marked by the "All changed files" transfer while it runs.
    bool WasChanged() const { return FWasChanged; }

    // Presets of a window before its text is loaded or initialised (the
    // project's encoding and byte order mark).
    void SetEncoding(TSynEncoding encoding) { FEncoding = encoding; }
    void SetUseBom(bool useBom) { FUseBom = useBom; }
    void SetTextDateFormat(int format) { FTextDateFormat = format; }
    void SetDecComma(bool on) { FDecComma = on; }
    // The file the last "image size" command measured.
    const QString& LastSizeFile() const { return FLastSizeFile; }
    void SetLastSizeFile(const QString& file) { FLastSizeFile = file; }
    void SetWinIndex(int index) { FWinIndex = index; }
    void SetWasChanged(bool changed) { FWasChanged = changed; }

    TSciEditorBuffer& Buffer() const;
    // The editor control itself, for the view settings and their tests.
    TSourceEditor* TextBuffer() const { return FEditor; }
    // Focus, read-only state and key strokes of the editor control.
    void FocusEditor();
    void SetReadOnly(bool readOnly);
    // The layout for the window's own command actions and for its editor.
    void SetKeyStrokes(const TKeyStrokes& strokes);
    bool InsertMode() const;
    int EditorTabWidth() const;
    int EditorRightEdge() const;

    // Settings of the type
    void SetProperties(const THighlighterScheme* scheme, const TSynEditProperties& props,
                       const TSynGutterProperties& gutter);
    void SetNewFont(const TFontSettings& font);
    void SetBackground(TColorInt color);

    uint16_t TextLangId() const { return FTextLangId; }
    void SetTextLangId(uint16_t id);
    bool GetCommaMode() const;
    QString GetTextName() const;
    QString Caption() const { return windowTitle(); }

    int XAtCursor() const;
    int YAtCursor() const;
    void GotoPos(int line, int ch);
    void GotoBeginOfLine();
    void GotoEndOfLine();
    void InsertNewLine();

    // Loading and saving. A new HTML document starts from `userTemplate`
    // (a "~template.html", taken as it is) when given, else from the program's
    // `defaultTemplate` ("default.html", its "%s" filled with the charset).
    void InitNewText(const QString& name, const QString& dir, TSynEncoding encoding,
                     const QString& defaultTemplate = QString(),
                     const QString& userTemplate = QString());
    bool LoadText(const QString& fileName);
    bool ReLoadText();
    bool SaveText();
    // Writes the text to `fileName` and makes it the document's file. When the
    // write fails or is refused, name, folder and status stay as they were.
    bool SaveAs(const QString& fileName);
    void SaveTextToTemp();
    bool SaveTemplate(const QString& fileName);
    bool AskForSave();
    void DeleteAutosaveCopy();
    // The document is being closed with its project: its file stays listed.
    void MarkClosing() { FStatus = tsClose; }

    // The autosave copy of the file ("<name>.tsv"); offered back when it is
    // newer than the file, which means the program ended before it was saved.
    QString AutosaveCopyName() const;
    static bool AutosaveCopyIsNewer(const QString& fileName);
    // Takes the text of the autosave copy as an unsaved edit of the document.
    bool RecoverAutosaveCopy();

    // The charset of the HTML header, and changing the document's encoding:
    // one undoable step with the rewrite of every declaration in the text.
    TSynEncoding GetEncodingFromHeader() const;
    void ChangeEncoding(TSynEncoding encoding);

    // The file differs on disk from what the document last read or wrote.
    bool ChangedOnDisk() const;
    void UpdateText();     // the change check against the file on disk
    void UpdateControls(); // paste and encoding state
    bool Modified() const;

    // Called by the main window when this document becomes or stops being the active one.
    void Activate();
    void Deactivate();

    // Actions dispatched by the main window to the active document.
    void ActionUndoExecute();
    void ActionRedoExecute();
    void ActionCutExecute();
    void ActionCopyExecute();
    void ActionPasteExecute();
    void ActionSelectWordExecute();
    void ActionMatchExecute();
    void ActionColumnExecute();
    void ActionUpperCaseExecute();
    void ActionLowerCaseExecute();

    // Find and replace in this document, asking before each replacement
    // ("Confirm replacement" under the match) when the request says so.
    TSearchResult FindText(const TSearchRequest& request);
    TSearchResult ReplaceText(const TSearchRequest& request);

    // Bookmarks 0..9. A new bookmark takes the lowest free slot; when all ten
    // are set it takes slot MarkCount(), which then moves on to the next one.
    int MarkCount() const { return FMarkCount; }
    // A new bookmark at the caret; returns its slot.
    int SetBookmark();
    // Bookmark `slot` at the start of the caret line.
    void NewBookmark(int slot);
    void JumpToBookmark(int slot);
    void ClearBookmarks();
    bool BookmarkSet(int slot) const;
    TBufferCoord BookmarkPos(int slot) const; // Line 0 when the slot is free

    // The tag under a buffer position (HTML documents only).
    static TTagMark FindTagAt(const TEditorBuffer& buffer, TBufferCoord pos) {
        return ::FindTagAt(buffer, pos);
    }
    // The tag under the last mouse click; the commands that used it reset it.
    const TTagMark& TagAtMouse() const { return FTagMark; }
    void ResetTagMark() { FTagMark = TTagMark{}; }

signals:
    void ContextMenuRequested(const QPoint& globalPos);
    // The editor's own F6/F7, where the keyboard layout leaves them free.
    void DocumentWalkRequested(int step);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnStatusChanged(bool modifiedChanged);
    // `markConversion`: the document counts as changed whenever it is not
    // kept in the encoding it was read in (a reload; a first load only when
    // its header has to be rewritten).
    void ApplyLoadEncodingRule(TSynEncoding detected, bool markConversion);
    void EncodingStepUndone(int token, bool undone);
    bool ConfirmUnmappable(const QString& fileName);
    bool ConfirmLossyWrite(const QString& fileName);
    bool WriteFile(const QString& fileName);
    void MousePressed(QMouseEvent* e);
    int NewBookmarkSlot();
    void GutterClicked(int line);
    QsciScintilla& Sci() const;
    QString ErrorLoading(const QString& error, const QString& fileName) const;

    TDocumentHost* FHost;
    TSourceEditor* FEditor;
    QsciLexer* FLexer = nullptr;
    TFileTypes FFileType;
    QString FTextName;
    QString FTextPath;
    QString FTsvName;
    TTextStatus FStatus = tsNew;
    TSynEncoding FEncoding = seAnsi;
    bool FUseBom = true;
    TLineBreak FLineBreak = lbCRLF;
    TDiskStamp FDiskStamp;
    int FDocId = 0;
    int FWinIndex = -1;
    bool FDecComma = true;
    int FTextDateFormat = 0;
    QString FLastSizeFile;
    bool FHlEnabled = true;
    bool FUpdating = false;
    bool FWasChanged = false;
    bool FLoadedWithInvalidBytes = false;
    uint16_t FTextLangId = 0;
    int FMarkCount = 0;
    QPoint FMousePos;
    TTagMark FTagMark;
};
