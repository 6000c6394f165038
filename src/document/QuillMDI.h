#pragma once

#include "document/FileTypes.h"
#include "document/Highlighting.h"
#include "document/TextFile.h"
#include "foundation/Types.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QWidget>

class QMenu;
class QsciLexer;
class TDocumentHost;
class TSourceEditor;
class TSciEditorBuffer;
class TEditorBuffer;

enum TTagType { ttNone, ttHRef, ttImg };

struct TTagMark {
    TTagType TagType = ttNone;
    TBufferCoord TagStart;
    TBufferCoord TagEnd;
};

// One open document: the editor control with the highlighter of its type and
// the document's bookkeeping.
class TMDIForm : public QWidget {
    Q_OBJECT
public:
    TMDIForm(TDocumentHost* host, TFileTypes fileType, QWidget* parent = nullptr);
    ~TMDIForm() override;

    // Fields of the document
    TFileTypes FileType;
    QString TextName;
    QString TextPath;
    QString TsvName;
    TTextStatus Status = tsNew;
    TSynEncoding Encoding = seAnsi;
    bool UseBom = true;
    uint32_t TimeStamp = 0;
    int DocId = 0;
    int WinIndex = -1;
    bool DecComma = true;
    int FTextDateFormat = 0;
    bool HlEnabled = true;
    bool Updating = false;
    int MarkCount = 0;
    TTagMark TagMark;
    QString DictWord;
    QString LastSizeFile;
    bool WasChanged = false;
    TLineBreak LineBreak = lbCRLF;
    bool LoadedWithInvalidBytes = false;

    TSourceEditor* TextBuffer() const { return FEditor; }
    TSciEditorBuffer& Buffer() const;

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
    void SaveTextToTemp();
    bool SaveTemplate(const QString& fileName);
    bool AskForSave();
    void DeleteAutosaveCopy();
    uint32_t FileTimeStampOnDisk() const { return FileTimeStamp(TextName); }

    // The charset of the HTML header, and changing the document's encoding
    // (rewriting that charset as an undoable edit).
    TSynEncoding GetEncodingFromHeader() const;
    void ChangeEncoding(TSynEncoding encoding);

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

    // The tag under a buffer position (HTML documents only).
    static TTagMark FindTagAt(const TEditorBuffer& buffer, TBufferCoord pos);

signals:
    void ContextMenuRequested(const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnStatusChanged(bool modifiedChanged);
    void ApplyLoadEncodingRule(TSynEncoding detected);
    bool ConfirmUnmappable();
    bool ConfirmLossyWrite();
    void MousePressed(QMouseEvent* e);
    uint32_t FileTimeStamp(const QString& fileName) const;
    QString ErrorLoading(const QString& error, const QString& fileName) const;

    TDocumentHost* FHost;
    TSourceEditor* FEditor;
    QsciLexer* FLexer = nullptr;
    uint16_t FTextLangId = 0;
    QPoint FMousePos;
};

// Seconds since 1970 UTC, rounded, as kept in TimeStamp.
uint32_t RoundedTimeStamp(qint64 msecsSinceEpoch);
