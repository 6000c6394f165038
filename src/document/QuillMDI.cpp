#include "document/QuillMDI.h"

#include "common/MsgDialogs.h"
#include "document/DocumentHost.h"
#include "document/HeaderCharset.h"
#include "document/Lexers.h"
#include "document/SourceEditor.h"
#include "document/TemplateText.h"
#include "foundation/Gettext.h"
#include "foundation/SafeFile.h"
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

uint32_t RoundedTimeStamp(qint64 msecsSinceEpoch) {
    const qint64 seconds = (msecsSinceEpoch + 500) / 1000;
    return static_cast<uint32_t>(seconds);
}

TMDIForm::TMDIForm(TDocumentHost* host, TFileTypes fileType, QWidget* parent)
    : QWidget(parent), FileType(fileType), FHost(host) {
    setObjectName(QStringLiteral("TMDIForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FEditor = new TSourceEditor(this);
    FEditor->setObjectName(QStringLiteral("TextBuffer"));
    layout->addWidget(FEditor);
    FEditor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FEditor, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { emit ContextMenuRequested(FEditor->mapToGlobal(p)); });
    FEditor->viewport()->installEventFilter(this);
    connect(FEditor, &TSourceEditor::StatusChanged, this, &TMDIForm::OnStatusChanged);

    Encoding = seAnsi;
    DecComma = true;
    THighlighterKind kind;
    if (HighlighterOfType(fileType, kind)) {
        FLexer = Lexers::Create(kind, this);
        FEditor->setLexer(FLexer);
    }
    DocId = FHost ? FHost->GetId() : 0;
    HlEnabled = true;
    UseBom = true;
    Updating = false;
    // The selection stays visible while another window has the focus.
    FEditor->SendScintilla(QsciScintilla::SCI_HIDESELECTION, 0L);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TMDIForm::UpdateControls);
}

TMDIForm::~TMDIForm() = default;

TSciEditorBuffer& TMDIForm::Buffer() const {
    return FEditor->Buffer();
}

bool TMDIForm::Modified() const {
    return FEditor->Buffer().Modified();
}

void TMDIForm::SetProperties(const THighlighterScheme* scheme, const TSynEditProperties& props,
                             const TSynGutterProperties& gutter) {
    HlEnabled = props.Highlight;
    const QFont font = Lexers::ToQFont(props.Font);
    const QColor background = Lexers::ToQColor(props.BgColor);
    if (FLexer) {
        if (scheme)
            Lexers::Apply(FLexer, *scheme, font, background, palette().color(QPalette::WindowText));
        FEditor->setLexer(HlEnabled ? FLexer : nullptr);
    }
    if (!FLexer || !HlEnabled) {
        FEditor->setFont(font);
        FEditor->setPaper(background);
        FEditor->setColor(palette().color(QPalette::WindowText));
    }
    FEditor->ApplyOptions(props.Options);
    FEditor->SetEditorTabWidth(props.TabWidth);
    FEditor->SetEditorRightEdge(props.RightEdge);

    // Gutter: line numbers in margin 0, bookmarks in margin 1.
    FEditor->setMarginType(0, QsciScintilla::NumberMargin);
    FEditor->setMarginType(1, QsciScintilla::SymbolMargin);
    FEditor->setMarginsFont(font);
    if (gutter.Visible && gutter.ShowLineNumbers) {
        FEditor->setMarginLineNumbers(0, true);
        FEditor->setMarginWidth(0, QString(std::max(1, gutter.DigitCount) + 1, u'9'));
    } else {
        FEditor->setMarginLineNumbers(0, false);
        FEditor->setMarginWidth(0, 0);
    }
    FEditor->setMarginWidth(1, gutter.Visible ? 14 : 0);
}

void TMDIForm::SetNewFont(const TFontSettings& font) {
    const QFont f = Lexers::ToQFont(font);
    if (FLexer) FLexer->setDefaultFont(f);
    FEditor->setFont(f);
    FEditor->setMarginsFont(f);
}

void TMDIForm::SetBackground(TColorInt color) {
    const QColor c = Lexers::ToQColor(color);
    FEditor->setPaper(c);
    if (FLexer) FLexer->setDefaultPaper(c);
}

void TMDIForm::SetTextLangId(uint16_t id) {
    FTextLangId = (FileType == ftHtml || FileType == ftText) ? id : 0;
    DecComma = GetCommaMode();
}

bool TMDIForm::GetCommaMode() const {
    return !LangIds::CodeOfId(FTextLangId).startsWith(QStringLiteral("en"), Qt::CaseInsensitive);
}

QString TMDIForm::GetTextName() const {
    const QString root = FHost ? FHost->HtmPath() : QString();
    if (!root.isEmpty()) {
        const qsizetype at = TextName.indexOf(root, 0, Qt::CaseInsensitive);
        if (at >= 0) return TextName.mid(at + root.size(), 255);
    }
    return TextName;
}

int TMDIForm::XAtCursor() const {
    return FEditor->viewport()->mapToGlobal(QPoint(0, 0)).x() + FMousePos.x() + 10;
}

int TMDIForm::YAtCursor() const {
    return FEditor->viewport()->mapToGlobal(QPoint(0, 0)).y() + FMousePos.y() + 10;
}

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

void TMDIForm::InitNewText(const QString& name, const QString& dir, TSynEncoding encoding,
                           const QString& defaultTemplate, const QString& userTemplate) {
    TextPath = dir;
    Encoding = encoding;
    QString text;
    TBufferCoord caret{1, 1};
    if (FileType == ftHtml) {
        TextFile::TContent content;
        if (!userTemplate.isEmpty() && TextFile::Read(userTemplate, content, nullptr)) {
            text = content.Text;
            TextPath = QFileInfo(userTemplate).absolutePath() + u'/';
            if (auto marker = TemplateText::TakeCaretMarker(text)) caret = *marker;
        } else if (!defaultTemplate.isEmpty() &&
                   TextFile::Read(defaultTemplate, content, nullptr)) {
            text = TemplateText::FillCharset(content.Text, encoding);
            if (auto marker = TemplateText::TakeCaretMarker(text)) caret = *marker;
        }
    } else {
        text = TemplateText::NewDocumentText(FileType, encoding, caret);
    }
    Buffer().LoadText(text);
    Buffer().SetCaretXY(caret);
    Buffer().SetModified(false);
    LineBreak = lbCRLF;
    Status = tsNew;
    TimeStamp = 0;
    TextName = name;
    setWindowTitle(name);
}

uint32_t TMDIForm::FileTimeStamp(const QString& fileName) const {
    const QFileInfo info(fileName);
    if (!info.exists()) return 0;
    return RoundedTimeStamp(info.lastModified().toMSecsSinceEpoch());
}

QString TMDIForm::ErrorLoading(const QString& error, const QString& fileName) const {
    return FormatSafe(Tr("Error: %s\r\nLoading of %s canceled!"), {error, fileName});
}

bool TMDIForm::LoadText(const QString& fileName) {
    TextFile::TContent content;
    QString error;
    FEditor->setUpdatesEnabled(false);
    const bool ok = TextFile::Read(fileName, content, &error);
    if (!ok) {
        FEditor->setUpdatesEnabled(true);
        ErrorDialog(TMsgText::Raw(QString(), ErrorLoading(error, fileName)));
        return false;
    }
    Buffer().LoadText(content.Text);
    LineBreak = content.LineBreak;
    LoadedWithInvalidBytes = content.InvalidBytes;
    TimeStamp = FileTimeStamp(fileName);
    TextName = fileName;
    TextPath = QFileInfo(fileName).absolutePath() + u'/';
    // The owner's write permission stands for the "read-only attribute"; it also
    // counts for root, who may write anything.
    const QFileInfo info(fileName);
    if (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner)) {
        Status = tsReadOnly;
        setWindowTitle(u'*' + fileName);
    } else {
        Status = tsOld;
        setWindowTitle(fileName);
    }
    ApplyLoadEncodingRule(content.Encoding);
    FEditor->setUpdatesEnabled(true);
    if (FHost) FHost->ShowStatus(false);
    return true;
}

void TMDIForm::ApplyLoadEncodingRule(TSynEncoding detected) {
    // Other documents keep the encoding of their file; an HTML document takes
    // the preset one (the project's) and its header is made to say so.
    if (FileType != ftHtml || Encoding == detected) {
        Encoding = detected;
        return;
    }
    if (GetEncodingFromHeader() != Encoding) ChangeEncoding(Encoding);
}

bool TMDIForm::ReLoadText() {
    TextFile::TContent content;
    QString error;
    if (!TextFile::Read(TextName, content, &error)) {
        ErrorDialog(TMsgText::Raw(QString(), ErrorLoading(error, TextName)));
        return false;
    }
    const TBufferCoord caret = Buffer().CaretXY();
    Buffer().LoadText(content.Text);
    Buffer().SetCaretXY(caret);
    LineBreak = content.LineBreak;
    LoadedWithInvalidBytes = content.InvalidBytes;
    TimeStamp = FileTimeStamp(TextName);
    const bool converted = FileType == ftHtml && Encoding != content.Encoding;
    ApplyLoadEncodingRule(content.Encoding);
    if (converted) Buffer().SetModified(true);
    if (FHost) FHost->ShowStatus(true);
    return true;
}

bool TMDIForm::ConfirmUnmappable() {
    const qsizetype lost = TextFile::CountUnmappable(Buffer().Text(), Encoding);
    if (lost > 0) {
        // Characters the encoding cannot hold would be written as "?".
        const int answer = ConfirmCancelDialog(
            TMsgPos::CenterMain(), FHost ? FHost->MainCaption() : QString(),
            MsgFormat(
                Tr("%s\r\nholds %d character(s) that %s cannot represent.\r\n"
                   "Yes: save as UTF-8 instead\r\nNo: save them as \"?\"\r\nCancel: do not save"),
                {TextName, static_cast<int>(lost), TextFile::EncodingDisplayName(Encoding)}));
        if (answer == mbCancel) return false;
        if (answer == mbYes) ChangeEncoding(seUTF8);
    }
    return true;
}

bool TMDIForm::ConfirmLossyWrite() {
    if (!ConfirmUnmappable()) return false;
    if (LoadedWithInvalidBytes) {
        const int answer = MessageDialog(
            TMsgPos::CenterMain(), FHost ? FHost->MainCaption() : QString(),
            MsgFormat(
                Tr("%s\r\nheld bytes that are not valid %s; they were replaced while loading.\r\n"
                   "Save anyway and overwrite the original bytes?"),
                {TextName, TextFile::EncodingDisplayName(Encoding)}),
            TMsgKind::Confirmation, mbYes | mbNo, mbNo);
        if (answer != mbYes) return false;
    }
    return true;
}

bool TMDIForm::SaveText() {
    const QString folder = QFileInfo(TextName).absolutePath() + u'/';
    if (TextPath.compare(folder, Qt::CaseInsensitive) != 0) TextPath = folder;
    if (!ConfirmLossyWrite()) return false;
    QString error;
    if (!TextFile::Write(TextName, Buffer().Text(), Encoding, UseBom, LineBreak, &error)) {
        ErrorDialog(TMsgText::Raw(QString(), SafeFile::WriteErrorText(TextName, error)));
        return false;
    }
    DeleteAutosaveCopy();
    TimeStamp = FileTimeStamp(TextName);
    LoadedWithInvalidBytes = false;
    Buffer().SetModified(false);
    Status = tsOld;
    setWindowTitle(TextName);
    return true;
}

void TMDIForm::DeleteAutosaveCopy() {
    if (!TsvName.isEmpty() && QFile::exists(TsvName)) QFile::remove(TsvName);
}

void TMDIForm::SaveTextToTemp() {
    if (!Modified()) return;
    TsvName = Status == tsNew ? TextPath + TextName.mid(1) : TextName;
    TsvName += QStringLiteral(".tsv");
    // A copy only: the document's status, time stamp and modified flag stay.
    // Nobody can be asked from a timer, so a text the encoding cannot hold
    // is kept whole in UTF-8, which its mark makes the copy's encoding.
    const QString text = Buffer().Text();
    const bool lossless = TextFile::CountUnmappable(text, Encoding) == 0;
    TextFile::Write(TsvName, text, lossless ? Encoding : seUTF8, lossless ? UseBom : true,
                    LineBreak, nullptr);
}

bool TMDIForm::SaveTemplate(const QString& fileName) {
    if (!ConfirmUnmappable()) return false;
    const QString text =
        Buffer().Text() + u'\n' + TemplateText::CaretMarkerLine(Buffer().CaretXY()) + u'\n';
    QString error;
    if (!TextFile::Write(fileName, text, Encoding, UseBom, LineBreak, &error)) {
        ErrorDialog(TMsgText::Raw(QString(), SafeFile::WriteErrorText(fileName, error)));
        return false;
    }
    // The document's own file was not written: it stays as modified as it was.
    return true;
}

TSynEncoding TMDIForm::GetEncodingFromHeader() const {
    return HeaderCharset::EncodingOf(Buffer().Text());
}

void TMDIForm::ChangeEncoding(TSynEncoding encoding) {
    const QString text = Buffer().Text();
    // The HTML header's declaration and a style sheet's @charset rule, last first
    // so that the first replacement does not move the second.
    std::vector<HeaderCharset::TRange> ranges;
    if (const auto css = HeaderCharset::FindCssCharset(text)) ranges.push_back(*css);
    if (const auto range = HeaderCharset::Find(text)) ranges.push_back(*range);
    std::sort(ranges.begin(), ranges.end(),
              [](const auto& a, const auto& b) { return a.Start > b.Start; });
    if (!ranges.empty()) {
        auto coordOf = [&text](qsizetype offset) {
            const qsizetype lineStart = text.lastIndexOf(u'\n', offset - 1) + 1;
            const int line = static_cast<int>(text.left(offset).count(u'\n')) + 1;
            return TBufferCoord{static_cast<int>(offset - lineStart) + 1, line};
        };
        const TBufferCoord caret = Buffer().CaretXY();
        const TBufferCoord begin = Buffer().BlockBegin();
        const TBufferCoord end = Buffer().BlockEnd();
        const bool caretAtEnd = caret == end;
        {
            TUndoBlock undo(Buffer());
            for (const auto& range : ranges) {
                Buffer().SetSelection(coordOf(range.Start), coordOf(range.End));
                Buffer().SetSelText(TextFile::EncodingCharsetName(encoding));
            }
        }
        if (begin == end)
            Buffer().SetCaretXY(caret);
        else if (caretAtEnd)
            Buffer().SetSelection(begin, end);
        else
            Buffer().SetSelection(end, begin);
    }
    Encoding = encoding;
    UpdateControls();
}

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

void TMDIForm::UpdateText() {
    if (Updating) return;
    Updating = true;
    if (WinIndex >= 0 && Status != tsNew && QFileInfo::exists(TextName)) {
        const uint32_t onDisk = FileTimeStamp(TextName);
        if (onDisk > TimeStamp) {
            if (ConfirmDialog(
                    TMsgPos::CenterMain(), FHost ? FHost->MainCaption() : QString(),
                    MsgFormat(Tr("The text file:\r\n%s\r\nwas changed by another application!\r\n"
                                 "Reload this file?\r\nOwn changes not saved yet will be lossed!"),
                              {TextName})))
                ReLoadText();
        }
    }
    Updating = false;
}

void TMDIForm::UpdateControls() {
    TagMark.TagType = ttNone;
    if (FHost) FHost->ShowStatus(false);
}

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
    FEditor->cut();
    UpdateControls();
}
void TMDIForm::ActionCopyExecute() {
    FEditor->copy();
    UpdateControls();
}
void TMDIForm::ActionPasteExecute() {
    FEditor->paste();
}
void TMDIForm::ActionSelectWordExecute() {
    FEditor->ExecuteCommand(198);
}

TTagMark TMDIForm::FindTagAt(const TEditorBuffer& buffer, TBufferCoord pos) {
    TTagMark mark;
    // Backwards from the position to the nearest '<' or '>'.
    int line = pos.Line;
    int col = std::min(pos.Char - 1, buffer.LineLength(line)); // characters before the position
    QString text = buffer.LineText(line);
    while (true) {
        while (col > 0 && text[col - 1] != u'<' && text[col - 1] != u'>')
            --col;
        if (col > 0) break;
        if (--line < 1) return mark;
        text = buffer.LineText(line);
        col = static_cast<int>(text.size());
    }
    if (text[col - 1] != u'<') return mark;
    const QString head = text.mid(col - 1, 4);
    if (head.compare(QStringLiteral("<a h"), Qt::CaseInsensitive) == 0)
        mark.TagType = ttHRef;
    else if (head.compare(QStringLiteral("<img"), Qt::CaseInsensitive) == 0)
        mark.TagType = ttImg;
    else
        return mark;
    mark.TagStart = TBufferCoord{col, line};
    mark.TagEnd = mark.TagStart;
    // Forward to the matching '>' (nested pairs counted like the bracket match).
    int depth = 0;
    int l = line;
    int c = col - 1;
    QString t = text;
    while (l <= buffer.LineCount()) {
        for (; c < t.size(); ++c) {
            if (t[c] == u'<')
                ++depth;
            else if (t[c] == u'>' && --depth == 0) {
                mark.TagEnd = TBufferCoord{c + 2, l};
                return mark;
            }
        }
        ++l;
        c = 0;
        t = buffer.LineText(l);
    }
    return mark;
}

void TMDIForm::MousePressed(QMouseEvent* e) {
    FMousePos = e->position().toPoint();
    if (FileType == ftHtml) {
        const long pos = FEditor->SendScintilla(QsciScintilla::SCI_POSITIONFROMPOINT,
                                                static_cast<unsigned long>(FMousePos.x()),
                                                static_cast<long>(FMousePos.y()));
        TagMark = FindTagAt(Buffer(), Buffer().FromSci(pos));
    } else {
        TagMark = TTagMark{};
    }
}

bool TMDIForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FEditor->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton) {
            // A right click moves the caret unless it lands inside the selection,
            // which then stays selected.
            const QPoint p = me->position().toPoint();
            const long pos =
                FEditor->SendScintilla(QsciScintilla::SCI_POSITIONFROMPOINT,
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
