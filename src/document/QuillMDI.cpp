/*
 * A document window that wraps the source editor. It keeps the document's file name, status,
 * encoding, line break and disk stamp, and reports changes to its host. Text comes in through
 * LoadText or InitNewText and goes out through WriteFile, which first asks about unmappable
 * characters and invalid loaded bytes. An encoding change enters the editor's undo history as a
 * packed token, together with the rewritten charset declarations, and EncodingStepUndone sets
 * FEncoding when that step is undone or redone. The window also keeps ten bookmark slots and an
 * autosave copy.
 */
#include "document/QuillMDI.h"

#include "common/MsgDialogs.h"
#include "document/ConfirmReplDlg.h"
#include "document/DocumentHost.h"
#include "document/HeaderCharset.h"
#include "document/Lexers.h"
#include "document/SciControl.h"
#include "document/SourceEditor.h"
#include "document/TemplateText.h"
#include "foundation/Gettext.h"
#include "foundation/SafeFile.h"
#include "keyboard/ActionKeys.h"
#include "keyboard/EditorCommands.h"
#include "lang/LangIds.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <Qsci/qscilexer.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// A change of encoding in the editor's undo history: which encoding it left
// and which it took.
constexpr int EncodingStepMark = 0x100;

// Packs the mark into bit 8, the old encoding into bits 4 to 7 and the new one into bits 0 to 3:
// going from 1 to 3 gives 0x113. Encodings must fit in four bits for EncodingStepUndone to unpack
// them.
int EncodingStep(TSynEncoding from, TSynEncoding to) {
    return EncodingStepMark | (int(from) << 4) | int(to);
}

// Where charset declarations are looked for: the head of a page, not all of
// it (a copy of a whole large page in UTF-16 is twice its size).
constexpr long HeaderBytes = 1L << 20;

} // namespace

// A missing file gives the empty stamp. Otherwise the stamp holds the modification time in
// milliseconds and the size, so a change in either counts as a change on disk.
TDiskStamp TDiskStamp::Of(const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.exists()) return TDiskStamp{};
    return TDiskStamp{info.lastModified().toMSecsSinceEpoch(), info.size()};
}

// The viewport event filter sees mouse presses before the control does. A lexer exists only for
// types with a highlighter, and every clipboard change refreshes the host's status.
TMDIForm::TMDIForm(TDocumentHost* host, TFileTypes fileType, QWidget* parent)
    : QWidget(parent), FHost(host), FFileType(fileType) {
    setObjectName(QStringLiteral("TMDIForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FEditor = new TSourceEditor(this);
    FEditor->setObjectName(QStringLiteral("TextBuffer"));
    layout->addWidget(FEditor);
    Sci().setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&Sci(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { emit ContextMenuRequested(Sci().mapToGlobal(p)); });
    Sci().viewport()->installEventFilter(this);
    connect(FEditor, &TSourceEditor::StatusChanged, this, &TMDIForm::OnStatusChanged);
    connect(FEditor, &TSourceEditor::RecordedStep, this, &TMDIForm::EncodingStepUndone);
    connect(FEditor, &TSourceEditor::GutterClicked, this, &TMDIForm::GutterClicked);
    connect(FEditor, &TSourceEditor::DocumentWalkRequested, this, &TMDIForm::DocumentWalkRequested);

    THighlighterKind kind;
    if (HighlighterOfType(fileType, kind)) {
        FLexer = Lexers::Create(kind, this);
        Sci().setLexer(FLexer);
    }
    // Without a host the document id is 0.
    FDocId = FHost ? FHost->GetId() : 0;
    // The selection stays visible while another window has the focus.
    Sci().SendScintilla(QsciScintilla::SCI_HIDESELECTION, 0L);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TMDIForm::UpdateControls);
}

TMDIForm::~TMDIForm() = default;

QsciScintilla& TMDIForm::Sci() const {
    return FEditor->Control();
}

TSciEditorBuffer& TMDIForm::Buffer() const {
    return FEditor->Buffer();
}

bool TMDIForm::Modified() const {
    return FEditor->Buffer().Modified();
}

void TMDIForm::FocusEditor() {
    FEditor->setFocus();
}

void TMDIForm::SetReadOnly(bool readOnly) {
    Sci().setReadOnly(readOnly);
}

// The keys go both to this window's command actions and to the editor's own key map.
void TMDIForm::SetKeyStrokes(const TKeyStrokes& strokes) {
    ActionKeys::Apply(ActionKeys::CommandActions(this), strokes);
    FEditor->SetKeyStrokes(strokes);
}

bool TMDIForm::InsertMode() const {
    return FEditor->InsertMode();
}

int TMDIForm::EditorTabWidth() const {
    return FEditor->EditorTabWidth();
}

int TMDIForm::EditorRightEdge() const {
    return FEditor->EditorRightEdge();
}

// A null scheme leaves the lexer's colours as they are. With highlighting off, the lexer is
// detached and the control itself takes the font, the paper and the window text colour.
void TMDIForm::SetProperties(const THighlighterScheme* scheme, const TSynEditProperties& props,
                             const TSynGutterProperties& gutter) {
    FHlEnabled = props.Highlight;
    const QFont font = Lexers::ToQFont(props.Font);
    const QColor background = Lexers::ToQColor(props.BgColor);
    if (FLexer) {
        if (scheme)
            Lexers::Apply(FLexer, *scheme, font, background, palette().color(QPalette::WindowText));
        Sci().setLexer(FHlEnabled ? FLexer : nullptr);
    }
    if (!FLexer || !FHlEnabled) {
        Sci().setFont(font);
        Sci().setPaper(background);
        Sci().setColor(palette().color(QPalette::WindowText));
    }
    FEditor->ApplyOptions(props.Options);
    FEditor->SetEditorTabWidth(props.TabWidth);
    FEditor->SetEditorRightEdge(props.RightEdge);

    // Gutter: line numbers in margin 0, bookmarks in margin 1.
    Sci().setMarginType(1, QsciScintilla::SymbolMargin);
    Sci().setMarginsFont(font);
    FEditor->SetLineNumbers(gutter.Visible && gutter.ShowLineNumbers, gutter.LeadingZeros,
                            gutter.DigitCount);
    // Margin 1 is 14 pixels wide when the gutter is visible and hidden otherwise.
    Sci().setMarginWidth(1, gutter.Visible ? 14 : 0);
}

// Changes only the font: the lexer's default font, the control's and the margins'.
void TMDIForm::SetNewFont(const TFontSettings& font) {
    const QFont f = Lexers::ToQFont(font);
    if (FLexer) FLexer->setDefaultFont(f);
    Sci().setFont(f);
    Sci().setMarginsFont(f);
}

void TMDIForm::SetBackground(TColorInt color) {
    const QColor c = Lexers::ToQColor(color);
    Sci().setPaper(c);
    if (FLexer) FLexer->setDefaultPaper(c);
}

// Only HTML and text documents keep a language id; all others get 0. The decimal comma mode is
// derived from the id again on each call.
void TMDIForm::SetTextLangId(uint16_t id) {
    FTextLangId = (FFileType == ftHtml || FFileType == ftText) ? id : 0;
    FDecComma = GetCommaMode();
}

// Any language whose code does not start with "en", in any letter case, uses the decimal comma.
bool TMDIForm::GetCommaMode() const {
    return !LangIds::CodeOfId(FTextLangId).startsWith(QStringLiteral("en"), Qt::CaseInsensitive);
}

// Cuts the name after the first case-insensitive match of the host's page root and keeps at most
// 255 characters: root "/site/" and name "/site/a/b.htm" give "a/b.htm". Without a root or a
// match, the full name comes back.
QString TMDIForm::GetTextName() const {
    const QString root = FHost ? FHost->HtmPath() : QString();
    if (!root.isEmpty()) {
        const qsizetype at = FTextName.indexOf(root, 0, Qt::CaseInsensitive);
        if (at >= 0) return FTextName.mid(at + root.size(), 255);
    }
    return FTextName;
}

// The screen point 10 pixels right of the last mouse press in the viewport; YAtCursor gives the
// point 10 pixels below it.
int TMDIForm::XAtCursor() const {
    return Sci().viewport()->mapToGlobal(QPoint(0, 0)).x() + FMousePos.x() + 10;
}

int TMDIForm::YAtCursor() const {
    return Sci().viewport()->mapToGlobal(QPoint(0, 0)).y() + FMousePos.y() + 10;
}

// TBufferCoord takes the column first, then the line.
void TMDIForm::GotoPos(int line, int ch) {
    Buffer().SetCaretXY(TBufferCoord{ch, line});
}

void TMDIForm::GotoBeginOfLine() {
    Buffer().SetCaretXY(TBufferCoord{1, Buffer().CaretXY().Line});
}

void TMDIForm::GotoEndOfLine() {
    const int line = Buffer().CaretXY().Line;
    Buffer().SetCaretXY(TBufferCoord{Buffer().LineLength(line) + 1, line});
}

void TMDIForm::InsertNewLine() {
    Buffer().InsertNewLine();
}

// For HTML a readable user template wins: its folder becomes the text path and its caret marker
// sets the caret. Otherwise the default template is used, with its charset filled in for the new
// encoding. Other types get generated text and a caret. The template's encoding and line break are
// taken only when some template text was read.
void TMDIForm::InitNewText(const QString& name, const QString& dir, TSynEncoding encoding,
                           const QString& defaultTemplate, const QString& userTemplate) {
    FTextPath = dir;
    FEncoding = encoding;
    QString text;
    TBufferCoord caret{1, 1};
    FLineBreak = lbCRLF;
    std::optional<TSynEncoding> templateEncoding;
    if (FFileType == ftHtml) {
        TextFile::TContent content;
        if (!userTemplate.isEmpty() && TextFile::Read(userTemplate, content, nullptr)) {
            text = content.Text;
            FTextPath = QFileInfo(userTemplate).absolutePath() + u'/';
            if (auto marker = TemplateText::TakeCaretMarker(text)) caret = *marker;
        } else if (!defaultTemplate.isEmpty() &&
                   TextFile::Read(defaultTemplate, content, nullptr)) {
            text = TemplateText::FillCharset(content.Text, encoding);
            if (auto marker = TemplateText::TakeCaretMarker(text)) caret = *marker;
        }
        if (!text.isEmpty()) {
            templateEncoding = content.Encoding;
            FLineBreak = content.LineBreak;
        }
    } else {
        text = TemplateText::NewDocumentText(FFileType, encoding, caret);
    }
    Buffer().LoadText(text);
    if (templateEncoding) {
        // A template is read like a document: its header is made to name the
        // encoding the new document will be written in. That is where the
        // document starts, not an edit to undo.
        ApplyLoadEncodingRule(*templateEncoding, false);
        // If the rule rewrote the header, the result is loaded again, so the new document starts
        // with that text and an empty history.
        if (Buffer().Modified()) Buffer().LoadText(Buffer().Text());
    }
    Buffer().SetCaretXY(caret);
    Buffer().SetModified(false);
    FStatus = tsNew;
    FDiskStamp = TDiskStamp{};
    FTextName = name;
    setWindowTitle(name);
}

QString TMDIForm::ErrorLoading(const QString& error, const QString& fileName) const {
    return FormatSafe(Tr("Error: %s\r\nLoading of %s canceled!"), {error, fileName});
}

// Updates stay off while the bytes load and are switched back on along both paths, including after
// a failed read.
bool TMDIForm::LoadText(const QString& fileName) {
    TextFile::TContent content;
    QString error;
    FEditor->setUpdatesEnabled(false);
    QByteArray utf8;
    const bool ok = TextFile::ReadUtf8(fileName, content, utf8, &error);
    if (!ok) {
        FEditor->setUpdatesEnabled(true);
        ErrorDialog(TMsgText::Raw(QString(), ErrorLoading(error, fileName)));
        return false;
    }
    // The editor keeps UTF-8: no decoded copy of a large page is held while
    // it takes the bytes.
    Buffer().LoadUtf8(std::exchange(utf8, QByteArray()));
    FLineBreak = content.LineBreak;
    FLoadedWithInvalidBytes = content.InvalidBytes;
    FDiskStamp = TDiskStamp::Of(fileName);
    FTextName = fileName;
    FTextPath = QFileInfo(fileName).absolutePath() + u'/';
    // The owner's write permission stands for the "read-only attribute"; it also
    // counts for root, who may write anything.
    const QFileInfo info(fileName);
    // Either missing write access or a cleared owner write bit makes the document read-only, and a
    // '*' before the title shows it.
    if (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner)) {
        FStatus = tsReadOnly;
        setWindowTitle(u'*' + fileName);
    } else {
        FStatus = tsOld;
        setWindowTitle(fileName);
    }
    // With markConversion false, loading adds no undo step unless the header declares an encoding
    // other than the preset.
    ApplyLoadEncodingRule(content.Encoding, false);
    FEditor->setUpdatesEnabled(true);
    if (FHost) FHost->ShowStatus(false);
    return true;
}

// Example: the preset is UTF-8 and the page was detected in another encoding that its header
// names. FEncoding is set to the detected encoding, then ChangeEncoding records the step to UTF-8
// and rewrites the declaration. With no declaration and markConversion false, no step is recorded
// and FEncoding keeps the preset, so the next write uses it.
void TMDIForm::ApplyLoadEncodingRule(TSynEncoding detected, bool markConversion) {
    // Other documents keep the encoding of their file; an HTML document takes
    // the preset one (the project's) and its header is made to say so.
    if (FFileType != ftHtml || FEncoding == detected) {
        FEncoding = detected;
        return;
    }
    const TSynEncoding preset = FEncoding;
    const QString text = Buffer().TextHead(HeaderBytes);
    const bool declared = HeaderCharset::Find(text) || HeaderCharset::FindMetaCharset(text);
    if ((declared && HeaderCharset::EncodingOf(text) != preset) || markConversion) {
        // An undoable step from the text as it is on disk: undoing it comes
        // back to the file, unmodified.
        FEncoding = detected;
        ChangeEncoding(preset);
    }
}

bool TMDIForm::ReLoadText() {
    TextFile::TContent content;
    QString error;
    if (!TextFile::Read(FTextName, content, &error)) {
        ErrorDialog(TMsgText::Raw(QString(), ErrorLoading(error, FTextName)));
        return false;
    }
    // The caret is kept across the reload, while the line break, invalid-byte flag and disk stamp
    // come from the new read.
    const TBufferCoord caret = Buffer().CaretXY();
    Buffer().LoadText(content.Text);
    Buffer().SetCaretXY(caret);
    FLineBreak = content.LineBreak;
    FLoadedWithInvalidBytes = content.InvalidBytes;
    FDiskStamp = TDiskStamp::Of(FTextName);
    // A page read in another encoding than its own is a change of the document.
    ApplyLoadEncodingRule(content.Encoding, true);
    if (FHost) FHost->ShowStatus(true);
    return true;
}

// Yes turns the document to UTF-8 through an undoable encoding step before the write, No keeps the
// encoding, and Cancel stops the save.
bool TMDIForm::ConfirmUnmappable(const QString& fileName) {
    const qsizetype lost = TextFile::CountUnmappable(Buffer().Text(), FEncoding);
    if (lost > 0) {
        // Characters the encoding cannot hold would be written as "?".
        const int answer = ConfirmCancelDialog(
            TMsgPos::CenterMain(), FHost ? FHost->MainCaption() : QString(),
            MsgFormat(
                Tr("%s\r\nholds %d character(s) that %s cannot represent.\r\n"
                   "Yes: save as UTF-8 instead\r\nNo: save them as \"?\"\r\nCancel: do not save"),
                {fileName, static_cast<int>(lost), TextFile::EncodingDisplayName(FEncoding)}));
        if (answer == mbCancel) return false;
        if (answer == mbYes) ChangeEncoding(seUTF8);
    }
    return true;
}

// The invalid-bytes question comes after the unmappable one, defaults to No, and is asked only for
// text that had invalid bytes when it was loaded.
bool TMDIForm::ConfirmLossyWrite(const QString& fileName) {
    if (!ConfirmUnmappable(fileName)) return false;
    if (FLoadedWithInvalidBytes) {
        const int answer = MessageDialog(
            TMsgPos::CenterMain(), FHost ? FHost->MainCaption() : QString(),
            MsgFormat(
                Tr("%s\r\nheld bytes that are not valid %s; they were replaced while loading.\r\n"
                   "Save anyway and overwrite the original bytes?"),
                {fileName, TextFile::EncodingDisplayName(FEncoding)}),
            TMsgKind::Confirmation, mbYes | mbNo, mbNo);
        if (answer != mbYes) return false;
    }
    return true;
}

// After a successful write the autosave copy goes. The new disk stamp keeps this write from
// counting as an outside change, and the invalid-bytes flag clears because the file now holds the
// text's own bytes.
bool TMDIForm::WriteFile(const QString& fileName) {
    if (!ConfirmLossyWrite(fileName)) return false;
    QString error;
    if (!TextFile::Write(fileName, Buffer().Text(), FEncoding, FUseBom, FLineBreak, &error)) {
        ErrorDialog(TMsgText::Raw(QString(), SafeFile::WriteErrorText(fileName, error)));
        return false;
    }
    DeleteAutosaveCopy();
    FDiskStamp = TDiskStamp::Of(fileName);
    FLoadedWithInvalidBytes = false;
    Buffer().SetModified(false);
    return true;
}

bool TMDIForm::SaveText() {
    if (!WriteFile(FTextName)) return false;
    FTextPath = QFileInfo(FTextName).absolutePath() + u'/';
    FStatus = tsOld;
    setWindowTitle(FTextName);
    return true;
}

// Name, path, status and title change only after the write has succeeded.
bool TMDIForm::SaveAs(const QString& fileName) {
    // The autosave copy of the old name goes with a successful write.
    if (!WriteFile(fileName)) return false;
    FTextName = fileName;
    FTextPath = QFileInfo(fileName).absolutePath() + u'/';
    FStatus = tsOld;
    setWindowTitle(fileName);
    return true;
}

// The copy is removed only if it exists; the name is cleared either way.
void TMDIForm::DeleteAutosaveCopy() {
    if (!FTsvName.isEmpty() && QFile::exists(FTsvName)) QFile::remove(FTsvName);
    FTsvName.clear();
}

// A new document's copy lies in its text path, under its name without the first character. A saved
// document's copy sits next to its file. Both end in ".tsv".
QString TMDIForm::AutosaveCopyName() const {
    return (FStatus == tsNew ? FTextPath + FTextName.mid(1) : FTextName) + QStringLiteral(".tsv");
}

// The copy and the file must both exist as files, and an equal time does not count as newer.
bool TMDIForm::AutosaveCopyIsNewer(const QString& fileName) {
    const QFileInfo copy(fileName + QStringLiteral(".tsv"));
    const QFileInfo file(fileName);
    return copy.isFile() && file.isFile() && copy.lastModified() > file.lastModified();
}

bool TMDIForm::RecoverAutosaveCopy() {
    const QString copy = AutosaveCopyName();
    TextFile::TContent content;
    QString error;
    if (!TextFile::Read(copy, content, &error)) {
        ErrorDialog(TMsgText::Raw(QString(), ErrorLoading(error, copy)));
        return false;
    }
    // Replaced as one edit: undo brings the file's text back.
    Buffer().SelectAll();
    Buffer().SetSelText(content.Text);
    Buffer().SetCaretXY(TBufferCoord{1, 1});
    // The copy stays until the document is saved, so a second crash loses nothing.
    FTsvName = copy;
    if (FHost) FHost->ShowStatus(true);
    return true;
}

// Does nothing while the document is unmodified. A text holding characters the encoding cannot
// represent is written as UTF-8 with a BOM; any other text uses the document's encoding and BOM
// setting.
void TMDIForm::SaveTextToTemp() {
    if (!Modified()) return;
    FTsvName = AutosaveCopyName();
    // A copy only: the document's status, disk stamp and modified flag stay.
    // Nobody can be asked from a timer, so a text the encoding cannot hold
    // is kept whole in UTF-8, which its mark makes the copy's encoding.
    const QString text = Buffer().Text();
    const bool lossless = TextFile::CountUnmappable(text, FEncoding) == 0;
    TextFile::Write(FTsvName, text, lossless ? FEncoding : seUTF8, lossless ? FUseBom : true,
                    FLineBreak, nullptr);
}

// The caret marker line lets InitNewText put the caret back where it was when the template was
// saved.
bool TMDIForm::SaveTemplate(const QString& fileName) {
    if (!ConfirmUnmappable(FTextName)) return false;
    const QString text =
        Buffer().Text() + u'\n' + TemplateText::CaretMarkerLine(Buffer().CaretXY()) + u'\n';
    QString error;
    if (!TextFile::Write(fileName, text, FEncoding, FUseBom, FLineBreak, &error)) {
        ErrorDialog(TMsgText::Raw(QString(), SafeFile::WriteErrorText(fileName, error)));
        return false;
    }
    // The document's own file was not written: it stays as modified as it was.
    return true;
}

TSynEncoding TMDIForm::GetEncodingFromHeader() const {
    return HeaderCharset::EncodingOf(Buffer().TextHead(HeaderBytes));
}

// Declarations are looked for only in the first HeaderBytes of text. With none there and the same
// encoding, only the controls are refreshed.
void TMDIForm::ChangeEncoding(TSynEncoding encoding) {
    const QString text = Buffer().TextHead(HeaderBytes);
    // The HTML header's declarations and a style sheet's @charset rule, last
    // first so that a replacement does not move the ones before it.
    std::vector<HeaderCharset::TRange> ranges = HeaderCharset::FindDeclarations(text);
    std::reverse(ranges.begin(), ranges.end());
    const bool changes = encoding != FEncoding;
    if (ranges.empty() && !changes) {
        UpdateControls();
        return;
    }
    auto coordOf = [&text](qsizetype offset) {
        const qsizetype lineStart = text.lastIndexOf(u'\n', offset - 1) + 1;
        const int line = static_cast<int>(text.left(offset).count(u'\n')) + 1;
        return TBufferCoord{static_cast<int>(offset - lineStart) + 1, line};
    };
    const TBufferCoord caret = Buffer().CaretXY();
    const TBufferCoord begin = Buffer().BlockBegin();
    const TBufferCoord end = Buffer().BlockEnd();
    // Remembers which end the caret was on, so the selection is put back in the same direction
    // after the replacements have moved it.
    const bool caretAtEnd = caret == end;
    {
        // One step: the encoding (also where nothing in the text names it,
        // since the file will be written in other bytes) and its declarations.
        TUndoBlock undo(Buffer());
        // The encoding step is recorded even when the text declares nothing, so undo also reverts
        // the bytes the file will be written in.
        if (changes) Buffer().RecordUndoStep(EncodingStep(FEncoding, encoding));
        for (const auto& range : ranges) {
            Buffer().SetSelection(coordOf(range.Start), coordOf(range.End));
            Buffer().SetSelText(TextFile::EncodingCharsetName(encoding));
        }
    }
    // Only when declarations were replaced do the caret or selection need putting back.
    if (!ranges.empty()) {
        if (begin == end)
            Buffer().SetCaretXY(caret);
        else if (caretAtEnd)
            Buffer().SetSelection(begin, end);
        else
            Buffer().SetSelection(end, begin);
    }
    FEncoding = encoding;
    UpdateControls();
}

// Tokens without EncodingStepMark belong to other steps and are ignored. An undone step takes the
// old encoding from bits 4 to 7 and a redone one takes the new encoding from bits 0 to 3, so 0x113
// undone gives 1.
void TMDIForm::EncodingStepUndone(int token, bool undone) {
    if ((token & ~0xFF) != EncodingStepMark) return;
    FEncoding = static_cast<TSynEncoding>(undone ? (token >> 4) & 0xF : token & 0xF);
    UpdateControls();
}

// Yes hands the save to the host. No clears the modified flag so the document can close without
// further questions. Cancel keeps everything as it is.
bool TMDIForm::AskForSave() {
    if (!Modified()) return true;
    const int answer =
        ConfirmCancelDialog(TMsgPos::CenterMain(), FHost ? FHost->MainCaption() : QString(),
                            MsgFormat(Tr("Save %s?"), {Caption()}));
    if (answer == mbCancel) return false;
    if (answer == mbYes) {
        // The edits stay when the save was cancelled or failed.
        if (!FHost || !FHost->SaveTextFromMDI(this, false)) return false;
    }
    Buffer().SetModified(false);
    return true;
}

// A document without a file has nothing to compare, and a file that no longer exists is not
// reported as changed.
bool TMDIForm::ChangedOnDisk() const {
    if (!HasFile()) return false;
    const TDiskStamp onDisk = TDiskStamp::Of(FTextName);
    return onDisk.Exists() && onDisk != FDiskStamp;
}

void TMDIForm::UpdateText() {
    // The flag stops a second activation from asking again while the question is open.
    if (FUpdating) return;
    FUpdating = true;
    // Only windows with a non-negative index check the disk.
    if (FWinIndex >= 0 && ChangedOnDisk()) {
        const TMsgText question =
            MsgFormat(Tr("The text file:\r\n%s\r\nwas changed by another application!\r\n"
                         "Reload this file?\r\nOwn changes not saved yet will be lossed!"),
                      {FTextName});
        const QString caption = FHost ? FHost->MainCaption() : QString();
        // Reloading over edits drops them: then No is the default.
        if (Modified() ? ConfirmDestructive(TMsgPos::CenterMain(), caption, question)
                       : ConfirmDialog(TMsgPos::CenterMain(), caption, question))
            ReLoadText();
    }
    FUpdating = false;
}

void TMDIForm::UpdateControls() {
    // Clears the remembered tag before the host rereads the status.
    FTagMark.TagType = ttNone;
    if (FHost) FHost->ShowStatus(false);
}

// The disk check runs first, so any reload happens before the status is shown.
void TMDIForm::Activate() {
    UpdateText();
    UpdateControls();
    FEditor->setFocus();
}

void TMDIForm::Deactivate() {}

void TMDIForm::OnStatusChanged(bool modifiedChanged) {
    if (FHost) FHost->ShowStatus(modifiedChanged);
}

void TMDIForm::ActionUndoExecute() {
    Buffer().Undo();
}
void TMDIForm::ActionRedoExecute() {
    Buffer().Redo();
}
void TMDIForm::ActionCutExecute() {
    Sci().cut();
    UpdateControls();
}
void TMDIForm::ActionCopyExecute() {
    Sci().copy();
    UpdateControls();
}
void TMDIForm::ActionPasteExecute() {
    Sci().paste();
}
void TMDIForm::ActionSelectWordExecute() {
    FEditor->ExecuteCommand(EditorCmd::SelWord);
}
void TMDIForm::ActionMatchExecute() {
    FEditor->MatchBracket();
}
void TMDIForm::ActionColumnExecute() {
    FEditor->SetColumnMode();
}
void TMDIForm::ActionUpperCaseExecute() {
    FEditor->ExecuteCommand(EditorCmd::UpperCase);
}
void TMDIForm::ActionLowerCaseExecute() {
    FEditor->ExecuteCommand(EditorCmd::LowerCase);
}

TSearchResult TMDIForm::FindText(const TSearchRequest& request) {
    return TextSearch::Find(Buffer(), request);
}

TSearchResult TMDIForm::ReplaceText(const TSearchRequest& request) {
    return TextSearch::Replace(
        Buffer(), request, [this, &request](TBufferCoord begin, TBufferCoord) {
            return TConfirmReplDialog::Execute(request.Find, request.Replace,
                                               FEditor->ScreenPointBelow(begin));
        });
}

// Takes the first of the ten slots that is free. When all are used, FMarkCount picks the slot to
// reuse in turn and clears it: with all set and FMarkCount 9, slot 9 is reused and the counter
// wraps to 0.
int TMDIForm::NewBookmarkSlot() {
    for (int slot = 0; slot < 10; ++slot)
        if (!FEditor->BookmarkSet(slot)) return slot;
    const int slot = FMarkCount;
    FMarkCount = (FMarkCount + 1) % 10;
    FEditor->ClearBookmark(slot);
    return slot;
}

int TMDIForm::SetBookmark() {
    const int slot = NewBookmarkSlot();
    FEditor->SetBookmarkAt(slot, Buffer().CaretXY());
    return slot;
}

// Slots outside 0 to 9 are ignored; the mark goes to column 1 of the caret's line.
void TMDIForm::NewBookmark(int slot) {
    if (slot < 0 || slot > 9) return;
    FEditor->SetBookmarkAt(slot, TBufferCoord{1, Buffer().CaretXY().Line});
}

void TMDIForm::JumpToBookmark(int slot) {
    if (slot >= 0 && slot <= 9) FEditor->GotoBookmark(slot);
}

void TMDIForm::ClearBookmarks() {
    for (int slot = 0; slot < 10; ++slot)
        FEditor->ClearBookmark(slot);
}

bool TMDIForm::BookmarkSet(int slot) const {
    return FEditor->BookmarkSet(slot);
}

TBufferCoord TMDIForm::BookmarkPos(int slot) const {
    return FEditor->BookmarkPos(slot);
}

void TMDIForm::GutterClicked(int line) {
    // On a mark the click clears that bookmark, elsewhere it sets a new one.
    const int slot = FEditor->BookmarkOnLine(line);
    if (slot >= 0)
        FEditor->ClearBookmark(slot);
    else
        FEditor->SetBookmarkAt(NewBookmarkSlot(), TBufferCoord{1, line});
}

// The press position is kept in viewport coordinates for XAtCursor and YAtCursor. Only HTML
// documents look up the tag under it; other types clear it.
void TMDIForm::MousePressed(QMouseEvent* e) {
    FMousePos = e->position().toPoint();
    if (FFileType == ftHtml) {
        const long pos = Sci().SendScintilla(QsciScintilla::SCI_POSITIONFROMPOINT,
                                             static_cast<unsigned long>(FMousePos.x()),
                                             static_cast<long>(FMousePos.y()));
        FTagMark = ::FindTagAt(Buffer(), Buffer().FromSci(pos));
    } else {
        FTagMark = TTagMark{};
    }
}

// Handles presses before the control sees them and always passes the event on, so the control
// still receives it.
bool TMDIForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Sci().viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton) {
            // A right click moves the caret unless it lands inside the selection,
            // which then stays selected.
            const QPoint p = me->position().toPoint();
            const long pos =
                Sci().SendScintilla(QsciScintilla::SCI_POSITIONFROMPOINT,
                                    static_cast<unsigned long>(p.x()), static_cast<long>(p.y()));
            const TBufferCoord at = Buffer().FromSci(pos);
            const bool inside =
                Buffer().SelAvail() && Buffer().BlockBegin() <= at && at <= Buffer().BlockEnd();
            if (!inside) Buffer().SetCaretXY(at);
        }
        MousePressed(me);
    }
    return QWidget::eventFilter(watched, event);
}
