// The "Search in files" page and publishing: the main window's part in them.
// Both reach the documents through small adapters over the document manager.
#include "shell/Quillfrm.h"

#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "foundation/Gettext.h"
#include "foundation/IniFileUtils.h"
#include "projects/ProjectInfo.h"
#include "shell/FileTabs.h"
#include "tools/MacroPanel.h"
#include "tools/SearchResults.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>

// Gives the search page the open documents, the project and the main window through TSearchHost
// alone. It keeps references to the form and its document manager, so it must not outlive the
// form, which owns it in FSearchHost.
class TSearchHostAdapter final : public TSearchHost {
public:
    explicit TSearchHostAdapter(THauptForm& form) : FForm(form), FDocs(form.Docs()) {}

    // A document without a file is left out, so an unsaved new document is never searched. The
    // list follows the manager's document order.
    QStringList OpenDocumentFiles() const override {
        QStringList files;
        for (TMDIForm* d : FDocs.Documents())
            if (d->HasFile()) files << d->TextName();
        return files;
    }
    QString ActiveDocumentFile() const override {
        TMDIForm* d = FDocs.Active();
        return d && d->HasFile() ? d->TextName() : QString();
    }
    // With no active project this and ProjectTextTypes give an empty string, while CurrentFolder
    // still gives HtmPath.
    QString ProjectFolder() const override {
        return FForm.ActProject ? FForm.HtmPath() : QString();
    }
    QString ProjectTextTypes() const override {
        return FForm.ActProject ? FForm.ActProject->TextTypes : QString();
    }
    QString CurrentFolder() const override { return FForm.HtmPath(); }
    bool SaveAllDocuments() override { return FDocs.SaveAll(); }
    bool OpenDocument(const QString& fileName) override { return FForm.OpenDocument(fileName); }
    // Does nothing when no document is active. After setting the selection it moves keyboard focus
    // into the editor.
    void SelectInActiveDocument(const TBufferCoord& begin, const TBufferCoord& end) override {
        TMDIForm* d = FDocs.Active();
        if (!d) return;
        d->Buffer().SetSelection(end, begin);
        d->FocusEditor();
    }
    // The manager learns of every rewritten file first. Only then does the active document refresh
    // its text, so the editor in view shows the new contents.
    void FilesRewritten(const QStringList& fileNames) override {
        FDocs.FilesRewritten(fileNames);
        if (TMDIForm* d = FDocs.Active()) d->UpdateText();
    }
    void ShowSearchResults(bool show) override { FForm.ShowSearchResults(show); }

private:
    THauptForm& FForm;
    TDocumentManager& FDocs;
};

// Serves the transfer controller the same way. The changed-document calls work on each document's
// WasChanged mark, not on Modified.
class TTransferHostAdapter final : public TTransferHost {
public:
    explicit TTransferHostAdapter(THauptForm& form) : FForm(form), FDocs(form.Docs()) {}

    QWidget* HostWindow() override { return &FForm; }
    TProjectInfo* ActiveProject() override { return FForm.ActProject; }
    QString ActiveDocumentName() override {
        TMDIForm* d = FDocs.Active();
        return d && d->HasFile() ? d->TextName() : QString();
    }
    // Copies each document's current Modified flag into its WasChanged mark. ChangedDocumentFiles
    // reads these marks later, and ClearChangedMarks resets all of them.
    void MarkChangedDocuments() override {
        for (TMDIForm* d : FDocs.Documents())
            d->SetWasChanged(d->Modified());
    }
    QStringList ChangedDocumentFiles() override {
        // Read after the save: a new document named by it is sent under its new name.
        QStringList names;
        for (TMDIForm* d : FDocs.Documents())
            if (d->WasChanged() && d->HasFile()) names << d->TextName();
        return names;
    }
    void ClearChangedMarks() override {
        for (TMDIForm* d : FDocs.Documents())
            d->SetWasChanged(false);
    }
    bool SaveChangedDocuments() override { return FDocs.SaveAll(); }
    const TAppPaths& AppPaths() override { return FForm.Paths; }
    TFtpTlsSettings TlsSettings() override { return FForm.TlsSettings(); }
    TPasswordAsker& Passwords() override { return FForm.FPrompts.Passwords(); }
    bool UseLogFile() override { return FForm.Settings.UseLogFile; }
    // Writes straight into the form's settings, so the choice is kept with the rest of the form's
    // settings.
    void SetUseLogFile(bool on) override { FForm.Settings.UseLogFile = on; }
    void BusyChanged(bool busy) override { FForm.BusyChanged(busy); }

private:
    THauptForm& FForm;
    TDocumentManager& FDocs;
};

// The adapter is created before the page, because the page holds a reference to it. The results
// view goes into FTopPanel, a stacked widget that the macro panel shares.
void THauptForm::CreateSearchPage() {
    FSearchHost = std::make_unique<TSearchHostAdapter>(*this);
    FSearchPage = new TSearchPage(*FSearchHost, FLeftPanel);
    FSearchPage->setObjectName(QStringLiteral("tsSearch"));
    FLeftPanel->addTab(FSearchPage, Tr("Search in files"));
    FTopPanel->addWidget(FSearchPage->ResultsView());
    // Each tab change tells the page whether it became current, so it can react to being shown or
    // hidden.
    connect(FLeftPanel, &QTabWidget::currentChanged, this, [this](int) {
        if (FLeftPanel->currentWidget() == FSearchPage)
            FSearchPage->PageShown();
        else
            FSearchPage->PageHidden();
    });
    connect(FSearchPage, &TSearchPage::RunningChanged, this, &THauptForm::LockForSearch);
}

// Each pointer is checked, so this gives false before CreateSearchPage or CreateTransfer has run.
bool THauptForm::Busy() const {
    return (FSearchPage && FSearchPage->Running()) || (FTransfer && FTransfer->Busy());
}

// The transfer settings are loaded from the ini file before any action is connected to the
// controller. Actions are looked up by object name in FActions.
void THauptForm::CreateTransfer() {
    FTransferHost = std::make_unique<TTransferHostAdapter>(*this);
    FTransfer = new TTransferController(*FTransferHost, this);
    FTransfer->LoadFromIni(Paths.IniName);
    auto on = [this](const char* name, auto handler) {
        connect(FActions.value(QLatin1String(name)), &QAction::triggered, this, handler);
    };
    on("ActionTransfer", [this] { FTransfer->Transfer(); });
    on("ActionClearServer", [this] { FTransfer->DeleteRemoteDirectory(); });
    on("ActionShowLog", [this] { FTransfer->ShowLog(); });
    // "File &transfer log" in the preferences, before the language menu.
    if (auto* prefs = findChild<QMenu*>(QStringLiteral("itmPreferences"))) {
        QMenu* log = FTransfer->CreateLogMenu(prefs);
        QAction* before = nullptr;
        if (auto* language = findChild<QMenu*>(QStringLiteral("itmLanguage")))
            before = language->menuAction();
        // With no language menu, before stays null and the log menu is appended at the end of the
        // preferences menu.
        prefs->insertMenu(before, log);
    }
}

// Reads the TLS settings from the ini file afresh on every call.
TFtpTlsSettings THauptForm::TlsSettings() {
    TFtpTlsSettings tls;
    tls.Read(TUnicodeIniFile::CreateForRead(Paths.IniName), Paths);
    return tls;
}

// While a transfer or search is busy, the project box and both transfer actions are disabled. The
// status line is refreshed once work ends.
void THauptForm::BusyChanged(bool busy) {
    FProjectBox->setEnabled(!busy);
    FActions.value("ActionTransfer")->setEnabled(!busy);
    FActions.value("ActionClearServer")->setEnabled(!busy);
    if (!busy) ShowStatus(true);
}

// Only actions that are enabled at lock time get disabled and recorded in FLockedForSearch.
// Unlocking therefore re-enables just those, and actions that were already disabled stay disabled.
// A second lock call finds them already disabled and records nothing twice. QPointer turns an
// action deleted in the meantime into null, and the loop skips it.
void THauptForm::LockForSearch(bool locked) {
    // Nothing may change or close documents or projects while files are searched.
    for (QAction* a : actions()) {
        const QString name = a->objectName();
        if (name == QLatin1String("ActionAbout") || name == QLatin1String("ActionSelectDoc") ||
            name == QLatin1String("ActionPreviousWin") || name == QLatin1String("ActionNextWin") ||
            name == QLatin1String("ActionCopy"))
            continue;
        if (locked && a->isEnabled()) {
            a->setEnabled(false);
            FLockedForSearch << a;
        }
    }
    if (!locked) {
        for (const QPointer<QAction>& a : std::as_const(FLockedForSearch))
            if (a) a->setEnabled(true);
        FLockedForSearch.clear();
    }
    FProjectBox->setEnabled(!locked);
    FTabs->setEnabled(!locked);
    for (TMDIForm* d : Documents())
        d->SetReadOnly(locked);
    if (!locked) ShowStatus(true);
}

// FTopPanel shows either the search results or the macro panel. Showing the results ends any macro
// edit and disables the macros action so the panel cannot be switched.
void THauptForm::ShowSearchResults(bool show) {
    QAction* macros = FActions.value("ActionShowMacros");
    if (show) {
        if (FMacroPanel) FMacroPanel->EndEditing();
        if (macros) macros->setEnabled(false);
        FTopPanel->setCurrentWidget(FSearchPage->ResultsView());
        FTopPanel->show();
        // The editor keeps EditSplit and the results get the rest, but at least 100 pixels. For
        // example, with EditSplit 200 and a splitter 250 high the sizes are {200, 100}.
        FDocSplit->setSizes({Settings.Form.EditSplit,
                             std::max(100, FDocSplit->height() - Settings.Form.EditSplit)});
        return;
    }
    // The height is saved only while the panel is visible, and never below 100.
    if (FTopPanel->isVisible()) Settings.Form.EditSplit = std::max(100, FTopPanel->height());
    FTopPanel->hide();
    if (macros) macros->setEnabled(true);
    // The macros page comes back as it was: shown or collapsed.
    if (FMacroPanel && FMacrosShown) ShowMacros(true);
}
