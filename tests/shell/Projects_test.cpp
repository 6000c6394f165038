// Projects through the real main window, offscreen.
#include "common/HListBox.h"
#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "foundation/IniFileUtils.h"
#include "projects/ProjectDlg.h"
#include "projects/ProjectInfo.h"
#include "publish/TransferController.h"
#include "publish/TransferStat.h"
#include "shell/FileTabs.h"
#include "shell/Quillfrm.h"

#include "MainWindowFixture.h"
#include "support/ScriptedProjectUi.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Builds a tree with two projects, "Site A" and "Site B", under sites/. Their .prj files sit in
// sites/Quill-Projects, and a configuration lists both with A active.
class Projects : public TMainWindowTest {
protected:
    void SetUp() override {
        Root = QuillTest::MakeDir("sites");
        A = QuillTest::MakeDir("sites/a");
        B = QuillTest::MakeDir("sites/b");
        ProjDir = QuillTest::MakeDir("sites/Quill-Projects");
        WriteProject("a.prj", "Site A", A);
        WriteProject("b.prj", "Site B", B);
        WriteConfig({ProjDir + "/a.prj", ProjDir + "/b.prj"}, 0);
    }
    // extra is appended after the standard keys. One test uses it to add transfer settings to B.
    // Writing the same file name again replaces the project written by SetUp.
    void WriteProject(const QString& file, const QString& name, const QString& path,
                      const QString& extra = {}) {
        QuillTest::WriteFile(
            "sites/Quill-Projects/" + file,
            QString("[Project]\nName=%1\nPath=%2/\nUseBom=0\nDictionaryLanguage=0\n%3")
                .arg(name, path, extra)
                .toUtf8());
    }
    // Writes Count, Active and one NameNN entry per project file, in list order. The index is
    // zero-padded to two digits, so i=3 gives Name03. Passing an empty list and -1 gives a
    // configuration with no projects.
    void WriteConfig(const QStringList& projects, int active) {
        QString text =
            QString("[Config]\nStdPath=%1/\nAutoSave=0\n[Projects]\nCount=%2\nActive=%3\n")
                .arg(Root)
                .arg(projects.size())
                .arg(active);
        for (int i = 0; i < projects.size(); ++i)
            text += QString("Name%1=%2\n").arg(i, 2, 10, QChar('0')).arg(projects[i]);
        QuillTest::WriteFile(".config/Brightfold/quill.ini", text.toUtf8());
    }
    // Unlike the fixture's StartForm, this returns false when Init fails, so tests can check a
    // start that is abandoned. The window is only shown when Init succeeded.
    bool Start(const QStringList& files = {}) {
        Form = std::make_unique<THauptForm>(TCommandLine::Parse(QStringList{"/ini:quill"} + files),
                                            Prompts);
        if (!Form->Init()) return false;
        Form->ShowWithStoredGeometry();
        return true;
    }
    // The old window is closed before the new start, so the second start reads what the first one
    // wrote on closing.
    void Restart(const QStringList& files = {}) {
        CloseForm();
        ASSERT_TRUE(Start(files));
    }
    // Collects the tab captions from left to right.
    QStringList TabTexts() const {
        QStringList out;
        for (int i = 0; i < Form->Tabs()->count(); ++i)
            out << Form->Tabs()->tabText(i);
        return out;
    }
    // Absolute path of the configuration file the fixture writes and the tests read back.
    QString Ini() const { return QuillTest::Home() + "/.config/Brightfold/quill.ini"; }

    // Root is the sites folder used as StdPath. A and B are the two project folders, and ProjDir
    // holds the .prj files.
    QString Root, A, B, ProjDir;
};

} // namespace

// Both files lie inside B's folder, one of them in a subfolder. Site B is chosen by that, and
// SelectCalls staying 0 shows the selection dialog never opened.
TEST_F(Projects, FilesOnTheCommandLinePickTheirProjectWithoutAsking) {
    const QString f1 = QuillTest::WriteFile("sites/b/one.html", "<p>1</p>");
    const QString f2 = QuillTest::WriteFile("sites/b/sub/two.css", "p{}");
    ASSERT_TRUE(Start({f1, f2}));
    EXPECT_EQ(ProjectUi.SelectCalls, 0);
    EXPECT_EQ(Form->ActProject->ProjName, "Site B");
    EXPECT_EQ(Form->HtmPath(), B + "/");
    EXPECT_EQ(TabTexts(), (QStringList{"one.html", "two.css"}));
    EXPECT_EQ(Form->ApplicationTitle, "Quill - Site B");
    EXPECT_EQ(Form->ProjectBox()->currentText(), "Site B");
}

TEST_F(Projects, WithoutFilesTheSelectionDialogChooses) {
    ProjectUi.Selects.push_back([](const QStringList& names, int& index) {
        EXPECT_EQ(names, (QStringList{"Site A", "Site B"}));
        EXPECT_EQ(index, 0);
        index = 1;
        return 1;
    });
    ASSERT_TRUE(Start());
    EXPECT_EQ(Form->ProjectIndex, 1);
    EXPECT_EQ(Form->ActProject->ProjName, "Site B");
    // Cancelling the selection abandons the start.
    Form->close();
    Form.reset();
    ProjectUi.Selects.push_back([](const QStringList&, int&) { return 2; });
    EXPECT_FALSE(Start());
    Form.reset();
}

TEST_F(Projects, DocumentsAreRememberedInReverseTabOrderAndReopened) {
    const QString a = QuillTest::WriteFile("sites/a/A.html", "aaaa\naaaa");
    const QString b = QuillTest::WriteFile("sites/a/B.html", "b");
    const QString c = QuillTest::WriteFile("sites/a/C.html", "c");
    ASSERT_TRUE(Start({a, b, c}));
    Form->ActivateTab(0);
    Form->ActiveMDI()->Buffer().SetCaretXY({3, 2});
    // Switching to project B stores A's documents (in the project; its file
    // is written when the program ends).
    ASSERT_TRUE(Form->SwitchProject(1));
    const TProjectInfo* pa = Form->Project(0);
    // The list is stored in reverse tab order: C.html first and A.html last. Each entry is
    // "name|x,y,…". A's caret shows as "A.html|3,2,0,0", while C, never touched, keeps 1,1.
    ASSERT_EQ(pa->FileList.size(), 3u);
    EXPECT_EQ(ProjectFile::EncodeEntry(pa->FileList[0].Name, pa->FileList[0].Props),
              "C.html|1,1,0,0");
    EXPECT_EQ(ProjectFile::EncodeEntry(pa->FileList[2].Name, pa->FileList[2].Props),
              "A.html|3,2,0,0");
    EXPECT_EQ(pa->ActiveFile, "A.html");
    // Site B has no stored documents, so the switch leaves a single fresh page.
    EXPECT_EQ(Form->Documents().size(), 1); // B's fresh page
    // Back to A: the documents come back in their tab order with their carets, A active.
    ASSERT_TRUE(Form->SwitchProject(0));
    EXPECT_EQ(TabTexts(), (QStringList{"A.html", "B.html", "C.html"}));
    EXPECT_EQ(QFileInfo(Form->ActiveMDI()->TextName()).fileName(), "A.html");
    EXPECT_EQ(Form->ActiveMDI()->Buffer().CaretXY(), (TBufferCoord{3, 2}));
    // At the end the project file holds them.
    Form->close();
    auto ini = TUnicodeIniFile::CreateForRead(ProjDir + "/a.prj");
    EXPECT_EQ(ini.ReadInteger("Project", "Count", 0), 3);
    EXPECT_EQ(ini.ReadString("Project", "Name00", ""), "C.html|1,1,0,0");
    EXPECT_EQ(ini.ReadString("Project", "Active", ""), "A.html");
    Form.reset();
}

TEST_F(Projects, CancelledSaveQuestionKeepsTheProjectAndItsDocuments) {
    const QString a = QuillTest::WriteFile("sites/a/A.html", "a");
    ASSERT_TRUE(Start({a}));
    // One inserted character makes the document modified, so the switch has to ask about saving.
    Form->ActiveMDI()->Buffer().SetSelText("x");
    QuillTest::Prompt().ExpectMessage("Save changed files?", mbCancel);
    // Cancel at the save question makes SwitchProject return false. The project index, the project
    // box and the tabs all stay as they were.
    EXPECT_FALSE(Form->SwitchProject(1));
    EXPECT_EQ(Form->ProjectIndex, 0);
    EXPECT_EQ(Form->ActProject->ProjName, "Site A");
    EXPECT_EQ(Form->ProjectBox()->currentIndex(), 0);
    EXPECT_EQ(TabTexts(), QStringList{"A.html"});
    // "&Close project": nothing is removed when the documents stay.
    QuillTest::Prompt().ExpectMessage("Close current project?", mbYes);
    QuillTest::Prompt().ExpectMessage("Save changed files?", mbCancel);
    Form->Action("ActionProjectClose")->trigger();
    EXPECT_EQ(Form->ProjectCount(), 2);
    EXPECT_EQ(Form->ActProject->ProjName, "Site A");
}

TEST_F(Projects, ASaveThatDoesNotHappenAtTheSwitchLeavesEveryWindowOpen) {
    const QString a = QuillTest::WriteFile("sites/a/A.html", "a");
    const QString c = QuillTest::WriteFile("sites/a/C.html", "c");
    ASSERT_TRUE(Start({a, c}));
    // Three modified documents: A.html, C.html and, added next, a new unnamed style sheet.
    for (TMDIForm* d : Form->Documents())
        d->Buffer().SetSelText("x");
    Form->Action("ActionNewCss")->trigger();
    Form->ActiveMDI()->Buffer().SetSelText("p{}");
    QuillTest::Prompt().ExpectMessage("Save changed files?", mbYes);
    QuillTest::Prompt().ExpectFiles(QStringList{}); // the new document's name: cancelled
    // Yes saves the named files, but the new style sheet still needs a name. The empty answer
    // cancels it, so the switch fails and all three tabs stay open.
    EXPECT_FALSE(Form->SwitchProject(1));
    EXPECT_EQ(TabTexts().size(), 3);
    EXPECT_EQ(Form->ActProject->ProjName, "Site A");
    EXPECT_EQ(Form->ProjectBox()->currentIndex(), 0);
    // SetSelText inserted "x" at the caret at the start of the file, giving "xa" on disk.
    EXPECT_EQ(QuillTest::ReadFile(a), QByteArray("xa")) << "saved as asked";
    EXPECT_TRUE(Form->ActiveMDI()->Modified());
}

TEST_F(Projects, CloseProjectDuringATransferStopsItAndThenCloses) {
    const QString dest = QuillTest::Home() + "/published";
    WriteProject("b.prj", "Site B", B, QString("TransferMode=1\nRemotePath=%1\n").arg(dest));
    QuillTest::WriteFile("sites/b/a.html", "a");
    QuillTest::WriteFile("sites/b/b.html", "b");
    QuillTest::WriteFile("sites/b/z.html", "z");
    // Opening x.html from B's folder makes Site B active. The folder then holds a, b, x and z.
    ASSERT_TRUE(Start({QuillTest::WriteFile("sites/b/x.html", "x")}));
    ASSERT_EQ(Form->ActProject->ProjName, "Site B");
    TTransferController* transfer = Form->Transfer();
    // The final confirmation is skipped, and AskRequest stands in for the request dialog, choosing
    // all files with the filter "*.*".
    transfer->ConfirmAtEnd = false;
    transfer->AskRequest = [](const QString&, const QString&, QString& filter, QString&, QString&,
                              int& request, QPoint) {
        filter = "*.*";
        request = selAllFiles;
        return true;
    };
    // The run waits after its first file until the close has been asked for,
    // however busy the machine is.
    std::atomic<bool> closeDone{false};
    std::atomic<int> filesDone{0};
    // Runs on the worker thread, hence the atomics shared with the GUI thread. Only the first file
    // (filesDone++ == 0) blocks: it polls every 5 ms, for at most 10 s, until the close has been
    // triggered. Later files pass straight through.
    transfer->AfterFileOnWorker = [&] {
        if (filesDone++ != 0) return;
        QElapsedTimer wait;
        wait.start();
        while (!closeDone && wait.elapsed() < 10000)
            QThread::msleep(5);
    };
    bool closeAsked = false;
    QListWidget* lines = transfer->StatusWindow()->lbxLog;
    // Watches the status log. When the newest line is "  a.html", the project close is triggered
    // once; closeAsked prevents a second trigger.
    QObject::connect(lines->model(), &QAbstractItemModel::rowsInserted, lines, [&] {
        if (closeAsked || lines->item(lines->count() - 1)->text() != "  a.html") return;
        closeAsked = true;
        QuillTest::Prompt().ExpectMessage("Close current project?", mbYes);
        Form->Action("ActionProjectClose")->trigger();
        closeDone = true;
    });
    Form->Action("ActionTransfer")->trigger();
    QElapsedTimer timer;
    timer.start();
    // Pumps events until the transfer has ended and the project count has dropped, for at most 20
    // s, waiting up to 50 ms per round.
    while ((transfer->Busy() || Form->ProjectCount() == 2) && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(closeAsked);
    EXPECT_FALSE(transfer->Busy());
    EXPECT_EQ(Form->ProjectCount(), 1) << "the project was closed after the run stopped";
    EXPECT_EQ(Form->ActProject->ProjName, "Site A");
    // z.html never reaching the destination shows the run stopped before it finished. The elapsed
    // check keeps the whole sequence well inside the 20 s loop limit.
    EXPECT_FALSE(QFileInfo::exists(dest + "/z.html")) << "the run was stopped";
    EXPECT_LT(timer.elapsed(), 15000);
}

TEST_F(Projects, CloseProjectRemovesItAfterTheDocumentsAreClosed) {
    ASSERT_TRUE(Start({QuillTest::WriteFile("sites/b/x.html", "x")}));
    QuillTest::Prompt().ExpectMessage("Close current project?", mbYes);
    // Closing B removes it from the list, and the remaining Site A becomes active.
    Form->Action("ActionProjectClose")->trigger();
    EXPECT_EQ(Form->ProjectCount(), 1);
    EXPECT_EQ(Form->ActProject->ProjName, "Site A");
    EXPECT_TRUE(QFileInfo::exists(ProjDir + "/b.prj")); // the file stays on disk
}

TEST_F(Projects, OrderCannotRemoveTheActiveProject) {
    ASSERT_TRUE(Start());
    // The scripted project manager returns the kept projects as old indices in their new order.
    // {1} keeps only Site B and drops Site A, the active one.
    ProjectUi.Orders.push_back([](const QStringList&, int& index, std::vector<int>& order) {
        order = {1}; // "Site A" (active) removed
        index = 0;
        return true;
    });
    QuillTest::Prompt().ExpectMessage("The active project stays in the list.", mbOk);
    // After the refusal message the list holds B, then A. The active A is kept at index 1, and
    // ActProject still points to it.
    Form->Action("ActionProjectManager")->trigger();
    ASSERT_EQ(Form->ProjectCount(), 2);
    EXPECT_EQ(Form->Project(0)->ProjName, "Site B");
    EXPECT_EQ(Form->Project(1)->ProjName, "Site A");
    EXPECT_EQ(Form->ProjectIndex, 1);
    EXPECT_EQ(Form->ActProject, Form->Project(1));
    // Reordering and removing another project works.
    ProjectUi.Orders.push_back([](const QStringList&, int& index, std::vector<int>& order) {
        // The list is now B, A. {1} keeps only A, so the inactive B is removed and A moves to
        // index 0.
        order = {1};
        index = 0;
        return true;
    });
    Form->Action("ActionProjectManager")->trigger();
    ASSERT_EQ(Form->ProjectCount(), 1);
    EXPECT_EQ(Form->ProjectIndex, 0);
    EXPECT_EQ(Form->ActProject->ProjName, "Site A");
}

TEST_F(Projects, LoadingAListedProjectFileSwitchesToIt) {
    ASSERT_TRUE(Start());
    // The path is spelled through "..", yet it is recognised as the listed b.prj. The count stays
    // 2 and B becomes active.
    QuillTest::Prompt().ExpectFiles({ProjDir + "/../Quill-Projects/b.prj"});
    Form->Action("ActionProjectLoad")->trigger();
    EXPECT_EQ(Form->ProjectCount(), 2);
    EXPECT_EQ(Form->ProjectIndex, 1);
    // A file not listed yet is added and activated.
    WriteProject("c.prj", "Site C", Root + "/c");
    QuillTest::Prompt().ExpectFiles({ProjDir + "/c.prj"});
    Form->Action("ActionProjectLoad")->trigger();
    EXPECT_EQ(Form->ProjectCount(), 3);
    EXPECT_EQ(Form->ActProject->ProjName, "Site C");
}

TEST_F(Projects, SaveProjectAsWritesTheNewFileAtOnce) {
    ASSERT_TRUE(Start());
    QuillTest::Prompt().ExpectFiles({ProjDir + "/copy.prj"});
    // The edit that follows is cancelled: the new file exists anyway.
    Form->Action("ActionProjectSaveAs")->trigger();
    // The project file name changes, and the copy already holds "Site A" on disk. After a restart
    // the configuration lists copy.prj in place of a.prj.
    EXPECT_EQ(Form->ActProject->ProjFileName, ProjDir + "/copy.prj");
    EXPECT_EQ(
        TUnicodeIniFile::CreateForRead(ProjDir + "/copy.prj").ReadString("Project", "Name", ""),
        "Site A");
    Restart();
    EXPECT_EQ(Form->Project(0)->ProjFileName, ProjDir + "/copy.prj");
}

TEST_F(Projects, NewProjectIsCreatedWithItsFolderAndFile) {
    ASSERT_TRUE(Start());
    // The scripted edit dialog checks the title and fills in the new project; returning true
    // accepts it.
    ProjectUi.Edits.push_back([this](const QString& title, TProjectInfo& p) {
        EXPECT_EQ(title, "New project");
        p.ProjName = "Fresh";
        p.ProjPath = Root + "/fresh/";
        p.ProjEncoding = seUTF8;
        p.UseBom = false;
        return true;
    });
    // The save dialog suggests "Projekt03.prj". The answer ProjDir/fresh has no extension, and the
    // checks below show the file is created as fresh.prj and the project folder as well.
    QuillTest::Prompt().ExpectFiles([this](TFileRequest& r) {
        EXPECT_EQ(r.Title, "Save project to file");
        EXPECT_EQ(r.FileName, "Projekt03.prj");
        return QStringList{ProjDir + "/fresh"};
    });
    Form->Action("ActionProjectNew")->trigger();
    EXPECT_TRUE(QFileInfo(Root + "/fresh").isDir());
    EXPECT_TRUE(QFileInfo::exists(ProjDir + "/fresh.prj"));
    EXPECT_EQ(Form->ActProject->ProjName, "Fresh");
    // The project box now lists three projects.
    EXPECT_EQ(Form->ProjectBox()->count(), 3);
    // New documents take the project's encoding.
    Form->Action("ActionNewCss")->trigger();
    // A new style sheet takes the project's UTF-8 and begins with a matching @charset line.
    EXPECT_EQ(Form->ActiveMDI()->Encoding(), seUTF8);
    EXPECT_EQ(Form->ActiveMDI()->Buffer().LineText(1), "@charset \"UTF-8\";");
}

TEST_F(Projects, EditProjectChangesTheEncodingOfOpenDocumentsWhenAsked) {
    // The page declares ISO-8859-1 in its meta tag, so the rewrite of that declaration can be
    // checked.
    const QString page = QuillTest::WriteFile(
        "sites/a/p.html",
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">\n");
    ASSERT_TRUE(Start({page}));
    ProjectUi.Edits.push_back([](const QString& title, TProjectInfo& p) {
        EXPECT_EQ(title, "Edit project settings");
        p.ProjEncoding = seUTF8;
        p.ProjName = "Renamed";
        return true;
    });
    // Yes converts the open page to UTF-8 and rewrites its meta charset. The new name shows in the
    // project box and is written to a.prj.
    QuillTest::Prompt().ExpectMessage("Change encoding for all opened documents?", mbYes);
    Form->Action("ActionProjectEdit")->trigger();
    EXPECT_EQ(Form->ActiveMDI()->Encoding(), seUTF8);
    EXPECT_TRUE(Form->ActiveMDI()->Buffer().Text().contains("charset=UTF-8\""));
    EXPECT_EQ(Form->ProjectBox()->currentText(), "Renamed");
    EXPECT_EQ(TUnicodeIniFile::CreateForRead(ProjDir + "/a.prj").ReadString("Project", "Name", ""),
              "Renamed");
}

TEST_F(Projects, FirstStartMakesTheDefaultProjectAndAsksForANewOne) {
    // No projects and Active=-1: the start creates a "default" project in Root/default, including
    // the folder, and then asks for a new project.
    WriteConfig({}, -1);
    ProjectUi.Edits.push_back([this](const QString& title, TProjectInfo& p) {
        EXPECT_EQ(title, "New project");
        p.ProjName = "Mine";
        p.ProjPath = Root + "/mine/";
        return true;
    });
    QuillTest::Prompt().ExpectFiles({ProjDir + "/mine.prj"});
    ASSERT_TRUE(Start());
    EXPECT_EQ(Form->ProjectCount(), 2);
    EXPECT_EQ(Form->Project(0)->ProjName, "default");
    EXPECT_EQ(Form->Project(0)->ProjPath, Root + "/default/");
    EXPECT_TRUE(QFileInfo(Root + "/default").isDir());
    EXPECT_EQ(Form->ActProject->ProjName, "Mine");
    // Cancelling the new project with fewer than two projects ends the start.
    Form->close();
    Form.reset();
    WriteConfig({}, -1);
    EXPECT_FALSE(Start());
    Form.reset();
}

TEST_F(Projects, TheProjectListSurvivesACrashRightAfterANewProject) {
    ASSERT_TRUE(Start());
    ProjectUi.Edits.push_back([this](const QString&, TProjectInfo& p) {
        p.ProjName = "Fresh";
        p.ProjPath = Root + "/fresh/";
        return true;
    });
    QuillTest::Prompt().ExpectFiles({ProjDir + "/fresh.prj"});
    Form->Action("ActionProjectNew")->trigger();
    ASSERT_EQ(Form->ActProject->ProjName, "Fresh");
    // Gone without the goodbye of a normal exit.
    for (TMDIForm* d : Form->Documents())
        d->Buffer().SetModified(false);
    Form.reset();
    // The configuration already lists three projects with Fresh active at index 2. It was written
    // when the project was created, not at exit.
    const auto ini = TUnicodeIniFile::CreateForRead(Ini());
    EXPECT_EQ(ini.ReadInteger("Projects", "Count", 0), 3);
    EXPECT_EQ(ini.ReadInteger("Projects", "Active", -1), 2);
    EXPECT_EQ(ini.ReadString("Projects", "Name02", ""), ProjDir + "/fresh.prj");
    // The next start offers all three names with Fresh, index 2, preselected.
    ProjectUi.Selects.push_back([](const QStringList& names, int& index) {
        EXPECT_EQ(names, (QStringList{"Site A", "Site B", "Fresh"}));
        EXPECT_EQ(index, 2);
        return 1;
    });
    ASSERT_TRUE(Start());
    EXPECT_EQ(Form->ActProject->ProjName, "Fresh");
}

TEST_F(Projects, AProjectFileOfAnotherListedProjectIsNotTaken) {
    ASSERT_TRUE(Start());
    // "Save project as" onto B's file, through another spelling of its path.
    QuillTest::Prompt().ExpectFiles({ProjDir + "/../Quill-Projects/b.prj"});
    QuillTest::Prompt().ExpectMessage("belongs to the project \"Site B\"", mbOk);
    QuillTest::Prompt().ExpectFiles(QStringList());
    Form->Action("ActionProjectSaveAs")->trigger();
    EXPECT_EQ(Form->ActProject->ProjFileName, ProjDir + "/a.prj");
    EXPECT_EQ(TUnicodeIniFile::CreateForRead(ProjDir + "/b.prj").ReadString("Project", "Name", ""),
              "Site B");
    // "New project" onto A's file: refused, then another name is taken.
    ProjectUi.Edits.push_back([this](const QString&, TProjectInfo& p) {
        p.ProjName = "Third";
        p.ProjPath = Root + "/third/";
        return true;
    });
    // New project onto A's file is refused. The following request takes third.prj, and a.prj keeps
    // Site A's name.
    QuillTest::Prompt().ExpectFiles({ProjDir + "/a.prj"});
    QuillTest::Prompt().ExpectMessage("belongs to the project \"Site A\"", mbOk);
    QuillTest::Prompt().ExpectFiles({ProjDir + "/third.prj"});
    Form->Action("ActionProjectNew")->trigger();
    EXPECT_EQ(Form->ProjectCount(), 3);
    EXPECT_EQ(TUnicodeIniFile::CreateForRead(ProjDir + "/a.prj").ReadString("Project", "Name", ""),
              "Site A");
    EXPECT_EQ(Form->ActProject->ProjFileName, ProjDir + "/third.prj");
}

TEST_F(Projects, AnUnreadableConfigurationIsKeptAsideAndTheStartUsesDefaults) {
    // The bytes are an unreadable configuration.
    QByteArray garbage("\xFF\xFE[\0C\0", 7); // cut UTF-16
    QuillTest::WriteFile(".config/Brightfold/quill.ini", garbage);
    QuillTest::Prompt().ExpectMessage("cannot be read", mbOk);
    // Defaults: no projects root yet, so the start asks for one, then for a project.
    QuillTest::Prompt().ExpectFiles({Root});
    ProjectUi.Edits.push_back([this](const QString&, TProjectInfo& p) {
        p.ProjName = "Mine";
        p.ProjPath = Root + "/mine/";
        return true;
    });
    QuillTest::Prompt().ExpectFiles({ProjDir + "/mine.prj"});
    ASSERT_TRUE(Start());
    // The unreadable file is kept beside the configuration as quill.ini.bad, byte for byte.
    EXPECT_EQ(QuillTest::ReadFile(Ini() + ".bad"), garbage);
    EXPECT_EQ(Form->ActProject->ProjName, "Mine");
    // Told once: the next start finds the new configuration and says nothing.
    Restart();
    EXPECT_EQ(QuillTest::ReadFile(Ini() + ".bad"), garbage);
    EXPECT_EQ(TUnicodeIniFile::CreateForRead(Ini()).LoadState(), TUnicodeIniFile::lsLoaded);
}

TEST_F(Projects, SaveAsMovesTheDocumentsEntryInTheProject) {
    const QString one = QuillTest::WriteFile("sites/a/one.html", "<p>one</p>\n");
    QuillTest::WriteFile("sites/a/two.html", "<p>two</p>\n");
    ASSERT_TRUE(Start({one, A + "/two.html"}));
    Form->ActivateTab(0);
    Form->ActiveMDI()->Buffer().SetCaretXY({3, 1});
    // Re-reads the active project's file list each time it is called, so it reflects changes made
    // after it was defined.
    auto names = [&] {
        QStringList out;
        for (const TTextFileInfo& f : Form->ActProject->FileList)
            out << f.Name;
        return out;
    };
    ASSERT_EQ(names(), (QStringList{"one.html", "two.html"}));
    QuillTest::Prompt().ExpectFiles({A + "/renamed.html"});
    Form->Action("ActionSaveAs")->trigger();
    // After Save as, the project's entry for one.html is replaced by renamed.html, and the new
    // entry carries the caret 3,1.
    ASSERT_EQ(Form->ActiveMDI()->TextName(), A + "/renamed.html");
    // The old name is gone from the project; the new one carries the caret.
    const QStringList after = names();
    EXPECT_FALSE(after.contains("one.html"));
    ASSERT_TRUE(after.contains("renamed.html"));
    for (const TTextFileInfo& f : Form->ActProject->FileList)
        if (f.Name == "renamed.html") {
            EXPECT_EQ(f.Props.CursorPos, (TBufferCoord{3, 1}));
        }
}

TEST_F(Projects, LeftPanelWidthIsKeptAndTheFileBarFollowsIt) {
    ASSERT_TRUE(Start());
    auto* split = Form->findChild<QSplitter*>("Splitter2");
    auto* left = Form->findChild<QTabWidget*>("pcLeft");
    auto* files = Form->findChild<QToolBar*>("tbFiles");
    ASSERT_TRUE(split && left && files);
    // The sum of the first two panes, so the setSizes calls below keep the same total.
    const int total = split->sizes().value(0) + split->sizes().value(1);
    // The file bar is as wide as the panel, but never narrower than 210.
    split->setSizes({320, total - 320});
    QCoreApplication::processEvents();
    EXPECT_EQ(files->width(), left->width());
    // Hidden, the panel leaves the bar at its least width.
    left->hide();
    QCoreApplication::processEvents();
    // With the panel hidden, the file bar drops to its 210 minimum.
    EXPECT_EQ(files->width(), 210);
    left->show();
    split->setSizes({300, total - 300});
    QCoreApplication::processEvents();
    const int width = left->width();
    // The width at the restart is stored as FormSplit, and the new window's panel opens at that
    // width.
    Restart();
    EXPECT_EQ(TUnicodeIniFile::CreateForRead(Ini()).ReadInteger("Form", "FormSplit", -1), width);
    EXPECT_EQ(Form->findChild<QTabWidget*>("pcLeft")->width(), width);
}

TEST_F(Projects, TheRestartedInstanceStartsAfterEveryWindowHasWrittenItsPlace) {
    ASSERT_TRUE(Start());
    // Removing the configuration first means the TransferStatus section can only come from this
    // run's shutdown.
    QFile::remove(Ini());
    int launches = 0;
    bool statusWrittenFirst = false;
    // Stands in for launching the new instance. It counts the calls and records whether the status
    // window had already written its section by then.
    Form->RestartLauncher = [&](const QString&, const QStringList&) {
        ++launches;
        // The transfer status window writes its place when it goes.
        statusWrittenFirst = TUnicodeIniFile::CreateForRead(Ini()).SectionExists("TransferStatus");
        return true;
    };
    QuillTest::Prompt().ExpectMessage("Restart now?", mbYes);
    EXPECT_TRUE(Form->AskRestart("Restart now?"));
    // AskRestart only closes the window; the launch happens when the window is destroyed, after
    // every window has written its place.
    EXPECT_EQ(launches, 0); // the window is closed, not yet gone
    Form.reset();
    EXPECT_EQ(launches, 1);
    EXPECT_TRUE(statusWrittenFirst);
    EXPECT_TRUE(TUnicodeIniFile::CreateForRead(Ini()).SectionExists("TransferStatus"));
}

TEST(ProjectDialog, BomPortAndPassword) {
    // BomRule gives a pair per encoding: (true,false) for UTF-8, (false,true) for UTF-16BE and
    // (false,false) for ANSI.
    EXPECT_EQ(TProjectDialog::BomRule(seUTF8), qMakePair(true, false));
    EXPECT_EQ(TProjectDialog::BomRule(seUTF16BE), qMakePair(false, true));
    EXPECT_EQ(TProjectDialog::BomRule(seAnsi), qMakePair(false, false));
    // A password with a semicolon, a quote and é, all built from Latin-1 characters, gives no
    // error. One containing ő, which Latin-1 lacks, does.
    EXPECT_TRUE(TProjectDialog::PasswordError(QString::fromLatin1("s3cret;\"\xE9")).isEmpty());
    EXPECT_FALSE(TProjectDialog::PasswordError(QString::fromUtf8("jelsz\xC5\x91")).isEmpty()); // ő
    TProjectDialog dialog;
    // The port spin box allows 1 to 65535.
    EXPECT_EQ(dialog.sePort->minimum(), 1);
    EXPECT_EQ(dialog.sePort->maximum(), 65535);
}

TEST(ProjectDialog, OpeningKeepsTheStoredBomOfAUtf8Project) {
    TProjectDialog dialog;
    TProjectInfo p;
    p.ProjName = "X";
    p.ProjEncoding = seUTF8;
    p.UseBom = true;
    p.TransferMode = tmFtp;
    p.Password = "pw";
    // Press OK as soon as the dialog shows.
    QTimer::singleShot(0, &dialog, [&dialog] {
        EXPECT_TRUE(dialog.cbBom->isChecked());
        EXPECT_TRUE(dialog.cbBom->isEnabled());
        dialog.accept();
    });
    // The project has no path, so the passed "/srv/" becomes ProjPath. The stored BOM and password
    // survive, and Changed is set after OK.
    ASSERT_TRUE(dialog.Execute(QPoint(-1, -1), "Edit", p, true, {}, "/srv/"));
    EXPECT_TRUE(p.UseBom);
    EXPECT_EQ(p.ProjPath, "/srv/");
    EXPECT_EQ(p.Password, "pw");
    EXPECT_TRUE(p.Changed);
}

TEST(ProjectDialog, SwitchingTheConnectionKindKeepsEachKindsOwnPath) {
    TProjectDialog dialog;
    TProjectInfo p;
    p.ProjName = "X";
    p.TransferMode = tmFtp;
    p.RemotePath = "/htdocs/site";
    p.Password = "pw";
    QString shareAfterSwitch = "unset", ftpAfterSwitchBack;
    // Switches to a direct connection, back to FTP and to direct again, recording the path shown
    // after each switch, then sets a local share and accepts.
    QTimer::singleShot(0, &dialog, [&] {
        dialog.cbConnection->setCurrentIndex(tmDirect);
        shareAfterSwitch = dialog.hcShare->currentText();
        dialog.cbConnection->setCurrentIndex(tmFtp);
        ftpAfterSwitchBack = dialog.hcRemoteDir->currentText();
        dialog.cbConnection->setCurrentIndex(tmDirect);
        dialog.hcShare->setEditText(QuillTest::Home());
        dialog.accept();
    });
    ASSERT_TRUE(dialog.Execute(QPoint(-1, -1), "Edit", p, true, {}, "/srv/"));
    // The FTP folder is not a local folder.
    EXPECT_EQ(shareAfterSwitch, "");
    EXPECT_EQ(ftpAfterSwitchBack, "/htdocs/site");
    EXPECT_EQ(p.TransferMode, tmDirect);
    EXPECT_EQ(p.RemotePath, QuillTest::Home());
}

#include "common/HListBox.h"
#include "tools/SearchPage.h"
#include "tools/SearchResults.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

TEST_F(Projects, SearchInTheProjectFilesAndJumpToAMatch) {
    // Three files contain "needle", but only the HTML page and the style sheet are of searched
    // types.
    QuillTest::WriteFile("sites/a/one.html", "<p>no</p>\n<p>a needle here</p>\n");
    QuillTest::WriteFile("sites/a/sub/two.css", "/* needle */\n");
    QuillTest::WriteFile("sites/a/skip.txt", "needle in a file of another type\n");
    ASSERT_TRUE(Start());
    TSearchPage* page = Form->SearchPage();
    auto* left = Form->findChild<QTabWidget*>("pcLeft");
    left->setCurrentWidget(page);
    page->findChild<QComboBox*>("hcSearch")->setEditText("needle");
    page->findChild<QRadioButton*>("rbSearchProject")->click();
    QStringList enabled;
    // A snapshot of the actions enabled before the search, so the check after the run can confirm
    // that every one of them is enabled again.
    for (QAction* a : Form->actions())
        if (a->isEnabled()) enabled << a->objectName();
    ASSERT_TRUE(enabled.contains("ActionOpen"));
    page->findChild<QPushButton*>("btnStartSearch")->click();
    // Polls for up to 10 s until the search has finished.
    QTRY_VERIFY_WITH_TIMEOUT(!page->Running(), 10000);
    // The commands locked during the run are all given back.
    for (QAction* a : Form->actions()) {
        if (enabled.contains(a->objectName())) {
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
        }
    }
    QTreeWidget* tree = page->ResultsView()->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 2); // "htm*,htt,css,js": the text file is not searched
    EXPECT_TRUE(page->ResultsView()->isVisible());
    // Opening the first match of the page selects it in the document.
    QTreeWidgetItem* file = tree->topLevelItem(0);
    file->setExpanded(true);
    tree->setCurrentItem(file->child(0));
    // Enter on a result opens it; it does not search again.
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_FALSE(page->Running());
    ASSERT_NE(Form->ActiveMDI(), nullptr);
    EXPECT_TRUE(Form->ActiveMDI()->TextName().endsWith("one.html"));
    EXPECT_EQ(Form->ActiveMDI()->Buffer().SelText(), "needle");
    EXPECT_EQ(Form->ActiveMDI()->Buffer().CaretXY(), (TBufferCoord{6, 2}));
}

#include <QMenu>

TEST_F(Projects, TabMenuCannotCloseOrSaveWhileFilesAreSearched) {
    // 200 matching files keep the search running long enough to read the tab menu while it runs.
    for (int i = 0; i < 200; ++i)
        QuillTest::WriteFile(QString("sites/a/many/p%1.html").arg(i), "<p>needle</p>\n");
    ASSERT_TRUE(Start({QuillTest::WriteFile("sites/a/open.html", "x")}));
    TMDIForm* doc = Form->ActiveMDI();
    ASSERT_NE(doc, nullptr);
    // The document is modified so that "&Save file" is offered when no search is running.
    doc->Buffer().SetSelText("changed ");
    ASSERT_TRUE(doc->Modified());
    // Builds the context menu for tab 0 and lists the enabled entries that have text, in menu
    // order.
    auto entries = [&] {
        QMenu menu;
        Form->FillTabContextMenu(menu, 0);
        QStringList enabled;
        for (QAction* a : menu.actions())
            if (a->isEnabled() && !a->text().isEmpty()) enabled << a->text();
        return enabled;
    };
    const QStringList idle = entries();
    EXPECT_TRUE(idle.contains("&Close page"));
    EXPECT_TRUE(idle.contains("&Save file"));

    TSearchPage* page = Form->SearchPage();
    Form->findChild<QTabWidget*>("pcLeft")->setCurrentWidget(page);
    page->findChild<QComboBox*>("hcSearch")->setEditText("needle");
    page->findChild<QRadioButton*>("rbSearchProject")->click();
    page->findChild<QPushButton*>("btnStartSearch")->click();
    ASSERT_TRUE(page->Running());
    // While files are searched, closing and saving the page are withdrawn but selecting the file
    // path stays. Once the run ends, the menu matches the idle one entry for entry.
    const QStringList running = entries();
    EXPECT_FALSE(running.contains("&Close page"));
    EXPECT_FALSE(running.contains("&Save file"));
    EXPECT_TRUE(running.contains("Select file &path"));
    QTRY_VERIFY_WITH_TIMEOUT(!page->Running(), 20000);
    EXPECT_EQ(entries(), idle);
}
