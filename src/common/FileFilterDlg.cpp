/*
 * A dialog that edits a file-dialog filter string as a fixed-size table of description and mask
 * rows. Execute parses the string into FTable, ShowTable mirrors every row into the table widget
 * and highlights FTable's selected row, and ShowSelected copies that row into the two line edits.
 * Buttons and the Enter key change FTable first and then redraw through ShowTable. On OK Execute
 * writes FTable.Rebuild() back into the caller's string. The widget counts rows from 0 and FTable
 * from 1, so each crossing between them adds or subtracts one.
 */
#include "common/FileFilterDlg.h"

#include "foundation/Gettext.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TFileFilterDialog::TFileFilterDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FileFilterDialog"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* outer = new QVBoxLayout(this);

    // The widget gets all MaxRows rows up front, so ShowTable only fills cells and never adds or
    // removes rows.
    FilterListe = new QTableWidget(TFileFilterTable::MaxRows, 2, this);
    FilterListe->setObjectName(QStringLiteral("FilterListe"));
    FilterListe->setHorizontalHeaderLabels(
        {TrD(DomainDialogs, "Description"), TrD(DomainDialogs, "Filter")});
    FilterListe->verticalHeader()->setVisible(false);
    FilterListe->setSelectionBehavior(QAbstractItemView::SelectRows);
    FilterListe->setSelectionMode(QAbstractItemView::SingleSelection);
    FilterListe->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FilterListe->setColumnWidth(0, 160);
    FilterListe->horizontalHeader()->setStretchLastSection(true);
    // Rows are at least 16 px, or the font height plus 4; a 14 px font gives 18 px rows.
    const int rowHeight = std::max(16, fontMetrics().height() + 4);
    FilterListe->verticalHeader()->setDefaultSectionSize(rowHeight);
    // All rows in view, whatever the font.
    FilterListe->setMinimumHeight(FilterListe->horizontalHeader()->sizeHint().height() +
                                  rowHeight * TFileFilterTable::MaxRows +
                                  2 * FilterListe->frameWidth());
    // The scroll bar can stay off because the minimum height above already fits every row.
    FilterListe->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(FilterListe, 1);
    // The signal's 0-based row becomes FTable's 1-based row. It is ignored while ShowTable moves
    // the current cell itself, which would otherwise call SelectRow, which calls ShowTable again.
    connect(FilterListe, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!FShowing) SelectRow(row + 1);
    });

    auto* form = new QFormLayout;
    outer->addLayout(form);
    FilterNameEdit = new QLineEdit(this);
    FilterNameEdit->setObjectName(QStringLiteral("FilterNameEdit"));
    FilterEdit = new QLineEdit(this);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    form->addRow(TrD(DomainDialogs, "Description:"), FilterNameEdit);
    form->addRow(TrD(DomainDialogs, "Filter:"), FilterEdit);
    // Filtering both edits lets eventFilter take Enter, Up and Down before the line edits and the
    // dialog's default button see them.
    FilterNameEdit->installEventFilter(this);
    FilterEdit->installEventFilter(this);

    auto* buttons = new QHBoxLayout;
    outer->addLayout(buttons);
    // The button is created through a reference, so the member pointer is set, and buttons line up
    // left to right in call order.
    auto makeButton = [this, buttons](QToolButton*& b, QStyle::StandardPixmap icon,
                                      const QString& hint) {
        b = new QToolButton(this);
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(hint);
        buttons->addWidget(b);
    };
    makeButton(UpBtn, QStyle::SP_ArrowUp, TrD(DomainDialogs, "Move one line up"));
    makeButton(DownBtn, QStyle::SP_ArrowDown, TrD(DomainDialogs, "Move one line down"));
    makeButton(DeleteBtn, QStyle::SP_DialogDiscardButton, TrD(DomainDialogs, "Remove from list"));
    makeButton(InsertBtn, QStyle::SP_FileDialogNewFolder, TrD(DomainDialogs, "Add to list"));
    makeButton(ReplBtn, QStyle::SP_BrowserReload, TrD(DomainDialogs, "Replace in list"));
    buttons->addStretch(1);
    btnOk = new QPushButton(TrD(DomainDialogs, "OK"), this);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(TrD(DomainDialogs, "Cancel"), this);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Every tool button changes FTable and then redraws the whole table, which also re-highlights
    // whatever row FTable now has selected.
    connect(UpBtn, &QToolButton::clicked, this, [this] {
        FTable.MoveUp();
        ShowTable();
    });
    connect(DownBtn, &QToolButton::clicked, this, [this] {
        FTable.MoveDown();
        ShowTable();
    });
    connect(DeleteBtn, &QToolButton::clicked, this, [this] {
        FTable.Remove();
        ShowTable();
    });
    // Add and Replace take whatever is currently typed in the two line edits.
    connect(InsertBtn, &QToolButton::clicked, this, [this] {
        FTable.Add(FilterNameEdit->text(), FilterEdit->text());
        ShowTable();
    });
    connect(ReplBtn, &QToolButton::clicked, this, [this] {
        FTable.Replace(FilterNameEdit->text(), FilterEdit->text());
        ShowTable();
    });
    resize(394, 290);
}

// All MaxRows rows are rewritten, not only the used ones, so a row emptied by a move or removal is
// overwritten too. Cell items are created lazily on the first pass.
void TFileFilterDialog::ShowTable() {
    FShowing = true;
    for (int r = 1; r <= TFileFilterTable::MaxRows; ++r) {
        const TFileFilterTable::TRow& row = FTable.Row(r);
        const QString texts[] = {row.Description, row.Mask};
        for (int c = 0; c < 2; ++c) {
            QTableWidgetItem* item = FilterListe->item(r - 1, c);
            if (!item) {
                item = new QTableWidgetItem;
                FilterListe->setItem(r - 1, c, item);
            }
            item->setText(texts[c]);
        }
    }
    // FTable's 1-based selection becomes the widget's 0-based row.
    FilterListe->setCurrentCell(FTable.Selected() - 1, 0);
    FilterListe->selectRow(FTable.Selected() - 1);
    FShowing = false;
}

void TFileFilterDialog::ShowSelected() {
    const TFileFilterTable::TRow& row = FTable.Row(FTable.Selected());
    FilterNameEdit->setText(row.Description);
    FilterEdit->setText(row.Mask);
}

// The table is redrawn even when Select refuses the row, so a highlight that a click has already
// moved springs back to FTable's selection.
void TFileFilterDialog::SelectRow(int row) {
    if (FTable.Select(row)) ShowSelected();
    // A row past the used ones keeps the selection where it was.
    ShowTable();
}

// Returning true swallows the key. Without that, Enter in either edit would also trigger the
// default OK button and close the dialog.
bool TFileFilterDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == FilterNameEdit) {
        if (enter) {
            FilterEdit->setFocus();
            return true;
        }
        // Up and Down stay within 1 to LineCount. With row 3 of 3 selected, Down is not consumed
        // and passes on to the base class.
        if (key == Qt::Key_Down && FTable.Selected() < FTable.LineCount()) {
            SelectRow(FTable.Selected() + 1);
            return true;
        }
        if (key == Qt::Key_Up && FTable.Selected() > 1) {
            SelectRow(FTable.Selected() - 1);
            return true;
        }
    } else if (watched == FilterEdit && enter) {
        // Enter in the mask hands both texts to FTable, redraws, and sends focus back to the
        // description for the next entry.
        FTable.EnterInMask(FilterNameEdit->text(), FilterEdit->text());
        ShowTable();
        FilterNameEdit->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Both edits are cleared first, so text typed during an earlier run of the same dialog does not
// carry over.
bool TFileFilterDialog::Execute(const QString& Title, QString& filter) {
    setWindowTitle(Title.isEmpty() ? TrD(DomainDialogs, "File filter dialog") : Title);
    FilterNameEdit->clear();
    FilterEdit->clear();
    FTable.Parse(filter);
    ShowTable();
    // The edits are filled only when the parsed string produced at least one row.
    if (FTable.LineCount() > 0) ShowSelected();
    if (exec() != QDialog::Accepted) return false;
    // The caller's string is touched only on OK, and then it is fully replaced by the rebuilt
    // table.
    filter = FTable.Rebuild();
    return true;
}
