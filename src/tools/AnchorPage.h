#pragma once

// The "Local anchors" page (tsAnchor) of the left panel.
//
// How the main window takes it in: implement TAnchorHost and create the page
//   FAnchorPage = new TAnchorPage(*host, FLeftPanel);
//   FLeftPanel->addTab(FAnchorPage, Tr("Local anchors"));
// Nothing else needs connecting. A scan reads the files from disk after the
// save-all command; it runs on a worker thread and the page's "Stop search"
// ends it. On shutting down call StopAndWait() (the destructor does too).

#include "foundation/Types.h"
#include "tools/Anchors.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class TAnchorRunner;

// What the page needs of the main window.
class TAnchorHost {
public:
    virtual ~TAnchorHost() = default;
    // The active document's file; empty without a document or for one never saved.
    virtual QString ActiveDocumentFile() const = 0;
    // The files of the open documents in window order (never-saved ones left out).
    virtual QStringList OpenDocumentFiles() const = 0;
    // The active project's folder and name; empty without a project.
    virtual QString ProjectFolder() const = 0;
    virtual QString ProjectName() const = 0;
    virtual void SaveAllDocuments() = 0;
    // Opens the file or activates its window; false, after its own message, when missing.
    virtual bool OpenDocument(const QString& fileName) = 0;
    // In the active document: focus, caret at `begin`, `begin`..`end` selected, window to front.
    virtual void SelectInActiveDocument(const TBufferCoord& begin, const TBufferCoord& end) = 0;
    // The file was written over: an open document of it takes the new text.
    virtual void FileRewritten(const QString& fileName) = 0;
};

class TAnchorPage : public QWidget {
    Q_OBJECT
public:
    explicit TAnchorPage(TAnchorHost& host, QWidget* parent = nullptr);
    ~TAnchorPage() override;

    // "Search anchors": saves all documents and starts the scan of the chosen
    // scope; does nothing while one runs.
    void StartScan();
    // Ends a running scan after the current file.
    void StopScan();
    void StopAndWait();
    bool Running() const;

    // "Save anchor list to file": scans first when the tree is empty.
    void ExportList();
    // Opens the selected node's file and selects its anchor.
    void OpenSelected();

    Anchors::TAnchorScope Scope() const;
    void SetScope(Anchors::TAnchorScope scope);
    Anchors::TAnchorOrder Order() const;
    void SetOrder(Anchors::TAnchorOrder order);
    QTreeWidget* Tree() const { return tvAnchors; }
    QString StatusText() const;
    TAnchorRunner* Runner() const { return FRunner; }

signals:
    // A scan ended and the tree shows its result.
    void ScanFinished(const Anchors::TScanSummary& summary);

private:
    void CreateControls();
    void ApplyEnabling();
    void ScanDone(const Anchors::TScanSummary& summary);
    void WriteList();

    TAnchorHost& FHost;
    TAnchorRunner* FRunner;
    QList<Anchors::TScannedFile> FFiles; // what the tree shows
    Anchors::TAnchorScope FScannedScope = Anchors::asActiveFile;
    bool FExportAfterScan = false;

    QRadioButton* rbAnchorCurrent;
    QRadioButton* rbAnchorOpen;
    QRadioButton* rbAnchorProject;
    QRadioButton* rbSortLines;
    QRadioButton* rbSortAlpha;
    QTreeWidget* tvAnchors;
    QPushButton* btnAnchorSearch;
    QPushButton* btnAnchorStop;
    QPushButton* btnAnchorExport;
    QProgressBar* pbAnchor;
    QLabel* lblAnchorStatus;
};
