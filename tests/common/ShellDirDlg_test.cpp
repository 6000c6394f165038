/*
 * Drives the folder chooser in two ways: through SelectFolder or Execute, with a modal handler
 * that plays the user, and directly through its public widgets and methods. Each test points the
 * prompt context at an ini file in the test home, so the dialog reads and writes its history, size
 * and file-view state there. Tests that preset settings must write that file before the dialog is
 * constructed. Returned folders end in '/', while CurrentFolder and the shown text do not.
 * Creating and deleting go through the replaceable AskText and AskButton callbacks, and result
 * messages go through the scripted prompt.
 */
#include "common/ShellDirDlg.h"

#include "DialogDriver.h"
#include "common/HListBox.h"
#include "common/WidgetPrompt.h"
#include "foundation/IniFileUtils.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>
#include <memory>

using QuillTest::Home;
using QuillTest::MakeDir;
using QuillTest::WriteFile;

namespace {

class ShellDirDialogTest : public TQuillTest {
protected:
    // Runs before every test, so any dialog built later finds its history file and section in the
    // current context.
    void SetUp() override {
        FIni = Home() + "/quill.ini";
        TPromptContext::Current().FolderHistoryIni = FIni;
        TPromptContext::Current().FolderHistorySection = "RecentFolders";
    }
    QString FIni;
};

// Selects the whole editable text and types over it with key events, so the dialog reacts as it
// would to a user typing.
void TypeFolder(TShellDirDialog* dialog, const QString& folder) {
    QLineEdit* edit = dialog->cbxSelectedDir->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, folder);
}

} // namespace

TEST_F(ShellDirDialogTest, SelectFolderShowsTheChooserAndKeepsOneHistoryEntryPerFolder) {
    const QString start = MakeDir("site");
    const QString other = MakeDir("site/images");
    TWidgetPrompt widgets;
    // An on-screen context takes over from the scripted one here, so it needs the same history
    // file and section that SetUp gave the default context.
    TPromptContext onScreen(&widgets);
    onScreen.FolderHistoryIni = FIni;
    onScreen.FolderHistorySection = "RecentFolders";
    // Held in a unique_ptr so the use can be ended before the ini file is read back below.
    auto use = std::make_unique<TPromptContext::TUse>(onScreen);
    // Choosing the same folder in both runs checks that the history keeps a single entry for it.
    for (int run = 0; run < 2; ++run) {
        QString shownTitle, shownFolder;
        bool homeVisible = true;
        WhenModal([&](QWidget* w) {
            auto* dialog = qobject_cast<TShellDirDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            shownTitle = dialog->windowTitle();
            shownFolder = dialog->cbxSelectedDir->currentText();
            homeVisible = !dialog->spbHome->isHidden();
            TypeFolder(dialog, other);
            EXPECT_TRUE(dialog->btnOk->isEnabled());
            EXPECT_FALSE(dialog->lbFree->text().isEmpty());
            // The first time with the button, then with Enter in the folder field.
            if (run == 0)
                dialog->btnOk->click();
            else
                QTest::keyClick(dialog->cbxSelectedDir->lineEdit(), Qt::Key_Return);
        });
        QString folder = start;
        ASSERT_TRUE(SelectFolder("Root directory for projects", false, false, folder));
        EXPECT_EQ(folder, other + "/");
        EXPECT_EQ(shownTitle, "Root directory for projects");
        EXPECT_EQ(shownFolder, start);
        EXPECT_FALSE(homeVisible);
    }
    use.reset();
    // Only History0 exists, although the dialog ran twice, and the start folder never entered the
    // history; Height and DirWidth show that the window geometry was saved as well.
    const auto ini = TUnicodeIniFile::CreateForRead(FIni);
    EXPECT_EQ(ini.ReadString("RecentFolders", "History0", ""), other);
    EXPECT_FALSE(ini.ValueExists("RecentFolders", "History1"));
    EXPECT_TRUE(ini.ValueExists("RecentFolders", "Height"));
    EXPECT_TRUE(ini.ValueExists("RecentFolders", "DirWidth"));
}

TEST_F(ShellDirDialogTest, StoredSettingsAreReadWhenTheDialogIsCreated) {
    {
        auto ini = TUnicodeIniFile::CreateForWrite(FIni);
        ini.WriteString("RecentFolders", "History0", "/srv");
        ini.WriteString("RecentFolders", "History1", "/tmp");
        ini.WriteInteger("RecentFolders", "Top", 0);
        ini.WriteInteger("RecentFolders", "Height", 333);
        ini.WriteBool("RecentFolders", "Fileview", true);
        ASSERT_TRUE(ini.UpdateFile());
    }
    TShellDirDialog dialog;
    EXPECT_EQ(dialog.History(), QStringList({"/srv", "/tmp"}));
    EXPECT_EQ(dialog.cbxSelectedDir->count(), 2);
    EXPECT_TRUE(dialog.cbxFiles->isChecked());
    EXPECT_EQ(dialog.height(), 333);
    EXPECT_TRUE(dialog.spbNetwork->isHidden());
}

TEST_F(ShellDirDialogTest, StartFolderAndRoots) {
    const QString site = MakeDir("site");
    TShellDirDialog dialog;
    dialog.PositionAt(site);
    EXPECT_EQ(dialog.Root(), TShellRoot::Computer);
    EXPECT_TRUE(dialog.spbComputer->isChecked());
    EXPECT_EQ(dialog.CurrentFolder(), site);
    EXPECT_TRUE(dialog.btnOk->isEnabled());

    // A folder that is gone: the documents folder instead.
    dialog.PositionAt(site + "/gone");
    EXPECT_EQ(dialog.CurrentFolder(), Home() + "/Documents");

    // Nothing wanted and no default: the desktop, nothing selected.
    dialog.PositionAt("");
    EXPECT_EQ(dialog.Root(), TShellRoot::Desktop);
    EXPECT_TRUE(dialog.spbDesktop->isChecked());
    EXPECT_EQ(dialog.CurrentFolder(), "");
    EXPECT_FALSE(dialog.btnOk->isEnabled());

    dialog.spbMyFiles->click();
    EXPECT_EQ(dialog.Root(), TShellRoot::Documents);
    EXPECT_EQ(dialog.RootPath(), Home() + "/Documents");
}

TEST_F(ShellDirDialogTest, OneFolderUpInTheDocumentsTreeAndAtItsTop) {
    const QString deep = MakeDir("Documents/a/b");
    TShellDirDialog dialog;
    dialog.spbMyFiles->click();
    // Select b inside the documents tree.
    dialog.ShellTreeView->setCurrentIndex(
        static_cast<QFileSystemModel*>(dialog.ShellTreeView->model())->index(deep));
    // The cast relies on the tree's model being a QFileSystemModel; the assertion makes sure b is
    // selected before the steps up begin.
    ASSERT_EQ(dialog.CurrentFolder(), deep);
    dialog.OneFolderUp();
    EXPECT_EQ(dialog.Root(), TShellRoot::Documents);
    EXPECT_EQ(dialog.CurrentFolder(), Home() + "/Documents/a");
    dialog.OneFolderUp(); // the parent is the top of this tree
    // Stepping up past the top of the Documents tree switches the root to Computer and keeps
    // Documents selected, so one more step can reach the home folder.
    EXPECT_EQ(dialog.Root(), TShellRoot::Computer);
    EXPECT_EQ(dialog.CurrentFolder(), Home() + "/Documents");
    dialog.OneFolderUp();
    EXPECT_EQ(dialog.CurrentFolder(), Home());
}

TEST_F(ShellDirDialogTest, AVanishedDefaultFolderIsReportedAndLeavesTheHistory) {
    const QString site = MakeDir("site");
    // old-site is never created, so it is missing both as the first stored history entry and as
    // the default folder.
    const QString gone = Home() + "/old-site";
    {
        auto ini = TUnicodeIniFile::CreateForWrite(FIni);
        ini.WriteString("RecentFolders", "History0", gone);
        ini.WriteString("RecentFolders", "History1", site);
        ASSERT_TRUE(ini.UpdateFile());
    }
    // The error appears when the home button is pressed; its text puts the path after a CRLF line
    // break and adds a trailing '/' and '!'.
    QuillTest::Prompt().ExpectMessage([&](const TMessageRequest& r) {
        EXPECT_EQ(r.Kind, TMsgKind::Error);
        EXPECT_EQ(r.Text, "Directory not found:\r\n" + gone + "/!");
        return int(mbOk);
    });
    // Created before WhenModal so the handler can reach it by reference while Execute runs.
    TShellDirDialog dialog;
    QStringList historyAfter;
    QString hint;
    WhenModal([&](QWidget*) {
        hint = dialog.spbHome->toolTip();
        // Pressing home while the default is missing reports the error and drops that folder from
        // the history, which leaves only site.
        dialog.spbHome->click();
        historyAfter = dialog.History();
        dialog.btnCancel->click();
    });
    QString folder = site;
    // Cancel makes Execute return false and leaves the passed folder untouched.
    EXPECT_FALSE(dialog.Execute("Select", false, folder, gone + "/", false, true));
    EXPECT_EQ(folder, site);
    EXPECT_EQ(hint, "Default: " + gone + "/");
    EXPECT_EQ(historyAfter, QStringList({site}));
}

TEST_F(ShellDirDialogTest, AnExistingDefaultFolderBecomesTheTopOfTheTree) {
    // Here the default exists, so pressing home makes it the top of the tree instead of reporting
    // an error.
    const QString def = MakeDir("web");
    MakeDir("web/css");
    TShellDirDialog dialog;
    WhenModal([&](QWidget*) {
        dialog.spbHome->click();
        dialog.btnOk->click();
    });
    QString folder;
    ASSERT_TRUE(dialog.Execute("Select", false, folder, def, false, false));
    EXPECT_EQ(folder, def + "/");
    EXPECT_EQ(dialog.RootPath(), def);
}

TEST_F(ShellDirDialogTest, CreateNewFolderSelectsItAndReportsFailure) {
    const QString site = MakeDir("site");
    const QString file = WriteFile("site/plain.txt", "x");
    TShellDirDialog dialog;
    dialog.PositionAt(site);
    QString askedTitle, askedLabel;
    // AskText gets the current folder as its title, and the answer is taken as a relative path, so
    // new/sub creates two levels at once.
    dialog.AskText = [&](const QString& title, const QString& label, QString& text) {
        askedTitle = title;
        askedLabel = label;
        text = "new/sub";
        return true;
    };
    dialog.CreateNewFolder();
    EXPECT_EQ(askedTitle, site);
    EXPECT_EQ(askedLabel, "New subdirectory:");
    EXPECT_TRUE(QFileInfo(site + "/new/sub").isDir());
    EXPECT_EQ(dialog.CurrentFolder(), site + "/new/sub");

    dialog.PositionAt(site);
    // plain.txt is a file, so no folder can be made below it; the failure is reported and the
    // selection stays on site.
    dialog.AskText = [](const QString&, const QString&, QString& text) {
        text = "plain.txt/inner";
        return true;
    };
    QuillTest::Prompt().ExpectMessage("Could not create directory:\r\n" + file + "/inner!", mbOk);
    dialog.CreateNewFolder();
    EXPECT_EQ(dialog.CurrentFolder(), site);
}

TEST_F(ShellDirDialogTest, ATypedFolderThatDoesNotExistIsExplainedAndCreated) {
    const QString site = MakeDir("site");
    const QString wanted = site + "/new/deeper";
    TShellDirDialog dialog;
    dialog.PositionAt(site);
    TypeFolder(&dialog, wanted);
    EXPECT_FALSE(dialog.btnOk->isEnabled());
    EXPECT_EQ(dialog.lbFree->text(), "Directory does not exist: \"Create new folder\" creates it.");
    QString askedTitle, offered;
    dialog.AskText = [&](const QString& title, const QString&, QString& text) {
        askedTitle = title;
        offered = text;
        return true;
    };
    // spbNew offers the typed path itself as the text, creates both missing levels and then
    // selects the result.
    dialog.spbNew->click();
    EXPECT_EQ(askedTitle, "Create new folder");
    EXPECT_EQ(offered, wanted);
    EXPECT_TRUE(QFileInfo(wanted).isDir());
    EXPECT_EQ(dialog.CurrentFolder(), wanted);
    EXPECT_TRUE(dialog.btnOk->isEnabled());

    // Cancel creates nothing.
    TypeFolder(&dialog, site + "/never");
    dialog.AskText = [](const QString&, const QString&, QString&) { return false; };
    dialog.spbNew->click();
    EXPECT_FALSE(QFileInfo::exists(site + "/never"));
    EXPECT_FALSE(dialog.btnOk->isEnabled());
}

TEST_F(ShellDirDialogTest, DeleteFolderDefinitelyKeepsLinkTargetsAndMovesUp) {
    const QString outside = MakeDir("outside");
    WriteFile("outside/keep.txt", "k");
    const QString victim = MakeDir("site/victim");
    WriteFile("site/victim/a.txt", "a");
    MakeDir("site/victim/sub");
    // The link sits two levels down and points outside the tree, so the test can check whether
    // deleting follows it.
    ASSERT_TRUE(QFile::link(outside, victim + "/sub/link"));
    TShellDirDialog dialog;
    dialog.PositionAt(victim);
    QString askedTitle, askedText;
    QStringList askedButtons;
    dialog.AskButton = [&](const QString& title, const QString& text, const QStringList& buttons) {
        askedTitle = title;
        askedText = text;
        askedButtons = buttons;
        return 0;
    };
    // The count covers victim and sub as directories and a.txt and the link as files; keep.txt
    // surviving shows the link itself was removed and not followed.
    QuillTest::Prompt().ExpectMessage("2 directories with 2 files deleted!", mbOk);
    dialog.DeleteSelectedFolder();
    EXPECT_EQ(askedTitle, "Delete directory");
    EXPECT_EQ(askedText, "Delete \"" + victim + "\"");
    EXPECT_EQ(askedButtons, QStringList({"Definitely", "To recycle bin"}));
    EXPECT_FALSE(QFileInfo::exists(victim));
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep.txt"));
    // After the deletion the selection moves to the parent folder.
    EXPECT_EQ(dialog.CurrentFolder(), Home() + "/site");

    // Cancel does nothing.
    const QString second = MakeDir("site/second");
    dialog.PositionAt(second);
    // -1 is the cancel answer; the folder and the selection both stay.
    dialog.AskButton = [](const QString&, const QString&, const QStringList&) { return -1; };
    dialog.DeleteSelectedFolder();
    EXPECT_TRUE(QFileInfo::exists(second));
    EXPECT_EQ(dialog.CurrentFolder(), second);
}

TEST_F(ShellDirDialogTest, DeleteFolderToTheTrash) {
    const QString victim = MakeDir("site/old");
    WriteFile("site/old/a.txt", "a");
    TShellDirDialog dialog;
    dialog.PositionAt(victim);
    // Index 1 picks To recycle bin; the folder keeps its name and contents under the trash of the
    // test home.
    dialog.AskButton = [](const QString&, const QString&, const QStringList&) { return 1; };
    QuillTest::Prompt().ExpectMessage(victim + " moved to Recycle Bin!", mbOk);
    dialog.DeleteSelectedFolder();
    EXPECT_FALSE(QFileInfo::exists(victim));
    EXPECT_TRUE(QFileInfo::exists(Home() + "/.local/share/Trash/files/old/a.txt"));
}

TEST_F(ShellDirDialogTest, ShowFilesWidensTheWindowAndListsTheFolder) {
    const QString site = MakeDir("site");
    WriteFile("site/index.html", "x");
    TShellDirDialog dialog;
    dialog.PositionAt(site);
    dialog.show();
    const int narrow = dialog.width();
    dialog.cbxFiles->setChecked(true);
    EXPECT_FALSE(dialog.ShellListView->isHidden());
    EXPECT_GT(dialog.width(), narrow);
    auto* files = static_cast<QFileSystemModel*>(dialog.ShellListView->model());
    EXPECT_EQ(files->filePath(dialog.ShellListView->rootIndex()), site);
    dialog.cbxFiles->setChecked(false);
    EXPECT_TRUE(dialog.ShellListView->isHidden());
    // Hiding the list narrows the window again, to less than 100 pixels more than its first width.
    EXPECT_LT(dialog.width(), narrow + 100);
    dialog.hide();
}
