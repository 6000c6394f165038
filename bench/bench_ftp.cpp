// Publishing many small files: this program's FTP client against lftp's
// mirror, on the same loopback server in the same run, one connection each.
// Plain FTP, then TLS (PROT P, data connections resuming the control
// connection's session). Prints both times and our time / lftp's time.
//
// bench_ftp [--files N] [--rounds N] [--only quill|lftp]
#include "FtpBench.h"

#include "ftp/FtpUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <vector>

using namespace FtpTest;
using namespace FtpBench;

namespace {

struct TSetup {
    QString Local; // the files to publish
    QString Home;  // the server's folder of user "test"
    // The server's control port, set once StartServer has succeeded.
    uint16_t Port = 0;
    // The CA certificate file both clients verify TLS against.
    QString Ca;
    // Bare file names inside Local, in the order they were written; UploadOurs sends them in this
    // order.
    QStringList Names;
};

// Only plain files directly inside `folder` are counted. A folder that was never created counts 0,
// so that run fails the check in main.
int CountFiles(const QString& folder) {
    return static_cast<int>(QDir(folder).entryList(QDir::Files).size());
}

// The transfer's work per file: compare with the listing, upload, set the time.
double UploadOurs(const TSetup& s, const QString& remote, bool tls) {
    // Timing starts before connecting, so login, the TLS handshake, folder creation and the
    // listing count, as they do in LftpMirror.
    QElapsedTimer timer;
    timer.start();
    TExtFtp ftp;
    ftp.Settings.Host = QStringLiteral("127.0.0.1");
    ftp.Settings.Port = s.Port;
    ftp.Settings.Username = QStringLiteral("test");
    ftp.Settings.Password = QStringLiteral("secret");
    ftp.Settings.Passive = true;
    ftp.SetSecureTransfer(tls ? 2 : 0);
    ftp.TlsFiles.RootCertFile = s.Ca;
    if (!ftp.DoConnect(1, true) || !ftp.ForceDir(remote) || !ftp.GetFileList()) {
        std::fprintf(stderr, "bench_ftp: %s\n", qPrintable(ftp.ErrorReport()));
        return -1;
    }
    for (const QString& name : s.Names) {
        const QString path = s.Local + u'/' + name;
        QFile file(path);
        // An unreadable local file ends the run with -1 but prints nothing.
        if (!file.open(QIODevice::ReadOnly)) return -1;
        if (ftp.CheckTimeStamp(name, 5, false, QFileInfo(file).lastModified()) > 1) continue;
        if (ftp.Flush(file, name, false) != frOk || !ftp.SetTimeStampFromFile(path, name, true)) {
            std::fprintf(stderr, "bench_ftp: %s\n", qPrintable(ftp.ErrorReport()));
            return -1;
        }
    }
    // Disconnecting stays inside the timed span, as lftp's time ends only when its process exits.
    ftp.Disconnect();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int files = 1000;
    int rounds = 3;
    QByteArray only; // for profiling one side
    // Each option needs a following value, so an option given last without one is ignored. The
    // counts are held at a minimum of 1.
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--files") == 0)
            files = std::max(1, atoi(argv[++i]));
        else if (qstrcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, atoi(argv[++i]));
        else if (qstrcmp(argv[i], "--only") == 0)
            only = argv[++i];
    }
    // A missing lftp is not an error: the program exits with 0.
    if (QStandardPaths::findExecutable(QStringLiteral("lftp")).isEmpty()) {
        std::printf("bench_ftp: lftp is not installed; nothing to compare with\n");
        return 0;
    }

    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/quill-bench-ftp-XXXXXX"));
    ::chmod(QFile::encodeName(temp.path()).constData(), 0755);
    TSetup s;
    s.Local = temp.path() + QStringLiteral("/local");
    s.Home = temp.path() + QStringLiteral("/home");
    QDir().mkpath(s.Local);
    QDir().mkpath(s.Home);
    OpenUp(s.Home);
    QByteArray block(2048, '\0');
    // Every file gets the same time, three days back. UploadOurs passes it to CheckTimeStamp and
    // lftp's `--only-newer` compares it.
    const QDateTime stamp = QDateTime::currentDateTimeUtc().addDays(-3);
    for (int i = 0; i < files; ++i) {
        // New random bytes for each file (2048 bytes filled as 512 32-bit words), so no two files
        // share content.
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()),
                                              block.size() / 4);
        // Names are zero-padded to four digits: 7 gives page0007.html.
        const QString name = QStringLiteral("page%1.html").arg(i, 4, 10, QLatin1Char('0'));
        QFile f(s.Local + u'/' + name);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write(block);
        f.setFileTime(stamp, QFileDevice::FileModificationTime);
        s.Names << name;
    }
    const TCertificates certs = TCertificates::Make(temp.path() + QStringLiteral("/certs"));
    s.Ca = certs.Ca;

    TPortBlock ports;
    TServerProcess server;
    QString serverName;
    if (!StartServer(server, ports, s.Home, temp.path(), certs, serverName)) return 1;
    s.Port = ports.Control();

    std::printf("FTP upload of %d files of 2 KB to %s on 127.0.0.1, one connection each, median of "
                "%d rounds\n",
                files, qPrintable(serverName), rounds);
    int status = 0;
    for (const bool tls : {false, true}) {
        std::vector<double> ours, theirs;
        for (int r = 0; r < rounds; ++r) {
            // A tag such as "tls-2" gives each client its own remote folder, e.g. "/quill-tls-2".
            // Every run therefore starts empty, must upload all files, and cannot pass the count
            // check with an earlier run's files.
            const QString tag = QStringLiteral("%1-%2")
                                    .arg(tls ? QStringLiteral("tls") : QStringLiteral("plain"))
                                    .arg(r);
            // Alternate who goes first.
            for (int turn = 0; turn < 2; ++turn) {
                // The first side swaps each round: in round 0 ours goes first, in round 1 lftp
                // goes first.
                const bool oursNow = (turn + r) % 2 == 0;
                if (!only.isEmpty() && only != (oursNow ? "quill" : "lftp")) continue;
                const QString remote =
                    (oursNow ? QStringLiteral("/quill-") : QStringLiteral("/lftp-")) + tag;
                const double t = oursNow
                                     ? UploadOurs(s, remote, tls)
                                     : LftpMirror("bench_ftp", s.Port, s.Ca, s.Local, remote, tls);
                // A failed or incomplete run sets the exit status and adds no time, but the other
                // runs still go on.
                if (t < 0 || CountFiles(s.Home + remote) != files) {
                    std::printf("  %s failed (%s)\n", oursNow ? "quill" : "lftp",
                                qPrintable(remote));
                    status = 1;
                    continue;
                }
                (oursNow ? ours : theirs).push_back(t);
            }
        }
        // A side with no successful run has a median of 0, and the ratio prints 0.00 when lftp has
        // none.
        const double a = Median(ours), b = Median(theirs);
        std::printf("  %-6s quill %.3f s   lftp %.3f s   ratio %.2f\n", tls ? "TLS" : "plain", a, b,
                    b > 0 ? a / b : 0.0);
    }
    server.Stop();
    return status;
}
