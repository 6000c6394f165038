// Publishing a site with the transfer engine against lftp's `mirror -R`, on
// the same loopback server in the same run: 2,000 files of 2 KB to 200 KB
// in 20 folders, plain FTP and TLS (PROT P). First the whole upload into an
// empty folder, then a second run with nothing to send. Prints the times and
// our time / lftp's time (median of the rounds; lower is better), against
// lftp one file after the other and lftp with --parallel=4.
//
// --delay-ms D puts D ms of delay on the loopback interface in each
// direction (tc netem; needs root) for the run, so that every round trip
// costs what it costs over the internet; it is taken off at the end. Where
// the kernel has no netem, the server listens on 127.0.0.2 behind
// delay_proxy.py on 127.0.0.1, which holds back each direction D ms
// (control and data connections, TLS passing through untouched).
//
// --only NAME,NAME,... runs only those contenders (quill, quill-1, lftp,
// lftp-p4), for a quicker comparison of two.
//
// bench_publish [--files N] [--rounds N] [--connections N] [--delay-ms D] [--only NAMES]
#include "FtpBench.h"

#include "ftp/FtpUtils.h"
#include "projects/ProjectInfo.h"
#include "publish/TransferEngine.h"
#include "publish/TransferLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sys/stat.h>
#include <vector>

using namespace FtpTest;
using namespace FtpBench;

namespace {

class TQuietReporter final : public TTransferReporter {
public:
    void ShowWindow(const QString&, const QString&, const QString&) override {}
    void StartCopy() override {}
    void StartSync() override {}
    void StartDelete() override {}
    void SetAction(const QString&) override {}
    void SetDir(const QString&) override {}
    void SetStatus(const QString&) override {}
    void SetError(const QString&) override {}
    void UpdateProgress(int64_t, int64_t) override {}
    void ShowError(const QString& text) override {
        std::fprintf(stderr, "bench_publish: %s\n", qPrintable(text));
    }
};

struct TSetup {
    QString Local;
    QString Home;
    QString LogName;
    QString Ca;
    uint16_t Port = 0;
    int Files = 0;
};

int CountFiles(const QString& folder) {
    int n = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

// One run of the engine ("All project files"); the number of files sent, or -1.
double PublishOurs(const TSetup& s, const QString& remote, bool tls, int connections, int& sent) {
    TProjectInfo project;
    project.ProjPath = s.Local + u'/';
    project.TransferMode = tmFtp;
    project.Host = QStringLiteral("127.0.0.1");
    project.Port = s.Port;
    project.Username = QStringLiteral("test");
    project.Password = QStringLiteral("secret");
    project.Passive = true;
    project.SecureMode = tls ? 2 : 0;
    project.Connections = connections;
    project.RemotePath = remote;
    project.BinTypes = QStringLiteral("gif,jpg,png,bin");
    TTransferLog log(s.LogName);
    TQuietReporter reporter;
    std::atomic<bool> stop{false};
    QElapsedTimer timer;
    timer.start();
    TExtFtp ftp;
    SetUpFtpClient(ftp, project);
    ftp.TlsFiles.RootCertFile = s.Ca;
    log.OpenLog();
    log.LogHeader(QStringLiteral("Transfer files to server"));
    TTransferEngine engine(project, log, reporter, stop);
    engine.Ftp = &ftp;
    const TTransferOutcome out = engine.Transfer(TTransferRequest::FromBits(selAllFiles));
    log.CloseLog();
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    if (out.Deleted < 0 || !out.ErrorMessage.isEmpty()) {
        std::fprintf(stderr, "bench_publish: run failed: %s\n", qPrintable(out.ErrorMessage));
        // The end of the transfer log says why.
        QFile logFile(s.LogName);
        if (logFile.open(QIODevice::ReadOnly)) {
            const QByteArray text = logFile.readAll();
            std::fprintf(stderr, "%s\n", text.right(3000).constData());
        }
        return -1;
    }
    sent = out.Copied;
    return seconds;
}

// tc netem on the loopback interface for as long as it lives.
class TLoopbackDelay {
public:
    explicit TLoopbackDelay(int ms) {
        if (ms <= 0) return;
        FOn = Tc({QStringLiteral("qdisc"), QStringLiteral("add"), QStringLiteral("dev"),
                  QStringLiteral("lo"), QStringLiteral("root"), QStringLiteral("netem"),
                  QStringLiteral("delay"), QStringLiteral("%1ms").arg(ms)});
    }
    ~TLoopbackDelay() {
        if (FOn)
            Tc({QStringLiteral("qdisc"), QStringLiteral("del"), QStringLiteral("dev"),
                QStringLiteral("lo"), QStringLiteral("root")});
    }
    bool On() const { return FOn; }

private:
    static bool Tc(const QStringList& args) {
        QProcess tc;
        tc.start(QStringLiteral("tc"), args);
        return tc.waitForFinished(10000) && tc.exitStatus() == QProcess::NormalExit &&
               tc.exitCode() == 0;
    }
    bool FOn = false;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int files = 2000;
    int rounds = 3;
    int connections = TProjectInfo::DefaultConnections;
    int delayMs = 0;
    QStringList only;
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--files") == 0)
            files = std::max(1, atoi(argv[++i]));
        else if (qstrcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, atoi(argv[++i]));
        else if (qstrcmp(argv[i], "--connections") == 0)
            connections = std::clamp(atoi(argv[++i]), 1, TProjectInfo::MaxConnections);
        else if (qstrcmp(argv[i], "--delay-ms") == 0)
            delayMs = std::max(0, atoi(argv[++i]));
        else if (qstrcmp(argv[i], "--only") == 0)
            only = QString::fromLocal8Bit(argv[++i]).split(u',', Qt::SkipEmptyParts);
    }
    if (QStandardPaths::findExecutable(QStringLiteral("lftp")).isEmpty()) {
        std::printf("bench_publish: lftp is not installed; nothing to compare with\n");
        return 0;
    }

    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/quill-bench-publish-XXXXXX"));
    ::chmod(QFile::encodeName(temp.path()).constData(), 0755);
    TSetup s;
    s.Files = files;
    s.Local = temp.path() + QStringLiteral("/site");
    s.Home = temp.path() + QStringLiteral("/home");
    s.LogName = temp.path() + QStringLiteral("/publish.log");
    QDir().mkpath(s.Home);
    OpenUp(s.Home);

    // Sizes spread evenly on a log scale between 2 KB and 200 KB.
    std::mt19937 random(20240115);
    std::uniform_real_distribution<double> exponent(std::log(2048.0), std::log(204800.0));
    const QDateTime stamp = QDateTime::currentDateTimeUtc().addDays(-3);
    qint64 totalBytes = 0;
    const char* extensions[] = {"html", "css", "js", "png", "jpg"};
    for (int i = 0; i < files; ++i) {
        const int size = static_cast<int>(std::exp(exponent(random)));
        QByteArray data(size, '\0');
        for (int b = 0; b < size; ++b)
            data[b] = static_cast<char>(random() & 0xFF);
        const QString folder =
            s.Local + QStringLiteral("/part%1").arg(i % 20, 2, 10, QLatin1Char('0'));
        QDir().mkpath(folder);
        QFile f(folder + QStringLiteral("/file%1.%2")
                             .arg(i, 4, 10, QLatin1Char('0'))
                             .arg(QLatin1String(extensions[i % 5])));
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write(data);
        f.setFileTime(stamp, QFileDevice::FileModificationTime);
        totalBytes += size;
    }
    const TCertificates certs = TCertificates::Make(temp.path() + QStringLiteral("/certs"));
    s.Ca = certs.Ca;

    TPortBlock ports;
    TServerProcess server;
    QString serverName;
    // The delay on the loopback interface where the kernel allows it; else
    // a proxy in front of the server holds back what passes.
    const TLoopbackDelay delay(delayMs);
    const bool proxied = delayMs > 0 && !delay.On();
    const TPortBlock dataPorts;
    if (!StartServer(server, ports, s.Home, temp.path(), certs, serverName, proxied, &dataPorts))
        return 1;
    TServerProcess proxy;
    if (proxied && !StartDelayProxy(proxy, ports, delayMs, &dataPorts)) {
        std::fprintf(stderr, "bench_publish: the delaying proxy did not start\n");
        return 1;
    }
    s.Port = ports.Control();
    std::printf("Publishing %d files (%.1f MB, 2 KB to 200 KB, 20 folders) to %s on 127.0.0.1, "
                "%s, quill with %d connection(s), median of %d rounds\n",
                files, static_cast<double>(totalBytes) / 1048576.0, qPrintable(serverName),
                delay.On() ? qPrintable(QStringLiteral("%1 ms netem delay each way").arg(delayMs))
                : proxied
                    ? qPrintable(QStringLiteral("%1 ms delay each way by a proxy").arg(delayMs))
                    : "no delay on the loopback",
                connections, rounds);
    int status = 0;
    // The contenders, taking turns in each round.
    enum { quill, quill1, lftp, lftp4, count };
    const char* names[count] = {"quill", "quill-1", "lftp", "lftp-p4"};
    for (const bool tls : {false, true}) {
        std::vector<double> first[count], again[count];
        for (int r = 0; r < rounds; ++r) {
            for (int turn = 0; turn < count; ++turn) {
                const int who = (turn + r) % count;
                if (who == quill1 && connections == 1) continue;
                if (!only.isEmpty() && !only.contains(QLatin1String(names[who]))) continue;
                const QString remote =
                    QStringLiteral("/%1-%2-%3")
                        .arg(QLatin1String(names[who]))
                        .arg(tls ? QStringLiteral("tls") : QStringLiteral("plain"))
                        .arg(r);
                int sent = 0, sentAgain = 0;
                const auto once = [&](int& n) {
                    switch (who) {
                    case quill:
                        return PublishOurs(s, remote, tls, connections, n);
                    case quill1:
                        return PublishOurs(s, remote, tls, 1, n);
                    default:
                        n = -1;
                        return LftpMirror("bench_publish", s.Port, s.Ca, s.Local, remote, tls,
                                          who == lftp4 ? 4 : 1);
                    }
                };
                const double t1 = once(sent);
                const double t2 = once(sentAgain);
                if (t1 < 0 || t2 < 0 || CountFiles(s.Home + remote) != files ||
                    (sent >= 0 && (sent != files || sentAgain != 0))) {
                    std::printf("  %s failed (%s: %d sent, then %d)\n", names[who],
                                qPrintable(remote), sent, sentAgain);
                    status = 1;
                    continue;
                }
                first[who].push_back(t1);
                again[who].push_back(t2);
            }
        }
        const char* mode = tls ? "TLS" : "plain";
        for (int phase = 0; phase < 2; ++phase) {
            std::vector<double>* v = phase == 0 ? first : again;
            const auto median = [](const std::vector<double>& times) {
                return times.empty() ? 0.0 : Median(times);
            };
            const double q = median(v[quill]), l = median(v[lftp]), l4 = median(v[lftp4]);
            std::printf("  %-6s %-13s quill %.3f s", mode, phase == 0 ? "publish" : "nothing to do",
                        q);
            if (connections > 1) std::printf("   quill-1 %.3f s", median(v[quill1]));
            std::printf("   lftp %.3f s   lftp-p4 %.3f s   ratio %.2f / %.2f\n", l, l4,
                        l > 0 ? q / l : 0.0, l4 > 0 ? q / l4 : 0.0);
        }
    }
    proxy.Stop();
    server.Stop();
    return status;
}
