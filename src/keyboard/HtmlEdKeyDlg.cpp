/*
 * Provides the dialog that edits a keyboard layout and a read-only overview of it. TKeyboardDialog
 * works on a copy `ks` of the layout given to Execute and hands it back only on OK. The category
 * box decides which commands the list shows; each row stores the index of its stroke in `ks`, and
 * choosing a row loads that stroke's combination into the capture field. Change code and Delete
 * code write the captured combination back through KeyLayout::AssignKey and rebuild the list. Load
 * and Save exchange the whole working copy with a .key file, and TShowKeyCodes lists every stroke
 * that has a key, sorted by key text.
 */
#include "keyboard/HtmlEdKeyDlg.h"

#include "common/MsgDialogs.h"
#include "common/UserPrompt.h"
#include "common/WidgetPrompt.h"
#include "foundation/Gettext.h"
#include "foundation/SafeFile.h"
#include "keyboard/KeyFile.h"

#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace KeyCodes;

namespace {

// Each row stores its stroke's index in `ks` under this role, not a copy, so edits to `ks` show
// after FillList; the index is checked against ks.size() before use.
constexpr int StrokeRole = Qt::UserRole;

// A stroke with Key 0 has no combination and shows as "(none)".
QString KeyText(const TKeyStroke& s) {
    return s.Key ? CombinationText(s.Key, s.Shift) : Tr("(none)");
}

QStringList LayoutFilters() {
    return {Tr("Keyboard layout") + QStringLiteral(" (*.key)"),
            Tr("all") + QStringLiteral(" (*.*)")};
}

// Rows compare case-insensitively in the column the list is sorted by.
class TOverviewItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Compares in the column the list is sorted by, ignoring case, so "b" sorts before "C" even
    // though a plain comparison puts upper case first; without a tree widget, column 0 is used.
    bool operator<(const QTreeWidgetItem& other) const override {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
    }
};

} // namespace

TKeyboardDialog::TKeyboardDialog(const TQuillCommands& commands,
                                 std::vector<KeyLayout::TActionKey> actions, QString folder,
                                 QWidget* parent)
    : QDialog(parent), FCommands(commands), FActions(std::move(actions)),
      FFolder(std::move(folder)) {
    setObjectName(QStringLiteral("KeyboardDialog"));
    setWindowTitle(Tr("Keyboard layout"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    cbKat = new QComboBox(this);
    cbKat->setObjectName(QStringLiteral("cbKat"));
    auto* categoryLabel = new QLabel(Tr("Category:"), this);
    categoryLabel->setBuddy(cbKat);
    KeyCmdList = new QTreeWidget(this);
    KeyCmdList->setObjectName(QStringLiteral("KeyCmdList"));
    KeyCmdList->setHeaderLabels({Tr("Command"), Tr("Key code")});
    KeyCmdList->setRootIsDecorated(false);
    KeyCmdList->setUniformRowHeights(true);
    KeyCmdList->setSelectionMode(QAbstractItemView::SingleSelection);
    KeyCmdList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    KeyCmdList->header()->setStretchLastSection(false);
    KeyCmdList->header()->resizeSection(1, 140);
    stxCommand = new QLabel(this);
    stxCommand->setObjectName(QStringLiteral("stxCommand"));
    hkKey = new QKeySequenceEdit(this);
    hkKey->setObjectName(QStringLiteral("hkKey"));
    hkKey->setMinimumWidth(141);
    auto* commandLabel = new QLabel(Tr("Command:"), this);
    auto* keyLabel = new QLabel(Tr("Key code:"), this);
    keyLabel->setBuddy(hkKey);

    btnChange = new QPushButton(Tr("Change code"), this);
    btnChange->setObjectName(QStringLiteral("btnChange"));
    btnClear = new QPushButton(Tr("Delete code"), this);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    btnLoad = new QPushButton(Tr("Load"), this);
    btnLoad->setObjectName(QStringLiteral("btnLoad"));
    btnSave = new QPushButton(Tr("Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnAll = new QPushButton(Tr("Overview"), this);
    btnAll->setObjectName(QStringLiteral("btnAll"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(TrD(DomainDialogs, "OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(TrD(DomainDialogs, "Cancel"));

    auto* grid = new QGridLayout;
    grid->addWidget(categoryLabel, 0, 0);
    grid->addWidget(cbKat, 0, 1, 1, 2);
    grid->addWidget(KeyCmdList, 1, 0, 1, 3);
    grid->addWidget(commandLabel, 2, 0);
    grid->addWidget(stxCommand, 2, 1, 1, 2);
    grid->addWidget(keyLabel, 3, 0);
    grid->addWidget(hkKey, 3, 1);
    auto* side = new QVBoxLayout;
    for (QPushButton* b : {btnChange, btnClear, btnLoad, btnSave, btnAll}) {
        // With auto-default off, a side button that has focus does not become the button Enter
        // presses.
        b->setAutoDefault(false);
        side->addWidget(b);
    }
    side->addStretch();
    side->addWidget(buttons);
    auto* outer = new QHBoxLayout(this);
    outer->addLayout(grid, 1);
    outer->addLayout(side);
    setFixedSize(560, 460);

    // activated fires only when the user picks an item, so filling the box in SetWorkingLayout
    // does not refill the list; SelectCategory sets the index itself.
    connect(cbKat, &QComboBox::activated, this, [this](int index) { SelectCategory(index); });
    connect(KeyCmdList, &QTreeWidget::itemSelectionChanged, this, &TKeyboardDialog::RowChosen);
    // A combination is one chord: the field keeps the first.
    connect(hkKey, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& s) {
        // Setting the single chord fires keySequenceChanged again with one chord, and that call
        // ends here.
        if (s.count() > 1) hkKey->setKeySequence(QKeySequence(s[0]));
    });
    connect(btnChange, &QPushButton::clicked, this, &TKeyboardDialog::ChangeCode);
    connect(btnClear, &QPushButton::clicked, this, &TKeyboardDialog::DeleteCode);
    connect(btnLoad, &QPushButton::clicked, this, &TKeyboardDialog::LoadLayout);
    connect(btnSave, &QPushButton::clicked, this, &TKeyboardDialog::SaveLayout);
    connect(btnAll, &QPushButton::clicked, this, &TKeyboardDialog::ShowOverview);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The caller's layout changes only on OK; on Cancel the edits in `ks` are dropped.
bool TKeyboardDialog::Execute(TKeyStrokes& layout) {
    SetWorkingLayout(layout);
    if (exec() != QDialog::Accepted) return false;
    layout = ks;
    return true;
}

void TKeyboardDialog::SetWorkingLayout(const TKeyStrokes& layout) {
    // `ks` is the working copy that every other method reads and changes.
    ks = layout;
    cbKat->clear();
    for (const TCategoryItem& c : FCommands.Categories())
        cbKat->addItem(c.FCategory);
    // With no categories, SelectCategory(0) returns at once and leaves the list as it was.
    SelectCategory(0);
}

void TKeyboardDialog::SelectCategory(int index) {
    if (index < 0 || index >= cbKat->count()) return;
    cbKat->setCurrentIndex(index);
    FillList(0);
}

// `selectIndex` is a row position, not a stroke index; a value out of range falls back to the
// first row.
void TKeyboardDialog::FillList(int selectIndex) {
    const QString category = cbKat->currentText();
    struct TRow {
        QString Name;
        size_t Stroke;
    };
    std::vector<TRow> rows;
    for (size_t i = 0; i < ks.size(); ++i) {
        // A stroke enters the list when its command has a name in the chosen category; the row
        // keeps the stroke's index i.
        const QString name = FCommands.CommandName(ks[i].Command, category);
        if (!name.isEmpty()) rows.push_back({name, i});
    }
    // stable_sort keeps strokes with equal names in `ks` order; for example, the two default Cut
    // strokes stay in their order.
    std::stable_sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) {
        return a.Name.localeAwareCompare(b.Name) < 0;
    });
    // Blocks itemSelectionChanged while the rows are replaced, so RowChosen never runs on a
    // half-built list; SelectRow calls it once at the end.
    const QSignalBlocker block(KeyCmdList);
    KeyCmdList->clear();
    QList<QTreeWidgetItem*> items;
    for (const TRow& r : rows) {
        auto* item = new QTreeWidgetItem(QStringList{r.Name, KeyText(ks[r.Stroke])});
        item->setData(0, StrokeRole, static_cast<qulonglong>(r.Stroke));
        items << item;
    }
    KeyCmdList->addTopLevelItems(items);
    // An empty category clears the label and the capture field, so they do not keep showing the
    // previous command.
    if (items.isEmpty()) {
        stxCommand->clear();
        hkKey->clear();
        return;
    }
    if (selectIndex < 0 || selectIndex >= items.size()) selectIndex = 0;
    SelectRow(selectIndex);
}

void TKeyboardDialog::SelectRow(int row) {
    QTreeWidgetItem* item = KeyCmdList->topLevelItem(row);
    if (!item) return;
    KeyCmdList->setCurrentItem(item);
    KeyCmdList->scrollToItem(item);
    RowChosen();
}

// Returns the row position of the first row whose stroke has `command`, or -1 when no shown row
// has it.
int TKeyboardDialog::RowOf(uint16_t command) const {
    for (int i = 0; i < KeyCmdList->topLevelItemCount(); ++i) {
        const auto stroke = KeyCmdList->topLevelItem(i)->data(0, StrokeRole).toULongLong();
        if (stroke < ks.size() && ks[stroke].Command == command) return i;
    }
    return -1;
}

// `ok` turns false when no row is current or the row's stored index lies outside `ks`; the
// returned 0 must then not be used.
size_t TKeyboardDialog::SelectedStroke(bool& ok) const {
    QTreeWidgetItem* item = KeyCmdList->currentItem();
    ok = item != nullptr;
    if (!ok) return 0;
    const auto stroke = static_cast<size_t>(item->data(0, StrokeRole).toULongLong());
    ok = stroke < ks.size();
    return stroke;
}

void TKeyboardDialog::RowChosen() {
    bool ok = false;
    const size_t stroke = SelectedStroke(ok);
    if (!ok) return;
    stxCommand->setText(KeyCmdList->currentItem()->text(0));
    SetCapture(ks[stroke].Key, ks[stroke].Shift);
    // Focus moves to the capture field, so the next key press records the new combination at once.
    hkKey->setFocus();
}

void TKeyboardDialog::SetCapture(uint16_t key, uint16_t shift) {
    // QtCombination gives 0 for Key 0 or a key it cannot express, and the field is then emptied.
    const int combination = QtCombination(key, shift);
    if (combination)
        hkKey->setKeySequence(QKeySequence(combination));
    else
        hkKey->clear();
}

// Returns the captured chord in the layout's own naming, Qt's text when the key has no layout
// code, and empty when nothing is captured.
QString TKeyboardDialog::CaptureText() const {
    const QKeySequence s = hkKey->keySequence();
    if (s.isEmpty()) return QString();
    uint16_t key = 0, shift = 0;
    if (!FromQtCombination(s[0].toCombined(), key, shift)) return s.toString();
    return CombinationText(key, shift);
}

void TKeyboardDialog::ChangeCode() {
    bool ok = false;
    const size_t stroke = SelectedStroke(ok);
    if (!ok) return;
    uint16_t key = 0, shift = 0;
    const QKeySequence s = hkKey->keySequence();
    // An empty field leaves key and shift at 0, and these are passed on as the stroke's new key;
    // DeleteCode relies on this to clear a stroke.
    if (!s.isEmpty() && !FromQtCombination(s[0].toCombined(), key, shift)) {
        // A key without a code in the layout file cannot be stored.
        ErrorDialog(TMsgPos::CenterMain(), windowTitle(),
                    MsgFormat(Tr("Key code \"%s\" cannot be assigned"), {s.toString()}));
        return;
    }
    const bool changed =
        KeyLayout::AssignKey(ks, stroke, key, shift, [this, key, shift](const TKeyStroke& other) {
            const QPoint mouse = Placement::MousePosition(0);
            return ConfirmDialog(
                TMsgPos{mouse.x(), mouse.y()}, windowTitle(),
                MsgFormat(Tr("Key code \"%s\" is used for command\r\n%s\r\nOverwrite?"),
                          {CombinationText(key, shift), FCommands.CommandName(other.Command)}));
        });
    // When AssignKey reports no change, the list is left as it is.
    if (!changed) return;
    // Rebuilding also refreshes the row of any other stroke AssignKey changed. Names do not
    // change, so the same row position is selected again.
    FillList(KeyCmdList->indexOfTopLevelItem(KeyCmdList->currentItem()));
}

void TKeyboardDialog::DeleteCode() {
    // Deleting means changing to an empty field: ChangeCode then assigns key 0 and shift 0.
    hkKey->clear();
    ChangeCode();
}

// Opens the file request in FFolder with the .key filter; returns empty when the user chose
// nothing, else the first file chosen.
QString TKeyboardDialog::ChooseLayoutFile(TFileRequest::TMode mode, const QString& title) {
    TFileRequest request;
    request.Mode = mode;
    request.Title = title;
    request.Folder = FFolder;
    request.Filters = LayoutFilters();
    request.DefaultExtension = QStringLiteral("key");
    const QStringList chosen = Prompt().ChooseFiles(request);
    return chosen.isEmpty() ? QString() : chosen.first();
}

void TKeyboardDialog::LoadLayout() {
    const QString chosen = ChooseLayoutFile(TFileRequest::Open, Tr("Load keyboard layout"));
    if (chosen.isEmpty()) return;
    TKeyStrokes loaded;
    QString error;
    // A file of the wrong size gets its own message; any other failure shows the file name and the
    // reader's error text. On either failure `ks` is untouched.
    switch (KeyFile::Read(chosen, loaded, &error)) {
    case KeyFile::TReadResult::Read:
        break;
    case KeyFile::TReadResult::WrongSize:
        ErrorDialog(TMsgPos::CenterMain(), windowTitle(),
                    MsgFormat(Tr("\"%s\" is not a valid keyboard layout file."), {chosen}));
        return;
    default:
        ErrorDialog(TMsgPos::CenterMain(), windowTitle(),
                    TMsgText::Raw(QString(), chosen + QStringLiteral("\r\n") + error));
        return;
    }
    // KeyLayout::Complete gets the loaded strokes together with FActions before they replace the
    // working copy; the chosen category stays, and the list starts at its first row.
    KeyLayout::Complete(loaded, FActions);
    ks = std::move(loaded);
    FillList(0);
}

void TKeyboardDialog::SaveLayout() {
    const QString chosen = ChooseLayoutFile(TFileRequest::Save, Tr("Save keyboard layout"));
    if (chosen.isEmpty()) return;
    QString error;
    // The file gets the working copy, including edits not yet accepted with OK.
    if (!KeyFile::Write(chosen, ks, &error))
        ErrorDialog(TMsgPos::CenterMain(), windowTitle(),
                    TMsgText::Raw(QString(), SafeFile::WriteErrorText(chosen, error)));
}

void TKeyboardDialog::ShowOverview() {
    // The overview is modal and shows `ks` as it is when opened.
    TShowKeyCodes overview(FCommands, ks, this);
    overview.exec();
}

// ---------------------------------------------------------------------------

TShowKeyCodes::TShowKeyCodes(const TQuillCommands& commands, const TKeyStrokes& layout,
                             QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ShowKeyCodes"));
    setWindowTitle(Tr("Keyboard layout - Overview"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    FList = new QTreeWidget(this);
    FList->setObjectName(QStringLiteral("lvKeys"));
    FList->setHeaderLabels({Tr("Key code"), Tr("Category"), Tr("Function")});
    FList->setRootIsDecorated(false);
    FList->setUniformRowHeights(true);
    const QString desktopTip = Tr("Common desktops take this key for themselves");
    QList<QTreeWidgetItem*> items;
    for (const TKeyStroke& s : layout) {
        // Strokes without a key are left out; a command unknown to `commands` still shows its key,
        // with empty category and function.
        if (s.Key == 0) continue;
        auto* item = new TOverviewItem;
        item->setText(0, CombinationText(s.Key, s.Shift));
        if (commands.IsCommand(s.Command)) {
            item->setText(1, commands.CategoryName(s.Command));
            item->setText(2, commands.CommandName(s.Command));
        }
        // A combination that DesktopTakes reports gets " *" after its key text and a colour and
        // tool tip on all three columns; the label below explains the star.
        if (DesktopTakes(s.Key, s.Shift)) {
            item->setText(0, item->text(0) + QStringLiteral(" *"));
            for (int c = 0; c < 3; ++c) {
                item->setForeground(c, QColor(0xB0, 0x30, 0x00));
                item->setToolTip(c, desktopTip);
            }
        }
        items << item;
    }
    FList->addTopLevelItems(items);
    // Sorting is turned on after the rows are added and starts by key text. Because the rows are
    // TOverviewItem, clicking another header also sorts that column ignoring case.
    FList->setSortingEnabled(true);
    FList->sortByColumn(0, Qt::AscendingOrder);
    FList->header()->resizeSection(0, 150);
    FList->header()->resizeSection(1, 110);
    auto* note = new QLabel(QStringLiteral("* ") + desktopTip, this);
    note->setObjectName(QStringLiteral("lblDesktopKeys"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(TrD(DomainDialogs, "Close"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->addWidget(FList, 1);
    layoutBox->addWidget(note);
    layoutBox->addWidget(buttons);
    resize(560, 520);
}
