// Publishing a site with the transfer engine against lftp's `mirror -R`, on
// the same loopback server in the same run: 2,000 files of 2 KB to 200 KB
// in 20 folders, plain FTP and TLS (PROT P). First the whole upload into an
// empty folder, then a second run with nothing to send. Prints both times
// and our time / lftp's time (median of the rounds; lower is better).
//
// bench_publish [--files N] [--rounds N]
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
double PublishOurs(const TSetup& s, const QString& remote, bool tls, int& sent) {
    TProjectInfo project;
    project.ProjPath = s.Local + u'/';
    project.TransferMode = tmFtp;
    project.Host = QStringLiteral("127.0.0.1");
    project.Port = s.Port;
    project.Username = QStringLiteral("test");
    project.Password = QStringLiteral("secret");
    project.Passive = true;
    project.SecureMode = tls ? 2 : 0;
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
        return -1;
    }
    sent = out.Copied;
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int files = 2000;
    int rounds = 3;
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--files") == 0)
            files = std::max(1, atoi(argv[++i]));
        else if (qstrcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, atoi(argv[++i]));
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
    if (!StartServer(server, ports, s.Home, temp.path(), certs, serverName)) return 1;
    s.Port = ports.Control();

    std::printf("Publishing %d files (%.1f MB, 2 KB to 200 KB, 20 folders) to %s on 127.0.0.1, "
                "median of %d rounds\n",
                files, static_cast<double>(totalBytes) / 1048576.0, qPrintable(serverName), rounds);
    int status = 0;
    for (const bool tls : {false, true}) {
        std::vector<double> ours, theirs, oursAgain, theirsAgain;
        for (int r = 0; r < rounds; ++r) {
            const QString tag = QStringLiteral("%1-%2")
                                    .arg(tls ? QStringLiteral("tls") : QStringLiteral("plain"))
                                    .arg(r);
            for (int turn = 0; turn < 2; ++turn) {
                const bool oursNow = (turn + r) % 2 == 0;
                const QString remote =
                    (oursNow ? QStringLiteral("/quill-") : QStringLiteral("/lftp-")) + tag;
                int sent = 0, sentAgain = 0;
                const double first =
                    oursNow ? PublishOurs(s, remote, tls, sent)
                            : LftpMirror("bench_publish", s.Port, s.Ca, s.Local, remote, tls);
                const double again =
                    oursNow ? PublishOurs(s, remote, tls, sentAgain)
                            : LftpMirror("bench_publish", s.Port, s.Ca, s.Local, remote, tls);
                if (first < 0 || again < 0 || CountFiles(s.Home + remote) != files ||
                    (oursNow && (sent != files || sentAgain != 0))) {
                    std::printf("  %s failed (%s: %d sent, then %d)\n", oursNow ? "quill" : "lftp",
                                qPrintable(remote), sent, sentAgain);
                    status = 1;
                    continue;
                }
                (oursNow ? ours : theirs).push_back(first);
                (oursNow ? oursAgain : theirsAgain).push_back(again);
            }
        }
        const double a = Median(ours), b = Median(theirs);
        const double c = Median(oursAgain), d = Median(theirsAgain);
        std::printf("  %-6s publish        quill %.3f s   lftp %.3f s   ratio %.2f\n",
                    tls ? "TLS" : "plain", a, b, b > 0 ? a / b : 0.0);
        std::printf("  %-6s nothing to do  quill %.3f s   lftp %.3f s   ratio %.2f\n",
                    tls ? "TLS" : "plain", c, d, d > 0 ? c / d : 0.0);
    }
    server.Stop();
    return status;
}
