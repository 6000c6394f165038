#pragma once

#include "common/FolderChooser.h"
#include "common/UserPrompt.h"

#include <QDialog>
#include <functional>

class QAction;
class QCheckBox;
class QFileSystemModel;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QToolButton;
class QTreeView;
class THistoryCombo;

// The program's folder chooser: a folder tree with quick root buttons, an
// editable folder field with the history of chosen folders, an optional file
// list, and commands to create and delete folders. Its history and layout
// live in the store of the prompt context in use.
class TShellDirDialog final : public QDialog {
    Q_OBJECT
public:
    explicit TShellDirDialog(QWidget* parent = nullptr);
    ~TShellDirDialog() override;

    // On OK `folder` receives the chosen folder with a trailing '/'.
    // `zipAsFiles` is accepted for the callers; archives are never browsed.
    bool Execute(const QString& title, bool hidden, QString& folder, const QString& defaultFolder,
                 bool zipAsFiles, bool showFilesOption);

    // Tree root and position.
    void SetRoot(TShellRoot root);
    TShellRoot Root() const { return FRoot; }
    QString RootPath() const { return FRootPath; }
    void PositionAt(const QString& folder);
    // The folder in the folder field (clean, "" when none).
    QString CurrentFolder() const;
    QStringList History() const;

    // Commands.
    void GoToDefault();
    void OneFolderUp();
    void CreateNewFolder();
    void DeleteSelectedFolder();
    void RefreshTree();
    void SetShowFiles(bool show);

    void LoadSettings();
    void SaveSettings();

    // Questions of the commands; replaceable so that tests can answer them.
    // AskText: title, label, text in/out → OK. AskButton: title, text, buttons
    // → ChooseButton's result.
    std::function<bool(const QString&, const QString&, QString&)> AskText;
    std::function<int(const QString&, const QString&, const QStringList&)> AskButton;

    QToolButton* spbDesktop = nullptr;
    QToolButton* spbMyFiles = nullptr;
    QToolButton* spbComputer = nullptr;
    QToolButton* spbNetwork = nullptr;
    QTreeView* ShellTreeView = nullptr;
    QTreeView* ShellListView = nullptr;
    QSplitter* Splitter = nullptr;
    THistoryCombo* cbxSelectedDir = nullptr;
    QCheckBox* cbxFiles = nullptr;
    QToolButton* spbHome = nullptr;
    QToolButton* spbUp = nullptr;
    QToolButton* spbNew = nullptr;
    QLabel* lbFree = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QMenu* pmTree = nullptr;

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetRootPath(const QString& path, TShellRoot root);
    void SelectInTree(const QString& folder);
    void TreeCurrentChanged();
    void ShowFolder(const QString& folder);
    void FieldEdited(const QString& text);
    void ApplyFilters();

    QFileSystemModel* FTreeModel = nullptr;
    QFileSystemModel* FFileModel = nullptr;
    TShellRoot FRoot = TShellRoot::Computer;
    QString FRootPath;
    QString FDefaultDir;
    bool FHidden = false;
    bool FUpdatingField = false;
    int FDirWidth = 300;
    int FFileWidth = 260;
    bool FSettingsLoaded = false;
};

// The shared folder chooser, created on first use with its stored settings.
TShellDirDialog* FolderChooserDialog();
// Shows the shared chooser for a folder request; "" when cancelled.
QString ShowFolderChooser(TFileRequest& request, QWidget* parent);
