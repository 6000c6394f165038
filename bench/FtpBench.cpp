#include "FtpBench.h"

#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>

namespace FtpBench {

using namespace FtpTest;

bool StartServer(TServerProcess& server, TPortBlock& ports, const QString& home,
                 const QString& workDir, const TCertificates& certs, QString& name,
                 int replyDelayMs) {
    if (RunningAsRoot() && replyDelayMs <= 0) {
        TProOptions options;
        options.Cert = certs.ServerCrt;
        options.Key = certs.ServerKey;
        name = QStringLiteral("proftpd");
        return StartProFtpd(server, ports, home, workDir + QStringLiteral("/proftpd"), options);
    }
    name = QStringLiteral("pyftpdlib");
    TPyOptions options(certs.ServerPem);
    options.ReplyDelayMs = replyDelayMs;
    if (replyDelayMs > 0)
        name += QStringLiteral(" holding back every reply %1 ms").arg(replyDelayMs);
    return StartPyFtpd(server, ports, ports.Control(), home, options);
}

double LftpMirror(const char* who, uint16_t port, const QString& ca, const QString& local,
                  const QString& remote, bool tls, int parallel) {
    QString script = QStringLiteral(
        "set cmd:interactive false; set net:max-retries 1; set ftp:passive-mode on; ");
    if (tls)
        script += QStringLiteral(
                      "set ftp:ssl-force true; set ftp:ssl-protect-data true; set ssl:ca-file %1; ")
                      .arg(ca);
    else
        script += QStringLiteral("set ftp:ssl-allow no; ");
    script += QStringLiteral("open -u test,secret ftp://127.0.0.1:%1; mirror -R --only-newer "
                             "--no-perms %2 %3 %4")
                  .arg(port)
                  .arg(parallel > 1 ? QStringLiteral("--parallel=%1").arg(parallel) : QString(),
                       local, remote);
    QElapsedTimer timer;
    timer.start();
    QProcess lftp;
    lftp.setProcessChannelMode(QProcess::MergedChannels);
    lftp.start(QStringLiteral("lftp"), {QStringLiteral("-c"), script});
    if (!lftp.waitForFinished(600000) || lftp.exitCode() != 0) {
        std::fprintf(stderr, "%s: lftp: %s\n", who, lftp.readAll().constData());
        return -1;
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace FtpBench
