/*
 * Drives the search-and-replace page inside a real window. TFakeHost plays the main window: it
 * supplies documents, project and folder, and records saves, opens, selections and rewritten
 * files. The SearchPageTest fixture lays out the page, its results view and an editor, and records
 * SearchFinished summaries and RunningChanged. Helpers find child widgets by object name, fill in
 * a folder search, click Start and spin the event loop until a run finishes. A run is under way
 * after Start returns, so tests wait for it. Messages are scripted through QuillTest::Prompt, and
 * replace dialogs are answered by a timer that clicks buttons while the dialog is modal.
 */
#include "tools/SearchPage.h"

#include "support/QtPrint.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include "common/HListBox.h"
#include "foundation/IniFileUtils.h"
#include "tools/FileReplDlg.h"
#include "tools/SearchResults.h"
#include "tools/SearchRunner.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace FileSearch;
using QuillTest::ReadFile;
using QuillTest::WriteFile;

namespace {

// The main window as the page sees it, with a record of what was asked of it.
struct TFakeHost final : TSearchHost {
    QStringList OpenFiles;
    QString ActiveFile;
    QString Project;
    // This default appears as the types preset whenever the project scope is chosen.
    QString ProjectTypes = "htm*,css";
    QString Current;
    // False makes the host behave as if a document stayed unsaved, which must stop a replacement
    // before it starts.
    bool SaveAllResult = true;
    // False makes the host behave as if it could not open the file; the page must then select
    // nothing.
    bool OpenResult = true;

    int SaveAllCalls = 0;
    // Counts FilesRewritten calls; Rewritten gathers the files from all of them.
    int ChangeChecks = 0;
    QStringList Rewritten;
    QStringList Opened;
    QList<std::pair<TBufferCoord, TBufferCoord>> Selections;
    QList<bool> ResultsShown;

    QStringList OpenDocumentFiles() const override { return OpenFiles; }
    QString ActiveDocumentFile() const override { return ActiveFile; }
    QString ProjectFolder() const override { return Project; }
    QString ProjectTextTypes() const override { return ProjectTypes; }
    QString CurrentFolder() const override { return Current; }
    bool SaveAllDocuments() override {
        ++SaveAllCalls;
        return SaveAllResult;
    }
    bool OpenDocument(const QString& fileName) override {
        Opened << fileName;
        return OpenResult;
    }
    void SelectInActiveDocument(const TBufferCoord& begin, const TBufferCoord& end) override {
        Selections.append({begin, end});
    }
    void FilesRewritten(const QStringList& files) override {
        ++ChangeChecks;
        Rewritten << files;
    }
    void ShowSearchResults(bool show) override { ResultsShown << show; }
};

// Passes the window's keys to the page as the main window does.
class TEnterFilter final : public QObject {
public:
    // Installed on the application it sees every event. FilterStartKey alone decides whether Enter
    // starts a search and is consumed.
    explicit TEnterFilter(TSearchPage* page) : FPage(page) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        return FPage->FilterStartKey(watched, event);
    }

private:
    TSearchPage* FPage;
};

class SearchPageTest : public TQuillTest {
protected:
    void SetUp() override {
        Window.resize(900, 700);
        auto* layout = new QHBoxLayout(&Window);
        Page = new TSearchPage(Host, &Window);
        layout->addWidget(Page);
        // The page does not place its results view itself; the host lays it out, here with the
        // stretch.
        layout->addWidget(Page->ResultsView(), 1);
        Editor = new QPlainTextEdit(&Window);
        layout->addWidget(Editor);
        Wire();
        Window.show();
        // Keeps the window active so focus and simulated keys reach its widgets.
        QApplication::setActiveWindow(&Window);
        QApplication::processEvents();
    }

    void Wire() {
        // Page is the context object, so the connections end with the page. Finished also counts a
        // run that ends before it starts, as with a missing folder.
        QObject::connect(Page, &TSearchPage::SearchFinished, Page, [this](const TSearchSummary& s) {
            Summary = s;
            ++Finished;
        });
        QObject::connect(Page, &TSearchPage::RunningChanged, Page,
                         [this](bool running) { RunningLog << running; });
    }

    // Looks a widget up by object name. A failed lookup is reported with the name, so a renamed
    // widget is easy to find.
    template <typename T> T* Child(const char* name) {
        T* w = Page->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    THistoryCombo* Combo(const char* name) { return Child<THistoryCombo>(name); }
    QCheckBox* Check(const char* name) { return Child<QCheckBox>(name); }
    QRadioButton* Radio(const char* name) { return Child<QRadioButton>(name); }
    QPushButton* Button(const char* name) { return Child<QPushButton>(name); }
    QPushButton* ResultButton(const char* name) {
        auto* b = Page->ResultsView()->findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    QTreeWidget* Tree() { return Page->ResultsView()->Tree(); }
    QString Status() { return Child<QLabel>("lblSearchStatus")->text(); }

    // The texts of the tree: "file" for a file node, "  entry" for an entry.
    QStringList TreeTexts() {
        QStringList out;
        for (int i = 0; i < Tree()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* file = Tree()->topLevelItem(i);
            out << file->text(0);
            for (int j = 0; j < file->childCount(); ++j)
                out << "  " + file->child(j)->text(0);
        }
        return out;
    }

    // The scope radio is clicked first because scope clicks preset the types box; setting the
    // types afterwards keeps them.
    void SearchFolder(const QString& folder, const QString& text, const QString& types,
                      bool subFolders = true) {
        Radio("rbSearchFolder")->click();
        Combo("hcSearchDir")->setEditText(folder);
        Check("cbSearchSubDir")->setChecked(subFolders);
        Combo("hcSearchTypes")->setEditText(types);
        Combo("hcSearch")->setEditText(text);
    }

    // Clicks "Start search" and lets the window run until the run ends.
    void RunToEnd() {
        // Taken before the click, so a run counted earlier is not mistaken for this one.
        const int before = Finished;
        Button("btnStartSearch")->click();
        WaitUntil([&] { return Finished > before; });
    }

    static void WaitUntil(const std::function<bool()>& done) {
        // A deadline against a hanging run, not a measure of speed.
        for (int i = 0; i < 6000 && !done(); ++i)
            QTest::qWait(5);
        ASSERT_TRUE(done()) << "the run did not end";
    }

    // Declared before Window: members are destroyed in reverse order, so Window and its child Page
    // go before the Host they refer to.
    TFakeHost Host;
    QWidget Window;
    TSearchPage* Page = nullptr;
    QPlainTextEdit* Editor = nullptr;
    TSearchSummary Summary;
    int Finished = 0;
    QList<bool> RunningLog;
};

} // namespace

TEST_F(SearchPageTest, FolderSearchFillsTheTreeInTextOrder) {
    const QString root = QuillTest::MakeDir("site");
    QByteArray big;
    for (int i = 1; i <= 100; ++i)
        big += i == 12 ? "  see the index page\r\n" : i == 100 ? "Index and index\r\n" : "x\r\n";
    const QString a = WriteFile(root + "/a.html", big);
    const QString b = WriteFile(root + "/sub/b.htm", "<p>index</p>\n");
    WriteFile(root + "/c.txt", "index\n");
    WriteFile(root + "/~d.html", "index\n");
    WriteFile(root + "/e.html", "no match here\n");

    SearchFolder(root, "index", "htm*");
    RunToEnd();

    // c.txt fails the "htm*" types and "~d.html" is skipped for its "~". e.html is searched
    // without a match, so 3 files are searched and 2 are listed. "100:" sorts before "12:" as
    // text.
    EXPECT_EQ(TreeTexts(), (QStringList{a, "  100: Index and |index|", "  12: see the |index| page",
                                        b, "  1: <p>|index|</p>"}));
    EXPECT_EQ(Status(), "3 matches found in\n2 file(s)!");
    EXPECT_EQ(Summary.FilesSearched, 3);
    EXPECT_EQ(RunningLog, (QList<bool>{true, false}));
    EXPECT_EQ(ReadFile(a), big) << "searching writes nothing";
    EXPECT_EQ(Combo("hcSearch")->HistoryList().Strings(), QStringList{"index"});
    EXPECT_EQ(Combo("hcSearchTypes")->HistoryList().Strings(), QStringList{"htm*"});
    EXPECT_EQ(Combo("hcSearchDir")->HistoryList().Strings(), QStringList{root});
    auto* progress = Child<QProgressBar>("pbSearch");
    // The bar's maximum is the number of files searched, not the number found.
    EXPECT_EQ(progress->maximum(), 3);
    EXPECT_EQ(progress->value(), 3);
    EXPECT_EQ(Host.ChangeChecks, 0);

    // The next run starts with an empty tree.
    Combo("hcSearch")->setEditText("nothing like it");
    RunToEnd();
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);
    EXPECT_EQ(Status(), "Found no matches");
}

// The line holds "Index index INDEX indexes". Ignoring case adds "Index" and "INDEX"; whole words
// drop "indexes". So 2, 4, 1 and 3 matches.
TEST_F(SearchPageTest, CaseAndWholeWordBoxesDecideWhatMatches) {
    const QString root = QuillTest::MakeDir("opts");
    WriteFile(root + "/a.html", "Index index INDEX indexes\n");
    const struct {
        bool IgnoreCase;
        bool WholeWords;
        int Matches;
    } cases[] = {
        {false, false, 2}, // "index", "indexes"
        {true, false, 4},  // "Ignore case" ticked: every spelling
        {false, true, 1},
        {true, true, 3},
    };
    for (const auto& c : cases) {
        // Repeated each time because the radio click inside resets the types.
        SearchFolder(root, "index", "html");
        Check("cbCase")->setChecked(c.IgnoreCase);
        Check("cbWord")->setChecked(c.WholeWords);
        RunToEnd();
        EXPECT_EQ(Summary.Matches, c.Matches) << c.IgnoreCase << c.WholeWords;
    }
}

TEST_F(SearchPageTest, ScopesOfOpenDocumentsAndProject) {
    const QString project = QuillTest::MakeDir("project");
    const QString p1 = WriteFile(project + "/deep/er/p1.html", "needle\n");
    WriteFile(project + "/~backup.html", "needle\n");
    const QString open1 = WriteFile(project + "/~open.html", "needle\n");
    const QString open2 = WriteFile(QuillTest::Home() + "/elsewhere/o.css", "needle\n");
    const QString open3 = WriteFile(QuillTest::Home() + "/elsewhere/o.js", "needle\n");
    Host.OpenFiles = {open1, open2, open3};
    Host.ActiveFile = open2;
    Host.Project = project;
    Host.ProjectTypes = "html";

    // With documents open the scope becomes open files, and the types are preset from the active
    // document's suffix.
    Page->UpdateSearchScope();
    ASSERT_EQ(Page->Scope(), ssOpenFiles);
    EXPECT_EQ(Combo("hcSearchTypes")->currentText(), "css");
    // o.js is open but fails the types, so it is not searched.
    Combo("hcSearchTypes")->setEditText("css,html");
    Combo("hcSearch")->setEditText("needle");
    RunToEnd();
    // A "~" name is searched when it is an open document.
    EXPECT_EQ(TreeTexts(), (QStringList{open2, "  1: |needle|", open1, "  1: |needle|"}));

    Radio("rbSearchProject")->click();
    // Choosing the project presets ProjectTextTypes.
    EXPECT_EQ(Combo("hcSearchTypes")->currentText(), "html");
    RunToEnd();
    // The project is searched with its sub-folders and without "~" files.
    EXPECT_EQ(TreeTexts(), (QStringList{p1, "  1: |needle|"}));
}

TEST_F(SearchPageTest, MissingFolderIsReportedAndNothingRuns) {
    // Starting reports the missing folder; a finished signal follows without any run, and the
    // folder stays out of the history.
    QuillTest::Prompt().ExpectMessage("not found!", mbOk);
    SearchFolder(QuillTest::Home() + "/no/such/folder", "x", "");
    Button("btnStartSearch")->click();
    EXPECT_EQ(Finished, 1);
    EXPECT_FALSE(Page->Running());
    EXPECT_TRUE(RunningLog.isEmpty());
    EXPECT_EQ(Status(), "Found no matches");
    EXPECT_TRUE(Combo("hcSearchDir")->HistoryList().Strings().isEmpty());
}

TEST_F(SearchPageTest, AFileThatCannotBeReadEndsTheRunWithTheSystemMessage) {
    // Reading this file fails after it was opened.
    const QString unreadable = "/proc/self/mem";
    const QString after = WriteFile("after.html", "word\n");
    Host.OpenFiles = {unreadable, after};
    Host.ActiveFile = after;
    Page->UpdateSearchScope();
    Combo("hcSearchTypes")->setEditText("");
    Combo("hcSearch")->setEditText("word");
    QuillTest::Prompt().ExpectMessage([&](const TMessageRequest& r) {
        EXPECT_EQ(r.Kind, TMsgKind::Error);
        // The error is the file name, a CRLF, then the system's text.
        EXPECT_TRUE(r.Text.startsWith(unreadable + "\r\n")) << r.Text.toStdString();
        EXPECT_GT(r.Text.size(), unreadable.size() + 2) << "the system's reason follows";
        return int(mbOk);
    });
    RunToEnd();
    EXPECT_FALSE(Summary.Error.isEmpty());
    // The open files are searched in order and the failure ends the run, so after.html is never
    // reached.
    EXPECT_EQ(Tree()->topLevelItemCount(), 0) << "the run ended at the failing file";
    EXPECT_FALSE(Page->Running());
}

// An empty search text neither starts a run nor sends a finished signal, and the status stays
// blank.
TEST_F(SearchPageTest, EmptySearchTextDoesNothing) {
    SearchFolder(QuillTest::Home(), "", "");
    Button("btnStartSearch")->click();
    QApplication::processEvents();
    EXPECT_EQ(Finished, 0);
    EXPECT_TRUE(RunningLog.isEmpty());
    EXPECT_EQ(Status(), "");
}

// Answers each "Replace file" with the next button and records what it showed.
struct TDialogScript {
    QStringList Buttons; // "yes", "no", "all", "cancel"
    QStringList Shown;   // "file|line|from|to" per question
};

// The replace dialog is modal and runs its own event loop inside the page, so the test cannot
// click it in sequence. A 5 ms timer acts only while that dialog is the active modal widget. Each
// time it records what the dialog shows and clicks the next scripted button. If nothing is
// scripted, it fails, stops and rejects the dialog.
static void AnswerDialogs(TSearchPage* page, TDialogScript& script) {
    auto* timer = new QTimer(page);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, page, [page, &script, timer] {
        TFileReplaceDialog* d = page->ReplaceDialog();
        if (!d || !d->isVisible() || QApplication::activeModalWidget() != d) return;
        if (script.Buttons.isEmpty()) {
            timer->stop();
            ADD_FAILURE() << "a question nobody expected";
            d->reject();
            return;
        }
        script.Shown << d->FileName() + "|" + d->findChild<QLabel*>("lbLine")->text() + "|" +
                            d->findChild<QLineEdit*>("edFrom")->text() + "|" +
                            d->findChild<QLineEdit*>("edTo")->text();
        const QString next = script.Buttons.takeFirst();
        QPushButton* button = next == "yes"   ? d->YesButton()
                              : next == "no"  ? d->NoButton()
                              : next == "all" ? d->AllButton()
                                              : d->CancelButton();
        button->click();
    });
    timer->start();
}

TEST_F(SearchPageTest, ReplaceWithConfirmationsWritesExactlyTheAnsweredMatches) {
    const QString root = QuillTest::MakeDir("repl");
    const QString f1 = WriteFile(root + "/1.html", "old old\n");
    const QString f2 = WriteFile(root + "/2.html", "old\r\nold\r\nold\r\n");
    const QString f3 = WriteFile(root + "/3.html", "old old");
    const QString f4 = WriteFile(root + "/4.html", "old");

    SearchFolder(root, "old", "html", false);
    Check("cbReplace")->setChecked(true);
    // Confirmation is ticked by default once "Replace by:" is ticked.
    ASSERT_TRUE(Check("cbConfirm")->isChecked());
    Combo("hcReplace")->setEditText("new");

    // No to the question: nothing is saved or searched.
    QuillTest::Prompt().ExpectMessage("Are you sure to change the selected files?", mbNo);
    Button("btnStartSearch")->click();
    EXPECT_EQ(Host.SaveAllCalls, 0);
    EXPECT_TRUE(RunningLog.isEmpty());

    // A document that stays unsaved stops the replacement before it starts.
    Host.SaveAllResult = false;
    QuillTest::Prompt().ExpectMessage("Are you sure to change the selected files?", mbYes);
    Button("btnStartSearch")->click();
    EXPECT_EQ(Host.SaveAllCalls, 1);
    EXPECT_TRUE(RunningLog.isEmpty());

    Host.SaveAllResult = true;
    TDialogScript script;
    // 1: Yes, No. 2: All answers the rest of the file. 3: Yes, then Cancel.
    script.Buttons = {"yes", "no", "all", "yes", "cancel"};
    AnswerDialogs(Page, script);
    QuillTest::Prompt().ExpectMessage("Are you sure to change the selected files?", mbYes);
    RunToEnd();

    EXPECT_TRUE(script.Buttons.isEmpty());
    // The line shown reflects earlier answers: after Yes, f1's line reads "new old". All answers
    // f2's remaining matches without showing them. f4 is never reached because of the Cancel.
    EXPECT_EQ(script.Shown,
              (QStringList{f1 + "|old old|old|new", f1 + "|new old|old|new", f2 + "|old|old|new",
                           f3 + "|old old|old|new", f3 + "|new old|old|new"}));
    EXPECT_EQ(ReadFile(f1), "new old\n");
    EXPECT_EQ(ReadFile(f2), "new\r\nnew\r\nnew\r\n");
    // f3 had one Yes before Cancel and is still unchanged, so a file is written only once all its
    // questions are answered.
    EXPECT_EQ(ReadFile(f3), "old old") << "the cancelled file stays as it was";
    EXPECT_EQ(ReadFile(f4), "old");
    // Only replaced matches are listed: f1's declined second match is left out.
    EXPECT_EQ(TreeTexts(),
              (QStringList{f1, "  1: |new| old", f2, "  1: |new|", "  2: |new|", "  3: |new|"}));
    EXPECT_EQ(Status(), "Searching was cancelled!");
    EXPECT_EQ(Host.SaveAllCalls, 2);
    EXPECT_EQ(Host.ChangeChecks, 1);
    // One FilesRewritten call for all written files, after the run.
    EXPECT_EQ(Host.Rewritten, (QStringList{f1, f2}));
    EXPECT_EQ(RunningLog, (QList<bool>{true, false}));
    EXPECT_EQ(Combo("hcReplace")->HistoryList().Strings(), QStringList{"new"});
}

TEST_F(SearchPageTest, ReplaceWithoutConfirmationAsksNothing) {
    const QString root = QuillTest::MakeDir("repl");
    const QString f1 = WriteFile(root + "/1.html", "a old\nold b\n");
    // Invalid UTF-8 after the part that decides the encoding: writing it back
    // would damage it, so it is listed with the reason instead.
    const QByteArray broken = "caf\xC3\xA9 old \xC3 old";
    const QString f2 = WriteFile(root + "/2.html", broken);
    SearchFolder(root, "old", "html", false);
    Check("cbReplace")->setChecked(true);
    Check("cbConfirm")->setChecked(false);
    Combo("hcReplace")->setEditText("older");
    QuillTest::Prompt().ExpectMessage([](const TMessageRequest& r) {
        EXPECT_EQ(r.Caption, "Quill");
        EXPECT_EQ(r.Text, "Are you sure to change the selected files?");
        EXPECT_EQ(r.Kind, TMsgKind::Confirmation);
        return int(mbYes);
    });
    RunToEnd();
    EXPECT_EQ(ReadFile(f1), "a older\nolder b\n");
    EXPECT_EQ(ReadFile(f2), broken);
    EXPECT_EQ(Host.Rewritten, QStringList{f1}) << "only the file that was written";
    EXPECT_EQ(TreeTexts(), (QStringList{f1, "  1: a |older|", "  2: |older| b", f2,
                                        "  " + SkipReasonText(skInvalidBytes)}));
    EXPECT_EQ(Status(), "2 matches found in\n1 file(s)!");
    EXPECT_EQ(Host.ChangeChecks, 1);
}

TEST_F(SearchPageTest, StopEndsALargeRunAndUnlocksThePage) {
    const QString root = QuillTest::MakeDir("large");
    // 40 × 50 = 2000 files, so the run cannot end before the test stops it.
    for (int d = 0; d < 40; ++d)
        for (int f = 0; f < 50; ++f)
            WriteFile(root + QString("/d%1/f%2.html").arg(d).arg(f), "needle\n");

    // The worker waits after its first file until Stop was pressed, so the
    // test knows where the run stands when it stops it. (Static: the worker
    // may look once more after the test body has returned.)
    static std::atomic<bool> reached{false};
    static std::atomic<bool> stopPressed{false};
    reached = false;
    stopPressed = false;
    struct TRelease {
        ~TRelease() { stopPressed = true; }
    } release;
    Page->Runner()->SetWorkerFileHook([](int index) {
        if (index != 0) return;
        reached = true;
        while (!stopPressed)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    SearchFolder(root, "needle", "html");
    Button("btnStartSearch")->click();
    // Running is already true when the click returns, before any file has been searched.
    ASSERT_TRUE(Page->Running());
    WaitUntil([&] { return reached.load(); });

    // Locked while the run is under way; the window goes on working.
    for (const char* name : {"hcSearch", "hcSearchTypes", "hcSearchDir"})
        EXPECT_FALSE(Combo(name)->isEnabled()) << name;
    for (const char* name : {"rbSearchOpen", "rbSearchProject", "rbSearchFolder"})
        EXPECT_FALSE(Radio(name)->isEnabled()) << name;
    EXPECT_FALSE(Check("cbReplace")->isEnabled());
    EXPECT_FALSE(Button("btnStartSearch")->isEnabled());
    EXPECT_FALSE(Button("btnSearchDir")->isEnabled());
    ASSERT_TRUE(Button("btnStopSearch")->isEnabled());
    // A second start does nothing meanwhile; a change of documents waits
    // for the end of the run; results can be opened while nothing is written.
    Button("btnStartSearch")->click();
    Host.OpenFiles = {"/x/a.css"};
    Host.ActiveFile = "/x/a.css";
    Page->UpdateSearchScope();
    // The document change is deferred: the open-documents choice stays disabled and the types stay
    // until the run ends.
    EXPECT_FALSE(Radio("rbSearchOpen")->isEnabled());
    EXPECT_EQ(Combo("hcSearchTypes")->currentText(), "html");
    EXPECT_FALSE(Page->ResultsView()->OpenLocked());

    QTest::mouseClick(Button("btnStopSearch"), Qt::LeftButton);
    // The worker is released only after Stop, so it sees the stop right after file 0.
    stopPressed = true;
    WaitUntil([&] { return Finished > 0; });

    EXPECT_TRUE(Summary.Cancelled);
    EXPECT_EQ(Summary.FilesSearched, 1) << "the run ended right after the file it was in";
    EXPECT_EQ(Status(), "Searching was cancelled!");
    EXPECT_FALSE(Page->Running());
    EXPECT_EQ(RunningLog, (QList<bool>{true, false}));
    EXPECT_TRUE(Combo("hcSearch")->isEnabled());
    EXPECT_TRUE(Button("btnStartSearch")->isEnabled());
    EXPECT_FALSE(Button("btnStopSearch")->isEnabled());
    // The one searched file may or may not have been added to the tree.
    EXPECT_LE(Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(Finished, 1);
    EXPECT_TRUE(Radio("rbSearchOpen")->isEnabled()) << "the scopes were updated after the run";
    // The deferred update ran after the run: open documents became available, the folder scope
    // stayed, and its types preset "htm*" was applied.
    EXPECT_EQ(Combo("hcSearchTypes")->currentText(), "htm*");
}

TEST_F(SearchPageTest, ShuttingDownDuringAConfirmationEndsTheRun) {
    const QString root = QuillTest::MakeDir("repl");
    const QString f1 = WriteFile(root + "/1.html", "old\n");
    SearchFolder(root, "old", "html", false);
    Check("cbReplace")->setChecked(true);
    Combo("hcReplace")->setEditText("new");
    QuillTest::Prompt().ExpectMessage("Are you sure", mbYes);
    bool askedStop = false;
    // Stops the run from inside the modal replace dialog's event loop, while the worker waits for
    // that dialog's answer. StopAndWait must close it and wait for the worker; the file stays
    // unwritten, and exactly one finished signal and one running-off follow.
    auto* timer = new QTimer(Page);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, Page, [&, timer] {
        TFileReplaceDialog* d = Page->ReplaceDialog();
        if (!d || !d->isVisible()) return;
        timer->stop();
        askedStop = true;
        EXPECT_TRUE(Page->ResultsView()->OpenLocked()) << "files are being rewritten";
        Page->StopAndWait(); // the worker waits for this very dialog
    });
    timer->start();
    RunToEnd();
    EXPECT_TRUE(askedStop);
    EXPECT_TRUE(Summary.Cancelled);
    EXPECT_FALSE(Page->Running());
    EXPECT_EQ(ReadFile(f1), "old\n");
    EXPECT_EQ(RunningLog, (QList<bool>{true, false}));
    EXPECT_EQ(Finished, 1);
    EXPECT_FALSE(Page->ResultsView()->OpenLocked());
    EXPECT_EQ(Status(), "Searching was cancelled!");
}

// Each case first makes everything available and chooses Before, then changes what is available. A
// lost open-documents scope falls back to the project, then to the folder, and the folder scope is
// always kept. Types are preset from the active document's suffix ("php"), ProjectTextTypes or
// "htm*". The sub-folder box is enabled only for the folder scope.
TEST_F(SearchPageTest, ScopeChoicesFollowDocumentsAndProject) {
    const struct {
        const char* Name;
        bool OpenDocs;
        bool Project;
        TSearchScope Before;
        TSearchScope After;
        const char* Types;
    } cases[] = {
        {"documents only", true, false, ssOpenFiles, ssOpenFiles, "php"},
        {"project only", false, true, ssOpenFiles, ssProject, "htm*,css"},
        {"both, project chosen", true, true, ssProject, ssProject, "htm*,css"},
        {"project closed", true, false, ssProject, ssOpenFiles, "php"},
        {"nothing open", false, false, ssProject, ssFolder, "htm*"},
        {"folder stays", true, true, ssFolder, ssFolder, "htm*"},
        {"folder kept without project", false, true, ssFolder, ssFolder, "htm*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Choose the starting scope with everything available.
        Host.OpenFiles = {"/x/a.php"};
        Host.ActiveFile = "/x/a.php";
        Host.Project = "/x";
        Page->UpdateSearchScope();
        const char* before = c.Before == ssOpenFiles ? "rbSearchOpen"
                             : c.Before == ssProject ? "rbSearchProject"
                                                     : "rbSearchFolder";
        Radio(before)->click();
        ASSERT_EQ(Page->Scope(), c.Before);

        Host.OpenFiles = c.OpenDocs ? QStringList{"/x/a.php"} : QStringList{};
        Host.ActiveFile = c.OpenDocs ? "/x/a.php" : "";
        Host.Project = c.Project ? "/x" : "";
        Page->UpdateSearchScope();
        EXPECT_EQ(Page->Scope(), c.After);
        EXPECT_EQ(Radio("rbSearchOpen")->isEnabled(), c.OpenDocs);
        EXPECT_EQ(Radio("rbSearchProject")->isEnabled(), c.Project);
        EXPECT_TRUE(Radio("rbSearchFolder")->isEnabled());
        EXPECT_EQ(Check("cbSearchSubDir")->isEnabled(), c.After == ssFolder);
        EXPECT_EQ(Combo("hcSearchTypes")->currentText(), c.Types);
    }
}

TEST_F(SearchPageTest, ReplaceBoxAndScopeClicksKeepThePageConsistent) {
    // "Replace by:" switches the replacement field and the confirmation with it.
    EXPECT_FALSE(Combo("hcReplace")->isEnabled());
    EXPECT_FALSE(Check("cbConfirm")->isEnabled());
    // Ticking enables the replacement and confirmation, ticks confirmation and moves focus to the
    // replacement. Unticking also clears confirmation.
    Check("cbReplace")->click();
    EXPECT_TRUE(Combo("hcReplace")->isEnabled());
    EXPECT_TRUE(Check("cbConfirm")->isEnabled());
    EXPECT_TRUE(Check("cbConfirm")->isChecked());
    EXPECT_TRUE(Combo("hcReplace")->hasFocus());
    Check("cbConfirm")->click();
    Check("cbReplace")->click();
    EXPECT_FALSE(Combo("hcReplace")->isEnabled());
    EXPECT_FALSE(Check("cbConfirm")->isEnabled());
    EXPECT_FALSE(Check("cbConfirm")->isChecked());
    EXPECT_FALSE(Check("cbCase")->isChecked());
    EXPECT_FALSE(Check("cbWord")->isChecked());

    // Clicks on the scopes preset the types.
    Host.OpenFiles = {"/w/page.shtml"};
    Host.ActiveFile = "/w/page.shtml";
    Host.Project = "/w";
    Page->UpdateSearchScope();
    // A typed value is replaced by the next scope's preset.
    Combo("hcSearchTypes")->setEditText("mine");
    Radio("rbSearchFolder")->click();
    EXPECT_EQ(Combo("hcSearchTypes")->currentText(), "htm*");
    EXPECT_TRUE(Check("cbSearchSubDir")->isEnabled());
    Radio("rbSearchProject")->click();
    EXPECT_EQ(Combo("hcSearchTypes")->currentText(), "htm*,css");
    EXPECT_FALSE(Check("cbSearchSubDir")->isEnabled());
    Radio("rbSearchOpen")->click();
    EXPECT_EQ(Combo("hcSearchTypes")->currentText(), "shtml");

    // The folder button: cancelled changes nothing, chosen selects "This directory".
    const QString chosen = QuillTest::MakeDir("chosen");
    // An empty file list counts as a cancelled folder dialog.
    QuillTest::Prompt().ExpectFiles(QStringList{});
    Button("btnSearchDir")->click();
    EXPECT_EQ(Page->Scope(), ssOpenFiles);
    QuillTest::Prompt().ExpectFiles([&](TFileRequest& r) {
        EXPECT_EQ(r.Mode, TFileRequest::ChooseFolder);
        EXPECT_EQ(r.Title, "Directory for search and replace");
        EXPECT_EQ(r.Folder, "/w");
        // The dialog starts in the folder box's folder, and the chosen path comes back with its
        // trailing slash removed.
        return QStringList{chosen + "/"};
    });
    Combo("hcSearchDir")->setEditText("/w");
    Button("btnSearchDir")->click();
    EXPECT_EQ(Combo("hcSearchDir")->currentText(), chosen);
    EXPECT_EQ(Page->Scope(), ssFolder);
    EXPECT_EQ(Combo("hcSearchTypes")->currentText(), "htm*");

    // Closing the folder list chooses "This directory" too.
    Radio("rbSearchOpen")->click();
    // Opening and closing the folder list also selects the folder scope.
    Combo("hcSearchDir")->showPopup();
    Combo("hcSearchDir")->hidePopup();
    EXPECT_EQ(Page->Scope(), ssFolder);
}

TEST_F(SearchPageTest, PageShownAndHiddenTalkToTheHost) {
    Combo("hcSearch")->AssignList({"latest", "older"});
    Combo("hcSearch")->setEditText("typed");
    Host.Current = "/projects/site/";
    Host.OpenFiles = {"/projects/site/a.css"};
    Host.ActiveFile = "/projects/site/a.css";
    // The folder comes from CurrentFolder without its trailing slash. The search box shows the
    // newest history entry, dropping the typed text. The types follow the active document.
    Page->PageShown();
    EXPECT_EQ(Host.ResultsShown, QList<bool>{true});
    EXPECT_EQ(Combo("hcSearchDir")->currentText(), "/projects/site");
    EXPECT_EQ(Combo("hcSearch")->currentText(), "latest");
    EXPECT_EQ(Combo("hcSearchTypes")->currentText(), "css");
    Page->PageHidden();
    EXPECT_EQ(Host.ResultsShown, (QList<bool>{true, false}));
}

TEST_F(SearchPageTest, OpeningAResultCallsTheHostWithFileAndRange) {
    const QString root = QuillTest::MakeDir("jump");
    const QString a = WriteFile(root + "/a.html", "x\n\t two  index\n");
    SearchFolder(root, "index", "html");
    RunToEnd();
    ASSERT_EQ(TreeTexts(), (QStringList{a, "  2: two  |index|"}));

    // Nothing selected: nothing happens.
    Tree()->clearSelection();
    ResultButton("btnOpen")->click();
    EXPECT_TRUE(Host.Opened.isEmpty());

    QTreeWidgetItem* entry = Tree()->topLevelItem(0)->child(0);
    Tree()->setCurrentItem(entry);
    ResultButton("btnOpen")->click();
    ASSERT_EQ(Host.Opened, QStringList{a});
    ASSERT_EQ(Host.Selections.size(), 1);
    EXPECT_EQ(Host.Selections[0].first, (TBufferCoord{8, 2}));
    EXPECT_EQ(Host.Selections[0].second, (TBufferCoord{13, 2}));

    // A double-click on the file node opens it at its start.
    QTreeWidgetItem* file = Tree()->topLevelItem(0);
    Tree()->setCurrentItem(file);
    const QRect rect = Tree()->visualItemRect(file);
    // An item view takes a double-click only after the press that began it.
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(Tree()->viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_EQ(Host.Opened.size(), 2);
    EXPECT_EQ(Host.Opened[1], a);
    EXPECT_EQ(Host.Selections[1].first, (TBufferCoord{1, 1}));
    EXPECT_EQ(Host.Selections[1].second, (TBufferCoord{1, 1}));

    // A missing file: the host said so; nothing is selected.
    Host.OpenResult = false;
    Tree()->setCurrentItem(entry);
    ResultButton("btnOpen")->click();
    EXPECT_EQ(Host.Opened.size(), 3);
    EXPECT_EQ(Host.Selections.size(), 2);
    EXPECT_EQ(Tree()->topLevelItemCount(), 1);

    ResultButton("btnCloseTree")->click();
    EXPECT_FALSE(file->isExpanded());
    ResultButton("btnOpenTree")->click();
    EXPECT_TRUE(file->isExpanded());
}

TEST_F(SearchPageTest, HistoriesAndReplaceOptionAreLoadedAndSaved) {
    const QString iniName = QuillTest::Home() + "/quill.ini";
    {
        auto ini = TUnicodeIniFile::CreateForWrite(iniName);
        ini.WriteString("FileFind", "History0", "alpha");
        ini.WriteString("FileFind", "History1", "?");
        ini.WriteString("FileReplace", "History0", "beta");
        ini.WriteString("FindDirs", "History0", "/Site");
        ini.WriteString("FindDirs", "History1", "/site");
        ini.WriteString("FindTypes", "History0", "css");
        ASSERT_TRUE(ini.UpdateFile());
    }
    Page->LoadSettings(TUnicodeIniFile::CreateForRead(iniName), true);
    EXPECT_TRUE(Page->FileReplace());
    EXPECT_TRUE(Check("cbConfirm")->isChecked());
    EXPECT_TRUE(Combo("hcReplace")->isEnabled());
    // The stored "?" shows as " " in the list and is written back as "?" below.
    EXPECT_EQ(Combo("hcSearch")->HistoryList().Strings(), (QStringList{"alpha", " "}));
    EXPECT_EQ(Combo("hcReplace")->HistoryList().Strings(), QStringList{"beta"});
    // The folder history keeps entries that differ only in case.
    EXPECT_EQ(Combo("hcSearchDir")->HistoryList().Strings(), (QStringList{"/Site", "/site"}));
    EXPECT_EQ(Combo("hcSearchTypes")->HistoryList().Strings(), QStringList{"css"});

    // A search puts its texts on top.
    const QString root = QuillTest::MakeDir("h");
    WriteFile(root + "/a.css", "gamma\n");
    Check("cbReplace")->setChecked(false);
    SearchFolder(root, "gamma", "css");
    RunToEnd();
    EXPECT_FALSE(Page->FileReplace());

    {
        auto ini = TUnicodeIniFile::CreateForWrite(iniName);
        Page->SaveSettings(ini);
        ASSERT_TRUE(ini.UpdateFile());
    }
    const auto ini = TUnicodeIniFile::CreateForRead(iniName);
    EXPECT_EQ(ini.ReadString("FileFind", "History0", ""), "gamma");
    EXPECT_EQ(ini.ReadString("FileFind", "History1", ""), "alpha");
    EXPECT_EQ(ini.ReadString("FileFind", "History2", ""), "?");
    EXPECT_EQ(ini.ReadString("FileReplace", "History0", ""), "beta");
    EXPECT_EQ(ini.ReadString("FindDirs", "History0", ""), root);
    EXPECT_EQ(ini.ReadString("FindDirs", "History1", ""), "/Site");
    EXPECT_EQ(ini.ReadString("FindDirs", "History2", ""), "/site");
    EXPECT_EQ(ini.ReadString("FindTypes", "History0", ""), "css");
    // Searching again with "css" moves it to the top rather than adding a duplicate.
    EXPECT_FALSE(ini.ValueExists("FindTypes", "History1"));

    // A second page reads back what the first wrote.
    TFakeHost host2;
    // Built without a window or parent, only to read settings.
    TSearchPage second(host2);
    second.LoadSettings(ini, false);
    EXPECT_FALSE(second.FileReplace());
    EXPECT_EQ(second.findChild<THistoryCombo*>("hcSearch")->HistoryList().Strings(),
              (QStringList{"gamma", "alpha", " "}));
}

TEST_F(SearchPageTest, EnterStartsTheSearchOnlyFromThePagesOwnControls) {
    TEnterFilter filter(Page);
    qApp->installEventFilter(&filter);
    const QString root = QuillTest::MakeDir("enter");
    WriteFile(root + "/a.html", "word\n");
    SearchFolder(root, "word", "html");

    // In the editor Enter breaks the line and what is typed after it stays.
    Editor->setPlainText("ab");
    Editor->setFocus();
    Editor->moveCursor(QTextCursor::End);
    // Return in the editor is not taken by the filter, so the line breaks and no run starts.
    QTest::keyClick(Editor, Qt::Key_Return);
    QTest::keyClicks(Editor, "cd");
    QApplication::processEvents();
    EXPECT_EQ(Editor->toPlainText(), "ab\ncd");
    EXPECT_EQ(Finished, 0);
    EXPECT_FALSE(Page->Running());

    int runs = 0;
    for (const char* name : {"hcSearch", "hcSearchTypes"}) {
        Combo(name)->setFocus();
        // Enter in the search or types box starts a run through the filter.
        QTest::keyClick(Combo(name)->lineEdit(), Qt::Key_Enter);
        WaitUntil([&] { return Finished == runs + 1; });
        ++runs;
        EXPECT_EQ(Summary.Matches, 1) << name;
    }
    EXPECT_EQ(Finished, 2);

    // A dialog keeps its own Enter: its default button.
    QDialog dialog(&Window);
    auto* ok = new QPushButton("OK", &dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto* field = new QLineEdit(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(field);
    dialog.layout()->addWidget(ok);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    field->setFocus();
    // In a dialog the filter leaves Enter alone, so the default button accepts it and no third run
    // starts.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    QApplication::processEvents();
    EXPECT_EQ(Finished, 2);
    qApp->removeEventFilter(&filter);
}
