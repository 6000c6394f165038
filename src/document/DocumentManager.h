#pragma once

// The open documents and everything that concerns them as a set: ids, the
// tab order, the most-recently-used order, the active document, closing,
// the change check and the "Save ...?" flows. The main window shows what the
// manager holds (tabs, the document area, the status bar) and asks it for
// every change; nothing else keeps a list of documents.
//
// How a new feature attaches (a preview, the spell checker, a macro runner):
//   * Hold a `TDocumentManager&` (the main window hands it over at creation).
//   * Read: Active(), Documents() (most recently used first),
//     DocumentsInTabOrder(), FindFile(name). A document's state is read
//     through its getters; change it only through its methods (LoadText,
//     SaveText, SaveAs, ChangeEncoding, Buffer() for the text).
//   * React: connect to ActiveChanged, DocumentAdded, DocumentRemoved,
//     DocumentRenamed and StatusChanged. Keep per-document data in a
//     QHash<int, ...> by DocId() and drop it on DocumentRemoved.
//   * Act: Open(), Activate(), Save(), SaveAll(), Close(); for files that a
//     feature rewrote on disk call FilesRewritten() so that open documents
//     follow. Questions go through the program's message functions, so tests
//     script every answer.

#include "document/DocumentHost.h"
#include "document/FileTypes.h"
#include "document/IdList.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>

class TMDIForm;

class TDocumentManager final : public QObject, public TDocumentHost {
    Q_OBJECT
public:
    // What the manager needs of the program around it.
    struct TEnvironment {
        std::function<QString()> RootFolder;  // the project folder ("" without one)
        std::function<QString()> MainCaption; // the main window's caption
        std::function<QStringList(TFileTypes)> SaveFilters;
    };

    explicit TDocumentManager(TEnvironment environment, QObject* parent = nullptr);
    ~TDocumentManager() override;

    // -- The set of documents
    TMDIForm* Active() const { return FActive; }
    // Most recently used first.
    QList<TMDIForm*> Documents() const;
    QList<TMDIForm*> DocumentsInTabOrder() const { return FOrder; }
    int Count() const { return static_cast<int>(FOrder.size()); }
    TMDIForm* ById(int id) const { return FDocs.value(id, nullptr); }
    // The document of a file (compared as the file system does: exactly); null when none.
    TMDIForm* FindFile(const QString& fileName) const;
    int TabIndexOf(const TMDIForm* doc) const;
    bool AnyModified() const;
    const TIdList& IdList() const { return FIdList; }

    // Takes a new window into the set at tab position `at` (the end when out of range).
    void Add(TMDIForm* doc, int at);
    // Makes `doc` the active document (the most recently used one).
    void Activate(TMDIForm* doc);
    // A tab was dragged from `from` to `to`.
    void MoveTab(int from, int to);
    // Takes the document out of the set and deletes it, without questions.
    // Its file leaves the project's list unless the project itself is closing.
    void Remove(TMDIForm* doc);
    // Forgets the ids of closed documents (a project starts afresh).
    void ResetIds();
    // "*NewN": the next name of a new document.
    QString NextNewName() { return QStringLiteral("*New") + QString::number(++FNewNr); }
    void ResetNewNames() { FNewNr = 0; }

    // -- Saving
    enum TSaveResult { srSaved, srCancelled, srFailed };
    // Saves a document; one without a file (or a read-only one) asks for a name first.
    TSaveResult Save(TMDIForm* doc, bool evenUnchanged = false);
    // "Save as": asks for a name and saves under it; the document keeps its
    // old name when the name is not chosen or the file cannot be written.
    TSaveResult SaveAs(TMDIForm* doc);
    // Saves every modified document in tab order. False when one that has a
    // file stayed unsaved (failed, or its save was cancelled), or any save
    // failed; documents without a file whose naming was cancelled stay as they are.
    bool SaveAll();

    // -- Closing
    // "Save X?" for one document, then closes it; false when it stays open.
    bool Close(TMDIForm* doc);
    // Asks "Save X?" for each modified document of `docs`, in that order,
    // before anything is saved or closed. Cancel ends the flow at once; then
    // the documents answered Yes are saved, and a save that is cancelled or
    // fails ends it too. On false every document stays open and modified as
    // it was; on true the caller closes them (the No answers are kept until then).
    bool ConfirmClose(const QList<TMDIForm*>& docs);
    // "Save changed files?" once for all documents; Yes saves each modified
    // one. False (Cancel, or a save that did not happen) leaves every
    // document open and modified as it was.
    bool ConfirmCloseAll(bool allowCancel);
    // Closes `docs` without questions (their edits are dropped). `projectClosing`:
    // the project keeps the files in its list.
    void CloseWithoutQuestions(const QList<TMDIForm*>& docs, bool projectClosing);

    // -- Files changed on disk
    // Files that the program itself rewrote (replace in files): open documents
    // of those files take the new text; one with unsaved edits asks first.
    void FilesRewritten(const QStringList& fileNames);
    // Autosave copies: offers the copy of an open document back when it is
    // newer than the file ("Recover the unsaved changes of %s?").
    void OfferAutosaveCopy(TMDIForm* doc);
    void AutoSaveAll();

    // Walks the most-recently-used order: "Previous window", "Next window".
    void ActivatePrevious();
    void ActivateNext();

    // TDocumentHost: what every document window asks of its owner.
    int GetId() override { return ++FNextId; }
    void ShowStatus(bool updateTabs) override { emit StatusChanged(updateTabs); }
    QString HtmPath() const override;
    QString MainCaption() const override;
    bool SaveTextFromMDI(TMDIForm* doc, bool unchangedText) override;

signals:
    void DocumentAdded(TMDIForm* doc, int index);
    // Emitted before the window is deleted (later, with deleteLater).
    void DocumentRemoved(TMDIForm* doc, int index);
    // The active document changed (null when none is left).
    void ActiveChanged(TMDIForm* doc);
    // A document got a new file name (save as, or a new document saved);
    // `oldName` is the file it had before ("" for a new document).
    void DocumentRenamed(TMDIForm* doc, const QString& oldName);
    // A document that had a file was closed on its own (not with its project).
    void FileClosed(const QString& fileName);
    void StatusChanged(bool updateTabs);

private:
    QString ChooseSaveName(TMDIForm* doc);
    void RenumberTabs();

    TEnvironment FEnv;
    QHash<int, TMDIForm*> FDocs; // by id
    QList<TMDIForm*> FOrder;     // tab order
    TIdList FIdList;
    TMDIForm* FActive = nullptr;
    int FNextId = 0;
    int FNewNr = 0;
};
