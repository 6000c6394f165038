// Document windows and their tabs: creating, opening, switching and closing.
#include "shell/Quillfrm.h"

#include "common/MsgDialogs.h"
#include "document/Lexers.h"
#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "foundation/Gettext.h"
#include "projects/ProjectInfo.h"
#include "shell/FileTabs.h"

#include <QApplication>
#include <QFileInfo>
#include <QStackedWidget>

// Keeps the main window's document windows, its tab bar and its stacked document area in step.
// ConnectDocumentManager creates the TDocumentManager that holds the documents, and its signal
// handlers carry each addition, removal, rename and activation over to the tabs, the stack and the
// active project. NewWindow builds and configures a window but does not register it;
// AddDocumentTab then hands it to the manager and activates it. FSyncingTabs is set around every
// tab change made by this code, so OnTabChanged ignores the tab bar's own signal and activation
// does not loop back.
void THauptForm::LoadHighlighterSchemes() {
    for (int k = 0; k < HighlighterCount; ++k)
        Highlighters[static_cast<size_t>(k)] =
            Lexers::DefaultScheme(static_cast<THighlighterKind>(k));
    // Only types from ftHtml to ftPerl are looked up, and only those with a highlighter; defaults
    // for every kind were set above, so a type without a file keeps its default scheme.
    for (int t = ftHtml; t <= ftPerl; ++t) {
        THighlighterKind kind;
        if (!HighlighterOfType(static_cast<TFileTypes>(t), kind)) continue;
        const QString section = FileTypeSection(static_cast<TFileTypes>(t));
        // Beside the configuration file first, then the program's default.
        QString file = Paths.Companion(u'-' + section, QStringLiteral("hlt"));
        if (!QFileInfo::exists(file))
            file = Paths.FindData(Paths.ProgramBaseName + u'-' + section + QStringLiteral(".hlt"));
        // An empty path skips loading and leaves the default scheme in place.
        if (!file.isEmpty()) Highlighters[static_cast<size_t>(kind)].LoadFromFile(file);
    }
}

// With no active document, the program-wide IdeDecComma decides.
bool THauptForm::GetCurrentDecMode() const {
    if (TMDIForm* d = ActiveMDI()) return d->GetCommaMode();
    return IdeDecComma;
}

void THauptForm::ConnectDocumentManager() {
    TDocumentManager::TEnvironment env;
    // The lambdas capture this and read FHtmPath and the title when called, so later changes reach
    // the manager.
    env.RootFolder = [this] { return FHtmPath; };
    env.MainCaption = [this] { return windowTitle(); };
    env.SaveFilters = [this](TFileTypes type) { return SaveFilters(type); };
    FDocuments = new TDocumentManager(std::move(env), this);
    // A document with a file gets its bare file name as caption; one without a file shows its
    // TextName unchanged; the tooltip always holds the full TextName.
    connect(FDocuments, &TDocumentManager::DocumentAdded, this, [this](TMDIForm* doc, int at) {
        // Inserting can change the current tab and fire OnTabChanged, which the flag makes ignore.
        FSyncingTabs = true;
        const QString caption =
            doc->HasFile() ? QFileInfo(doc->TextName()).fileName() : doc->TextName();
        const int index = FTabs->InsertDocumentTab(at, doc->DocId(), caption);
        FTabs->setTabToolTip(index, doc->TextName());
        FSyncingTabs = false;
    });
    // The tab is removed only if one carries this DocId; the widget leaves the stack here but is
    // not deleted.
    connect(FDocuments, &TDocumentManager::DocumentRemoved, this, [this](TMDIForm* doc, int) {
        const int index = FTabs->IndexOfDocId(doc->DocId());
        FSyncingTabs = true;
        if (index >= 0) FTabs->removeTab(index);
        FSyncingTabs = false;
        FDocArea->removeWidget(doc);
        if (FSearchPage) FSearchPage->UpdateSearchScope();
    });
    connect(FDocuments, &TDocumentManager::DocumentRenamed, this,
            [this](TMDIForm* doc, const QString& oldName) {
                AddRecentFile(doc->TextName());
                if (ActProject) {
                    // The project's entry moves to the new name with the document's state.
                    if (!oldName.isEmpty()) ActProject->Remove(oldName);
                    TTextProps props;
                    props.CursorPos = doc->Buffer().CaretXY();
                    props.TxtLangId = doc->TextLangId();
                    props.DateFormat = doc->TextDateFormat();
                    ActProject->Add(doc->TextName(), props);
                }
                const int index = FTabs->IndexOfDocId(doc->DocId());
                FTabs->setTabText(index, QFileInfo(doc->TextName()).fileName());
                FTabs->setTabToolTip(index, doc->TextName());
                if (FSearchPage) FSearchPage->UpdateSearchScope();
            });
    // A closed file also leaves the active project.
    connect(FDocuments, &TDocumentManager::FileClosed, this, [this](const QString& fileName) {
        if (ActProject) ActProject->Remove(fileName);
    });
    connect(FDocuments, &TDocumentManager::ActiveChanged, this,
            &THauptForm::OnActiveDocumentChanged);
    connect(FDocuments, &TDocumentManager::StatusChanged, this, &THauptForm::ShowStatus);
}

// A null document is ignored; the tab is moved only when it isn't current already, and under
// FSyncingTabs.
void THauptForm::OnActiveDocumentChanged(TMDIForm* doc) {
    if (!doc) return;
    FDocArea->setCurrentWidget(doc);
    const int index = FTabs->IndexOfDocId(doc->DocId());
    if (index >= 0 && FTabs->currentIndex() != index) {
        FSyncingTabs = true;
        FTabs->setCurrentIndex(index);
        FSyncingTabs = false;
    }
}

// t indexes the per-type EditProps and Gutters tables; scheme stays null for a type without a
// highlighter.
void THauptForm::ApplyTypeSettings(TMDIForm* doc) {
    const auto t = static_cast<size_t>(doc->FileType());
    THighlighterKind kind;
    const THighlighterScheme* scheme =
        HighlighterOfType(doc->FileType(), kind) ? &Highlighters[kind] : nullptr;
    doc->SetProperties(scheme, Settings.EditProps[t], Settings.Gutters[t]);
    doc->SetBackground(Settings.EditProps[t].BgColor);
}

TMDIForm* THauptForm::NewWindow(TFileTypes fileType) {
    // The window goes into the stack but not into the manager or the tabs: callers pass it to
    // AddDocumentTab, or remove and delete it as LoadDocument does on failure.
    auto* doc = new TMDIForm(FDocuments, fileType, FDocArea);
    // The project's encoding and language; without one ANSI, no byte order
    // mark and the default dictionary language.
    if (ActProject) {
        doc->SetEncoding(ActProject->ProjEncoding);
        doc->SetUseBom(ActProject->UseBom);
        doc->SetTextLangId(ActProject->LangId);
    } else {
        doc->SetEncoding(seAnsi);
        doc->SetUseBom(false);
        doc->SetTextLangId(static_cast<uint16_t>(Settings.DictionaryLanguage));
    }
    ApplyTypeSettings(doc);
    doc->SetKeyStrokes(ActKeyStrokes);
    connect(doc, &TMDIForm::ContextMenuRequested, this, &THauptForm::ShowDocumentContextMenu);
    connect(doc, &TMDIForm::DocumentWalkRequested, this, [this](int step) {
        // A negative step goes to the previous document; zero or more to the next.
        if (step < 0)
            FDocuments->ActivatePrevious();
        else
            FDocuments->ActivateNext();
    });
    FDocArea->addWidget(doc);
    return doc;
}

void THauptForm::AddDocumentTab(TMDIForm* doc, int at) {
    FDocuments->Add(doc, at);
    FDocuments->Activate(doc);
}

TMDIForm* THauptForm::NewDocument(TFileTypes fileType, bool useCurrentFolder) {
    // Repaints of the document area are held back until the new tab is active.
    FDocArea->setUpdatesEnabled(false);
    const QString title = FDocuments->NextNewName();
    QString folder;
    // Without useCurrentFolder the folder stays empty, so ChooseHtmlTemplate asks nothing and the
    // text lands in FHtmPath.
    if (useCurrentFolder) folder = ActiveMDI() ? ActiveMDI()->TextPath() : FHtmPath;
    TMDIForm* doc = NewWindow(fileType);
    const QString userTemplate = fileType == ftHtml ? ChooseHtmlTemplate(folder) : QString();
    doc->InitNewText(title, folder.isEmpty() ? FHtmPath : folder, doc->Encoding(),
                     Paths.FindData(QStringLiteral("default.html")), userTemplate);
    // The tab goes right after the current one, or to position 0 when there are no tabs.
    AddDocumentTab(doc, FTabs->count() == 0 ? 0 : FTabs->currentIndex() + 1);
    FDocArea->setUpdatesEnabled(true);
    return doc;
}

TMDIForm* THauptForm::OpenTextDocument(TMDIForm* from, const QString& text) {
    FDocArea->setUpdatesEnabled(false);
    TMDIForm* doc = NewWindow(ftText);
    // A new document ("*" like the other new names): saving asks for its
    // name, so an existing file of that name is never overwritten unasked.
    QString base = QFileInfo(from->TextName()).completeBaseName();
    if (base.startsWith(u'*')) base.remove(0, 1);
    doc->InitNewText(u'*' + base + QStringLiteral(".txt"), from->TextPath(), doc->Encoding());
    doc->Buffer().LoadText(text);
    doc->Buffer().SetCaretXY(TBufferCoord{1, 1});
    // Marked modified so that closing the window asks about saving the text.
    doc->Buffer().SetModified(true);
    AddDocumentTab(doc, FTabs->count() == 0 ? 0 : FTabs->currentIndex() + 1);
    FDocArea->setUpdatesEnabled(true);
    return doc;
}

bool THauptForm::OpenDocument(const QString& fileName) {
    const QFileInfo info(fileName);
    // A missing file, or a folder, is also dropped from the recent files list.
    if (!info.exists() || info.isDir()) {
        InfoDialog(MsgFormat(Tr("File: \"%s\"\r\nnot found"), {fileName}));
        FRecentFiles.RemString(fileName);
        return false;
    }
    const QString full = info.absoluteFilePath();
    bool ok = true;
    // An already open file gets no second window.
    if (TMDIForm* doc = FDocuments->FindFile(full)) {
        // Changed on disk: reloaded at once, but never over unsaved edits; those
        // get the usual reload question when the window is activated.
        if (!doc->Modified() && doc->ChangedOnDisk()) doc->ReLoadText();
        const bool wasActive = ActiveMDI() == doc;
        BringDocumentToFront(doc);
        // UpdateText is called here only when the document was already the active one before being
        // brought forward.
        if (wasActive) doc->UpdateText();
    } else {
        TTextProps props;
        props.CursorPos = TBufferCoord{1, 1};
        // A newly opened file starts with the caret at 1,1 and the project's language, or the
        // dictionary language without a project.
        props.TxtLangId =
            static_cast<uint16_t>(ActProject ? ActProject->LangId : Settings.DictionaryLanguage);
        ok = LoadDocument(full, props);
        // The project gets the file only when loading succeeded.
        if (ok && ActProject) ActProject->Add(full, props);
    }
    ShowStatus(true);
    return ok;
}

bool THauptForm::LoadDocument(const QString& fileName, const TTextProps& props) {
    TMDIForm* doc = NewWindow(FileTypeOfExtension(fileName, Settings.EditProps));
    // On a failed load the window never reaches the manager or the tab bar.
    if (!doc->LoadText(fileName)) {
        FDocArea->removeWidget(doc);
        delete doc;
        return false;
    }
    // The stored caret, language and date format are applied after the text is loaded, so loading
    // cannot reset them.
    doc->Buffer().SetCaretXY(props.CursorPos);
    doc->SetTextLangId(props.TxtLangId);
    doc->SetTextDateFormat(props.DateFormat);
    AddRecentFile(fileName);
    AddDocumentTab(doc, FTabs->count() == 0 ? 0 : FTabs->currentIndex() + 1);
    // Before anything can overwrite it: the copy an autosave left behind.
    FDocuments->OfferAutosaveCopy(doc);
    if (FSearchPage) FSearchPage->UpdateSearchScope();
    return true;
}

void THauptForm::OnTabChanged(int index) {
    // Changes made by this code itself are ignored here.
    if (FSyncingTabs) return;
    ActivateTab(index);
}

void THauptForm::ActivateTab(int index) {
    // Out-of-range indexes, including -1 from an empty tab bar, are ignored.
    if (index < 0 || index >= FTabs->count()) return;
    if (FTabs->currentIndex() != index) {
        FSyncingTabs = true;
        FTabs->setCurrentIndex(index);
        FSyncingTabs = false;
    }
    if (TMDIForm* doc = DocumentById(FTabs->DocIdAt(index))) BringDocumentToFront(doc);
}

void THauptForm::OnTabDropped(int from, int to) {
    FDocuments->MoveTab(from, to);
    // The current tab is activated again after the move so the visible document matches it.
    ActivateTab(FTabs->currentIndex());
}

bool THauptForm::CloseDocument(TMDIForm* doc) {
    // The last document is replaced by a new one, but only once it is really closed.
    if (!FDocuments->ConfirmClose({doc})) return false;
    // Example: with one document, a new HTML document raises the count to 2, and closing the old
    // one leaves one; on Cancel nothing changes.
    if (FDocuments->Count() == 1) NewDocument(ftHtml, false);
    FDocuments->CloseWithoutQuestions({doc}, false);
    return true;
}

void THauptForm::ActionCloseExecute() {
    if (TMDIForm* active = ActiveMDI()) CloseDocument(active);
    ShowStatus(true);
}

void THauptForm::ActionCloseallExecute() {
    // Every question first: Cancel stops the whole command and changes nothing.
    const QList<TMDIForm*> docs = Documents();
    if (!FDocuments->ConfirmClose(docs)) return;
    FDocuments->CloseWithoutQuestions(docs, false);
    // After closing all, a single new HTML document is opened.
    NewDocument(ftHtml, false);
    ShowStatus(true);
}

bool THauptForm::CloseAllDocuments(bool allowCancel) {
    // No documents means nothing to confirm, and the result is true.
    if (FDocuments->Count() == 0) return true;
    if (!FDocuments->ConfirmCloseAll(allowCancel)) {
        ShowStatus(true);
        return false;
    }
    // The project remembers its documents; no project is active afterwards.
    RecordOpenDocuments();
    // With ActProject cleared, the FileClosed handler no longer removes files from the project
    // while they close.
    ActProject = nullptr;
    FDocuments->CloseWithoutQuestions(DocumentsInTabOrder(), true);
    QApplication::processEvents();
    return true;
}

QStringList THauptForm::SaveFilters(TFileTypes type) const {
    QString mask = QString::fromLatin1(FileTypeInfo(type).FilterMask);
    // Example: a mask "*.htm;*.html" becomes "*.htm *.html" inside the parentheses after the
    // type's description.
    mask.replace(u';', u' ');
    return {FileTypeDescription(type) + QStringLiteral(" (") + mask + u')',
            Tr("all") + QStringLiteral(" (*)")};
}

void THauptForm::OnApplicationStateChanged(Qt::ApplicationState state) {
    // Nothing runs while the window is closing; losing activation hides any tab hint (-1).
    if (FClosing) return;
    if (state != Qt::ApplicationActive) {
        ShowTabHint(-1);
        return;
    }
    TMDIForm* doc = ActiveMDI();
    if (doc) doc->UpdateText();
    // What the user was in the middle of comes to the front: a running
    // transfer's status window, else an open modal dialog.
    TTransferStatus* status = FTransfer ? FTransfer->StatusWindow() : nullptr;
    if (status && status->isVisible()) {
        status->raise();
    } else if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
    if (doc) doc->FocusEditor();
}
