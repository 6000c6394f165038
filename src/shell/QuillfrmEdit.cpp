// The find and navigation commands, printing and the file browser panel in
// the main window: each lives in its own class; this is where they meet
// the window.
#include "shell/Quillfrm.h"

#include "authoring/AuthoringContext.h"
#include "document/EditCommands.h"
#include "document/FindReplDlg.h"
#include "document/QuillMDI.h"
#include "foundation/Gettext.h"
#include "foundation/IniFileUtils.h"
#include "print/PrintCommands.h"
#include "shell/FileBrowser.h"
#include "spell/SpellCommands.h"

#include <QComboBox>

// Builds the edit, print and spell command sets and the file browser panel and wires them into the
// main window. Each command set gets the document manager and a prompts object owned by the window
// through a unique_ptr; their actions are added to the window, and Action looks a name up in the
// window's own actions first, then in each command set. The Set*Prompts methods swap the prompts
// object and need CreateEditAndPrint to have run first. The file browser is given host callbacks
// and follows the folder of the active or renamed document.
void THauptForm::CreateEditAndPrint() {
    FEditPrompts = std::make_unique<TWidgetEditPrompts>(this);
    FEdit = new TEditCommands(*FDocuments, this, FEditPrompts.get());
    addActions(FEdit->Actions());
    connect(FEdit, &TEditCommands::CommandExecuted, this, [this] { ShowStatus(false); });
    // The stored find and replace history goes into Settings.FindText and Settings.ReplaceText.
    FEdit->LoadFromIni(TUnicodeIniFile::CreateForRead(Paths.IniName), Settings.FindText,
                       Settings.ReplaceText);

    FPrintPrompts = std::make_unique<TWidgetPrintPrompts>(this);
    FPrint = new TPrintCommands(*FDocuments, Settings.Printer, Settings.PrinterName, this,
                                FPrintPrompts.get());
    addActions(FPrint->Actions());

    FSpellPrompts = std::make_unique<TWidgetSpellPrompts>(this);
    TSpellCommands::THost spellHost;
    spellHost.MainCaption = [this] { return windowTitle(); };
    // Selection and DefaultLanguage return references, so the spell commands change Settings
    // directly.
    spellHost.Selection = [this]() -> std::vector<int>& { return Settings.Dictionaries; };
    spellHost.DefaultLanguage = [this]() -> int& { return Settings.DictionaryLanguage; };
    spellHost.AskRestart = [this](const QString& question) { return AskRestart(question); };
    spellHost.LoadingProject = [this] { return LoadingProj; };
    FSpell = new TSpellCommands(*FDocuments, std::move(spellHost), this, FSpellPrompts.get());
    addActions(FSpell->Actions());
    connect(FSpell, &TSpellCommands::LanguageChanged, this, [this] { ShowStatus(false); });
}

void THauptForm::SetSpellPrompts(TSpellPrompts* prompts) {
    // The old prompts object is deleted before the command set receives the new one, which the
    // window now owns.
    FSpellPrompts.reset(prompts);
    FSpell->SetPrompts(prompts);
}

QAction* THauptForm::Action(const QString& name) const {
    // The first match wins; command sets not created yet are skipped, and an unknown name gives
    // null.
    if (QAction* a = FActions.value(name)) return a;
    if (QAction* a = FEdit ? FEdit->Action(name) : nullptr) return a;
    if (QAction* a = FSpell ? FSpell->Action(name) : nullptr) return a;
    return FPrint ? FPrint->Action(name) : nullptr;
}

void THauptForm::SetEditPrompts(TEditPrompts* prompts) {
    FEditPrompts.reset(prompts);
    FEdit->SetPrompts(prompts);
}

void THauptForm::SetPrintPrompts(TPrintPrompts* prompts) {
    FPrintPrompts.reset(prompts);
    FPrint->SetPrompts(prompts);
}

QWidget* THauptForm::CreateFileBrowser(QWidget* parent) {
    TFileBrowser::THost host;
    host.Types = [this]() -> const TEditPropertiesTable& { return Settings.EditProps; };
    host.ProjectFolder = [this] { return FHtmPath; };
    host.ProjectName = [this] { return FProjectBox ? FProjectBox->currentText() : QString(); };
    host.OpenDocument = [this](const QString& file) { return OpenDocument(file); };
    host.OpenDialog = [this] { ActionOpenExecute(); };
    host.AskText = [this](const QString& title, const QString& label, QString& text) {
        return FAuthoringPrompts->AskText(title, label, text, nullptr);
    };
    FFileBrowser = new TFileBrowser(std::move(host), parent);
    connect(FFileBrowser, &TFileBrowser::FolderChanged, this, [this] { ShowStatus(false); });
    // The browser shows the folder of the document that became active, was opened or saved.
    auto sync = [this](TMDIForm* doc) {
        // Only documents with a file move the browser; a new, unsaved one leaves it where it is.
        if (doc && doc->HasFile()) SyncFileBrowser(doc->TextName());
    };
    connect(FDocuments, &TDocumentManager::ActiveChanged, this, sync);
    connect(FDocuments, &TDocumentManager::DocumentRenamed, this, sync);
    return FFileBrowser;
}

void THauptForm::SyncFileBrowser(const QString& fileName) {
    if (FFileBrowser) FFileBrowser->SyncFileBrowser(fileName);
}

void THauptForm::FollowProjectRoot() {
    // A new project folder is shown unless the tree is already inside it.
    if (!FFileBrowser || FHtmPath == FBrowserRoot) return;
    FBrowserRoot = FHtmPath;
    FFileBrowser->ShowProjectRoot(FHtmPath);
}
