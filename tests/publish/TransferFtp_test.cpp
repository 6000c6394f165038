// The transfer engine against real FTP servers on 127.0.0.1 (pyftpdlib and
// proftpd): publishing with remote times, the second run, the tolerance,
// synchronising, the case rule, templates, a server that dies, a stopped
// upload, and deleting the remote folder.
#include "TransferTestKit.h"
#include "ftp/FtpTestServers.h"

#include "ftp/FtpUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace FtpTest;
using namespace TransferKit;

namespace {

// pyftpdlib; proftpd; proftpd over explicit TLS limited to TLS 1.2, where
// the data connections resume the control connection's session; proftpd
// behind ftp-proxy, which hides FEAT (no MLSD, no UTF8, LIST only).
enum TServerKind { skPyftpdlib, skProftpd, skProftpdTls12, skProxy };

class TransferFtp : public TQuillTest, public ::testing::WithParamInterface<TServerKind> {
protected:
    void SetUp() override {
        if (GetParam() != skPyftpdlib && !RunningAsRoot()) GTEST_SKIP() << "proftpd needs root";
        work = QuillTest::MakeDir(QStringLiteral("ftp"));
        // The servers' sessions run as nobody inside the home folder.
        ::chmod(QFile::encodeName(QuillTest::Home()).constData(), 0755);
        ::chmod(QFile::encodeName(QFileInfo(QuillTest::Home()).absolutePath()).constData(), 0755);
        ::chmod(QFile::encodeName(work).constData(), 0755);
        home = work + QStringLiteral("/home");
        QDir().mkpath(home);
        OpenUp(home);
        site = QuillTest::MakeDir(QStringLiteral("site"));
        project.ProjPath = site + u'/';
        project.TransferMode = tmFtp;
        project.Host = QStringLiteral("127.0.0.1");
        project.Port = ports.Control();
        project.Username = QStringLiteral("test");
        project.Password = QStringLiteral("secret");
        project.Passive = true;
        project.RemotePath = QStringLiteral("/www");
        remote = home + QStringLiteral("/www");
        log.LogName = QuillTest::Home() + QStringLiteral("/quill.log");
        log.Now = [] { return QStringLiteral("NOW"); };
        ASSERT_TRUE(StartServer());
    }

    bool StartServer() {
        if (GetParam() == skPyftpdlib) return StartPyFtpd(server, ports, ports.Control(), home);
        // proftpd wants its TLS files even when the client stays in clear.
        const TCertificates certs = TCertificates::Make(work + QStringLiteral("/certs"));
        TProOptions options;
        options.Cert = certs.ServerCrt;
        options.Key = certs.ServerKey;
        if (GetParam() == skProftpdTls12) {
            options.TlsProtocol = QStringLiteral("TLSv1.2");
            project.SecureMode = 2;
            rootCert = certs.Ca;
        }
        if (!StartProFtpd(server, ports, home, work + QStringLiteral("/proftpd"), options))
            return false;
        if (GetParam() != skProxy) return true;
        // ftp-proxy's sessions sometimes cannot bind a data port while
        // others use theirs ("can't bind to" in its log), so several
        // connections through it fail now and then: one at a time here.
        project.Connections = 1;
        project.ProxyPar.Mode = 1; // USER user@hostname
        project.ProxyPar.Server = QStringLiteral("127.0.0.1");
        project.ProxyPar.Port = ports.Proxy();
        return StartFtpProxy(proxy, ports, ports.Control(), work + QStringLiteral("/proxy"));
    }

    TTransferOutcome Run(const TTransferRequest& request) {
        TExtFtp ftp;
        SetUpFtpClient(ftp, project);
        ftp.Settings.ConnectTimeout = 5000;
        ftp.Settings.TransferTimeout = 10000;
        ftp.TlsFiles.RootCertFile = rootCert;
        client = &ftp;
        log.OpenLog();
        log.LogHeader(QStringLiteral("Transfer files to server"));
        TTransferEngine engine(project, log, reporter, stop);
        engine.Ftp = &ftp;
        running = &engine;
        const TTransferOutcome out = engine.Transfer(request);
        log.CloseLog();
        client = nullptr;
        running = nullptr;
        return out;
    }
    TTransferOutcome RunAll(bool sync = false) {
        return Run(TTransferRequest::FromBits(selAllFiles | (sync ? TransferSyncBit : 0)));
    }
    TTransferOutcome Delete() {
        TExtFtp ftp;
        SetUpFtpClient(ftp, project);
        ftp.Settings.ConnectTimeout = 5000;
        ftp.TlsFiles.RootCertFile = rootCert;
        log.OpenLog();
        log.LogHeader(QStringLiteral("Delete files on server"));
        TTransferEngine engine(project, log, reporter, stop);
        engine.Ftp = &ftp;
        const TTransferOutcome out = engine.DeleteRemote();
        log.CloseLog();
        return out;
    }
    QStringList LastRun() { return Body(ReadLog(log.LogName)); }

    TPortBlock ports;
    TServerProcess server;
    TServerProcess proxy;
    QString rootCert;
    QString work, home, site, remote;
    TProjectInfo project;
    TTransferLog log;
    TRecorder reporter;
    std::atomic<bool> stop{false};
    TExtFtp* client = nullptr;
    TTransferEngine* running = nullptr;
};

const QByteArray Template = "<!-- #var\ntitle = Home\n-->\n<title>[%title]</title>\n";

TEST_P(TransferFtp, PublishesWithTimesThenOnlyWhatChanged) {
    project.CaseMode = tcLower;
    Put(site, QStringLiteral("index.html"), "home");
    Put(site, QStringLiteral("css/site.css"), "body{}");
    Put(site, QStringLiteral("Img/Logo.PNG"), QByteArray(200000, 'p'));
    Put(site, QStringLiteral("page.htt"), Template);
    Put(site, QStringLiteral("~preview.html"), "never sent");
    Put(site, QStringLiteral("notes.txt"), "not a project type");

    TTransferOutcome out = RunAll(true);
    EXPECT_EQ(out.Copied, 4);
    EXPECT_EQ(out.Deleted, 0);
    EXPECT_EQ(Tree(remote),
              (QStringList{"css/site.css", "img/logo.png", "index.html", "page.html"}));
    for (const QString& f : Tree(remote))
        EXPECT_EQ(TimeOf(remote + u'/' + f), T0()) << f.toStdString();
    EXPECT_EQ(QuillTest::ReadFile(remote + QStringLiteral("/page.html")).trimmed(),
              "<title>Home</title>");
    EXPECT_EQ(QuillTest::ReadFile(remote + QStringLiteral("/img/logo.png")).size(), 200000);
    EXPECT_EQ(LastRun().last(), "    4 file(s) copied");

    // Unchanged: nothing is deleted, nothing sent, under the lower-case names too.
    out = RunAll(true);
    EXPECT_EQ(out.Copied, 0);
    EXPECT_EQ(out.Deleted, 0);
    EXPECT_EQ(LastRun().last(), "    Nothing to do!");

    // Five seconds newer is within the server's tolerance, six are not.
    SetTime(site + QStringLiteral("/index.html"), 5);
    SetTime(site + QStringLiteral("/css/site.css"), 6);
    out = RunAll(true);
    EXPECT_EQ(out.Copied, 1);
    EXPECT_EQ(LastRun().filter(QStringLiteral("File copied: ")).size(), 1);
    EXPECT_EQ(TimeOf(remote + QStringLiteral("/css/site.css")), T0().addSecs(6));

    // A file gone locally goes on the server, and only that one.
    QFile::remove(site + QStringLiteral("/css/site.css"));
    out = RunAll(true);
    EXPECT_EQ(out.Deleted, 1);
    EXPECT_EQ(out.Copied, 0);
    EXPECT_EQ(Tree(remote), (QStringList{"img/logo.png", "index.html", "page.html"}));
    EXPECT_TRUE(LastRun().contains(QStringLiteral("        File deleted: site.css")));
}

TEST_P(TransferFtp, DryRunComparesWithTheServerAndChangesNothing) {
    Put(site, QStringLiteral("index.html"), "home");
    Put(site, QStringLiteral("css/site.css"), "body{}");
    Put(site, QStringLiteral("css/old.css"), "old");
    ASSERT_EQ(RunAll().Copied, 3);
    // Then: one file changed, one gone, a new one in a folder the server lacks.
    SetTime(site + QStringLiteral("/index.html"), 60);
    QFile::remove(site + QStringLiteral("/css/old.css"));
    Put(site, QStringLiteral("img/new/logo.png"), "png");
    Put(site, QStringLiteral("page.htt"), Template);
    const QStringList before = Tree(remote);

    const TTransferRequest request = TTransferRequest::FromBits(selAllFiles | TransferSyncBit);
    auto dryRun = [&] {
        TExtFtp ftp;
        SetUpFtpClient(ftp, project);
        ftp.Settings.ConnectTimeout = 5000;
        ftp.TlsFiles.RootCertFile = rootCert;
        TTransferEngine engine(project, log, reporter, stop);
        engine.Ftp = &ftp;
        engine.DryRun = true;
        return engine.Transfer(request);
    };
    reporter.Files.clear();
    TTransferOutcome out = dryRun();
    const QStringList wouldSend{"img/new/logo.png", "index.html", "page.html"};
    EXPECT_EQ(reporter.FilesOf("would send:", ""), wouldSend);
    EXPECT_EQ(reporter.FilesOf("would delete:", ""), QStringList{"css/old.css"});
    EXPECT_EQ(out.Copied, 3);
    EXPECT_EQ(out.Deleted, 1);
    EXPECT_EQ(Tree(remote), before);
    EXPECT_FALSE(QFileInfo::exists(remote + QStringLiteral("/img")));
    EXPECT_FALSE(QFileInfo::exists(site + QStringLiteral("/page.html")));
    EXPECT_EQ(TimeOf(remote + QStringLiteral("/index.html")), T0());

    // The real run does just that.
    reporter.Files.clear();
    RunAll(true);
    EXPECT_EQ(reporter.FilesOf("sent:", ""), wouldSend);
    EXPECT_EQ(reporter.FilesOf("deleted:", ""), QStringList{"css/old.css"});

    // A remote folder that is not there yet: everything would go, and it is not made.
    project.RemotePath = QStringLiteral("/fresh/site");
    reporter.Files.clear();
    out = dryRun();
    EXPECT_TRUE(out.ErrorMessage.isEmpty()) << out.ErrorMessage.toStdString();
    EXPECT_EQ(reporter.FilesOf("would send:", ""),
              (QStringList{"css/site.css", "img/new/logo.png", "index.html", "page.html"}));
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/fresh")));
}

TEST_P(TransferFtp, DeleteRemoteDirectoryKeepsToItsFolder) {
    // Outside the project's folder, inside the server's tree.
    const QString outside = home + QStringLiteral("/outside");
    Put(outside, QStringLiteral("keep.html"), "keep");
    OpenUp(outside);
    Put(remote, QStringLiteral("index.html"), "home");
    Put(remote, QStringLiteral("css/site.css"), "css");
    Put(remote, QStringLiteral("css/deep/x.css"), "x");
    Put(home, QStringLiteral("other/y.html"), "beside the project's folder");
    // A link to that folder inside the project's remote folder.
    // (relative, so that it also resolves inside proftpd's chroot).
    ASSERT_EQ(::symlink("../../outside",
                        QFile::encodeName(remote + QStringLiteral("/css/outside")).constData()),
              0);
    for (const QString& d :
         {remote, remote + QStringLiteral("/css"), remote + QStringLiteral("/css/deep")})
        OpenUp(d);

    const TTransferOutcome out = Delete();
    EXPECT_TRUE(out.ErrorMessage.isEmpty()) << out.ErrorMessage.toStdString();
    EXPECT_EQ(Tree(outside), QStringList{"keep.html"});
    EXPECT_EQ(Tree(home + QStringLiteral("/other")), QStringList{"y.html"});
    EXPECT_TRUE(QFileInfo(remote).isDir()); // the project's folder stays
    const QStringList run = LastRun();
    EXPECT_TRUE(run.contains(QStringLiteral("        File deleted: index.html")));
    EXPECT_TRUE(run.contains(QStringLiteral("      Directory deleted: css/deep")));
    // Removed as a link (pyftpdlib's machine listing shows it as a folder).
    EXPECT_EQ(out.Deleted, 4);
    EXPECT_EQ(Tree(remote), QStringList());
    EXPECT_TRUE(reporter.Errors.isEmpty());
    EXPECT_EQ(run.last(), "    4 file(s) deleted");
}

TEST_P(TransferFtp, DotFilesAndNamesInAnyScriptAreSentOnceAndDeleted) {
    project.TextTypes += QStringLiteral(",htaccess");
    const QStringList names = {QStringLiteral(".htaccess"), QString::fromUtf8("caf\xc3\xa9.html"),
                               QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac.html"),
                               QStringLiteral("plain.html")};
    for (const QString& name : names)
        Put(site, QStringLiteral("sub/") + name, name.toUtf8());
    TTransferOutcome out = RunAll(true);
    EXPECT_EQ(out.Copied, 4);
    for (const QString& name : names)
        EXPECT_EQ(QuillTest::ReadFile(remote + QStringLiteral("/sub/") + name), name.toUtf8())
            << name.toStdString();

    // Seen on the server under the names they were sent with: nothing again.
    out = RunAll(true);
    EXPECT_EQ(out.Copied, 0) << LastRun().join(u'\n').toStdString();
    EXPECT_EQ(out.Deleted, 0);

    out = Delete();
    EXPECT_EQ(out.Deleted, 4) << LastRun().join(u'\n').toStdString();
    EXPECT_EQ(Tree(remote), QStringList());
    EXPECT_TRUE(LastRun().contains(QStringLiteral("      Directory deleted: sub")));
}

std::string ServerName(const ::testing::TestParamInfo<TServerKind>& info) {
    static const char* const names[] = {"pyftpdlib", "proftpd", "proftpdTls12", "proxy"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Servers, TransferFtp,
                         ::testing::Values(skPyftpdlib, skProftpd, skProftpdTls12, skProxy),
                         ServerName);

class TransferFtpFaults : public TransferFtp {};

TEST_P(TransferFtpFaults, ServerKilledMidRun) {
    project.Connections = 1; // the files go in order, so the count is known
    for (int i = 0; i < 20; ++i)
        Put(site, QStringLiteral("f%1.html").arg(i, 2, 10, QLatin1Char('0')), "page");
    reporter.OnStatus = [this](const QString& text) {
        if (text == QLatin1String("f10.html")) server.Stop();
    };
    const TTransferOutcome out = RunAll();
    EXPECT_EQ(out.Deleted, -1);
    EXPECT_EQ(out.Copied, 10);
    EXPECT_TRUE(out.LastResult == frNoConnection || out.LastResult == frConnectionLost)
        << out.LastResult;
    const QStringList run = LastRun();
    EXPECT_EQ(run.filter(QStringLiteral("File copied: ")).size(), 10);
    EXPECT_TRUE(run.contains(QStringLiteral("        *** Error copying: f10.html")));
    EXPECT_TRUE(run.filter(QStringLiteral("File copied: f10.html")).isEmpty());
    EXPECT_FALSE(run.filter(QStringLiteral("Reported error: ")).isEmpty());
    EXPECT_EQ(run.last(), "    Error on file transfer!");
    EXPECT_EQ(Tree(remote).size(), 10);
}

TEST_P(TransferFtpFaults, StoppedUploadLeavesNothingTheNextRunWouldSkip) {
    project.Connections = 1; // a.html before big.png (several: StopReachesEveryConnection)
    const QByteArray big(8 * 1024 * 1024, 'b');
    Put(site, QStringLiteral("big.png"), big);
    Put(site, QStringLiteral("a.html"), "a");
    reporter.OnProgress = [this, &big](int64_t total, int64_t done) {
        // What the status window's Cancel does, from inside the upload.
        if (total == big.size() && done > 0 && client && !stop) {
            stop = true;
            client->AbortTransfer();
        }
    };
    TTransferOutcome out = RunAll();
    EXPECT_TRUE(out.Stopped);
    EXPECT_EQ(out.Copied, 1); // a.html went before
    EXPECT_NE(out.Deleted, -1);
    EXPECT_FALSE(QFileInfo::exists(remote + QStringLiteral("/big.png")));

    reporter.OnProgress = nullptr;
    stop = false;
    out = RunAll();
    EXPECT_FALSE(out.Stopped);
    EXPECT_EQ(out.Copied, 1);
    EXPECT_EQ(QFileInfo(remote + QStringLiteral("/big.png")).size(), big.size());
    EXPECT_EQ(TimeOf(remote + QStringLiteral("/big.png")), T0());
}

TEST_P(TransferFtpFaults, UploadCutEveryTimeLeavesNoPartialFile) {
    // A server that drops every upload after 300 KB (and survives).
    server.Stop();
    TPyOptions options;
    options.CutStor = 300 * 1024;
    ASSERT_TRUE(StartPyFtpd(server, ports, ports.Control(), home, options));
    Put(remote, QStringLiteral("big.png"), "the old copy", -100);
    Put(site, QStringLiteral("big.png"), QByteArray(2 * 1024 * 1024, 'b'));
    const TTransferOutcome out = RunAll();
    EXPECT_EQ(out.Deleted, -1);
    EXPECT_EQ(out.LastResult, frConnectionLost);
    const QStringList run = LastRun();
    EXPECT_TRUE(run.contains(QStringLiteral("        *** Error copying: big.png")));
    EXPECT_TRUE(run.contains(QStringLiteral("          Incomplete file deleted: big.png")));
    // No cut copy with a fresh time is left to pass for current.
    EXPECT_FALSE(QFileInfo::exists(remote + QStringLiteral("/big.png")));
}

INSTANTIATE_TEST_SUITE_P(Servers, TransferFtpFaults, ::testing::Values(skPyftpdlib),
                         [](const auto&) { return std::string("pyftpdlib"); });

// Several files of a folder go at once, each over a connection of its own.
class TransferFtpParallel : public TransferFtp {
protected:
    void SetUp() override {
        TransferFtp::SetUp();
        project.Connections = 4;
    }
    bool RestartServer(TPyOptions options) {
        server.Stop();
        options.StorLog = work + QStringLiteral("/stor.log");
        options.ListLog = work + QStringLiteral("/list.log");
        return StartPyFtpd(server, ports, ports.Control(), home, options);
    }
    int ConnectionsThatUploaded() {
        return QuillTest::ReadFile(work + QStringLiteral("/stor.log")).trimmed().toInt();
    }
    int ConnectionsThatListed() {
        return QuillTest::ReadFile(work + QStringLiteral("/list.log")).trimmed().toInt();
    }
};

TEST_P(TransferFtpParallel, PublishesTheSameTreeWithTimesOverSeveralConnections) {
    ASSERT_TRUE(RestartServer({}));
    QStringList expected;
    for (int i = 0; i < 8; ++i) {
        const QString name = QStringLiteral("big%1.png").arg(i);
        Put(site, name, QByteArray(256 * 1024, static_cast<char>('a' + i)));
        expected << name;
    }
    for (const char* folder : {"a", "b", "b/c"})
        for (int i = 0; i < 10; ++i) {
            const QString name = QStringLiteral("%1/p%2.html").arg(QLatin1String(folder)).arg(i);
            Put(site, name, name.toUtf8());
            expected << name;
        }
    expected.sort();

    TTransferOutcome out = RunAll();
    EXPECT_EQ(out.Copied, 38);
    EXPECT_EQ(out.Deleted, 0);
    EXPECT_EQ(Tree(remote), expected);
    for (const QString& f : expected) {
        EXPECT_EQ(QuillTest::ReadFile(remote + u'/' + f), QuillTest::ReadFile(site + u'/' + f))
            << f.toStdString();
        EXPECT_EQ(TimeOf(remote + u'/' + f), T0()) << f.toStdString();
    }
    // Each connection takes a file before it logs in, so all of them send.
    const int connections = ConnectionsThatUploaded();
    EXPECT_GE(connections, 2);
    EXPECT_LE(connections, 4);
    QStringList run = LastRun();
    for (const QString& f : expected)
        EXPECT_EQ(run.filter(QStringLiteral("File copied: ") + QFileInfo(f).fileName() +
                             QStringLiteral(" - "))
                      .size(),
                  f.startsWith(QLatin1String("big")) ? 1 : 3)
            << f.toStdString(); // p0.html .. p9.html are in three folders
    EXPECT_EQ(run.last(), "    38 file(s) copied");
    int handled = 0;
    for (const QString& call : reporter.Calls)
        if (call.startsWith(QLatin1String("handled:")) && call.endsWith(QLatin1String("|sent")))
            ++handled;
    EXPECT_EQ(handled, 38);

    out = RunAll();
    EXPECT_EQ(out.Copied, 0);
    EXPECT_EQ(LastRun().last(), "    Nothing to do!");
}

TEST_P(TransferFtpParallel, ListingsReadAheadDecideAsTheMainConnectionsWould) {
    project.CaseMode = tcLower; // the folders' names on the server are not the local ones
    QStringList expected;
    for (const char* folder : {"A", "B", "C", "D", "D/E"})
        for (int i = 0; i < 3; ++i) {
            const QString name = QStringLiteral("%1/p%2.html").arg(QLatin1String(folder)).arg(i);
            Put(site, name, name.toUtf8());
            expected << name.toLower();
        }
    expected.sort();
    ASSERT_TRUE(RestartServer({}));
    TTransferOutcome out = RunAll();
    ASSERT_EQ(out.Copied, 15);
    ASSERT_EQ(Tree(remote), expected);

    // Nothing changed: the listings come from the other connections too.
    ASSERT_TRUE(RestartServer({}));
    out = RunAll();
    EXPECT_EQ(out.Copied, 0);
    EXPECT_EQ(LastRun().last(), "    Nothing to do!");
    EXPECT_GE(ConnectionsThatListed(), 2);

    // What each listing says decides: a newer local file, a file gone on
    // the server, a folder the server does not have, and the rest alone.
    SetTime(site + QStringLiteral("/B/p1.html"), 60);
    QFile::remove(remote + QStringLiteral("/d/e/p2.html"));
    Put(site, QStringLiteral("F/new.html"), "new");
    SetTime(remote + QStringLiteral("/c/p0.html"), 3600); // newer there: left
    ASSERT_TRUE(RestartServer({}));
    out = RunAll();
    EXPECT_EQ(out.Copied, 3);
    QStringList copied = LastRun().filter(QStringLiteral("File copied: "));
    for (QString& line : copied)
        line = line.trimmed().section(u' ', 2, 2);
    copied.sort();
    EXPECT_EQ(copied, (QStringList{"new.html", "p1.html", "p2.html"}));
    EXPECT_EQ(TimeOf(remote + QStringLiteral("/b/p1.html")), T0().addSecs(60));
    EXPECT_EQ(QuillTest::ReadFile(remote + QStringLiteral("/f/new.html")), "new");
    EXPECT_EQ(QuillTest::ReadFile(remote + QStringLiteral("/d/e/p2.html")), "D/E/p2.html");
    EXPECT_EQ(TimeOf(remote + QStringLiteral("/c/p0.html")), T0().addSecs(3600));
    EXPECT_GE(ConnectionsThatListed(), 2);

    out = RunAll();
    EXPECT_EQ(out.Copied, 0);
    EXPECT_EQ(LastRun().last(), "    Nothing to do!");
}

TEST_P(TransferFtpParallel, StopReachesEveryConnectionAndLeavesNoCutFile) {
    const QByteArray big(8 * 1024 * 1024, 'b');
    for (int i = 0; i < 6; ++i)
        Put(site, QStringLiteral("big%1.png").arg(i), big);
    reporter.OnProgress = [this](int64_t, int64_t done) {
        // What the status window's Cancel does, while the files are under way.
        if (done > 0 && running && !stop) {
            stop = true;
            running->AbortTransfers();
        }
    };
    TTransferOutcome out = RunAll();
    EXPECT_TRUE(out.Stopped);
    // Whatever was cut is gone; what is there is whole and dated.
    for (const QString& f : Tree(remote)) {
        EXPECT_EQ(QFileInfo(remote + u'/' + f).size(), big.size()) << f.toStdString();
        EXPECT_EQ(TimeOf(remote + u'/' + f), T0()) << f.toStdString();
    }
    EXPECT_LT(Tree(remote).size(), 6);

    reporter.OnProgress = nullptr;
    stop = false;
    out = RunAll();
    EXPECT_FALSE(out.Stopped);
    EXPECT_EQ(Tree(remote).size(), 6);
    for (const QString& f : Tree(remote)) {
        EXPECT_EQ(QFileInfo(remote + u'/' + f).size(), big.size()) << f.toStdString();
        EXPECT_EQ(TimeOf(remote + u'/' + f), T0()) << f.toStdString();
    }
}

TEST_P(TransferFtpParallel, CutUploadsAreCleanedUpAndLoggedFilePerFile) {
    // Every upload is dropped after 300 KB, on every connection.
    TPyOptions options;
    options.CutStor = 300 * 1024;
    ASSERT_TRUE(RestartServer(options));
    for (int i = 0; i < 4; ++i) {
        Put(remote, QStringLiteral("big%1.png").arg(i), "the old copy", -100);
        Put(site, QStringLiteral("big%1.png").arg(i), QByteArray(2 * 1024 * 1024, 'b'));
    }
    const TTransferOutcome out = RunAll();
    EXPECT_EQ(out.Deleted, -1);
    EXPECT_EQ(out.LastResult, frConnectionLost);
    EXPECT_EQ(out.Copied, 0);
    for (const QString& f : Tree(remote))
        EXPECT_EQ(QuillTest::ReadFile(remote + u'/' + f), "the old copy") << f.toStdString();
    const QStringList run = LastRun();
    int failed = 0;
    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("big%1.png").arg(i);
        const int error = run.indexOf(QStringLiteral("        *** Error copying: ") + name);
        if (error < 0) continue; // not started after the first failure
        ++failed;
        const int deleted =
            run.indexOf(QStringLiteral("          Incomplete file deleted: ") + name);
        ASSERT_GT(deleted, error) << name.toStdString();
        // Nothing of another file comes between a file's lines.
        for (int k = error + 1; k < deleted; ++k)
            EXPECT_FALSE(run[k].contains(QLatin1String("big")) && !run[k].contains(name))
                << run[k].toStdString();
    }
    EXPECT_GE(failed, 1);
    EXPECT_EQ(run.last(), "    Error on file transfer!");
}

TEST_P(TransferFtpParallel, FilesLeftWhenTheOtherConnectionsEndAreSentByTheMainOne) {
    // The walk leaves a folder while its last files wait for the other
    // connections; here those connections end after two files each and no
    // new one is let in, so what they left is the main connection's, in
    // folders it has already left. Every file arrives with its time, and
    // every log line stands under its own folder.
    TPyOptions options;
    options.ExtraSessionsEnd = 2;
    ASSERT_TRUE(RestartServer(options));
    QStringList expected;
    for (int f = 0; f < 6; ++f)
        for (int i = 0; i < 6; ++i) {
            const QString name = QStringLiteral("d%1/f%1-%2.html").arg(f).arg(i);
            Put(site, name, name.toUtf8());
            expected << name;
        }
    expected.sort();
    const TTransferOutcome out = RunAll();
    EXPECT_EQ(out.Copied, 36);
    EXPECT_NE(out.Deleted, -1);
    EXPECT_EQ(Tree(remote), expected);
    for (const QString& f : expected) {
        EXPECT_EQ(QuillTest::ReadFile(remote + u'/' + f), f.toUtf8()) << f.toStdString();
        EXPECT_EQ(TimeOf(remote + u'/' + f), T0()) << f.toStdString();
    }
    const QStringList run = LastRun();
    QString folder;
    int copied = 0;
    for (const QString& line : run) {
        const QString text = line.trimmed();
        if (text.startsWith(QLatin1String("Directory: ")))
            folder = text.mid(11);
        else if (text == QLatin1String("Root directory"))
            folder.clear();
        else if (text.startsWith(QLatin1String("File copied: "))) {
            ++copied;
            const QString name = text.mid(13).section(u' ', 0, 0);
            EXPECT_TRUE(name.startsWith(u'f' + folder.mid(1) + u'-') && folder.size() == 2)
                << name.toStdString() << " under " << folder.toStdString();
        }
    }
    EXPECT_EQ(copied, 36) << run.join(u'\n').toStdString();
    EXPECT_EQ(run.last(), "    36 file(s) copied");
}

INSTANTIATE_TEST_SUITE_P(Servers, TransferFtpParallel, ::testing::Values(skPyftpdlib),
                         [](const auto&) { return std::string("pyftpdlib"); });

TEST(TransferFtpRules, DeletingWithoutRemoteFolderIsRefused) {
    TProjectInfo project;
    project.ProjPath = QuillTest::MakeDir(QStringLiteral("site")) + u'/';
    project.TransferMode = tmFtp;
    project.Host = QStringLiteral("127.0.0.1");
    TTransferLog log;
    TRecorder reporter;
    std::atomic<bool> stop{false};
    for (const QString& path :
         {QString(), QStringLiteral("/"), QStringLiteral("."), QStringLiteral(" ")}) {
        project.RemotePath = path;
        TExtFtp ftp;
        SetUpFtpClient(ftp, project);
        TTransferEngine engine(project, log, reporter, stop);
        engine.Ftp = &ftp;
        const TTransferOutcome out = engine.DeleteRemote();
        EXPECT_FALSE(out.ErrorMessage.isEmpty()) << path.toStdString();
        EXPECT_FALSE(out.WindowShown);
        EXPECT_FALSE(ftp.Connected());
    }
}

} // namespace
