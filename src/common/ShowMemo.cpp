/*
 * Read-only text viewer for a file, with toolbar commands to reopen, reload, change font or code
 * page, print, delete, search and jump between section or error markers. A small popup list serves
 * the code-page choice. Execute sets the visible buttons and marker texts, then LoadFile decodes
 * the bytes with FCodePage and places the cursor at the requested line. Cursor moves refresh the
 * line status, and a code-page pick calls ChooseCodePage, which reloads. Deleting selected text
 * writes the whole text back to the file. Window bounds and font live in a "View" ini section,
 * read by LoadViewSettings and written by the destructor.
 */
#include "common/ShowMemo.h"

#include "common/MsgDialogs.h"
#include "common/TextViewLogic.h"
#include "common/WidgetPrompt.h"
#include "foundation/Gettext.h"
#include "foundation/IniFileUtils.h"
#include "foundation/SafeFile.h"
#include "foundation/WindowBounds.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// "desc|mask|desc|mask" or a bare mask, as the file chooser wants it.
QStringList QtFilters(const QString& filter) {
    // "Text|*.txt;*.log|All|*.*" gives "Text (*.txt *.log)" and "All (*.*)". A bare "*.txt;*.log"
    // gives "*.txt *.log". An unpaired trailing description is dropped.
    if (filter.isEmpty()) return {};
    const QStringList parts = filter.split(u'|');
    if (parts.size() < 2) return {QString(filter).replace(u';', u' ')};
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString masks = parts[i + 1];
        out << parts[i] + QStringLiteral(" (") + masks.replace(u';', u' ') + u')';
    }
    return out;
}

// Style bit 1 is bold and bit 2 italic. The size is clamped to 6..24, so 30 becomes 24, and the
// clamp and style also apply to the fallback font.
QFont ViewerFont(const QString& family, int size, int style) {
    QFont font(family, size);
    font.setStyleHint(QFont::TypeWriter);
    // Where the named font is missing, take the system's fixed font.
    if (!QFontDatabase::hasFamily(family))
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(std::clamp(size, 6, 24));
    font.setBold(style & 1);
    font.setItalic(style & 2);
    return font;
}

// Inverse of ViewerFont's style bits, used when saving.
int FontStyleOf(const QFont& font) {
    return (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0);
}

} // namespace

// ---------------------------------------------------------------------------

TListSelectDialog::TListSelectDialog(QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
    // A Qt::Popup window, closed by a click outside it.
    setObjectName(QStringLiteral("ListSelectDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    lbSelect = new QListWidget(this);
    lbSelect->setObjectName(QStringLiteral("lbSelect"));
    lbSelect->setUniformItemSizes(true);
    // Fixed 17-pixel rows; ShowCodePages relies on this height for its maximum.
    lbSelect->setStyleSheet(QStringLiteral(
        "QListWidget::item { height: 17px; padding-left: 3px; }"
        "QListWidget::item:selected { background: rgb(166, 202, 240); color: black; }"));
    layout->addWidget(lbSelect);
    // A mouse click and keyboard activation both end in Choose.
    connect(lbSelect, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Choose(lbSelect->row(item)); });
    connect(lbSelect, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { Choose(lbSelect->row(item)); });
}

void TListSelectDialog::Clear() {
    lbSelect->clear();
}

// Replaces the whole list; an out-of-range `selected` leaves no current row.
void TListSelectDialog::Assign(const QStringList& items, int selected) {
    Clear();
    for (const QString& s : items)
        Add(s);
    if (selected >= 0 && selected < lbSelect->count()) lbSelect->setCurrentRow(selected);
}

void TListSelectDialog::AddList(const QStringList& items, const QString& prefix) {
    for (const QString& s : items)
        Add(prefix + s);
}

// The value is the row the item gets when added, so the third item carries 2, and it keeps that
// value even if sorting later moves it.
void TListSelectDialog::Add(const QString& text) {
    AddItem(text, lbSelect->count());
}

// The value is stored under Qt::UserRole, returned by GetItem and passed to FOnSelect.
void TListSelectDialog::AddItem(const QString& text, const QVariant& value) {
    auto* item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, value);
    lbSelect->addItem(item);
}

// An invalid row gives a null QVariant.
QVariant TListSelectDialog::GetItem(int index) const {
    QListWidgetItem* item = lbSelect->item(index);
    return item ? item->data(Qt::UserRole) : QVariant();
}

void TListSelectDialog::SetSorted(bool sorted) {
    lbSelect->setSortingEnabled(sorted);
}

// An empty list is never shown. The widest item text and FWidth go to ListPopupSize, and the popup
// is then kept on screen and focused for keyboard use.
void TListSelectDialog::ShowList(QPoint pos, int maxHeight) {
    if (lbSelect->count() == 0) return;
    int widest = 0;
    const QFontMetrics fm(lbSelect->font());
    for (int i = 0; i < lbSelect->count(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(lbSelect->item(i)->text()));
    const QSize size = ListPopupSize(widest, FWidth, lbSelect->count(), maxHeight);
    resize(size);
    move(Placement::FitOnScreen(pos, size.width(), size.height()));
    show();
    lbSelect->setFocus();
}

// Hides before calling back, so work in the callback, such as a reload with an error box, runs
// with the popup closed.
void TListSelectDialog::Choose(int row) {
    const QVariant value = GetItem(row);
    hide();
    if (row >= 0 && FOnSelect) FOnSelect(value);
}

// ---------------------------------------------------------------------------

TShowTextDialog::TShowTextDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ShowTextDialog"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 0);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(0);
    outer->addLayout(bar);

    // Takes the member pointer by reference so that each call fills in its own button.
    auto tool = [this, bar](QToolButton*& b, const QString& text, const QString& hint) {
        b = new QToolButton(this);
        b->setText(text);
        if (!hint.isEmpty()) b->setToolTip(hint);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
    };
    tool(OpenBtn, TrD(DomainDialogs, "&Open"), QString());
    tool(UpdateBtn, TrD(DomainDialogs, "Update"), TrD(DomainDialogs, "Update"));
    tool(FontBtn, TrD(DomainDialogs, "Select font"), TrD(DomainDialogs, "Select font"));
    tool(EncBtn, TrD(DomainDialogs, "Select codepage"), TrD(DomainDialogs, "Select codepage"));
    tool(PrintBtn, TrD(DomainDialogs, "&Print"), QString());
    tool(DeleteBtn, TrD(DomainDialogs, "&Delete"), QString());
    tool(SearchBtn, TrD(DomainDialogs, "&Search"), QString());
    tool(PrevSectBtn, QStringLiteral("\u25B2"), TrD(DomainDialogs, "Go to previous section"));
    tool(NextSectBtn, QStringLiteral("\u25BC"), TrD(DomainDialogs, "Go to next section"));
    tool(PrevErrBtn, QStringLiteral("\u21D1"), TrD(DomainDialogs, "Go to previous error"));
    tool(NextErrBtn, QStringLiteral("\u21D3"), TrD(DomainDialogs, "Go to next error"));
    bar->addStretch(1);
    EndeBtn = new QPushButton(TrD(DomainDialogs, "Close"), this);
    bar->addWidget(EndeBtn);

    // Read-only but selectable; the text changes only through DeleteSelection. No wrapping keeps
    // one block per file line for the line status.
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setFont(ViewerFont(QStringLiteral("Courier New"), 10, 0));
    // Lets eventFilter take the Delete key before the editor does.
    Memo->installEventFilter(this);
    outer->addWidget(Memo, 1);

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    FStatusLine = new QLabel(status);
    FStatusLine->setMinimumWidth(200);
    FStatusMessage = new QLabel(status);
    status->addWidget(FStatusLine);
    status->addWidget(FStatusMessage, 1);
    outer->addWidget(status);

    CodePageList = new TListSelectDialog(this);
    // Unsorted because Execute already adds "Automatic" first and the pages sorted by caption.
    CodePageList->SetSorted(false);
    CodePageList->FOnSelect = [this](const QVariant& value) { ChooseCodePage(value.toInt()); };

    connect(Memo, &QPlainTextEdit::cursorPositionChanged, this, [this] { UpdateStatus(); });
    connect(OpenBtn, &QToolButton::clicked, this, [this] { OpenFile(); });
    connect(UpdateBtn, &QToolButton::clicked, this, [this] { LoadFile(); });
    connect(FontBtn, &QToolButton::clicked, this, [this] { ChooseFont(); });
    connect(EncBtn, &QToolButton::clicked, this, [this] { ShowCodePages(); });
    connect(PrintBtn, &QToolButton::clicked, this, [this] { Print(); });
    connect(DeleteBtn, &QToolButton::clicked, this, [this] { DeleteWithButton(); });
    connect(SearchBtn, &QToolButton::clicked, this, [this] { ShowSearch(); });
    connect(PrevSectBtn, &QToolButton::clicked, this, [this] { GoToMarker(false, false); });
    connect(NextSectBtn, &QToolButton::clicked, this, [this] { GoToMarker(false, true); });
    connect(PrevErrBtn, &QToolButton::clicked, this, [this] { GoToMarker(true, false); });
    connect(NextErrBtn, &QToolButton::clicked, this, [this] { GoToMarker(true, true); });
    // Close rejects the dialog.
    connect(EndeBtn, &QPushButton::clicked, this, &QDialog::reject);
    resize(720, 480);
}

// Saves bounds and font on every destruction.
TShowTextDialog::~TShowTextDialog() {
    SaveViewSettings();
}

QString TShowTextDialog::StatusLine() const {
    return FStatusLine->text();
}
QString TShowTextDialog::StatusMessage() const {
    return FStatusMessage->text();
}

// Stores the name even when the file is missing; SaveViewSettings still needs the file to exist.
// Without a "View" section PosFromIni stays false and Execute places the window at its `pos`.
void TShowTextDialog::LoadViewSettings(const QString& iniName) {
    FIniName = iniName;
    if (iniName.isEmpty() || !QFileInfo::exists(iniName)) return;
    const auto ini = TUnicodeIniFile::CreateForRead(iniName);
    const QString s = QStringLiteral("View");
    if (!ini.SectionExists(s)) return;
    PosFromIni = true;
    const QRect bounds = WindowBounds::Read(ini, s, QRect(pos(), size()));
    move(bounds.topLeft());
    resize(bounds.size());
    Memo->setFont(
        ViewerFont(ini.ReadString(s, QStringLiteral("FontName"), QStringLiteral("Courier New")),
                   ini.ReadInteger(s, QStringLiteral("FontSize"), 10),
                   ini.ReadInteger(s, QStringLiteral("FontStyle"), 0)));
}

// Updates only an ini file that already exists; none is created here.
void TShowTextDialog::SaveViewSettings() {
    if (FIniName.isEmpty() || !QFileInfo::exists(FIniName)) return;
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(FIniName);
    const QString s = QStringLiteral("View");
    WindowBounds::Write(ini, s, QRect(pos(), size()));
    ini.WriteString(s, QStringLiteral("FontName"), Memo->font().family());
    ini.WriteInteger(s, QStringLiteral("FontSize"), Memo->font().pointSize());
    ini.WriteInteger(s, QStringLiteral("FontStyle"), FontStyleOf(Memo->font()));
    ini.UpdateFile();
}

// If the viewer is already open, only loads the new file (when it exists) and raises the window;
// the other arguments are ignored then. A missing file is reported and gives false. A position
// from the ini wins over `pos`. Non-modal use returns true at once after show().
bool TShowTextDialog::Execute(const QString& title, const QString& fileName, int codePage,
                              int buttons, bool modal, int firstLine, QPoint pos,
                              const QString& filter, const QString& errText,
                              const QString& nextErrHint, const QString& prevErrHint,
                              const QString& sectText, const QString& nextSectHint,
                              const QString& prevSectHint) {
    if (isVisible()) {
        if (QFileInfo::exists(fileName)) {
            FTextName = fileName;
            LoadFile();
        }
        raise();
        activateWindow();
        return true;
    }
    if (!QFileInfo::exists(fileName)) {
        ErrorDialog(MsgFormat(
            TrD(DomainDialogs, "File: ") + TrD(DomainDialogs, "\"%s\" not found!"), {fileName}));
        return false;
    }
    if (!PosFromIni) move(Placement::FitOnScreen(pos, width(), height()));
    FTitle = title;
    FTextName = fileName;
    setWindowTitle(title + QStringLiteral(" [") + fileName + u']');
    // sbOpen governs both Open and Update.
    OpenBtn->setVisible(buttons & sbOpen);
    UpdateBtn->setVisible(buttons & sbOpen);
    DeleteBtn->setVisible(buttons & sbDelete);
    PrintBtn->setVisible(buttons & sbPrint);
    SearchBtn->setVisible(buttons & sbSearch);
    PrevSectBtn->setVisible(buttons & sbSections);
    NextSectBtn->setVisible(buttons & sbSections);
    PrevErrBtn->setVisible(buttons & sbErrors);
    NextErrBtn->setVisible(buttons & sbErrors);
    FontBtn->setVisible(buttons & sbFont);
    EncBtn->setVisible(buttons & sbCodePage);
    ErrText = errText;
    SectText = sectText;
    // Empty hints keep the existing tooltips.
    if (!nextErrHint.isEmpty()) NextErrBtn->setToolTip(nextErrHint);
    if (!prevErrHint.isEmpty()) PrevErrBtn->setToolTip(prevErrHint);
    if (!nextSectHint.isEmpty()) NextSectBtn->setToolTip(nextSectHint);
    if (!prevSectHint.isEmpty()) PrevSectBtn->setToolTip(prevSectHint);
    FFilter = filter;
    LPos = firstLine;
    // Filled only on the first call: "Automatic" with value 0, then the pages sorted by caption
    // and, for equal captions, by number.
    if (CodePageList->lbSelect->count() == 0) {
        CodePageList->AddItem(TrD(DomainDialogs, "Automatic"), 0);
        std::vector<std::pair<QString, int>> pages;
        for (const TCodePage& p : ViewerCodePages())
            pages.emplace_back(CodePageCaption(p), p.Number);
        std::sort(pages.begin(), pages.end());
        for (const auto& [caption, number] : pages)
            CodePageList->AddItem(caption, number);
    }
    // A code page already chosen in the list outlives later calls; the caller's page applies only
    // while FCodePage is 0.
    if (FCodePage == 0) FCodePage = codePage;
    FDlgType = modal ? 1 : 0;
    LoadFile();
    if (modal) return exec() == QDialog::Accepted;
    show();
    return true;
}

bool TShowTextDialog::Execute(const TTextPrinterSettings& printer, const QString& title,
                              const QString& fileName, int codePage, int buttons, bool modal,
                              int firstLine, QPoint pos, const QString& filter,
                              const QString& errText, const QString& nextErrHint,
                              const QString& prevErrHint, const QString& sectText,
                              const QString& nextSectHint, const QString& prevSectHint) {
    PrinterSettings = printer;
    return Execute(title, fileName, codePage, buttons, modal, firstLine, pos, filter, errText,
                   nextErrHint, prevErrHint, sectText, nextSectHint, prevSectHint);
}

void TShowTextDialog::ReloadText() {
    if (isVisible()) LoadFile();
}

// On an open failure the text becomes one error line and the count is 1.
void TShowTextDialog::LoadFile() {
    QFile file(FTextName);
    if (!file.open(QIODevice::ReadOnly)) {
        Memo->setPlainText(
            QStringLiteral("*** ") +
            FormatSafe(TrD(DomainDialogs, "Error loading file: \"%s\""), {FTextName}));
        FLineCount = 1;
        UpdateStatus();
        return;
    }
    TDecodedText decoded = DecodeViewerBytes(file.readAll(), FCodePage);
    // The error box appears at the code-page button's corner. Resetting to 0 ("Automatic") keeps
    // the next load from repeating it.
    if (decoded.InvalidCodePage) {
        const QPoint p = Placement::ControlBottomRight(EncBtn);
        ErrorDialog(TMsgPos{p.x(), p.y()},
                    TrD(DomainDialogs, "Invalid code page - Windows default is used!"));
        FCodePage = 0;
    }
    QString text = decoded.Text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Memo->setPlainText(text);
    // "a\nb\n" and "a\nb" both count 2 lines, and "" counts 0.
    FLineCount =
        text.isEmpty() ? 0 : static_cast<int>(text.count(u'\n')) + (text.endsWith(u'\n') ? 0 : 1);
    QTextCursor cursor(Memo->document());
    // LPos is 1-based: with LPos 5 and 10 lines, the cursor goes to the start of block 4, centred.
    // A value of 0, or one at or past the count, lands at the end of the text scrolled to the
    // bottom.
    if (LPos > 0 && LPos < FLineCount) {
        cursor.setPosition(Memo->document()->findBlockByNumber(LPos - 1).position());
        Memo->setTextCursor(cursor);
        Memo->centerCursor();
    } else {
        cursor.movePosition(QTextCursor::End);
        Memo->setTextCursor(cursor);
        Memo->verticalScrollBar()->setValue(Memo->verticalScrollBar()->maximum());
    }
    UpdateStatus();
}

void TShowTextDialog::UpdateStatus() {
    // Block numbers are 0-based, hence the + 1.
    FStatusLine->setText(LineStatusText(Memo->textCursor().blockNumber() + 1, FLineCount));
}

// Forward search starts at the selection end, so the marker selected by the last jump is skipped;
// backward starts at its start. With no hit the cursor goes to the end or start and a message says
// so.
void TShowTextDialog::GoToMarker(bool errors, bool forward) {
    const QString marker = errors ? ErrText : SectText;
    const QString text = Memo->toPlainText();
    QTextCursor cursor = Memo->textCursor();
    const qsizetype from = forward ? cursor.selectionEnd() : cursor.selectionStart();
    const qsizetype hit = FindMarker(text, marker, from, forward);
    FStatusMessage->clear();
    if (hit < 0) {
        FStatusMessage->setText(errors ? TrD(DomainDialogs, "No further errors!")
                                       : TrD(DomainDialogs, "No further sections!"));
        cursor.movePosition(forward ? QTextCursor::End : QTextCursor::Start);
        Memo->setTextCursor(cursor);
        return;
    }
    // Taken before the cursor moves, to compare against the hit's line.
    const int firstVisible = Memo->cursorForPosition(QPoint(0, 0)).blockNumber();
    cursor.setPosition(static_cast<int>(hit));
    cursor.setPosition(static_cast<int>(hit + marker.size()), QTextCursor::KeepAnchor);
    Memo->setTextCursor(cursor);
    // Keep a little of what follows the hit in view.
    if (forward && cursor.blockNumber() > firstVisible) {
        QScrollBar* bar = Memo->verticalScrollBar();
        bar->setValue(std::min(bar->maximum(), bar->value() + 2));
    }
}

// Fixed offset from the window's corner where the confirmation boxes appear.
QPoint TShowTextDialog::QuestionPos() const {
    return frameGeometry().topLeft() + QPoint(200, 100);
}

// With no selection the button deletes the whole file after confirmation and, on success, empties
// the view and closes it. With a selection only that text is removed.
void TShowTextDialog::DeleteWithButton() {
    if (!Memo->textCursor().hasSelection()) {
        const QPoint p = QuestionPos();
        if (!ConfirmDestructive(TMsgPos{p.x(), p.y()}, QString(),
                                MsgFormat(TrD(DomainDialogs, "Delete file \"%s\"?"), {FTextName})))
            return;
        if (!QFile::remove(FTextName)) {
            ErrorDialog(MsgFormat(TrD(DomainDialogs, "Error deleting file:\r\n%s!"), {FTextName}));
            return;
        }
        Memo->clear();
        FLineCount = 0;
        UpdateStatus();
        reject();
        return;
    }
    DeleteSelection(true);
}

// The Delete key acts only on a selection and never deletes the file.
void TShowTextDialog::DeleteWithKey() {
    if (Memo->textCursor().hasSelection()) DeleteSelection(false);
}

// Changes the view first, then writes the whole remaining text with CRLF line ends: UTF-8 with BOM
// from the button, the system code page from the key. The view stays changed even if the write
// fails.
void TShowTextDialog::DeleteSelection(bool withButton) {
    const QPoint p = QuestionPos();
    if (!ConfirmDestructive(TMsgPos{p.x(), p.y()}, QString(),
                            TrD(DomainDialogs, "Delete selected text?")))
        return;
    QTextCursor cursor = Memo->textCursor();
    cursor.removeSelectedText();
    Memo->setTextCursor(cursor);
    QString text = Memo->toPlainText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    const QByteArray bytes = withButton ? EncodeUtf8WithBom(text) : EncodeSystemCodePage(text);
    QString error;
    if (!SafeFile::WriteAtomically(FTextName, bytes, &error))
        ErrorDialog(
            MsgFormat(TrD(DomainDialogs, "Error writing to \"%s\"\r\n%s"), {FTextName, error}));
    FLineCount =
        text.isEmpty() ? 0 : static_cast<int>(text.count(u'\n')) + (text.endsWith(u'\n') ? 0 : 1);
    UpdateStatus();
}

// Keeps the options for later F3 and Shift+F3 presses.
void TShowTextDialog::FindText(const QString& text, bool forward, bool wholeWord, bool matchCase) {
    FSearchText = text;
    FSearchForward = forward;
    FSearchWholeWord = wholeWord;
    FSearchMatchCase = matchCase;
    FindAgain(false);
}

// `reverse` flips the stored direction: a forward search repeated with Shift+F3 goes backward.
// With no search text yet, the search box opens instead.
void TShowTextDialog::FindAgain(bool reverse) {
    if (FSearchText.isEmpty()) {
        ShowSearch();
        return;
    }
    QTextDocument::FindFlags flags;
    if (FSearchForward == reverse) flags |= QTextDocument::FindBackward;
    if (FSearchWholeWord) flags |= QTextDocument::FindWholeWords;
    if (FSearchMatchCase) flags |= QTextDocument::FindCaseSensitively;
    if (!Memo->find(FSearchText, flags))
        InfoDialog(MsgFormat(TrD(DomainDialogs, "\"%s\" not found!"), {FSearchText}));
}

// A local modal dialog seeded with the last search text, or else the current selection. Closing it
// or leaving the text empty does nothing.
void TShowTextDialog::ShowSearch() {
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ViewerFindDialog"));
    dialog.setWindowTitle(TrD(DomainDialogs, "Find"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new QLineEdit(
        FSearchText.isEmpty() ? Memo->textCursor().selectedText() : FSearchText, &dialog);
    layout->addWidget(edit);
    auto* whole = new QCheckBox(TrD(DomainDialogs, "Whole words only"), &dialog);
    whole->setChecked(FSearchWholeWord);
    auto* match = new QCheckBox(TrD(DomainDialogs, "Match case"), &dialog);
    match->setChecked(FSearchMatchCase);
    auto* up = new QRadioButton(TrD(DomainDialogs, "Up"), &dialog);
    auto* down = new QRadioButton(TrD(DomainDialogs, "Down"), &dialog);
    (FSearchForward ? down : up)->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{whole, match, up, down})
        layout->addWidget(w);
    auto* find = new QPushButton(TrD(DomainDialogs, "Find next"), &dialog);
    find->setDefault(true);
    layout->addWidget(find);
    connect(find, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.adjustSize();
    dialog.move(Placement::FitOnScreen(Placement::ControlTopRight(SearchBtn), dialog.width(),
                                       dialog.height()));
    if (dialog.exec() != QDialog::Accepted || edit->text().isEmpty()) return;
    FindText(edit->text(), down->isChecked(), whole->isChecked(), match->isChecked());
}

// The page is kept in FCodePage, so later Execute calls keep it too.
void TShowTextDialog::ChooseCodePage(int codePage) {
    FCodePage = codePage;
    LoadFile();
}

void TShowTextDialog::ShowCodePages() {
    CodePageList->SetMinWidth(EncBtn->width());
    // 16 rows of the list's fixed 17-pixel items.
    CodePageList->ShowList(Placement::ControlBottomLeft(EncBtn), 17 * 16);
}

// Offers monospaced fonts only, and clamps the size to the same 6..24 range as ViewerFont.
void TShowTextDialog::ChooseFont() {
    bool ok = false;
    const QFont font = QFontDialog::getFont(
        &ok, Memo->font(), this, TrD(DomainDialogs, "Select font"), QFontDialog::MonospacedFonts);
    if (!ok) return;
    QFont chosen = font;
    chosen.setPointSize(std::clamp(font.pointSize(), 6, 24));
    Memo->setFont(chosen);
}

// Starts in the current file's folder with the caller's filter converted; only the first chosen
// file is opened.
void TShowTextDialog::OpenFile() {
    TFileRequest request;
    request.Mode = TFileRequest::Open;
    request.Title = FTitle;
    request.Folder = QFileInfo(FTextName).absolutePath();
    request.Filters = QtFilters(FFilter);
    const QStringList chosen = Prompt().ChooseFiles(request);
    if (chosen.isEmpty()) return;
    FTextName = chosen.first();
    setWindowTitle(FTitle + QStringLiteral(" [") + FTextName + u']');
    LoadFile();
}

// With a selection, asks whether to print only the selected lines. PrinterSettings supply the
// printer name and orientation, which the print dialog can still change.
void TShowTextDialog::Print() {
    bool selected = false;
    if (Memo->textCursor().hasSelection()) {
        const QPoint p = QuestionPos();
        selected =
            ConfirmDialog(TMsgPos{p.x(), p.y()}, TrD(DomainDialogs, "Print selected lines?"));
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!PrinterSettings.PrtName.isEmpty()) printer.setPrinterName(PrinterSettings.PrtName);
    printer.setPageOrientation(PrinterSettings.Orientation ? QPageLayout::Landscape
                                                           : QPageLayout::Portrait);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    PrintTo(printer, selected);
}

// Selected printing takes whole blocks from the one holding the selection start to the one holding
// its end.
void TShowTextDialog::PrintTo(QPrinter& printer, bool selectedLinesOnly) {
    QStringList lines;
    if (selectedLinesOnly) {
        const QTextCursor c = Memo->textCursor();
        const QTextBlock first = Memo->document()->findBlock(c.selectionStart());
        const QTextBlock last = Memo->document()->findBlock(c.selectionEnd());
        for (QTextBlock b = first; b.isValid(); b = b.next()) {
            lines << b.text();
            if (b == last) break;
        }
    } else {
        lines = Memo->toPlainText().split(u'\n');
    }
    QPainter painter(&printer);
    if (!painter.isActive()) return;
    // Work in tenths of a millimetre.
    QSizeF mm = printer.pageLayout().fullRectPoints().size() * (25.4 / 72.0);
    int pageWidth = static_cast<int>(mm.width() * 10);
    int pageHeight = static_cast<int>(mm.height() * 10);
    if (pageWidth <= 0 || pageHeight <= 0) {
        pageWidth = 2000;
        pageHeight = 2900;
    }
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    // The viewport is the paper rectangle shifted by the printable area's origin, so logical (0,0)
    // is the paper corner and PrinterSettings margins count from the paper edge.
    painter.setViewport(paper.translated(-page.topLeft()));
    painter.setWindow(0, 0, pageWidth, pageHeight);
    const TTextPrinterSettings& ps = PrinterSettings;
    const int bottomLimit = pageHeight - ps.Bottom;
    const int rightEdge = pageWidth - ps.Right;
    QFont font(ps.FontName);
    font.setStyleHint(QFont::TypeWriter);
    // 1 pt is about 0.353 mm, so 3.53 turns points into tenths of a millimetre: 10 pt gives 35
    // units. At least 1 is kept.
    font.setPixelSize(std::max(1, static_cast<int>(ps.FontSize * 3.53)));
    font.setBold(ps.FontStyle & 1);
    font.setItalic(ps.FontStyle & 2);
    QFont bold = font;
    bold.setBold(true);
    // Line step: the font height plus 3 tenths of a millimetre.
    const int advance = font.pixelSize() + 3;
    const int usable = rightEdge - ps.Left;
    int pageNo = 0;
    int y = 0;
    // Starts a page, with no newPage before the first. Draws the title on the left, the page
    // number on the right, the file name shortened to 74 characters, and a rule. It leaves y 20
    // units below the rule and sets the body font back.
    auto header = [&] {
        if (pageNo > 0) printer.newPage();
        ++pageNo;
        painter.setFont(bold);
        y = ps.Top;
        const QFontMetrics fm(bold, painter.device());
        painter.drawText(ps.Left, y + bold.pixelSize(), FTitle);
        const QString pageText = FormatSafe(TrD(DomainDialogs, "Page: %u"), {pageNo});
        painter.drawText(QRect(ps.Left, y, usable, advance), Qt::AlignRight | Qt::AlignTop,
                         pageText);
        y += advance;
        painter.drawText(ps.Left, y + bold.pixelSize(),
                         TrD(DomainDialogs, "File: ") + ShortenFileName(FTextName, 80 - 6));
        y += advance + 5;
        painter.drawLine(ps.Left, y, rightEdge, y);
        y += 20;
        painter.setFont(font);
    };
    header();
    const QFontMetrics fm(font, painter.device());
    auto fits = [&](const QString& s) { return fm.horizontalAdvance(s) <= usable; };
    for (const QString& line : lines) {
        // BreakPrintLine splits each line into pieces that the `fits` test accepts; a new page
        // starts when the next piece would pass the bottom margin.
        for (const QString& piece : BreakPrintLine(line, fits)) {
            if (y + advance > bottomLimit) header();
            painter.drawText(ps.Left, y + font.pixelSize(), piece);
            y += advance;
        }
    }
}

bool TShowTextDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Memo && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Delete with a selection is consumed here, so the editor never sees it; other keys pass
        // on.
        if (key->key() == Qt::Key_Delete && Memo->textCursor().hasSelection()) {
            DeleteWithKey();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TShowTextDialog::keyPressEvent(QKeyEvent* event) {
    // Find and F3 work only while the Search button is shown, that is when sbSearch was given;
    // Shift+F3 searches the other way.
    if (event->matches(QKeySequence::Find) && !SearchBtn->isHidden()) {
        ShowSearch();
        return;
    }
    if (event->key() == Qt::Key_F3 && !SearchBtn->isHidden()) {
        FindAgain(event->modifiers() & Qt::ShiftModifier);
        return;
    }
    QDialog::keyPressEvent(event);
}
