// The transfer engine against a direct destination (a local folder): what
// is sent, when, under which names, what the synchronisation deletes, and
// the paths it must never touch.
#include "TransferTestKit.h"

#include "foundation/AppVersion.h"
#include "ftp/FtpTypes.h"
#include "support/ScriptedPrompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>
#include <utime.h>

using namespace TransferKit;

namespace {

const QByteArray Template = "<!-- #var\ntitle = Home\n-->\n<title>[%title]</title>\n";

// Fixture for the direct mode: each test gets a fresh project folder "site" and a destination
// "Published" beside it under the test home, so the engine copies into a local folder.
class TransferDirect : public TQuillTest {
protected:
    void SetUp() override {
        site = QuillTest::MakeDir(QStringLiteral("site"));
        // The destination is not created here: the first run of a test has to make it, and
        // DeleteRemoteDirectoryRemovesLinksAsLinks expects it to be gone again afterwards.
        dest = QuillTest::Home() + QStringLiteral("/Published");
        // The project path carries a trailing slash while the remote path does not; the refusal
        // test shows that a slash added to the destination does not get it past the overlap check.
        project.ProjPath = site + u'/';
        project.TransferMode = tmDirect;
        project.RemotePath = dest;
        log.LogName = QuillTest::Home() + QStringLiteral("/quill.log");
        // A fixed clock makes the header and "Finished" lines the same in every run, so whole logs
        // can be compared byte for byte.
        log.Now = [] { return QStringLiteral("NOW"); };
    }

    // Opens the log and writes its header before the engine exists, and closes it after the
    // transfer, so each call adds one complete run section. A new engine is built for every call,
    // so a second run can only learn what is current from the files in the destination.
    TTransferOutcome Run(const TTransferRequest& request) {
        log.OpenLog();
        log.LogHeader(QStringLiteral("Transfer files to server"));
        TTransferEngine engine(project, log, reporter, stop);
        const TTransferOutcome out = engine.Transfer(request);
        log.CloseLog();
        return out;
    }
    // Composes the request bits; for example RunAll(true) is selAllFiles | TransferSyncBit, and
    // RunAll(false, true) is selAllFiles | TransferOverwriteBit.
    TTransferOutcome RunAll(bool sync = false, bool overwrite = false) {
        return Run(TTransferRequest::FromBits(selAllFiles | (sync ? TransferSyncBit : 0) |
                                              (overwrite ? TransferOverwriteBit : 0)));
    }
    // Same bracket as Run, with the delete header; DeleteRemote removes the destination folder
    // itself as well as its contents.
    TTransferOutcome Delete() {
        log.OpenLog();
        log.LogHeader(QStringLiteral("Delete files on server"));
        TTransferEngine engine(project, log, reporter, stop);
        const TTransferOutcome out = engine.DeleteRemote();
        log.CloseLog();
        return out;
    }
    // The tests compare this with the lines of a single run, even after several runs have written
    // to the same log file.
    QStringList LastRun() { return Body(ReadLog(log.LogName)); }

    QString site, dest;
    TProjectInfo project;
    TTransferLog log;
    TRecorder reporter;
    // Passed by reference to every engine; a progress callback sets it in the middle of a copy,
    // and a test has to reset it before its next run.
    std::atomic<bool> stop{false};
};

// Of five files only three go: notes.txt is not one of the project's types and a name starting
// with "~" is never sent. The log lists the subfolders, the empty one included, before the root's
// own files.
TEST_F(TransferDirect, PublishesNewAndChangedFilesOnly) {
    Put(site, QStringLiteral("index.html"), "home", 0);
    Put(site, QStringLiteral("css/site.css"), "body{}", 0);
    Put(site, QStringLiteral("img/logo.png"), "png", 0);
    Put(site, QStringLiteral("notes.txt"), "not a project type", 0);
    Put(site, QStringLiteral("~preview.html"), "never sent", 0);
    QDir().mkpath(site + QStringLiteral("/empty"));

    TTransferOutcome out = RunAll();
    EXPECT_EQ(out.Copied, 3);
    EXPECT_EQ(out.Deleted, 0);
    EXPECT_EQ(Tree(dest), (QStringList{"css/site.css", "img/logo.png", "index.html"}));
    // The copy takes the source's time, which is what later runs compare against.
    EXPECT_EQ(TimeOf(dest + QStringLiteral("/css/site.css")), T0());
    EXPECT_EQ(QuillTest::ReadFile(dest + QStringLiteral("/index.html")), "home");
    // The log prints that source time in local time, for example "2024-…" style as yyyy-MM-dd
    // hh:mm:ss.
    const QString stamp = T0().toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    EXPECT_EQ(LastRun(), (QStringList{
                             "  Direct destination ==> " + dest,
                             "    Copy files",
                             "      Directory: css",
                             "        File copied: site.css - " + stamp,
                             "      Directory: empty",
                             "      Directory: img",
                             "        File copied: logo.png - " + stamp,
                             "      Root directory",
                             "        File copied: index.html - " + stamp,
                             "    3 file(s) copied",
                         }));

    // Nothing changed: nothing goes.
    out = RunAll();
    EXPECT_EQ(out.Copied, 0);
    EXPECT_EQ(LastRun().last(), "    Nothing to do!");

    // Two seconds newer is within the tolerance, three are not.
    SetTime(site + QStringLiteral("/index.html"), 2);
    SetTime(site + QStringLiteral("/css/site.css"), 3);
    out = RunAll();
    // Only site.css goes, and its log line now shows T0 plus three seconds.
    EXPECT_EQ(out.Copied, 1);
    EXPECT_EQ(
        LastRun().filter(QStringLiteral("File copied")),
        QStringList{"        File copied: site.css - " +
                    T0().addSecs(3).toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});

    // "Overwrite all" sends everything again.
    EXPECT_EQ(RunAll(false, true).Copied, 3);
}

// Only the two project files count: "total:2|10" is two files and 10 bytes ("home" is 4, "body{}"
// is 6). site.css (6) is handled before index.html (4), which matches the order of folders before
// the root.
TEST_F(TransferDirect, OverallProgressCountsTheFilesOfTheCopyPhase) {
    Put(site, QStringLiteral("index.html"), "home", 0);
    Put(site, QStringLiteral("css/site.css"), "body{}", 0);
    Put(site, QStringLiteral("notes.txt"), "not a project type", 0);
    Put(site, QStringLiteral("~preview.html"), "never sent", 0);
    // Keeps only the total and handled calls and clears the recorder, so each run's progress is
    // read on its own.
    auto progress = [&] {
        QStringList out;
        for (const QString& call : reporter.Calls)
            if (call.startsWith(QLatin1String("total:")) ||
                call.startsWith(QLatin1String("handled:")))
                out << call;
        reporter.Calls.clear();
        return out;
    };
    // The total is known before the first file goes; every candidate ends
    // as handled, sent or not, so the bar reaches its end.
    RunAll();
    EXPECT_EQ(progress(), (QStringList{"total:2|10", "handled:6|sent", "handled:4|sent"}));
    SetTime(site + QStringLiteral("/index.html"), 3);
    RunAll();
    // In the second run site.css is unchanged and skipped, while index.html, three seconds newer,
    // goes again.
    EXPECT_EQ(progress(), (QStringList{"total:2|10", "handled:6|skipped", "handled:4|sent"}));
}

// After the first run the destination gains a file of a type outside the project and a "~" name,
// and one file is removed locally. The sync has to delete only old.css and leave the other two
// alone.
TEST_F(TransferDirect, SynchronisingDeletesExactlyTheFilesGoneLocally) {
    Put(site, QStringLiteral("index.html"), "home");
    Put(site, QStringLiteral("css/site.css"), "body{}");
    Put(site, QStringLiteral("css/old.css"), "old");
    ASSERT_EQ(RunAll().Copied, 3);
    Put(dest, QStringLiteral("readme.txt"), "not a project type");
    Put(dest, QStringLiteral("~keep.html"), "never touched");
    QFile::remove(site + QStringLiteral("/css/old.css"));

    const TTransferOutcome out = RunAll(true);
    EXPECT_EQ(out.Deleted, 1);
    EXPECT_EQ(out.Copied, 0);
    EXPECT_EQ(Tree(dest), (QStringList{"css/site.css", "index.html", "readme.txt", "~keep.html"}));
    // The synchronise phase walks the folders before the copy phase does, and because nothing is
    // copied the summary reports only the deletion.
    EXPECT_EQ(LastRun(),
              (QStringList{"  Direct destination ==> " + dest, "    Synchronize files",
                           "      Directory: css", "        File deleted: old.css",
                           "      Root directory", "    Copy files", "      Directory: css",
                           "      Root directory", "    1 file(s) deleted"}));
    EXPECT_TRUE(reporter.Calls.contains(QStringLiteral("sync")));
}

TEST_F(TransferDirect, CaseRuleMapsOnlyNamesBelowTheDestination) {
    // With tcLower, Docs/Index.HTML is sent as docs/index.html and Logo.PNG as logo.png.
    project.CaseMode = tcLower;
    Put(site, QStringLiteral("Docs/Index.HTML"), "docs");
    Put(site, QStringLiteral("Logo.PNG"), "png");
    // The destination root keeps its own spelling ("Published").
    EXPECT_EQ(RunAll(true).Copied, 2);
    EXPECT_EQ(Tree(dest), (QStringList{"docs/index.html", "logo.png"}));

    // The renamed files are found again: nothing deleted, nothing sent.
    const TTransferOutcome again = RunAll(true);
    // If the sync looked for the local spelling on the destination, it would treat the lower-case
    // files as strays and delete them, or send them again.
    EXPECT_EQ(again.Deleted, 0);
    EXPECT_EQ(again.Copied, 0);
    EXPECT_EQ(Tree(dest), (QStringList{"docs/index.html", "logo.png"}));

    project.CaseMode = tcUpper;
    // The lower-case copies are removed first, so the upper-case tree is checked on its own.
    QDir(dest).removeRecursively();
    EXPECT_EQ(RunAll().Copied, 2);
    EXPECT_EQ(Tree(dest), (QStringList{"DOCS/INDEX.HTML", "LOGO.PNG"}));
}

// page.htt is expanded and sent as page.html. broken.htt has no "#var" header, produces nothing
// and counts for nothing, so only one file is copied.
TEST_F(TransferDirect, TemplatesArriveAsHtml) {
    Put(site, QStringLiteral("page.htt"), Template, 0);
    Put(site, QStringLiteral("broken.htt"), "no header at all\n", 0);
    EXPECT_EQ(RunAll().Copied, 1);
    EXPECT_EQ(Tree(dest), QStringList{"page.html"});
    EXPECT_EQ(QuillTest::ReadFile(dest + QStringLiteral("/page.html")).trimmed(),
              "<title>Home</title>");
    // The page is made again, but an unchanged template is not sent again.
    EXPECT_EQ(RunAll().Copied, 0);
    // Ten seconds is beyond the tolerance, so the template's page goes again.
    SetTime(site + QStringLiteral("/page.htt"), 10);
    EXPECT_EQ(RunAll().Copied, 1);
}

// The template is ten seconds newer than its page, so the page is due to be made again. When that
// fails, the stale page.html must not be sent in its place, and the error has to be the run's only
// line marked "***".
TEST_F(TransferDirect, TemplateThatCannotBeExpandedDoesNotSendItsOldPage) {
    Put(site, QStringLiteral("page.htt"), Template, 10);
    Put(site, QStringLiteral("page.html"), "the page of an older template", 0);
    // The old page cannot become the backup: a folder holds that name.
    Put(site, QStringLiteral("page.html.bak/keep"), "x");
    Put(site, QStringLiteral("other.html"), "other", 0);
    const TTransferOutcome out = RunAll();
    EXPECT_EQ(out.Copied, 1);
    EXPECT_EQ(Tree(dest), QStringList{"other.html"});
    const QStringList errors = LastRun().filter(QStringLiteral("*** "));
    ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral(
        "        *** The HTML template page.htt could not be expanded, page.html is not sent: ")))
        << errors[0].toStdString();
    // Nothing of the page beside the template was touched.
    EXPECT_EQ(QuillTest::ReadFile(site + QStringLiteral("/page.html")),
              "the page of an older template");
}

TEST_F(TransferDirect, PlantedLinkAtTheTemporaryNameIsNotFollowed) {
    const QString outside = QuillTest::MakeDir(QStringLiteral("outside"));
    Put(outside, QStringLiteral("target.html"), "not to be overwritten");
    Put(site, QStringLiteral("a.html"), "a");
    Put(site, QStringLiteral("b.html"), "b");
    Put(site, QStringLiteral("c.html"), "c");
    // A link to a file, a link to a file that does not exist yet, a stale
    // leftover: all at the names the copies are first written to.
    QDir().mkpath(dest);
    ASSERT_EQ(::symlink(QFile::encodeName(outside + QStringLiteral("/target.html")).constData(),
                        QFile::encodeName(dest + QStringLiteral("/a.html.~part")).constData()),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(outside + QStringLiteral("/new.html")).constData(),
                        QFile::encodeName(dest + QStringLiteral("/b.html.~part")).constData()),
              0);
    Put(dest, QStringLiteral("c.html.~part"), "stale");
    EXPECT_EQ(RunAll().Copied, 3);
    EXPECT_EQ(Tree(outside), QStringList{"target.html"});
    EXPECT_EQ(QuillTest::ReadFile(outside + QStringLiteral("/target.html")),
              "not to be overwritten");
    EXPECT_EQ(Tree(dest), (QStringList{"a.html", "b.html", "c.html"}));
    for (const char* name : {"a.html", "b.html", "c.html"}) {
        const QString file = dest + u'/' + QLatin1String(name);
        EXPECT_FALSE(QFileInfo(file).isSymLink()) << name;
        // QByteArray(name).left(1) is the content each file was given, for example "a" for
        // "a.html".
        EXPECT_EQ(QuillTest::ReadFile(file), QByteArray(name).left(1)) << name;
    }
}

// Three links sit in the project: one to a folder, which is skipped so secret.html never arrives;
// one to a file, whose content arrives as a plain file; and one to "/nowhere", which is skipped.
// That gives Copied 2: index.html and shared.css.
TEST_F(TransferDirect, LinksToFoldersAreNotFollowedLinksToFilesAre) {
    const QString outside = QuillTest::MakeDir(QStringLiteral("outside"));
    Put(outside, QStringLiteral("secret.html"), "outside the project");
    Put(outside, QStringLiteral("shared.css"), "shared");
    Put(site, QStringLiteral("index.html"), "home");
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                        QFile::encodeName(site + QStringLiteral("/linked")).constData()),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(outside + QStringLiteral("/shared.css")).constData(),
                        QFile::encodeName(site + QStringLiteral("/shared.css")).constData()),
              0);
    ASSERT_EQ(
        ::symlink("/nowhere", QFile::encodeName(site + QStringLiteral("/dead.html")).constData()),
        0);
    EXPECT_EQ(RunAll().Copied, 2);
    EXPECT_EQ(Tree(dest), (QStringList{"index.html", "shared.css"}));
    EXPECT_FALSE(QFileInfo(dest + QStringLiteral("/shared.css")).isSymLink());
    EXPECT_EQ(QuillTest::ReadFile(dest + QStringLiteral("/shared.css")), "shared");
}

TEST_F(TransferDirect, DestinationsThatOverlapTheProjectAreRefused) {
    Put(site, QStringLiteral("index.html"), "home");
    const QString linkToSite = QuillTest::Home() + QStringLiteral("/alias");
    ASSERT_EQ(
        ::symlink(QFile::encodeName(site).constData(), QFile::encodeName(linkToSite).constData()),
        0);
    // The destinations are the project itself, with and without a slash, a folder inside it, a
    // folder that contains it, a link that resolves to it, a relative path and an empty one. Each
    // must fail with an error before any window is shown, and even with sync and overwrite set the
    // project must stay intact. The delete must fail the same way.
    const QStringList refused = {site,
                                 site + u'/',
                                 site + QStringLiteral("/out"),
                                 QuillTest::Home(),
                                 linkToSite,
                                 QStringLiteral("relative/dest"),
                                 QString()};
    for (const QString& d : refused) {
        project.RemotePath = d;
        const TTransferOutcome out = RunAll(true, true);
        EXPECT_FALSE(out.ErrorMessage.isEmpty()) << d.toStdString();
        EXPECT_FALSE(out.WindowShown) << d.toStdString();
        EXPECT_EQ(Tree(site), QStringList{"index.html"}) << d.toStdString();
        EXPECT_EQ(QuillTest::ReadFile(site + QStringLiteral("/index.html")), "home");
        project.TransferMode = tmDirect;
        const TTransferOutcome del = Delete();
        EXPECT_FALSE(del.ErrorMessage.isEmpty()) << d.toStdString();
        EXPECT_EQ(Tree(site), QStringList{"index.html"}) << d.toStdString();
    }
}

// A folder stands at a.html's place on the destination, and the run must stop at that first
// failure: the result is Deleted -1 with crWriteError, and b.html is never written.
TEST_F(TransferDirect, FailedCopyIsReportedAsFailure) {
    Put(site, QStringLiteral("a.html"), "a");
    Put(site, QStringLiteral("b.html"), "b");
    // A folder where the file should go cannot be replaced by it.
    QDir().mkpath(dest + QStringLiteral("/a.html"));
    // The folder is dated 100 seconds before T0, so it is older than the local file and the copy
    // is attempted rather than skipped.
    const utimbuf old{T0().toSecsSinceEpoch() - 100, T0().toSecsSinceEpoch() - 100};
    ASSERT_EQ(::utime(QFile::encodeName(dest + QStringLiteral("/a.html")).constData(), &old), 0);
    const TTransferOutcome out = RunAll();
    EXPECT_EQ(out.Deleted, -1);
    EXPECT_EQ(out.Copied, 0);
    EXPECT_EQ(out.LastResult, crWriteError);
    const QStringList run = LastRun();
    EXPECT_TRUE(run.contains(QStringLiteral("        *** Error copying: a.html")));
    EXPECT_EQ(run.last(), "    Error on file transfer!");
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/b.html")));
    EXPECT_EQ(Tree(dest), QStringList()); // no temporary file left either
}

// A file of 3 MiB (3145728 bytes) gives progress callbacks before it ends. The first callback that
// reports bytes done sets the stop flag, and that has to leave no partial copy.
TEST_F(TransferDirect, StoppedCopyLeavesNoCutFile) {
    Put(site, QStringLiteral("big.png"), QByteArray(3 * 1024 * 1024, 'x'), 0);
    reporter.OnProgress = [this](int64_t total, int64_t done) {
        if (total > 0 && done > 0) stop = true;
    };
    TTransferOutcome out = RunAll();
    EXPECT_TRUE(out.Stopped);
    EXPECT_EQ(out.Copied, 0);
    EXPECT_EQ(Tree(dest), QStringList());
    // Both the callback and the flag must be cleared, or the second run would stop too. That run
    // then sends all 3145728 bytes.
    reporter.OnProgress = nullptr;
    stop = false;
    out = RunAll();
    EXPECT_EQ(out.Copied, 1);
    EXPECT_EQ(QFileInfo(dest + QStringLiteral("/big.png")).size(), 3 * 1024 * 1024);
}

// Walks the selection modes on one tree. The current file sends just that file. The current folder
// sends the rest of that folder's project files but not its subfolders or its .txt file. The
// changed documents send only those inside the project. An empty list sends nothing.
TEST_F(TransferDirect, SelectionsCurrentFileFolderAndChangedDocuments) {
    const QString page = Put(site, QStringLiteral("sub/page.html"), "page");
    Put(site, QStringLiteral("sub/other.html"), "other");
    Put(site, QStringLiteral("sub/deep/x.html"), "x");
    const QString text = Put(site, QStringLiteral("sub/notes.txt"), "txt");
    Put(site, QStringLiteral("top.html"), "top");

    TTransferRequest r = TTransferRequest::FromBits(selCurrentFile);
    r.CurrentFile = page;
    EXPECT_EQ(Run(r).Copied, 1);
    EXPECT_EQ(Tree(dest), QStringList{"sub/page.html"});

    // A document whose type is not one of the project's sends nothing.
    r.CurrentFile = text;
    EXPECT_EQ(Run(r).Copied, 0);
    EXPECT_EQ(LastRun().last(), "    Nothing to do!");

    r = TTransferRequest::FromBits(selCurrentDir);
    r.CurrentFile = page;
    // page.html is already current from the first run, so only other.html counts.
    EXPECT_EQ(Run(r).Copied, 1); // other.html; the sub-folder is not included
    EXPECT_EQ(Tree(dest), (QStringList{"sub/other.html", "sub/page.html"}));

    const QString outsider = Put(QuillTest::Home(), QStringLiteral("elsewhere/x.html"), "x");
    r = TTransferRequest::FromBits(selChangedDocs);
    r.ChangedDocuments = {site + QStringLiteral("/top.html"), outsider};
    EXPECT_EQ(Run(r).Copied, 1);
    EXPECT_EQ(Tree(dest), (QStringList{"sub/other.html", "sub/page.html", "top.html"}));

    r.ChangedDocuments.clear();
    EXPECT_EQ(Run(r).Copied, 0);
    EXPECT_EQ(LastRun().last(), "    Nothing to do!");
}

// The chosen folder with the mask "*.html" and sync deletes gone.html, which matches the mask and
// no longer exists locally. It keeps gone.css, which the mask excludes, and sends a.html.
TEST_F(TransferDirect, ChosenFolderWithFilterAndSync) {
    Put(site, QStringLiteral("sub/a.html"), "a");
    Put(site, QStringLiteral("sub/b.css"), "b");
    Put(site, QStringLiteral("sub/c.xyz"), "c");
    Put(dest, QStringLiteral("sub/gone.html"), "gone");
    Put(dest, QStringLiteral("sub/gone.css"), "stays: the filter admits HTML only");

    TTransferRequest r = TTransferRequest::FromBits(selChosenDir | TransferSyncBit);
    r.Folder = site + QStringLiteral("/sub");
    r.Mask = QStringLiteral("*.html");
    const TTransferOutcome out = Run(r);
    EXPECT_EQ(out.Deleted, 1);
    EXPECT_EQ(out.Copied, 1);
    EXPECT_EQ(Tree(dest), (QStringList{"sub/a.html", "sub/gone.css"}));

    // The chosen folder ignores the project's types: the mask decides.
    r = TTransferRequest::FromBits(selChosenDir);
    r.Folder = site + QStringLiteral("/sub");
    r.Mask = QStringLiteral("*.*");
    // Now b.css and c.xyz go (2), even though .xyz is not a project type; a.html is already
    // current.
    EXPECT_EQ(Run(r).Copied, 2);

    // A folder outside the project is refused before anything happens.
    r.Folder = site + QStringLiteral("/../outside");
    QDir().mkpath(r.Folder);
    const TTransferOutcome refused = Run(r);
    // The error message joins its two lines with "\r\n".
    EXPECT_EQ(refused.ErrorMessage, "File: " + r.Folder + "\r\nnot found in project directory!");
}

// The destination holds two files and, inside css, a link to a folder outside it. The link is
// deleted as an entry of its own, and outside/keep.html survives.
TEST_F(TransferDirect, DeleteRemoteDirectoryRemovesLinksAsLinks) {
    const QString outside = QuillTest::MakeDir(QStringLiteral("outside"));
    Put(outside, QStringLiteral("keep.html"), "keep");
    Put(dest, QStringLiteral("index.html"), "home");
    Put(dest, QStringLiteral("css/site.css"), "css");
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                        QFile::encodeName(dest + QStringLiteral("/css/linked")).constData()),
              0);
    const TTransferOutcome out = Delete();
    EXPECT_EQ(out.Deleted, 3); // two files and the link
    EXPECT_FALSE(QFileInfo::exists(dest));
    EXPECT_EQ(Tree(outside), QStringList{"keep.html"});
    // Within css the files go before the folder itself, the subfolders before the root's files,
    // and the destination is logged last as "Directory deleted: " with an empty name.
    EXPECT_EQ(LastRun(),
              (QStringList{"  Direct destination ==> " + dest, "      Directory: css",
                           "        File deleted: linked", "        File deleted: site.css",
                           "      Directory deleted: css", "      Root directory",
                           "        File deleted: index.html",
                           "      Directory deleted: ", "    3 file(s) deleted"}));

    // Nothing there any more.
    const TTransferOutcome again = Delete();
    // On a missing folder the run deletes nothing and logs "Directory not found" with the same
    // empty name.
    EXPECT_EQ(again.Deleted, 0);
    EXPECT_EQ(LastRun(), (QStringList{"  Direct destination ==> " + dest,
                                      "      *** Directory not found: ", "    Nothing to do!"}));
}

// Tests the log on its own. When disabled, OpenLog reports false and no file is made. When
// enabled, lines end in CRLF and begin with as many spaces as their first argument, so 8 gives "
// *** Error copying: a". An empty folder name prints as "Root directory", and a deleted count of
// -1 ends in "Error on file transfer!".
TEST(TransferLogFile, OffWritesNothingAndWriteErrorsStopLoggingOnce) {
    const QString name = QuillTest::Home() + QStringLiteral("/t.log");
    TTransferLog log(name);
    log.Enabled = false;
    EXPECT_FALSE(log.OpenLog());
    log.LogHeader(QStringLiteral("Transfer files to server"));
    log.CloseLog();
    EXPECT_FALSE(QFileInfo::exists(name));

    log.Enabled = true;
    log.Now = [] { return QStringLiteral("NOW"); };
    ASSERT_TRUE(log.OpenLog());
    log.LogHeader(QStringLiteral("Transfer files to server"));
    log.LogError(8, QStringLiteral("Error copying: a"));
    log.LogFolder(6, QString());
    log.LogFolder(6, QStringLiteral("sub"));
    log.LogSummary(4, 2, 3);
    log.LogSummary(4, -1, 3);
    log.CloseLog();
    EXPECT_EQ(QuillTest::ReadFile(name),
              QByteArray("Quill (Vers. ") + AppVersion::ProgramVersion().toUtf8() +
                  ")\r\nTransfer files to server: NOW\r\n        *** Error copying: a\r\n"
                  "      Root directory\r\n      Directory: sub\r\n    2 file(s) deleted\r\n"
                  "    3 file(s) copied\r\n    Error on file transfer!\r\nFinished: NOW\r\n\r\n");

    // A full disk: logging stops at the first failed line, reported once.
    TTransferLog full(QStringLiteral("/dev/full"));
    // On Linux, /dev/full opens but every write fails with "no space left", so the header's write
    // is the first failure.
    ASSERT_TRUE(full.OpenLog());
    full.LogHeader(QStringLiteral("Transfer files to server"));
    EXPECT_FALSE(full.UseLog());
    full.LogLine(4, QStringLiteral("more"));
    // The error is handed over once; the second call gets an empty string.
    EXPECT_FALSE(full.TakeWriteError().isEmpty());
    EXPECT_TRUE(full.TakeWriteError().isEmpty());
    full.CloseLog();
}

} // namespace

// Compared with the destination: index.html is ten seconds newer; new/deep/page.html lies in
// folders the destination lacks; page.htt would become page.html; broken.htt gives nothing;
// css/old.css exists only remotely. The dry run reports three sends and one deletion, and it
// touches neither tree.
TEST_F(TransferDirect, DryRunListsWhatARunWouldDoAndChangesNothing) {
    Put(site, QStringLiteral("index.html"), "home", 10);
    Put(site, QStringLiteral("css/site.css"), "body{}");
    Put(site, QStringLiteral("new/deep/page.html"), "new folder");
    Put(site, QStringLiteral("page.htt"), Template);
    Put(site, QStringLiteral("broken.htt"), "no header, no page");
    Put(dest, QStringLiteral("index.html"), "old home", 0);
    Put(dest, QStringLiteral("css/site.css"), "body{}", 0);
    Put(dest, QStringLiteral("css/old.css"), "gone locally", 0);
    const QStringList siteBefore = Tree(site), destBefore = Tree(dest);

    const TTransferRequest request = TTransferRequest::FromBits(selAllFiles | TransferSyncBit);
    TTransferOutcome out;
    {
        // The engine lives in its own block, so it is destroyed before the trees are checked; no
        // log is opened for the dry run.
        TTransferEngine engine(project, log, reporter, stop);
        engine.DryRun = true;
        out = engine.Transfer(request);
    }
    const QStringList wouldSend{"index.html", "new/deep/page.html", "page.html"};
    EXPECT_EQ(reporter.FilesOf("would send:", ""), wouldSend);
    EXPECT_EQ(reporter.FilesOf("would delete:", ""), QStringList{"css/old.css"});
    EXPECT_EQ(reporter.FilesOf("sent:", "") + reporter.FilesOf("deleted:", ""), QStringList());
    EXPECT_EQ(out.Copied, 3);
    EXPECT_EQ(out.Deleted, 1);
    // Nothing changed: no file, no folder, no expanded template, no time.
    EXPECT_EQ(Tree(site), siteBefore);
    EXPECT_EQ(Tree(dest), destBefore);
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/new")));
    EXPECT_EQ(QuillTest::ReadFile(dest + QStringLiteral("/index.html")), "old home");
    // The destination's index.html keeps both its old content and its time of T0.
    EXPECT_EQ(TimeOf(dest + QStringLiteral("/index.html")), T0());

    // The real run does what the dry run said.
    reporter.Files.clear();
    out = Run(request);
    EXPECT_EQ(reporter.FilesOf("sent:", ""), wouldSend);
    EXPECT_EQ(reporter.FilesOf("deleted:", ""), QStringList{"css/old.css"});
}
