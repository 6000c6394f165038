/*
 * Lets the user choose a scope and an order, hands a scan request to a TAnchorRunner and fills a
 * tree from the summary the runner returns. StartScan saves all documents through the host, builds
 * the request and clears the previous result. The runner's Progress drives the bar, and Finished
 * lands in ScanDone, which adds one top node per file with that file's anchor entries as children.
 * FFiles keeps the shown result for export, and FScannedScope keeps the scope that produced it.
 * ExportList either writes at once or sets FExportAfterScan so that ScanDone writes once the scan
 * ends. ApplyEnabling runs after each start and end so the controls match Running().
 */
#include "tools/AnchorPage.h"

#include "common/MsgDialogs.h"
#include "common/UserPrompt.h"
#include "foundation/AppPaths.h"
#include "foundation/Gettext.h"
#include "foundation/SafeFile.h"
#include "tools/AnchorRunner.h"
#include "tools/SearchResults.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Anchors;

TAnchorPage::TAnchorPage(TAnchorHost& host, QWidget* parent)
    : QWidget(parent), FHost(host), FRunner(new TAnchorRunner(this)) {
    setObjectName(QStringLiteral("tsAnchor"));
    CreateControls();
    // The runner reports the index of the file just done, so index + 1 files are complete; max(1,
    // count) keeps the range non-empty when there are no files. For example, index 2 of count 5
    // shows 3 of 5.
    connect(FRunner, &TAnchorRunner::Progress, this, [this](int index, int count) {
        pbAnchor->setRange(0, std::max(1, count));
        pbAnchor->setValue(index + 1);
    });
    connect(FRunner, &TAnchorRunner::Finished, this, &TAnchorPage::ScanDone);
    ApplyEnabling();
}

// Ends any scan and waits for its thread before the page's widgets go away, so no result arrives
// for a tree that no longer exists.
TAnchorPage::~TAnchorPage() {
    FRunner->StopAndWait();
}

void TAnchorPage::CreateControls() {
    auto* scopes = new QGroupBox(Tr("Search local anchors in"), this);
    scopes->setObjectName(QStringLiteral("gbSearchAnchors"));
    rbAnchorCurrent = new QRadioButton(Tr("Active file"), scopes);
    rbAnchorCurrent->setObjectName(QStringLiteral("rbAnchorCurrent"));
    rbAnchorOpen = new QRadioButton(Tr("All opened files"), scopes);
    rbAnchorOpen->setObjectName(QStringLiteral("rbAnchorOpen"));
    rbAnchorProject = new QRadioButton(Tr("All files of project"), scopes);
    rbAnchorProject->setObjectName(QStringLiteral("rbAnchorProject"));
    rbAnchorCurrent->setChecked(true);
    auto* scopeLayout = new QVBoxLayout(scopes);
    for (QRadioButton* b : {rbAnchorCurrent, rbAnchorOpen, rbAnchorProject})
        scopeLayout->addWidget(b);

    auto* sort = new QGroupBox(Tr("Sort anchors"), this);
    sort->setObjectName(QStringLiteral("rbAnchorSort"));
    rbSortLines = new QRadioButton(Tr("by lines"), sort);
    rbSortLines->setObjectName(QStringLiteral("rbSortLines"));
    rbSortAlpha = new QRadioButton(Tr("alphabetical"), sort);
    rbSortAlpha->setObjectName(QStringLiteral("rbSortAlpha"));
    rbSortLines->setChecked(true);
    auto* sortLayout = new QHBoxLayout(sort);
    sortLayout->addWidget(rbSortLines);
    sortLayout->addWidget(rbSortAlpha);

    auto* label = new QLabel(Tr("Local anchors in selected files:"), this);
    tvAnchors = new QTreeWidget(this);
    tvAnchors->setObjectName(QStringLiteral("tvAnchors"));
    tvAnchors->setColumnCount(1);
    tvAnchors->header()->hide();
    tvAnchors->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tvAnchors->header()->setStretchLastSection(false);
    tvAnchors->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvAnchors->setSelectionMode(QAbstractItemView::SingleSelection);
    tvAnchors->setUniformRowHeights(true);
    tvAnchors->setItemDelegate(new TResultDelegate(tvAnchors));
    tvAnchors->setProperty("notr", true);
    label->setBuddy(tvAnchors);

    btnAnchorSearch = new QPushButton(Tr("Search anchors"), this);
    btnAnchorSearch->setObjectName(QStringLiteral("btnAnchorSearch"));
    btnAnchorStop = new QPushButton(Tr("Stop search"), this);
    btnAnchorStop->setObjectName(QStringLiteral("btnAnchorStop"));
    btnAnchorExport = new QPushButton(this);
    btnAnchorExport->setObjectName(QStringLiteral("btnAnchorExport"));
    btnAnchorExport->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    btnAnchorExport->setToolTip(Tr("Save anchor list to file"));
    // No button becomes a default button that Enter would press if the page is placed in a dialog.
    for (QPushButton* b : {btnAnchorSearch, btnAnchorStop, btnAnchorExport})
        b->setAutoDefault(false);
    pbAnchor = new QProgressBar(this);
    pbAnchor->setObjectName(QStringLiteral("pbAnchor"));
    pbAnchor->setRange(0, 1);
    pbAnchor->setValue(0);
    pbAnchor->setTextVisible(false);
    lblAnchorStatus = new QLabel(this);
    lblAnchorStatus->setObjectName(QStringLiteral("lblAnchorStatus"));
    // File names and error messages are shown as they are and are never read as rich text.
    lblAnchorStatus->setTextFormat(Qt::PlainText);
    lblAnchorStatus->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAnchorSearch, 1);
    buttons->addWidget(btnAnchorStop);
    buttons->addWidget(btnAnchorExport);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scopes);
    layout->addWidget(sort);
    layout->addWidget(label);
    layout->addWidget(tvAnchors, 1);
    layout->addLayout(buttons);
    layout->addWidget(pbAnchor);
    layout->addWidget(lblAnchorStatus);

    connect(btnAnchorSearch, &QPushButton::clicked, this, &TAnchorPage::StartScan);
    connect(btnAnchorStop, &QPushButton::clicked, this, &TAnchorPage::StopScan);
    connect(btnAnchorExport, &QPushButton::clicked, this, &TAnchorPage::ExportList);
    // OpenSelected works from the selection, so the double-clicked item is made current (and, with
    // single selection, selected) first.
    connect(tvAnchors, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        tvAnchors->setCurrentItem(item);
        OpenSelected();
    });
}

bool TAnchorPage::Running() const {
    return FRunner->Running();
}

// When neither of the other two buttons is checked, the scope falls back to the active file.
TAnchorScope TAnchorPage::Scope() const {
    if (rbAnchorOpen->isChecked()) return asOpenFiles;
    if (rbAnchorProject->isChecked()) return asProject;
    return asActiveFile;
}

void TAnchorPage::SetScope(TAnchorScope scope) {
    (scope == asOpenFiles ? rbAnchorOpen
     : scope == asProject ? rbAnchorProject
                          : rbAnchorCurrent)
        ->setChecked(true);
}

TAnchorOrder TAnchorPage::Order() const {
    return rbSortAlpha->isChecked() ? aoAlphabetical : aoByLine;
}

void TAnchorPage::SetOrder(TAnchorOrder order) {
    (order == aoAlphabetical ? rbSortAlpha : rbSortLines)->setChecked(true);
}

QString TAnchorPage::StatusText() const {
    return lblAnchorStatus->text();
}

// Scope, order, search and export can be used only while idle, and Stop only while a scan runs.
void TAnchorPage::ApplyEnabling() {
    const bool idle = !Running();
    for (QWidget* w : std::initializer_list<QWidget*>{rbAnchorCurrent, rbAnchorOpen,
                                                      rbAnchorProject, rbSortLines, rbSortAlpha,
                                                      btnAnchorSearch, btnAnchorExport})
        w->setEnabled(idle);
    btnAnchorStop->setEnabled(!idle);
}

void TAnchorPage::StartScan() {
    if (Running()) return;
    // The files are read from disk: what the editors hold must be there first.
    FHost.SaveAllDocuments();
    TScanRequest request;
    request.Scope = Scope();
    request.Order = Order();
    request.ProjectFolder = FHost.ProjectFolder();
    // For asProject, Files stays empty because the scan collects files from ProjectFolder. If the
    // active document was never saved, the list stays empty and the scan finds nothing.
    if (request.Scope == asActiveFile) {
        const QString active = FHost.ActiveDocumentFile();
        if (!active.isEmpty()) request.Files << active;
    } else if (request.Scope == asOpenFiles) {
        request.Files = FHost.OpenDocumentFiles();
    }
    // Kept from the start so that ScanDone and WriteList go by the scope of the shown result, even
    // if the radio buttons change after the scan.
    FScannedScope = request.Scope;
    tvAnchors->clear();
    FFiles.clear();
    pbAnchor->setRange(0, 1);
    pbAnchor->setValue(0);
    lblAnchorStatus->clear();
    // When Start refuses, the page stays cleared and the enabling is left unchanged.
    if (!FRunner->Start(request)) return;
    ApplyEnabling();
    // Focus moves to Stop so that the keyboard can end the scan; this is skipped while the page is
    // not shown.
    if (btnAnchorStop->isVisible()) btnAnchorStop->setFocus();
}

void TAnchorPage::StopScan() {
    FRunner->Stop();
}

// Clearing the flag keeps an export that was waiting for this scan from being run by a later scan.
void TAnchorPage::StopAndWait() {
    FExportAfterScan = false;
    FRunner->StopAndWait();
    ApplyEnabling();
}

// The nodes are built first and added in one call. Every item is a TResultItem, which OpenSelected
// relies on.
void TAnchorPage::ScanDone(const TScanSummary& summary) {
    FFiles = summary.Files;
    QList<QTreeWidgetItem*> nodes;
    nodes.reserve(FFiles.size());
    for (const TScannedFile& file : std::as_const(FFiles)) {
        auto* node = new TResultItem(file.NodeText);
        node->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
        QList<QTreeWidgetItem*> entries;
        entries.reserve(file.Entries.size());
        for (const TTextLine& entry : file.Entries)
            entries.append(new TResultItem(entry.Text, entry.Pos));
        node->addChildren(entries);
        nodes.append(node);
    }
    tvAnchors->addTopLevelItems(nodes);
    // Only an active-file scan expands its one file node.
    if (FScannedScope == asActiveFile && !nodes.isEmpty()) nodes.first()->setExpanded(true);
    QString status = SummaryText(summary);
    // Any CR LF in the summary text becomes a single newline for the label.
    status.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lblAnchorStatus->setText(status);
    ApplyEnabling();
    // A read error cancels any pending export, and the dialog shows the failing file above the
    // message.
    if (!summary.Error.isEmpty()) {
        FExportAfterScan = false;
        ErrorDialog(
            TMsgText::Raw(QString(), summary.ErrorFile + QStringLiteral("\r\n") + summary.Error));
    }
    emit ScanFinished(summary);
    // std::exchange reads and clears the flag in one step, so one export request writes at most
    // once. A cancelled scan never exports, and an empty result gives a message instead.
    if (std::exchange(FExportAfterScan, false) && !summary.Cancelled) {
        if (FFiles.isEmpty())
            ErrorDialog(Tr("Found no anchors"));
        else
            WriteList();
    }
}

// A top node opens its file with the caret at 1,1. A child takes its file from the parent's text
// and selects its own position.
void TAnchorPage::OpenSelected() {
    const QList<QTreeWidgetItem*> selected = tvAnchors->selectedItems();
    if (selected.isEmpty()) return;
    const auto* item = static_cast<const TResultItem*>(selected.first());
    TBufferCoord begin{1, 1};
    TBufferCoord end{1, 1};
    QString nodeText = item->text(0);
    if (const QTreeWidgetItem* parent = item->parent()) {
        nodeText = parent->text(0);
        if (item->Pos()) {
            begin = item->Pos()->BBegin;
            end = item->Pos()->BEnd;
        }
    }
    // The node text may be relative to the project folder, and ResolveFileNode turns it back into
    // a full path.
    const QString file = ResolveFileNode(nodeText, FHost.ProjectFolder());
    // On failure the host has already shown its own message.
    if (!FHost.OpenDocument(file)) return;
    FHost.SelectInActiveDocument(begin, end);
}

void TAnchorPage::ExportList() {
    if (Running()) return;
    // An empty tree, which is also what a scan with no anchors leaves, starts a scan and defers
    // the writing to ScanDone.
    if (tvAnchors->topLevelItemCount() == 0) {
        FExportAfterScan = true;
        StartScan();
        return;
    }
    WriteList();
}

void TAnchorPage::WriteList() {
    const QString folder = FHost.ProjectFolder();
    const QString active = FHost.ActiveDocumentFile();
    TFileRequest request;
    request.Mode = TFileRequest::Save;
    request.Title = Tr("Save anchor list to");
    request.Folder = folder;
    request.Filters = {Tr("Text document") + QStringLiteral(" (*.txt)"),
                       Tr("all") + QStringLiteral(" (*)")};
    request.DefaultExtension = QStringLiteral("txt");
    // An active-file scan proposes the active file's complete base name, for example "/p/a.b.html"
    // gives "a.b.txt". Other scopes propose the project name, and no name is proposed when the
    // chosen one is empty.
    const QString proposed = FScannedScope == asActiveFile && !active.isEmpty()
                                 ? QFileInfo(active).completeBaseName()
                                 : FHost.ProjectName();
    if (!proposed.isEmpty()) request.FileName = proposed + QStringLiteral(".txt");
    // Only the first chosen file is used.
    const QStringList chosen = Prompt().ChooseFiles(request);
    if (chosen.isEmpty()) return;
    const QString target = chosen.first();
    QString error;
    if (!SafeFile::WriteAtomically(target, ExportText(FHost.ProjectName(), folder, FFiles),
                                   &error)) {
        ErrorDialog(Tr("Error saving anchor list to file!"));
        return;
    }
    // Someone may have chosen the document itself; its window must not keep the old text.
    if (!active.isEmpty() && SafeFile::WriteTarget(active) == SafeFile::WriteTarget(target))
        FHost.FileRewritten(active);
}
