/*
 * Runs the page that searches for text, and optionally replaces it, in open files, the project or
 * a folder. The page builds its controls and hands a TSearchRequest to TSearchRunner. The runner
 * reports back through signals: Progress drives the bar, FileDone and FileSkipped fill the result
 * view, and Finished ends the run in RunFinished. While replacing, the runner calls AskReplace,
 * which shows a TFileReplaceDialog. ApplyEnabling is the one place where controls are enabled to
 * match whether a run is going and which options are chosen. Scope changes the host asks for while
 * a run is going are held in FScopeUpdatePending and applied when the run finishes.
 */
#include "tools/SearchPage.h"

#include "common/FolderChooser.h"
#include "common/HListBox.h"
#include "common/MsgDialogs.h"
#include "foundation/AppVersion.h"
#include "foundation/Gettext.h"
#include "foundation/IniFileUtils.h"
#include "tools/FileReplDlg.h"
#include "tools/SearchPageLogic.h"
#include "tools/SearchResults.h"
#include "tools/SearchRunner.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace FileSearch;
namespace Logic = SearchPageLogic;

namespace {

// The folder box: closing its drop-down list chooses "This directory".
class TFolderCombo final : public THistoryCombo {
public:
    using THistoryCombo::THistoryCombo;
    // This is called after the drop-down closes, whether or not an entry was picked.
    std::function<void()> OnCloseUp;
    void hidePopup() override {
        THistoryCombo::hidePopup();
        if (OnCloseUp) OnCloseUp();
    }
};

// Builds a history combo box with the page's usual item limit and a minimum width of ten
// characters.
THistoryCombo* HistoryBox(QWidget* parent, const char* name) {
    auto* combo = new THistoryCombo(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->SetMaxItems(THistoryList::DefaultMaxLen);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(10);
    return combo;
}

QCheckBox* CheckBox(QWidget* parent, const char* name, const QString& caption) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

// The result view is created without a parent, so the page owns it until another widget takes it
// as a child.
TSearchPage::TSearchPage(TSearchHost& host, QWidget* parent)
    : QWidget(parent), FHost(host), FRunner(new TSearchRunner(this)),
      FResults(new TSearchResultsView) {
    setObjectName(QStringLiteral("tsSearch"));
    CreateControls();

    FResults->SetOpener([this](const TResultTarget& target) { OpenResult(target); });
    connect(FRunner, &TSearchRunner::Progress, this, [this](int index, int count) {
        // One step per file; a range of 0..0 would make the bar a busy indicator.
        pbSearch->setRange(0, std::max(1, count));
        pbSearch->setValue(index + 1);
    });
    connect(FRunner, &TSearchRunner::FileDone, this, [this](const TTextInfo& file) {
        // FResults is checked before use because it is a guarded pointer that may already be gone.
        if (FResults) FResults->AddFile(file);
    });
    connect(FRunner, &TSearchRunner::FileSkipped, this, [this](const TSkippedFile& file) {
        if (FResults) FResults->AddSkippedFile(file.FileName, SkipReasonText(file.Reason));
    });
    connect(FRunner, &TSearchRunner::Finished, this, &TSearchPage::RunFinished);
    FRunner->SetConfirmHandler([this](const TConfirmRequest& r) { return AskReplace(r); });

    // Starts with replacing off: Confirm is unticked, the replace controls are disabled, and the
    // enabling matches the idle state.
    ReplaceToggled(false);
    ApplyEnabling();
}

// The run is stopped first, while the controls that its handlers touch still exist.
TSearchPage::~TSearchPage() {
    FRunner->StopAndWait();
    // Nobody took the result view into a panel: it is still ours.
    if (FResults && !FResults->parent()) delete FResults;
}

void TSearchPage::CreateControls() {
    auto* searchLabel = new QLabel(Tr("Search for:"), this);
    hcSearch = HistoryBox(this, "hcSearch");
    searchLabel->setBuddy(hcSearch);
    cbReplace = CheckBox(this, "cbReplace", Tr("Replace by:"));
    hcReplace = HistoryBox(this, "hcReplace");
    cbCase = CheckBox(this, "cbCase", Tr("Ignore case"));
    cbWord = CheckBox(this, "cbWord", Tr("Whole words"));
    cbConfirm = CheckBox(this, "cbConfirm", Tr("Confirm replacement"));

    gbSearchIn = new QGroupBox(Tr("Search in"), this);
    gbSearchIn->setObjectName(QStringLiteral("gbSearchIn"));
    rbSearchOpen = new QRadioButton(Tr("All opened files"), gbSearchIn);
    rbSearchOpen->setObjectName(QStringLiteral("rbSearchOpen"));
    rbSearchProject = new QRadioButton(Tr("All files of project"), gbSearchIn);
    rbSearchProject->setObjectName(QStringLiteral("rbSearchProject"));
    rbSearchFolder = new QRadioButton(Tr("This directory"), gbSearchIn);
    rbSearchFolder->setObjectName(QStringLiteral("rbSearchFolder"));
    rbSearchOpen->setChecked(true);
    // TFolderCombo cannot come from HistoryBox, so the same settings are repeated here.
    auto* folderCombo = new TFolderCombo(gbSearchIn);
    folderCombo->setObjectName(QStringLiteral("hcSearchDir"));
    folderCombo->SetMaxItems(THistoryList::DefaultMaxLen);
    folderCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    folderCombo->setMinimumContentsLength(10);
    // Folder names differ by letter case on this system.
    folderCombo->HistoryList().SetCaseSensitive(true);
    // Picking a folder from the list selects the "This directory" scope, but only while no run is
    // going.
    folderCombo->OnCloseUp = [this] {
        if (!Running()) SelectScope(ssFolder);
    };
    hcSearchDir = folderCombo;
    btnSearchDir = new QPushButton(QStringLiteral("..."), gbSearchIn);
    btnSearchDir->setObjectName(QStringLiteral("btnSearchDir"));
    btnSearchDir->setToolTip(Tr("Directory for search and replace"));
    btnSearchDir->setAutoDefault(false);
    // The width is the "..." text plus four average characters of padding.
    btnSearchDir->setFixedWidth(
        btnSearchDir->fontMetrics().horizontalAdvance(btnSearchDir->text()) +
        btnSearchDir->fontMetrics().averageCharWidth() * 4);
    cbSearchSubDir = CheckBox(gbSearchIn, "cbSearchSubDir", Tr("Include subdirectories"));

    auto* typesLabel = new QLabel(Tr("File types:"), this);
    hcSearchTypes = HistoryBox(this, "hcSearchTypes");
    typesLabel->setBuddy(hcSearchTypes);

    btnStartSearch = new QPushButton(Tr("Start search"), this);
    btnStartSearch->setObjectName(QStringLiteral("btnStartSearch"));
    btnStopSearch = new QPushButton(Tr("Stop search"), this);
    btnStopSearch->setObjectName(QStringLiteral("btnStopSearch"));
    for (QPushButton* b : {btnStartSearch, btnStopSearch})
        b->setAutoDefault(false);
    pbSearch = new QProgressBar(this);
    pbSearch->setObjectName(QStringLiteral("pbSearch"));
    // A range of 0..1 at value 0 shows an empty bar instead of a busy indicator.
    pbSearch->setRange(0, 1);
    pbSearch->setValue(0);
    pbSearch->setTextVisible(false);
    lblSearchStatus = new QLabel(this);
    lblSearchStatus->setObjectName(QStringLiteral("lblSearchStatus"));
    lblSearchStatus->setTextFormat(Qt::PlainText);
    lblSearchStatus->setWordWrap(true);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(hcSearchDir, 1);
    folderRow->addWidget(btnSearchDir);
    auto* scopes = new QVBoxLayout(gbSearchIn);
    scopes->addWidget(rbSearchOpen);
    scopes->addWidget(rbSearchProject);
    scopes->addWidget(rbSearchFolder);
    scopes->addLayout(folderRow);
    scopes->addWidget(cbSearchSubDir);

    auto* runRow = new QHBoxLayout;
    runRow->addWidget(btnStartSearch);
    runRow->addWidget(btnStopSearch);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(searchLabel);
    layout->addWidget(hcSearch);
    layout->addWidget(cbReplace);
    layout->addWidget(hcReplace);
    layout->addWidget(cbCase);
    layout->addWidget(cbWord);
    layout->addWidget(cbConfirm);
    layout->addWidget(gbSearchIn);
    layout->addWidget(typesLabel);
    layout->addWidget(hcSearchTypes);
    layout->addLayout(runRow);
    layout->addWidget(pbSearch);
    layout->addWidget(lblSearchStatus);
    layout->addStretch(1);

    // The connections are made after every control exists, because the handlers touch several
    // controls.
    connect(cbReplace, &QCheckBox::toggled, this, &TSearchPage::ReplaceToggled);
    connect(rbSearchOpen, &QRadioButton::clicked, this, [this] { ScopeClicked(ssOpenFiles); });
    connect(rbSearchProject, &QRadioButton::clicked, this, [this] { ScopeClicked(ssProject); });
    connect(rbSearchFolder, &QRadioButton::clicked, this, [this] { ScopeClicked(ssFolder); });
    connect(btnSearchDir, &QPushButton::clicked, this, &TSearchPage::ChooseFolder);
    connect(btnStartSearch, &QPushButton::clicked, this, &TSearchPage::StartSearch);
    connect(btnStopSearch, &QPushButton::clicked, this, &TSearchPage::StopSearch);
}

bool TSearchPage::Running() const {
    return FRunner->Running();
}

TSearchScope TSearchPage::Scope() const {
    if (rbSearchProject->isChecked()) return ssProject;
    if (rbSearchFolder->isChecked()) return ssFolder;
    // When neither of the other buttons is checked, the scope is the open files.
    return ssOpenFiles;
}

// For example, when idle with replacing unticked, the search controls are enabled but the replace
// box and Confirm are not. During a replace run, opening results is locked.
void TSearchPage::ApplyEnabling() {
    const bool idle = !Running();
    const bool replace = cbReplace->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{hcSearch, cbReplace, cbCase, cbWord, hcSearchDir,
                                         btnSearchDir, hcSearchTypes, btnStartSearch})
        w->setEnabled(idle);
    hcReplace->setEnabled(idle && replace);
    cbConfirm->setEnabled(idle && replace);
    rbSearchOpen->setEnabled(idle && FOpenEnabled);
    rbSearchProject->setEnabled(idle && FProjectEnabled);
    rbSearchFolder->setEnabled(idle);
    cbSearchSubDir->setEnabled(idle && Scope() == ssFolder);
    btnStopSearch->setEnabled(!idle);
    if (FResults) FResults->SetOpenLocked(!idle && FReplacing);
}

void TSearchPage::SetStatus(const QString& text) {
    QString shown = text;
    // Summary texts use CR LF; the label gets single '\n' breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lblSearchStatus->setText(shown);
}

void TSearchPage::ReplaceToggled(bool ticked) {
    // Asking stays the rule whenever replacing is switched on.
    cbConfirm->setChecked(ticked);
    ApplyEnabling();
    // Focus moves only when this window is active, so another window keeps its focus.
    if (ticked && window()->isActiveWindow()) hcReplace->setFocus();
}

void TSearchPage::SelectScope(TSearchScope scope) {
    // Keeping the current scope returns at once, which leaves any file types the user typed in
    // place.
    if (Scope() == scope) return;
    QRadioButton* button = scope == ssProject  ? rbSearchProject
                           : scope == ssFolder ? rbSearchFolder
                                               : rbSearchOpen;
    button->setChecked(true);
    ScopeClicked(scope);
}

void TSearchPage::ScopeClicked(TSearchScope scope) {
    // The project's file types are used only while the project scope is enabled.
    if (scope != ssProject || FProjectEnabled)
        hcSearchTypes->setEditText(
            Logic::TypesForScope(scope, FHost.ActiveDocumentFile(), FHost.ProjectTextTypes()));
    ApplyEnabling();
}

void TSearchPage::UpdateSearchScope() {
    // While a run is going the update is only marked as pending. RunFinished applies it
    // afterwards.
    if (Running()) {
        FScopeUpdatePending = true;
        return;
    }
    FScopeUpdatePending = false;
    Logic::TScopeInput input;
    input.HasOpenFiles = !FHost.OpenDocumentFiles().isEmpty();
    input.HasProject = !FHost.ProjectFolder().isEmpty();
    input.Selected = Scope();
    input.ActiveFile = FHost.ActiveDocumentFile();
    input.ProjectTypes = FHost.ProjectTextTypes();
    // EvaluateScope may pick a different scope, for example when the checked one is no longer
    // available.
    const Logic::TScopeState state = Logic::EvaluateScope(input);
    FOpenEnabled = state.OpenEnabled;
    FProjectEnabled = state.ProjectEnabled;
    QRadioButton* button = state.Selected == ssProject  ? rbSearchProject
                           : state.Selected == ssFolder ? rbSearchFolder
                                                        : rbSearchOpen;
    button->setChecked(true);
    hcSearchTypes->setEditText(state.FileTypes);
    ApplyEnabling();
}

void TSearchPage::PageShown() {
    // The results panel is shown even during a run. Everything after that would change the current
    // request's fields, so it waits until the page is idle.
    FHost.ShowSearchResults(true);
    if (Running()) return;
    const QString folder = FHost.CurrentFolder();
    if (!folder.isEmpty()) hcSearchDir->setEditText(FolderHistoryEntry(folder));
    UpdateSearchScope();
    for (THistoryCombo* combo : {hcSearch, hcReplace})
        if (combo->HistoryList().Count() > 0) combo->setEditText(combo->HistoryList()[0]);
}

void TSearchPage::PageHidden() {
    FHost.ShowSearchResults(false);
}

void TSearchPage::ChooseFolder() {
    if (Running()) return;
    QString folder = hcSearchDir->currentText();
    if (!SelectFolder(Tr("Directory for search and replace"), false, false, folder,
                      FHost.CurrentFolder()))
        return;
    // The chosen folder is put into the folder box and also selects the folder scope.
    hcSearchDir->setEditText(FolderHistoryEntry(folder));
    SelectScope(ssFolder);
}

void TSearchPage::LoadSettings(const TUnicodeIniFile& ini, bool fileReplace) {
    hcSearch->LoadFromIni(ini, Logic::SectionFind);
    hcReplace->LoadFromIni(ini, Logic::SectionReplace);
    hcSearchDir->LoadFromIni(ini, Logic::SectionDirs);
    hcSearchTypes->LoadFromIni(ini, Logic::SectionTypes);
    // ReplaceToggled is called directly because QCheckBox emits toggled only on a change. Without
    // the call, an unchanged state would leave Confirm and the enabling as they were.
    cbReplace->setChecked(fileReplace);
    ReplaceToggled(fileReplace);
}

void TSearchPage::SaveSettings(TUnicodeIniFile& ini) const {
    hcSearch->SaveToIni(ini, Logic::SectionFind, false);
    hcReplace->SaveToIni(ini, Logic::SectionReplace, false);
    hcSearchDir->SaveToIni(ini, Logic::SectionDirs, false);
    hcSearchTypes->SaveToIni(ini, Logic::SectionTypes, false);
}

bool TSearchPage::FileReplace() const {
    return cbReplace->isChecked();
}

// The Enter key starts a search, and true consumes the key press.
bool TSearchPage::FilterStartKey(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only the page's own controls: in the editor Enter must break the line,
    // or what is typed after it would be lost to a search nobody asked for.
    if (!widget || !isVisible() || !isAncestorOf(widget)) return false;
    StartSearch();
    return true;
}

void TSearchPage::StartSearch() {
    if (Running()) return;
    const QString searchText = hcSearch->currentText();
    // An empty search text starts nothing.
    if (searchText.isEmpty()) return;
    const bool replace = cbReplace->isChecked();

    // The dialog is created before the position is computed, because the position needs its
    // height.
    if (!FReplaceDialog) FReplaceDialog = new TFileReplaceDialog(this);
    // The confirmations of this run open above and right of the pointer, so
    // they do not cover the button that started it.
    FConfirmPos = QCursor::pos() + QPoint(50, -FReplaceDialog->sizeHint().height() - 20);

    if (replace) {
        if (!ConfirmDialog(
                AppVersion::ProgramName(),
                TMsgText::Raw(QString(), Tr("Are you sure to change the selected files?"))))
            return;
        // Replacing needs every document to be saved first. If the host refuses, nothing starts.
        if (!FHost.SaveAllDocuments()) return;
    }
    SetStatus(Tr("Start searching"));

    TSearchRequest request;
    request.Options.SearchText = searchText;
    request.Options.Replace = replace;
    request.Options.ReplaceText = hcReplace->currentText();
    request.Options.IgnoreCase = cbCase->isChecked();
    request.Options.WholeWords = cbWord->isChecked();
    request.Options.Confirm = replace && cbConfirm->isChecked();
    request.FileTypes = hcSearchTypes->currentText();
    request.Scope = Scope();
    // The texts go into the histories before the folder is checked, so a run stopped by a missing
    // folder still records them.
    hcSearch->AddItem(searchText);
    if (replace) hcReplace->AddItem(request.Options.ReplaceText);
    hcSearchTypes->AddItem(request.FileTypes);

    FResults->Clear();
    pbSearch->setRange(0, 1);
    pbSearch->setValue(0);

    switch (request.Scope) {
    case ssOpenFiles:
        request.OpenFiles = FHost.OpenDocumentFiles();
        break;
    case ssProject:
        request.Folder = FHost.ProjectFolder();
        break;
    case ssFolder: {
        request.Folder = hcSearchDir->currentText();
        request.SubFolders = cbSearchSubDir->isChecked();
        // A missing folder ends the request right here, without the runner. SearchFinished reports
        // FolderMissing, and the running state never changes.
        if (request.Folder.isEmpty() || !QFileInfo(request.Folder).isDir()) {
            ReportMissingFolder(request.Folder);
            TSearchSummary none;
            none.FolderMissing = true;
            SetStatus(SummaryText(none));
            emit SearchFinished(none);
            return;
        }
        hcSearchDir->AddItem(request.Folder);
        break;
    }
    }

    // FReplacing is set before Start so that ApplyEnabling, called from SetRunning, locks opening
    // results for a replace run.
    FReplacing = replace;
    // The running state changes only when the runner has accepted the request.
    if (FRunner->Start(request)) SetRunning(true);
}

void TSearchPage::SetRunning(bool running) {
    ApplyEnabling();
    if (running && btnStopSearch->isVisible()) btnStopSearch->setFocus();
    // Focus moves to Stop only if the Stop button can be seen.
    emit RunningChanged(running);
}

void TSearchPage::StopSearch() {
    // Stopping only asks the run to end. The result comes later through Finished and RunFinished.
    FRunner->Stop();
    // A confirmation on the screen answers Cancel and the run ends at once.
    if (FReplaceDialog && FReplaceDialog->isVisible()) FReplaceDialog->reject();
}

// Blocks until the run has ended. A summary marked as cancelled then passes through RunFinished,
// which resets the status, the enabling and the signals as after any run.
void TSearchPage::StopAndWait() {
    if (!Running()) return;
    if (FReplaceDialog && FReplaceDialog->isVisible()) FReplaceDialog->reject();
    FRunner->StopAndWait();
    TSearchSummary stopped;
    stopped.Cancelled = true;
    RunFinished(stopped);
}

TReplaceAnswer TSearchPage::AskReplace(const TConfirmRequest& request) {
    // The guarded pointers catch the page or the dialog being destroyed while the dialog's own
    // event loop runs.
    const QPointer<TSearchPage> self(this);
    const QPointer<TFileReplaceDialog> dialog(FReplaceDialog);
    if (!dialog) return raCancel;
    // The excerpt is built around the match's start character and the length of the search text.
    const QString line = Logic::LineExcerpt(request.LineText, request.Match.BBegin.Char,
                                            static_cast<int>(request.SearchText.size()));
    const TReplaceAnswer answer = dialog->Execute(FConfirmPos, request.FileName,
                                                  request.ReplaceText, request.SearchText, line);
    // The window may have gone while the dialog was open.
    if (!self || !dialog) return raCancel;
    return answer;
}

void TSearchPage::RunFinished(const TSearchSummary& summary) {
    // This is read before FReplacing is cleared. The host hears about rewritten files only after a
    // replace run that wrote something.
    const bool replaced = FReplacing && !summary.Written.isEmpty();
    FReplacing = false;
    SetStatus(SummaryText(summary));
    SetRunning(false);
    if (!summary.Error.isEmpty()) {
        ErrorDialog(
            AppVersion::ProgramName(),
            TMsgText::Raw(QString(), summary.ErrorFile + QStringLiteral("\r\n") + summary.Error));
    }
    if (replaced) FHost.FilesRewritten(summary.Written);
    // A scope update that was held back during the run is applied now.
    if (FScopeUpdatePending) UpdateSearchScope();
    emit SearchFinished(summary);
}

void TSearchPage::OpenResult(const TResultTarget& target) {
    // The match is selected only if the host managed to open its file.
    if (!FHost.OpenDocument(target.FileName)) return;
    FHost.SelectInActiveDocument(target.Pos.BBegin, target.Pos.BEnd);
}
