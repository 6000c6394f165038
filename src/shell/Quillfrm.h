#pragma once

#include "document/DocumentHost.h"
#include "document/FileTypes.h"
#include "document/Highlighting.h"
#include "keyboard/ShKeyCodes.h"
#include "shell/AppPaths.h"
#include "shell/AppSettings.h"
#include "shell/CommandLine.h"
#include "shell/IdList.h"

#include <QHash>
#include <QMainWindow>
#include <array>

class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;
class TMDIForm;
class TSplashForm;

// The main window: owns the configuration, the document windows and their
// tabs, the highlighter schemes and the keyboard layout.
class THauptForm : public QMainWindow, public TDocumentHost {
    Q_OBJECT
public:
    explicit THauptForm(const TCommandLine& commandLine, QWidget* parent = nullptr);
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

    std::array<THighlighterScheme, HighlighterCount> Highlighters;
    TKeyStrokes ActKeyStrokes;

    // Documents
    TMDIForm* NewWindow(TFileTypes fileType);
    TMDIForm* NewDocument(TFileTypes fileType);
    bool OpenDocument(const QString& fileName);
    TMDIForm* ActiveMDI() const;
    const QList<TMDIForm*>& Documents() const { return FDocs; }
    TMDIForm* DocumentById(int id) const;
    void ActivateDocument(TMDIForm* doc);
    // Asks the document's close question; false when it stays open.
    bool CloseDocument(TMDIForm* doc);
    // Closes every document; `ask`: one "Save changed files?" question first.
    // False when a document stayed open.
    bool CloseAllDocuments(bool ask);
    const TIdList& IdList() const { return FIdList; }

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

    // Restart after a change that needs one (language, dictionaries): asks
    // `question`; on Yes checks that the program can be started again and
    // closes the main window. The new instance is started by StartRestart()
    // once the event loop has ended.
    bool AskRestart(const QString& question);
    bool RestartRequested() const { return FRestartRequested; }
    bool StartRestart();
    QStringList RestartArguments() const;

    // Writes the main window's settings (also used by tests).
    bool SaveSettings();
    QAction* Action(const QString& name) const { return FActions.value(name); }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateStatusBar();
    void LoadHighlighterSchemes();
    void ApplyTypeSettings(TMDIForm* doc);
    void OnTabChanged(int index);
    void OnApplicationStateChanged(Qt::ApplicationState state);
    void ShowDocumentContextMenu(const QPoint& globalPos);
    int IndexOfDocument(const TMDIForm* doc) const;
    void UpdateActions();
    QStringList SaveFilters(TFileTypes type) const;
    void ActionExitExecute();

    QStackedWidget* FDocArea = nullptr;
    QTabBar* FTabs = nullptr;
    QList<TMDIForm*> FDocs; // tab order
    TIdList FIdList;
    int FNextId = 0;
    int FNewCounter = 0;
    QHash<QString, QAction*> FActions;
    std::array<QLabel*, 6> FStatusPanels{};
    bool FInitDone = false;
    bool FClosing = false;
    bool FRestartRequested = false;
    bool FSyncingTabs = false;
    TSplashForm* FSplash = nullptr;
};
