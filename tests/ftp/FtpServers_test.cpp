// TExtFtp against real servers on 127.0.0.1: pyftpdlib (plain, explicit and
// implicit TLS), proftpd (explicit TLS with its session-reuse rule, implicit
// TLS, client certificates) and ftp-proxy in front of proftpd. The client
// runs in a time zone other than UTC, where the servers keep UTC.
#include "FtpTestServers.h"

#include "ftp/FtpUtils.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

using namespace FtpTest;

namespace {

// Before anything reads the zone.
const bool ZoneSet = [] {
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    return true;
}();

// Builds a deterministic byte sequence of the given size, so an upload that is cut, padded or
// reordered fails the byte-for-byte comparison. For example, index 10 gives (310 + 1) & 0xFF = 55.
QByteArray Pattern(int size) {
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 31 + i / 7) & 0xFF);
    return data;
}

// Builds the timestamp in UTC, independent of the Berlin zone set above. The tests compare UTC
// values, so the offset of the local zone never enters an expected value.
QDateTime Utc(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// Asks the openssl command line for the SHA-256 fingerprint of a certificate file. It keeps the
// text after the '=' of openssl's "...Fingerprint=AB:CD:..." line and upper-cases it, so the
// result matches the client's fingerprint format. It returns an empty string when openssl prints
// nothing.
QString Sha256Fingerprint(const QString& certFile) {
    QProcess p;
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("x509"), QStringLiteral("-in"), certFile, QStringLiteral("-noout"),
             QStringLiteral("-fingerprint"), QStringLiteral("-sha256")});
    p.waitForFinished(10000);
    const QString out = QString::fromLatin1(p.readAllStandardOutput()).trimmed();
    return out.section(u'=', 1).toUpper();
}

// Each test gets a fresh work folder, its own block of ports and its own server processes. log and
// trace gather the callback lines of every client a test creates, so the trace counts in the tests
// add up over all loop iterations.
class FtpServers : public ::testing::Test {
protected:
    void SetUp() override {
        // Referencing ZoneSet makes every test depend on the time zone initializer having run
        // before any time is read.
        ASSERT_TRUE(ZoneSet);
        work = QuillTest::MakeDir(QStringLiteral("ftp"));
        // proftpd's sessions run as nobody inside the home folder.
        ::chmod(QFile::encodeName(QuillTest::Home()).constData(), 0755);
        ::chmod(QFile::encodeName(QFileInfo(QuillTest::Home()).absolutePath()).constData(), 0755);
        ::chmod(QFile::encodeName(work).constData(), 0755);
        // The served home folder is made writable for everyone through OpenUp. The server sessions
        // run as another user and must still create and delete files there.
        home = work + QStringLiteral("/home");
        QDir().mkpath(home);
        OpenUp(home);
    }

    const TCertificates& Certs() {
        // The certificates are generated lazily, at most once per fixture, by running a script. An
        // empty Dir means they have not been made yet, so tests without TLS never pay for the
        // generation.
        if (certs.Dir.isEmpty()) certs = TCertificates::Make(work + QStringLiteral("/certs"));
        return certs;
    }

    // Points a client at the loopback server with the test/secret account that the servers are set
    // up with. The tests pass 0 for plain FTP, 1 or 2 on the explicit-TLS control port, and 3 on
    // the implicit port. The log and trace callbacks append to the fixture's lists.
    void SetUpClient(TExtFtp& ftp, uint16_t port, int secureMode, bool passive) {
        ftp.Settings.Host = QStringLiteral("127.0.0.1");
        ftp.Settings.Port = port;
        ftp.Settings.Username = QStringLiteral("test");
        ftp.Settings.Password = QStringLiteral("secret");
        ftp.Settings.Passive = passive;
        ftp.Settings.TransferTimeout = 10000;
        ftp.Settings.ConnectTimeout = 5000;
        ftp.SetSecureTransfer(secureMode);
        ftp.Callbacks.OnLog = [this](const QString& line) { log << line; };
        ftp.Callbacks.OnTrace = [this](const QString& line) {
            trace << line;
            // Setting QUILL_FTP_TRACE also echoes the protocol trace to stderr while a test runs.
            if (qEnvironmentVariableIsSet("QUILL_FTP_TRACE"))
                fprintf(stderr, "%s\n", qPrintable(line));
        };
        // A question nobody expected fails the test.
        ftp.Callbacks.OnConfirmCert = [](const TCerticateInfo& info) {
            // Returning false refuses the certificate. Tests that expect a question replace this
            // callback before connecting.
            ADD_FAILURE() << "certificate question: " << info.Fingerprint.toStdString();
            return false;
        };
    }

    // What the transfer does with a server: connect, make a nested folder,
    // upload, set and read back the time, list, delete, remove the folders.
    void RoundTrip(TExtFtp& ftp, const QString& root, bool verify = true) {
        // The starting folder is recorded so the check after ForceDirUp can confirm the client got
        // back to it.
        ASSERT_TRUE(ftp.DoConnect(1, verify)) << ftp.ErrorReport().toStdString();
        const QString start = ftp.fCurrentDir;
        ASSERT_TRUE(ftp.ForceDir(QStringLiteral("site/sub dir/deep")))
            << ftp.ErrorReport().toStdString();
        // The expectation is one count per created level: "site", "sub dir" and "deep" give 3. The
        // space in the names checks that such names reach the server intact.
        EXPECT_EQ(ftp.DCount, 3);
        EXPECT_TRUE(QFileInfo(root + QStringLiteral("/site/sub dir/deep")).isDir());

        // Only the last wmWrite count is kept, so after the upload it must equal the full 300000
        // bytes.
        const QByteArray content = Pattern(300000);
        QBuffer source;
        source.setData(content);
        source.open(QIODevice::ReadOnly);
        int64_t progress = 0;
        ftp.Callbacks.OnWork = [&](TFtpWorkMode mode, int64_t count) {
            if (mode == wmWrite) progress = count;
        };
        const QString name = QStringLiteral("Page One.html");
        ASSERT_EQ(ftp.Flush(source, name, false), frOk) << ftp.ErrorReport().toStdString();
        EXPECT_EQ(progress, content.size());
        const QString onDisk = root + QStringLiteral("/site/sub dir/deep/") + name;
        // The servers serve this folder from the local disk, so the upload is checked directly in
        // the file system.
        EXPECT_EQ(QuillTest::ReadFile(onDisk), content);

        // A local time goes out as UTC and comes back the same.
        const QDateTime when = Utc(2021, 3, 4, 5, 6, 7);
        // The 05:06:07 UTC timestamp is passed as Berlin time, 06:06:07 at UTC+1. The server file
        // must still read 05:06:07 UTC, which checks that the conversion to UTC happens exactly
        // once.
        ASSERT_TRUE(ftp.SetTimeStamp(name, false, when.toLocalTime()))
            << ftp.ErrorReport().toStdString();
        EXPECT_EQ(QFileInfo(onDisk).lastModified().toUTC(), when);
        ASSERT_TRUE(ftp.GetFileList()) << ftp.ErrorReport().toStdString();
        const int index = ftp.FList.IndexOf(name);
        ASSERT_GE(index, 0);
        EXPECT_EQ(ftp.FList[index].FSize, content.size());
        // Both values of the flag must return the same UTC time from the listing.
        EXPECT_EQ(ftp.GetTimeStamp(ftp.FList, name, true), when);
        EXPECT_EQ(ftp.GetTimeStamp(ftp.FList, name, false), when);
        // These calls pin the limit of the second argument. With 5, a time 5 s away gives 2 and a
        // time 6 s away gives 1. The first call passes local time with false, the second UTC with
        // true.
        EXPECT_EQ(ftp.CheckTimeStamp(name, 5, false, when.toLocalTime().addSecs(5)), 2);
        EXPECT_EQ(ftp.CheckTimeStamp(name, 5, true, when.addSecs(6)), 1);

        // The time of a local file.
        const QString local = QuillTest::WriteFile(QStringLiteral("local/page.html"), "x");
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The date lies in summer time, UTC+2 in Berlin, so a file time copied with the wrong
        // offset would miss this UTC value by two hours.
        const QDateTime fileTime = Utc(2022, 7, 8, 9, 10, 11);
        ASSERT_TRUE(f.setFileTime(fileTime, QFileDevice::FileModificationTime));
        f.close();
        ASSERT_TRUE(ftp.SetTimeStampFromFile(local, name, true));
        EXPECT_EQ(QFileInfo(onDisk).lastModified().toUTC(), fileTime);

        TDirectoryList dirs;
        // Going up must land back in the starting folder, where the listing has to show the new
        // "site" folder.
        ASSERT_TRUE(ftp.ForceDirUp());
        EXPECT_EQ(ftp.fCurrentDir, start);
        ASSERT_TRUE(ftp.GetDirList(dirs));
        EXPECT_GE(dirs.IndexOf(QStringLiteral("site")), 0);
        ASSERT_TRUE(ftp.ForceDir(QStringLiteral("site/sub dir/deep")));
        // The deletion is checked both in the server's listing and on disk.
        ASSERT_TRUE(ftp.DeleteFile(name));
        ASSERT_TRUE(ftp.GetFileList());
        EXPECT_LT(ftp.FList.IndexOf(name), 0);
        EXPECT_FALSE(QFile::exists(onDisk));
        ASSERT_TRUE(ftp.ForceDirUp());
        // The folders are removed innermost first, because each parent is only empty once its
        // child is gone.
        EXPECT_TRUE(ftp.DeleteDir(QStringLiteral("site/sub dir/deep")));
        EXPECT_TRUE(ftp.DeleteDir(QStringLiteral("site/sub dir")));
        EXPECT_TRUE(ftp.DeleteDir(QStringLiteral("site")));
        EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/site")));
        ftp.Disconnect();
    }

    void NeedRoot() {
        // proftpd sessions switch to the nobody user, uid 65534 in the passwd file written by
        // StartProFtpd, and that switch needs root.
        if (!RunningAsRoot()) GTEST_SKIP() << "proftpd and ftp-proxy tests need root";
    }

    // The configuration and logs go to work/proftpd. ExplicitTlsReusesTheSession reads tls.log
    // from that folder.
    bool StartProFtpd(const TProOptions& options) {
        return FtpTest::StartProFtpd(server, ports, home, work + QStringLiteral("/proftpd"),
                                     options);
    }

    // The server certificate and key are signed by the test CA, so a client that trusts Certs().Ca
    // can verify them.
    TProOptions ProTls() {
        TProOptions o;
        o.Cert = Certs().ServerCrt;
        o.Key = Certs().ServerKey;
        return o;
    }

    // Ports stay reserved for the fixture's lifetime. server is the FTP server under test, and
    // proxy is only used by the ftp-proxy test.
    TPortBlock ports;
    TServerProcess server;
    TServerProcess proxy;
    QString work;
    QString home;
    TCertificates certs;
    // log holds OnLog lines. trace holds OnTrace lines, in which sent commands appear as ">
    // COMMAND ...".
    QStringList log;
    QStringList trace;
};

// proftpd with TLS 1.2 and 1.3, and with TLS 1.2 alone.
class ProftpdTls : public FtpServers, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        // A skip raised in SetUp skips the whole test, so every parameterised proftpd test needs
        // root.
        FtpServers::SetUp();
        NeedRoot();
    }
    TProOptions ProTls() {
        TProOptions o = FtpServers::ProTls();
        // The parameter string is handed to the server's TLS protocol setting, for example
        // "TLSv1.2 TLSv1.3" or "TLSv1.2".
        o.TlsProtocol = QString::fromLatin1(GetParam());
        return o;
    }
};

} // namespace

TEST_F(FtpServers, PyftpdlibPlainPassiveAndActive) {
    // With a zero offset, local time and UTC coincide, and the time conversion checks in RoundTrip
    // would pass even if the conversion were wrong.
    ASSERT_NE(QDateTime::currentDateTime().offsetFromUtc(), 0) << "the client must not run in UTC";
    ASSERT_TRUE(StartPyFtpd(server, ports, ports.Control(), home));
    for (bool passive : {true, false}) {
        TExtFtp ftp;
        SetUpClient(ftp, ports.Control(), 0, passive);
        RoundTrip(ftp, home);
        EXPECT_FALSE(ftp.IsSecure());
        EXPECT_EQ(ftp.Encoding(), feUtf8);
    }
    // Passive mode produces EPSV and active mode produces PORT. The remaining lines show that
    // pyftpdlib's extensions MLSD, MFMT and UTF-8 were used, together with binary type.
    EXPECT_FALSE(trace.filter(QStringLiteral("> EPSV")).isEmpty());
    EXPECT_FALSE(trace.filter(QStringLiteral("> PORT ")).isEmpty());
    EXPECT_FALSE(trace.filter(QStringLiteral("> MLSD")).isEmpty());
    EXPECT_FALSE(trace.filter(QStringLiteral("> MFMT ")).isEmpty());
    EXPECT_TRUE(trace.contains(QStringLiteral("> OPTS UTF8 ON")));
    EXPECT_TRUE(trace.contains(QStringLiteral("> TYPE I")));
}

TEST_F(FtpServers, PyftpdlibExplicitAndImplicitTls) {
    TServerProcess implicitServer;
    // The explicit server records the SNI name of each handshake to sniLog. The implicit server
    // runs as a second process on its own port, serving the same home folder.
    TPyOptions explicitOptions(Certs().ServerPem);
    const QString sniLog = work + QStringLiteral("/sni.log");
    explicitOptions.SniLog = sniLog;
    TPyOptions implicitOptions(Certs().ServerPem);
    implicitOptions.Implicit = true;
    ASSERT_TRUE(StartPyFtpd(server, ports, ports.Control(), home, explicitOptions));
    ASSERT_TRUE(StartPyFtpd(implicitServer, ports, ports.Implicit(), home, implicitOptions));
    struct TCase {
        uint16_t Port;
        int Mode;
        const char* Host;
    };
    // The cases cover explicit TLS with a host name in mode 2, explicit TLS with an address in
    // mode 1, and implicit TLS in mode 3. All of them are verified against the test CA.
    for (const TCase c :
         {TCase{ports.Control(), 2, "localhost"}, TCase{ports.Control(), 1, "127.0.0.1"},
          TCase{ports.Implicit(), 3, "127.0.0.1"}}) {
        TExtFtp ftp;
        SetUpClient(ftp, c.Port, c.Mode, true);
        ftp.Settings.Host = QString::fromLatin1(c.Host);
        ftp.TlsFiles.RootCertFile = Certs().Ca;
        RoundTrip(ftp, home);
        EXPECT_TRUE(ftp.fCertInfo.VerifyError.isEmpty()) << c.Mode;
        EXPECT_EQ(ftp.fFingerPrint, Sha256Fingerprint(Certs().ServerCrt));
    }
    // AUTH TLS is sent only by the two explicit cases, while all three cases protect their data
    // channel with PROT P.
    EXPECT_EQ(trace.filter(QStringLiteral("> AUTH TLS")).size(), 2);
    EXPECT_EQ(trace.filter(QStringLiteral("> PROT P")).size(), 3);
    // A host name goes into the handshake (control and data), an address
    // does not.
    const QStringList names =
        QString::fromUtf8(QuillTest::ReadFile(sniLog)).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(names.isEmpty());
    // The first case uses "localhost", so that name comes first. The address case logs "-", and
    // the set comparison rejects any other name.
    EXPECT_EQ(names.first(), QStringLiteral("localhost"));
    EXPECT_TRUE(names.contains(QStringLiteral("-")));
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()),
              QSet<QString>({QStringLiteral("localhost"), QStringLiteral("-")}));
}

TEST_P(ProftpdTls, ExplicitTlsReusesTheSession) {
    // The Python script connects without certificate checks, logs in, switches to PROT P and tries
    // NLST. It prints the error text when the data connection is refused.
    ASSERT_TRUE(StartProFtpd(ProTls()));
    // The server really refuses data connections that start a new TLS
    // session: Python's ftplib does not reuse it.
    QProcess py;
    py.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral(
             "import ftplib,ssl,sys\n"
             "c=ssl.create_default_context();c.check_hostname=False;c.verify_mode=ssl.CERT_NONE\n"
             "f=ftplib.FTP_TLS(context=c);f.connect('127.0.0.1',%1);f.login('test','secret');f."
             "prot_p()\n"
             "try:\n f.nlst();print('listed')\nexcept Exception as e:\n print(e)\n")
             .arg(ports.Control())});
    ASSERT_TRUE(py.waitForFinished(20000));
    const QString pyOut = QString::fromUtf8(py.readAllStandardOutput());
    // A refused data connection surfaces in ftplib as a 425 or 522 reply, whose text starts with
    // the code.
    EXPECT_TRUE(pyOut.startsWith(QLatin1String("425")) || pyOut.startsWith(QLatin1String("522")))
        << pyOut.toStdString();

    for (bool passive : {true, false}) {
        TExtFtp ftp;
        SetUpClient(ftp, ports.Control(), 2, passive);
        // A host name: HOST before AUTH, SNI and a name check in the certificate.
        ftp.Settings.Host = QStringLiteral("localhost");
        ftp.TlsFiles.RootCertFile = Certs().Ca;
        RoundTrip(ftp, home);
    }
    // One HOST and one PROT P are expected per round trip, two round trips in all.
    EXPECT_EQ(trace.filter(QStringLiteral("> HOST localhost")).size(), 2);
    EXPECT_EQ(trace.filter(QStringLiteral("> PROT P")).size(), 2);
    // Every data connection of ours resumed the session; only Python's was turned away.
    const QString tlsLog =
        QString::fromUtf8(QuillTest::ReadFile(work + QStringLiteral("/proftpd/tls.log")));
    // The single "did not reuse" line comes from the Python client. Each data connection of the
    // two round trips (lists and upload, passive and active) adds a reuse line, hence at least 8.
    EXPECT_EQ(tlsLog.count(QStringLiteral("did not reuse TLS session")), 1);
    EXPECT_GE(tlsLog.count(QStringLiteral("client reused TLS session for data connection")), 8);
}

TEST_P(ProftpdTls, ImplicitTls) {
    ASSERT_TRUE(StartProFtpd(ProTls()));
    TExtFtp ftp;
    SetUpClient(ftp, ports.Implicit(), 3, true);
    ftp.TlsFiles.RootCertFile = Certs().Ca;
    RoundTrip(ftp, home);
    // On the implicit port the handshake happens before any command, so no AUTH may appear in the
    // trace.
    EXPECT_TRUE(trace.filter(QStringLiteral("> AUTH")).isEmpty());
}

TEST_P(ProftpdTls, WantsAClientCertificate) {
    TProOptions options = ProTls();
    // The client's own certificate is given to the server as its CA file for verifying clients.
    options.ClientCa = Certs().ClientCrt;
    ASSERT_TRUE(StartProFtpd(options));

    // Without one the handshake fails.
    TExtFtp anonymous;
    SetUpClient(anonymous, ports.Control(), 2, true);
    anonymous.TlsFiles.RootCertFile = Certs().Ca;
    // This client sends no certificate, and the test expects the failure to be reported with the
    // generic "Reported error: " prefix.
    EXPECT_FALSE(anonymous.DoConnect(1, true));
    EXPECT_TRUE(anonymous.ErrorReport().startsWith(QLatin1String("Reported error: ")));

    TExtFtp ftp;
    SetUpClient(ftp, ports.Control(), 2, false);
    ftp.TlsFiles.RootCertFile = Certs().Ca;
    ftp.TlsFiles.ClientCertFile = Certs().ClientCrt;
    ftp.TlsFiles.ClientKeyFile = Certs().ClientKey;
    int asked = 0;
    // For a client key, the request's Host field carries the key file path. The first answer is
    // wrong, which makes the client ask a second time.
    ftp.Callbacks.OnNeedPassword = [&](TFtpPasswordRequest& request) {
        ++asked;
        EXPECT_EQ(request.Kind, TFtpPasswordRequest::pkClientKey);
        EXPECT_EQ(request.Host, Certs().ClientKey);
        // A wrong pass phrase first: asked again.
        request.Password = asked == 1 ? QStringLiteral("wrong") : Certs().ClientKeyPass;
        return true;
    };
    RoundTrip(ftp, home);
    // The second DoConnect must not ask again, and the pass phrase must never appear in the
    // protocol trace.
    EXPECT_EQ(asked, 2);
    // Kept in memory for the next connection.
    ASSERT_TRUE(ftp.DoConnect(1, true));
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(trace.join(u'\n').contains(Certs().ClientKeyPass));
}

INSTANTIATE_TEST_SUITE_P(Protocols, ProftpdTls, ::testing::Values("TLSv1.2 TLSv1.3", "TLSv1.2"),
                         [](const auto& info) {
                             // The test names follow the parameter order: index 0 is the TLS 1.2
                             // and 1.3 run.
                             return std::string(info.index == 0 ? "Tls12And13" : "Tls12Only");
                         });

TEST_F(FtpServers, WrongPasswordFails) {
    ASSERT_TRUE(StartPyFtpd(server, ports, ports.Control(), home));
    TExtFtp ftp;
    SetUpClient(ftp, ports.Control(), 0, true);
    ftp.Settings.Password = QStringLiteral("wrong");
    // Even though 3 is passed, PASS is sent only once: a 530 reply ends the attempt instead of
    // being retried.
    EXPECT_FALSE(ftp.DoConnect(3, true));
    const QString report = ftp.ErrorReport();
    EXPECT_TRUE(report.startsWith(QLatin1String("Reported error: 530"))) << report.toStdString();
    EXPECT_EQ(trace.filter(QStringLiteral("> PASS")).size(), 1);
    EXPECT_FALSE(ftp.Connected());
}

TEST_F(FtpServers, SessionKilledMidUploadIsRepeated) {
    NeedRoot();
    ASSERT_TRUE(StartProFtpd(ProTls()));
    TExtFtp ftp;
    SetUpClient(ftp, ports.Control(), 0, true);
    ASSERT_TRUE(ftp.DoConnect(1, true));
    ASSERT_TRUE(ftp.ForceDir(QStringLiteral("up")));
    const QByteArray content = Pattern(8 * 1024 * 1024);
    QBuffer source;
    source.setData(content);
    source.open(QIODevice::ReadOnly);
    bool killed = false;
    ftp.Callbacks.OnWork = [&](TFtpWorkMode, int64_t count) {
        // After more than 1 MiB has been sent, the proftpd session processes are killed once. The
        // listening server stays up for the reconnect.
        if (!killed && count > 1024 * 1024) {
            killed = true;
            server.KillChildren(); // the session serving us dies, the server lives
        }
    };
    EXPECT_EQ(ftp.Flush(source, QStringLiteral("big.bin"), false), frOk)
        << ftp.ErrorReport().toStdString();
    EXPECT_TRUE(killed);
    // A single reconnect must resume the upload so that the full 8 MiB arrive intact. The client
    // must also return to the /up folder it was in.
    EXPECT_EQ(log.filter(QStringLiteral("Trying to reconnect - ")).size(), 1);
    EXPECT_EQ(QuillTest::ReadFile(home + QStringLiteral("/up/big.bin")), content);
    EXPECT_EQ(ftp.fCurrentDir, QStringLiteral("/up"));
}

TEST_F(FtpServers, ServerGoneMidUploadEndsWithAResultCode) {
    ASSERT_TRUE(StartPyFtpd(server, ports, ports.Control(), home));
    TExtFtp ftp;
    SetUpClient(ftp, ports.Control(), 0, true);
    ASSERT_TRUE(ftp.DoConnect(1, true));
    const QByteArray content = Pattern(8 * 1024 * 1024);
    QBuffer source;
    source.setData(content);
    source.open(QIODevice::ReadOnly);
    bool killed = false;
    ftp.Callbacks.OnWork = [&](TFtpWorkMode, int64_t count) {
        if (!killed && count > 1024 * 1024) {
            killed = true;
            // Stop kills the whole server process group, so the reconnect attempts find nothing
            // listening.
            server.Stop();
        }
    };
    EXPECT_EQ(ftp.Flush(source, QStringLiteral("big.bin"), false), frNoConnection);
    EXPECT_TRUE(killed);
    EXPECT_TRUE(ftp.ErrorReport().startsWith(QLatin1String("Reported error: ")));
}

TEST_F(FtpServers, ServerDroppingEveryUploadHitsTheLimit) {
    TPyOptions options;
    // The value goes to the Python server as --drop-stor 1000.
    options.DropStor = 1000;
    ASSERT_TRUE(StartPyFtpd(server, ports, ports.Control(), home, options));
    TExtFtp ftp;
    SetUpClient(ftp, ports.Control(), 0, true);
    ASSERT_TRUE(ftp.DoConnect(1, true));
    QByteArray content("hello");
    QBuffer source(&content);
    source.open(QIODevice::ReadOnly);
    EXPECT_EQ(ftp.Flush(source, QStringLiteral("a.html"), false), frConnectionLost);
    // Every STOR is dropped, so the client sends the initial attempt plus MaxRetries repeats and
    // then gives up with frConnectionLost.
    EXPECT_EQ(trace.filter(QStringLiteral("> STOR a.html")).size(), 1 + TExtFtp::MaxRetries);
}

TEST_F(FtpServers, UnverifiedCertificateNeedsTheUser) {
    // The self-signed certificate cannot be verified without a matching root, so the client needs
    // the user's decision.
    ASSERT_TRUE(StartPyFtpd(server, ports, ports.Control(), home, TPyOptions{Certs().SelfPem}));
    const QString fingerprint = Sha256Fingerprint(Certs().SelfCrt);

    // Nobody to ask, or the user says no: refused, the password never sent.
    for (bool askable : {false, true}) {
        TExtFtp ftp;
        SetUpClient(ftp, ports.Control(), 2, true);
        // The first iteration runs with no callback at all. The second runs with a callback that
        // refuses.
        ftp.Callbacks.OnConfirmCert = nullptr;
        if (askable) ftp.Callbacks.OnConfirmCert = [](const TCerticateInfo&) { return false; };
        EXPECT_FALSE(ftp.DoConnect(3, true));
        EXPECT_EQ(ftp.ErrorReport(), "Reported error: Error verifying server certificate");
        EXPECT_TRUE(ftp.Settings.CertFingerprint.isEmpty());
    }
    // No USER in the whole trace means the login never started on a refused certificate.
    EXPECT_TRUE(trace.filter(QStringLiteral("> USER")).isEmpty());

    // Accepted: the details were shown and the fingerprint is kept.
    TExtFtp ftp;
    SetUpClient(ftp, ports.Control(), 2, true);
    TCerticateInfo shown;
    ftp.Callbacks.OnConfirmCert = [&](const TCerticateInfo& info) {
        shown = info;
        return true;
    };
    RoundTrip(ftp, home);
    EXPECT_EQ(shown.Fingerprint, fingerprint);
    EXPECT_EQ(shown.Server, QStringLiteral("ftps://127.0.0.1:%1").arg(ports.Control()));
    EXPECT_TRUE(shown.Issuer.contains(QLatin1String("127.0.0.1"))) << shown.Issuer.toStdString();
    EXPECT_GT(shown.ValidUntil, QDateTime::currentDateTimeUtc().addYears(5));
    EXPECT_FALSE(shown.VerifyError.isEmpty());
    EXPECT_EQ(ftp.Settings.CertFingerprint, fingerprint);

    // Later connections compare with the kept fingerprint and ask nobody.
    TExtFtp later;
    SetUpClient(later, ports.Control(), 2, true);
    // The kept fingerprint is given in lower case, and the connection must still succeed without
    // asking.
    later.Settings.CertFingerprint = fingerprint.toLower();
    ASSERT_TRUE(later.DoConnect(1, true)) << later.ErrorReport().toStdString();
    ASSERT_TRUE(later.ReConnect(QStringLiteral("/"), false, true));

    // Another certificate on the same server: reconnects are refused.
    server.Stop();
    // The old listener must be gone before the new server can bind the same port with another
    // certificate.
    ASSERT_TRUE(WaitForPortClosed(ports.Control()));
    ASSERT_TRUE(StartPyFtpd(server, ports, ports.Control(), home, TPyOptions{Certs().OtherPem}));
    // No callback is set on this client, so the changed certificate is refused outright.
    EXPECT_FALSE(later.ReConnect(QStringLiteral("/"), false, false));
    EXPECT_EQ(later.ErrorReport(), "Reported error: Error verifying server certificate");

    // Where the user can be asked, the question says that the accepted
    // certificate changed and names it; the change is logged. Refused, the
    // old one stays accepted.
    TExtFtp asked;
    SetUpClient(asked, ports.Control(), 2, true);
    asked.Settings.CertFingerprint = fingerprint;
    TCerticateInfo changed;
    asked.Callbacks.OnConfirmCert = [&](const TCerticateInfo& info) {
        changed = info;
        return false;
    };
    EXPECT_FALSE(asked.DoConnect(1, true));
    // PinnedFingerprint is the accepted one and Fingerprint is the new one. The log line shows old
    // -> new.
    EXPECT_EQ(changed.PinnedFingerprint, fingerprint);
    EXPECT_EQ(changed.Fingerprint, Sha256Fingerprint(Certs().Dir + QStringLiteral("/other.crt")));
    EXPECT_EQ(asked.Settings.CertFingerprint, fingerprint);
    EXPECT_EQ(
        log.filter(QStringLiteral("The certificate of ftps://127.0.0.1:%1 has changed - %2 -> %3")
                       .arg(ports.Control())
                       .arg(fingerprint, changed.Fingerprint))
            .size(),
        1);
}

TEST_F(FtpServers, CertificateForAnotherHostIsNotTrusted) {
    // Signed by the trusted root, but made out for another name.
    ASSERT_TRUE(StartPyFtpd(server, ports, ports.Control(), home, TPyOptions{Certs().OtherPem}));
    TExtFtp ftp;
    SetUpClient(ftp, ports.Control(), 2, true);
    ftp.TlsFiles.RootCertFile = Certs().Ca;
    TCerticateInfo shown;
    ftp.Callbacks.OnConfirmCert = [&](const TCerticateInfo& info) {
        shown = info;
        return false;
    };
    EXPECT_FALSE(ftp.DoConnect(1, true));
    // Even a refused question must carry the name-mismatch text and the issuer from the test root.
    EXPECT_EQ(shown.VerifyError, "The certificate was issued for another server name.");
    EXPECT_TRUE(shown.Issuer.contains(QLatin1String("Quill Test Root")))
        << shown.Issuer.toStdString();
}

TEST_F(FtpServers, ThroughFtpProxyWithHiddenExtensions) {
    NeedRoot();
    ASSERT_TRUE(StartProFtpd(ProTls()));
    // ftp-proxy listens on ports.Proxy() and forwards to proftpd's control port.
    ASSERT_TRUE(StartFtpProxy(proxy, ports, ports.Control(), work + QStringLiteral("/proxy")));
    for (bool passive : {true, false}) {
        TExtFtp ftp;
        SetUpClient(ftp, ports.Control(), 0, passive);
        // Mode 1 logs in through the proxy with USER user@host:port, as the trace check below
        // shows.
        ftp.Settings.ProxyPar.Mode = 1; // USER user@hostname
        ftp.Settings.ProxyPar.Server = QStringLiteral("127.0.0.1");
        ftp.Settings.ProxyPar.Port = ports.Proxy();
        RoundTrip(ftp, home);
        // The proxy hides proftpd's FEAT answer, so the client falls back to 8-bit names and the
        // older commands.
        EXPECT_FALSE(ftp.FeaturesKnown());
        EXPECT_EQ(ftp.Encoding(), fe8Bit);
    }
    EXPECT_EQ(trace.filter(QStringLiteral("> USER test@127.0.0.1:%1").arg(ports.Control())).size(),
              2);
    // The fall-backs ran: PASV for EPSV, LIST for MLSD, MDTM to read and
    // SITE UTIME to set the time.
    EXPECT_EQ(trace.filter(QStringLiteral("> EPSV")).size(), 1);
    EXPECT_FALSE(trace.filter(QStringLiteral("> PASV")).isEmpty());
    EXPECT_TRUE(trace.filter(QStringLiteral("> MLSD")).isEmpty());
    EXPECT_FALSE(trace.filter(QStringLiteral("> LIST")).isEmpty());
    EXPECT_FALSE(trace.filter(QStringLiteral("> MDTM Page One.html")).isEmpty());
    EXPECT_FALSE(trace.filter(QStringLiteral("> SITE UTIME ")).isEmpty());
}
