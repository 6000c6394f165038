/*
 * Shows a folder tree above a list of the current folder, with a row of buttons in between. Two
 * QFileSystemModel instances share one icon provider that names entries by the document types. The
 * list model is viewed through TFileListFilter, which hides the entries FileBrowserLogic rejects
 * and sorts folders first. SetFolder moves both views to a folder, refreshes the provider's type
 * names from the host and emits FolderChanged when the folder really changed. The THost callbacks
 * supply project data and open files or dialogs, and each callback is checked before use. A file
 * name to select that is not yet loaded is kept in FPendingSelection and tried again whenever rows
 * arrive.
 */
#include "shell/FileBrowser.h"

#include "common/LazyIcon.h"
#include "common/MsgDialogs.h"
#include "foundation/Gettext.h"
#include "shell/FileBrowserLogic.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMutex>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

// The list's entries: folders first, then by the column, each as the file
// system model knows it.
class TFileListFilter final : public QSortFilterProxyModel {
public:
    // FTypes is called on every filter check, so the filter always uses the host's current
    // document type table.
    TFileListFilter(QFileSystemModel* source, std::function<const TEditPropertiesTable&()> types,
                    QObject* parent)
        : QSortFilterProxyModel(parent), FSource(source), FTypes(std::move(types)) {
        setSourceModel(source);
        setDynamicSortFilter(true);
    }

protected:
    // Rows are judged by column 0 of the source model, which gives the entry's name and whether it
    // is a folder.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const QModelIndex index = FSource->index(row, 0, parent);
        return FileBrowserLogic::IsListedEntry(FSource->fileName(index), FSource->isDir(index),
                                               FTypes());
    }

    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        const bool leftDir = FSource->isDir(left);
        const bool rightDir = FSource->isDir(right);
        // Keeps folders first in both directions. Ascending: a left folder is less than a file and
        // sorts first. Descending: the same pair returns false, and a file on the left with a
        // folder on the right returns true. The view reverses the order, so the folder still comes
        // first.
        if (leftDir != rightDir) return (sortOrder() == Qt::AscendingOrder) == leftDir;
        // Column 1 compares sizes and column 3 compares dates, and equal values stay equal. Column
        // 2 compares type names and falls back to file names on a tie, as the name column does.
        switch (left.column()) {
        case 1:
            return FSource->size(left) < FSource->size(right);
        case 3:
            return FSource->lastModified(left) < FSource->lastModified(right);
        case 2: {
            const int byType =
                QString::localeAwareCompare(FSource->type(left), FSource->type(right));
            if (byType != 0) return byType < 0;
            break;
        }
        default:
            break;
        }
        return QString::localeAwareCompare(FSource->fileName(left), FSource->fileName(right)) < 0;
    }

private:
    QFileSystemModel* FSource;
    std::function<const TEditPropertiesTable&()> FTypes;
};

// Icons and type names of the entries without the system's MIME database:
// it matches every file name against hundreds of patterns, compiling a
// regular expression for many of them, which took a third of the program's
// start-up. The files listed are the document types', and their type names
// are the documents' own. The model asks from its gatherer thread: the
// extension lists it sees are a copy taken on the window's thread.
class TDocumentIconProvider final : public QFileIconProvider {
public:
    // Types are visited from ftText down to ftHtml, so a lower-numbered type inserts later and
    // overwrites, and the lowest type that lists an extension keeps it. The table is built without
    // the lock and only the final move happens under it, so the gatherer thread waits only for
    // that move.
    void SetTypes(const TEditPropertiesTable& types) {
        QHash<QString, QString> names;
        for (int t = ftText; t >= ftHtml; --t) // the first type that lists an extension wins
            for (const QString& e :
                 types[static_cast<size_t>(t)].Types.split(u',', Qt::SkipEmptyParts))
                names.insert(e.trimmed(), FileTypeDescription(static_cast<TFileTypes>(t)));
        QMutexLocker lock(&FLock);
        FNames = std::move(names);
    }

    // Folders get the platform's own icon. Every file gets the same generic file icon, so files
    // need no lookup by type.
    QIcon icon(const QFileInfo& info) const override {
        return info.isDir() ? QFileIconProvider::icon(info) : QFileIconProvider::icon(File);
    }

    // An extension that no type lists is described as the text type.
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) return QFileIconProvider::type(info);
        QMutexLocker lock(&FLock);
        return FNames.value(info.suffix().toLower(), FText);
    }

private:
    mutable QMutex FLock;
    QHash<QString, QString> FNames; // extension -> type name
    const QString FText = FileTypeDescription(ftText);
};

TFileBrowser::TFileBrowser(THost host, QWidget* parent) : QWidget(parent), FHost(std::move(host)) {
    setObjectName(QStringLiteral("FileBrowser"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Vertical, this);

    // The provider belongs to this widget and the models only use it, so its types are set before
    // either model starts gathering.
    FIcons = std::make_unique<TDocumentIconProvider>();
    if (FHost.Types) FIcons->SetTypes(FHost.Types());
    FTreeModel = new QFileSystemModel(this);
    FTreeModel->setIconProvider(FIcons.get());
    FTreeModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    FTreeModel->setResolveSymlinks(false);
    FTreeModel->setRootPath(QStringLiteral("/"));
    FTree = new QTreeView(split);
    FTree->setObjectName(QStringLiteral("tvFolders"));
    FTree->setModel(FTreeModel);
    // Columns from 1 on (size, type and date) are hidden, so the tree shows folder names only.
    for (int column = 1; column < FTreeModel->columnCount(); ++column)
        FTree->hideColumn(column);
    FTree->setHeaderHidden(true);
    FTree->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* middle = new QWidget(split);
    auto* middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    middleLayout->setSpacing(2);
    FPath = new QLabel(middle);
    FPath->setObjectName(QStringLiteral("lblPath"));
    middleLayout->addWidget(FPath);
    auto* buttons = new QHBoxLayout;
    // Each button gets an object name, a standard icon loaded when first needed, a translated
    // tooltip and a click connection to one of the browser's slots.
    auto button = [this, middle, buttons](const char* name, QStyle::StandardPixmap icon,
                                          const char* hint, void (TFileBrowser::*slot)()) {
        auto* b = new QToolButton(middle);
        b->setObjectName(QLatin1String(name));
        b->setIcon(LazyIcon::Standard(icon, this));
        b->setToolTip(Tr(hint));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button("btnHome", QStyle::SP_DirHomeIcon, N_("Goto project folder"), &TFileBrowser::GoHome);
    button("btnFolderUp", QStyle::SP_FileDialogToParent, N_("Go one folder up"),
           &TFileBrowser::GoUp);
    button("spbNew", QStyle::SP_FileDialogNewFolder, N_("New subdirectory"),
           &TFileBrowser::NewFolder);
    button("btnOpenFile", QStyle::SP_DialogOpenButton, N_("Open file"),
           &TFileBrowser::OpenSelected);
    button("btnDelFile", QStyle::SP_TrashIcon, N_("Delete file"), &TFileBrowser::DeleteSelected);
    buttons->addStretch();
    middleLayout->addLayout(buttons);

    FListModel = new QFileSystemModel(this);
    FListModel->setIconProvider(FIcons.get());
    FListModel->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::AllDirs);
    // Links are shown and handled as links.
    FListModel->setResolveSymlinks(false);
    // Renaming happens in place through the model, started by the edit key or by clicking an entry
    // that is already selected.
    FListModel->setReadOnly(false); // renaming in place
    FFilter = new TFileListFilter(FListModel, FHost.Types, this);
    FList = new QTreeView(middle);
    FList->setObjectName(QStringLiteral("lvFiles"));
    FList->setModel(FFilter);
    FList->setRootIsDecorated(false);
    FList->setItemsExpandable(false);
    FList->setUniformRowHeights(true);
    FList->setSortingEnabled(true);
    FList->sortByColumn(0, Qt::AscendingOrder);
    FList->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    FList->setContextMenuPolicy(Qt::CustomContextMenu);
    FList->header()->setStretchLastSection(false);
    FList->header()->setSectionResizeMode(QHeaderView::Interactive);
    middleLayout->addWidget(FList, 1);
    split->addWidget(FTree);
    split->addWidget(middle);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    layout->addWidget(split);

    // SetFolder moves the tree's current index itself, which fires this signal again. The
    // SameFolder check stops that from calling SetFolder a second time.
    connect(FTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                const QString folder = FTreeModel->filePath(current);
                if (!folder.isEmpty() && !FileBrowserLogic::SameFolder(folder, FFolder))
                    SetFolder(folder);
            });
    connect(FList, &QTreeView::doubleClicked, this, [this] { OpenSelected(); });
    connect(FList, &QWidget::customContextMenuRequested, this, &TFileBrowser::ListContextMenu);
    connect(FTree, &QWidget::customContextMenuRequested, this, &TFileBrowser::TreeContextMenu);
    // A file to select may arrive after its folder was shown.
    connect(FFilter, &QAbstractItemModel::rowsInserted, this, [this] {
        if (!FPendingSelection.isEmpty() && SelectName(FPendingSelection))
            FPendingSelection.clear();
    });
}

// Members are destroyed before the QWidget base deletes its children. Without these explicit
// deletes, the icon provider would be freed while the models' threads could still call it.
TFileBrowser::~TFileBrowser() {
    // Their gatherer threads ask the icon provider until the models end.
    delete FTreeModel;
    delete FListModel;
}

QString TFileBrowser::Caption() const {
    return Tr("Project: ") + (FHost.ProjectName ? FHost.ProjectName() : QString());
}

// The path is cleaned first, and an empty path or one that is not a folder is ignored. The views
// are reset even when the folder is unchanged, but FolderChanged fires only on a real change.
// Parents are expanded so the tree item is visible. setRootPath returns a source index, which must
// be mapped through the filter before the list can use it.
void TFileBrowser::SetFolder(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    if (clean.isEmpty() || !QFileInfo(clean).isDir()) return;
    const bool changed = clean != FFolder;
    FFolder = clean;
    if (FHost.Types) FIcons->SetTypes(FHost.Types());
    const QModelIndex treeIndex = FTreeModel->index(clean);
    for (QModelIndex p = treeIndex.parent(); p.isValid(); p = p.parent())
        FTree->expand(p);
    FTree->setCurrentIndex(treeIndex);
    FTree->scrollTo(treeIndex, QAbstractItemView::PositionAtTop);
    const QModelIndex root = FListModel->setRootPath(clean);
    FList->setRootIndex(FFilter->mapFromSource(root));
    ShowPath();
    if (changed) emit FolderChanged(FFolder);
}

// Keeps the current folder when it already lies inside the project root, and moves to the root
// only otherwise.
void TFileBrowser::ShowProjectRoot(const QString& root) {
    if (root.isEmpty()) return;
    if (!FFolder.isEmpty() && FileBrowserLogic::IsInside(FFolder, root)) return;
    SetFolder(root);
}

// Only existing files are handled. If the file's row is not loaded yet, its name waits in
// FPendingSelection; a successful selection clears it.
void TFileBrowser::SyncFileBrowser(const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.isFile()) return;
    if (!FileBrowserLogic::SameFolder(FFolder, info.absolutePath())) SetFolder(info.absolutePath());
    FPendingSelection = SelectName(info.fileName()) ? QString() : info.fileName();
}

// Returns the names in column 0 in the order the list shows them, after filtering and sorting.
QStringList TFileBrowser::ListedNames() const {
    QStringList names;
    const QModelIndex root = FList->rootIndex();
    for (int row = 0; row < FFilter->rowCount(root); ++row)
        names << FFilter->index(row, 0, root).data().toString();
    return names;
}

// The current index counts only while it is also selected. It is mapped back to column 0 of the
// source to get the path.
QString TFileBrowser::SelectedPath() const {
    const QModelIndex current = FList->currentIndex();
    if (!current.isValid() || !FList->selectionModel()->isSelected(current)) return QString();
    return FListModel->filePath(FFilter->mapToSource(current.siblingAtColumn(0)));
}

QString TFileBrowser::SelectedName() const {
    return QFileInfo(SelectedPath()).fileName();
}

// The index is invalid when the entry has not been loaded or is filtered out. The parent check
// rejects entries outside the folder the list shows.
bool TFileBrowser::SelectName(const QString& name) {
    const QModelIndex source = FListModel->index(FFolder + u'/' + name);
    const QModelIndex index = FFilter->mapFromSource(source);
    if (!index.isValid() || index.parent() != FList->rootIndex()) return false;
    FList->setCurrentIndex(index);
    FList->scrollTo(index);
    return true;
}

void TFileBrowser::GoHome() {
    if (FHost.ProjectFolder) SetFolder(FHost.ProjectFolder());
}

void TFileBrowser::GoUp() {
    const QString parent = FileBrowserLogic::ParentFolder(FFolder);
    if (!parent.isEmpty()) SetFolder(parent);
}

// Needs the host's AskText callback and a name that is not blank after trimming. A path that
// already exists is reported like a failed mkdir. Focus goes back to the tree in every case where
// a name was given.
void TFileBrowser::NewFolder() {
    QString name;
    if (!FHost.AskText || !FHost.AskText(FFolder, Tr("New subdirectory"), name)) return;
    name = name.trimmed();
    if (name.isEmpty()) return;
    const QString path = FFolder + u'/' + name;
    if (QFileInfo::exists(path) || !QDir().mkdir(path))
        ErrorDialog(Caption(), MsgFormat(Tr("Cannot create directory: %s!"), {path}));
    FTree->setFocus();
}

// With nothing selected, the host's open dialog is shown instead. A selected folder is entered
// rather than opened.
void TFileBrowser::OpenSelected() {
    const QString path = SelectedPath();
    if (path.isEmpty()) {
        if (FHost.OpenDialog) FHost.OpenDialog();
        return;
    }
    const QFileInfo info(path);
    if (info.isDir())
        SetFolder(path);
    else if (FHost.OpenDocument)
        FHost.OpenDocument(path);
}

// The trash is tried first. Deleting for good needs a second confirmation. A link or a plain file
// is removed with QFile::remove, so a linked folder's contents are left alone, and a real folder
// is removed recursively. The view is refreshed even after a failure.
void TFileBrowser::DeleteSelected() {
    const QString path = SelectedPath();
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    if (!ConfirmDialog(Caption(), MsgFormat(Tr("Delete file: %s?"), {info.fileName()}))) return;
    // The trash keeps what was deleted by mistake; a link goes there as a link.
    if (!FileBrowserLogic::MoveToTrash(path)) {
        if (!ConfirmDialog(
                Caption(),
                MsgFormat(Tr("%s\r\ncannot be moved to the trash.\r\nDelete it for good?"),
                          {path})))
            return;
        const bool removed = info.isSymLink() || !info.isDir() ? QFile::remove(path)
                                                               : QDir(path).removeRecursively();
        if (!removed) ErrorDialog(Caption(), MsgFormat(Tr("Cannot delete %s!"), {path}));
    }
    UpdateView();
}

// Invalidating the filter re-runs filterAcceptsRow with the refreshed types. The root index is set
// again because the filter's mapping may have changed.
void TFileBrowser::UpdateView() {
    if (FHost.Types) FIcons->SetTypes(FHost.Types());
    FFilter->invalidate();
    FList->setRootIndex(FFilter->mapFromSource(FListModel->index(FFolder)));
}

void TFileBrowser::ShowPath() {
    const QFontMetrics fm(FPath->font());
    // A long path is shortened in the middle to fit the label, with a width of at least 20 pixels.
    // The full path stays in the tooltip.
    FPath->setText(fm.elidedText(FFolder, Qt::ElideMiddle, std::max(20, FPath->width() - 4)));
    FPath->setToolTip(FFolder);
}

void TFileBrowser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ShowPath();
    // The names take the list's width; size, type and date lie beyond it,
    // a scroll or a drag away.
    const QFontMetrics fm(FList->font());
    // Example: a viewport 400 pixels wide gives the name column 362 pixels, and it never gets less
    // than twelve average characters. The other three columns are sized from sample texts in the
    // list's font.
    FList->header()->resizeSection(
        0, std::max(fm.averageCharWidth() * 12, FList->viewport()->width() - 38));
    FList->header()->resizeSection(1, fm.horizontalAdvance(QStringLiteral("9999 KB")) + 12);
    FList->header()->resizeSection(2, fm.averageCharWidth() * 16);
    FList->header()->resizeSection(3,
                                   fm.horizontalAdvance(QStringLiteral("99.99.9999 99:99")) + 12);
}

// Only Delete is disabled when nothing is selected. Edit with nothing selected goes through
// OpenSelected, which then shows the open dialog. Cancel has no action.
void TFileBrowser::ListContextMenu(const QPoint& pos) {
    QMenu menu(this);
    QAction* edit = menu.addAction(Tr("&Edit"));
    QAction* remove = menu.addAction(Tr("&Delete"));
    QAction* update = menu.addAction(Tr("&Update view"));
    menu.addSeparator();
    menu.addAction(Tr("&Cancel"));
    const bool selected = !SelectedPath().isEmpty();
    remove->setEnabled(selected);
    QAction* chosen = menu.exec(FList->viewport()->mapToGlobal(pos));
    if (chosen == edit)
        OpenSelected();
    else if (chosen == remove)
        DeleteSelected();
    else if (chosen == update)
        UpdateView();
}

// The tree's menu offers only the refresh; choosing anything else or closing the menu does
// nothing.
void TFileBrowser::TreeContextMenu(const QPoint& pos) {
    QMenu menu(this);
    QAction* update = menu.addAction(Tr("&Update view"));
    if (menu.exec(FTree->viewport()->mapToGlobal(pos)) == update) UpdateView();
}
