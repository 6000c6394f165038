#pragma once

// The "Search in files" page and its result view.
//
// How the main window takes them in:
//
//   * Implement TSearchHost (below) and create the page with it:
//       FSearchPage = new TSearchPage(*this, FLeftPanel);
//       FLeftPanel->addTab(FSearchPage, Tr("Search in files"));
//       FTopPanel->addWidget(FSearchPage->ResultsView());
//     The result view is created by the page without a parent; adding it to
//     the top panel hands it over. The page deletes it itself only if nobody took it.
//
//   * Settings: after reading the configuration call
//       FSearchPage->LoadSettings(ini, Settings.FileReplace);
//     and before writing it
//       Settings.FileReplace = FSearchPage->FileReplace();
//       FSearchPage->SaveSettings(ini);
//     The page reads and writes the sections "FileFind", "FileReplace",
//     "FindDirs" and "FindTypes"; the key "FileSearch"/"FileReplace" stays
//     with TAppSettings.
//
//   * The left panel's currentChanged: call PageShown() when the page becomes the
//     current one (it asks the host to show the results page and refreshes
//     the scopes), PageHidden() when another page becomes current (the host
//     shows the macros page again). The stored height of the top panel, the
//     macros button and the "Text macros" action stay the main window's
//     business in ShowSearchResults().
//
//   * Call UpdateSearchScope() whenever documents are opened, saved under a
//     new name or closed, and when a project is activated or closed. During
//     a run the call is kept and carried out when the run ends.
//
//   * Enter: while the left panel shows this page, the main window's
//     application-wide event filter passes every event of its own widgets to
//       if (FLeftPanel->currentWidget() == FSearchPage &&
//           FSearchPage->FilterStartKey(watched, event)) return true;
//     FilterStartKey starts the search on Enter/Return in the page's own
//     controls and swallows the key there. Everywhere else Enter keeps its
//     meaning: the editor breaks the line, dialogs and drop-down lists press
//     their default button or choose an entry.
//
//   * Locking: connect RunningChanged(bool). While it is true the main window
//     disables every command that changes or closes documents or projects
//     (save, save all, close, new project, project switch, transfer, the
//     editing and authoring commands) and must not close; on a close request
//     during a run call StopAndWait() first, or refuse the close. The page
//     locks its own inputs; its "Stop search" button stays usable, and the
//     window's event loop keeps running throughout (the files are searched on
//     a worker thread).
//
//   * Nothing else needs connecting: jumps to results, saving before a
//     replacement and the check for changed files after it come through the
//     host interface.

#include "foundation/Types.h"
#include "tools/FileSearch.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>

class QCheckBox;
class QEvent;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class THistoryCombo;
class TFileReplaceDialog;
class TSearchResultsView;
class TSearchRunner;
class TUnicodeIniFile;
struct TResultTarget;

// What the page needs of the main window.
class TSearchHost {
public:
    virtual ~TSearchHost() = default;

    // The files of the open documents in window order (most recently used
    // first); documents that were never saved have no file and are left out.
    virtual QStringList OpenDocumentFiles() const = 0;
    // The active document's file name; empty without a document.
    virtual QString ActiveDocumentFile() const = 0;
    // The active project's local folder; empty when no project is active.
    virtual QString ProjectFolder() const = 0;
    // The active project's text file types ("htm*,htt,css,js").
    virtual QString ProjectTextTypes() const = 0;
    // The folder "This directory" is set to when the page is shown (the
    // current project folder); empty leaves the field as it is.
    virtual QString CurrentFolder() const = 0;

    // The save-all command, run before a replacement. False when a document
    // that has a file stayed unsaved: the replacement is not started then,
    // so that the document's later save cannot undo it.
    virtual bool SaveAllDocuments() = 0;
    // Opens the file or activates its window (reloading it when the disk copy
    // is newer); false, after its own message, when the file is missing.
    virtual bool OpenDocument(const QString& fileName) = 0;
    // In the active document: the editor gets the focus, the caret moves to
    // `begin`, `begin`..`end` is selected and the window comes to the front.
    virtual void SelectInActiveDocument(const TBufferCoord& begin, const TBufferCoord& end) = 0;
    // After a replacement: the files the run wrote. Open documents of these
    // files take the new text (one with unsaved edits asks first).
    virtual void FilesRewritten(const QStringList& fileNames) = 0;
    // true: the top panel shows the results page; false: the macros page.
    virtual void ShowSearchResults(bool show) = 0;
};

class TSearchPage : public QWidget {
    Q_OBJECT
public:
    TSearchPage(TSearchHost& host, QWidget* parent = nullptr);
    ~TSearchPage() override;

    TSearchResultsView* ResultsView() const { return FResults; }

    void LoadSettings(const TUnicodeIniFile& ini, bool fileReplace);
    void SaveSettings(TUnicodeIniFile& ini) const;
    // The ticked state of "Replace by:" (stored as "FileSearch"/"FileReplace").
    bool FileReplace() const;

    // Which scopes can be searched now, and the types preset for the chosen one.
    void UpdateSearchScope();
    void PageShown();
    void PageHidden();

    // "Start search": does nothing without a search text or during a run.
    void StartSearch();
    // "Stop search": the run ends after the current step; a confirmation
    // that is open is answered with Cancel.
    void StopSearch();
    // Stops a run and waits for its worker; for shutting down.
    void StopAndWait();
    bool Running() const;

    // Enter/Return in one of the page's own controls: starts the search and
    // swallows the key (see the note at the top).
    bool FilterStartKey(QObject* watched, QEvent* event);

    FileSearch::TSearchScope Scope() const;
    TSearchRunner* Runner() const { return FRunner; }
    TFileReplaceDialog* ReplaceDialog() const { return FReplaceDialog; }

signals:
    // A run started (true) or ended (false): lock or unlock the commands that
    // change documents.
    void RunningChanged(bool running);
    // The status text of a finished run is shown.
    void SearchFinished(const FileSearch::TSearchSummary& summary);

private:
    void CreateControls();
    void ApplyEnabling();
    void SetStatus(const QString& text);
    // Checks the scope's button; when that changes the choice, the types are
    // preset as a click on it would.
    void SelectScope(FileSearch::TSearchScope scope);
    void ScopeClicked(FileSearch::TSearchScope scope);
    void ReplaceToggled(bool ticked);
    void ChooseFolder();
    void SetRunning(bool running);
    void RunFinished(const FileSearch::TSearchSummary& summary);
    FileSearch::TReplaceAnswer AskReplace(const FileSearch::TConfirmRequest& request);
    void OpenResult(const TResultTarget& target);

    TSearchHost& FHost;
    TSearchRunner* FRunner;
    QPointer<TSearchResultsView> FResults;
    TFileReplaceDialog* FReplaceDialog = nullptr;
    bool FOpenEnabled = true;
    bool FProjectEnabled = false;
    bool FReplacing = false;
    bool FScopeUpdatePending = false;
    QPoint FConfirmPos;

    THistoryCombo* hcSearch;
    QCheckBox* cbReplace;
    THistoryCombo* hcReplace;
    QCheckBox* cbCase;
    QCheckBox* cbWord;
    QCheckBox* cbConfirm;
    QGroupBox* gbSearchIn;
    QRadioButton* rbSearchOpen;
    QRadioButton* rbSearchProject;
    QRadioButton* rbSearchFolder;
    THistoryCombo* hcSearchDir;
    QPushButton* btnSearchDir;
    QCheckBox* cbSearchSubDir;
    THistoryCombo* hcSearchTypes;
    QPushButton* btnStartSearch;
    QPushButton* btnStopSearch;
    QProgressBar* pbSearch;
    QLabel* lblSearchStatus;
};
