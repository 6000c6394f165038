#include "FtpBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>

namespace FtpBench {

using namespace FtpTest;

namespace {

// This file's folder (a relative name is relative to the build folder, the
// executable's parent: ccache rewrites them).
QString BenchDir() {
    // `__FILE__` is the path the compiler was given. When it is relative, it is resolved against
    // the parent of the executable's folder: an executable in /b/bin and "bench/FtpBench.cpp" give
    // /b/bin/../bench/FtpBench.cpp, whose folder is returned.
    QString file = QStringLiteral(__FILE__);
    if (QFileInfo(file).isRelative())
        file = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).filePath(file);
    return QFileInfo(file).absolutePath();
}

} // namespace

bool StartServer(TServerProcess& server, TPortBlock& ports, const QString& home,
                 const QString& workDir, const TCertificates& certs, QString& name,
                 bool behindProxy, const TPortBlock* dataPorts) {
    // Behind the proxy, the server takes the second loopback address and announces the first, so
    // clients' passive data connections also go through the proxy. Without the proxy, the
    // masquerade stays empty.
    const QString address = behindProxy ? QStringLiteral("127.0.0.2") : QStringLiteral("127.0.0.1");
    const QString masquerade = behindProxy ? QStringLiteral("127.0.0.1") : QString();
    // `name` is set before the start call, so it names the server even when starting fails.
    // proftpd gets the certificate and key as separate files and its own work subfolder. pyftpdlib
    // takes the combined PEM and the control port explicitly.
    if (RunningAsRoot()) {
        TProOptions options;
        options.Cert = certs.ServerCrt;
        options.Key = certs.ServerKey;
        options.Address = address;
        options.Masquerade = masquerade;
        options.PassiveBlock = dataPorts;
        name = QStringLiteral("proftpd");
        return StartProFtpd(server, ports, home, workDir + QStringLiteral("/proftpd"), options);
    }
    name = QStringLiteral("pyftpdlib");
    TPyOptions options(certs.ServerPem);
    options.Address = address;
    options.Masquerade = masquerade;
    options.PassiveBlock = dataPorts;
    return StartPyFtpd(server, ports, ports.Control(), home, options);
}

bool StartDelayProxy(TServerProcess& proxy, const TPortBlock& ports, int delayMs,
                     const TPortBlock* dataPorts) {
    QStringList trace;
    // What passes on the control connections, for a look at the round trips.
    const QString traceFile = qEnvironmentVariable("QUILL_BENCH_PROXY_TRACE");
    // The trace arguments go after all the others and only when the variable is set and non-empty.
    if (!traceFile.isEmpty()) trace << QStringLiteral("--trace") << traceFile;
    // `--ports` gets "control,first-last". For example, control 2121 with passive ports 2122 to
    // 2136 gives "2121,2122-2136". With `dataPorts` the range runs from its Port(0) to Last()
    // instead.
    return proxy.Start(QStringLiteral("/usr/bin/python3"),
                       QStringList{BenchDir() + QStringLiteral("/delay_proxy.py"),
                                   QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
                                   QStringLiteral("--target"), QStringLiteral("127.0.0.2"),
                                   QStringLiteral("--delay-ms"), QString::number(delayMs),
                                   QStringLiteral("--ports"),
                                   QStringLiteral("%1,%2-%3")
                                       .arg(ports.Control())
                                       .arg(dataPorts ? dataPorts->Port(0) : ports.PassiveFrom())
                                       .arg(dataPorts ? dataPorts->Last() : ports.PassiveTo())} +
                           trace,
                       ports.Control());
}

double LftpMirror(const char* who, uint16_t port, const QString& ca, const QString& local,
                  const QString& remote, bool tls, int parallel) {
    QString script = QStringLiteral(
        "set cmd:interactive false; set net:max-retries 1; set ftp:passive-mode on; ");
    // Without TLS, lftp is told not to use TLS at all, so the plain run stays plain. With TLS,
    // both control and data are protected, and the server is checked against `ca`.
    if (tls)
        script += QStringLiteral(
                      "set ftp:ssl-force true; set ftp:ssl-protect-data true; set ssl:ca-file %1; ")
                      .arg(ca);
    else
        script += QStringLiteral("set ftp:ssl-allow no; ");
    // The credentials match the server's user "test". The three-argument arg fills %2 to %4 at
    // once, and %2 stays empty when `parallel` is 1 or less.
    script += QStringLiteral("open -u test,secret ftp://127.0.0.1:%1; mirror -R --only-newer "
                             "--no-perms %2 %3 %4")
                  .arg(port)
                  .arg(parallel > 1 ? QStringLiteral("--parallel=%1").arg(parallel) : QString(),
                       local, remote);
    // The timer starts before lftp is launched, so its startup, login and listing count, as they
    // do for our client.
    QElapsedTimer timer;
    timer.start();
    QProcess lftp;
    // Merged channels let the failure message show lftp's errors along with its normal output.
    lftp.setProcessChannelMode(QProcess::MergedChannels);
    lftp.start(QStringLiteral("lftp"), {QStringLiteral("-c"), script});
    // The wait is capped at ten minutes. A timeout and a nonzero exit code both give -1.
    if (!lftp.waitForFinished(600000) || lftp.exitCode() != 0) {
        std::fprintf(stderr, "%s: lftp: %s\n", who, lftp.readAll().constData());
        return -1;
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// The vector is taken by value, so sorting leaves the caller's copy alone. An even count gives the
// upper middle: {3, 1, 2, 4} gives 3. An empty vector gives 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace FtpBench
