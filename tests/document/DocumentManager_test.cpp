// The set of open documents without the main window: orders, the close and
// save flows, and files that change on disk.
#include "document/DocumentManager.h"
#include "document/IdList.h"
#include "document/QuillMDI.h"
#include "document/SourceEditor.h"

#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <gtest/gtest.h>

// TIdList keeps ids most recently used first, so adding 1, 2, 3 gives Ids() {3, 2, 1}. Next and
// Previous each answer the id they move to. Adding 1 again puts it at the front, and the list
// still holds three ids rather than a duplicate.
TEST(IdList, MostRecentlyUsedOrder) {
    TIdList ids;
    for (int id : {1, 2, 3})
        ids.Add(id); // C (3) active
    EXPECT_EQ(ids.Ids(), (QList<int>{3, 2, 1}));
    EXPECT_EQ(ids.Next(), 1); // next walks from the least recently used
    EXPECT_EQ(ids.Next(), 2);
    EXPECT_EQ(ids.Next(), 3);
    EXPECT_EQ(ids.Previous(), 2);
    ids.Add(1);
    EXPECT_EQ(ids.Ids(), (QList<int>{1, 2, 3}));
    // Remove answers the id that is current afterwards. Removing 1 from {1, 2, 3} leaves 2, and
    // removing 9, which was never added, changes nothing and still answers 2. Removing the last id
    // answers 0, and an empty list then walks to 0 in both directions.
    EXPECT_EQ(ids.Remove(1), 2);
    EXPECT_EQ(ids.Remove(9), 2);
    EXPECT_EQ(ids.Remove(2), 3);
    EXPECT_EQ(ids.Remove(3), 0);
    EXPECT_EQ(ids.Next(), 0);
    EXPECT_EQ(ids.Previous(), 0);
}

TEST(IdList, NextAndPreviousNeedTwoIds) {
    // With one document there is nothing to walk to: 0, and the list stays.
    TIdList ids;
    ids.Add(7);
    EXPECT_EQ(ids.Next(), 0);
    EXPECT_EQ(ids.Previous(), 0);
    EXPECT_EQ(ids.Ids(), QList<int>{7});
    // With 8 added last, Next answers 7 and Previous goes back to 8.
    ids.Add(8);
    EXPECT_EQ(ids.Next(), 7);
    EXPECT_EQ(ids.Previous(), 8);
}

namespace {

// Sets a file's modification time through an open QFile, so a test can give a file a chosen stamp
// after writing it. A failed ASSERT here returns from this helper only, not from the calling test.
void SetMTime(const QString& file, const QDateTime& t) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
}

// The manager under test, with documents parented to a plain QWidget instead of a main window.
// Parent is declared before Docs, so Parent is destroyed after the manager and deletes the
// document windows with it.
class DocumentManager : public TQuillTest {
protected:
    DocumentManager() : Docs(Environment()) {}

    // RootFolder ends in a slash, matching the folder form that New passes to InitNewText.
    static TDocumentManager::TEnvironment Environment() {
        TDocumentManager::TEnvironment env;
        env.RootFolder = [] { return QuillTest::Home() + "/"; };
        env.MainCaption = [] { return QStringLiteral("Quill (Version 0.1.0)"); };
        return env;
    }
    // A document of a new file "name" holding `text`, added at the end.
    TMDIForm* Open(const QString& name, const QByteArray& text) {
        // The file is written before LoadText so the document reads real bytes. With the BOM off,
        // a save writes the text bytes alone, so a later ReadFile comparison such as "xa" holds.
        // Add with -1 appends in tab order, and Activate makes this document the most recently
        // used, so after opening a, b, c the active one is c.
        const QString file = QuillTest::WriteFile(name, text);
        auto* doc = new TMDIForm(&Docs, ftText, &Parent);
        doc->SetUseBom(false);
        EXPECT_TRUE(doc->LoadText(file));
        Docs.Add(doc, -1);
        Docs.Activate(doc);
        return doc;
    }
    // An unsaved document named by NextNewName (the prompts below show "*New1" for the first). It
    // is added in tab order but not activated.
    TMDIForm* New() {
        auto* doc = new TMDIForm(&Docs, ftText, &Parent);
        doc->SetUseBom(false);
        doc->InitNewText(Docs.NextNewName(), QuillTest::Home() + "/", seUTF8);
        Docs.Add(doc, -1);
        return doc;
    }
    static void Type(TMDIForm* doc, const QString& text) {
        doc->Buffer().SetCaretXY({1, 1});
        doc->Buffer().SetSelText(text);
    }
    void TearDown() override {
        for (TMDIForm* d : Docs.DocumentsInTabOrder())
            d->Buffer().SetModified(false);
        TQuillTest::TearDown();
    }

    QWidget Parent;
    TDocumentManager Docs;
};

} // namespace

// After a, b, c are opened and a is activated, the use order is a, c, b. Closing a therefore
// activates c, while tab order keeps b before c and c's WinIndex drops to 1. FileClosed carries
// the closed file's path, and the lambda keeps only its file name.
TEST_F(DocumentManager, ClosingTheActiveDocumentActivatesTheMostRecentlyUsed) {
    TMDIForm* a = Open("a.txt", "a");
    TMDIForm* b = Open("b.txt", "b");
    TMDIForm* c = Open("c.txt", "c");
    Docs.Activate(a); // used: a, c, b
    QStringList closed;
    QObject::connect(&Docs, &TDocumentManager::FileClosed,
                     [&](const QString& f) { closed << QFileInfo(f).fileName(); });
    EXPECT_TRUE(Docs.Close(a));
    EXPECT_EQ(Docs.Active(), c);
    EXPECT_EQ(Docs.DocumentsInTabOrder(), (QList<TMDIForm*>{b, c}));
    EXPECT_EQ(c->WinIndex(), 1);
    EXPECT_EQ(closed, QStringList{"a.txt"});
    // From c, ActivateNext reaches b, the only other document left.
    Docs.ActivateNext();
    EXPECT_EQ(Docs.Active(), b);
    // A project that closes keeps its files listed.
    Docs.CloseWithoutQuestions(Docs.DocumentsInTabOrder(), true);
    EXPECT_EQ(Docs.Count(), 0);
    EXPECT_EQ(Docs.Active(), nullptr);
    // With true passed, CloseWithoutQuestions emitted no FileClosed for b or c, so the list still
    // holds only a.txt.
    EXPECT_EQ(closed, QStringList{"a.txt"});
}

// ConfirmClose puts one question per modified document, in the order given. A Yes saves at once. A
// No is only noted and is applied (by clearing the flag) only when every answer is in and the
// whole call succeeds. A Cancel ends the questions and makes the call return false.
TEST_F(DocumentManager, EveryCloseAnswerIsCollectedBeforeAnythingChanges) {
    TMDIForm* a = Open("a.txt", "a");
    TMDIForm* b = Open("b.txt", "b");
    TMDIForm* n = New();
    for (TMDIForm* d : {a, b, n})
        Type(d, "x");
    auto& prompt = QuillTest::Prompt();

    // No, then Cancel: the first document keeps its edits and its flag.
    prompt.ExpectMessage("Save " + a->Caption() + "?", mbNo);
    prompt.ExpectMessage("Save " + b->Caption() + "?", mbCancel);
    EXPECT_FALSE(Docs.ConfirmClose({a, b, n}));
    EXPECT_TRUE(a->Modified());
    EXPECT_TRUE(b->Modified());

    // No, Yes, Yes: the new document's name is not chosen, so nothing closes
    // and the No of the first one is not applied either.
    prompt.ExpectMessage("Save " + a->Caption() + "?", mbNo);
    prompt.ExpectMessage("Save " + b->Caption() + "?", mbYes);
    prompt.ExpectMessage("Save *New1?", mbYes);
    // An empty file list from the scripted prompt is a cancelled Save As dialog for the unnamed
    // document. That makes the call fail even though b's Yes has already written "xb".
    prompt.ExpectFiles(QStringList{});
    EXPECT_FALSE(Docs.ConfirmClose({a, b, n}));
    EXPECT_TRUE(a->Modified());
    EXPECT_FALSE(b->Modified()) << "saved as it was asked";
    EXPECT_EQ(QuillTest::ReadFile(b->TextName()), QByteArray("xb"));
    EXPECT_TRUE(n->Modified());
    EXPECT_EQ(QuillTest::ReadFile(a->TextName()), QByteArray("a"));

    // All answered: the No answers take effect only now.
    prompt.ExpectMessage("Save " + a->Caption() + "?", mbNo);
    prompt.ExpectMessage("Save *New1?", mbNo);
    EXPECT_TRUE(Docs.ConfirmClose({a, b, n}));
    EXPECT_FALSE(a->Modified());
    EXPECT_FALSE(n->Modified());
}

// ConfirmCloseAll puts a single question for every changed file. On Yes, a is written, but the
// cancelled name for n makes the call fail: both documents stay open and n stays modified.
TEST_F(DocumentManager, SaveChangedFilesThatFailsLeavesEveryDocumentAsItWas) {
    TMDIForm* a = Open("a.txt", "a");
    TMDIForm* n = New();
    Type(a, "x");
    Type(n, "y");
    auto& prompt = QuillTest::Prompt();
    prompt.ExpectMessage("Save changed files?", mbYes);
    prompt.ExpectFiles(QStringList{}); // the new document's name: cancelled
    EXPECT_FALSE(Docs.ConfirmCloseAll(true));
    EXPECT_EQ(QuillTest::ReadFile(a->TextName()), QByteArray("xa")) << "saved as asked";
    EXPECT_TRUE(n->Modified());
    EXPECT_EQ(Docs.Count(), 2);
    Type(a, "z");
    // With No and false passed, the call answers true while a keeps its modified flag.
    prompt.ExpectMessage("Save changed files?", mbNo);
    EXPECT_TRUE(Docs.ConfirmCloseAll(false));
    EXPECT_TRUE(a->Modified()) << "dropped only when the close goes ahead";
}

// SaveAs changes name, folder and status only after a successful write, and DocumentRenamed fires
// only then. The two failures leave all of them as they were.
TEST_F(DocumentManager, FailedSaveAsKeepsNameFolderAndStatusTogether) {
    TMDIForm* a = Open("web/a.txt", "a");
    Type(a, "x");
    const QString oldName = a->TextName();
    const QString oldPath = a->TextPath();
    int renamed = 0;
    QObject::connect(&Docs, &TDocumentManager::DocumentRenamed, [&] { ++renamed; });
    auto& prompt = QuillTest::Prompt();

    // A folder that does not exist: the write fails.
    prompt.ExpectFiles(QStringList{QuillTest::Home() + "/missing/b.txt"});
    prompt.ExpectMessage("", mbOk);
    EXPECT_EQ(Docs.SaveAs(a), TDocumentManager::srFailed);
    EXPECT_EQ(a->TextName(), oldName);
    EXPECT_EQ(a->TextPath(), oldPath);
    EXPECT_EQ(a->Status(), tsOld);
    EXPECT_TRUE(a->Modified());
    EXPECT_EQ(renamed, 0);

    // Cancelled: nothing changes either.
    prompt.ExpectFiles(QStringList{});
    EXPECT_EQ(Docs.SaveAs(a), TDocumentManager::srCancelled);
    EXPECT_EQ(a->TextName(), oldName);

    // MakeDir creates the folder, so this write succeeds. TextPath becomes that folder with a
    // trailing slash, and the old file still holds "a".
    const QString other = QuillTest::MakeDir("other") + "/b.txt";
    prompt.ExpectFiles(QStringList{other});
    EXPECT_EQ(Docs.SaveAs(a), TDocumentManager::srSaved);
    EXPECT_EQ(a->TextName(), other);
    EXPECT_EQ(a->TextPath(), QuillTest::Home() + "/other/");
    EXPECT_EQ(a->Status(), tsOld);
    EXPECT_FALSE(a->Modified());
    EXPECT_EQ(renamed, 1);
    EXPECT_EQ(QuillTest::ReadFile(other), QByteArray("xa"));
    EXPECT_EQ(QuillTest::ReadFile(oldName), QByteArray("a"));
}

// ChangedOnDisk compares both size and modification time down to the millisecond. A file of the
// same size written 300 ms later counts as changed, and so does a different size with the same
// time. ReLoadText after the base stamp is set makes that stamp the one later compared against.
TEST_F(DocumentManager, ChangeCheckSeesSizeAndTimeBelowTheSecond) {
    struct Case {
        const char* Label;
        QByteArray Content;
        int ShiftMs;
        bool Changed;
    } cases[] = {
        {"untouched", "12345", 0, false},
        {"same size, 300 ms later in the same second", "abcde", 300, true},
        {"other size, same time", "123456", 0, true},
    };
    for (const Case& c : cases) {
        TMDIForm* doc = Open(QString("f%1.txt").arg(c.ShiftMs), "12345");
        const QDateTime base = QDateTime::fromMSecsSinceEpoch(1700000000000);
        SetMTime(doc->TextName(), base);
        ASSERT_TRUE(doc->ReLoadText());
        QuillTest::WriteFile(doc->TextName(), c.Content);
        SetMTime(doc->TextName(), base.addMSecs(c.ShiftMs));
        EXPECT_EQ(doc->ChangedOnDisk(), c.Changed) << c.Label;
    }
}

// FilesRewritten takes paths of files the program itself rewrote. An unmodified document takes the
// new text without a question and is left unmodified. A modified one is asked first. A path no
// document has open is passed over.
TEST_F(DocumentManager, FilesRewrittenByTheProgramAreTakenOverWithoutTimeStamps) {
    TMDIForm* clean = Open("clean.txt", "old\n");
    TMDIForm* edited = Open("edited.txt", "old\n");
    Type(edited, "mine ");
    // The stamp is size plus time. "new\n" has the same length as "old\n", and the time is put
    // back, so the stamp compares equal and no change check notices the rewrite.
    const TDiskStamp before = TDiskStamp::Of(clean->TextName());
    // Rewritten with the same size and time stamp: no change check can see it.
    for (TMDIForm* d : {clean, edited}) {
        const QDateTime time = QFileInfo(d->TextName()).lastModified();
        QuillTest::WriteFile(d->TextName(), "new\n");
        SetMTime(d->TextName(), time);
    }
    ASSERT_EQ(TDiskStamp::Of(clean->TextName()), before);
    ASSERT_FALSE(clean->ChangedOnDisk());

    QuillTest::Prompt().ExpectMessage("edited.txt\r\nwas changed by another application!", mbNo);
    Docs.FilesRewritten({clean->TextName(), edited->TextName()});
    EXPECT_EQ(clean->Buffer().Text(), "new\n");
    EXPECT_FALSE(clean->Modified());
    EXPECT_EQ(edited->Buffer().Text(), "mine old\n") << "No keeps the unsaved edits";

    QuillTest::Prompt().ExpectMessage("edited.txt\r\nwas changed by another application!", mbYes);
    Docs.FilesRewritten({edited->TextName(), QuillTest::Home() + "/not-open.txt"});
    EXPECT_EQ(edited->Buffer().Text(), "new\n");
}

TEST_F(DocumentManager, AutosaveCopyNewerThanItsFileIsOffered) {
    const QString file = QuillTest::WriteFile("page.txt", "saved\n");
    const QString copy = QuillTest::WriteFile("page.txt.tsv", "unsaved work\n");
    // The file's time is set a minute back before and again after Open, so the ".tsv" copy written
    // now is newer than the file it belongs to.
    SetMTime(file, QDateTime::currentDateTime().addSecs(-60));
    TMDIForm* doc = Open("page.txt", "saved\n");
    SetMTime(file, QDateTime::currentDateTime().addSecs(-60));
    QuillTest::Prompt().ExpectMessage("Recover the unsaved changes of " + file + "?", mbYes);
    // Accepting loads the copy's text as an unsaved edit without writing the file. The copy stays
    // on disk until the next successful Save deletes it.
    Docs.OfferAutosaveCopy(doc);
    EXPECT_EQ(doc->Buffer().Text(), "unsaved work\n");
    EXPECT_TRUE(doc->Modified());
    EXPECT_EQ(QuillTest::ReadFile(file), QByteArray("saved\n")) << "nothing written yet";
    EXPECT_TRUE(QFileInfo::exists(copy)) << "kept until the document is saved";
    ASSERT_EQ(Docs.Save(doc), TDocumentManager::srSaved);
    EXPECT_EQ(QuillTest::ReadFile(file), QByteArray("unsaved work\n"));
    EXPECT_FALSE(QFileInfo::exists(copy));

    // An older copy is not offered; a declined one is removed.
    QuillTest::WriteFile("page.txt.tsv", "stale\n");
    // An hour-old copy is not offered, so no prompt is scripted for this call. Moved an hour
    // ahead, the copy is offered; declining deletes it and leaves the document's text as it was.
    SetMTime(copy, QDateTime::currentDateTime().addSecs(-3600));
    Docs.OfferAutosaveCopy(doc);
    SetMTime(copy, QDateTime::currentDateTime().addSecs(3600));
    QuillTest::Prompt().ExpectMessage("Recover the unsaved changes", mbNo);
    Docs.OfferAutosaveCopy(doc);
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(doc->Buffer().Text(), "unsaved work\n");
}
