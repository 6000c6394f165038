#pragma once

#include "authoring/LinkHistories.h"
#include "common/HistoryList.h"
#include "document/DocumentManager.h"
#include "document/FileTypes.h"
#include "document/Highlighting.h"
#include "foundation/AppPaths.h"
#include "foundation/CommandLine.h"
#include "keyboard/QuillCommands.h"
#include "keyboard/ShKeyCodes.h"
#include "lang/LangUtils.h"
#include "projects/AppPrompts.h"
#include "publish/TransferController.h"
#include "publish/TransferDlg.h"
#include "publish/TransferStat.h"
#include "shell/AppSettings.h"
#include "tools/SearchPage.h"
#include "tools/SearchResults.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class TProjectInfo;
struct TPasswordCodec;
class QLabel;
class QMenu;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class TFileTabs;
class TAuthoringActions;
class TAuthoringPrompts;
class TEditCommands;
class TEditPrompts;
class TFileBrowser;
class TPrintCommands;
class TPrintPrompts;
class TSpellCommands;
class TSpellPrompts;
class TMDIAuthoringContext;
struct TMarkupShared;
class TToolPages;
class TMDIForm;
class TAnchorPage;
class TAnchorHost;
class TMacroPanel;
class TMacroHost;
class TSplashForm;
class TUnicodeIniFile;
class TfrmWebView;
class TWebBrowserWin;

// The main window: owns the configuration, the document windows and their
// tabs, the highlighter schemes and the keyboard layout.
//
// Its code is spread by concern: Quillfrm.cpp (start-up, settings, shutdown),
// QuillfrmFrame.cpp (actions, menus, tool bars, areas, status bar),
// QuillfrmDocs.cpp (the document manager's windows and tabs),
// QuillfrmFiles.cpp (file commands), QuillfrmProjects.cpp (projects),
// QuillfrmSearch.cpp (the search page and publishing: the adapters through
// which they reach the documents).
class THauptForm : public QMainWindow {
    Q_OBJECT
public:
    // `prompts` answers every question of the window and stays in use while it lives.
    THauptForm(const TCommandLine& commandLine, TAppPromptContext& prompts,
               QWidget* parent = nullptr);
    ~THauptForm() override;

    // Second start-up phase; false ends the program without showing the window.
    bool Init();
    // Shows the window with the stored geometry.
    void ShowWithStoredGeometry();

    // Paths and names
    TAppPaths Paths;
    TCommandLine CommandLine;
    TAppSettings Settings;
    QString StdPath;
    QString ProjFilePath;
    QString FHtmPath;
    QString ComLineFiles;
    QString ProgVersName;
    QString ProgVers;
    QString ProgVersDate;
    QString ApplicationTitle;
    bool LoadingProj = false;
    bool IdeDecComma = true;
    int AutoSaveTime = 5;

    TLanguageList Languages;
    QString LanguageCode; // as configured ("" = system default)

    std::array<THighlighterScheme, HighlighterCount> Highlighters;

    // The keyboard layout (QuillfrmKeys.cpp). ActKeyStrokes is the layout in use.
    TKeyStrokes ActKeyStrokes;
    // The commands the layout can bind, by category.
    const TQuillCommands& Commands();
    // Every command action with its own key, in the order in which a later
    // one takes a shared key from an earlier one.
    std::vector<KeyLayout::TActionKey> FormActionKeys() const;
    // Gives the layout to every command action and every open document.
    void ApplyKeyLayout();
    // "&Edit layout ..." and "&Default layout ...".
    void ActionEditLayoutExecute();
    void ActionDefaultLayoutExecute();
    // The layout the program comes with (the help's command reference shows it).
    TKeyStrokes DefaultKeyStrokes() const { return KeyLayout::Default(FormActionKeys()); }

    // Documents (QuillfrmDocs.cpp): the manager holds them; the window shows them.
    TDocumentManager& Docs() const { return *FDocuments; }
    TMDIForm* NewWindow(TFileTypes fileType);
    // A new, unsaved text document named like `from` with the extension
    // "txt", in its folder, holding `text`, in a tab after the current one.
    TMDIForm* OpenTextDocument(TMDIForm* from, const QString& text);
    TMDIForm* NewDocument(TFileTypes fileType, bool useCurrentFolder = true);
    bool LoadDocument(const QString& fileName, const TTextProps& props);
    // Opens the file or activates its window (reloading it when the disk copy
    // changed and it has no unsaved edits); false, after its message, when missing.
    bool OpenDocument(const QString& fileName);
    TMDIForm* ActiveMDI() const { return FDocuments->Active(); }
    // Document windows in window order (most recently used first).
    QList<TMDIForm*> Documents() const { return FDocuments->Documents(); }
    // Document windows in tab order.
    QList<TMDIForm*> DocumentsInTabOrder() const { return FDocuments->DocumentsInTabOrder(); }
    TMDIForm* DocumentById(int id) const { return FDocuments->ById(id); }
    void BringDocumentToFront(TMDIForm* doc) { FDocuments->Activate(doc); }
    void ActivateTab(int index);
    // "&Close": closes the active document, keeping at least one open.
    void ActionCloseExecute();
    void ActionCloseallExecute();
    // Closes one document after its close question, keeping at least one
    // document open; false when it stays open.
    bool CloseDocument(TMDIForm* doc);
    // Closes every document for a project switch or the end. `allowCancel`:
    // "Save changed files?" offers Cancel. False when nothing was closed.
    bool CloseAllDocuments(bool allowCancel);
    TFileTabs* Tabs() const { return FTabs; }
    void SetAutoSaveTime(int minutes);
    void AutoSaveAll() { FDocuments->AutoSaveAll(); }
    void ShowStatus(bool updateTabs);
    QString HtmPath() const { return FHtmPath; }
    QString MainCaption() const { return windowTitle(); }
    bool GetCurrentDecMode() const;

    // Projects (QuillfrmProjects.cpp)
    TProjectInfo* ActProject = nullptr;
    int ProjectIndex = -1;
    TTextChange LinkCaseMode = tcNone;
    int ProjectCount() const { return static_cast<int>(FProjects.size()); }
    TProjectInfo* Project(int index) const;
    QComboBox* ProjectBox() const { return FProjectBox; }
    void ActivateProject(int index);
    int CreateDefaultProject();
    // The choice of the project at start; false abandons the start.
    bool StartupProjectChoice();
    bool NewProject(QPoint pos);
    void EditProject();
    bool OpenProjectFile();
    bool LoadProjectFile(const QString& fileName);
    void SaveProjectAs();
    bool CloseProject();
    void ProjectOrder();
    // Project commands during a transfer stop it and go on when it has ended:
    // they return false then, and do what was asked a moment later.
    bool SwitchProject(int index);
    TPasswordCodec PasswordCodec() const;

    // File commands (QuillfrmFiles.cpp)
    void ActionOpenExecute();
    void ActionTemplateExecute();
    void ActionSaveHtmlExecute();
    void ActionRootDirExecute();
    void AddRecentFile(const QString& fileName);
    const THistoryList& RecentFiles() const { return FRecentFiles; }
    // The template of a new HTML document in `folder` (empty: none, the program's default).
    QString ChooseHtmlTemplate(const QString& folder);

    TSearchPage* SearchPage() const { return FSearchPage; }
    TAnchorPage* AnchorPage() const { return FAnchorPage; }
    TMacroPanel* MacroPanel() const { return FMacroPanel; }
    // "Text macros": shows or collapses the macros page of the top panel
    // (nothing while the search page fills that panel with its results).
    void ShowMacros(bool show);
    bool MacrosShown() const { return FMacrosShown; }
    // What the link dialogs remember, read at start and written at the end.
    TLinkHistories& LinkHistories() { return FLinkHistories; }
    TTransferController* Transfer() const { return FTransfer; }
    // While a search or a transfer runs the commands that change documents are locked.
    bool Busy() const;

    // Restart after a change that needs one (language, dictionaries): asks
    // `question`; on Yes checks that the program can be started again and
    // closes the main window. The new instance is started with
    // RestartLauncher once this window and all its children are destroyed.
    bool AskRestart(const QString& question);
    bool RestartRequested() const { return FRestartRequested; }
    QStringList RestartArguments() const;
    std::function<bool(const QString& program, const QStringList& arguments)> RestartLauncher =
        [](const QString& program, const QStringList& arguments) {
            return QProcess::startDetached(program, arguments);
        };

    // Writes the main window's settings.
    bool SaveSettings();
    // The loaded dictionaries' languages: (name, language id).
    QList<QPair<QString, int>> DictLanguages() const;
    // The dictionaries of the selection, from the program's "dict" folders and the system's.
    void LoadDictionaries();
    // Any command of the window by object name, the find and print ones included.
    QAction* Action(const QString& name) const;
    QLabel* StatusPanel(int i) const { return FStatusPanels[static_cast<size_t>(i)]; }
    QString AboutText() const;
    TAuthoringActions* Authoring() const { return FAuthoring; }
    TToolPages* ToolPages() const { return FToolPages; }
    // Replaces the value prompts of the authoring commands (tests script them).
    void SetAuthoringPrompts(TAuthoringPrompts* prompts);
    TAuthoringPrompts& AuthoringPrompts() const { return *FAuthoringPrompts; }
    // Find, replace, bookmarks and navigation; printing; the file browser
    // (QuillfrmEdit.cpp). The setters take over prompts that tests script.
    TEditCommands* Edit() const { return FEdit; }
    TPrintCommands* Printing() const { return FPrint; }
    // Spell checking (QuillfrmEdit.cpp); the setter takes over scripted prompts.
    TSpellCommands* Spelling() const { return FSpell; }
    void SetSpellPrompts(TSpellPrompts* prompts);
    TFileBrowser* FileBrowser() const { return FFileBrowser; }
    void SetEditPrompts(TEditPrompts* prompts);
    void SetPrintPrompts(TPrintPrompts* prompts);
    // Shows the folder of an existing file in the browser, the file selected.
    void SyncFileBrowser(const QString& fileName);
    void ActionViewSettingsExecute();
    // The tab strip's menu for the tab at `index` (shown on a right click).
    void FillTabContextMenu(QMenu& menu, int index);

    // Preview, reference and help (QuillfrmPreview.cpp)
    void ActionPreviewExecute();
    void ActionExtPreviewExecute();
    void ActionShowRefExecute();
    void ActionShowHelpExecute();
    void itmBrowserClick();
    void itmWikiHelpClick();
    // The page of the active HTML document for the preview's refresh.
    bool RefreshPreview(QString& title, QString& documentName, QString& page);
    TfrmWebView* PreviewWindow() const { return FPreview; }
    TWebBrowserWin* ReferenceWindow() const { return FReference; }
    // The program's help start page in the UI language ("" when not installed).
    QString HelpIndexPage() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // QuillfrmFrame.cpp
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    void CreateAreas();
    void CreateStatusBar();
    void UpdateActions();
    void UpdateWindowMenu();
    void ShowTabHint(int index);
    void ShowTabContextMenu(int index, const QPoint& globalPos);
    void ShowDocumentContextMenu(const QPoint& globalPos);
    void UpdateFileBarWidth();
    void SwitchPanelPage(int step);
    void SwitchToolPage(int step);
    void ShowPageKeysInTips();
    void SelectDocumentFromList();
    void ActionAutosaveExecute();
    void BuildLanguageMenu(QMenu* menu);
    void LanguageChosen(const QString& code);
    void ActionAboutExecute();
    void ActionExitExecute();
    void RememberNormalBounds();
    void BuildOpenMenu();
    void CreateProjectPage();
    void CreateSearchPage();
    // QuillfrmTools.cpp
    void CreateMacroPanel();
    void PlaceMacroPanel();
    void CreateAnchorPage();
    bool SearchPageActive() const;
    void LoadMacros();
    bool SaveMacros();
    void CreateTransfer();
    void LockForSearch(bool locked);
    void ReadProjectList();
    void WriteProjectList(TUnicodeIniFile& ini);
    void RefreshProjectBox();
    void StoreProjectList();
    int AddProject(std::shared_ptr<TProjectInfo> project);
    void RecordOpenDocuments();
    // True when a transfer runs: it is stopped and `then` runs after its end.
    bool StopTransferFirst(std::function<void()> then);
    bool OpenNewProject(std::shared_ptr<TProjectInfo> project);
    bool CloseProjectConfirmed();
    void OfferStaleAutosaveCopies();
    void ApplyApplicationTitle();
    // The save dialog for a project file with the overwrite question; empty when cancelled.
    QString ChooseProjectFile(const QString& proposed, const QString& current);

    // QuillfrmPreview.cpp
    void CreatePreview();
    void ApplyPreviewSettings();
    void ShowHelpMode();
    void ClosePreview();
    bool WritePreview(TMDIForm* doc, bool expandTemplate, QString& previewFile);
    void SetBrowserModeChosen(bool edge);
    void ChooseReferenceFile(int mode);
    // Shows `address` in the reference window; the key of `action` leads back to the editor.
    void ShowReference(const QString& title, const QString& address, const char* action);
    // QuillfrmKeys.cpp
    void BuildCommandTable();
    // Reads the layout file (or takes the defaults) and applies the layout;
    // returns why a file was refused ("" when it was not).
    QString LoadKeyLayout();
    bool SaveKeyLayout();

    // QuillfrmEdit.cpp
    void CreateEditAndPrint();
    QWidget* CreateFileBrowser(QWidget* parent);
    void FollowProjectRoot();

    // QuillfrmDocs.cpp
    void LoadHighlighterSchemes();
    void ApplyTypeSettings(TMDIForm* doc);
    void AddDocumentTab(TMDIForm* doc, int at);
    void LoadCharacterTable();
    void ConnectDocumentManager();
    void OnTabChanged(int index);
    void OnTabDropped(int from, int to);
    void OnActiveDocumentChanged(TMDIForm* doc);
    void ShowSearchResults(bool show);
    void BusyChanged(bool busy);
    TFtpTlsSettings TlsSettings();
    void OnApplicationStateChanged(Qt::ApplicationState state);
    QStringList SaveFilters(TFileTypes type) const;

    // Areas
    QWidget* FTopRow = nullptr;
    QToolBar* FFilesBar = nullptr;
    QToolBar* FDocumentBar = nullptr; // the active document's command row
    QToolBar* FToolsBar = nullptr;
    QSplitter* FMainSplit = nullptr;     // the left panel beside the documents
    QTabWidget* FLeftPanel = nullptr;    // projects, search
    QSplitter* FDocSplit = nullptr;      // the top panel above the documents
    QStackedWidget* FTopPanel = nullptr; // search results
    QStackedWidget* FDocArea = nullptr;
    TFileTabs* FTabs = nullptr;
    std::array<QLabel*, 6> FStatusPanels{};
    QMenu* FWindowMenu = nullptr;
    QMenu* FNewMenu = nullptr;
    QMenu* FOpenMenu = nullptr;
    QComboBox* FProjectBox = nullptr;
    std::vector<std::shared_ptr<TProjectInfo>> FProjects;
    THistoryList FRecentFiles;
    QTimer* FAutoSaveTimer = nullptr;
    TToolPages* FToolPages = nullptr;
    TSearchPage* FSearchPage = nullptr;
    TAnchorPage* FAnchorPage = nullptr;
    TMacroPanel* FMacroPanel = nullptr;
    QToolButton* FMacrosButton = nullptr;
    bool FMacrosShown = false;
    TLinkHistories FLinkHistories;
    QList<QPointer<QAction>> FLockedForSearch; // enabled before the run, given back after it
    TTransferController* FTransfer = nullptr;
    TAuthoringActions* FAuthoring = nullptr;
    std::unique_ptr<TAuthoringPrompts> FAuthoringPrompts;
    std::unique_ptr<TMDIAuthoringContext> FAuthoringContext;
    // The character reference table, the options of "Remove tags" and how
    // their text document opens; shared by every document.
    std::unique_ptr<TMarkupShared> FMarkup;
    TEditCommands* FEdit = nullptr;
    std::unique_ptr<TEditPrompts> FEditPrompts;
    TPrintCommands* FPrint = nullptr;
    std::unique_ptr<TPrintPrompts> FPrintPrompts;
    TSpellCommands* FSpell = nullptr;
    std::unique_ptr<TSpellPrompts> FSpellPrompts;
    TFileBrowser* FFileBrowser = nullptr;
    QString FBrowserRoot; // the project folder the browser was last sent to
    QString FActHint;

    TAppPromptContext& FPrompts;
    TPromptContext::TUse FPromptUse;
    TDocumentManager* FDocuments = nullptr;
    std::unique_ptr<TSearchHost> FSearchHost;
    std::unique_ptr<TAnchorHost> FAnchorHost;
    std::unique_ptr<TMacroHost> FMacroHost;
    std::unique_ptr<TTransferHost> FTransferHost;
    QHash<QString, QAction*> FActions;
    // A document window's own command actions, as a window made at start showed them.
    struct TCommandAction {
        KeyLayout::TActionKey Key;
        QString Name;
        QString Category;
    };
    std::vector<TCommandAction> FDocumentCommands;
    std::unique_ptr<TQuillCommands> FCommands;
    QRect FNormalBounds;
    QSet<QString> FStaleCopiesListed;
    bool FInitDone = false;
    // While files named on the command line wait to be opened, activating
    // the project makes no empty page (it would be closed right after);
    // FBlankSkipped tells that one was left out.
    bool FNamedFilesComing = false;
    bool FBlankSkipped = false;
    QString FConfigProblem; // why the configuration was set aside at start, told once
    // The project list as the configuration file holds it.
    QStringList FStoredProjects;
    int FStoredActive = -1;
    QString FStoredStdPath;
    bool FClosing = false;
    bool FRestartRequested = false;
    bool FSyncingTabs = false;
    TSplashForm* FSplash = nullptr;
    TfrmWebView* FPreview = nullptr;      // a window of its own, hidden between uses
    TWebBrowserWin* FReference = nullptr; // the reference and the help, made at first use

    friend class TSearchHostAdapter;
    friend class TAnchorHostAdapter;
    friend class TTransferHostAdapter;
};
