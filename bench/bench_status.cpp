// The transfer status window against the engine alone: one direct publish of
// many small files (a status line each), first with reports that go nowhere,
// then through the controller with the real status window, both into an empty
// folder. Prints both times, the time the window added and its ratio to the
// engine's time (the window must not cost more than the engine itself).
//
// bench_status [--files N] [--rounds N]
#include "foundation/AppPaths.h"
#include "ftp/FtpSettings.h"
#include "projects/ProjectInfo.h"
#include "publish/TransferController.h"
#include "publish/TransferDlg.h"
#include "publish/TransferEngine.h"
#include "publish/TransferLog.h"
#include "publish/TransferStat.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

// Swallows every report of the engine except ShowError, which goes to stderr, so the engine-alone
// run pays nothing for status output.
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
        std::fprintf(stderr, "bench_status: %s\n", qPrintable(text));
    }
};

// Stands in for the application: it owns the host window, a project that callers fill in before
// use, and default paths, has no changed documents to save, and keeps the log file off.
class THost final : public TTransferHost {
public:
    QWidget Window;
    TProjectInfo Project;
    TAppPaths Paths;
    QWidget* HostWindow() override { return &Window; }
    TProjectInfo* ActiveProject() override { return &Project; }
    QString ActiveDocumentName() override { return QString(); }
    void MarkChangedDocuments() override {}
    QStringList ChangedDocumentFiles() override { return {}; }
    bool SaveChangedDocuments() override { return true; }
    const TAppPaths& AppPaths() override { return Paths; }
    TFtpTlsSettings TlsSettings() override { return TFtpTlsSettings(); }
    bool UseLogFile() override { return false; }
    void SetUseLogFile(bool) override {}
};

// Builds a direct-transfer project whose local folder is `site` with a trailing slash and whose
// destination is `dest`.
TProjectInfo Project(const QString& site, const QString& dest) {
    TProjectInfo p;
    p.ProjFileName = site + QStringLiteral(".prj");
    p.ProjPath = site + u'/';
    p.TransferMode = tmDirect;
    p.RemotePath = dest;
    return p;
}

// The timer starts before the engine is built, so construction counts in the seconds returned. The
// stop flag stays false, so the transfer runs to its end; `copied` comes from the engine's own
// outcome.
double EngineAlone(const QString& site, const QString& dest, int& copied) {
    const TProjectInfo project = Project(site, dest);
    TTransferLog log;
    log.Enabled = false;
    TQuietReporter reporter;
    std::atomic<bool> stop{false};
    QElapsedTimer timer;
    timer.start();
    TTransferEngine engine(project, log, reporter, stop);
    const TTransferOutcome out = engine.Transfer(TTransferRequest::FromBits(selAllFiles));
    copied = out.Copied;
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// Times the same publish started through the controller, which opens the real status window;
// returns seconds and reports the status lines and the files found in `dest`.
double ThroughTheWindow(const QString& site, const QString& dest, int& copied, int& lines) {
    THost host;
    host.Project = Project(site, dest);
    TTransferController controller(host);
    controller.ConfirmAtEnd = false;
    // Answers the request dialog without showing it: filter *.* and all files, as in the
    // engine-alone run.
    controller.AskRequest = [](const QString&, const QString&, QString& filter, QString&, QString&,
                               int& request, QPoint) {
        filter = QStringLiteral("*.*");
        request = selAllFiles;
        return true;
    };
    QElapsedTimer timer;
    timer.start();
    controller.Transfer();
    // Waits at most 50 ms per round for events, so Busy() is checked again soon after the transfer
    // ends even if no event arrives.
    while (controller.Busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // The lines still queued for the window count too.
    QCoreApplication::processEvents();
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    lines = controller.StatusWindow()->lbxLog->count();
    // Counts the copied files in the destination folder, since the controller hands back no
    // outcome here.
    copied = QDir(dest).entryList(QDir::Files).size();
    return seconds;
}

// For an even count this takes the upper of the two middle values: with 4 rounds it is the third
// smallest. `rounds` is at least 1, so the vector is never empty.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int files = 20000;
    int rounds = 3;
    // `i + 1 < argc` ensures a value follows a flag, and `++i` skips that value; unknown arguments
    // are ignored, and 0 or non-numeric values become 1.
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--files") == 0)
            files = std::max(1, atoi(argv[++i]));
        else if (qstrcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, atoi(argv[++i]));
    }
    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/quill-bench-status-XXXXXX"));
    const QString site = temp.path() + QStringLiteral("/site");
    QDir().mkpath(site);
    for (int i = 0; i < files; ++i) {
        // Names are zero-padded to five digits, e.g. 42 gives p00042.html.
        QFile f(site + QStringLiteral("/p%1.html").arg(i, 5, 10, QLatin1Char('0')));
        // Each file is the 9-byte paragraph; a short write stops the benchmark.
        if (!f.open(QIODevice::WriteOnly) || f.write("<p>x</p>\n") != 9) {
            std::fprintf(stderr, "bench_status: cannot write the site\n");
            return 1;
        }
    }
    std::vector<double> engine, window;
    int lines = 0;
    for (int r = 0; r < rounds; ++r) {
        int copied = 0;
        // Each round sends to new folders, so both runs start empty; they are removed at the
        // round's end.
        const QString a = temp.path() + QStringLiteral("/engine%1").arg(r);
        engine.push_back(EngineAlone(site, a, copied));
        if (copied != files) std::fprintf(stderr, "bench_status: engine sent %d\n", copied);
        const QString b = temp.path() + QStringLiteral("/window%1").arg(r);
        window.push_back(ThroughTheWindow(site, b, copied, lines));
        if (copied != files) std::fprintf(stderr, "bench_status: window run sent %d\n", copied);
        QDir(a).removeRecursively();
        QDir(b).removeRecursively();
    }
    const double e = Median(engine);
    const double w = Median(window);
    std::printf("files: %d, status lines: %d, rounds: %d (medians)\n", files, lines, rounds);
    std::printf("engine alone:        %8.3f s\n", e);
    std::printf("through the window:  %8.3f s\n", w);
    // The ratio is the window's extra time over the engine's: e = 2 s and w = 3 s print 1.00 x.
    std::printf("added by the window: %8.3f s = %.2f x the engine's time\n", w - e, (w - e) / e);
    return 0;
}
