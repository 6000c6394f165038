/*
 * Folder chooser dialog: a folder tree on one QFileSystemModel, rooted at "/", the desktop, the
 * documents folder or a default folder, beside an optional file list on a second model. The
 * editable folder field with its history holds the answer. Tree selection runs through
 * TreeCurrentChanged into ShowFolder, which rewrites the field, the free-space label, the OK
 * button and the file list root. Typing in the field runs the other way: FieldEdited re-roots and
 * selects in the tree while FUpdatingField stops ShowFolder from overwriting the typed text.
 * Execute prepares and runs the dialog, and done() checks the folder, records it and saves the
 * layout. FolderChooserDialog keeps one shared instance.
 */
#include "common/ShellDirDlg.h"

#include "common/HListBox.h"
#include "common/MsgDialogs.h"
#include "common/SelectDlg.h"
#include "common/WidgetPrompt.h"
#include "foundation/AppPaths.h"
#include "foundation/Gettext.h"
#include "foundation/IniFileUtils.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Returns the cleaned desktop path when it names an existing folder. An empty or missing location
// falls back to the home folder.
QString DesktopFolder() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return QFileInfo(desktop).isDir() ? QDir::cleanPath(desktop) : QDir::homePath();
}

QString DocumentsFolder() {
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(docs).isDir() ? QDir::cleanPath(docs) : QDir::homePath();
}

// Strict containment: appending '/' keeps "/home/ab" from counting as inside "/home/a", and the
// folder itself is never inside itself. "/" needs its own case because "/" + '/' would give "//".
// For example, ("/home/a/b", "/home/a") is true and ("/", "/") is false.
bool IsInside(const QString& path, const QString& folder) {
    if (folder == QStringLiteral("/")) return path.startsWith(u'/') && path != folder;
    return path.startsWith(folder + u'/');
}

// Checkable, auto-raised button with text under the icon, used for the exclusive group of root
// buttons.
QToolButton* RootButton(QWidget* parent, const QString& name, const QString& text,
                        QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setMinimumWidth(72);
    return b;
}

// Icon-only button whose meaning is given only by its tooltip.
QToolButton* SmallButton(QWidget* parent, const QString& name, const QString& hint,
                         QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setIcon(parent->style()->standardIcon(icon));
    return b;
}

} // namespace

TShellDirDialog::TShellDirDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ShellDirDialog"));
    setWindowTitle(TrD(DomainDialogs, "Select directory"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(true);

    // The tree model lists folders and is re-rooted by SetRootPath, while the file model follows
    // the current folder, so moving either root never disturbs the other. Both models are
    // read-only, so the views cannot rename or drop items.
    FTreeModel = new QFileSystemModel(this);
    FTreeModel->setReadOnly(true);
    FTreeModel->setResolveSymlinks(false);
    FFileModel = new QFileSystemModel(this);
    FFileModel->setReadOnly(true);
    FFileModel->setResolveSymlinks(false);
    // Needs both models to exist already; Execute calls it again once FHidden is known for that
    // call.
    ApplyFilters();

    auto* outer = new QVBoxLayout(this);
    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setChildrenCollapsible(false);
    outer->addWidget(Splitter, 1);

    auto* left = new QWidget(Splitter);
    auto* leftLayout = new QHBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* rootColumn = new QVBoxLayout;
    leftLayout->addLayout(rootColumn);
    spbDesktop = RootButton(left, QStringLiteral("spbDesktop"), TrD(DomainDialogs, "Desktop"),
                            QStyle::SP_DesktopIcon);
    spbMyFiles = RootButton(left, QStringLiteral("spbMyFiles"), TrD(DomainDialogs, "Documents"),
                            QStyle::SP_DirHomeIcon);
    spbComputer = RootButton(left, QStringLiteral("spbComputer"), TrD(DomainDialogs, "Computer"),
                             QStyle::SP_ComputerIcon);
    spbNetwork = RootButton(left, QStringLiteral("spbNetwork"), TrD(DomainDialogs, "Network"),
                            QStyle::SP_DriveNetIcon);
    // There is no browsable network neighbourhood to show here.
    spbNetwork->setVisible(false);
    // Only one root button can be checked at a time; SetRootPath sets their checked states itself
    // with signals blocked.
    auto* roots = new QButtonGroup(this);
    roots->setExclusive(true);
    for (QToolButton* b : {spbDesktop, spbMyFiles, spbComputer, spbNetwork}) {
        roots->addButton(b);
        rootColumn->addWidget(b);
    }
    rootColumn->addStretch(1);
    // Matches the SetRoot(TShellRoot::Computer) at the end of the constructor.
    spbComputer->setChecked(true);
    // Uses clicked, not toggled, so the setChecked calls in SetRootPath never re-root the tree.
    connect(spbDesktop, &QToolButton::clicked, this, [this] { SetRoot(TShellRoot::Desktop); });
    connect(spbMyFiles, &QToolButton::clicked, this, [this] { SetRoot(TShellRoot::Documents); });
    connect(spbComputer, &QToolButton::clicked, this, [this] { SetRoot(TShellRoot::Computer); });

    ShellTreeView = new QTreeView(left);
    ShellTreeView->setObjectName(QStringLiteral("ShellTreeView"));
    ShellTreeView->setModel(FTreeModel);
    // Leaves only the name column; the size, type and date columns of the model are hidden.
    for (int c = 1; c < FTreeModel->columnCount(); ++c)
        ShellTreeView->hideColumn(c);
    ShellTreeView->setHeaderHidden(true);
    ShellTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    leftLayout->addWidget(ShellTreeView, 1);
    // Every change of the tree's current item, whether by mouse or by SelectInTree, reaches
    // ShowFolder through this connection.
    connect(ShellTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { TreeCurrentChanged(); });

    pmTree = new QMenu(this);
    pmTree->addAction(TrD(DomainDialogs, "Create folder"), this, [this] { CreateNewFolder(); });
    pmTree->addAction(TrD(DomainDialogs, "Delete folder"), this,
                      [this] { DeleteSelectedFolder(); });
    pmTree->addAction(TrD(DomainDialogs, "Update"), this, [this] { RefreshTree(); });
    pmTree->addSeparator();
    // Has no slot; choosing it only closes the menu.
    pmTree->addAction(TrD(DomainDialogs, "Cancel"));
    connect(ShellTreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        const QModelIndex index = ShellTreeView->indexAt(p);
        // The commands act on the current item or on CurrentFolder, so a right click first makes
        // the item under the pointer current. A click on empty space keeps the old current item.
        if (index.isValid()) ShellTreeView->setCurrentIndex(index);
        pmTree->popup(ShellTreeView->viewport()->mapToGlobal(p));
    });

    // A tree view used as a flat list: no root decoration and no expanding. It stays hidden until
    // SetShowFiles(true).
    ShellListView = new QTreeView(Splitter);
    ShellListView->setObjectName(QStringLiteral("ShellListView"));
    ShellListView->setModel(FFileModel);
    ShellListView->setRootIsDecorated(false);
    ShellListView->setItemsExpandable(false);
    ShellListView->setSortingEnabled(true);
    ShellListView->sortByColumn(0, Qt::AscendingOrder);
    ShellListView->setVisible(false);
    // The name takes the list's width; size, type and date keep only a sliver.
    QHeaderView* header = ShellListView->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    // Fixed pixel widths for columns 1 to 3. The same block is repeated when SetShowFiles hides
    // the list.
    const int slivers[] = {12, 15, 17};
    for (int c = 1; c <= 3; ++c) {
        header->setSectionResizeMode(c, QHeaderView::Fixed);
        header->resizeSection(c, slivers[c - 1]);
    }
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 1);

    auto* bottom = new QHBoxLayout;
    outer->addLayout(bottom);
    auto* dirLabel = new QLabel(TrD(DomainDialogs, "Directory:"), this);
    bottom->addWidget(dirLabel);
    cbxSelectedDir = new THistoryCombo(this);
    cbxSelectedDir->setObjectName(QStringLiteral("cbxSelectedDir"));
    cbxSelectedDir->setToolTip(TrD(DomainDialogs, "Directory"));
    // FolderHistoryMax bounds both the rows shown in the drop-down and the entries kept.
    cbxSelectedDir->setMaxVisibleItems(FolderHistoryMax);
    cbxSelectedDir->SetAutoUpdate(false);
    cbxSelectedDir->HistoryList().SetCaseSensitive(true);
    cbxSelectedDir->SetMaxItems(FolderHistoryMax);
    cbxSelectedDir->setMinimumContentsLength(30);
    cbxSelectedDir->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    dirLabel->setBuddy(cbxSelectedDir);
    bottom->addWidget(cbxSelectedDir, 1);
    // textEdited fires only on user typing, not on setEditText, so ShowFolder writing the field
    // never loops back into FieldEdited.
    connect(cbxSelectedDir->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& t) { FieldEdited(t); });
    // Picking a history entry positions the tree at that folder.
    connect(cbxSelectedDir, &QComboBox::activated, this,
            [this](int index) { PositionAt(cbxSelectedDir->itemText(index)); });

    cbxFiles = new QCheckBox(TrD(DomainDialogs, "Show files"), this);
    cbxFiles->setObjectName(QStringLiteral("cbxFiles"));
    bottom->addWidget(cbxFiles);
    // LoadSettings restores this box with its signals blocked; Execute then calls SetShowFiles
    // itself.
    connect(cbxFiles, &QCheckBox::toggled, this, [this](bool on) { SetShowFiles(on); });
    spbHome = SmallButton(this, QStringLiteral("spbHome"),
                          TrD(DomainDialogs, "Go to default folder"), QStyle::SP_DirHomeIcon);
    spbUp = SmallButton(this, QStringLiteral("spbUp"), TrD(DomainDialogs, "One folder up"),
                        QStyle::SP_FileDialogToParent);
    spbNew = SmallButton(this, QStringLiteral("spbNew"), TrD(DomainDialogs, "Create new folder"),
                         QStyle::SP_FileDialogNewFolder);
    bottom->addWidget(spbHome);
    bottom->addWidget(spbUp);
    bottom->addWidget(spbNew);
    connect(spbHome, &QToolButton::clicked, this, [this] { GoToDefault(); });
    connect(spbUp, &QToolButton::clicked, this, [this] { OneFolderUp(); });
    connect(spbNew, &QToolButton::clicked, this, [this] { CreateNewFolder(); });

    auto* buttons = new QHBoxLayout;
    outer->addLayout(buttons);
    lbFree = new QLabel(this);
    lbFree->setObjectName(QStringLiteral("lbFree"));
    // The stretch factor lets the free-space label fill the row and pushes OK and Cancel to the
    // right.
    buttons->addWidget(lbFree, 1);
    btnOk = new QPushButton(TrD(DomainDialogs, "OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(TrD(DomainDialogs, "Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    // accept goes through done(), which keeps the dialog open while the field names no existing
    // folder.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The text is in/out: it seeds the input box and is replaced only when the user presses OK,
    // which is also the return value.
    AskText = [this](const QString& title, const QString& label, QString& text) {
        bool ok = false;
        const QString answer =
            QInputDialog::getText(this, title, label, QLineEdit::Normal, text, &ok);
        if (ok) text = answer;
        return ok;
    };
    // Returns ChooseButton's code: the button index, -1 for its cancel button, and 256 added when
    // the option box is ticked.
    AskButton = [](const QString& title, const QString& text, const QStringList& buttons) {
        return ChooseButton(title, text, sdConfirmation, QString(), 0xFF, 0, QString(), buttons);
    };

    // Same width formula as LoadSettings, here without the file list.
    resize(FDirWidth + 120, 420);
    // Roots the tree before LoadSettings, which may resize and move the dialog and restore the
    // file-view box.
    SetRoot(TShellRoot::Computer);
    LoadSettings();
}

TShellDirDialog::~TShellDirDialog() = default;

// AllDirs lists every folder regardless of name filters, and NoDotAndDotDot drops "." and "..".
// The file model shows files only. Hidden and system entries join both models only when FHidden is
// set.
void TShellDirDialog::ApplyFilters() {
    const QDir::Filters extra = FHidden ? QDir::Hidden | QDir::System : QDir::Filters();
    FTreeModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives | extra);
    FFileModel->setFilter(QDir::Files | extra);
}

// Marks the settings as loaded even when nothing is read. With no ini name, no section or no file,
// the constructor's defaults stay. Width example: DirWidth 300 and FileWidth 260 with FileView set
// give 300 + 120 + 260 = 680. A stored Top of 0 counts as "no position", and the dialog is centred
// on the primary screen instead. The local `height` (stored or current height) hides the member
// function below.
void TShellDirDialog::LoadSettings() {
    FSettingsLoaded = true;
    const QString ini = TPromptContext::Current().FolderHistoryIni;
    const QString section = TPromptContext::Current().FolderHistorySection;
    if (ini.isEmpty() || section.isEmpty() || !QFileInfo::exists(ini)) return;
    TFolderChooserSettings s;
    s.Load(TUnicodeIniFile::CreateForRead(ini), section);
    cbxSelectedDir->AssignList(s.History);
    if (s.DirWidth > 0) FDirWidth = s.DirWidth;
    if (s.FileWidth > 0) FFileWidth = s.FileWidth;
    const int height = s.Height > 0 ? s.Height : this->height();
    resize(FDirWidth + 120 + (s.FileView ? FFileWidth : 0), height);
    if (s.Top != 0) {
        move(s.Left, s.Top);
    } else if (QScreen* scr = QGuiApplication::primaryScreen()) {
        move(scr->availableGeometry().center() - QPoint(width() / 2, height / 2));
    }
    // Restores the box without calling SetShowFiles; Execute shows the list later when the caller
    // allows it.
    const QSignalBlocker block(cbxFiles);
    cbxFiles->setChecked(s.FileView);
}

// Writes only when the prompt context names both an ini file and a section.
void TShellDirDialog::SaveSettings() {
    const QString ini = TPromptContext::Current().FolderHistoryIni;
    const QString section = TPromptContext::Current().FolderHistorySection;
    if (ini.isEmpty() || section.isEmpty()) return;
    TFolderChooserSettings s;
    s.History = History();
    s.Top = y();
    s.Left = x();
    s.Height = height();
    const QList<int> sizes = Splitter->sizes();
    // A splitter part of width 0 or a missing part falls back to the remembered width. The file
    // width is read from the splitter only while the list is visible.
    s.DirWidth = sizes.value(0) > 0 ? sizes.value(0) : FDirWidth;
    s.FileWidth = ShellListView->isVisible() && sizes.value(1) > 0 ? sizes.value(1) : FFileWidth;
    s.FileView = cbxFiles->isChecked();
    TUnicodeIniFile file = TUnicodeIniFile::CreateForWrite(ini);
    s.Save(file, section);
    // A failed write is reported with the ini file's own error text.
    if (!file.UpdateFile()) ErrorDialog(TMsgText::Raw(QString(), file.LastError()));
}

QStringList TShellDirDialog::History() const {
    return cbxSelectedDir->HistoryList().Strings();
}

// Takes the trimmed field text, normalised by FolderHistoryEntry. This is what OK, the commands
// and Execute's result use, not the tree selection.
QString TShellDirDialog::CurrentFolder() const {
    return FolderHistoryEntry(cbxSelectedDir->currentText().trimmed());
}

// An invalid root index for the computer makes the view start at the filesystem top, so "/" itself
// appears as an item. Other roots show only the children of their folder. The buttons are updated
// with signals blocked: desktop is checked only when the path is the desktop folder, documents for
// any Documents root, so GoToDefault corrects that afterwards.
void TShellDirDialog::SetRootPath(const QString& path, TShellRoot root) {
    FRoot = root;
    FRootPath = path;
    FTreeModel->setRootPath(path);
    // The computer shows "/" itself as the top folder.
    ShellTreeView->setRootIndex(root == TShellRoot::Computer ? QModelIndex()
                                                             : FTreeModel->index(path));
    const QSignalBlocker b1(spbDesktop), b2(spbMyFiles), b3(spbComputer);
    spbDesktop->setChecked(root == TShellRoot::Desktop && path == DesktopFolder());
    spbMyFiles->setChecked(root == TShellRoot::Documents);
    spbComputer->setChecked(root == TShellRoot::Computer);
    // Opens "/" so its subfolders are visible right away.
    if (root == TShellRoot::Computer) ShellTreeView->expand(FTreeModel->index(QStringLiteral("/")));
}

// Network has no tree of its own and falls back to the computer root, so FRoot is never Network.
void TShellDirDialog::SetRoot(TShellRoot root) {
    switch (root) {
    case TShellRoot::Desktop:
        SetRootPath(DesktopFolder(), root);
        break;
    case TShellRoot::Documents:
        SetRootPath(DocumentsFolder(), root);
        break;
    case TShellRoot::Computer:
    case TShellRoot::Network:
        SetRootPath(QStringLiteral("/"), TShellRoot::Computer);
        break;
    }
}

// Does nothing, not even ShowFolder, when the model has no index for the folder.
void TShellDirDialog::SelectInTree(const QString& folder) {
    const QModelIndex index = FTreeModel->index(folder);
    if (!index.isValid()) return;
    ShellTreeView->setCurrentIndex(index);
    ShellTreeView->scrollTo(index);
    ShellTreeView->expand(index);
    // The tree may already have had this folder as its current one.
    ShowFolder(folder);
}

// ResolveStartFolder picks the root and the folder from the given text, the default folder, the
// documents folder and the working directory. An empty target clears the selection and, through
// ShowFolder(""), empties the field and label and disables OK.
void TShellDirDialog::PositionAt(const QString& folder) {
    const TFolderTarget target =
        ResolveStartFolder(folder.trimmed(), FDefaultDir, DocumentsFolder(), QDir::currentPath());
    SetRoot(target.Root);
    if (target.Folder.isEmpty()) {
        ShellTreeView->setCurrentIndex(QModelIndex());
        ShowFolder(QString());
        return;
    }
    SelectInTree(target.Folder);
}

// An invalid current index, as after GoToDefault or PositionAt clear the selection, leaves the
// field as it is.
void TShellDirDialog::TreeCurrentChanged() {
    const QModelIndex index = ShellTreeView->currentIndex();
    if (!index.isValid()) return;
    ShowFolder(FTreeModel->filePath(index));
}

// While FieldEdited navigates, FUpdatingField keeps the user's typed text in the field. OK is
// enabled only for an existing folder.
void TShellDirDialog::ShowFolder(const QString& folder) {
    if (!FUpdatingField) {
        cbxSelectedDir->setEditText(folder);
    }
    lbFree->setText(folder.isEmpty() ? QString() : FreeSpaceText(folder));
    btnOk->setEnabled(!folder.isEmpty() && QFileInfo(folder).isDir());
    // Re-roots the file list only while it is visible; SetShowFiles roots it when the list is
    // shown.
    if (ShellListView->isVisible() && QFileInfo(folder).isDir())
        ShellListView->setRootIndex(FFileModel->setRootPath(folder));
}

// Runs on each keystroke. Typing "/us" is not a folder, so OK goes off and the hint appears. At
// "/usr" the tree switches to the computer root and jumps there, with the field left as typed. An
// empty field only disables OK.
void TShellDirDialog::FieldEdited(const QString& text) {
    const QString folder = FolderHistoryEntry(text.trimmed());
    const bool exists = !folder.isEmpty() && QFileInfo(folder).isDir();
    if (exists) {
        FUpdatingField = true;
        SetRoot(TShellRoot::Computer);
        SelectInTree(folder);
        FUpdatingField = false;
    }
    btnOk->setEnabled(exists);
    // Why OK stays off, and the way on.
    if (!exists && !folder.isEmpty())
        lbFree->setText(TrD(DomainDialogs, "Directory does not exist: \"Create new folder\" "
                                           "creates it."));
}

// A default folder that no longer exists is reported and removed from the history.
void TShellDirDialog::GoToDefault() {
    if (FDefaultDir.isEmpty()) return;
    const QString folder = FolderHistoryEntry(FDefaultDir);
    if (!QFileInfo(folder).isDir()) {
        ErrorDialog(MsgFormat(TrD(DomainDialogs, "Directory not found:\r\n%s!"), {FDefaultDir}));
        cbxSelectedDir->DeleteItem(folder);
        return;
    }
    // The default folder becomes the top of the tree.
    SetRootPath(folder, TShellRoot::Documents);
    // SetRootPath checked the documents button for any Documents root, so this leaves it checked
    // only when the default folder really is the documents folder.
    spbMyFiles->setChecked(folder == DocumentsFolder());
    // The root folder is not an item of its own view, so the selection is cleared and the field is
    // filled directly.
    ShellTreeView->setCurrentIndex(QModelIndex());
    ShowFolder(folder);
}

// When the field does not match the tree's current item, because it was typed or the selection is
// empty, the tree is re-rooted at the computer and the field's folder selected. Under a Documents
// root the parent is kept only while it lies strictly inside the root. With root /d and current
// /d/a/b, /d/a is selected. With current /d/a, the parent /d is the root itself, so the tree
// switches to the computer root. Desktop roots always switch.
void TShellDirDialog::OneFolderUp() {
    const QString current = CurrentFolder();
    const QModelIndex index = ShellTreeView->currentIndex();
    if (current.isEmpty() || !index.isValid() || FTreeModel->filePath(index) != current) {
        // At the top of the tree.
        SetRoot(TShellRoot::Computer);
        if (!current.isEmpty()) SelectInTree(current);
        return;
    }
    if (current == QStringLiteral("/")) return;
    const QString parent = QFileInfo(current).absolutePath();
    if (FRoot == TShellRoot::Documents && IsInside(parent, FRootPath)) {
        SelectInTree(parent);
        return;
    }
    SetRoot(TShellRoot::Computer);
    SelectInTree(parent);
}

// For an existing folder, asks for a subfolder name titled with that folder; a name such as "a/b"
// makes nested folders. For a typed path that does not exist, only absolute paths are accepted.
// mkpath creates every missing level.
void TShellDirDialog::CreateNewFolder() {
    const QString base = CurrentFolder();
    if (base.isEmpty()) return;
    QString path;
    if (QFileInfo(base).isDir()) {
        QString name;
        if (!AskText(base, TrD(DomainDialogs, "New subdirectory:"), name) ||
            name.trimmed().isEmpty())
            return;
        path = QDir::cleanPath(QDir(base).filePath(name.trimmed()));
    } else {
        // A typed folder that does not exist yet is the one to create; the
        // user sees the whole path once more before it is made.
        if (!QDir::isAbsolutePath(base)) return;
        QString typed = QDir::cleanPath(base);
        if (!AskText(TrD(DomainDialogs, "Create new folder"), TrD(DomainDialogs, "New directory:"),
                     typed) ||
            typed.trimmed().isEmpty() || !QDir::isAbsolutePath(typed.trimmed()))
            return;
        path = QDir::cleanPath(typed.trimmed());
    }
    if (!QDir().mkpath(path)) {
        ErrorDialog(MsgFormat(TrD(DomainDialogs, "Could not create directory:\r\n%s!"), {path}));
        return;
    }
    // The new folder would be unreachable under a narrower root it lies outside of, so the tree
    // moves to the computer root first.
    if (FRoot != TShellRoot::Computer && !IsInside(path, FRootPath)) SetRoot(TShellRoot::Computer);
    SelectInTree(path);
}

// Acts on the tree's current item, not the field, and refuses "/". Button 0 deletes for good, 1
// moves to the trash, and a negative answer cancels.
void TShellDirDialog::DeleteSelectedFolder() {
    const QModelIndex index = ShellTreeView->currentIndex();
    if (!index.isValid()) return;
    const QString folder = FTreeModel->filePath(index);
    if (folder.isEmpty() || folder == QStringLiteral("/")) return;
    const int answer =
        AskButton(TrD(DomainDialogs, "Delete directory"),
                  FormatSafe(TrD(DomainDialogs, "Delete \"%s\""), {folder}),
                  {TrD(DomainDialogs, "Definitely"), TrD(DomainDialogs, "To recycle bin")});
    if (answer < 0) return;
    // Moves the selection and field off the folder before it is removed.
    OneFolderUp();
    // Masking with 0xFF drops the 256 that ChooseButton adds for a ticked option box.
    if ((answer & 0xFF) == 1) {
        if (QFile::moveToTrash(folder))
            InfoDialog(MsgFormat(TrD(DomainDialogs, "%s moved to Recycle Bin!"), {folder}));
        else
            ErrorDialog(
                MsgFormat(TrD(DomainDialogs, "Error deleting directory:\r\n%s!"), {folder}));
    } else {
        const TDeleteTreeResult result = DeleteFolderTree(folder);
        if (result.Ok)
            InfoDialog(MsgFormat(TrD(DomainDialogs, "%u directories with %u files deleted!"),
                                 {result.Dirs, result.Files}));
        else
            ErrorDialog(
                MsgFormat(TrD(DomainDialogs, "Error deleting directory:\r\n%s!"), {folder}));
    }
    RefreshTree();
}

// Reselects the field's folder afterwards only if it still exists.
void TShellDirDialog::RefreshTree() {
    const QString current = CurrentFolder();
    // Dropping and setting the root path again makes the model read the folders anew.
    const QString root = FRootPath;
    FTreeModel->setRootPath(QString());
    SetRootPath(root, FRoot);
    if (!current.isEmpty() && QFileInfo(current).isDir()) SelectInTree(current);
}

// Keeps the box in step without re-entering through its toggled signal. isHidden reads the
// widget's own flag, so this also works before the dialog is first shown, as in Execute.
void TShellDirDialog::SetShowFiles(bool show) {
    if (cbxFiles->isChecked() != show) {
        const QSignalBlocker block(cbxFiles);
        cbxFiles->setChecked(show);
    }
    const bool wasShown = !ShellListView->isHidden();
    if (show == wasShown) return;
    const QList<int> sizes = Splitter->sizes();
    if (show) {
        // Remembers the tree width, then widens the window by the list width. For example, 420
        // becomes 680 with FFileWidth 260.
        FDirWidth = sizes.value(0, FDirWidth);
        ShellListView->setVisible(true);
        resize(width() + FFileWidth, height());
        Splitter->setSizes({FDirWidth, FFileWidth});
        const QString folder = CurrentFolder();
        if (QFileInfo(folder).isDir()) ShellListView->setRootIndex(FFileModel->setRootPath(folder));
    } else {
        // Stores the list width for the next show. Shrinking never goes below the minimum size
        // hint.
        FFileWidth = sizes.value(1, FFileWidth);
        ShellListView->setVisible(false);
        // The name takes the list's width; size, type and date keep only a sliver.
        QHeaderView* header = ShellListView->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        const int slivers[] = {12, 15, 17};
        for (int c = 1; c <= 3; ++c) {
            header->setSectionResizeMode(c, QHeaderView::Fixed);
            header->resizeSection(c, slivers[c - 1]);
        }
        resize(std::max(width() - FFileWidth, minimumSizeHint().width()), height());
    }
    // The field may have been edited while the list was toggled, so OK is rechecked against it.
    btnOk->setEnabled(QFileInfo(CurrentFolder()).isDir());
}

// F5 rereads the tree; other keys keep QDialog's handling, such as Esc.
void TShellDirDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5) {
        RefreshTree();
        return;
    }
    QDialog::keyPressEvent(event);
}

// On OK with a field that names no existing folder, returns without closing, so the dialog stays
// open. Settings are saved on both OK and Cancel.
void TShellDirDialog::done(int result) {
    if (result == QDialog::Accepted) {
        const QString folder = CurrentFolder();
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
        cbxSelectedDir->AddItem(folder);
        cbxSelectedDir->setEditText(folder);
    }
    SaveSettings();
    QDialog::done(result);
}

// The shared instance is reused, so the filters are reapplied for this call's `hidden`. PositionAt
// runs before SetShowFiles so that the list roots at the new folder. The result gets a trailing
// delimiter: "/home/u" becomes "/home/u/".
bool TShellDirDialog::Execute(const QString& title, bool hidden, QString& folder,
                              const QString& defaultFolder, bool zipAsFiles, bool showFilesOption) {
    Q_UNUSED(zipAsFiles);
    setWindowTitle(title.isEmpty() ? TrD(DomainDialogs, "Select directory") : title);
    FDefaultDir = defaultFolder;
    FHidden = hidden;
    ApplyFilters();
    spbHome->setVisible(!defaultFolder.isEmpty());
    spbHome->setToolTip(TrD(DomainDialogs, "Default: ") + defaultFolder);
    PositionAt(folder);
    cbxFiles->setVisible(showFilesOption);
    SetShowFiles(showFilesOption && cbxFiles->isChecked());
    if (exec() != QDialog::Accepted) return false;
    folder = IncludeTrailingDelimiter(CurrentFolder());
    return true;
}

// The QPointer goes null if the dialog is deleted, so the next call builds a new one. deleteLater
// at quit removes it while the event loop still runs.
TShellDirDialog* FolderChooserDialog() {
    static QPointer<TShellDirDialog> dialog;
    if (!dialog) {
        dialog = new TShellDirDialog;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, dialog.data(),
                         &QObject::deleteLater);
    }
    return dialog;
}

QString ShowFolderChooser(TFileRequest& request, QWidget* parent) {
    TShellDirDialog* dialog = FolderChooserDialog();
    // Passing the current window flags keeps the dialog a separate window after reparenting.
    if (dialog->parentWidget() != parent) dialog->setParent(parent, dialog->windowFlags());
    // Works on a copy, so request.Folder is left unchanged.
    QString folder = request.Folder;
    if (!dialog->Execute(request.Title, request.ShowHidden, folder, request.DefaultFolder, false,
                         request.ShowFilesOption))
        return QString();
    return folder;
}
