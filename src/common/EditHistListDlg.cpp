/*
 * Implements a dialog in which the user removes, reorders and renames list entries before they are
 * handed back. FItems holds the entries in the same order as the list widget's rows, and Exchange,
 * RemoveSelected and EditCurrent each change both at the same index. Removed entries are parked in
 * FDelList until Execute ends. On OK the caller's list is replaced by FItems; on Cancel it is left
 * as it was. Renaming goes through the AskText member, which the constructor sets to a
 * QInputDialog placed at a given point.
 */
#include "common/EditHistListDlg.h"

#include "common/ListEditLogic.h"
#include "common/MsgDialogs.h"
#include "common/WidgetPrompt.h"
#include "foundation/Gettext.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TEditHistListDialog::TEditHistListDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("EditHistListDialog"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(TrD(DomainDialogs, "Edit list entries"));
    resize(336, 276);

    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    outer->addLayout(left, 1);
    lbDesc = new QLabel(this);
    lbDesc->setObjectName(QStringLiteral("lbDesc"));
    left->addWidget(lbDesc);
    lbxStringList = new QListWidget(this);
    lbxStringList->setObjectName(QStringLiteral("lbxStringList"));
    lbxStringList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The label's mnemonic moves the focus to the list.
    lbDesc->setBuddy(lbxStringList);
    left->addWidget(lbxStringList, 1);

    auto* right = new QVBoxLayout;
    outer->addLayout(right);
    btnEdit = new QPushButton(TrD(DomainDialogs, "Edit"), this);
    btnEdit->setToolTip(TrD(DomainDialogs, "Edit item"));
    btnDelete = new QPushButton(TrD(DomainDialogs, "Remove"), this);
    btnDelete->setToolTip(TrD(DomainDialogs, "Remove item"));
    right->addWidget(btnEdit);
    right->addWidget(btnDelete);
    auto* move = new QGroupBox(TrD(DomainDialogs, "Move entry"), this);
    auto* moveLayout = new QHBoxLayout(move);
    UpBtn = new QToolButton(move);
    UpBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    UpBtn->setToolTip(TrD(DomainDialogs, "Move item up"));
    DownBtn = new QToolButton(move);
    DownBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    DownBtn->setToolTip(TrD(DomainDialogs, "Move item down"));
    moveLayout->addWidget(UpBtn);
    moveLayout->addWidget(DownBtn);
    right->addWidget(move);
    right->addStretch(1);
    btnOk = new QPushButton(TrD(DomainDialogs, "OK"), this);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(TrD(DomainDialogs, "Cancel"), this);
    right->addWidget(btnOk);
    right->addWidget(btnCancel);

    connect(btnEdit, &QPushButton::clicked, this, [this] { EditCurrent(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    connect(UpBtn, &QToolButton::clicked, this, [this] { MoveSelectedUp(); });
    connect(DownBtn, &QToolButton::clicked, this, [this] { MoveSelectedDown(); });
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // A replaceable function member: opens a text prompt fitted onto the screen at `pos` and
    // changes `text` only on OK.
    AskText = [this](const QString& title, const QString& label, QString& text, QPoint pos) {
        QInputDialog input(this);
        input.setWindowTitle(title);
        input.setLabelText(label);
        input.setTextValue(text);
        input.adjustSize();
        input.move(Placement::FitOnScreen(pos, input.width(), input.height()));
        if (input.exec() != QDialog::Accepted) return false;
        text = input.textValue();
        return true;
    };
}

QStringList TEditHistListDialog::Texts() const {
    QStringList out;
    for (const TListEntry& e : FItems)
        out << e.Text;
    return out;
}

void TEditHistListDialog::Exchange(int a, int b) {
    // Swaps the entry and the row text together so FItems and the widget stay parallel.
    // MoveEntriesUp and MoveEntriesDown receive this as their exchange step.
    std::swap(FItems[static_cast<size_t>(a)], FItems[static_cast<size_t>(b)]);
    const QString textA = lbxStringList->item(a)->text();
    lbxStringList->item(a)->setText(lbxStringList->item(b)->text());
    lbxStringList->item(b)->setText(textA);
}

void TEditHistListDialog::SelectRows(const std::vector<int>& rows, int current) {
    lbxStringList->clearSelection();
    // NoUpdate makes `current` the current row without touching the selection, which the loop then
    // sets; a negative `current` leaves the current row as it was.
    if (current >= 0) lbxStringList->setCurrentRow(current, QItemSelectionModel::NoUpdate);
    for (int row : rows)
        lbxStringList->item(row)->setSelected(true);
}

void TEditHistListDialog::RemoveSelected() {
    if (lbxStringList->selectedItems().isEmpty()) return;
    const int current = lbxStringList->currentRow();
    // Goes from the last row upwards so that removing a row does not shift those still to be
    // checked. Each removed entry moves into FDelList rather than being dropped, and its widget
    // item is deleted.
    for (int row = lbxStringList->count() - 1; row >= 0; --row) {
        if (!lbxStringList->item(row)->isSelected()) continue;
        FDelList.push_back(std::move(FItems[static_cast<size_t>(row)]));
        FItems.erase(FItems.begin() + row);
        delete lbxStringList->takeItem(row);
    }
    const int count = lbxStringList->count();
    if (count == 0) return;
    // The old current index, clamped to the new last row, is selected. With five rows, the current
    // row at 4 and rows 3 and 4 removed, row 2 is selected.
    const int next = current < 0 ? 0 : std::min(current, count - 1);
    SelectRows({next}, next);
}

void TEditHistListDialog::MoveSelectedUp() {
    std::vector<int> rows;
    for (int row = 0; row < lbxStringList->count(); ++row)
        if (lbxStringList->item(row)->isSelected()) rows.push_back(row);
    if (rows.empty()) return;
    // The selection is cleared before the exchanges and rebuilt from the rows MoveEntriesUp
    // returns, the first of them becoming current.
    lbxStringList->clearSelection();
    const std::vector<int> moved = MoveEntriesUp(rows, [this](int a, int b) { Exchange(a, b); });
    SelectRows(moved, moved.front());
}

void TEditHistListDialog::MoveSelectedDown() {
    std::vector<int> rows;
    for (int row = 0; row < lbxStringList->count(); ++row)
        if (lbxStringList->item(row)->isSelected()) rows.push_back(row);
    if (rows.empty()) return;
    lbxStringList->clearSelection();
    const std::vector<int> moved =
        MoveEntriesDown(lbxStringList->count(), rows, [this](int a, int b) { Exchange(a, b); });
    SelectRows(moved, moved.front());
}

void TEditHistListDialog::EditCurrent() {
    const int row = lbxStringList->currentRow();
    if (row < 0) return;
    QString text = FItems[static_cast<size_t>(row)].Text;
    // The prompt opens at the Edit button's bottom right corner, and a cancel changes nothing.
    if (!AskText(TrD(DomainDialogs, "Edit item"), lbDesc->text(), text,
                 Placement::ControlBottomRight(btnEdit)))
        return;
    // CanRenameEntry judges the new text against the current texts and the row. When it refuses,
    // the error appears at the Edit button's top left and the entry keeps its old text.
    if (!CanRenameEntry(Texts(), row, text)) {
        const QPoint p = Placement::ControlTopLeft(btnEdit);
        ErrorDialog(TMsgPos{p.x(), p.y()},
                    MsgFormat(TrD(DomainDialogs, "Item \"%s\" already exists!"), {text}));
        return;
    }
    FItems[static_cast<size_t>(row)].Text = text;
    lbxStringList->item(row)->setText(text);
    SelectRows({row}, row);
}

void TEditHistListDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // With a caller-given position, the dialog is fitted onto the screen again using its frame
    // geometry, which includes the window frame, now that it is shown.
    if (FPlaceOnShow)
        move(Placement::FitOnScreen(pos(), frameGeometry().width(), frameGeometry().height()));
}

bool TEditHistListDialog::Execute(QPoint APos, const QString& Titel, int& AIndex, bool AEdit,
                                  bool ADelete, TListEntries& HList, const QString& Desc) {
    // A negative coordinate means no position, so the dialog is centred on the primary screen's
    // available area instead.
    FPlaceOnShow = APos.x() >= 0 && APos.y() >= 0;
    if (!FPlaceOnShow) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    } else {
        move(Placement::FitOnScreen(APos, width(), height()));
    }
    if (!Titel.isEmpty()) setWindowTitle(Titel);
    lbDesc->setText(Desc);
    // Every call starts from empty lists, so the same dialog can be executed again.
    lbxStringList->clear();
    FItems.clear();
    FDelList.clear();
    // Edit and Remove appear only when the caller allows them; moving entries is always offered.
    btnDelete->setVisible(ADelete);
    btnEdit->setVisible(AEdit);
    for (const TListEntry& e : HList) {
        FItems.push_back(e);
        lbxStringList->addItem(e.Text);
    }
    QString remembered;
    // An in-range AIndex is selected and its text remembered for EditedListIndex; otherwise
    // nothing starts out selected.
    if (AIndex >= 0 && AIndex < static_cast<int>(FItems.size())) {
        SelectRows({AIndex}, AIndex);
        remembered = FItems[static_cast<size_t>(AIndex)].Text;
    }
    // AIndex is also left as passed.
    if (exec() != QDialog::Accepted) {
        // The caller's list keeps every entry and object.
        FItems.clear();
        FDelList.clear();
        return false;
    }
    FDelList.clear(); // lets go of the removed entries' objects
    // The caller's list now holds the entries in their new order with their new texts, and entries
    // removed in the dialog are gone from it.
    HList = std::move(FItems);
    FItems.clear();
    QStringList texts;
    for (const TListEntry& e : HList)
        texts << e.Text;
    AIndex = EditedListIndex(AEdit, lbxStringList->currentRow(), remembered, texts, AIndex);
    return true;
}

bool EditListEntries(QPoint pos, const QString& title, const QString& description, int& index,
                     bool allowEdit, bool allowRemove, TListEntries& list) {
    QWidget* main = Placement::ProgramMainWindow();
    // The main window becomes the parent only when it exists and is visible; otherwise the dialog
    // has no parent.
    TEditHistListDialog dialog(main && main->isVisible() ? main : nullptr);
    return dialog.Execute(pos, title, index, allowEdit, allowRemove, list, description);
}
