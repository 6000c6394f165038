/*
 * Provides the test harness around real FTP servers. It reserves a block of loopback ports per
 * test process through lock files, generates certificates with a fixture script, and fills config
 * templates by replacing @KEY@ placeholders. It then starts pyftpdlib, proftpd or ftp-proxy as
 * child processes. TServerProcess::Start puts each server in its own session and returns only once
 * the server's port accepts connections. Stop tears down the whole process group, while
 * KillChildren ends only the server's child processes. The port helpers poll every 20 ms until
 * their time limit.
 */
#include "FtpTestServers.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace FtpTest {

namespace {

// Port blocks are carved out of this range, Size ports at a time.
constexpr int FirstPort = 20000;
constexpr int LastPort = 32000;

// A host that is not a dotted IPv4 address, such as "localhost", falls back to 127.0.0.1.
sockaddr_in Loopback(uint16_t port, const QString& host = QStringLiteral("127.0.0.1")) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (::inet_pton(AF_INET, host.toLatin1().constData(), &a.sin_addr) != 1)
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A successful connect means something is listening on the port. The socket is closed at once.
bool CanConnect(uint16_t port, const QString& host) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in a = Loopback(port, host);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof(a)) == 0;
    ::close(fd);
    return ok;
}

// Each @KEY@ in the text is replaced with its value, for example "@PORT@" becomes "20001".
// Placeholders without a value stay as they are.
QString Fill(QString text, const QList<QPair<QString, QString>>& values) {
    for (const auto& [key, value] : values)
        text.replace(u'@' + key + u'@', value);
    return text;
}

// Existing content is truncated, so a rewritten config never keeps lines from an older run.
bool WriteText(const QString& file, const QString& text) {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    f.write(text.toUtf8());
    return true;
}

// An unreadable file yields an empty string, which callers treat like an empty file.
QString ReadText(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// The source folder macro wins when the build defines it. Otherwise the fixtures folder is looked
// up beside this source file.
QString FixtureDir() {
#ifdef QUILL_TEST_SOURCE_DIR
    return QStringLiteral(QUILL_TEST_SOURCE_DIR "/ftp/fixtures");
#else
    // The benchmark: beside this file. A relative name (ccache rewrites
    // them) is relative to the build folder, the executable's parent.
    QString file = QStringLiteral(__FILE__);
    // A relative __FILE__ is resolved against the parent of the executable's folder.
    if (QFileInfo(file).isRelative())
        file = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).filePath(file);
    return QFileInfo(file).absolutePath() + QStringLiteral("/fixtures");
#endif
}

bool RunningAsRoot() {
    return ::geteuid() == 0;
}

// A successful bind means no socket is bound to the port at this moment. Because the socket is
// closed right away, the result is only a snapshot.
bool PortIsFree(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in a = Loopback(port);
    const bool ok = ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof(a)) == 0;
    ::close(fd);
    return ok;
}

// The port is polled until a connect succeeds or timeoutMs elapses.
bool WaitForPort(uint16_t port, int timeoutMs, const QString& host) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        if (CanConnect(port, host)) return true;
        QThread::msleep(20);
    }
    return false;
}

// The port is polled until connects are refused, which lets a restart rebind the same port.
bool WaitForPortClosed(uint16_t port, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        if (!CanConnect(port, QStringLiteral("127.0.0.1"))) return true;
        QThread::msleep(20);
    }
    return false;
}

TPortBlock::TPortBlock() {
    // The search starts at the block picked by the process id and wraps around, so concurrent test
    // processes tend to try different blocks first. With, say, 100 blocks, pid 12345 starts at
    // block 45.
    const int blocks = (LastPort - FirstPort) / Size;
    const int first = static_cast<int>(::getpid()) % blocks;
    for (int i = 0; i < blocks; ++i) {
        const int block = (first + i) % blocks;
        const QByteArray lockName =
            QByteArray("/tmp/quill-ftp-ports-") + QByteArray::number(block) + ".lock";
        const int fd = ::open(lockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) continue;
        // A non-blocking exclusive flock: a block locked by another process is skipped instead of
        // waited for. The lock lasts as long as the descriptor stays open.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        // Every port of the block must be bindable, otherwise the lock is dropped and the next
        // block is tried.
        const int base = FirstPort + block * Size;
        bool free = true;
        for (int p = 0; p < Size && free; ++p)
            free = PortIsFree(static_cast<uint16_t>(base + p));
        if (!free) {
            ::close(fd);
            continue;
        }
        FBase = base;
        FLockFd = fd;
        return;
    }
    // qFatal aborts the test process when every block is taken or busy.
    qFatal("no free block of test ports");
}

TPortBlock::~TPortBlock() {
    // Closing the descriptor releases the flock, which frees the block for other processes.
    if (FLockFd >= 0) ::close(FLockFd);
}

TCertificates TCertificates::Make(const QString& dir) {
    QDir().mkpath(dir);
    TCertificates c;
    c.Dir = dir;
    QProcess p;
    // The script gets the target folder and the client key pass phrase. The files are then
    // expected under the fixed names below.
    p.start(QStringLiteral("/bin/sh"),
            {FixtureDir() + QStringLiteral("/make_certs.sh"), dir, c.ClientKeyPass});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) qFatal("make_certs.sh failed");
    auto f = [&](const char* name) { return dir + u'/' + QLatin1String(name); };
    c.Ca = f("ca.crt");
    c.ServerCrt = f("server.crt");
    c.ServerKey = f("server.key");
    c.ServerPem = f("server.pem");
    c.OtherPem = f("other.pem");
    c.ExpiredPem = f("expired.pem");
    c.SelfCrt = f("self.crt");
    c.SelfKey = f("self.key");
    c.SelfPem = f("self.pem");
    c.ClientCrt = f("client.crt");
    c.ClientKey = f("client.key");
    return c;
}

bool TServerProcess::Start(const QString& program, const QStringList& args, uint16_t readyPort,
                           const QString& host) {
    // Any earlier process held by this object is stopped first, so Start can be called again on
    // the same object.
    Stop();
    FProcess = std::make_unique<QProcess>();
    FProcess->setProcessChannelMode(QProcess::MergedChannels);
    // setsid in the child makes the server the leader of a new process group whose id equals its
    // pid. That is why Stop can signal -FPid to reach the server and every session it forks.
    FProcess->setChildProcessModifier([] { ::setsid(); });
    FProcess->start(program, args);
    if (!FProcess->waitForStarted(10000)) return false;
    FPid = FProcess->processId();
    // The server counts as ready only once readyPort accepts a connection. A server that never
    // listens is stopped and reported as a failure.
    if (!WaitForPort(readyPort, 10000, host)) {
        Stop();
        return false;
    }
    return true;
}

void TServerProcess::KillChildren() {
    if (FPid <= 0) return;
    // The /proc entries with numeric names are processes. Their stat line is parsed for the parent
    // pid.
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString dir = it.next();
        bool ok = false;
        const qint64 pid = QFileInfo(dir).fileName().toLongLong(&ok);
        if (!ok) continue;
        const QString stat = ReadText(dir + QStringLiteral("/stat"));
        // "pid (name) state ppid ..."
        const qsizetype close = stat.lastIndexOf(u')');
        if (close < 0) continue;
        const QStringList fields = stat.mid(close + 2).split(u' ');
        // Only direct children of the server are killed, and the server itself keeps listening.
        if (fields.size() > 1 && fields[1].toLongLong() == FPid)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
}

void TServerProcess::Stop() {
    if (!FProcess) return;
    // SIGTERM first, giving the group 3 s to exit, and SIGKILL only when the group does not.
    if (FPid > 0 && FProcess->state() != QProcess::NotRunning) {
        ::kill(-static_cast<pid_t>(FPid), SIGTERM);
        if (!FProcess->waitForFinished(3000)) {
            ::kill(-static_cast<pid_t>(FPid), SIGKILL);
            FProcess->waitForFinished(3000);
        }
    }
    // Session processes that outlived the server.
    if (FPid > 0) ::kill(-static_cast<pid_t>(FPid), SIGKILL);
    // Dropping the QProcess and zeroing FPid makes a repeated Stop or KillChildren do nothing.
    FProcess.reset();
    FPid = 0;
}

QString TServerProcess::Output() const {
    // Returns whatever output is buffered now. stdout and stderr are merged.
    return FProcess ? QString::fromUtf8(FProcess->readAll()) : QString();
}

bool StartPyFtpd(TServerProcess& server, const TPortBlock& ports, uint16_t port,
                 const QString& home, const TPyOptions& options) {
    // The passive range comes from options.PassiveBlock when one is given, and from the fixture's
    // own block otherwise.
    QStringList args = {
        FixtureDir() + QStringLiteral("/pyftpd_server.py"),
        QStringLiteral("--port"),
        QString::number(port),
        QStringLiteral("--home"),
        home,
        QStringLiteral("--passive"),
        options.PassiveBlock
            ? QStringLiteral("%1-%2")
                  .arg(options.PassiveBlock->Port(0))
                  .arg(options.PassiveBlock->Last())
            : QStringLiteral("%1-%2").arg(ports.PassiveFrom()).arg(ports.PassiveTo())};
    if (!options.CertPem.isEmpty()) args << QStringLiteral("--cert") << options.CertPem;
    if (options.Implicit) args << QStringLiteral("--implicit");
    if (options.DropStor > 0)
        args << QStringLiteral("--drop-stor") << QString::number(options.DropStor);
    if (options.CutStor > 0)
        args << QStringLiteral("--cut-stor") << QString::number(options.CutStor);
    if (!options.Masquerade.isEmpty()) args << QStringLiteral("--masquerade") << options.Masquerade;
    if (!options.SniLog.isEmpty()) args << QStringLiteral("--sni-log") << options.SniLog;
    if (!options.StorLog.isEmpty()) args << QStringLiteral("--stor-log") << options.StorLog;
    if (!options.ListLog.isEmpty()) args << QStringLiteral("--list-log") << options.ListLog;
    if (options.ExtraSessionsEnd > 0)
        args << QStringLiteral("--extra-sessions-end") << QString::number(options.ExtraSessionsEnd);
    // The same address is used both for listening and for the readiness check.
    args << QStringLiteral("--address") << options.Address;
    // Debian's modules are seen by Debian's interpreter only.
    return server.Start(QStringLiteral("/usr/bin/python3"), args, port, options.Address);
}

void OpenUp(const QString& dir) {
    ::chmod(QFile::encodeName(dir).constData(), 0777);
}

// Writes a passwd file holding a SHA-512 crypt hash of "secret" for user test with uid and gid
// 65534, plus a matching group file. It then fills the proftpd.conf template and starts proftpd in
// the foreground.
bool StartProFtpd(TServerProcess& server, const TPortBlock& ports, const QString& home,
                  const QString& workDir, const TProOptions& options) {
    QDir().mkpath(workDir);
    QDir().mkpath(home);
    ::chmod(QFile::encodeName(home).constData(), 0777);
    // proftpd refuses a user file others can read.
    QProcess hash;
    hash.start(QStringLiteral("openssl"),
               {QStringLiteral("passwd"), QStringLiteral("-6"), QStringLiteral("secret")});
    hash.waitForFinished(10000);
    const QString hashed = QString::fromLatin1(hash.readAllStandardOutput()).trimmed();
    const QString passwd = workDir + QStringLiteral("/passwd");
    WriteText(passwd, QStringLiteral("test:%1:65534:65534::%2:/bin/sh\n").arg(hashed, home));
    ::chmod(QFile::encodeName(passwd).constData(), 0600);
    WriteText(workDir + QStringLiteral("/group"), QStringLiteral("nogroup:x:65534:\n"));
    QString clientCert;
    // Client certificate checking is switched on only when a client CA file is given. Otherwise
    // the placeholder becomes empty.
    if (!options.ClientCa.isEmpty())
        clientCert =
            QStringLiteral("TLSVerifyClient on\nTLSCACertificateFile %1").arg(options.ClientCa);
    const QString conf = Fill(
        ReadText(FixtureDir() + QStringLiteral("/proftpd.conf.in")),
        {{QStringLiteral("PORT"), QString::number(ports.Control())},
         {QStringLiteral("IMPLICIT_PORT"), QString::number(ports.Implicit())},
         {QStringLiteral("DIR"), workDir},
         {QStringLiteral("PASV_FROM"),
          QString::number(options.PassiveBlock ? options.PassiveBlock->Port(0)
                                               : ports.PassiveFrom())},
         {QStringLiteral("PASV_TO"),
          QString::number(options.PassiveBlock ? options.PassiveBlock->Last() : ports.PassiveTo())},
         {QStringLiteral("CERT"), options.Cert},
         {QStringLiteral("KEY"), options.Key},
         {QStringLiteral("TLS_REQUIRED"),
          options.TlsRequired ? QStringLiteral("on") : QStringLiteral("off")},
         {QStringLiteral("CLIENT_CERT"), clientCert},
         {QStringLiteral("TLS_PROTOCOL"), options.TlsProtocol},
         {QStringLiteral("ADDRESS"), options.Address},
         {QStringLiteral("MASQUERADE"),
          options.Masquerade.isEmpty()
              ? QString()
              : QStringLiteral("MasqueradeAddress %1").arg(options.Masquerade)}});
    const QString confFile = workDir + QStringLiteral("/proftpd.conf");
    WriteText(confFile, conf);
    if (!server.Start(QStringLiteral("proftpd"),
                      {QStringLiteral("-n"), QStringLiteral("-q"), QStringLiteral("-c"), confFile},
                      ports.Control(), options.Address))
        return false;
    // Start has waited for the control port. The implicit-TLS port is checked as well, so tests
    // may use either port right away.
    return WaitForPort(ports.Implicit(), 10000, options.Address);
}

bool StartFtpProxy(TServerProcess& server, const TPortBlock& ports, uint16_t destPort,
                   const QString& workDir) {
    // The log folder is opened up to everyone, because the proxy may write its logs as another
    // user.
    const QString logDir = workDir + QStringLiteral("/proxylog");
    QDir().mkpath(logDir);
    ::chmod(QFile::encodeName(logDir).constData(), 0777);
    const QString conf =
        Fill(ReadText(FixtureDir() + QStringLiteral("/ftp-proxy.conf.in")),
             {{QStringLiteral("PORT"), QString::number(ports.Proxy())},
              {QStringLiteral("DEST_PORT"), QString::number(destPort)},
              {QStringLiteral("PASV_FROM"), QString::number(ports.ProxyPassiveFrom())},
              {QStringLiteral("PASV_TO"), QString::number(ports.ProxyPassiveTo())},
              {QStringLiteral("DIR"), logDir}});
    const QString confFile = workDir + QStringLiteral("/ftp-proxy.conf");
    WriteText(confFile, conf);
    // Readiness is judged by the proxy's own listening port.
    return server.Start(
        QStringLiteral("ftp-proxy"),
        {QStringLiteral("-d"), QStringLiteral("-n"), QStringLiteral("-f"), confFile},
        ports.Proxy());
}

} // namespace FtpTest
