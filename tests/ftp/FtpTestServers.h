#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

// Real FTP servers on 127.0.0.1 for the tests: pyftpdlib, proftpd and
// ftp-proxy, each started in its own session (setsid) and stopped with its
// whole process group.
namespace FtpTest {

// A block of ports below 32768 (where the system never picks outgoing
// ports) reserved for this process: chosen from the PID, locked with a file
// lock so that parallel test processes never share one, and checked free.
class TPortBlock {
public:
    static constexpr int Size = 40;
    TPortBlock();
    ~TPortBlock();
    uint16_t Port(int index) const { return static_cast<uint16_t>(FBase + index); }
    // Layout of a block.
    uint16_t Control() const { return Port(0); }
    uint16_t Implicit() const { return Port(1); }
    uint16_t Proxy() const { return Port(2); }
    uint16_t Spare() const { return Port(3); }
    uint16_t PassiveFrom() const { return Port(10); }
    uint16_t PassiveTo() const { return Port(24); }
    uint16_t ProxyPassiveFrom() const { return Port(25); }
    uint16_t ProxyPassiveTo() const { return Port(39); }
    uint16_t Last() const { return Port(Size - 1); }

private:
    int FBase = 0;
    int FLockFd = -1;
};

bool PortIsFree(uint16_t port);
// Polls until something accepts connections on the port.
bool WaitForPort(uint16_t port, int timeoutMs = 10000,
                 const QString& host = QStringLiteral("127.0.0.1"));
bool WaitForPortClosed(uint16_t port, int timeoutMs = 5000);

// The certificates of make_certs.sh in `dir`.
struct TCertificates {
    QString Dir;
    QString Ca, ServerCrt, ServerKey, ServerPem, OtherPem, ExpiredPem, SelfCrt, SelfKey, SelfPem,
        ClientCrt, ClientKey;
    QString ClientKeyPass = QStringLiteral("clientpass");
    static TCertificates Make(const QString& dir);
};

// A server process in its own process group.
class TServerProcess {
public:
    ~TServerProcess() { Stop(); }
    bool Start(const QString& program, const QStringList& args, uint16_t readyPort,
               const QString& host = QStringLiteral("127.0.0.1"));
    void Stop();
    // Kills the processes the server started for its clients (proftpd keeps
    // one per connection), not the server itself.
    void KillChildren();
    qint64 Pid() const { return FPid; }
    QString Output() const;

private:
    std::unique_ptr<QProcess> FProcess;
    qint64 FPid = 0;
};

struct TPyOptions {
    TPyOptions() = default;
    explicit TPyOptions(const QString& certPem) : CertPem(certPem) {}
    QString CertPem; // empty: plain FTP only
    bool Implicit = false;
    int DropStor = 0;
    int CutStor = 0; // drop the connection after this many bytes of every upload
    QString Masquerade;
    QString SniLog;  // file that receives the server name of each TLS handshake
    QString StorLog; // file that receives the number of connections that uploaded
    QString ListLog; // file that receives the number of connections that read a listing
    // Every session but the first ends after this many time stamps, and no
    // new one is let in from then on.
    int ExtraSessionsEnd = 0;
    QString Address = QStringLiteral("127.0.0.1"); // where it listens
    const TPortBlock* PassiveBlock =
        nullptr; // all its ports for data instead of the 15 of the block
};

// pyftpdlib with user "test", password "secret" and `home` as root.
bool StartPyFtpd(TServerProcess& server, const TPortBlock& ports, uint16_t port,
                 const QString& home, const TPyOptions& options = {});

struct TProOptions {
    QString Cert, Key;
    QString ClientCa; // non-empty: client certificates are required (TLSVerifyClient)
    bool TlsRequired = false;
    // "TLSv1.2 TLSv1.3", or "TLSv1.2" alone: then the data connections
    // resume the control connection's session itself (session tickets are
    // a TLS 1.3 matter), which is where a client's unclean closes show.
    QString TlsProtocol = QStringLiteral("TLSv1.2 TLSv1.3");
    QString Address = QStringLiteral("127.0.0.1"); // where it listens
    QString Masquerade; // the address its passive replies name, when not its own
    const TPortBlock* PassiveBlock =
        nullptr; // all its ports for data instead of the 15 of the block
};

// proftpd (plain and explicit TLS on Control(), implicit TLS on Implicit())
// with user "test", password "secret", chrooted to `home`. Needs root.
bool StartProFtpd(TServerProcess& server, const TPortBlock& ports, const QString& home,
                  const QString& workDir, const TProOptions& options);

// ftp-proxy on Proxy() in front of `destPort`.
bool StartFtpProxy(TServerProcess& server, const TPortBlock& ports, uint16_t destPort,
                   const QString& workDir);

QString FixtureDir();
bool RunningAsRoot();
// Makes `dir` and its files usable by the servers' unprivileged sessions.
void OpenUp(const QString& dir);

} // namespace FtpTest
