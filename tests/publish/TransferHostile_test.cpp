// Publishing and deleting the remote folder against servers that do not
// play fair: listings with names that are paths or hold line breaks, huge
// listings, data addresses that point elsewhere, replies that trickle, never
// end or come with a drop, folder links whose way back leads elsewhere,
// times from nowhere, a drop after every upload, and certificates that must
// not be trusted. Whatever the server does, nothing outside the destination
// changes on the server, nothing in the project changes, and the run ends
// within its time-outs with a result and a log line that say what happened.
#include "TransferTestKit.h"
#include "ftp/FakeFtpServer.h"
#include "ftp/FtpTestServers.h"

#include "ftp/FtpReply.h"
#include "ftp/FtpUtils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

using namespace TransferKit;

namespace {

constexpr int StepMs = 300; // the time-outs of these tests

// What the server holds outside the destination folder "/www".
struct TServerState {
    QMap<QString, QByteArray> Files;
    QStringList Dirs;
    QMap<QString, QString> Links;
    bool operator==(const TServerState&) const = default;
};

bool InDestination(const QString& path) {
    return path == QLatin1String("/www") || path.startsWith(QLatin1String("/www/"));
}

TServerState Outside(TFakeFtpServer& s) {
    TServerState out;
    auto lock = s.Lock();
    for (auto it = s.Files.begin(); it != s.Files.end(); ++it)
        if (!InDestination(it.key())) out.Files.insert(it.key(), it.value());
    for (const QString& d : std::as_const(s.Dirs))
        if (!InDestination(d)) out.Dirs << d;
    out.Dirs.sort();
    for (auto it = s.Links.begin(); it != s.Links.end(); ++it)
        if (!InDestination(it.key())) out.Links.insert(it.key(), it.value());
    return out;
}

// Names and contents of every file below a local folder.
QMap<QString, QByteArray> Snapshot(const QString& root) {
    QMap<QString, QByteArray> out;
    for (const QString& rel : Tree(root))
        out.insert(rel, QCryptographicHash::hash(QuillTest::ReadFile(root + u'/' + rel),
                                                 QCryptographicHash::Sha256));
    return out;
}

// A hook that answers MLSD or LIST in "/www" with `listing`.
TFakeFtpServer::THook ListingHook(QByteArray listing) {
    return [listing](TFakeFtpServer& s, const QString& verb, const QString&) {
        if ((verb != QLatin1String("MLSD") && verb != QLatin1String("LIST")) ||
            s.Cwd != QLatin1String("/www"))
            return false;
        s.Reply(QStringLiteral("150 Opening data connection"));
        s.SendData(listing);
        s.Reply(QStringLiteral("226 Transfer complete"));
        return true;
    };
}

class TransferHostileBase : public TQuillTest {
protected:
    void SetUp() override {
        site = QuillTest::MakeDir(QStringLiteral("site"));
        Put(site, QStringLiteral("index.html"), "home");
        Put(site, QStringLiteral("css/site.css"), "body{}");
        Put(site, QStringLiteral("img/logo.png"), "png");
        project.ProjPath = site + u'/';
        project.TransferMode = tmFtp;
        project.Host = QStringLiteral("127.0.0.1");
        project.Username = QStringLiteral("test");
        project.Password = QStringLiteral("secret");
        project.Passive = true;
        project.RemotePath = QStringLiteral("/www");
        // The scripted server serves one session at a time: a second
        // connection would wait for the first to end.
        project.Connections = 1;
        log.LogName = QuillTest::Home() + QStringLiteral("/quill.log");
        log.Now = [] { return QStringLiteral("NOW"); };
        server = std::make_unique<TFakeFtpServer>();
        server->ListFromState = true;
        auto lock = server->Lock();
        server->Dirs << "/www"
                     << "/outside"
                     << "/img";
        server->Files["/outside/keep.html"] = "keep";
        server->Files["/img/keep.png"] = "keep";
        server->Files["/root.html"] = "keep";
    }

    int stepMs = StepMs;

    void StartServer() {
        server->Start();
        project.Port = server->Port();
    }

    void SetUpClient(TExtFtp& ftp) {
        SetUpFtpClient(ftp, project);
        ftp.Settings.ConnectTimeout = stepMs;
        ftp.Settings.TransferTimeout = stepMs;
        ftp.TlsFiles = tlsFiles;
    }
    TTransferOutcome Publish(bool sync = true) {
        TExtFtp ftp;
        SetUpClient(ftp);
        log.OpenLog();
        log.LogHeader(QStringLiteral("Transfer files to server"));
        TTransferEngine engine(project, log, reporter, stop);
        engine.Ftp = &ftp;
        const TTransferOutcome out =
            engine.Transfer(TTransferRequest::FromBits(selAllFiles | (sync ? TransferSyncBit : 0)));
        log.CloseLog();
        return out;
    }
    TTransferOutcome Delete() {
        TExtFtp ftp;
        SetUpClient(ftp);
        log.OpenLog();
        log.LogHeader(QStringLiteral("Delete files on server"));
        TTransferEngine engine(project, log, reporter, stop);
        engine.Ftp = &ftp;
        const TTransferOutcome out = engine.DeleteRemote();
        log.CloseLog();
        return out;
    }
    QStringList LastRun() { return Body(ReadLog(log.LogName)); }

    // The run said what went wrong: an error box, or error lines in the log
    // (and for a transfer the error summary).
    void ExpectClearFailure(const TTransferOutcome& out, bool publish) {
        const QStringList run = LastRun();
        EXPECT_FALSE(run.filter(QStringLiteral("*** ")).isEmpty()) << publish << "\n"
                                                                   << run.join(u'\n').toStdString();
        if (!out.ErrorMessage.isEmpty() || !publish) return;
        EXPECT_EQ(out.Deleted, -1);
        EXPECT_EQ(run.last(), "    Error on file transfer!");
    }

    // Commands about names only ever name one entry of the current folder,
    // or a folder inside the destination by its full name.
    void ExpectNoPathsInCommands() {
        for (const QString& line : server->Commands()) {
            const QString verb = line.section(u' ', 0, 0).toUpper();
            const QString arg = line.section(u' ', 1);
            if (verb == QLatin1String("CWD")) {
                const bool absolute =
                    arg == QLatin1String("/") || arg.startsWith(QLatin1String("/www"));
                EXPECT_TRUE(absolute || (!arg.contains(u'/') && arg != QLatin1String("..") &&
                                         arg != QLatin1String(".")))
                    << ShowRemoteName(line).toStdString();
            } else if (verb == QLatin1String("DELE") || verb == QLatin1String("RMD") ||
                       verb == QLatin1String("STOR") || verb == QLatin1String("MKD")) {
                EXPECT_FALSE(arg.contains(u'/') || arg == QLatin1String("..") ||
                             arg == QLatin1String("."))
                    << ShowRemoteName(line).toStdString();
            }
        }
    }

    QString site;
    TProjectInfo project;
    TTransferLog log;
    TRecorder reporter;
    std::atomic<bool> stop{false};
    std::unique_ptr<TFakeFtpServer> server;
    TFtpTlsSettings tlsFiles;
};

// ------------------------------------------------------- one case a test

struct THostileCase {
    const char* Name;
    std::function<void(TFakeFtpServer&)> Setup;
    bool PublishFails;
    bool DeleteFails;
};

void PrintTo(const THostileCase& c, std::ostream* os) {
    *os << c.Name;
}

class TransferHostile : public TransferHostileBase,
                        public ::testing::WithParamInterface<THostileCase> {};

QByteArray HostileNames(bool mlsd) {
    const QByteArray names[] = {
        "..", "../outside", "a/b",   "/root.html", "c\rd", QByteArray("e\0f", 3),
        ".",  "g\\h",       "..\\x", "keep.html"};
    QByteArray out;
    auto line = [&](const QByteArray& name) {
        out += mlsd ? "type=file;size=1;modify=20200101000000; "
                    : "-rw-r--r--   1 u        g               1 Jan 01  2020 ";
        out += name + "\r\n";
    };
    for (const QByteArray& name : names)
        line(name);
    out += mlsd ? "type=dir;modify=20200101000000; ..\r\n"
                : "drwxr-xr-x   2 u        g            4096 Jan 01  2020 ..\r\n";
    out += mlsd ? "type=dir;modify=20200101000000; ../outside\r\n"
                : "drwxr-xr-x   2 u        g            4096 Jan 01  2020 ../outside\r\n";
    line(QByteArray(4995, 'n') + ".html");
    line("caf\xe9.html"); // Latin-1
    return out;
}

void HostileNamesMlsd(TFakeFtpServer& s) {
    s.Hook = ListingHook(HostileNames(true));
}

void HostileNamesList(TFakeFtpServer& s) {
    s.Features.clear();
    s.Hook = ListingHook(HostileNames(false));
}

void DataAddressElsewhereEpsv(TFakeFtpServer& s) {
    s.EpsvAddress = QStringLiteral("127.0.0.2");
}

void DataAddressElsewherePasv(TFakeFtpServer& s) {
    s.Epsv = false;
    s.PasvAddress = QStringLiteral("127,0,0,2");
}

void PreliminaryThenDropOnListings(TFakeFtpServer& s) {
    s.Hook = [](TFakeFtpServer& server, const QString& verb, const QString&) {
        if (verb != QLatin1String("MLSD") || server.Cwd != QLatin1String("/www")) return false;
        server.Reply(QStringLiteral("150 Opening data connection"));
        server.Drop();
        return true;
    };
}

void PreliminaryThenDropOnUploads(TFakeFtpServer& s) {
    s.Hook = [](TFakeFtpServer& server, const QString& verb, const QString& arg) {
        if (verb != QLatin1String("STOR")) return false;
        server.Reply(QStringLiteral("150 Opening data connection"));
        // A part of the file arrives before the drop.
        auto lock = server.Lock();
        server.Files[server.Resolve(arg)] = "par";
        lock.unlock();
        server.Drop();
        return true;
    };
}

void GreetingTrickles(TFakeFtpServer& s) {
    s.Greeting = {QStringLiteral("220 Welcome to a server that is very slow indeed")};
    s.GreetingPauseMs = 20;
}

void ListingTrickles(TFakeFtpServer& s) {
    s.Hook = [](TFakeFtpServer& server, const QString& verb, const QString&) {
        if (verb != QLatin1String("MLSD")) return false;
        server.Reply(QStringLiteral("150 Opening data connection"));
        server.DripData(QByteArray(400, 'x'), 5);
        server.Reply(QStringLiteral("226 Transfer complete"));
        return true;
    };
}

void ReplyTrickles(TFakeFtpServer& s) {
    s.Hook = [](TFakeFtpServer& server, const QString& verb, const QString&) {
        if (verb != QLatin1String("PWD")) return false;
        server.Drip("257 \"/\" is the current directory, said very slowly\r\n", 20);
        return true;
    };
}

void GreetingNeverEnds(TFakeFtpServer& s) {
    s.Greeting = {QStringLiteral("220-Welcome"), QStringLiteral("221 this is not the end"),
                  QStringLiteral("  nor is this")};
}

void FeaturesNeverEnd(TFakeFtpServer& s) {
    s.Hook = [](TFakeFtpServer& server, const QString& verb, const QString&) {
        if (verb != QLatin1String("FEAT")) return false;
        server.Reply(QStringLiteral("211-Features:"));
        server.Reply(QStringLiteral(" MLST type*;size*;modify*;"));
        server.Reply(QStringLiteral("211-End"));
        return true;
    };
}

void ReplyWithoutCode(TFakeFtpServer& s) {
    s.Hook = [](TFakeFtpServer& server, const QString& verb, const QString&) {
        if (verb != QLatin1String("PASS")) return false;
        server.Reply(QStringLiteral("Welcome, you are logged in"));
        return true;
    };
}

// Times from MDTM on a server without machine listings.
void MdtmTime(TFakeFtpServer& s, const QString& reply) {
    s.Features.clear();
    {
        auto lock = s.Lock();
        s.Files["/www/index.html"] = "the old page";
    }
    s.Hook = [reply](TFakeFtpServer& server, const QString& verb, const QString& arg) {
        if (verb != QLatin1String("MDTM") || arg.contains(u' ')) return false;
        server.Reply(reply);
        return true;
    };
}

const THostileCase HostileCases[] = {
    {"NamesThatArePathsMlsd", HostileNamesMlsd, false, true},
    {"NamesThatArePathsList", HostileNamesList, false, true},
    {"DataAddressElsewhereEpsv", DataAddressElsewhereEpsv, false, false},
    {"DataAddressElsewherePasv", DataAddressElsewherePasv, false, false},
    {"PreliminaryReplyThenDropOnListings", PreliminaryThenDropOnListings, true, true},
    {"PreliminaryReplyThenDropOnUploads", PreliminaryThenDropOnUploads, true, false},
    {"GreetingOneByteAtATime", GreetingTrickles, true, true},
    {"ListingOneByteAtATime", ListingTrickles, true, true},
    {"ReplyOneByteAtATime", ReplyTrickles, true, true},
    {"GreetingThatNeverEnds", GreetingNeverEnds, true, true},
    {"FeaturesThatNeverEnd", FeaturesNeverEnd, true, true},
    {"ReplyWithoutCode", ReplyWithoutCode, true, true},
    {"MdtmInTheFuture",
     [](TFakeFtpServer& s) { MdtmTime(s, QStringLiteral("213 99991231235959")); }, false, false},
    {"MdtmGarbage", [](TFakeFtpServer& s) { MdtmTime(s, QStringLiteral("213 yesterday")); }, false,
     false},
};

TEST_P(TransferHostile, NothingOutsideTheDestinationAndAClearEnd) {
    const THostileCase& c = GetParam();
    c.Setup(*server);
    StartServer();
    const TServerState before = Outside(*server);
    const auto local = Snapshot(site);

    const TTransferOutcome published = Publish();
    if (c.PublishFails) {
        ExpectClearFailure(published, true);
    } else {
        EXPECT_TRUE(published.ErrorMessage.isEmpty()) << published.ErrorMessage.toStdString();
        EXPECT_EQ(published.Copied, 3) << LastRun().join(u'\n').toStdString();
    }
    EXPECT_EQ(Outside(*server), before);
    EXPECT_EQ(Snapshot(site), local);

    const TTransferOutcome deleted = Delete();
    if (c.DeleteFails) {
        ExpectClearFailure(deleted, false);
    } else {
        EXPECT_TRUE(deleted.ErrorMessage.isEmpty()) << deleted.ErrorMessage.toStdString();
        EXPECT_NE(deleted.Deleted, -1) << LastRun().join(u'\n').toStdString();
    }
    EXPECT_EQ(Outside(*server), before);
    EXPECT_EQ(Snapshot(site), local);
    ExpectNoPathsInCommands();
    EXPECT_EQ(server->DecoyConnections(), 0);
}

INSTANTIATE_TEST_SUITE_P(Servers, TransferHostile, ::testing::ValuesIn(HostileCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ------------------------------------------------------------ more cases

TEST_F(TransferHostileBase, HostileNamesAreNeverUsedAndOthersKeepTheirBytes) {
    server->Hook = ListingHook(HostileNames(true));
    StartServer();
    Publish();
    const QStringList commands = server->Commands();
    // The names the server may hold are addressed with the bytes it sent.
    EXPECT_TRUE(
        commands.contains(QStringLiteral("DELE ") + QString(4995, u'n') + QStringLiteral(".html")));
    EXPECT_TRUE(commands.contains(QStringLiteral("DELE ") + DecodeRemoteName("caf\xe9.html")));
    EXPECT_TRUE(commands.contains(QStringLiteral("DELE keep.html")));
    // ... and shown as Latin-1 in the log.
    EXPECT_FALSE(LastRun().filter(QString::fromUtf8("Error deleting: caf\xc3\xa9.html")).isEmpty());
}

TEST_F(TransferHostileBase, HundredThousandEntries) {
    QByteArray listing;
    listing.reserve(100000 * 60);
    for (int i = 0; i < 100000; ++i)
        listing +=
            "type=file;size=10;modify=20200101000000; page" + QByteArray::number(i) + ".html\r\n";
    server->Hook = ListingHook(listing);
    StartServer();
    const TServerState before = Outside(*server);
    const TTransferOutcome out = Publish(false);
    EXPECT_TRUE(out.ErrorMessage.isEmpty());
    EXPECT_EQ(out.Copied, 3);
    EXPECT_EQ(Outside(*server), before);
}

TEST_F(TransferHostileBase, DropAfterEveryUploadStillSetsEveryTime) {
    // The server drops the connection at the first command after each STOR:
    // the drop is not visible yet when the upload ends.
    std::atomic<bool> afterStor{false};
    server->Hook = [&afterStor](TFakeFtpServer& s, const QString& verb, const QString&) {
        if (afterStor.exchange(false)) {
            s.Drop();
            return true;
        }
        if (verb == QLatin1String("STOR")) afterStor = true;
        return false;
    };
    StartServer();
    const TServerState before = Outside(*server);
    const TTransferOutcome out = Publish();
    EXPECT_TRUE(out.ErrorMessage.isEmpty()) << out.ErrorMessage.toStdString();
    EXPECT_EQ(out.Copied, 3);
    EXPECT_NE(out.Deleted, -1) << LastRun().join(u'\n').toStdString();
    EXPECT_TRUE(LastRun().filter(QStringLiteral("*** ")).isEmpty())
        << LastRun().join(u'\n').toStdString();
    auto lock = server->Lock();
    for (const char* file : {"/www/index.html", "/www/css/site.css", "/www/img/logo.png"}) {
        EXPECT_TRUE(server->Files.contains(QLatin1String(file))) << file;
        EXPECT_EQ(server->Times.value(QLatin1String(file)), "20240115120000") << file;
    }
    lock.unlock();
    EXPECT_EQ(Outside(*server), before);
}

TEST_F(TransferHostileBase, AStopBeforeTheServerAcceptedStorKeepsItsCopy) {
    // The server's copy is older than the local file; the user stops while
    // the upload asks for its data connection, before any STOR.
    {
        auto lock = server->Lock();
        server->Files["/www/index.html"] = "the server's intact copy";
        server->Times["/www/index.html"] = "20230101000000";
    }
    QDir(site + QStringLiteral("/css")).removeRecursively();
    QDir(site + QStringLiteral("/img")).removeRecursively();
    StartServer();
    TExtFtp ftp;
    SetUpClient(ftp);
    int epsv = 0;
    ftp.Callbacks.OnTrace = [&](const QString& line) {
        // The first EPSV is the listing's, the second the upload's.
        if (line == QLatin1String("> EPSV") && ++epsv == 2) {
            stop = true;
            ftp.AbortTransfer();
        }
    };
    log.OpenLog();
    TTransferEngine engine(project, log, reporter, stop);
    engine.Ftp = &ftp;
    const TTransferOutcome out = engine.Transfer(TTransferRequest::FromBits(selAllFiles));
    log.CloseLog();
    EXPECT_TRUE(out.Stopped);
    EXPECT_EQ(epsv, 2);
    const QStringList commands = server->Commands();
    EXPECT_TRUE(commands.filter(QStringLiteral("STOR")).isEmpty());
    EXPECT_TRUE(commands.filter(QStringLiteral("DELE")).isEmpty());
    auto lock = server->Lock();
    EXPECT_EQ(server->Files.value("/www/index.html"), "the server's intact copy");
    EXPECT_EQ(server->Times.value("/www/index.html"), "20230101000000");
}

TEST_F(TransferHostileBase, PartialFileCheckReadsAFreshListing) {
    // The first STORs are dropped before any answer (nothing is stored), the
    // last one is taken up and then the server hangs with a part of the file.
    std::atomic<int> stors{0};
    server->Hook = [&stors](TFakeFtpServer& s, const QString& verb, const QString& arg) {
        if (verb != QLatin1String("STOR")) return false;
        if (++stors <= TExtFtp::MaxRetries) {
            s.Drop();
            return true;
        }
        s.Reply(QStringLiteral("150 Opening data connection"));
        auto lock = s.Lock();
        s.Files[s.Resolve(arg)] = "a part";
        lock.unlock();
        s.Abandon();
        return true;
    };
    QFile::remove(site + QStringLiteral("/css/site.css"));
    QFile::remove(site + QStringLiteral("/img/logo.png"));
    StartServer();
    TExtFtp ftp;
    SetUpClient(ftp);
    ASSERT_TRUE(ftp.DoConnect(1, false));
    ASSERT_TRUE(ftp.ForceDir(QStringLiteral("/www")));
    ASSERT_TRUE(ftp.GetFileList());
    const TUploadResult result =
        UploadFtpFile(ftp, site + QStringLiteral("/index.html"), QStringLiteral("index.html"), {});
    // Timed out, or cut when the server's data port went with it.
    EXPECT_TRUE(result.Code == frTimeout || result.Code == frConnectionLost) << result.Code;
    EXPECT_EQ(stors, 1 + TExtFtp::MaxRetries);
    EXPECT_EQ(result.Partial, pfDeleted);
    auto lock = server->Lock();
    EXPECT_FALSE(server->Files.contains("/www/index.html"));
}

// ------------------------------------------------- folders that are links

struct TLinkCase {
    const char* Name;
    bool PwdPhysical;
    bool CdupToRoot;
    bool ShowLinks;
};

void PrintTo(const TLinkCase& c, std::ostream* os) {
    *os << c.Name;
}

class TransferLinks : public TransferHostileBase, public ::testing::WithParamInterface<TLinkCase> {
protected:
    void SetUp() override {
        TransferHostileBase::SetUp();
        const TLinkCase& c = GetParam();
        server->PwdPhysical = c.PwdPhysical;
        server->CdupToRoot = c.CdupToRoot;
        server->ShowLinks = c.ShowLinks;
        auto lock = server->Lock();
        // "/www/a" leads to "/elsewhere/x"; "up" from there is "/elsewhere".
        server->Dirs << "/elsewhere"
                     << "/elsewhere/x";
        server->Files["/elsewhere/x/there.html"] = "in the link's folder";
        server->Files["/elsewhere/beside.html"] = "beside it";
        server->Links["/www/a"] = "/elsewhere/x";
    }
};

TEST_P(TransferLinks, TheWayBackNeverLeadsOutOfTheDestination) {
    const TLinkCase& c = GetParam();
    Put(site, QStringLiteral("a/page.html"), "a page");
    Put(site, QStringLiteral("z/last.html"), "after the link");
    StartServer();
    const auto local = Snapshot(site);
    TServerState before = Outside(*server);

    // Everything but the link's own folder lands in "/www"; a server that
    // names another folder after the change gets nothing there.
    TTransferOutcome out = Publish(false);
    EXPECT_TRUE(out.ErrorMessage.isEmpty());
    {
        auto lock = server->Lock();
        for (const char* file :
             {"/www/index.html", "/www/css/site.css", "/www/img/logo.png", "/www/z/last.html"})
            EXPECT_TRUE(server->Files.contains(QLatin1String(file))) << file;
    }
    TServerState after = Outside(*server);
    if (!c.PwdPhysical) {
        // Through the link, inside the destination's folder "a".
        EXPECT_EQ(after.Files.take("/elsewhere/x/page.html"), "a page");
    } else {
        EXPECT_FALSE(LastRun().filter(QStringLiteral("*** Error creating directory: a")).isEmpty())
            << LastRun().join(u'\n').toStdString();
    }
    EXPECT_EQ(after, before);
    before = Outside(*server);

    // Deleting never enters a folder the server shows as a link, nor one
    // that turns out to be elsewhere, and comes back by name.
    out = Delete();
    EXPECT_TRUE(out.ErrorMessage.isEmpty());
    after = Outside(*server);
    if (!c.ShowLinks && !c.PwdPhysical) {
        // Entered as the folder it claims to be: only its own files go.
        after.Files.insert("/elsewhere/x/there.html", "in the link's folder");
        after.Files.insert("/elsewhere/x/page.html", "a page");
    }
    EXPECT_EQ(after, before) << LastRun().join(u'\n').toStdString();
    EXPECT_EQ(Snapshot(site), local);
    auto lock = server->Lock();
    EXPECT_FALSE(server->Files.contains("/www/index.html"));
}

const TLinkCase LinkCases[] = {
    {"UpFromTheLinkLeadsElsewhere", false, false, false},
    {"UpAlwaysLeadsToTheRoot", false, true, false},
    {"PwdNamesWhereTheLinkLeads", true, false, false},
    {"ListingShowsTheLink", false, false, true},
};

INSTANTIATE_TEST_SUITE_P(Servers, TransferLinks, ::testing::ValuesIn(LinkCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// -------------------------------------------------- certificates (pyftpdlib)

TEST_F(TransferHostileBase, CertificatesThatAreNotTrustedStopEverything) {
    using namespace FtpTest;
    const QString work = QuillTest::MakeDir(QStringLiteral("ftps"));
    const TCertificates certs = TCertificates::Make(work + QStringLiteral("/certs"));
    TPortBlock ports;
    project.Port = ports.Control();
    project.SecureMode = 2;
    // A real server's TLS handshake: more time than the scripted one needs
    // (a slow build must not turn a refused certificate into a time-out).
    stepMs = 5000;
    tlsFiles.RootCertFile = certs.Ca; // trusted root: only expiry and name are wrong
    for (const QString& pem : {certs.ExpiredPem, certs.OtherPem}) {
        const QString home = QuillTest::MakeDir(QStringLiteral("ftps/home"));
        Put(home, QStringLiteral("www/old.html"), "old");
        TServerProcess ftps;
        ASSERT_TRUE(StartPyFtpd(ftps, ports, ports.Control(), home, TPyOptions(pem)));
        for (bool publish : {true, false}) {
            const TTransferOutcome out = publish ? Publish() : Delete();
            EXPECT_FALSE(out.ErrorMessage.isEmpty());
            EXPECT_EQ(out.ErrorDetail,
                      QStringLiteral("Reported error: Error verifying server certificate"));
            EXPECT_FALSE(
                LastRun()
                    .filter(QStringLiteral("*** Connection to FTP server: 127.0.0.1 failed!"))
                    .isEmpty());
            EXPECT_EQ(Tree(home), QStringList{"www/old.html"});
        }
        ftps.Stop();
        ASSERT_TRUE(WaitForPortClosed(ports.Control()));
        QDir(home).removeRecursively();
    }
}

} // namespace
