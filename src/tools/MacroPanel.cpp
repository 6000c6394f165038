/*
 * Shows the text macros as a list with a preview of the selected one, and drives them through
 * actions built from one table. The constructor creates the actions before the controls, because
 * the tool bar and the small arrow buttons take their actions from FActions. Each action handler
 * first ends editing and then hands the work to FList. The list is redrawn only when FList reports
 * a change. The host supplies the active buffer, the name prompt and the editor focus. The
 * checkable edit action unlocks the preview, and unchecking it writes the preview text into the
 * selected macro.
 */
#include "tools/MacroPanel.h"

#include "common/LazyIcon.h"
#include "common/MsgDialogs.h"
#include "foundation/Gettext.h"
#include "keyboard/ShKeyCodes.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One row per action. Name is both the action's object name and its key in FActions, Caption and
// Hint are translated when the action is made, and Tag is stored as the action's data so key
// layouts can find it.
struct TMacroAction {
    const char* Name;
    const char* Caption;
    const char* Hint;
    QStyle::StandardPixmap Icon;
    uint16_t Tag; // command number of the keyboard layout
    // Key 0 means no default shortcut; ApplyKeyStrokes then clears the shortcut.
    uint16_t Key = 0;
    uint16_t Shift = 0;
};

using namespace KeyCodes;

// The first six are the tool bar under the list, in this order.
const TMacroAction MacroActions[] = {
    {"ActionMacroNew", N_("&New text macro"), N_("Save selected text as macro"),
     QStyle::SP_FileDialogNewFolder, 3010, 'M', ssCtrl | ssAlt},
    {"ActionMacroReplace", N_("&Replace text macro with selection"),
     N_("Replace text macro with selection"), QStyle::SP_BrowserReload, 3016},
    {"ActionMacroInsert", N_("&Insert text macro"), N_("Insert text macro to document"),
     QStyle::SP_DialogApplyButton, 3012, 'M', ssShift | ssCtrl},
    {"ActionMacroRename", N_("&Rename text macro"), N_("Rename text macro"),
     QStyle::SP_FileDialogDetailedView, 3015},
    {"ActionMacroDelete", N_("&Delete text macro"), N_("Delete text macro"), QStyle::SP_TrashIcon,
     3011},
    {"ActionMacroEdit", N_("&Edit text macro"), N_("Enable text macro editing"),
     QStyle::SP_FileDialogContentsView, 3017},
    {"ActionMacroUp", N_("Move text macro &up"), N_("Move text macro up in list"),
     QStyle::SP_ArrowUp, 3013},
    {"ActionMacroDown", N_("Move text macro &down"), N_("Move text macro down in list"),
     QStyle::SP_ArrowDown, 3014},
};

} // namespace

// ShowList must come last: it fills lbMacros from FList and sets the preview, so the controls must
// already exist.
TMacroPanel::TMacroPanel(TMacroHost& host, QWidget* parent) : QWidget(parent), FHost(host) {
    setObjectName(QStringLiteral("tsMacros"));
    CreateActions();
    CreateControls();
    ShowList();
}

void TMacroPanel::CreateActions() {
    for (const TMacroAction& d : MacroActions) {
        auto* a = new QAction(LazyIcon::Standard(d.Icon, this), Tr(d.Caption), this);
        a->setObjectName(QLatin1String(d.Name));
        a->setToolTip(Tr(d.Hint));
        a->setStatusTip(Tr(d.Hint));
        a->setProperty("category", QStringLiteral(N_("Macros")));
        a->setData(d.Tag);
        FActions.insert(QLatin1String(d.Name), a);
    }
    // Connects the triggered signal of the action named by a table Name to a member handler; the
    // names here must match the table.
    auto on = [this](const char* name, void (TMacroPanel::*handler)()) {
        connect(FActions.value(QLatin1String(name)), &QAction::triggered, this, handler);
    };
    on("ActionMacroNew", &TMacroPanel::NewMacro);
    on("ActionMacroReplace", &TMacroPanel::ReplaceMacro);
    on("ActionMacroInsert", &TMacroPanel::InsertMacro);
    on("ActionMacroRename", &TMacroPanel::RenameMacro);
    on("ActionMacroDelete", &TMacroPanel::DeleteMacro);
    on("ActionMacroUp", &TMacroPanel::MoveUp);
    on("ActionMacroDown", &TMacroPanel::MoveDown);
    // Edit uses toggled rather than triggered, so the setChecked(false) in EndEditing also runs
    // EditToggled and saves the preview text.
    QAction* edit = FActions.value(QStringLiteral("ActionMacroEdit"));
    edit->setCheckable(true);
    connect(edit, &QAction::toggled, this, &TMacroPanel::EditToggled);
}

// One entry per table row, in table order, with Key and Shift 0 for rows without a default.
std::vector<KeyLayout::TActionKey> TMacroPanel::DefaultKeys() {
    std::vector<KeyLayout::TActionKey> keys;
    for (const TMacroAction& d : MacroActions)
        keys.push_back({d.Tag, d.Key, d.Shift});
    return keys;
}

void TMacroPanel::ApplyKeyStrokes(const TKeyStrokes& layout) {
    for (QAction* a : std::as_const(FActions)) {
        // The tag comes back from the action's data. A layout without an entry for it, or with Key
        // 0, clears the shortcut, so a layout can remove a default.
        const TKeyStroke* s = KeyLayout::Find(layout, static_cast<uint16_t>(a->data().toInt()));
        a->setShortcut(s && s->Key ? QKeySequence(QtCombination(s->Key, s->Shift))
                                   : QKeySequence());
    }
}

void TMacroPanel::CreateControls() {
    FSplit = new QSplitter(Qt::Horizontal, this);
    FSplit->setObjectName(QStringLiteral("MacroSplit"));
    // Neither side can be collapsed to nothing by dragging the splitter.
    FSplit->setChildrenCollapsible(false);

    auto* left = new QWidget(FSplit);
    auto* listLabel = new QLabel(Tr("Macros:"), left);
    btnMacUp = new QToolButton(left);
    btnMacUp->setObjectName(QStringLiteral("btnMacUp"));
    btnMacUp->setDefaultAction(FActions.value(QStringLiteral("ActionMacroUp")));
    btnMacUp->setToolTip(Tr("Move macro up "));
    btnMacDown = new QToolButton(left);
    btnMacDown->setObjectName(QStringLiteral("btnMacDown"));
    btnMacDown->setDefaultAction(FActions.value(QStringLiteral("ActionMacroDown")));
    for (QToolButton* b : {btnMacUp, btnMacDown}) {
        b->setAutoRaise(true);
        b->setIconSize(QSize(12, 12));
    }
    lbMacros = new QListWidget(left);
    lbMacros->setObjectName(QStringLiteral("lbMacros"));
    lbMacros->setSelectionMode(QAbstractItemView::SingleSelection);
    lbMacros->setProperty("notr", true);
    listLabel->setBuddy(lbMacros);
    FToolBar = new QToolBar(left);
    FToolBar->setObjectName(QStringLiteral("tbMacros"));
    FToolBar->setIconSize(QSize(16, 16));
    // The first six rows are New, Replace, Insert, Rename, Delete and Edit; Up and Down sit on the
    // two small buttons beside the label instead.
    for (int i = 0; i < 6; ++i)
        FToolBar->addAction(FActions.value(QLatin1String(MacroActions[i].Name)));
    if (auto* editButton = qobject_cast<QToolButton*>(
            FToolBar->widgetForAction(FActions.value(QStringLiteral("ActionMacroEdit")))))
        editButton->setObjectName(QStringLiteral("tbEditMacro"));

    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->addWidget(listLabel, 1);
    head->addWidget(btnMacUp);
    head->addWidget(btnMacDown);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(2, 2, 2, 2);
    leftLayout->setSpacing(2);
    leftLayout->addLayout(head);
    leftLayout->addWidget(lbMacros, 1);
    leftLayout->addWidget(FToolBar);

    auto* right = new QWidget(FSplit);
    auto* previewLabel = new QLabel(Tr("Preview:"), right);
    memPreview = new QPlainTextEdit(right);
    memPreview->setObjectName(QStringLiteral("memPreview"));
    memPreview->setReadOnly(true);
    memPreview->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Watched by eventFilter so that losing focus ends editing.
    memPreview->installEventFilter(this);
    previewLabel->setBuddy(memPreview);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(2, 2, 2, 2);
    rightLayout->setSpacing(2);
    rightLayout->addWidget(previewLabel);
    rightLayout->addWidget(memPreview, 1);

    FSplit->addWidget(left);
    FSplit->addWidget(right);
    FSplit->setStretchFactor(1, 1);
    // Keeps room for the six tool bar buttons.
    left->setMinimumWidth(MinimumListWidth());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FSplit);

    // FShowing blocks the row changes that ShowList's clear, addItem and setCurrentRow emit;
    // without it FList.Select would follow those passing rows. Row -1 comes from an empty list.
    // Editing ends before Select, so edited text goes into the macro that was selected when it was
    // typed.
    connect(lbMacros, &QListWidget::currentRowChanged, this, [this](int row) {
        if (FShowing || row < 0) return;
        EndEditing();
        FList.Select(row);
        ShowMacroPreview();
    });
    connect(lbMacros, &QListWidget::itemDoubleClicked, this, [this] { InsertMacro(); });
}

int TMacroPanel::MinimumListWidth() const {
    // Width of one tool bar button: icon width, two item margins and 8, or 24 before the tool bar
    // exists. With a 16 icon and 1-pixel margins each button is 26, so the list needs 6 * 26 + 6 =
    // 162.
    const int button = FToolBar ? FToolBar->iconSize().width() +
                                      2 * style()->pixelMetric(QStyle::PM_ToolBarItemMargin) + 8
                                : 24;
    return 6 * button + 6;
}

int TMacroPanel::ListWidth() const {
    return FSplit->sizes().value(0);
}

void TMacroPanel::SetListWidth(int width) {
    // The list never gets less than the minimum, and the preview gets the rest but at least 100.
    // Width 50 in a 600 wide splitter with minimum 162 gives {162, 438}.
    const int list = std::max(width, MinimumListWidth());
    FSplit->setSizes({list, std::max(100, FSplit->width() - list)});
}

void TMacroPanel::SetPreviewFont(const QFont& font) {
    memPreview->setFont(font);
}

void TMacroPanel::SetMacros(const QList<Macros::TMacro>& macros) {
    // Ending editing first returns the preview to read-only. The text it saves goes into the list
    // that is about to be replaced.
    EndEditing();
    FList = Macros::TMacroList(macros);
    ShowList();
}

void TMacroPanel::ShowList() {
    FShowing = true;
    // Rebuilt from scratch each time, then the row FList reports as selected is restored.
    lbMacros->clear();
    for (const Macros::TMacro& m : FList.Items())
        lbMacros->addItem(m.Name);
    lbMacros->setCurrentRow(FList.Selected());
    FShowing = false;
    ShowMacroPreview();
}

void TMacroPanel::ShowMacroPreview() {
    // The stored text is shown through ToEditorText, not as stored.
    memPreview->setPlainText(Macros::ToEditorText(FList.SelectedText()));
}

bool TMacroPanel::Editing() const {
    return FActions.value(QStringLiteral("ActionMacroEdit"))->isChecked();
}

void TMacroPanel::EditToggled(bool on) {
    if (on) {
        memPreview->setReadOnly(false);
        memPreview->setFocus();
        return;
    }
    memPreview->setReadOnly(true);
    // The preview text is handed to SetSelectedText as it reads, with no conversion back in this
    // method.
    FList.SetSelectedText(memPreview->toPlainText());
}

void TMacroPanel::EndEditing() {
    QAction* edit = FActions.value(QStringLiteral("ActionMacroEdit"));
    // Unchecking only when checked means nothing is saved when editing was not on.
    if (edit->isChecked()) edit->setChecked(false);
}

bool TMacroPanel::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the preview ends editing, keeping the text.
    if (watched == memPreview && event->type() == QEvent::FocusOut && Editing()) EndEditing();
    // Every event is passed on; none is consumed here.
    return QWidget::eventFilter(watched, event);
}

bool TMacroPanel::AskName(const QString& caption, const QString& label, QString& name,
                          const QStringList& choices) {
    // The panel passes itself to FList's methods, which reach the host's prompt through this.
    return FHost.AskName(caption, label, name, choices);
}

bool TMacroPanel::Confirm(const QString& question) {
    // The question is shown with an empty caption.
    return ConfirmDialog(TMsgText::Raw(QString(), question));
}

void TMacroPanel::ShowSelected() {
    ShowList();
}

void TMacroPanel::NewMacro() {
    EndEditing();
    // Each handler ends editing before FList changes, so pending preview text lands in the macro
    // it was typed for. The list is redrawn only when FList returns true.
    if (FList.New(FHost.ActiveBuffer(), *this)) ShowList();
}

void TMacroPanel::ReplaceMacro() {
    EndEditing();
    if (FList.ReplaceWithSelection(FHost.ActiveBuffer(), *this)) ShowList();
}

void TMacroPanel::InsertMacro() {
    EndEditing();
    TEditorBuffer* doc = FHost.ActiveBuffer();
    // Inserting leaves the list as it is, so on success the editor gets the focus instead of the
    // list being redrawn.
    if (FList.Insert(doc)) FHost.FocusEditor();
}

void TMacroPanel::RenameMacro() {
    EndEditing();
    if (FList.Rename(*this)) ShowList();
}

void TMacroPanel::DeleteMacro() {
    EndEditing();
    if (FList.Delete(*this)) ShowList();
}

void TMacroPanel::MoveUp() {
    EndEditing();
    // Redrawn only when the macro actually moved.
    if (FList.MoveUp()) ShowList();
}

void TMacroPanel::MoveDown() {
    EndEditing();
    if (FList.MoveDown()) ShowList();
}
