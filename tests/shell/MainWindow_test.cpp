// Document bookkeeping and authoring commands through the real main window, offscreen.
#include "authoring/AuthoringActions.h"
#include "authoring/ScriptedAuthoringPrompts.h"
#include "common/HListBox.h"
#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "foundation/IniFileUtils.h"
#include "publish/TransferController.h"
#include "shell/FileTabs.h"
#include "shell/Quillfrm.h"
#include "tools/SearchPage.h"

#include "MainWindowFixture.h"
#include "projects/ProjectInfo.h"
#include "support/Keys.h"
#include "support/ScriptedProjectUi.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace {

// Fixture that writes its own two-project setup instead of calling WriteWebSetup, so a start
// without files goes through the scripted project selection. Its Start hands files straight to
// StartForm, so the window is shown but not made active; tests that press keys first go through
// FocusedEditor.
class MainWindow : public TMainWindowTest {
protected:
    // The Web project's Encoding line matters later: the removed-tags test expects seAnsi as "the
    // project's encoding". Active=0 makes Web the preselected project.
    void SetUp() override {
        // Two projects, so a start without files picks one in the selection
        // dialog (scripted: the preselected first one, whose folder is "web").
        Web = QuillTest::MakeDir("web");
        // The .prj files are named by absolute path in Name00 and Name01, so the configuration
        // works wherever the test's HOME lies.
        const QString projects = QuillTest::MakeDir("Quill-Projects");
        // Path ends in "/" here, while the tests build file paths as Web + "/" + name from the
        // MakeDir result.
        QuillTest::WriteFile(
            "Quill-Projects/web.prj",
            QString("[Project]\nName=Web\nPath=%1/\nEncoding=3\nUseBom=0\n").arg(Web).toUtf8());
        // The second project exists only so that there is a choice to make; its folder "other" is
        // never created.
        QuillTest::WriteFile(
            "Quill-Projects/other.prj",
            QString("[Project]\nName=Other\nPath=%1/other/\n").arg(QuillTest::Home()).toUtf8());
        // StdPath is the home folder with a trailing slash, which SettingsAreWrittenAtShutdown
        // reads back unchanged. AutoSave=0 is the value that test later sees replaced by 12.
        QuillTest::WriteFile(
            ".config/Brightfold/quill.ini",
            QString("[Config]\nStdPath=%1/\nAutoSave=0\n[Projects]\nCount=2\nActive=0\n"
                    "Name00=%2/web.prj\nName01=%2/other.prj\n")
                .arg(QuillTest::Home(), projects)
                .toUtf8());
    }
    // Unlike KeyboardWindow::Start, this does not make the window active. Key tests call
    // FocusedEditor themselves.
    void Start(const QStringList& files = {}) { StartForm(files); }
    // Every file lands in the Web project folder. The default content "x\n" is what many tests
    // compare against to show that nothing was written.
    QString File(const QString& name, const QByteArray& content = "x\n") {
        return QuillTest::WriteFile("web/" + name, content);
    }
    // Only the file name part, so names of unsaved documents such as "*New1" come back as they
    // are.
    QString ActiveName() const { return QFileInfo(Form->ActiveMDI()->TextName()).fileName(); }
    // Texts in tab order, left to right, which can differ from activation order.
    QStringList TabTexts() const {
        QStringList out;
        for (int i = 0; i < Form->Tabs()->count(); ++i)
            out << Form->Tabs()->tabText(i);
        return out;
    }
};

} // namespace

// missing.txt is on the command line but gets no tab. The last file that opens becomes the active
// document.
TEST_F(MainWindow, CommandLineFilesOpenInOrderWithTabs) {
    Start({File("a.html"), File("b.css"), File("c.js"), Web + "/missing.txt"});
    EXPECT_EQ(TabTexts(), (QStringList{"a.html", "b.css", "c.js"}));
    EXPECT_EQ(ActiveName(), "c.js");
    EXPECT_TRUE(Form->Tabs()->isVisible());
    EXPECT_GT(Form->Tabs()->height(), 10);
    EXPECT_EQ(Form->ActiveMDI()->FileType(), ftJs);
    // Panel 5 names the active document's type and file. Panel 1 holds the caret as line and
    // column, right-aligned in fixed widths.
    EXPECT_EQ(Form->StatusPanel(5)->text(), "Javascript: c.js");
    EXPECT_EQ(Form->StatusPanel(1)->text(), "     1:  1");
}

// After the start, C is active and the order of use is C, B, A. Next steps through A, B, C and
// wraps around, and Previous from C goes back to B.
TEST_F(MainWindow, NextAndPreviousFollowTheActivationOrder) {
    Start({File("A.txt"), File("B.txt"), File("C.txt")});
    ASSERT_EQ(ActiveName(), "C.txt");
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        Form->Action("ActionNextWin")->trigger();
        seen << ActiveName();
    }
    EXPECT_EQ(seen, (QStringList{"A.txt", "B.txt", "C.txt"}));
    Form->Action("ActionPreviousWin")->trigger();
    EXPECT_EQ(ActiveName(), "B.txt");
    // The tab follows the active document.
    EXPECT_EQ(Form->Tabs()->tabText(Form->Tabs()->currentIndex()), "B.txt");
}

// After ActivateTab(0), A is the most recent document and C the one before it, so closing A
// activates C and not its neighbour B.
TEST_F(MainWindow, ClosingTheActiveDocumentActivatesTheMostRecentlyUsed) {
    Start({File("A.txt"), File("B.txt"), File("C.txt")});
    Form->ActivateTab(0); // A, after C: the order of use is A, C, B
    Form->Action("ActionClose")->trigger();
    EXPECT_EQ(ActiveName(), "C.txt");
    EXPECT_EQ(TabTexts(), (QStringList{"B.txt", "C.txt"}));
    // After A's tab goes, B moves to index 0 and C to index 1. Both the tab bar and C's own
    // WinIndex must agree on that.
    EXPECT_EQ(Form->Tabs()->currentIndex(), 1);
    EXPECT_EQ(Form->ActiveMDI()->WinIndex(), 1);
}

// With no files, the window starts on one new document. Closing it opens a replacement whose
// number counts on from the last one (*New2), and the count of documents stays at one.
TEST_F(MainWindow, ClosingTheOnlyDocumentLeavesANewOne) {
    Start();
    ASSERT_EQ(TabTexts(), QStringList{"*New1"});
    Form->Action("ActionClose")->trigger();
    EXPECT_EQ(TabTexts(), QStringList{"*New2"});
    EXPECT_EQ(Form->ActiveMDI()->TextName(), "*New2");
    EXPECT_EQ(Form->ActiveMDI()->FileType(), ftHtml);
    EXPECT_EQ(Form->Documents().size(), 1);
}

// Press on the third tab, move over the first and release there. The moved document stays active,
// and every document's WinIndex must follow its tab to its new position.
TEST_F(MainWindow, DraggingTheThirdTabOntoTheFirst) {
    Start({File("A.txt"), File("B.txt"), File("C.txt")});
    TFileTabs* tabs = Form->Tabs();
    QTest::mousePress(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    QTest::mouseMove(tabs, tabs->tabRect(0).center());
    QTest::mouseRelease(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_EQ(TabTexts(), (QStringList{"C.txt", "A.txt", "B.txt"}));
    EXPECT_EQ(ActiveName(), "C.txt");
    // WinIndex has to be renumbered on a move; a stale index would name the wrong tab here.
    for (TMDIForm* d : Form->Documents())
        EXPECT_EQ(tabs->tabText(d->WinIndex()), QFileInfo(d->TextName()).fileName());
    // Dropped outside any tab: nothing moves.
    QTest::mousePress(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    // Release near the right edge, beyond the last tab, with no move in between, so there is no
    // target tab.
    QTest::mouseRelease(tabs, Qt::LeftButton, {}, QPoint(tabs->width() - 2, tabs->height() / 2));
    EXPECT_EQ(TabTexts(), (QStringList{"C.txt", "A.txt", "B.txt"}));
}

// A and B are unmodified, so Ctrl+click closes A without any save question.
TEST_F(MainWindow, CtrlClickClosesATab) {
    Start({File("A.txt"), File("B.txt")});
    QTest::mouseClick(Form->Tabs(), Qt::LeftButton, Qt::ControlModifier,
                      Form->Tabs()->tabRect(0).center());
    EXPECT_EQ(TabTexts(), QStringList{"B.txt"});
}

// Both documents get "edit " inserted at 1,1, so closing the window asks about each one in turn.
// Cancel at the second question must undo the whole close, including the No already given for the
// first.
TEST_F(MainWindow, CancelAtTheSecondSaveQuestionKeepsEverythingOpen) {
    Start({File("A.txt"), File("B.txt")});
    for (TMDIForm* d : Form->Documents()) {
        d->Buffer().SetCaretXY({1, 1});
        d->Buffer().SetSelText("edit ");
    }
    // The two scripted answers are queued in the order the window is expected to ask: A first,
    // then B.
    QuillTest::Prompt().ExpectMessage("Save " + Web + "/A.txt?", mbNo);
    QuillTest::Prompt().ExpectMessage("Save " + Web + "/B.txt?", mbCancel);
    // close() returning false is the refused close event; the window stays visible.
    EXPECT_FALSE(Form->close());
    EXPECT_EQ(Form->Documents().size(), 2);
    EXPECT_EQ(TabTexts(), (QStringList{"A.txt", "B.txt"}));
    EXPECT_TRUE(Form->isVisible());
    // Nothing was written, and the settings were not saved either.
    EXPECT_EQ(QuillTest::ReadFile(Web + "/A.txt"), QByteArray("x\n"));
    // The No to A counted only for the close that did not happen.
    for (TMDIForm* d : Form->Documents())
        EXPECT_TRUE(d->Modified()) << d->TextName().toStdString();
    // Same questions again, now both No. This time the close goes through and neither file on disk
    // changes.
    QuillTest::Prompt().ExpectMessage("Save " + Web + "/A.txt?", mbNo);
    QuillTest::Prompt().ExpectMessage("Save " + Web + "/B.txt?", mbNo);
    EXPECT_TRUE(Form->close());
    EXPECT_EQ(QuillTest::ReadFile(Web + "/B.txt"), QByteArray("x\n"));
}

// Close All with three edited documents first asks about C, the active one. Cancel there stops at
// once, and no document is closed or marked unmodified.
TEST_F(MainWindow, CloseAllAnsweredCancelAsksOnceAndChangesNothing) {
    Start({File("A.txt"), File("B.txt"), File("C.txt")});
    for (TMDIForm* d : Form->Documents()) {
        d->Buffer().SetCaretXY({1, 1});
        d->Buffer().SetSelText("edit ");
    }
    QuillTest::Prompt().ExpectMessage("Save " + Web + "/C.txt?", mbCancel);
    Form->Action("ActionCloseall")->trigger();
    // A single recorded message proves that neither B nor A was asked about after the Cancel.
    EXPECT_EQ(QuillTest::Prompt().Messages().size(), 1u);
    EXPECT_EQ(TabTexts(), (QStringList{"A.txt", "B.txt", "C.txt"}));
    for (TMDIForm* d : Form->Documents())
        EXPECT_TRUE(d->Modified());
    EXPECT_EQ(ActiveName(), "C.txt");

    // Answered: every document closes and one new document takes their place.
    for (const char* name : {"C.txt", "B.txt", "A.txt"})
        QuillTest::Prompt().ExpectMessage("Save " + Web + "/" + name + "?", mbNo);
    // Answered No for C, B and A in that order, every document closes and one new document (status
    // tsNew) takes their place.
    Form->Action("ActionCloseall")->trigger();
    ASSERT_EQ(Form->Documents().size(), 1);
    EXPECT_EQ(Form->ActiveMDI()->Status(), tsNew);
    EXPECT_EQ(QuillTest::ReadFile(Web + "/A.txt"), QByteArray("x\n"));
}

// An unsaved edit ("<b>" at the start) meets a replace-in-files run over the same file. The run
// must save the edit before it rewrites the file, and the buffer must end up holding what is on
// disk.
TEST_F(MainWindow, ReplaceInFilesThenSaveKeepsTheReplacement) {
    const QString a = File("a.html", "<p>old</p>\n");
    Start({a});
    TMDIForm* doc = Form->ActiveMDI();
    doc->Buffer().SetCaretXY({1, 1});
    doc->Buffer().SetSelText("<b>");
    TSearchPage* page = Form->SearchPage();
    // Search a folder (Web, *.html) instead of open documents.
    page->findChild<QRadioButton*>("rbSearchFolder")->click();
    page->findChild<THistoryCombo*>("hcSearchDir")->setEditText(Web);
    page->findChild<THistoryCombo*>("hcSearchTypes")->setEditText("html");
    page->findChild<THistoryCombo*>("hcSearch")->setEditText("old");
    page->findChild<QCheckBox*>("cbReplace")->setChecked(true);
    // With per-match confirmation off, the only question is the single file-level one scripted
    // below.
    page->findChild<QCheckBox*>("cbConfirm")->setChecked(false);
    page->findChild<THistoryCombo*>("hcReplace")->setEditText("new");
    QuillTest::Prompt().ExpectMessage("Are you sure to change the selected files?", mbYes);
    page->StartSearch();
    QElapsedTimer timer;
    timer.start();
    // The search runs asynchronously. Each round blocks for up to 50 ms waiting for events, and
    // the 20-second cap makes a hung run fail the ASSERT instead of hanging the test.
    while (page->Running() && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_FALSE(page->Running());
    // The run saved the edit first, then rewrote the file within the same second.
    EXPECT_EQ(QuillTest::ReadFile(a), QByteArray("<b><p>new</p>\n"));
    // The buffer was reloaded from the rewritten file and is no longer modified.
    EXPECT_EQ(doc->Buffer().Text(), "<b><p>new</p>\n");
    EXPECT_FALSE(doc->Modified());
    // The next edit and save keep what the run wrote.
    doc->Buffer().SetCaretXY({1, 1});
    // Inserting at 1,1 again: if the buffer still held the text from before the run, this save
    // would undo the replacement.
    doc->Buffer().SetSelText("<i>");
    Form->Action("ActionSave")->trigger();
    EXPECT_EQ(QuillTest::ReadFile(a), QByteArray("<i><b><p>new</p>\n"));
}

TEST_F(MainWindow, AutosaveCopiesLeftByACrashAreOfferedBeforeAnythingOverwritesThem) {
    const QString a = File("A.txt", "saved\n");
    QuillTest::WriteFile("web/A.txt.tsv", "unsaved\n");
    QuillTest::WriteFile("web/sub/gone.html.tsv", "lost\n");
    // A.txt's time is set 60 s in the past, which makes the .tsv copy written just before it the
    // newer of the two.
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    f.close();
    // Copies of files that are gone: listed once, removed on Yes.
    QuillTest::Prompt().ExpectMessage([&](const TMessageRequest& r) {
        // The first question covers only copies whose file is gone. A.txt.tsv is left out because
        // A.txt still exists, and Yes deletes the listed copies.
        EXPECT_TRUE(r.Text.contains("Autosave copies of files that no longer exist"));
        EXPECT_TRUE(r.Text.contains(Web + "/sub/gone.html.tsv"));
        EXPECT_FALSE(r.Text.contains("A.txt.tsv"));
        return int(mbYes);
    });
    // The second question is per document. Yes loads the copy's text into the buffer and leaves
    // the file on disk untouched.
    QuillTest::Prompt().ExpectMessage("Recover the unsaved changes of " + a + "?", mbYes);
    Start({a});
    EXPECT_FALSE(QFileInfo::exists(Web + "/sub/gone.html.tsv"));
    EXPECT_EQ(Form->ActiveMDI()->Buffer().Text(), "unsaved\n");
    EXPECT_TRUE(Form->ActiveMDI()->Modified());
    EXPECT_EQ(QuillTest::ReadFile(a), QByteArray("saved\n"));
    // The next autosave writes the copy again; saving removes it.
    Form->AutoSaveAll();
    // The document is still modified, so the next autosave writes the copy again with the same
    // text.
    EXPECT_EQ(QuillTest::ReadFile(Web + "/A.txt.tsv"), QByteArray("unsaved\n"));
    // Saving writes the recovered text to A.txt and removes the copy beside it.
    Form->Action("ActionSave")->trigger();
    EXPECT_EQ(QuillTest::ReadFile(a), QByteArray("unsaved\n"));
    EXPECT_FALSE(QFileInfo::exists(Web + "/A.txt.tsv"));
}

TEST_F(MainWindow, PublishingChangedFilesSavesFirstAndSendsNewlyNamedDocuments) {
    const QString dest = QuillTest::Home() + "/published";
    // TransferMode=1 with RemotePath set to a local folder under HOME makes publishing copy files
    // into dest.
    QuillTest::WriteFile("Quill-Projects/web.prj",
                         QString("[Project]\nName=Web\nPath=%1/\nEncoding=3\nUseBom=0\n"
                                 "TransferMode=1\nRemotePath=%2\n")
                             .arg(Web, dest)
                             .toUtf8());
    const QString a = File("A.html", "a\n");
    const QString gone = File("sub/B.html", "b\n");
    Start({a, gone});
    TTransferController* transfer = Form->Transfer();
    // ConfirmAtEnd is turned off and AskRequest is replaced, so the run needs no dialogs of its
    // own.
    transfer->ConfirmAtEnd = false;
    // The stub answers the request dialog with all files and "changed documents only", and returns
    // true to go ahead.
    transfer->AskRequest = [](const QString&, const QString&, QString& filter, QString&, QString&,
                              int& request, QPoint) {
        filter = "*.*";
        request = selChangedDocs;
        return true;
    };
    // Publishing runs asynchronously. runToEnd polls Busy() with the same 50 ms and 20 s limits as
    // the search test.
    auto runToEnd = [&] {
        Form->Action("ActionTransfer")->trigger();
        QElapsedTimer timer;
        timer.start();
        while (transfer->Busy() && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_FALSE(transfer->Busy());
    };

    // B's folder is gone: its save fails, so nothing at all is sent, not even A.
    TMDIForm* b = Form->ActiveMDI();
    // The active document is sub/B.html, the last one opened. It is edited here, and then its
    // folder is deleted underneath it.
    b->Buffer().SetSelText("edit ");
    ASSERT_TRUE(QDir(Web + "/sub").removeRecursively());
    Form->ActivateTab(0);
    Form->ActiveMDI()->Buffer().SetSelText("edit ");
    // One message box, answered OK, is expected for B's failed save.
    QuillTest::Prompt().ExpectMessage("", mbOk); // the error of B's save
    runToEnd();
    // Because one save failed, dest is never even created.
    EXPECT_FALSE(QFileInfo::exists(dest));
    EXPECT_EQ(QuillTest::ReadFile(a), QByteArray("edit a\n")) << "A itself was saved";

    // A document the save names inside the project goes out with the others.
    b->Buffer().SetModified(false);
    // B is marked unmodified so that it no longer counts as changed, and A gets a second edit.
    // Then a new CSS document is typed into, and A is made active again.
    Form->ActiveMDI()->Buffer().SetSelText("more ");
    Form->Action("ActionNewCss")->trigger();
    Form->ActiveMDI()->Buffer().SetSelText("p{}");
    Form->ActivateTab(0);
    QuillTest::Prompt().ExpectFiles({Web + "/new.css"});
    // The unnamed CSS document is saved first under a name inside the project folder, which makes
    // it one of the changed documents that get published.
    runToEnd();
    EXPECT_EQ(QuillTest::ReadFile(dest + "/A.html"), QByteArray("edit more a\n"));
    EXPECT_TRUE(QFileInfo::exists(dest + "/new.css"));
}

TEST_F(MainWindow, SaveAllSavesModifiedDocumentsAndAsksNamesForNewOnes) {
    Start({File("A.txt")});
    Form->ActiveMDI()->Buffer().SetSelText("1");
    Form->Action("ActionNewCss")->trigger();
    Form->ActiveMDI()->Buffer().SetSelText("p{}");
    QuillTest::Prompt().ExpectFiles({Web + "/new.css"});
    Form->Action("ActionSaveAll")->trigger();
    // "1" went in at the caret at 1,1, ahead of the existing "x".
    EXPECT_EQ(QuillTest::ReadFile(Web + "/A.txt"), QByteArray("1x\n"));
    EXPECT_EQ(QuillTest::ReadFile(Web + "/new.css"), QByteArray("@charset \"ISO-8859-1\";\r\np{}"));
    EXPECT_EQ(TabTexts(), (QStringList{"A.txt", "new.css"}));
    // With nothing left modified, Save All is disabled.
    EXPECT_FALSE(Form->Action("ActionSaveAll")->isEnabled());
}

TEST_F(MainWindow, SaveAsAsksBeforeOverwritingAndKeepsAskingAfterNo) {
    Start({File("A.txt"), File("B.txt")});
    // One Save As trigger uses all three scripted answers in order: chooser A.txt, overwrite No,
    // chooser C.txt.
    QuillTest::Prompt().ExpectFiles({Web + "/A.txt"});
    QuillTest::Prompt().ExpectMessage(
        "File: \"" + Web + "/A.txt\" already exists!\r\nOverwrite file?", mbNo);
    QuillTest::Prompt().ExpectFiles({Web + "/C.txt"});
    Form->Action("ActionSaveAs")->trigger();
    // B, the active document, becomes C.txt. Its tab is renamed in place, and its content is
    // written there.
    EXPECT_EQ(Form->ActiveMDI()->TextName(), Web + "/C.txt");
    EXPECT_EQ(TabTexts(), (QStringList{"A.txt", "C.txt"}));
    EXPECT_EQ(QuillTest::ReadFile(Web + "/C.txt"), QByteArray("x\n"));
    // Cancelled: the document keeps its name and status.
    QuillTest::Prompt().ExpectFiles(QStringList{});
    // An empty list from the chooser is a cancel.
    Form->Action("ActionSaveAs")->trigger();
    EXPECT_EQ(Form->ActiveMDI()->Status(), tsOld);
}

TEST_F(MainWindow, OpeningAnOpenFileThatChangedOnDisk) {
    const QString a = File("A.txt", "one\n");
    Start({a, File("B.txt")});
    // Documents().last() is A here, as the ASSERT checks, so that list is not in command-line
    // order.
    TMDIForm* docA = Form->Documents().last();
    ASSERT_EQ(QFileInfo(docA->TextName()).fileName(), "A.txt");
    // The file gets new content, and its time is set 60 s ahead so that it is surely newer than
    // when A was loaded, even within the same second.
    QuillTest::WriteFile(a, "two\n");
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    f.close();
    // Unmodified: reloaded without a question.
    EXPECT_TRUE(Form->OpenDocument(a));
    EXPECT_EQ(Form->ActiveMDI(), docA);
    EXPECT_EQ(docA->Buffer().Text(), "two\n");
    // Modified: the reload question protects the edits.
    docA->Buffer().SetSelText("mine ");
    // The second change is stamped 120 s ahead, later than the 60 s of the first, so it counts as
    // newer again.
    QuillTest::WriteFile(a, "three\n");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(QDateTime::currentDateTime().addSecs(120), QFileDevice::FileModificationTime);
    f.close();
    // No keeps the buffer with the user's edit, "mine " before the old "two".
    QuillTest::Prompt().ExpectMessage("was changed by another application!", mbNo);
    EXPECT_TRUE(Form->OpenDocument(a));
    EXPECT_EQ(docA->Buffer().Text(), "mine two\n");
    // A missing file is reported.
    QuillTest::Prompt().ExpectMessage("not found", mbOk);
    // OpenDocument returns false for a file that does not exist, after the message.
    EXPECT_FALSE(Form->OpenDocument(Web + "/gone.txt"));
}

TEST_F(MainWindow, AutosaveCopiesBesideTheDocuments) {
    Start({File("a.html", "<p>\n")});
    Form->ActiveMDI()->Buffer().SetSelText("x");
    // The new document takes the folder of the active document, which is why its autosave copy
    // appears in Web.
    Form->Action("ActionNewText")->trigger(); // a new document in the folder of a.html
    // The name of an unsaved document starts with "*". mid(1) drops it to get the file name its
    // copy is based on.
    const QString modifiedNew = Form->ActiveMDI()->TextName().mid(1);
    Form->ActiveMDI()->Buffer().SetSelText("y");
    Form->Action("ActionNewText")->trigger(); // unmodified: no copy
    const QString unmodifiedNew = Form->ActiveMDI()->TextName().mid(1);
    Form->AutoSaveAll();
    EXPECT_EQ(QuillTest::ReadFile(Web + "/a.html.tsv"), QByteArray("x<p>\n"));
    // The copy of a never-saved document holds only the typed "y".
    EXPECT_EQ(QuillTest::ReadFile(Web + "/" + modifiedNew + ".tsv"), QByteArray("y"));
    EXPECT_FALSE(QFileInfo::exists(Web + "/" + unmodifiedNew + ".tsv"));
    // Writing the autosave copy does not clear the document's modified flag.
    EXPECT_TRUE(Form->Documents()[2]->Modified()); // the document itself stays modified
    // Saving removes the copy.
    Form->ActivateTab(0);
    // Saving a.html removes its own copy.
    Form->Action("ActionSave")->trigger();
    EXPECT_FALSE(QFileInfo::exists(Web + "/a.html.tsv"));
}

TEST_F(MainWindow, SettingsAreWrittenAtShutdown) {
    Start({File("A.txt")});
    // close() is called directly. No document is modified, so no question comes and the settings
    // are written.
    Form->SetAutoSaveTime(12);
    Form->close();
    auto ini = TUnicodeIniFile::CreateForRead(QuillTest::Home() + "/.config/Brightfold/quill.ini");
    EXPECT_EQ(ini.ReadInteger("Config", "AutoSave", -1), 12);
    EXPECT_EQ(ini.ReadString("Config", "StdPath", ""), QuillTest::Home() + "/");
    // The Form section exists only once the window has written its state at shutdown.
    EXPECT_TRUE(ini.SectionExists("Form"));
    EXPECT_EQ(ini.ReadString("Unicode", "Encoding", ""), "UTF-16LE");
}

TEST_F(MainWindow, NewDocumentsOfEveryType) {
    Start();
    // Each case is triggered on the window that is already running, so the *New numbers count up
    // from *New2 (the start made *New1) to *New7.
    struct Case {
        const char* Action;
        TFileTypes Type;
        QString Text;
        TBufferCoord Caret;
    } cases[] = {
        {"ActionNewCss", ftCss, "@charset \"ISO-8859-1\";\n", {1, 2}},
        {"ActionNewPhp", ftPhp, "<?php\n\n?>", {1, 2}},
        {"ActionNewVbs", ftVbs, "' Visual Basic Script\n", {1, 2}},
        {"ActionNewPerl", ftPerl, "#!/bin/perl\nrequire \"cgi-lib.pl\";\n", {1, 2}},
        {"ActionNewJs", ftJs, "", {1, 1}},
        {"ActionNewText", ftText, "", {1, 1}},
    };
    for (const Case& c : cases) {
        Form->Action(c.Action)->trigger();
        TMDIForm* d = Form->ActiveMDI();
        EXPECT_EQ(d->FileType(), c.Type) << c.Action;
        EXPECT_EQ(d->Buffer().Text(), c.Text) << c.Action;
        EXPECT_EQ(d->Buffer().CaretXY(), c.Caret) << c.Action;
        EXPECT_FALSE(d->Modified()) << c.Action;
        EXPECT_EQ(d->Status(), tsNew);
        EXPECT_TRUE(d->TextName().startsWith("*New"));
    }
    // HTML documents start from the program's template, with the charset filled in
    // and the caret where its marker line says. The folder chooser asks for a
    // template folder first; cancelled, the program's template is used.
    QuillTest::Prompt().ExpectFiles(QStringList{});
    // This is the eighth new document, hence *New8.
    Form->Action("ActionNewHtml")->trigger();
    TMDIForm* html = Form->ActiveMDI();
    EXPECT_TRUE(html->Buffer().Text().contains("charset=ISO-8859-1\""));
    EXPECT_FALSE(html->Buffer().Text().contains("$8,3"));
    // Coordinates are {char, line}. The marker is line first, so "$8,3" becomes {3,8}, and the
    // marker line itself is removed from the text.
    EXPECT_EQ(html->Buffer().CaretXY(), (TBufferCoord{3, 8}));
    EXPECT_EQ(html->TextName(), "*New8");
    // New tabs go right after the current one.
    Form->ActivateTab(0);
    Form->Action("ActionNewText")->trigger();
    // ActivateTab(0) made the first tab current, so *New9 goes in at index 1.
    EXPECT_EQ(Form->Tabs()->tabText(1), "*New9");
}

TEST_F(MainWindow, TemplatesForNewHtmlDocuments) {
    Start();
    // A template saved from a document, with the caret marker on its last line.
    Form->Action("ActionNewText")->trigger();
    // The chooser answer names this folder; the template file is written there.
    const QString sub = QuillTest::MakeDir("web/sub");
    TMDIForm* doc = Form->ActiveMDI();
    doc->Buffer().SetSelText("<p>$(function(){ })</p>\n<b>");
    QuillTest::Prompt().ExpectFiles({sub});
    Form->Action("ActionTemplate")->trigger();
    EXPECT_EQ(QuillTest::ReadFile(sub + "/~template.html"),
              QByteArray("<p>$(function(){ })</p>\r\n<b>\r\n$2,4\r\n"));
    // Saving a template leaves the document itself modified.
    EXPECT_TRUE(doc->Modified());
    // Saving over it asks first.
    QuillTest::Prompt().ExpectFiles({sub});
    // The chooser points at the same folder again, which already holds a template, so the
    // overwrite question comes and is answered No.
    QuillTest::Prompt().ExpectMessage("Overwrite existing template:", mbNo);
    Form->Action("ActionTemplate")->trigger();
    // A new HTML document in that folder starts from it.
    QuillTest::Prompt().ExpectFiles({sub});
    // A new HTML document in sub starts from sub's template. The marker line is stripped and the
    // caret goes to {4,2}, and the document's path is sub.
    Form->Action("ActionNewHtml")->trigger();
    TMDIForm* html = Form->ActiveMDI();
    EXPECT_EQ(html->Buffer().Text(), "<p>$(function(){ })</p>\n<b>");
    EXPECT_EQ(html->Buffer().CaretXY(), (TBufferCoord{4, 2}));
    EXPECT_EQ(html->TextPath(), sub + "/");
    // A folder without one falls back to the project folder's template or the program's.
    QuillTest::Prompt().ExpectFiles({Web});
    // Web has no template of its own, so the message is shown and the program's default template
    // is used.
    QuillTest::Prompt().ExpectMessage("Using program default template!", mbOk);
    Form->Action("ActionNewHtml")->trigger();
    EXPECT_TRUE(Form->ActiveMDI()->Buffer().Text().contains("<!DOCTYPE html>"));
}

TEST_F(MainWindow, SaveAsHtmlExpandsTheTemplate) {
    // The .htt template defines title=Home in its #var block, and [%title] in the body expands to
    // it.
    const QString htt = File("page.htt", "<!-- #var\ntitle = Home\n-->\n<h1>[%title]</h1>\n");
    Start({htt});
    ASSERT_TRUE(Form->Action("ActionSaveHtml")->isEnabled());
    Form->Action("ActionSaveHtml")->trigger();
    EXPECT_TRUE(QuillTest::ReadFile(Web + "/page.html").contains("<h1>Home</h1>"));
    // Unsaved edits of the template go into the page, and the template on
    // disk stays as it was.
    TEditorBuffer& b = Form->ActiveMDI()->Buffer();
    b.SetCaretXY({1, 5});
    b.SetSelText("<p>unsaved</p>");
    // Save as HTML expands from the buffer, so the unsaved paragraph reaches page.html while
    // page.htt on disk keeps its old text.
    Form->Action("ActionSaveHtml")->trigger();
    EXPECT_TRUE(QuillTest::ReadFile(Web + "/page.html").contains("<p>unsaved</p>"));
    EXPECT_FALSE(QuillTest::ReadFile(htt).contains("unsaved"));
    // A document that is no template cannot be saved as HTML.
    Form->OpenDocument(File("plain.html"));
    // After OpenDocument, plain.html is active and is no template, so the action is disabled.
    EXPECT_FALSE(Form->Action("ActionSaveHtml")->isEnabled());
}

TEST_F(MainWindow, RecentFilesKeepFifteenMostRecentFirst) {
    QStringList files;
    for (int i = 0; i < 16; ++i)
        files << File(QString("f%1.txt").arg(i));
    // Opening 16 files puts 16 entries through the recent list, which holds at most 15, so f0, the
    // oldest, falls out.
    Start(files);
    ASSERT_EQ(Form->RecentFiles().Count(), 15);
    EXPECT_EQ(Form->RecentFiles()[0], Web + "/f15.txt");
    EXPECT_EQ(Form->RecentFiles().IndexOf(Web + "/f0.txt"), -1); // the 16th drops the oldest
    // Opening a listed file that is gone reports it and removes it.
    QFile::remove(Web + "/f14.txt");
    // Opening a listed file that is gone shows the message and removes the entry, which leaves 14.
    QuillTest::Prompt().ExpectMessage("not found", mbOk);
    EXPECT_FALSE(Form->OpenDocument(Web + "/f14.txt"));
    EXPECT_EQ(Form->RecentFiles().IndexOf(Web + "/f14.txt"), -1);
    Form->close();
    auto ini = TUnicodeIniFile::CreateForRead(QuillTest::Home() + "/.config/Brightfold/quill.ini");
    EXPECT_EQ(ini.ReadString("RecentFiles", "History0", ""), Web + "/f15.txt");
    // With 14 entries left, the keys are History0 to History13, so History14 must not be written.
    EXPECT_FALSE(ini.ValueExists("RecentFiles", "History14"));
}

TEST_F(MainWindow, OpenDialogListsEveryType) {
    Start();
    const QString f = File("x.css");
    // The lambda checks the request that the Open dialog would show and returns the file chosen.
    QuillTest::Prompt().ExpectFiles([&](TFileRequest& r) {
        EXPECT_EQ(r.Title, "Open file");
        EXPECT_EQ(r.Filters.size(), 8);
        EXPECT_EQ(r.Filters.first(), "HTML document (*.html *.htm *.htt)");
        EXPECT_EQ(r.Filters.last(), "all (*)");
        return QStringList{f};
    });
    Form->Action("ActionOpen")->trigger();
    EXPECT_EQ(ActiveName(), "x.css");
    EXPECT_EQ(Form->ActiveMDI()->FileType(), ftCss);
}

namespace {

// The editor of the active document, the window active and the editor focused.
TSourceEditor* FocusedEditor(THauptForm* form) {
    // The checks are EXPECT rather than ASSERT so that the function can return the editor. A
    // failed activation is recorded, but the test goes on.
    QApplication::setActiveWindow(form);
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    TSourceEditor* editor = form->ActiveMDI()->TextBuffer();
    editor->setFocus();
    return editor;
}

using QuillTest::PressKey;

// Renders the buffer with "|" at the caret. For example, "<td></td>" with the caret at {5,1} gives
// "<td>|</td>".
QString WithCaret(TEditorBuffer& b) {
    QStringList lines = b.Text().split(u'\n');
    // The caret's Line must lie within the buffer's lines, or lines[c.Line - 1] is out of range.
    const TBufferCoord c = b.CaretXY();
    QString& line = lines[c.Line - 1];
    // A caret beyond the end of its line is padded with spaces, so the marker shows the caret's
    // column.
    if (line.size() < c.Char - 1) line += QString(c.Char - 1 - line.size(), u' ');
    // Char is counted from 1, so the marker goes in before the character at index Char - 1.
    line.insert(c.Char - 1, u'|');
    return lines.join(u'\n');
}

} // namespace

TEST_F(MainWindow, KeysRunOneCommandOfEachNewToolPage) {
    Start({File("a.html", "")});
    auto* prompts = new TScriptedAuthoringPrompts;
    // From here on, the authoring commands ask their questions through this scripted object.
    Form->SetAuthoringPrompts(prompts);
    // Frames, forms and styles have no keys of their own: give three of them
    // keys the way the keyboard layout would.
    constexpr uint16_t VkF5 = 0x74, VkF6 = 0x75, VkF7 = 0x76, CtrlShift = 1 | 4;
    // The constants name F5, F6 and F7 with Ctrl+Shift. Commands 4601, 4301 and 5009 are the ones
    // behind the Frames, Forms and Styles cases below.
    for (TKeyStroke& k : Form->ActKeyStrokes) {
        if (k.Command == 4601) k = TKeyStroke{VkF5, CtrlShift, 0, 0, 4601};
        if (k.Command == 4301) k = TKeyStroke{VkF6, CtrlShift, 0, 0, 4301};
        if (k.Command == 5009) k = TKeyStroke{VkF7, CtrlShift, 0, 0, 5009};
    }
    // The layout has to reach both the authoring actions and the document's editor. This test
    // applies it to each separately.
    Form->Authoring()->ApplyKeyStrokes(Form->ActKeyStrokes);
    TMDIForm* doc = Form->ActiveMDI();
    doc->TextBuffer()->SetKeyStrokes(Form->ActKeyStrokes);
    TSourceEditor* editor = FocusedEditor(Form.get());
    TEditorBuffer& b = doc->Buffer();

    // Each case is a tool page, the key that runs one of its commands, the scripted answers that
    // command needs, and the expected text with "|" at the caret.
    struct TCase {
        const char* Page;
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
        std::function<void()> Script;
        QString Result;
    } cases[] = {
        {"Tables", Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier, [] {}, "<td>|</td>"},
        {"Frames", Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier,
         [prompts] { prompts->ExpectTexts("30%,*"); },
         "<frameset cols=\"30%,*\">\n  |\n</frameset>"},
        {"Forms", Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier,
         [prompts] { prompts->ExpectTexts("mail.php"); },
         "<form action=\"mail.php\">\n  |\n</form>"},
        {"Styles", Qt::Key_F7, Qt::ControlModifier | Qt::ShiftModifier,
         [prompts] { prompts->ExpectChoice("bold"); }, "font-weight:bold;|"},
        {"Other", Qt::Key_Y, Qt::ControlModifier | Qt::AltModifier, [] {},
         QString::number(QDate::currentDate().year()) + u'|'},
    };
    // Each case starts from an empty buffer and queues its answers before the key press.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Page);
        b.LoadText(QString());
        c.Script();
        PressKey(editor, c.Key, c.Mods);
        EXPECT_EQ(WithCaret(b), c.Result);
        // No scripted answer may be left over, which shows that the command asked exactly what was
        // queued.
        EXPECT_EQ(prompts->Pending(), 0);
    }
    // Typing still reaches the editor.
    b.LoadText(QString());
    // The new key bindings must not swallow plain typing.
    QTest::keyClicks(editor, "ab");
    EXPECT_EQ(b.Text(), "ab");
}

TEST_F(MainWindow, UndoAndRedoOnTheUsualKeysBesideTheLayoutsOwn) {
    Start({File("a.html", "")});
    TMDIForm* doc = Form->ActiveMDI();
    TSourceEditor* editor = FocusedEditor(Form.get());
    TEditorBuffer& b = doc->Buffer();
    struct TCase {
        const char* Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
        const char* After;
    } cases[] = {
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, ""},
        {"Shift+Ctrl+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "ab"},
        {"Alt+Backspace", Qt::Key_Backspace, Qt::AltModifier, ""},
        {"Shift+Alt+Backspace", Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier, "ab"},
    };
    // Typing "ab" is undone by a single Ctrl+Z, so the two keystrokes form one undo step.
    QTest::keyClicks(editor, "ab");
    ASSERT_EQ(b.Text(), "ab");
    // The cases run in order on the same buffer, and each expects the state the previous one left
    // behind.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        PressKey(editor, c.Key, c.Mods);
        EXPECT_EQ(b.Text(), c.After);
    }
}

TEST_F(MainWindow, DateAndFileSizeChoicesAreKeptByDocumentAndProgram) {
    const QString zip = File("dl.zip", QByteArray(1536, 'z'));
    Start({File("a.html", "")});
    auto* prompts = new TScriptedAuthoringPrompts;
    Form->SetAuthoringPrompts(prompts);
    TMDIForm* doc = Form->ActiveMDI();
    TSourceEditor* editor = FocusedEditor(Form.get());

    // The scripted date dialog returns 5 March 2024 with format 3. The document then keeps format
    // 3 as its own choice.
    prompts->ExpectDate(QDate(2024, 3, 5), 3);
    PressKey(editor, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(doc->Buffer().Text(), "05.03.2024");
    EXPECT_EQ(doc->TextDateFormat(), 3);

    // Both switches start on, so the file-size prompt must see them: Decimal from the program
    // setting, Comma from the document.
    doc->SetDecComma(true);
    Form->Settings.FileSizeFormat = true;
    QuillTest::Prompt().ExpectFiles({zip});
    prompts->Expect(TPromptCall::pkFileSize, [](TPromptCall& c) {
        EXPECT_TRUE(c.FileSize.Decimal);
        EXPECT_TRUE(c.FileSize.Comma);
        // Turning both off in the prompt must be written back: Decimal into Settings and Comma
        // into the document.
        c.FileSize.Decimal = false;
        c.FileSize.Comma = false;
        return true;
    });
    // The buffer is emptied so that only the inserted size text remains.
    doc->Buffer().LoadText(QString());
    Form->Authoring()->Action("ActionFileSize")->trigger();
    // 1536 bytes / 1024 = 1.5, shown with two decimals and a binary unit because Decimal is now
    // off.
    EXPECT_EQ(doc->Buffer().Text(), "1.50 KiB");
    EXPECT_FALSE(Form->Settings.FileSizeFormat);
    EXPECT_FALSE(doc->DecComma());
    EXPECT_EQ(doc->LastSizeFile(), zip);
}

TEST_F(MainWindow, HashValueIsReadAwayFromTheWindowAndLandsInItsDocument) {
    const QString data = File("data.bin", "abc");
    Start({File("a.html", ""), File("b.html", "")});
    TMDIForm* b = Form->ActiveMDI();
    // b.html is active when the hash is asked for, and the result must land in b.
    QuillTest::Prompt().ExpectFiles({data});
    Form->Authoring()->Action("ActionHashSHA1")->trigger();
    // The hash is computed in the background. QTRY_COMPARE keeps processing events until the text
    // arrives or the macro's timeout ends.
    QTRY_COMPARE(b->Buffer().Text(),
                 QStringLiteral("SHA1: a9993e364706816aba3e25717850c26c9cd0d89d"));
    EXPECT_EQ(b->LastSizeFile(), data);
    // Once the result is in, no child named BackgroundWork may be left under the document.
    EXPECT_EQ(b->findChildren<QObject*>("BackgroundWork").size(), 0) << "the work is gone";
}

TEST_F(MainWindow, CtrlTabWalksTheDocumentsFromTheEditor) {
    Start({File("A.txt"), File("B.txt"), File("C.txt")});
    ASSERT_EQ(ActiveName(), "C.txt");
    // Ctrl+Tab from C goes to A, the same walk as Next. FocusedEditor is called again for each key
    // because the active editor changes.
    PressKey(FocusedEditor(Form.get()), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(ActiveName(), "A.txt");
    // Ctrl+Shift+Tab arrives as Key_Backtab and walks back to C.
    PressKey(FocusedEditor(Form.get()), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ActiveName(), "C.txt");
    // The walk inserted nothing.
    EXPECT_EQ(Form->ActiveMDI()->Buffer().Text(), "x\n");
}

TEST_F(MainWindow, RootDirectoryCancelledStillGivesTheEditorBack) {
    Start({File("a.html", "")});
    TSourceEditor* editor = FocusedEditor(Form.get());
    // Focus is cleared first, so that the final hasFocus shows the command gave focus back even
    // after the cancel.
    editor->clearFocus();
    ASSERT_FALSE(editor->hasFocus());
    const QString before = Form->StdPath;
    // An empty list cancels the folder chooser, and StdPath must stay as it was.
    QuillTest::Prompt().ExpectFiles(QStringList{}); // the folder chooser is cancelled
    Form->Action("ActionRootDir")->trigger();
    EXPECT_EQ(QuillTest::Prompt().Pending(), 0);
    EXPECT_EQ(Form->StdPath, before);
    EXPECT_TRUE(editor->hasFocus());
}

TEST_F(MainWindow, RemovedTagsOpenAsANewTextDocumentThatAsksForItsName) {
    const QString old = File("page.txt", "old text\n");
    Start({File("page.html", "<p>One &auml;</p><p>Two</p>"), File("other.css", "")});
    // The tab bar's current index is set directly. That is enough to make page.html the active
    // document, as the ASSERT checks.
    Form->Tabs()->setCurrentIndex(0);
    ASSERT_EQ(ActiveName(), "page.html");
    auto* prompts = new TScriptedAuthoringPrompts;
    Form->SetAuthoringPrompts(prompts);
    // The scripted answer turns ExtraLine off and returns true. The expected text therefore has a
    // single line break between the paragraphs.
    prompts->Expect(TPromptCall::pkRemoveTags, [](TPromptCall& c) {
        c.RemoveTags.ExtraLine = false;
        return true;
    });
    Form->Authoring()->Action("ActionRemoveTags")->trigger();

    // The text goes into a new document named after the page with .txt. Its tab is inserted right
    // after the current one.
    EXPECT_EQ(TabTexts(), (QStringList{"page.html", "*page.txt", "other.css"}))
        << "a tab right after the current one";
    TMDIForm* text = Form->ActiveMDI();
    EXPECT_EQ(text->FileType(), ftText);
    EXPECT_EQ(text->Status(), tsNew);
    EXPECT_TRUE(text->Modified());
    EXPECT_EQ(text->Encoding(), seAnsi) << "the project's encoding";
    // &auml; is turned into ä, and each paragraph becomes a line.
    EXPECT_EQ(text->Buffer().Text(), QString::fromUtf8("One ä\nTwo"))
        << "the character table was loaded at start";

    // Saving asks for a name; the existing file is only overwritten when the user says so.
    QuillTest::Prompt().ExpectFiles({old});
    // The chooser first names the existing page.txt and the overwrite question is answered No. The
    // chooser is then asked again and cancelled.
    QuillTest::Prompt().ExpectMessage(QStringLiteral("already exists"), mbNo);
    QuillTest::Prompt().ExpectFiles(QStringList{});
    Form->findChild<QAction*>("ActionSave")->trigger();
    // page.txt keeps its old content, and the new document stays unsaved (tsNew).
    EXPECT_EQ(QuillTest::ReadFile(old), "old text\n");
    EXPECT_EQ(text->Status(), tsNew);
}

TEST_F(MainWindow, PageKeysWalkTheLeftPanelAndTheToolPagesAndNameThemselves) {
    Start({File("a.html", "")});
    auto* left = Form->findChild<QTabWidget*>("pcLeft");
    ASSERT_NE(left, nullptr);
    ASSERT_GT(left->count(), 1);
    QTabWidget* tools = Form->ToolPages();
    ASSERT_GT(tools->count(), 1);
    // The starting indexes are kept so the expected indexes can wrap around the page count.
    const int leftStart = left->currentIndex();
    const int toolStart = tools->currentIndex();
    PressKey(FocusedEditor(Form.get()), Qt::Key_PageDown, Qt::AltModifier);
    // Alt+PgDown moves to the next tool page, wrapping at the end: with 4 pages, from 3 it goes to
    // 0.
    EXPECT_EQ(tools->currentIndex(), (toolStart + 1) % tools->count());
    PressKey(FocusedEditor(Form.get()), Qt::Key_PageUp, Qt::AltModifier);
    EXPECT_EQ(tools->currentIndex(), toolStart);
    PressKey(FocusedEditor(Form.get()), Qt::Key_PageUp, Qt::ControlModifier | Qt::ShiftModifier);
    // Ctrl+Shift+PgUp moves to the previous left page. Adding count keeps the result from going
    // negative: from 0 with 3 pages, (0 + 3 - 1) % 3 = 2.
    EXPECT_EQ(left->currentIndex(), (leftStart + left->count() - 1) % left->count());
    // The keys are named where the mouse user looks for them.
    EXPECT_TRUE(left->tabBar()->toolTip().contains("PgUp"))
        << qPrintable(left->tabBar()->toolTip());
    // Neither the tool-page keys nor the left-panel keys may type anything into the buffer.
    EXPECT_TRUE(tools->tabBar()->toolTip().contains("PgDown"))
        << qPrintable(tools->tabBar()->toolTip());
    // Nothing reached the text.
    EXPECT_EQ(Form->ActiveMDI()->Buffer().Text(), "");
}
