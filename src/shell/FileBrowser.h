#pragma once

#include "document/FileTypes.h"

#include <QWidget>
#include <functional>
#include <memory>

class QFileSystemModel;
class QLabel;
class QModelIndex;
class QTreeView;
class QToolButton;
class TDocumentIconProvider;
class TFileListFilter;

// The file browser of the "Project management" page: a folder tree, the
// tree's path, and a list of the folder's sub-folders and editable files
// (name, size, type, date), with Home, Up, New folder, Open and Delete.
// Entries of the list can be renamed in place. Delete moves the entry to the
// desktop's trash; where there is none, it asks again and deletes for good.
// Links are removed as links, never followed.
class TFileBrowser : public QWidget {
    Q_OBJECT
public:
    // What the panel needs of the program.
    struct THost {
        std::function<const TEditPropertiesTable&()> Types; // the document types' extensions
        std::function<QString()> ProjectFolder;
        std::function<QString()> ProjectName; // for the captions of its messages
        std::function<bool(const QString&)> OpenDocument;
        std::function<void()> OpenDialog; // "&Open .." when nothing is selected
        // The name of a new folder (title, label, in/out text); false when cancelled.
        std::function<bool(const QString&, const QString&, QString&)> AskText;
    };

    explicit TFileBrowser(THost host, QWidget* parent = nullptr);
    ~TFileBrowser() override;

    // The tree's folder, which the list shows.
    QString Folder() const { return FFolder; }
    // The tree goes to `folder` (scrolled to the top) and the list shows it.
    void SetFolder(const QString& folder);
    // Shows the project folder unless the tree already shows a folder inside it.
    void ShowProjectRoot(const QString& root);
    // The folder of an existing file, and the file selected in the list.
    void SyncFileBrowser(const QString& fileName);

    void GoHome();
    void GoUp();
    void NewFolder();
    void OpenSelected();
    void DeleteSelected();
    // Reads the list again (also after the document types changed).
    void UpdateView();

    // The names the list shows, in its order, and the selected one.
    QStringList ListedNames() const;
    QString SelectedName() const;
    bool SelectName(const QString& name);
    // True once the list's folder has been read.
    bool ListReady() const { return FListReady; }
    QTreeView* Tree() const { return FTree; }
    QTreeView* List() const { return FList; }

signals:
    void FolderChanged(const QString& folder);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowPath();
    QString SelectedPath() const;
    void ListContextMenu(const QPoint& pos);
    void TreeContextMenu(const QPoint& pos);
    QString Caption() const;

    THost FHost;
    QFileSystemModel* FTreeModel;
    QFileSystemModel* FListModel;
    std::unique_ptr<TDocumentIconProvider> FIcons; // the models' (they go first)
    TFileListFilter* FFilter;
    QTreeView* FTree;
    QTreeView* FList;
    QLabel* FPath;
    QString FFolder;
    QString FPendingSelection; // a file to select once its folder has been read
    bool FListReady = false;
};
