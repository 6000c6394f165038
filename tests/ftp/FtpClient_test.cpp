// TExtFtp against a scripted server in the test process: logins, name
// mapping, folders, time stamps, retries, aborts and the guards against
// hostile replies.
#include "FakeFtpServer.h"

#include "common/BlockingCall.h"
#include "ftp/FtpUtils.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Local and UTC times must differ for the time tests to mean anything.
const bool ZoneSet = [] {
    ::setenv("TZ", "America/Sao_Paulo", 1);
    ::tzset();
    // The lambda runs once during static initialisation, so every test starts with the zone
    // already applied; the true result only lets SetUp assert that the initialiser really ran.
    return true;
}();

// Each test gets a fresh server and client. The server is configured first, then Start() opens it
// and copies its port into the client, and only then does the client connect, because the port is
// unknown before Start().
class FtpClient : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ZoneSet);
        // If the platform ignored TZ, the offset would be zero, local and UTC times would
        // coincide, and the time-stamp tests would pass without proving anything.
        ASSERT_NE(QDateTime::currentDateTime().offsetFromUtc(), 0);
        ftp.Settings.Host = QStringLiteral("127.0.0.1");
        ftp.Settings.Username = QStringLiteral("test");
        ftp.Settings.Password = QStringLiteral("secret");
        ftp.Settings.Passive = true;
        // Three seconds keeps a broken case from hanging the suite; the tests that probe time-outs
        // lower these values themselves.
        ftp.Settings.TransferTimeout = 3000;
        ftp.Settings.ConnectTimeout = 3000;
        // Trace lines carry "> " for what was sent and "< " for what arrived, as later assertions
        // match them; the log collects the user-facing messages. Both lists are checked by the
        // tests.
        ftp.Callbacks.OnTrace = [this](const QString& line) { trace << line; };
        ftp.Callbacks.OnLog = [this](const QString& line) { log << line; };
    }
    // The server chooses its port only when started, so the client's port can be set only after
    // this call.
    void Start() {
        server.Start();
        ftp.Settings.Port = server.Port();
    }
    // Commands the server received with this verb.
    QStringList Received(const QString& verb) {
        // Matches on the first space-separated word, ignoring case, so "LIST -a" counts as LIST.
        // Whole lines come back in arrival order, across every connection the server has served so
        // far.
        QStringList out;
        for (const QString& c : server.Commands())
            if (c.section(u' ', 0, 0).compare(verb, Qt::CaseInsensitive) == 0) out << c;
        return out;
    }

    // Members are destroyed in reverse order, so the client is torn down before the server it
    // talks to.
    TFakeFtpServer server;
    TExtFtp ftp;
    QStringList trace;
    QStringList log;
};

// Deterministic filler: byte i is 'a' + (i*7 mod 26), e.g. i=0 gives 'a', i=1 gives 'h', i=4 gives
// 28 mod 26 = 2, 'c'. A misplaced or lost byte therefore usually changes what the server stores.
QByteArray Pattern(int size) {
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = static_cast<char>('a' + (i * 7) % 26);
    return data;
}

// An endless source that yields a little at a time, for stopping uploads.
class TSlowSource : public QIODevice {
public:
    // The device opens itself, because an unopened source is refused: a closed QBuffer yields
    // frSourceMissing in UploadResultCodes.
    TSlowSource() { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return false; }

protected:
    // Each read sleeps 2 ms and returns up to 4096 'x' bytes, never 0 or -1, so an upload from it
    // has no end and stops only when aborted; the rate is at most about 2 MB a second.
    qint64 readData(char* data, qint64 maxSize) override {
        QThread::msleep(2);
        const qint64 n = std::min<qint64>(maxSize, 4096);
        std::memset(data, 'x', static_cast<size_t>(n));
        return n;
    }
    // Read-only device: writes are refused with -1.
    qint64 writeData(const char*, qint64) override { return -1; }
};

} // namespace

// The fake server plays the proxy and records each command, and every proxy mode value must
// produce exactly the login sequence listed for it.
TEST_F(FtpClient, ProxyLoginsSendTheirSequences) {
    struct TCase {
        int Mode;
        QStringList Expected;
    };
    // Server port 2121 is not 21, so the host carries ":2121".
    const TCase cases[] = {
        {1, {"USER fw", "PASS fwpw", "USER test@ftp.example.com:2121", "PASS secret"}},
        {2, {"USER fw", "PASS fwpw", "SITE ftp.example.com:2121", "USER test", "PASS secret"}},
        {3, {"USER fw", "PASS fwpw", "OPEN ftp.example.com:2121", "USER test", "PASS secret"}},
        {4, {"USER test@fw@ftp.example.com:2121", "PASS secret@fwpw"}},
        {5, {"USER fw", "PASS fwpw", "USER test", "PASS secret"}},
        {6, {"USER test@ftp.example.com:2121 fw", "PASS secret", "ACCT fwpw"}},
    };
    // A fresh proxy for each case keeps each mode's commands apart in the log.
    for (const TCase& c : cases) {
        TFakeFtpServer proxy;
        // With no features FEAT fails, and with an empty password every PASS succeeds, including
        // combined ones such as "secret@fwpw".
        proxy.Features.clear();
        proxy.Password.clear();
        // Mode 6 logs in through an account: the hook answers every PASS with 332, so the client
        // has to go on with ACCT.
        if (c.Mode == 6)
            proxy.Hook = [](TFakeFtpServer& s, const QString& verb, const QString&) {
                if (verb != QLatin1String("PASS")) return false;
                s.Reply(QStringLiteral("332 Need account for login"));
                return true;
            };
        proxy.Start();
        TExtFtp client;
        client.Settings.Host = QStringLiteral("ftp.example.com");
        client.Settings.Port = 2121;
        client.Settings.Username = QStringLiteral("test");
        client.Settings.Password = QStringLiteral("secret");
        client.Settings.ProxyPar.Server = QStringLiteral("127.0.0.1");
        client.Settings.ProxyPar.Port = proxy.Port();
        client.Settings.ProxyPar.Username = QStringLiteral("fw");
        client.Settings.ProxyPar.Password = QStringLiteral("fwpw");
        client.Settings.ProxyPar.Mode = static_cast<uint8_t>(c.Mode);
        // One attempt only; on failure the message names the mode and the client's report.
        ASSERT_TRUE(client.DoConnect(1, false))
            << c.Mode << " " << client.ErrorReport().toStdString();
        client.Disconnect();
        QStringList login;
        // Only the login part is compared, and it ends at the first FEAT, which the client sends
        // once logged in.
        for (const QString& cmd : proxy.Commands()) {
            if (cmd == QLatin1String("FEAT")) break;
            login << cmd;
        }
        EXPECT_EQ(login, c.Expected) << "mode " << c.Mode;
    }
}

TEST_F(FtpClient, AsksForAMissingPasswordAndNeverTracesIt) {
    Start();
    ftp.Settings.Password.clear();
    int asked = 0;
    // The request carries kind, user name and port, so a prompt can say what it asks for; filling
    // in Password and returning true supplies the answer.
    ftp.Callbacks.OnNeedPassword = [&](TFtpPasswordRequest& r) {
        ++asked;
        EXPECT_EQ(r.Kind, TFtpPasswordRequest::pkServer);
        EXPECT_EQ(r.Username, "test");
        EXPECT_EQ(r.Port, server.Port());
        r.Password = QStringLiteral("secret");
        return true;
    };
    ASSERT_TRUE(ftp.DoConnect(1, false)) << ftp.ErrorReport().toStdString();
    EXPECT_EQ(asked, 1);
    // The trace masks the password as "***", and the real text appears nowhere in it.
    EXPECT_TRUE(trace.contains("> PASS ***"));
    EXPECT_FALSE(trace.join(u'\n').contains("secret"));

    // The answer serves the reconnects too.
    ASSERT_TRUE(ftp.ReConnect(QString(), false, false));
    // The count stays at 1 after ReConnect, so the answer given once is reused.
    EXPECT_EQ(asked, 1);
    ftp.Disconnect();

    // The second client copies the first one's settings, port included, then clears the password
    // and declines the prompt.
    TExtFtp refused;
    refused.Settings = ftp.Settings;
    refused.Settings.Password.clear();
    refused.Callbacks.OnNeedPassword = [](TFtpPasswordRequest&) { return false; };
    // Worked counts: the first client sent USER twice (connect, reconnect) and this one once,
    // three in all, while PASS stays at two. Declining thus stops after USER, with no PASS and no
    // repeat, although three attempts were allowed.
    EXPECT_FALSE(refused.DoConnect(3, false));
    EXPECT_EQ(Received("USER").size(), 3);
    EXPECT_EQ(Received("PASS").size(), 2); // the first client's: connect and reconnect
}

TEST_F(FtpClient, WrongPasswordIsReportedAndNotRepeated) {
    Start();
    ftp.Settings.Password = QStringLiteral("wrong");
    EXPECT_FALSE(ftp.DoConnect(3, false));
    // Three attempts were allowed, yet only one connection was made: a 530 reply ends the login
    // without retrying.
    EXPECT_EQ(server.Connections(), 1);
    // The first read gives "Reported error: ..."; the later read yields a "Last FTP response: ..."
    // text instead, so the report is consumed when read.
    EXPECT_EQ(ftp.ErrorReport(), "Reported error: 530 Login incorrect.");
    EXPECT_TRUE(
        log.contains("Connection to FTP server: 127.0.0.1:" + QString::number(server.Port())));
    EXPECT_TRUE(log.contains("Reported error: 530 Login incorrect."));
    // The report is read once.
    EXPECT_TRUE(ftp.ErrorReport().startsWith("Last FTP response: 530 Login incorrect."));
}

TEST_F(FtpClient, NamesWithLineBreaksNeverReachTheServer) {
    Start();
    server.Files["/index.html"] = "keep";
    ASSERT_TRUE(ftp.DoConnect(1, false));
    // Each of these names would carry a second command if sent raw. The client must refuse them,
    // and the server must receive no DELE, STOR or MKD.
    EXPECT_FALSE(ftp.DeleteFile(QStringLiteral("x\r\nDELE index.html")));
    QByteArray bytes("data");
    QBuffer source(&bytes);
    source.open(QIODevice::ReadOnly);
    EXPECT_EQ(ftp.Flush(source, QStringLiteral("a\nDELE index.html"), false), frRefused);
    EXPECT_FALSE(ftp.ForceDir(QString("sub") + QChar(0) + "dir"));
    EXPECT_TRUE(Received("DELE").isEmpty());
    EXPECT_TRUE(Received("STOR").isEmpty());
    EXPECT_TRUE(Received("MKD").isEmpty());
    ftp.Disconnect();

    // A password is refused the same way, and never shown.
    ftp.Settings.Password = QStringLiteral("pw\r\nDELE index.html");
    // The injected password fails before PASS is sent: the server's only PASS is the first
    // connection's, and the log holds no part of the password.
    EXPECT_FALSE(ftp.DoConnect(1, false));
    const QString report = ftp.ErrorReport();
    EXPECT_EQ(report, "Reported error: Invalid character in the password");
    EXPECT_FALSE(log.join(u'\n').contains(QLatin1String("pw")));
    EXPECT_EQ(Received("PASS").size(), 1);
    // The server thread may still be running, so its state is read under its lock.
    auto lock = server.Lock();
    EXPECT_EQ(server.Files.value("/index.html"), "keep");
}

TEST_F(FtpClient, PassiveDataGoesToTheControlPeerOnly) {
    // The server names another host in PASV and offers no EPSV.
    server.Epsv = false;
    // PASV names a host other than the control peer, and EPSV is off. The listing still arrives,
    // so the data connection went to 127.0.0.1.
    server.PasvAddress = QStringLiteral("10,255,255,1");
    // With no features there is no MLSD, so the client lists with LIST and parses the Unix-style
    // Listing line.
    server.Features.clear(); // LIST instead of MLSD
    server.Listing = "-rw-r--r--   1 test     nogroup       123 Jan  2  2021 page.html\r\n";
    Start();
    ASSERT_TRUE(ftp.DoConnect(1, false));
    ASSERT_TRUE(ftp.GetFileList()) << ftp.ErrorReport().toStdString();
    // The single Unix-style line yields one entry, with its name and size 123.
    ASSERT_EQ(ftp.FList.Count(), 1);
    EXPECT_EQ(ftp.FList[0].FFileName, "page.html");
    EXPECT_EQ(ftp.FList[0].FSize, 123);
    // EPSV was refused once and not asked again.
    EXPECT_EQ(Received("EPSV").size(), 1);
    EXPECT_EQ(Received("PASV").size(), 1);
}

TEST_F(FtpClient, ActiveModeAcceptsOnlyTheServer) {
    server.Intruder = true;
    Start();
    ftp.Settings.Passive = false;
    ASSERT_TRUE(ftp.DoConnect(1, false));
    // 200000 bytes are compared whole on the server, so any data diverted to the other connection
    // would show up twice over: in IntruderBytes and in the stored file.
    const QByteArray data = Pattern(200000);
    QBuffer source;
    source.setData(data);
    source.open(QIODevice::ReadOnly);
    ASSERT_EQ(ftp.Flush(source, QStringLiteral("secret-page.html"), false), frOk)
        << ftp.ErrorReport().toStdString();
    // The foreign connection received nothing, so the client served only the control peer.
    EXPECT_EQ(server.IntruderBytes(), 0);
    EXPECT_EQ(Received("PORT").size(), 1);
    auto lock = server.Lock();
    EXPECT_EQ(server.Files.value("/secret-page.html"), data);
}

TEST_F(FtpClient, ForceDirCreatesMissingLevelsAndClimbsBack) {
    {
        auto lock = server.Lock();
        server.Dirs << "/home"
                    << "/home/test"
                    << "/home/test/web"
                    << "/home/test/web/a";
    }
    // A multi-line greeting with "220-" continuation lines, which the client must read to its last
    // line.
    server.Greeting = {QStringLiteral("220-Welcome"), QStringLiteral("220-to the fake"),
                       QStringLiteral("220 server")};
    // On USER the hook moves the server into /home/test as a login folder, then answers 331 so
    // PASS goes on through the default handling.
    server.Hook = [](TFakeFtpServer& s, const QString& verb, const QString&) {
        if (verb != QLatin1String("USER")) return false;
        s.Cwd = QStringLiteral("/home/test");
        s.Reply(QStringLiteral("331 Password required"));
        return true;
    };
    Start();
    ASSERT_TRUE(ftp.DoConnect(1, false));
    // fDir holds the login folder as reported after login.
    EXPECT_EQ(ftp.fDir, "/home/test");
    ASSERT_TRUE(ftp.ForceDir(QStringLiteral("web"), false));
    EXPECT_EQ(ftp.fCurrentDir, "/home/test/web");

    ASSERT_TRUE(ftp.ForceDir(QStringLiteral("a/b/c")));
    // DCount counts the levels entered below the start, three here whether made or already
    // present; ForceDirUp climbs back exactly that many and resets it to 0.
    EXPECT_EQ(ftp.DCount, 3 - 0); // a existed, b and c were made
    EXPECT_EQ(ftp.fCurrentDir, "/home/test/web/a/b/c");
    EXPECT_EQ(Received("MKD"), QStringList({"MKD b", "MKD c"}));
    ASSERT_TRUE(ftp.ForceDirUp());
    EXPECT_EQ(ftp.fCurrentDir, "/home/test/web");
    EXPECT_EQ(ftp.DCount, 0);

    // Folders carry a trailing delimiter: "sub/" is one level.
    ASSERT_TRUE(ftp.ForceDir(QStringLiteral("sub/")));
    EXPECT_EQ(ftp.DCount, 1);
    ASSERT_TRUE(ftp.ForceDirUp());
    EXPECT_EQ(ftp.fCurrentDir, "/home/test/web");

    // An absolute path below the login folder starts there; nothing to undo.
    ASSERT_TRUE(ftp.ForceDir(QStringLiteral("/home/test/web/x/y")));
    EXPECT_EQ(ftp.DCount, 0);
    EXPECT_EQ(ftp.fCurrentDir, "/home/test/web/x/y");
    EXPECT_TRUE(ftp.ForceDirUp());
    EXPECT_EQ(ftp.fCurrentDir, "/home/test/web/x/y");
    ASSERT_TRUE(ftp.ForceDir(QStringLiteral("/home/test/web")));
    EXPECT_EQ(ftp.DCount, 0);
}

TEST_F(FtpClient, MkdRepliesDecideWhichFolderIsEntered) {
    {
        auto lock = server.Lock();
        server.Dirs << "/home"
                    << "/home/test"
                    << "/etc";
    }
    // What the server says it made for each level.
    const QMap<QString, QString> replies = {
        {"outside", "257 \"/etc\" created"},                 // elsewhere: not followed
        {"relative", "257 \"relative\" created"},            // relative: followed
        {"escape", "257 \"../../etc\" created"},             // relative, leaving: not followed
        {"none", "257 MKD command successful"},              // no name: the level
        {"Renamed", "257 \"/home/test/renamed\" - created"}, // the server's own name: followed
    };
    // USER sets the login folder as before. MKD records the folder, with "Renamed" creating
    // "renamed", so that only following the name in the 257 reply leads into it; the reply then
    // comes from the map.
    server.Hook = [&replies](TFakeFtpServer& s, const QString& verb, const QString& arg) {
        if (verb == QLatin1String("USER")) {
            s.Cwd = QStringLiteral("/home/test");
            s.Reply(QStringLiteral("331 Password required"));
            return true;
        }
        if (verb != QLatin1String("MKD")) return false;
        {
            // The hook runs on the server thread while the test thread may read the same state.
            auto lock = s.Lock();
            s.Dirs.insert(
                s.Resolve(arg == QLatin1String("Renamed") ? QStringLiteral("renamed") : arg));
        }
        s.Reply(replies.value(arg));
        return true;
    };
    Start();
    ASSERT_TRUE(ftp.DoConnect(1, false));
    // Every case must end inside /home/test: a reply naming a place outside or escaping it is
    // ignored, and the level asked for is entered instead.
    const QMap<QString, QString> entered = {{"outside", "/home/test/outside"},
                                            {"relative", "/home/test/relative"},
                                            {"escape", "/home/test/escape"},
                                            {"none", "/home/test/none"},
                                            {"Renamed", "/home/test/renamed"}};
    // QMap iterates by key, so "Renamed" comes first (capitals sort first), then escape, none,
    // outside and relative.
    for (auto it = entered.begin(); it != entered.end(); ++it) {
        ASSERT_TRUE(ftp.ForceDir(it.key())) << it.key().toStdString();
        EXPECT_EQ(ftp.fCurrentDir, it.value()) << it.key().toStdString();
        // Each case enters one level and climbs back before the next, so every case starts from
        // /home/test.
        EXPECT_EQ(ftp.DCount, 1);
        ASSERT_TRUE(ftp.ForceDirUp());
    }
    const QStringList commands = server.Commands();
    // The client never changed to the outside or escaping names, but did change to the absolute
    // name the server reported.
    EXPECT_FALSE(commands.contains("CWD /etc"));
    EXPECT_FALSE(commands.contains("CWD ../../etc"));
    EXPECT_TRUE(commands.contains("CWD /home/test/renamed"));
}

TEST_F(FtpClient, CheckTimeStampTolerance) {
    // The machine listing gives modify time 12:00:00 UTC on 2024-03-01.
    server.Listing = "type=file;size=5;modify=20240301120000; page.html\r\n";
    Start();
    ASSERT_TRUE(ftp.DoConnect(1, false));
    ASSERT_TRUE(ftp.GetFileList());
    const QDateTime remote(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);
    struct TCase {
        int LocalOffset; // local time = remote - offset
        int Expected;
    };
    // Tolerance 5 s; bounds included.
    const TCase cases[] = {{0, 2}, {5, 2}, {6, 3}, {-5, 2}, {-6, 1}};
    for (const TCase& c : cases) {
        const QDateTime local = remote.addSecs(-c.LocalOffset);
        EXPECT_EQ(ftp.CheckTimeStamp(QStringLiteral("page.html"), 5, true, local), c.Expected)
            << c.LocalOffset;
        // The same instant given as local time, with the flag false, must produce the same answer.
        EXPECT_EQ(ftp.CheckTimeStamp(QStringLiteral("page.html"), 5, false, local.toLocalTime()),
                  c.Expected)
            << c.LocalOffset;
    }
    // A name absent from the listing gives 0.
    EXPECT_EQ(ftp.CheckTimeStamp(QStringLiteral("missing.html"), 5, true, remote), 0);
    // The machine listing gave the time: no MDTM.
    EXPECT_TRUE(Received("MDTM").isEmpty());
}

TEST_F(FtpClient, CaseRuleAppliesToUploadsAndLookups) {
    Start();
    // The lower-case rule applies to the name uploaded, the name timed and the name looked up.
    ftp.CMode = tcLower;
    ASSERT_TRUE(ftp.DoConnect(1, false));
    QByteArray bytes("<html></html>");
    QBuffer source(&bytes);
    source.open(QIODevice::ReadOnly);
    ASSERT_EQ(ftp.Flush(source, QStringLiteral("Index.HTML"), false), frOk);
    ASSERT_TRUE(ftp.SetTimeStamp(QStringLiteral("Index.HTML"), true,
                                 QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9), Qt::UTC)));
    {
        auto lock = server.Lock();
        EXPECT_TRUE(server.Files.contains("/index.html"));
        // The listing now shows only the lower-case name, yet the lookup by the mixed-case name
        // must find it.
        server.Listing = "type=file;size=13;modify=20230506070809; index.html\r\n";
    }
    ASSERT_TRUE(ftp.GetFileList());
    EXPECT_EQ(ftp.GetTimeStamp(ftp.FList, QStringLiteral("Index.HTML"), true),
              QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9), Qt::UTC));
    // The stamp goes as UTC yyyyMMddhhmmss followed by the lower-cased name.
    EXPECT_EQ(Received("MFMT"), QStringList({"MFMT 20230506070809 index.html"}));
}

TEST_F(FtpClient, TimeFallBacksWithoutFeatures) {
    server.Features.clear();
    // MFMT is refused as unknown, and the MDTM form with a space (time and name) is refused; SITE
    // UTIME stores its time under the resolved name.
    server.Hook = [](TFakeFtpServer& s, const QString& verb, const QString& arg) {
        if (verb == QLatin1String("MFMT")) {
            s.Reply(QStringLiteral("500 'MFMT': command unrecognized."));
            return true;
        }
        if (verb == QLatin1String("MDTM") && arg.contains(u' ')) {
            s.Reply(QStringLiteral("550 No such file"));
            return true;
        }
        if (verb == QLatin1String("SITE") && arg.startsWith(QLatin1String("UTIME "))) {
            const QStringList parts = arg.split(u' ');
            auto lock = s.Lock();
            // Worked split: "UTIME 20220203040506 a.html" gives parts time and name, storing
            // Times["/a.html"] = "20220203040506".
            s.Times[s.Resolve(parts.value(2))] = parts.value(1);
            lock.unlock();
            s.Reply(QStringLiteral("200 SITE UTIME command successful"));
            return true;
        }
        return false;
    };
    Start();
    ASSERT_TRUE(ftp.DoConnect(1, false));
    const QDateTime t(QDate(2022, 2, 3), QTime(4, 5, 6), Qt::UTC);
    ASSERT_TRUE(ftp.SetTimeStamp(QStringLiteral("a.html"), true, t));
    ASSERT_TRUE(ftp.SetTimeStamp(QStringLiteral("b.html"), false, t.toLocalTime()));
    // One MFMT and one MDTM: after being refused, each is not tried for the second file, and both
    // files go through SITE UTIME.
    EXPECT_EQ(Received("MFMT").size(), 1);
    EXPECT_EQ(Received("MDTM").size(), 1);
    // b.html was given in local time, yet its stamp matches a.html's UTC one.
    EXPECT_EQ(Received("SITE"), QStringList({"SITE UTIME 20220203040506 a.html",
                                             "SITE UTIME 20220203040506 b.html"}));

    // LIST gives no usable time: MDTM is asked. The server says UNIX, so it
    // answers in UTC.
    {
        auto lock = server.Lock();
        // A LIST line holds only a date, so the time must come from MDTM, answered from the stored
        // Times.
        server.Listing = "-rw-r--r--   1 test     nogroup         3 Jan  2  2021 a.html\r\n";
    }
    ASSERT_TRUE(ftp.GetFileList());
    EXPECT_EQ(ftp.GetTimeStamp(ftp.FList, QStringLiteral("a.html"), true), t);
    EXPECT_EQ(ftp.GetTimeStamp(ftp.FList, QStringLiteral("a.html"), false), t.toLocalTime());
    // SYST is asked once, not once per lookup.
    EXPECT_EQ(Received("SYST").size(), 1);
}

TEST_F(FtpClient, ADroppedUploadIsRepeatedAFewTimesOnly) {
    server.Hook = [](TFakeFtpServer& s, const QString& verb, const QString&) {
        if (verb != QLatin1String("STOR")) return false;
        // Drop closes the control connection right after STOR, with no reply.
        s.Drop();
        return true;
    };
    Start();
    ASSERT_TRUE(ftp.DoConnect(1, false));
    QByteArray bytes = Pattern(1000);
    QBuffer source(&bytes);
    source.open(QIODevice::ReadOnly);
    EXPECT_EQ(ftp.Flush(source, QStringLiteral("x.html"), false), frConnectionLost);
    // One first try plus MaxRetries repeats, each on a new connection, with one "Trying to
    // reconnect" log line per repeat; the final result is frConnectionLost.
    EXPECT_EQ(Received("STOR").size(), 1 + TExtFtp::MaxRetries);
    EXPECT_EQ(server.Connections(), 1 + TExtFtp::MaxRetries);
    EXPECT_EQ(log.filter("Trying to reconnect").size(), TExtFtp::MaxRetries);
    EXPECT_TRUE(ftp.ErrorReport().startsWith("Reported error: "));
}

TEST_F(FtpClient, ListingAndDeleteGiveUpAfterTheLimit) {
    server.Hook = [](TFakeFtpServer& s, const QString& verb, const QString&) {
        if (verb != QLatin1String("MLSD") && verb != QLatin1String("DELE")) return false;
        s.Drop();
        return true;
    };
    Start();
    ASSERT_TRUE(ftp.DoConnect(1, false));
    EXPECT_FALSE(ftp.GetFileList());
    EXPECT_EQ(Received("MLSD").size(), 1 + TExtFtp::MaxRetries);
    const int before = server.Connections();
    EXPECT_FALSE(ftp.DeleteFile(QStringLiteral("old.html")));
    // These are upper bounds only: at most two connections per repeat, and one first DELE plus
    // MaxRetries more.
    EXPECT_LE(server.Connections() - before, TExtFtp::MaxRetries * 2);
    EXPECT_LE(Received("DELE").size(), 1 + TExtFtp::MaxRetries);
}

TEST_F(FtpClient, UploadResultCodes) {
    int storCount = 0;
    server.Hook = [&storCount](TFakeFtpServer& s, const QString& verb, const QString& arg) {
        if (verb != QLatin1String("STOR")) return false;
        ++storCount;
        if (arg == QLatin1String("nodata.html")) {
            s.Reply(QStringLiteral("425 Can't open data connection."));
            return true;
        }
        if (arg == QLatin1String("denied.html")) {
            s.Reply(QStringLiteral("553 Could not create file."));
            return true;
        }
        if (arg == QLatin1String("silent.html")) {
            // Takes the data and never answers.
            s.Reply(QStringLiteral("150 Opening data connection"));
            s.ReceiveData();
            return true;
        }
        return false;
    };
    Start();
    // 500 ms lets the silent case time out quickly.
    ftp.Settings.TransferTimeout = 500;
    ASSERT_TRUE(ftp.DoConnect(1, false));
    QByteArray bytes("x");
    QBuffer source(&bytes);
    source.open(QIODevice::ReadOnly);
    // 425 maps to frNoDataConnection and 553 to frRefused; the report quotes the reply, and
    // neither reply causes a second STOR.
    EXPECT_EQ(ftp.Flush(source, QStringLiteral("nodata.html"), false), frNoDataConnection);
    EXPECT_EQ(ftp.ErrorReport(), "Reported error: 425 Can't open data connection.");
    EXPECT_EQ(ftp.Flush(source, QStringLiteral("denied.html"), false), frRefused);
    EXPECT_EQ(ftp.ErrorReport(), "Reported error: 553 Could not create file.");
    EXPECT_EQ(storCount, 2); // negative replies are not repeated
    // The server takes the data but never sends a final reply, so the transfer time-out gives
    // frTimeout.
    EXPECT_EQ(ftp.Flush(source, QStringLiteral("silent.html"), false), frTimeout);
    EXPECT_EQ(ftp.Flush(source, QString(), false), frNoDestName);
    QBuffer closed;
    // An unopened QBuffer yields frSourceMissing, and an empty destination name yields
    // frNoDestName.
    EXPECT_EQ(ftp.Flush(closed, QStringLiteral("a.html"), false), frSourceMissing);
}

TEST_F(FtpClient, StopSendsAborAndRemovesThePartialFile) {
    Start();
    ASSERT_TRUE(ftp.DoConnect(1, false));
    TSlowSource source;
    int64_t sent = 0;
    // OnWork reports the running count of bytes written; the last value is kept.
    ftp.Callbacks.OnWork = [&](TFtpWorkMode mode, int64_t count) {
        EXPECT_EQ(mode, wmWrite);
        sent = count;
    };
    std::atomic<qint64> stoppedAt{0};
    QElapsedTimer clock;
    clock.start();
    // After 300 ms, AbortTransfer is called from another thread while Flush blocks in this one.
    std::thread stopper([&] {
        QThread::msleep(300);
        stoppedAt = clock.elapsed();
        ftp.AbortTransfer();
    });
    const int result = ftp.Flush(source, QStringLiteral("big.bin"), false);
    // Measures from the abort call to Flush's return; it is recorded as a property, not asserted.
    const qint64 took = clock.elapsed() - stoppedAt;
    stopper.join();
    EXPECT_EQ(result, frUserStop);
    EXPECT_GT(sent, 0);
    // Exactly one ABOR, then a DELE of the partial file, so the server keeps nothing of it.
    EXPECT_EQ(Received("ABOR").size(), 1);
    EXPECT_EQ(Received("DELE"), QStringList({"DELE big.bin"}));
    {
        auto lock = server.Lock();
        EXPECT_FALSE(server.Files.contains("/big.bin"));
    }
    ::testing::Test::RecordProperty("StopToReturnMs", static_cast<int>(took));
    // The client is usable again afterwards.
    QByteArray small("ok");
    QBuffer again(&small);
    again.open(QIODevice::ReadOnly);
    // The same client uploads again afterwards without reconnecting by hand.
    EXPECT_EQ(ftp.Flush(again, QStringLiteral("small.txt"), false), frOk);
}

TEST_F(FtpClient, ServiceClosingReplyCountsAsLostConnection) {
    bool first = true;
    server.Hook = [&first](TFakeFtpServer& s, const QString& verb, const QString&) {
        // Only the first CWD gets the 421 reply followed by a closed connection; later ones are
        // served normally.
        if (verb != QLatin1String("CWD") || !first) return false;
        first = false;
        s.Reply(QStringLiteral("421 Idle timeout (600 seconds): closing control connection"));
        s.Drop();
        return true;
    };
    {
        auto lock = server.Lock();
        server.Dirs << "/web";
    }
    Start();
    ASSERT_TRUE(ftp.DoConnect(1, false));
    EXPECT_TRUE(ftp.ForceDir(QStringLiteral("/web")));
    EXPECT_EQ(ftp.fCurrentDir, "/web");
    // Two connections and one reconnect: the client treats 421 as a lost connection and repeats
    // the CWD.
    EXPECT_EQ(server.Connections(), 2);
    EXPECT_EQ(log.filter("Trying to reconnect").size(), 1);
}

TEST_F(FtpClient, QuestionsRunOnTheUiThreadWhileTheClientWorks) {
    Start();
    ftp.Settings.Password.clear();
    // The ui object lives on the test's main thread, and MarshalToUiThread makes the wrapped
    // callbacks run on that thread.
    QObject ui;
    Qt::HANDLE askedOn = nullptr;
    TFtpCallbacks callbacks;
    callbacks.OnNeedPassword = [&](TFtpPasswordRequest& r) {
        askedOn = QThread::currentThreadId();
        r.Password = QStringLiteral("secret");
        return true;
    };
    int progressOnUi = 0;
    callbacks.OnWork = [&](TFtpWorkMode, int64_t) {
        if (QThread::currentThread() == ui.thread()) ++progressOnUi;
    };
    ftp.Callbacks = MarshalToUiThread(callbacks, &ui);
    std::atomic<bool> done{false};
    int result = -1;
    // Connect and upload run on a worker, so the callbacks start from a thread other than ui's.
    QThread* worker = QThread::create([&] {
        if (ftp.DoConnect(1, false)) {
            QByteArray bytes = Pattern(100000);
            QBuffer source(&bytes);
            source.open(QIODevice::ReadOnly);
            result = ftp.Flush(source, QStringLiteral("w.bin"), false);
        }
        ftp.Disconnect();
        done = true;
    });
    worker->start();
    // The UI thread keeps processing events while it waits, as the transfer does.
    while (!done) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    worker->wait();
    delete worker;
    // The password was asked on the main thread, and progress was reported there at least once.
    EXPECT_EQ(askedOn, QThread::currentThreadId());
    EXPECT_EQ(result, frOk);
    EXPECT_GT(progressOnUi, 0);

    // The helper itself: a plain call on the object's own thread, a queued
    // one from elsewhere.
    EXPECT_EQ(CallBlocking(&ui, [] { return 7; }), 7);
    Qt::HANDLE ranOn = nullptr;
    // From another thread the call waits until the main thread's event loop runs it, so the loop
    // below spins until ranOn is set.
    std::thread other([&] {
        EXPECT_EQ(CallBlocking(&ui,
                               [&] {
                                   ranOn = QThread::currentThreadId();
                                   return 42;
                               }),
                  42);
    });
    while (!ranOn)
        QCoreApplication::processEvents();
    other.join();
    EXPECT_EQ(ranOn, QThread::currentThreadId());
}

TEST_F(FtpClient, ATrickleDoesNotStretchAStep) {
    // The greeting one byte at a time: connecting as a whole has its time.
    {
        TFakeFtpServer slow;
        slow.Greeting = {QStringLiteral("220 A server that takes its time to say hello")};
        // Worked time: the line has 45 characters plus CR LF, so 47 bytes × 25 ms ≈ 1175 ms in
        // all, against a 300 ms connect time-out that each single byte stays within.
        slow.GreetingPauseMs = 25; // about 1.2 s in all, each byte well within the time
        slow.Start();
        TExtFtp client;
        client.Settings = ftp.Settings;
        client.Settings.Port = slow.Port();
        client.Settings.ConnectTimeout = 300;
        client.Callbacks.OnLog = [this](const QString& line) { log << line; };
        EXPECT_FALSE(client.DoConnect(1, false));
        EXPECT_EQ(client.ErrorReport(), "Reported error: Read timed out.");
    }

    // A reply and a listing one byte at a time, on the first connection only:
    // the step times out and is repeated on a new connection.
    server.Listing = "type=file;size=3;modify=20240301120000; a-name-long-enough.html\r\n"
                     "type=file;size=4;modify=20240301120000; another-name.html\r\n";
    // The hook reads this on the server thread while the test thread changes it, hence atomic.
    std::atomic<int> slowConnection{1};
    server.Hook = [&slowConnection](TFakeFtpServer& s, const QString& verb, const QString&) {
        // Only the connection with this number is slow; the reconnect that follows is served
        // normally.
        if (s.Connections() != slowConnection) return false;
        // PWD is dripped only once the server is in /web, that is in the second phase; MLSD data
        // drips in the first.
        if (verb == QLatin1String("PWD") && s.Cwd == QLatin1String("/web")) {
            s.Drip("257 \"/web\" is the current directory\r\n", 20);
            return true;
        }
        if (verb == QLatin1String("MLSD")) {
            s.Reply(QStringLiteral("150 Opening data connection"));
            // Worked time: the two listing lines are 65 and 59 bytes, 124 × 20 ms ≈ 2.5 s, far
            // past the 300 ms transfer time-out.
            s.DripData(s.Listing, 20);
            s.Reply(QStringLiteral("226 Transfer complete"));
            return true;
        }
        return false;
    };
    {
        auto lock = server.Lock();
        server.Dirs << "/web";
    }
    Start();
    ftp.Settings.TransferTimeout = 300;
    ASSERT_TRUE(ftp.DoConnect(1, false));
    ASSERT_TRUE(ftp.GetFileList()) << ftp.ErrorReport().toStdString();
    EXPECT_EQ(ftp.FList.Count(), 2);
    // Exactly one reconnect, with the read time-out as its reason, and the listing then completes
    // on connection 2.
    EXPECT_EQ(log.filter("Trying to reconnect - Read timed out.").size(), 1);
    EXPECT_EQ(server.Connections(), 2);
    ftp.Disconnect();

    // The same for a reply on the control connection.
    log.clear();
    // Two connections have been made so far, so the next connect is number 3 and is the slow one.
    slowConnection = 3;
    ASSERT_TRUE(ftp.DoConnect(1, false));
    // The dripped PWD reply times out, and the client reconnects and still ends in /web.
    ASSERT_TRUE(ftp.ForceDir(QStringLiteral("web")));
    EXPECT_EQ(ftp.fCurrentDir, "/web");
    EXPECT_EQ(log.filter("Trying to reconnect - Read timed out.").size(), 1);
}

TEST_F(FtpClient, ATimedOutConnectionIsNotUsedAgain) {
    // The server hangs on the first MFMT: the client reconnects for the next
    // command instead of waiting on the dead connection, and the time is set.
    server.Hook = [](TFakeFtpServer& s, const QString& verb, const QString&) {
        // Only the first connection's MFMT hangs; Abandon leaves it open but silent.
        if (verb != QLatin1String("MFMT") || s.Connections() != 1) return false;
        s.Abandon();
        return true;
    };
    Start();
    ftp.Settings.TransferTimeout = 300;
    ASSERT_TRUE(ftp.DoConnect(1, false));
    const QDateTime t(QDate(2023, 5, 6), QTime(7, 8, 9), Qt::UTC);
    EXPECT_TRUE(ftp.SetTimeStamp(QStringLiteral("a.html"), true, t));
    {
        auto lock = server.Lock();
        EXPECT_EQ(server.Times.value("/a.html"), "20230506070809");
    }
    // The trace line after the MFMT is a fresh 220 greeting: the client reconnected instead of
    // reading the abandoned connection again, and the time was stored.
    const qsizetype mfmt = trace.indexOf("> MFMT 20230506070809 a.html");
    ASSERT_GE(mfmt, 0);
    ASSERT_GT(trace.size(), mfmt + 1);
    EXPECT_TRUE(trace[mfmt + 1].startsWith("< 220")) << trace[mfmt + 1].toStdString();
    EXPECT_EQ(server.Connections(), 2);
}

TEST_F(FtpClient, BytesAfterTheTlsAnswerEndTheConnection) {
    // Text behind "234" in the same packet would be read later as if it had
    // come through TLS.
    server.Hook = [](TFakeFtpServer& s, const QString& verb, const QString&) {
        if (verb != QLatin1String("AUTH")) return false;
        // Both lines go in one send, so the extra reply arrives along with the 234 before any TLS
        // starts.
        s.SendRaw("234 AUTH TLS successful\r\n230 Logged in without a password\r\n");
        return true;
    };
    Start();
    ftp.SetSecureTransfer(2);
    EXPECT_FALSE(ftp.DoConnect(1, true));
    EXPECT_EQ(ftp.ErrorReport(), "Reported error: The server sent more than its answer to AUTH "
                                 "TLS: the connection is not safe");
    // No USER was sent, so the connection ended before login.
    EXPECT_TRUE(Received("USER").isEmpty());
}

TEST_F(FtpClient, UnusableEpsvFallsBackToPasv) {
    server.Listing = "type=file;size=3;modify=20240301120000; a.html\r\n";
    QString epsvReply;
    server.Hook = [&epsvReply](TFakeFtpServer& s, const QString& verb, const QString&) {
        if (verb != QLatin1String("EPSV")) return false;
        s.Reply(epsvReply);
        return true;
    };
    Start();
    // Zero port, no port, port above 65535, non-numeric port, and a refusal: each must fall back
    // to PASV.
    for (const char* reply :
         {"229 Entering Extended Passive Mode (|||0|)", "229 Entering Extended Passive Mode",
          "229 Entering Extended Passive Mode (|||70000|)", "229 (|1|127.0.0.1|x|)",
          "425 EPSV not possible"}) {
        epsvReply = QString::fromLatin1(reply);
        TExtFtp client;
        client.Settings = ftp.Settings;
        ASSERT_TRUE(client.DoConnect(1, false));
        ASSERT_TRUE(client.GetFileList()) << reply << " " << client.ErrorReport().toStdString();
        EXPECT_EQ(client.FList.Count(), 1) << reply;
        // Not asked again on this connection.
        client.fValidDirectoryListing = false;
        ASSERT_TRUE(client.GetFileList());
        client.Disconnect();
    }
    EXPECT_EQ(Received("EPSV").size(), 5);
    EXPECT_EQ(Received("PASV").size(), 10);
}

TEST_F(FtpClient, ListingShowsDotFilesOnListOnlyServers) {
    server.Features.clear();
    // The listing is built from the stored files, and ListOption decides how the server takes
    // "LIST -a".
    server.ListFromState = true;
    {
        auto lock = server.Lock();
        server.Files["/.htaccess"] = "deny";
        server.Files["/index.html"] = "home";
    }
    Start();
    struct TCase {
        TFakeFtpServer::TListOption Option;
        QStringList Seen;
        QStringList Asked; // LIST commands for two listings
    };
    const TCase cases[] = {
        {TFakeFtpServer::loUnderstood, {".htaccess", "index.html"}, {"LIST -a", "LIST -a"}},
        // Refused: plain LIST from then on (the server shows no more).
        {TFakeFtpServer::loRefused, {"index.html"}, {"LIST -a", "LIST", "LIST"}},
        // Taken as a name: an empty listing, then plain LIST, remembered.
        {TFakeFtpServer::loAsName, {"index.html"}, {"LIST -a", "LIST", "LIST"}},
    };
    for (const TCase& c : cases) {
        server.ListOption = c.Option;
        // The server is shared by all cases, so only LIST lines after this count are compared.
        const int before = Received("LIST").size();
        TExtFtp client;
        client.Settings = ftp.Settings;
        ASSERT_TRUE(client.DoConnect(1, false));
        for (int round = 0; round < 2; ++round) {
            // Invalidating the cached listing forces a new LIST each round.
            client.fValidDirectoryListing = false;
            ASSERT_TRUE(client.GetFileList()) << client.ErrorReport().toStdString();
            QStringList seen;
            for (const TFtpFileInfo& f : client.FList)
                seen << f.FFileName;
            seen.sort();
            EXPECT_EQ(seen, c.Seen) << c.Option;
        }
        client.Disconnect();
        // Understood: "LIST -a" twice; refused or taken as a name: "LIST -a", a plain LIST in the
        // same round, then plain LIST only, as the choice is remembered.
        EXPECT_EQ(Received("LIST").mid(before), c.Asked) << c.Option;
    }
}

TEST_F(FtpClient, NamesKeepTheirBytesWhateverTheServerAnnounces) {
    // A name in Latin-1 (left by another program) beside UTF-8 names.
    const QString latin1 = DecodeRemoteName("caf\xe9.html");
    const QString utf8 = QString::fromUtf8("\xc3\xa9t\xc3\xa9.html");
    const QString cjk = QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac.html");
    server.ListFromState = true;
    Start();
    for (bool utf8Feature : {true, false}) {
        if (!utf8Feature) server.Features = {QStringLiteral("MLST type*;size*;modify*;")};
        {
            auto lock = server.Lock();
            server.Files.clear();
            // Each round starts with only the Latin-1 file on the server.
            server.Files[u'/' + latin1] = "old";
        }
        TExtFtp client;
        client.Settings = ftp.Settings;
        ASSERT_TRUE(client.DoConnect(1, false));
        // Uploads go as UTF-8 in both cases.
        for (const QString& name : {utf8, cjk}) {
            QByteArray bytes("x");
            QBuffer source(&bytes);
            source.open(QIODevice::ReadOnly);
            // Both names are uploaded, and the listing must then hold all three.
            ASSERT_EQ(client.Flush(source, name, false), frOk);
        }
        client.fValidDirectoryListing = false;
        ASSERT_TRUE(client.GetFileList());
        QStringList names;
        for (const TFtpFileInfo& f : client.FList)
            names << f.FFileName;
        names.sort();
        QStringList expected{latin1, utf8, cjk};
        expected.sort();
        EXPECT_EQ(names, expected) << utf8Feature;
        // ShowRemoteName gives the display form, which differs from the stored name that keeps the
        // raw bytes.
        EXPECT_EQ(ShowRemoteName(latin1), QString::fromUtf8("caf\xc3\xa9.html"));
        // Every listed name can be addressed with the bytes it came with.
        for (const QString& name : std::as_const(names))
            EXPECT_TRUE(client.DeleteFile(name)) << ShowRemoteName(name).toStdString();
        auto lock = server.Lock();
        EXPECT_TRUE(server.Files.isEmpty()) << utf8Feature;
    }
}

TEST_F(FtpClient, FolderChangesMustLandWhereTheyWereAsked) {
    // "/pub/site/a" is a link to "/pub/elsewhere/x".
    struct TCase {
        bool PwdPhysical;
        bool CdupToRoot;
        bool Enters; // the link is entered at all
    };
    // The cases are: logical PWD with CDUP to the link's parent; CDUP to the root; and physical
    // PWD, where the link is not entered at all.
    const TCase cases[] = {{false, false, true}, {false, true, true}, {true, false, false}};
    for (const TCase& c : cases) {
        TFakeFtpServer s;
        {
            auto lock = s.Lock();
            s.Dirs << "/pub"
                   << "/pub/site"
                   << "/pub/elsewhere"
                   << "/pub/elsewhere/x";
            s.Links["/pub/site/a"] = "/pub/elsewhere/x";
        }
        s.PwdPhysical = c.PwdPhysical;
        s.CdupToRoot = c.CdupToRoot;
        s.Start();
        TExtFtp client;
        client.Settings = ftp.Settings;
        client.Settings.Port = s.Port();
        ASSERT_TRUE(client.DoConnect(1, false));
        ASSERT_TRUE(client.ForceDir(QStringLiteral("/pub/site")));
        // Entering "a" succeeds only when the server shows the client where it asked to go.
        EXPECT_EQ(client.ForceDir(QStringLiteral("a")), c.Enters);
        if (c.Enters) {
            EXPECT_TRUE(client.ForceDirUp());
        }
        // Whatever happened, the next file goes into the folder the client
        // believes to be in, and that is the one it started from.
        EXPECT_EQ(client.fCurrentDir, "/pub/site");
        QByteArray bytes("x");
        QBuffer source(&bytes);
        source.open(QIODevice::ReadOnly);
        ASSERT_EQ(client.Flush(source, QStringLiteral("page.html"), false), frOk);
        auto lock = s.Lock();
        EXPECT_EQ(s.Files.keys(), QStringList{"/pub/site/page.html"})
            << c.PwdPhysical << c.CdupToRoot;
        // When the link is not entered, the client does not make a folder of that name beside it.
        EXPECT_FALSE(s.Dirs.contains("/pub/site/a")); // not made again beside the link
    }
}
