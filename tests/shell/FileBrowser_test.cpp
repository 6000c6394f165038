// The file browser panel on the real file system of the test's home:
// what the list shows, following documents, the buttons, renaming, and
// deleting into the desktop's trash (inside the test's XDG data folder).
#include "shell/FileBrowser.h"
#include "shell/FileBrowserLogic.h"

#include "support/QtPrint.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Builds the edit properties of every type from ftHtml through ftText, on a white background. The
// extension lists in this table decide which files the browser lists.
TEditPropertiesTable DefaultTypes() {
    TEditPropertiesTable types;
    for (int t = ftHtml; t <= ftText; ++t)
        types[static_cast<size_t>(t)] =
            DefaultEditProperties(static_cast<TFileTypes>(t), RgbInt(255, 255, 255));
    return types;
}

// Fixture around a real TFileBrowser. Its host callbacks record into the fixture's fields, so
// tests can check what the panel asked for.
class FileBrowser : public TQuillTest {
protected:
    // Types is declared before Browser, so it is built before Host() hands out lambdas that
    // capture this. Site is set later in the body, but the lambdas read it only when called.
    FileBrowser() : Types(DefaultTypes()), Browser(Host()) {
        Site = QuillTest::MakeDir("site");
        // Only index.html and style.css are expected in the list: the ~ file is hidden, and jpg is
        // not among the default extensions.
        for (const char* name : {"index.html", "~template.html", "style.css", "photo.jpg"})
            QuillTest::WriteFile(QStringLiteral("site/") + name, "x");
        QDir(Site).mkdir("sub");
        Browser.resize(300, 500);
    }

    // OpenDocument always succeeds. AskText records "title|label" and hands out the queued Answers
    // in order. Once the queue is empty it returns false, which acts as a cancelled question.
    TFileBrowser::THost Host() {
        TFileBrowser::THost h;
        h.Types = [this]() -> const TEditPropertiesTable& { return Types; };
        h.ProjectFolder = [this] { return Site; };
        h.ProjectName = [] { return QStringLiteral("demo"); };
        h.OpenDocument = [this](const QString& f) {
            Opened << f;
            return true;
        };
        h.OpenDialog = [this] { ++OpenDialogs; };
        h.AskText = [this](const QString& title, const QString& label, QString& text) {
            Asked << title + u'|' + label;
            if (Answers.isEmpty()) return false;
            text = Answers.takeFirst();
            return true;
        };
        return h;
    }

    // Shows a folder and waits until its list has been read.
    void Show(const QString& folder, const QStringList& expected) {
        Browser.SetFolder(folder);
        // The list is read in the background, so the names are polled until they match instead of
        // being compared once.
        QTRY_COMPARE(Browser.ListedNames(), expected);
    }
    // Where the desktop trash puts a moved entry, below the test home's XDG data folder.
    QString Trash(const QString& name) const {
        return QuillTest::Home() + "/.local/share/Trash/files/" + name;
    }

    TEditPropertiesTable Types;
    TFileBrowser Browser;
    QString Site;
    QStringList Opened;
    int OpenDialogs = 0;
    QStringList Asked;
    QStringList Answers;
};

} // namespace

// Files starting with ~ are hidden, but folders starting with ~ are listed. Extensions match
// without regard to case, and a name with no extension or an empty one ("notes.") is never listed.
TEST(FileBrowserLogic, ListedEntriesAndFolders) {
    TEditPropertiesTable types = DefaultTypes();
    struct TCase {
        QString Name;
        bool Folder;
        bool Listed;
    } cases[] = {
        {"index.html", false, true},      {"INDEX.HTM", false, true},  {"style.css", false, true},
        {"~template.html", false, false}, {"photo.jpg", false, false}, {"README", false, false},
        {"notes.", false, false},         {"~drafts", true, true},     {"img", true, true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FileBrowserLogic::IsListedEntry(c.Name, c.Folder, types), c.Listed)
            << c.Name.toStdString();
    // Adding jpg to the text type's extensions is enough to list pictures, in upper case too.
    types[ftText].Types += ",jpg";
    EXPECT_TRUE(FileBrowserLogic::IsListedEntry("photo.jpg", false, types));
    EXPECT_TRUE(FileBrowserLogic::IsListedEntry("PHOTO.JPG", false, types));

    // A trailing slash is ignored, so "/a/b/" goes up to "/a", and "/a" goes up to the root.
    EXPECT_EQ(FileBrowserLogic::ParentFolder("/a/b/"), "/a");
    EXPECT_EQ(FileBrowserLogic::ParentFolder("/a"), "/");
    EXPECT_EQ(FileBrowserLogic::ParentFolder("/"), "") << "nothing above the root";
    // "." and trailing slashes are normalised before comparing, but letter case still counts.
    EXPECT_TRUE(FileBrowserLogic::SameFolder("/a/b/", "/a/./b"));
    EXPECT_FALSE(FileBrowserLogic::SameFolder("/a/B", "/a/b")) << "case counts here";
    EXPECT_TRUE(FileBrowserLogic::IsInside("/a/b/c", "/a/b/"));
    // Containment works on whole path parts: "/a/bc" only shares a text prefix with "/a/b".
    EXPECT_FALSE(FileBrowserLogic::IsInside("/a/bc", "/a/b"));
}

TEST_F(FileBrowser, ListsFoldersAndEditableFilesOnly) {
    // Folders come first, then files in name order.
    Show(Site, {"sub", "index.html", "style.css"});
    // A picture type added to the text documents' extensions shows up.
    Types[ftText].Types += ",jpg";
    // Types reaches the browser by reference through the host, so changing it and calling
    // UpdateView re-filters the current folder.
    Browser.UpdateView();
    QTRY_COMPARE(Browser.ListedNames(),
                 QStringList({"sub", "index.html", "photo.jpg", "style.css"}));
}

TEST_F(FileBrowser, TypeColumnNamesTheDocumentTypes) {
    Show(Site, {"sub", "index.html", "style.css"});
    // Column 2 of the list model holds the type text. For documents it is the name of their
    // document type.
    const QModelIndex root = Browser.List()->rootIndex();
    QAbstractItemModel* model = Browser.List()->model();
    const auto typeOf = [&](int row) {
        return model->index(row, 2, root).data().toString().toStdString();
    };
    QTRY_COMPARE(typeOf(1), FileTypeDescription(ftHtml).toStdString());
    EXPECT_EQ(typeOf(2), FileTypeDescription(ftCss).toStdString());
    EXPECT_FALSE(typeOf(0).empty()); // the folder's, as the toolkit names it
}

// SyncFileBrowser moves to the folder of an existing file and selects that file. A path to a file
// that does not exist leaves the folder as it was.
TEST_F(FileBrowser, FollowsDocumentsAndWalksFolders) {
    const QString other = QuillTest::WriteFile("other/page.html", "x");
    Show(Site, {"sub", "index.html", "style.css"});
    Browser.SyncFileBrowser(other);
    EXPECT_EQ(Browser.Folder(), QFileInfo(other).absolutePath());
    QTRY_COMPARE(Browser.SelectedName(), QStringLiteral("page.html"));
    Browser.SyncFileBrowser(Site + "/style.css");
    EXPECT_EQ(Browser.Folder(), Site);
    QTRY_COMPARE(Browser.SelectedName(), QStringLiteral("style.css"));
    Browser.SyncFileBrowser(Site + "/missing.html"); // only existing files
    EXPECT_EQ(Browser.Folder(), Site);

    // Site is home/site, so going up from it lands in the test home.
    Browser.GoUp();
    EXPECT_EQ(Browser.Folder(), QuillTest::Home());
    Browser.SetFolder("/");
    Browser.GoUp();
    EXPECT_EQ(Browser.Folder(), "/") << "nothing above the root";
    Browser.GoHome();
    EXPECT_EQ(Browser.Folder(), Site);
    // The project's root is shown unless the tree is already inside it.
    Browser.SetFolder(Site + "/sub");
    // Site/sub is already inside Site, so the current folder stays. A root the tree is not inside
    // is shown instead.
    Browser.ShowProjectRoot(Site);
    EXPECT_EQ(Browser.Folder(), Site + "/sub");
    Browser.ShowProjectRoot(QuillTest::MakeDir("elsewhere"));
    EXPECT_EQ(Browser.Folder(), QuillTest::Home() + "/elsewhere");
}

// With nothing selected, Open falls back to the host's open dialog. A selected file goes to
// OpenDocument, and a selected folder is entered.
TEST_F(FileBrowser, OpenEditsFilesEntersFoldersAndAsksWithoutSelection) {
    Show(Site, {"sub", "index.html", "style.css"});
    Browser.OpenSelected();
    EXPECT_EQ(OpenDialogs, 1);
    ASSERT_TRUE(Browser.SelectName("index.html"));
    Browser.OpenSelected();
    EXPECT_EQ(Opened, QStringList{Site + "/index.html"});
    ASSERT_TRUE(Browser.SelectName("sub"));
    Browser.OpenSelected();
    EXPECT_EQ(Browser.Folder(), Site + "/sub");
}

TEST_F(FileBrowser, NewFolderAndItsErrors) {
    Show(Site, {"sub", "index.html", "style.css"});
    // Three calls follow: "img" is created, "sub" already exists and gives an error, and the third
    // finds no answer, so nothing happens.
    Answers = {"img", "sub"};
    Browser.NewFolder();
    EXPECT_TRUE(QFileInfo(Site + "/img").isDir());
    // The question's title is the current folder.
    EXPECT_EQ(Asked.value(0), Site + "|New subdirectory");
    QuillTest::Prompt().ExpectMessage([this](const TMessageRequest& r) {
        // The caption carries the name from the host's ProjectName.
        EXPECT_EQ(r.Caption, "Project: demo");
        EXPECT_EQ(r.Text, "Cannot create directory: " + Site + "/sub!");
        return int(mbOk);
    });
    Browser.NewFolder();
    Browser.NewFolder(); // cancelled: nothing
    QTRY_COMPARE(Browser.ListedNames(), QStringList({"img", "sub", "index.html", "style.css"}));
}

TEST_F(FileBrowser, RenameInPlace) {
    Show(Site, {"sub", "index.html", "style.css"});
    ASSERT_TRUE(Browser.SelectName("style.css"));
    auto* model = Browser.List()->model();
    // Editing a name in the list renames the file on disk.
    ASSERT_TRUE(model->setData(Browser.List()->currentIndex(), "main.css"));
    EXPECT_TRUE(QFile::exists(Site + "/main.css"));
    EXPECT_FALSE(QFile::exists(Site + "/style.css"));
}

// Each delete asks first. The answer No keeps the file. Yes moves the entry into the trash
// together with its .trashinfo record.
TEST_F(FileBrowser, DeleteMovesFilesFoldersAndLinksToTheTrash) {
    const QString outside = QuillTest::WriteFile("keep/target.html", "keep");
    ASSERT_TRUE(QFile::link(outside, Site + "/link.html"));
    Show(Site, {"sub", "index.html", "link.html", "style.css"});
    auto& prompt = QuillTest::Prompt();

    ASSERT_TRUE(Browser.SelectName("index.html"));
    prompt.ExpectMessage("Delete file: index.html?", mbNo);
    Browser.DeleteSelected();
    EXPECT_TRUE(QFile::exists(Site + "/index.html"));

    prompt.ExpectMessage([](const TMessageRequest& r) {
        EXPECT_EQ(r.Caption, "Project: demo");
        EXPECT_EQ(r.Text, "Delete file: index.html?");
        return int(mbYes);
    });
    Browser.DeleteSelected();
    EXPECT_FALSE(QFile::exists(Site + "/index.html"));
    EXPECT_EQ(QuillTest::ReadFile(Trash("index.html")), "x");
    EXPECT_TRUE(QFile::exists(QuillTest::Home() + "/.local/share/Trash/info/index.html.trashinfo"));

    ASSERT_TRUE(Browser.SelectName("link.html"));
    prompt.ExpectMessage("Delete file: link.html?", mbYes);
    Browser.DeleteSelected();
    // A symbolic link is moved as a link, so the file it points to is untouched.
    EXPECT_FALSE(QFileInfo(Site + "/link.html").isSymLink());
    EXPECT_TRUE(QFileInfo(Trash("link.html")).isSymLink()) << "the link itself went";
    EXPECT_EQ(QuillTest::ReadFile(outside), "keep") << "its target stays";

    QuillTest::WriteFile("site/sub/a.html", "a");
    ASSERT_TRUE(Browser.SelectName("sub"));
    prompt.ExpectMessage("Delete file: sub?", mbYes);
    Browser.DeleteSelected();
    EXPECT_FALSE(QFile::exists(Site + "/sub"));
    // A folder goes to the trash with its contents.
    EXPECT_EQ(QuillTest::ReadFile(Trash("sub/a.html")), "a");
    QTRY_COMPARE(Browser.ListedNames(), QStringList{"style.css"});
}

// Without a usable trash, a second question is asked after the first. No keeps the entry, and Yes
// removes it for good.
TEST_F(FileBrowser, WithoutATrashTheDeleteIsForGoodAfterASecondQuestion) {
    // A file where the trash folder would be: nothing can be moved there.
    QuillTest::WriteFile(".local/share/Trash", "not a folder");
    const QString outside = QuillTest::WriteFile("keep/target.html", "keep");
    ASSERT_TRUE(QFile::link(outside, Site + "/link.html"));
    Show(Site, {"sub", "index.html", "link.html", "style.css"});
    auto& prompt = QuillTest::Prompt();

    ASSERT_TRUE(Browser.SelectName("index.html"));
    prompt.ExpectMessage("Delete file: index.html?", mbYes);
    prompt.ExpectMessage("cannot be moved to the trash", mbNo);
    Browser.DeleteSelected();
    EXPECT_TRUE(QFile::exists(Site + "/index.html"));

    prompt.ExpectMessage("Delete file: index.html?", mbYes);
    prompt.ExpectMessage("cannot be moved to the trash", mbYes);
    Browser.DeleteSelected();
    EXPECT_FALSE(QFile::exists(Site + "/index.html"));

    ASSERT_TRUE(Browser.SelectName("link.html"));
    prompt.ExpectMessage("Delete file: link.html?", mbYes);
    prompt.ExpectMessage("cannot be moved to the trash", mbYes);
    Browser.DeleteSelected();
    EXPECT_FALSE(QFileInfo(Site + "/link.html").isSymLink());
    EXPECT_EQ(QuillTest::ReadFile(outside), "keep");

    QuillTest::WriteFile("site/sub/deep/a.html", "a");
    // A link inside the folder to the directory that holds target.html. Removing the folder must
    // delete the link, not empty the directory it points to.
    ASSERT_TRUE(QFile::link(QuillTest::Home() + "/keep", Site + "/sub/keep"));
    ASSERT_TRUE(Browser.SelectName("sub"));
    prompt.ExpectMessage("Delete file: sub?", mbYes);
    prompt.ExpectMessage("cannot be moved to the trash", mbYes);
    Browser.DeleteSelected();
    EXPECT_FALSE(QFile::exists(Site + "/sub"));
    EXPECT_EQ(QuillTest::ReadFile(outside), "keep") << "a link inside a folder is not followed";
}

// MoveToTrash has to report failure, leave the file in place and leave nothing in the working
// folder.
TEST_F(FileBrowser, AnEntryThatQtPutsBesideTheWorkingFolderComesBack) {
    // With no usable data folder Qt 6.4 says it moved the entry to the trash
    // but puts it into "files" below the working folder.
    const QString dataHome = QuillTest::WriteFile("data-home", "a file, not a folder");
    // The data folder variable and the working folder are changed only around the MoveToTrash
    // call. Both are restored before any check, so later tests see the normal environment.
    const QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dataHome.toUtf8());
    const QString work = QuillTest::MakeDir("work");
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(work);
    const QString page = QuillTest::WriteFile("site/page.html", "page");
    const bool moved = FileBrowserLogic::MoveToTrash(page);
    QDir::setCurrent(oldCurrent);
    qputenv("XDG_DATA_HOME", oldDataHome);
    EXPECT_FALSE(moved);
    EXPECT_EQ(QuillTest::ReadFile(page), "page");
    EXPECT_EQ(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}
