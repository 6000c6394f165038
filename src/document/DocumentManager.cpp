/*
 * Owns the open document windows in three views: an id-to-window map, the tab order list, and an
 * activation history that picks the window following a closed one. Adding, moving and removing
 * renumber each window's tab index; activation deactivates the previous window, signals, then
 * activates the new one. Saving goes through SaveAs whenever a document's status is not tsOld, and
 * closing a window asks every question before anything is saved or dropped.
 */
#include "document/DocumentManager.h"

#include "common/MsgDialogs.h"
#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "foundation/Gettext.h"

#include <QFile>
#include <QFileInfo>

TDocumentManager::TDocumentManager(TEnvironment environment, QObject* parent)
    : QObject(parent), FEnv(std::move(environment)) {}

TDocumentManager::~TDocumentManager() = default;

// History order first, skipping ids without a window; windows never activated follow in tab order.
QList<TMDIForm*> TDocumentManager::Documents() const {
    QList<TMDIForm*> out;
    for (int id : FIdList.Ids())
        if (TMDIForm* d = ById(id)) out << d;
    // Windows never activated come last, in tab order.
    for (TMDIForm* d : FOrder)
        if (!out.contains(d)) out << d;
    return out;
}

TMDIForm* TDocumentManager::FindFile(const QString& fileName) const {
    // The name is made absolute before the exact comparison with each file window's TextName.
    const QString full = QFileInfo(fileName).absoluteFilePath();
    for (TMDIForm* d : Documents())
        if (d->HasFile() && d->TextName() == full) return d;
    return nullptr;
}

// -1 when the window is not among the tabs.
int TDocumentManager::TabIndexOf(const TMDIForm* doc) const {
    return static_cast<int>(FOrder.indexOf(const_cast<TMDIForm*>(doc)));
}

bool TDocumentManager::AnyModified() const {
    for (TMDIForm* d : FOrder)
        if (d->Modified()) return true;
    return false;
}

void TDocumentManager::RenumberTabs() {
    for (int i = 0; i < FOrder.size(); ++i)
        FOrder[i]->SetWinIndex(i);
}

// Out-of-range positions append: with 3 tabs, at -1 or 5 becomes 3. A window joins the history
// only when activated.
void TDocumentManager::Add(TMDIForm* doc, int at) {
    if (at < 0 || at > FOrder.size()) at = static_cast<int>(FOrder.size());
    FDocs.insert(doc->DocId(), doc);
    FOrder.insert(at, doc);
    RenumberTabs();
    emit DocumentAdded(doc, at);
}

// Ignores null and unknown windows. Re-activating the active one records it and emits both signals
// without calling Deactivate or Activate.
void TDocumentManager::Activate(TMDIForm* doc) {
    if (!doc || !FDocs.contains(doc->DocId())) return;
    TMDIForm* previous = FActive;
    if (previous != doc && previous) previous->Deactivate();
    FActive = doc;
    FIdList.Add(doc->DocId());
    emit ActiveChanged(doc);
    emit StatusChanged(true);
    if (previous != doc) doc->Activate();
}

// Both indexes must be valid or nothing moves; the history is untouched.
void TDocumentManager::MoveTab(int from, int to) {
    if (from < 0 || from >= FOrder.size() || to < 0 || to >= FOrder.size()) return;
    FOrder.move(from, to);
    RenumberTabs();
}

// The window leaves history, tabs and map before DocumentRemoved and is deleted later, so
// listeners still get a live pointer.
void TDocumentManager::Remove(TMDIForm* doc) {
    const int index = TabIndexOf(doc);
    if (index < 0) return;
    if (doc->HasFile()) emit FileClosed(doc->TextName());
    FIdList.Remove(doc->DocId());
    FOrder.removeAt(index);
    FDocs.remove(doc->DocId());
    RenumberTabs();
    const bool wasActive = FActive == doc;
    if (wasActive) FActive = nullptr;
    doc->SetWinIndex(-1);
    emit DocumentRemoved(doc, index);
    doc->deleteLater();
    if (!wasActive) return;
    // The most recently used document follows; without one, the tab at the same place.
    TMDIForm* next = ById(FIdList.First());
    // Example: closing the active third of five tabs with no history left activates index 2, the
    // former fourth; closing the last tab takes Count() - 1.
    if (!next && !FOrder.isEmpty()) next = FOrder[std::min<int>(index, Count() - 1)];
    if (next)
        Activate(next);
    else {
        emit ActiveChanged(nullptr);
        emit StatusChanged(false);
    }
}

// Clears the history and restarts FNextId at 0; open windows keep their ids in the map.
void TDocumentManager::ResetIds() {
    FIdList.Clear();
    FNextId = 0;
}

// An id without a window does nothing.
void TDocumentManager::ActivatePrevious() {
    if (TMDIForm* d = ById(FIdList.Previous())) Activate(d);
}

void TDocumentManager::ActivateNext() {
    if (TMDIForm* d = ById(FIdList.Next())) Activate(d);
}

QString TDocumentManager::HtmPath() const {
    return FEnv.RootFolder ? FEnv.RootFolder() : QString();
}

QString TDocumentManager::MainCaption() const {
    return FEnv.MainCaption ? FEnv.MainCaption() : QString();
}

// ---------------------------------------------------------------------------
// Saving

QString TDocumentManager::ChooseSaveName(TMDIForm* doc) {
    TFileRequest request;
    request.Mode = TFileRequest::Save;
    request.Title = doc->Caption() + Tr(" save as");
    request.Folder = doc->TextPath();
    if (FEnv.SaveFilters) request.Filters = FEnv.SaveFilters(doc->FileType());
    request.DefaultExtension = QString::fromLatin1(FileTypeInfo(doc->FileType()).DefaultExtension);
    request.FileName = doc->HasFile() ? QFileInfo(doc->TextName()).fileName() : QString();
    // Repeats the dialog until a new name, a confirmed overwrite, or a cancel, which returns an
    // empty string; the overwrite question is placed at the text cursor.
    while (true) {
        const QStringList files = Prompt().ChooseFiles(request);
        if (files.isEmpty()) return QString();
        const QString chosen = QFileInfo(files.first()).absoluteFilePath();
        if (!QFileInfo::exists(chosen)) return chosen;
        if (ConfirmDestructive(TMsgPos{doc->XAtCursor(), doc->YAtCursor()}, MainCaption(),
                               MsgFormat(Tr("File: \"%s\" already exists!") +
                                             QStringLiteral("\r\n") + Tr("Overwrite file?"),
                                         {chosen})))
            return chosen;
    }
}

// DocumentRenamed, with an empty old name for a document without a file, fires only on success;
// StatusChanged fires either way.
TDocumentManager::TSaveResult TDocumentManager::SaveAs(TMDIForm* doc) {
    const QString chosen = ChooseSaveName(doc);
    if (chosen.isEmpty()) return srCancelled;
    const QString oldName = doc->HasFile() ? doc->TextName() : QString();
    const bool ok = doc->SaveAs(chosen);
    if (ok) emit DocumentRenamed(doc, oldName);
    emit StatusChanged(true);
    return ok ? srSaved : srFailed;
}

TDocumentManager::TSaveResult TDocumentManager::Save(TMDIForm* doc, bool evenUnchanged) {
    // An unmodified document counts as saved unless evenUnchanged is set.
    if (!evenUnchanged && !doc->Modified()) return srSaved;
    // A document without a file, or whose file may not be written, needs a name.
    if (doc->Status() != tsOld) return SaveAs(doc);
    const bool ok = doc->SaveText();
    emit StatusChanged(true);
    return ok ? srSaved : srFailed;
}

// True for srSaved, which includes an unmodified document.
bool TDocumentManager::SaveTextFromMDI(TMDIForm* doc, bool unchangedText) {
    return Save(doc, unchangedText) == srSaved;
}

// Goes on past failures. A cancelled name choice counts against the result only for a document
// with a file, so an unnamed new document left unsaved still returns true.
bool TDocumentManager::SaveAll() {
    bool all = true;
    for (TMDIForm* d : DocumentsInTabOrder()) {
        if (!d->Modified()) continue;
        const TSaveResult result = Save(d);
        if (result == srFailed || (result == srCancelled && d->HasFile())) all = false;
    }
    return all;
}

// ---------------------------------------------------------------------------
// Closing

bool TDocumentManager::Close(TMDIForm* doc) {
    if (!ConfirmClose({doc})) return false;
    doc->DeleteAutosaveCopy();
    Remove(doc);
    return true;
}

// Example: three modified windows answered Yes, No, Cancel return false with nothing saved. With
// Yes and No, the first is saved, then the second is marked unmodified; a failed or cancelled save
// returns false before any marking.
bool TDocumentManager::ConfirmClose(const QList<TMDIForm*>& docs) {
    // Every answer first: a Cancel at the third question must find the first
    // two documents exactly as they were.
    QList<TMDIForm*> toSave;
    QList<TMDIForm*> toDrop;
    for (TMDIForm* d : docs) {
        if (!d->Modified()) continue;
        const int answer = ConfirmCancelDialog(TMsgPos::CenterMain(), MainCaption(),
                                               MsgFormat(Tr("Save %s?"), {d->Caption()}));
        if (answer == mbCancel) return false;
        (answer == mbYes ? toSave : toDrop) << d;
    }
    for (TMDIForm* d : toSave)
        if (Save(d) != srSaved) return false;
    for (TMDIForm* d : toDrop)
        d->Buffer().SetModified(false);
    return true;
}

bool TDocumentManager::ConfirmCloseAll(bool allowCancel) {
    if (!AnyModified()) return true;
    // Without allowCancel the answer is Yes or No, and No returns true with the edits unsaved; the
    // silent prompt answers No.
    const int buttons = mbYes | mbNo | (allowCancel ? mbCancel : 0);
    const int answer =
        MessageDialog(TMsgPos::CenterMain(), MainCaption(), Tr("Save changed files?"),
                      TMsgKind::Confirmation, buttons, mbYes);
    if (answer == mbCancel) return false;
    if (answer == mbYes) {
        // A save that does not happen keeps every window open: the user asked
        // to keep these edits.
        for (TMDIForm* d : DocumentsInTabOrder())
            if (d->Modified() && Save(d, true) != srSaved) return false;
    }
    return true;
}

void TDocumentManager::CloseWithoutQuestions(const QList<TMDIForm*>& docs, bool projectClosing) {
    // The windows left over are activated once, at the end: activating each
    // one on the way would ask whether its file changed on disk.
    TMDIForm* keep = FActive && !docs.contains(FActive) ? FActive : nullptr;
    // Clearing FActive first makes each Remove see a non-active window and activate nothing;
    // removal runs from the list's end backward.
    FActive = nullptr;
    for (auto it = docs.rbegin(); it != docs.rend(); ++it) {
        TMDIForm* d = *it;
        // Windows no longer in the map are passed over, including closed or repeated entries.
        if (!FDocs.contains(d->DocId())) continue;
        d->Buffer().SetModified(false);
        d->DeleteAutosaveCopy();
        if (projectClosing) d->MarkClosing();
        Remove(d);
    }
    // A previously active window that stays open is activated again; otherwise the newest history
    // entry, else the first tab.
    if (keep)
        Activate(keep);
    else if (FOrder.isEmpty()) {
        emit ActiveChanged(nullptr);
        emit StatusChanged(false);
    } else if (!FActive)
        Activate(ById(FIdList.First()) ? ById(FIdList.First()) : FOrder.first());
}

// ---------------------------------------------------------------------------
// Files changed on disk

void TDocumentManager::FilesRewritten(const QStringList& fileNames) {
    // Names with no open window are skipped; StatusChanged is emitted once, even if nothing
    // matched.
    for (const QString& name : fileNames) {
        TMDIForm* d = FindFile(name);
        if (!d) continue;
        // Decided from the list of what was written, not from time stamps: a
        // rewrite within the same second as the save before it looks unchanged.
        if (!d->Modified()) {
            d->ReLoadText();
            continue;
        }
        // A modified window reloads, losing its edits, only after a confirmed question.
        if (ConfirmDestructive(
                TMsgPos::CenterMain(), MainCaption(),
                MsgFormat(Tr("The text file:\r\n%s\r\nwas changed by another application!\r\n"
                             "Reload this file?\r\nOwn changes not saved yet will be lossed!"),
                          {d->TextName()})))
            d->ReLoadText();
    }
    emit StatusChanged(true);
}

// Declining deletes the autosave copy from disk.
void TDocumentManager::OfferAutosaveCopy(TMDIForm* doc) {
    if (!doc->HasFile() || !TMDIForm::AutosaveCopyIsNewer(doc->TextName())) return;
    if (ConfirmDialog(TMsgPos::CenterMain(), MainCaption(),
                      MsgFormat(Tr("Recover the unsaved changes of %s?"), {doc->TextName()})))
        doc->RecoverAutosaveCopy();
    else
        QFile::remove(doc->AutosaveCopyName());
}

// Every tab gets SaveTextToTemp, modified or not; the window decides what it writes.
void TDocumentManager::AutoSaveAll() {
    for (TMDIForm* d : FOrder)
        d->SaveTextToTemp();
}
