// `quill --publish` without a window against pyftpdlib on 127.0.0.1: what is
// sent, what a second run and a dry run do, and the exit status of each
// kind of failure.
#include "shell/HeadlessPublish.h"

#include "ftp/FtpTestServers.h"
#include "support/TestEnv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

using namespace FtpTest;

namespace {

// Lists the relative paths of all files under root, sorted; folders are entered but not listed, so
// empty folders leave no trace. walk is a std::function so that the lambda can call itself.
QStringList Tree(const QString& root) {
    QStringList out;
    std::function<void(const QString&)> walk = [&](const QString& rel) {
        const QDir dir(rel.isEmpty() ? root : root + u'/' + rel);
        for (const QFileInfo& fi : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            const QString name = rel.isEmpty() ? fi.fileName() : rel + u'/' + fi.fileName();
            if (fi.isDir())
                walk(name);
            else
                out << name;
        }
    };
    walk(QString());
    out.sort();
    return out;
}

// Opening in ReadWrite mode does not truncate the file, so only the modification time changes; a
// failed ASSERT ends only this helper, not the test.
void SetTime(const QString& path, const QDateTime& time) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(time, QFileDevice::FileModificationTime);
}

class HeadlessPublish : public ::testing::Test {
protected:
    // The served root holds the remote folder www, and all four site files get the time T0.
    // notes.txt matches neither TextTypes (htm*, css) nor BinTypes (png), so a full run sends
    // three files.
    void SetUp() override {
        const QString work = QuillTest::MakeDir("ftp");
        Served = work + "/home";
        QDir().mkpath(Served + "/www");
        OpenUp(Served);
        Site = QuillTest::MakeDir("site");
        QuillTest::WriteFile("site/index.html", "<p>home</p>");
        QuillTest::WriteFile("site/css/site.css", "p{}");
        QuillTest::WriteFile("site/img/logo.png", QByteArray(50000, 'p'));
        QuillTest::WriteFile("site/notes.txt", "not a project type");
        for (const QString& f : Tree(Site))
            SetTime(Site + "/" + f, T0);
        ProjectFile = Project("site", QString());
        // The configuration makes this project the only and active one, and UseLogFile=1 makes the
        // run write the log that the first test reads.
        QuillTest::WriteFile(
            ".config/Brightfold/quill.ini",
            ("[Config]\nUseLogFile=1\n[Projects]\nCount=1\nActive=0\nName00=" + ProjectFile + "\n")
                .toUtf8());
        Context.Paths = TAppPaths::ForThisProcess(TCommandLine::Parse({"/ini:quill"}));
        Context.Password = "secret";
        // The two streams are kept apart; Lines() searches both, while the dry-run check reads
        // Output alone.
        Context.Error = [this](const QString& line) { Errors << line; };
        Context.Output = [this](const QString& line) { Output << line; };
        // The server starts last, on the same control port that Project() writes by default.
        ASSERT_TRUE(StartPyFtpd(Server, Ports, Ports.Control(), Served));
    }

    // A project file; `extra` lines come first in its section, before the defaults.
    QString Project(const QString& name, const QString& extra, uint16_t port = 0) {
        return QuillTest::WriteFile(
            "Quill-Projects/" + name + ".prj",
            QString("[Project]\n%3Name=Site\nPath=%1/\nTextTypes=htm*,css\nBinTypes=png\n"
                    "TransferMode=2\nHost=127.0.0.1\nPort=%2\nUsername=test\nRemotePath=www\n"
                    "Passive=1\n")
                .arg(Site)
                .arg(port ? port : Ports.Control())
                .arg(extra)
                .toUtf8());
    }

    // Each call clears the collected lines, so Lines() and Errors.last() refer to this run only; a
    // command line that fails to parse fails the test but is still run.
    int Publish(const QStringList& arguments) {
        Errors.clear();
        Output.clear();
        const TCommandLine cl = TCommandLine::Parse(QStringList{"--publish"} + arguments);
        EXPECT_EQ(cl.Error, clOk);
        return PublishHeadless(cl.Publish, Context);
    }
    // "sent: index.html" gives "index.html"; sorting makes the comparison independent of the order
    // in which files were sent.
    QStringList Lines(const QString& prefix) const {
        QStringList out;
        for (const QString& l : Errors + Output)
            if (l.startsWith(prefix)) out << l.mid(prefix.size());
        out.sort();
        return out;
    }

    // A fixed UTC time for all local files, so that only the times changed later mark a file as
    // changed.
    const QDateTime T0 = QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC);
    TPortBlock Ports;
    TServerProcess Server;
    QString Served, Site, ProjectFile;
    TPublishContext Context;
    QStringList Errors, Output;
};

} // namespace

TEST_F(HeadlessPublish, SendsTheProjectThenNothingAndADryRunChangesNothing) {
    // On a terminal a bar shows the file being sent; it is wiped before the file's line.
    QString progress;
    QStringList beforeLines;
    // Terminal mode turns on the progress output that the callbacks below record.
    Context.Terminal = true;
    Context.Progress = [&](const QString& text) { progress += text; };
    Context.Error = [&](const QString& line) {
        // For each error line, the last four characters of the progress text are kept; "\r\x1b[K"
        // is a carriage return plus erase-to-end-of-line, four characters, which shows the bar was
        // wiped.
        beforeLines << progress.right(4);
        Errors << line;
    };
    EXPECT_EQ(Publish({"Site"}), peOk) << Errors.join('\n').toStdString();
    EXPECT_TRUE(progress.contains("] 100% img/logo.png")) << progress.toStdString();
    for (qsizetype i = 0; i < Errors.size(); ++i)
        if (Errors[i] == "sent: img/logo.png") {
            EXPECT_EQ(beforeLines[i], "\r\x1b[K");
        }
    // The later runs are not on a terminal, so their lines carry no progress text.
    Context.Terminal = false;
    EXPECT_EQ(Lines("sent: "), (QStringList{"css/site.css", "img/logo.png", "index.html"}));
    EXPECT_EQ(Tree(Served + "/www"), (QStringList{"css/site.css", "img/logo.png", "index.html"}));
    // The summary is always the last error line of a run.
    EXPECT_EQ(Errors.last(), "3 file(s) copied");
    const QString logName = Context.Paths.LogName;
    ASSERT_TRUE(QFileInfo::exists(logName));
    EXPECT_EQ(QuillTest::ReadFile(logName).count("File copied: "), 3);

    // The same project by its file, a second time: nothing to send.
    EXPECT_EQ(Publish({ProjectFile}), peOk);
    EXPECT_EQ(Lines("sent: "), QStringList());
    EXPECT_EQ(Errors.last(), "Nothing to do!");

    // Changed, gone and new files; the dry run lists them on the output and touches nothing.
    SetTime(Site + "/index.html", T0.addSecs(60));
    QFile::remove(Site + "/css/site.css");
    QuillTest::WriteFile("site/about.html", "<p>about</p>");
    const QByteArray logBefore = QuillTest::ReadFile(logName);
    // The remote time is taken before the dry run, to show that the dry run rewrites nothing on
    // the server.
    const QDateTime remoteTime = QFileInfo(Served + "/www/index.html").lastModified();
    EXPECT_EQ(Publish({"Site", "--sync", "--dry-run"}), peOk);
    EXPECT_EQ(Output, (QStringList{"would delete: css/site.css", "would send: about.html",
                                   "would send: index.html"}));
    EXPECT_EQ(Tree(Served + "/www"), (QStringList{"css/site.css", "img/logo.png", "index.html"}));
    EXPECT_EQ(QFileInfo(Served + "/www/index.html").lastModified(), remoteTime);
    EXPECT_EQ(QuillTest::ReadFile(logName), logBefore);
    EXPECT_EQ(Errors.last(), "2 file(s) would be sent, 1 would be deleted");

    // --all sends the unchanged ones too.
    EXPECT_EQ(Publish({"site", "--all", "--sync"}), peOk); // the name without regard to case
    EXPECT_EQ(Lines("sent: "), (QStringList{"about.html", "img/logo.png", "index.html"}));
    EXPECT_EQ(Lines("deleted: "), QStringList{"css/site.css"});
    // --folder: that folder only.
    SetTime(Site + "/index.html", T0.addSecs(120));
    SetTime(Site + "/img/logo.png", T0.addSecs(120));
    EXPECT_EQ(Publish({"Site", "--folder", "img"}), peOk);
    EXPECT_EQ(Lines("sent: "), QStringList{"img/logo.png"});
}

TEST_F(HeadlessPublish, EachFailureHasItsExitStatus) {
    const TCertificates certs = TCertificates::Make(QuillTest::Home() + "/certs");
    TPortBlock tlsPorts;
    TServerProcess tlsServer;
    ASSERT_TRUE(
        StartPyFtpd(tlsServer, tlsPorts, tlsPorts.Control(), Served, TPyOptions(certs.SelfPem)));
    QProcess openssl;
    // The fingerprint is the part after '=' of openssl's output; 32 SHA-256 bytes as hex pairs
    // joined by 31 colons give 64 + 31 = 95 characters.
    openssl.start("openssl", {"x509", "-noout", "-fingerprint", "-sha256", "-in", certs.SelfCrt});
    ASSERT_TRUE(openssl.waitForFinished());
    const QString fingerprint =
        QString::fromLatin1(openssl.readAllStandardOutput()).section('=', 1).trimmed();
    ASSERT_EQ(fingerprint.size(), 95);
    // A folder takes the place where index.html would be uploaded in the remote path "blocked", so
    // that transfer fails while the other files go through, giving pePartial.
    QDir().mkpath(Served + "/blocked/index.html"); // a folder where a file should go

    // Exit is compared with the return value of Publish; Message, when it is not empty, must
    // appear in the last error line.
    struct Case {
        const char* What;
        QString ProjectFile;
        QString Password;
        QStringList Arguments;
        int Exit;
        QString Message; // a part of the last message
    } cases[] = {
        {"wrong password", ProjectFile, "wrong", {}, peLogin, "530"},
        {"no password", ProjectFile, "", {}, peLogin, "QUILL_FTP_PASSWORD"},
        {"password from the environment", Project("stored", "Password=\n"), "secret", {}, peOk, ""},
        {"nobody listens",
         Project("closed", "", Ports.Spare()),
         "secret",
         {},
         peConnection,
         "Connection to FTP server"},
        {"unverified certificate",
         Project("tls", "UseTLS=2\n", tlsPorts.Control()),
         "secret",
         {},
         peCertificate,
         "certificate"},
        {"the certificate accepted before",
         Project("tls-known", "UseTLS=2\nCertFingerprint=" + fingerprint + "\n",
                 tlsPorts.Control()),
         "secret",
         {},
         peOk,
         ""},
        {"part of the files",
         Project("blocked", "RemotePath=blocked\n"),
         "secret",
         {},
         pePartial,
         "Error on file transfer!"},
        {"no such project", "Elsewhere", "secret", {}, peError, "Projects: Site"},
        {"missing project file",
         QuillTest::Home() + "/none.prj",
         "secret",
         {},
         peError,
         "none.prj"},
        {"folder outside the project",
         ProjectFile,
         "secret",
         {"--folder", "/etc"},
         peError,
         "not found in project directory"},
        {"no destination",
         Project("off", "TransferMode=0\n"),
         "secret",
         {},
         peError,
         "no destination"},
    };
    // The cases run in order against the same served tree and Context; only the password changes
    // from one case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Context.Password = c.Password;
        // The first argument is a project file path or a project name, followed by the case's own
        // options.
        EXPECT_EQ(Publish(QStringList{c.ProjectFile} + c.Arguments), c.Exit)
            << Errors.join('\n').toStdString();
        // Cases with an empty Message check only the exit status.
        if (!c.Message.isEmpty()) {
            ASSERT_FALSE(Errors.isEmpty());
            EXPECT_TRUE(Errors.last().contains(c.Message)) << Errors.join('\n').toStdString();
        }
    }
}
