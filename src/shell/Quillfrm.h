#pragma once

#include "common/HistoryList.h"
#include "document/DocumentHost.h"
#include "document/FileTypes.h"
#include "document/Highlighting.h"
#include "foundation/AppPaths.h"
#include "foundation/CommandLine.h"
#include "keyboard/ShKeyCodes.h"
#include "lang/LangUtils.h"
#include "publish/TransferController.h"
#include "publish/TransferDlg.h"
#include "publish/TransferStat.h"
#include "shell/AppSettings.h"
#include "shell/IdList.h"
#include "tools/SearchPage.h"
#include "tools/SearchResults.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <array>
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
class TMDIAuthoringContext;
class TToolPages;
class TMDIForm;
class TSplashForm;
class TUnicodeIniFile;

// The main window: owns the configuration, the document windows and their
// tabs, the highlighter schemes and the keyboard layout.
//
// Its code is spread by concern: Quillfrm.cpp (start-up, settings, shutdown),
// QuillfrmFrame.cpp (actions, menus, tool bars, areas, status bar),
// QuillfrmDocs.cpp (document windows and tabs).
class THauptForm : public QMainWindow,
                   public TDocumentHost,
                   public TSearchHost,
                   public TTransferHost {
    Q_OBJECT
public:
    explicit THauptForm(const TCommandLine& commandLine, QWidget* parent = nullptr);
    ~THauptForm() override;

    // Second start-up phase; false ends the program without showing the window.
    bool Init();
    // Shows the window with the stored geometry (the show handler).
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
    TKeyStrokes ActKeyStrokes;

    // Documents (QuillfrmDocs.cpp)
    TMDIForm* NewWindow(TFileTypes fileType);
    TMDIForm* NewDocument(TFileTypes fileType, bool useCurrentFolder = true);
    bool LoadDocument(const QString& fileName, const TTextProps& props);
    TMDIForm* ActiveMDI() const;
    // Document windows in window order (most recently used first).
    QList<TMDIForm*> Documents() const;
    // Document windows in tab order.
    QList<TMDIForm*> DocumentsInTabOrder() const;
    TMDIForm* DocumentById(int id) const;
    int IndexOfDocument(const QString& fileName) const;
    void BringDocumentToFront(TMDIForm* doc);
    void ActivateTab(int index);
    void RenumberTabs();
    // "&Close": closes the active document, keeping at least one open.
    void ActionCloseExecute();
    void ActionCloseallExecute();
    // Closes one document after its close question; false when it stays open.
    bool CloseDocument(TMDIForm* doc);
    // Closes every document. `allowCancel`: "Save changed files?" offers Cancel.
    // False when a document stayed open.
    bool CloseAllDocuments(bool allowCancel);
    const TIdList& IdList() const { return FIdList; }
    TFileTabs* Tabs() const { return FTabs; }
    void SetAutoSaveTime(int minutes);
    void AutoSaveAll();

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

    // TDocumentHost
    int GetId() override;
    void ShowStatus(bool updateTabs) override;
    void PreviousMDI(int id) override;
    void NextMDI(int id) override;
    void CloseMDI(int index, int docId, const QString& fileName, TTextStatus status) override;
    QString HtmPath() const override { return FHtmPath; }
    QString MainCaption() const override { return windowTitle(); }
    bool LoadingProject() const override { return LoadingProj; }
    bool SaveTextFromMDI(TMDIForm* doc, bool unchangedText) override;

    bool GetCurrentDecMode() const;

    // TSearchHost (the "Search in files" page)
    QStringList OpenDocumentFiles() const override;
    QString ActiveDocumentFile() const override;
    QString ProjectFolder() const override;
    QString ProjectTextTypes() const override;
    QString CurrentFolder() const override;
    bool SaveAllDocuments() override;
    bool OpenDocument(const QString& fileName) override;
    void SelectInActiveDocument(const TBufferCoord& begin, const TBufferCoord& end) override;
    void CheckActiveDocumentChanged() override;
    void ShowSearchResults(bool show) override;
    TSearchPage* SearchPage() const { return FSearchPage; }

    // TTransferHost (publishing)
    QWidget* HostWindow() override { return this; }
    TProjectInfo* ActiveProject() override { return ActProject; }
    QString ActiveDocumentName() override { return ActiveDocumentFile(); }
    QStringList MarkChangedDocuments() override;
    void ClearChangedMarks() override;
    void SaveChangedDocuments() override;
    const TAppPaths& AppPaths() override { return Paths; }
    TFtpTlsSettings TlsSettings() override;
    bool UseLogFile() override { return Settings.UseLogFile; }
    void SetUseLogFile(bool on) override { Settings.UseLogFile = on; }
    void BusyChanged(bool busy) override;
    TTransferController* Transfer() const { return FTransfer; }
    // While a search runs the commands that change documents are locked.
    bool Busy() const;

    // Restart after a change that needs one (language, dictionaries): asks
    // `question`; on Yes checks that the program can be started again and
    // closes the main window. The new instance is started by StartRestart()
    // once the event loop has ended.
    bool AskRestart(const QString& question);
    bool RestartRequested() const { return FRestartRequested; }
    bool StartRestart();
    QStringList RestartArguments() const;

    // Writes the main window's settings.
    bool SaveSettings();
    QAction* Action(const QString& name) const { return FActions.value(name); }
    QLabel* StatusPanel(int i) const { return FStatusPanels[static_cast<size_t>(i)]; }
    QString AboutText() const;
    TAuthoringActions* Authoring() const { return FAuthoring; }
    TToolPages* ToolPages() const { return FToolPages; }
    // Replaces the value prompts of the authoring commands (tests script them).
    void SetAuthoringPrompts(TAuthoringPrompts* prompts);
    void ActionViewSettingsExecute();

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
    void SelectDocumentFromList();
    void ActionAutosaveExecute();
    void BuildLanguageMenu(QMenu* menu);
    void LanguageChosen(const QString& code);
    void ActionAboutExecute();
    void ActionExitExecute();
    void ActionSaveAsExecute();
    void ActionSaveAllExecute();
    void RememberNormalBounds();
    void BuildOpenMenu();
    void CreateProjectPage();
    void CreateSearchPage();
    void CreateTransfer();
    void LockForSearch(bool locked);
    void ReadProjectList();
    void WriteProjectList(TUnicodeIniFile& ini);
    void RefreshProjectBox();
    void StoreProjectList();
    int AddProject(std::shared_ptr<TProjectInfo> project);
    void RecordOpenDocuments();
    void ApplyApplicationTitle();
    // The save dialog for a project file with the overwrite question; empty when cancelled.
    QString ChooseProjectFile(const QString& proposed, const QString& current);

    // QuillfrmDocs.cpp
    void LoadHighlighterSchemes();
    void ApplyTypeSettings(TMDIForm* doc);
    void AddDocumentTab(TMDIForm* doc, const QString& caption, int at);
    void OnTabChanged(int index);
    void OnTabDropped(int from, int to);
    void OnApplicationStateChanged(Qt::ApplicationState state);
    QStringList SaveFilters(TFileTypes type) const;

    // Areas
    QWidget* FTopRow = nullptr;          // PanelSpace
    QToolBar* FFilesBar = nullptr;       // tbFiles
    QToolBar* FDocumentBar = nullptr;    // the active document's command row
    QToolBar* FToolsBar = nullptr;       // tbTools
    QSplitter* FMainSplit = nullptr;     // Splitter2
    QTabWidget* FLeftPanel = nullptr;    // pcLeft
    QSplitter* FDocSplit = nullptr;      // pcTop / pnlSplit
    QStackedWidget* FTopPanel = nullptr; // pcTop
    QStackedWidget* FDocArea = nullptr;
    TFileTabs* FTabs = nullptr; // TCFiles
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
    QList<QPointer<QAction>> FLockedForSearch; // enabled before the run, given back after it
    TTransferController* FTransfer = nullptr;
    TAuthoringActions* FAuthoring = nullptr;
    std::unique_ptr<TAuthoringPrompts> FAuthoringPrompts;
    std::unique_ptr<TMDIAuthoringContext> FAuthoringContext;
    QString FActHint;

    QHash<int, TMDIForm*> FDocs; // by id
    TIdList FIdList;
    int FNextId = 0;
    int FNewNr = 0;
    QHash<QString, QAction*> FActions;
    QRect FNormalBounds;
    bool FInitDone = false;
    QString FConfigProblem; // why the configuration was set aside at start, told once
    // The project list as the configuration file holds it.
    QStringList FStoredProjects;
    int FStoredActive = -1;
    QString FStoredStdPath;
    bool FClosing = false;
    bool FRestartRequested = false;
    bool FSyncingTabs = false;
    TSplashForm* FSplash = nullptr;
};
