/*
 * Builds the modal prompt a replace run over files shows before each replacement, and turns the
 * button pressed into an answer. Execute fills the fields through Setup, sizes and places the
 * dialog, runs it and maps exec's result back to an answer. Yes, No and All end the dialog with
 * ResultBase plus their answer; Cancel, Esc and closing reject it. ShowFileName elides the path to
 * the field's current width, so it runs again on every resize.
 */
#include "tools/FileReplDlg.h"

#include "common/WidgetPrompt.h"
#include "foundation/Gettext.h"

#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace FileSearch;

namespace {

// Result codes of done(): clear of QDialog's Rejected (0) and Accepted (1).
constexpr int ResultBase = 100;

QLineEdit* ReadOnlyField(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    // Click focus only, so Tab moves among the buttons and never stops in these fields.
    edit->setFocusPolicy(Qt::ClickFocus);
    return edit;
}

} // namespace

TFileReplaceDialog::TFileReplaceDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFileReplaceDialog"));
    setWindowTitle(Tr("Replace file"));
    setModal(true);

    edFile = ReadOnlyField(this, "edFile");
    auto* lineCaption = new QLabel(Tr("In line:"), this);
    lbLine = new QLabel(this);
    lbLine->setObjectName(QStringLiteral("lbLine"));
    // A line of a file is text, whatever markup it holds.
    lbLine->setTextFormat(Qt::PlainText);
    lbLine->setWordWrap(true);
    lbLine->setMinimumHeight(QFontMetrics(lbLine->font()).lineSpacing() * 3);
    lbLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbLine->setFrameShape(QFrame::StyledPanel);
    edFrom = ReadOnlyField(this, "edFrom");
    edTo = ReadOnlyField(this, "edTo");

    auto* fields = new QFormLayout;
    fields->addRow(Tr("Replace"), edFrom);
    fields->addRow(Tr("by:"), edTo);

    FYes = new QPushButton(Tr("Yes"), this);
    FYes->setObjectName(QStringLiteral("btnYes"));
    FNo = new QPushButton(Tr("No"), this);
    FNo->setObjectName(QStringLiteral("btnNo"));
    FAll = new QPushButton(Tr("All in this file"), this);
    FAll->setObjectName(QStringLiteral("btnAll"));
    FCancel = new QPushButton(Tr("Cancel"), this);
    FCancel->setObjectName(QStringLiteral("btnCancel"));
    // Without auto-default, focusing Yes, All or Cancel does not make it the default, so Enter
    // keeps pressing No.
    for (QPushButton* b : {FYes, FAll, FCancel})
        b->setAutoDefault(false);
    FNo->setDefault(true);
    // The switch in Execute subtracts ResultBase again to get the answer back.
    connect(FYes, &QPushButton::clicked, this, [this] { done(ResultBase + raYes); });
    connect(FNo, &QPushButton::clicked, this, [this] { done(ResultBase + raNo); });
    connect(FAll, &QPushButton::clicked, this, [this] { done(ResultBase + raAll); });
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {FYes, FNo, FAll, FCancel})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edFile);
    layout->addWidget(lineCaption);
    layout->addWidget(lbLine);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // The user cannot resize it; it takes the height its line needs.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Both widths are fixed at 64 average characters, so the fixed-size layout never grows wider
    // than that and a long line wraps in lbLine instead.
    const int width = QFontMetrics(font()).averageCharWidth() * 64;
    edFile->setFixedWidth(width);
    lbLine->setFixedWidth(width);
}

void TFileReplaceDialog::Setup(const QString& fileName, const QString& replaceText,
                               const QString& searchText, const QString& lineText) {
    FFileName = fileName;
    ShowFileName();
    lbLine->setText(lineText);
    edFrom->setText(searchText);
    edTo->setText(replaceText);
    // Cursor at 0 shows the start of a text longer than its field.
    edFrom->setCursorPosition(0);
    edTo->setCursorPosition(0);
    FNo->setFocus();
}

void TFileReplaceDialog::ShowFileName() {
    // Shortened in the middle: the folder's start and the file's name stay.
    const int room = edFile->contentsRect().width() - 8;
    edFile->setText(QFontMetrics(edFile->font()).elidedText(FFileName, Qt::ElideMiddle, room));
    // The tooltip keeps the full path that the elided text may hide.
    edFile->setToolTip(FFileName);
    edFile->setCursorPosition(0);
}

void TFileReplaceDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ShowFileName();
}

TReplaceAnswer TFileReplaceDialog::Execute(QPoint position, const QString& fileName,
                                           const QString& replaceText, const QString& searchText,
                                           const QString& lineText) {
    Setup(fileName, replaceText, searchText, lineText);
    // Sizing first lets PlaceWindow keep the dialog's final size on the screen.
    adjustSize();
    // Negative coordinates are clamped to 0 before placing.
    Placement::PlaceWindow(this, TMsgPos{std::max(0, position.x()), std::max(0, position.y())});
    const int result = exec();
    // Any other code falls through to raCancel: reject gives 0, so 0 - 100 = -100 reaches the
    // default branch.
    switch (result - ResultBase) {
    case raYes:
        return raYes;
    case raNo:
        return raNo;
    case raAll:
        return raAll;
    default:
        break;
    }
    return raCancel;
}
