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

void THauptForm::LoadHighlighterSchemes() {
    for (int k = 0; k < HighlighterCount; ++k)
        Highlighters[static_cast<size_t>(k)] =
            Lexers::DefaultScheme(static_cast<THighlighterKind>(k));
    for (int t = ftHtml; t <= ftPerl; ++t) {
        THighlighterKind kind;
        if (!HighlighterOfType(static_cast<TFileTypes>(t), kind)) continue;
        const QString section = FileTypeSection(static_cast<TFileTypes>(t));
        // Beside the configuration file first, then the program's default.
        QString file = Paths.Companion(u'-' + section, QStringLiteral("hlt"));
        if (!QFileInfo::exists(file))
            file = Paths.FindData(Paths.ProgramBaseName + u'-' + section + QStringLiteral(".hlt"));
        if (!file.isEmpty()) Highlighters[static_cast<size_t>(kind)].LoadFromFile(file);
    }
}

int THauptForm::GetId() {
    return ++FNextId;
}

TMDIForm* THauptForm::DocumentById(int id) const {
    return FDocs.value(id, nullptr);
}

QList<TMDIForm*> THauptForm::Documents() const {
    QList<TMDIForm*> out;
    for (int id : FIdList.Ids())
        if (TMDIForm* d = DocumentById(id)) out << d;
    return out;
}

QList<TMDIForm*> THauptForm::DocumentsInTabOrder() const {
    QList<TMDIForm*> out;
    for (int i = 0; i < FTabs->count(); ++i)
        if (TMDIForm* d = DocumentById(FTabs->DocIdAt(i))) out << d;
    return out;
}

int THauptForm::IndexOfDocument(const QString& fileName) const {
    // File names compare as the file system does: exactly.
    const QString full = QFileInfo(fileName).absoluteFilePath();
    const QList<TMDIForm*> docs = Documents();
    for (int i = 0; i < docs.size(); ++i)
        if (docs[i]->Status != tsNew && docs[i]->TextName == full) return i;
    return -1;
}

TMDIForm* THauptForm::ActiveMDI() const {
    return qobject_cast<TMDIForm*>(FDocArea->currentWidget());
}

bool THauptForm::GetCurrentDecMode() const {
    if (TMDIForm* d = ActiveMDI()) return d->GetCommaMode();
    return IdeDecComma;
}

void THauptForm::ApplyTypeSettings(TMDIForm* doc) {
    const auto t = static_cast<size_t>(doc->FileType);
    THighlighterKind kind;
    const THighlighterScheme* scheme =
        HighlighterOfType(doc->FileType, kind) ? &Highlighters[kind] : nullptr;
    doc->SetProperties(scheme, Settings.EditProps[t], Settings.Gutters[t]);
    doc->SetBackground(Settings.EditProps[t].BgColor);
}

TMDIForm* THauptForm::NewWindow(TFileTypes fileType) {
    auto* doc = new TMDIForm(this, fileType, FDocArea);
    // The project's encoding and language; without one ANSI, no byte order
    // mark and the default dictionary language.
    if (ActProject) {
        doc->Encoding = ActProject->ProjEncoding;
        doc->UseBom = ActProject->UseBom;
        doc->SetTextLangId(ActProject->LangId);
    } else {
        doc->Encoding = seAnsi;
        doc->UseBom = false;
        doc->SetTextLangId(static_cast<uint16_t>(Settings.DictionaryLanguage));
    }
    ApplyTypeSettings(doc);
    doc->TextBuffer()->SetKeyStrokes(ActKeyStrokes);
    connect(doc, &TMDIForm::ContextMenuRequested, this, &THauptForm::ShowDocumentContextMenu);
    FDocs.insert(doc->DocId, doc);
    FDocArea->addWidget(doc);
    FIdList.Add(doc->DocId);
    return doc;
}

void THauptForm::AddDocumentTab(TMDIForm* doc, const QString& caption, int at) {
    FSyncingTabs = true;
    const int index = FTabs->InsertDocumentTab(at, doc->DocId, caption);
    FTabs->setTabToolTip(index, doc->TextName);
    FSyncingTabs = false;
    RenumberTabs();
    ActivateTab(index);
}

TMDIForm* THauptForm::NewDocument(TFileTypes fileType, bool useCurrentFolder) {
    FDocArea->setUpdatesEnabled(false);
    ++FNewNr;
    QString folder;
    if (useCurrentFolder) folder = ActiveMDI() ? ActiveMDI()->TextPath : FHtmPath;
    TMDIForm* doc = NewWindow(fileType);
    const QString title = QStringLiteral("*New") + QString::number(FNewNr);
    if (ActProject) doc->Encoding = ActProject->ProjEncoding;
    const QString userTemplate = fileType == ftHtml ? ChooseHtmlTemplate(folder) : QString();
    doc->InitNewText(title, folder.isEmpty() ? FHtmPath : folder, doc->Encoding,
                     Paths.FindData(QStringLiteral("default.html")), userTemplate);
    AddDocumentTab(doc, title, FTabs->count() == 0 ? 0 : FTabs->currentIndex() + 1);
    FDocArea->setUpdatesEnabled(true);
    return doc;
}

bool THauptForm::OpenDocument(const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.exists() || info.isDir()) {
        InfoDialog(MsgFormat(Tr("File: \"%s\"\r\nnot found"), {fileName}));
        FRecentFiles.RemString(fileName);
        return false;
    }
    const QString full = info.absoluteFilePath();
    const int index = IndexOfDocument(full);
    bool ok = true;
    if (index >= 0) {
        TMDIForm* doc = Documents()[index];
        // Changed on disk: reloaded at once, but never over unsaved edits; those
        // get the usual reload question when the window is activated.
        if (!doc->Modified() && doc->FileTimeStampOnDisk() > doc->TimeStamp) doc->ReLoadText();
        const bool wasActive = ActiveMDI() == doc;
        BringDocumentToFront(doc);
        if (wasActive) doc->UpdateText();
    } else {
        TTextProps props;
        props.CursorPos = TBufferCoord{1, 1};
        props.TxtLangId =
            static_cast<uint16_t>(ActProject ? ActProject->LangId : Settings.DictionaryLanguage);
        ok = LoadDocument(full, props);
        if (ok && ActProject) ActProject->Add(full, props);
    }
    ShowStatus(true);
    return ok;
}

bool THauptForm::LoadDocument(const QString& fileName, const TTextProps& props) {
    TMDIForm* doc = NewWindow(FileTypeOfExtension(fileName, Settings.EditProps));
    if (!doc->LoadText(fileName)) {
        FIdList.Remove(doc->DocId);
        FDocs.remove(doc->DocId);
        FDocArea->removeWidget(doc);
        delete doc;
        return false;
    }
    doc->TextPath = QFileInfo(fileName).absolutePath() + u'/';
    doc->Buffer().SetCaretXY(props.CursorPos);
    doc->SetTextLangId(props.TxtLangId);
    doc->FTextDateFormat = props.DateFormat;
    AddRecentFile(fileName);
    AddDocumentTab(doc, QFileInfo(fileName).fileName(),
                   FTabs->count() == 0 ? 0 : FTabs->currentIndex() + 1);
    if (FSearchPage) FSearchPage->UpdateSearchScope();
    return true;
}

void THauptForm::RenumberTabs() {
    for (int i = 0; i < FTabs->count(); ++i)
        if (TMDIForm* d = DocumentById(FTabs->DocIdAt(i))) d->WinIndex = i;
}

void THauptForm::OnTabChanged(int index) {
    if (FSyncingTabs) return;
    ActivateTab(index);
}

void THauptForm::ActivateTab(int index) {
    if (index < 0 || index >= FTabs->count()) return;
    if (FTabs->currentIndex() != index) {
        FSyncingTabs = true;
        FTabs->setCurrentIndex(index);
        FSyncingTabs = false;
    }
    if (TMDIForm* doc = DocumentById(FTabs->DocIdAt(index))) BringDocumentToFront(doc);
}

void THauptForm::BringDocumentToFront(TMDIForm* doc) {
    TMDIForm* previous = ActiveMDI();
    if (previous != doc) {
        if (previous) previous->Deactivate();
        FDocArea->setCurrentWidget(doc);
    }
    FIdList.Add(doc->DocId);
    ShowStatus(true);
    if (previous != doc) doc->Activate();
}

void THauptForm::PreviousMDI(int) {
    if (TMDIForm* d = DocumentById(FIdList.Previous())) BringDocumentToFront(d);
}

void THauptForm::NextMDI(int) {
    if (TMDIForm* d = DocumentById(FIdList.Next())) BringDocumentToFront(d);
}

void THauptForm::OnTabDropped(int, int) {
    RenumberTabs();
    ActivateTab(FTabs->currentIndex());
}

bool THauptForm::CloseDocument(TMDIForm* doc) {
    if (!doc->AskForSave()) return false;
    doc->DeleteAutosaveCopy();
    CloseMDI(FTabs->IndexOfDocId(doc->DocId), doc->DocId, doc->TextName, doc->Status);
    return true;
}

void THauptForm::CloseMDI(int index, int docId, const QString& fileName, TTextStatus status) {
    if (status != tsNew && status != tsClose && ActProject) ActProject->Remove(fileName);
    TMDIForm* doc = DocumentById(docId);
    // Tabs map to windows by id; the index a window remembers may be stale.
    if (doc) index = FTabs->IndexOfDocId(docId);
    if (index < 0) return;
    const int next = FIdList.Remove(docId);
    FSyncingTabs = true;
    FTabs->removeTab(index);
    FSyncingTabs = false;
    if (doc) {
        FDocs.remove(docId);
        FDocArea->removeWidget(doc);
        doc->Status = tsNew;
        doc->deleteLater();
    }
    RenumberTabs();
    if (FSearchPage) FSearchPage->UpdateSearchScope();
    if (FTabs->count() == 0) {
        ShowStatus(false);
        return;
    }
    int select = FTabs->IndexOfDocId(next);
    if (select < 0) select = std::min(index, FTabs->count() - 1);
    if (status == tsClose) {
        FSyncingTabs = true;
        FTabs->setCurrentIndex(select);
        FSyncingTabs = false;
        return;
    }
    ActivateTab(select);
}

void THauptForm::ActionCloseExecute() {
    TMDIForm* active = ActiveMDI();
    if (!active) return;
    const int former = FTabs->currentIndex();
    if (FDocs.size() == 1) NewDocument(ftHtml, false);
    CloseDocument(active);
    if (former >= 0 && former < FTabs->count() && FTabs->currentIndex() != former && !ActiveMDI())
        ActivateTab(former);
    ShowStatus(true);
}

void THauptForm::ActionCloseallExecute() {
    const int n = static_cast<int>(FDocs.size());
    for (int i = 0; i < n; ++i)
        if (TMDIForm* d = ActiveMDI()) CloseDocument(d);
    NewDocument(ftHtml, false);
    ShowStatus(true);
}

bool THauptForm::CloseAllDocuments(bool allowCancel) {
    if (FDocs.isEmpty()) return true;
    bool anyModified = false;
    for (TMDIForm* d : FDocs)
        anyModified |= d->Modified();
    if (anyModified) {
        const int buttons = mbYes | mbNo | (allowCancel ? mbCancel : 0);
        const int answer =
            MessageDialog(TMsgPos::CenterMain(), MainCaption(), Tr("Save changed files?"),
                          TMsgKind::Confirmation, buttons, mbYes);
        if (answer == mbCancel) return false;
        for (TMDIForm* d : DocumentsInTabOrder()) {
            if (!d->Modified()) continue;
            if (answer == mbYes)
                SaveTextFromMDI(d, true);
            else
                d->Buffer().SetModified(false);
        }
    } else {
        // Nothing to keep of documents that were never saved.
        const QList<TMDIForm*> docs = DocumentsInTabOrder();
        for (auto it = docs.rbegin(); it != docs.rend(); ++it)
            if ((*it)->Status == tsNew) {
                (*it)->DeleteAutosaveCopy();
                CloseMDI(FTabs->IndexOfDocId((*it)->DocId), (*it)->DocId, (*it)->TextName, tsClose);
            }
    }
    // The project remembers its documents; no project is active afterwards.
    TProjectInfo* project = ActProject;
    RecordOpenDocuments();
    ActProject = nullptr;
    // Last first. A document whose save was cancelled or failed asks again and may stay.
    bool allClosed = true;
    const QList<TMDIForm*> docs = DocumentsInTabOrder();
    for (auto it = docs.rbegin(); it != docs.rend(); ++it) {
        TMDIForm* d = *it;
        const TTextStatus old = d->Status;
        d->Status = tsClose;
        if (!d->AskForSave()) {
            d->Status = old;
            allClosed = false;
            continue;
        }
        d->DeleteAutosaveCopy();
        CloseMDI(FTabs->IndexOfDocId(d->DocId), d->DocId, d->TextName, tsClose);
    }
    QApplication::processEvents();
    if (!allClosed) {
        // The switch does not happen: the project stays active with its documents.
        ActProject = project;
        if (FTabs->count() > 0) ActivateTab(FTabs->currentIndex());
    }
    return allClosed;
}

QStringList THauptForm::SaveFilters(TFileTypes type) const {
    QString mask = QString::fromLatin1(FileTypeInfo(type).FilterMask);
    mask.replace(u';', u' ');
    return {FileTypeDescription(type) + QStringLiteral(" (") + mask + u')',
            Tr("all") + QStringLiteral(" (*)")};
}

bool THauptForm::SaveTextFromMDI(TMDIForm* doc, bool unchangedText) {
    if (!unchangedText && !doc->Modified()) return true;
    if (doc->Status != tsOld) {
        TFileRequest request;
        request.Mode = TFileRequest::Save;
        request.Title = doc->Caption() + Tr(" save as");
        request.Folder = doc->TextPath;
        request.Filters = SaveFilters(doc->FileType);
        request.DefaultExtension =
            QString::fromLatin1(FileTypeInfo(doc->FileType).DefaultExtension);
        request.FileName = doc->Status == tsNew ? QString() : QFileInfo(doc->TextName).fileName();
        QString chosen;
        while (true) {
            const QStringList files = Prompt().ChooseFiles(request);
            if (files.isEmpty()) {
                if (doc->Status == tsChange) doc->Status = tsOld;
                return false;
            }
            chosen = QFileInfo(files.first()).absoluteFilePath();
            if (!QFileInfo::exists(chosen)) break;
            if (ConfirmDialog(TMsgPos{doc->XAtCursor(), doc->YAtCursor()}, MainCaption(),
                              MsgFormat(Tr("File: \"%s\" already exists!") +
                                            QStringLiteral("\r\n") + Tr("Overwrite file?"),
                                        {chosen})))
                break;
        }
        const TTextStatus oldStatus = doc->Status;
        const QString oldName = doc->TextName;
        doc->TextName = chosen;
        doc->TextPath = QFileInfo(chosen).absolutePath() + u'/';
        if (!doc->SaveText()) {
            // The document keeps its old name and status when the new file cannot be written.
            doc->TextName = oldName;
            doc->Status = oldStatus == tsChange ? tsOld : oldStatus;
            ShowStatus(true);
            return false;
        }
        doc->setWindowTitle(chosen);
        AddRecentFile(chosen);
        const int index = FTabs->IndexOfDocId(doc->DocId);
        FTabs->setTabText(index, QFileInfo(chosen).fileName());
        FTabs->setTabToolTip(index, chosen);
        ShowStatus(true);
        return true;
    }
    const bool ok = doc->SaveText();
    ShowStatus(true);
    return ok;
}

void THauptForm::ActionSaveAsExecute() {
    TMDIForm* doc = ActiveMDI();
    if (!doc) return;
    if (doc->Status != tsNew) doc->Status = tsChange;
    SaveTextFromMDI(doc, true);
}

void THauptForm::ActionSaveAllExecute() {
    for (TMDIForm* doc : DocumentsInTabOrder())
        SaveTextFromMDI(doc, false);
}

void THauptForm::OnApplicationStateChanged(Qt::ApplicationState state) {
    if (FClosing) return;
    if (state == Qt::ApplicationActive) {
        if (TMDIForm* doc = ActiveMDI()) {
            doc->UpdateText();
            doc->TextBuffer()->setFocus();
        }
    } else {
        ShowTabHint(-1);
    }
}
