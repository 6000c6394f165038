// Searching a generated site: the search on the calling thread, the same
// search run by the page's worker while an event loop waits for its results,
// and grep over the same files in the same run. Also how long the event loop
// went without a turn during the worker's run (the window's responsiveness),
// and how long a stop takes to end a run.
//
//   bench_filesearch [files=4000] [kilobytes-per-file=8]
#include "tools/FileSearch.h"
#include "tools/SearchRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace FileSearch;

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double TimeMs(const std::function<void()>& f, int runs = 5) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        t.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return Median(t);
}

void MakeSite(const QString& root, int files, int kilobytes) {
    const QByteArray line =
        "  <p>Open <b>every day</b> from 6 am, <a href=\"menu.html\">menu</a></p>\n";
    for (int i = 0; i < files; ++i) {
        const QString folder = root + QStringLiteral("/d%1").arg(i % 40);
        QDir().mkpath(folder);
        QByteArray bytes = "<html><body>\n";
        int n = 0;
        while (bytes.size() < kilobytes * 1024) {
            bytes += (++n % 97 == 0) ? QByteArray("  <p>see the index page</p>\n") : line;
        }
        bytes += "</body></html>\n";
        QFile f(folder + QStringLiteral("/f%1.html").arg(i));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
}

struct TRunnerResult {
    double Ms = 0;
    double LongestGapMs = 0; // longest time the event loop went without a turn
    int Matches = 0;
};

// With `tick` a 1 ms timer measures how long the event loop went without a turn.
TRunnerResult RunOnWorker(const TSearchRequest& request, bool tick) {
    TSearchRunner runner;
    QEventLoop loop;
    TRunnerResult result;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        result.LongestGapMs =
            std::max(result.LongestGapMs, static_cast<double>(now - lastTick) / 1e6);
        lastTick = now;
    });
    QObject::connect(&runner, &TSearchRunner::Finished, [&](const TSearchSummary& s) {
        result.Matches = s.Matches;
        loop.quit();
    });
    clock.start();
    if (tick) ticker.start();
    runner.Start(request);
    loop.exec();
    result.Ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    return result;
}

double StopLatencyMs(const TSearchRequest& request) {
    TSearchRunner runner;
    QEventLoop loop;
    QElapsedTimer clock;
    double latency = 0;
    bool stopped = false;
    QObject::connect(&runner, &TSearchRunner::Progress, [&](int index, int) {
        if (stopped || index < 10) return;
        stopped = true;
        clock.start();
        runner.Stop();
    });
    QObject::connect(&runner, &TSearchRunner::Finished, [&](const TSearchSummary&) {
        latency = stopped ? static_cast<double>(clock.nsecsElapsed()) / 1e6 : -1;
        loop.quit();
    });
    runner.Start(request);
    loop.exec();
    return latency;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::max(10, atoi(argv[1])) : 4000;
    const int kilobytes = argc > 2 ? std::max(1, atoi(argv[2])) : 8;
    QTemporaryDir dir;
    const QString root = dir.path();
    MakeSite(root, files, kilobytes);

    TSearchRequest request;
    request.Options.SearchText = QStringLiteral("index");
    request.Scope = ssFolder;
    request.Folder = root;
    request.SubFolders = true;
    request.FileTypes = QStringLiteral("htm*");

    std::printf(
        "Searching %d files of %d kB, median of 5 runs, times in ms; ratio = ours / grep -rFn\n"
        "direct: on this thread; worker: the page's runner with an event loop waiting;\n"
        "ticked: the same with a 1 ms timer, whose longest wait (median, max) is the gap\n",
        files, kilobytes);
    std::printf("%-12s %8s %8s %8s %8s   %6s %6s   %6s %6s\n", "", "direct", "worker", "ticked",
                "grep", "direct", "worker", "gap", "max");
    for (const bool ignoreCase : {false, true}) {
        request.Options.IgnoreCase = ignoreCase;
        int matches = 0;
        const double direct = TimeMs([&] { matches = RunSearch(request).Matches; });
        std::vector<double> workerTimes, tickedTimes, gaps;
        for (int i = 0; i < 5; ++i) {
            workerTimes.push_back(RunOnWorker(request, false).Ms);
            const TRunnerResult r = RunOnWorker(request, true);
            tickedTimes.push_back(r.Ms);
            gaps.push_back(r.LongestGapMs);
        }
        auto runGrep = [&](const QString& mode) {
            QProcess p;
            p.setStandardOutputFile(QProcess::nullDevice());
            QStringList args{mode, QStringLiteral("--include=*.htm*")};
            if (ignoreCase) args << QStringLiteral("-i");
            args << QStringLiteral("index") << root;
            p.start(QStringLiteral("grep"), args);
            p.waitForFinished(-1);
        };
        const double grep = TimeMs([&] { runGrep(QStringLiteral("-rFn")); });
        const double grepL = TimeMs([&] { runGrep(QStringLiteral("-rlF")); });
        const double worker = Median(workerTimes);
        const double ticked = Median(tickedTimes);
        std::printf("%-12s %8.1f %8.1f %8.1f %8.1f   %6.2f %6.2f   %6.1f %6.1f   (%d matches)\n",
                    ignoreCase ? "ignore case" : "match case", direct, worker, ticked, grep,
                    direct / grep, worker / grep, Median(gaps),
                    *std::max_element(gaps.begin(), gaps.end()), matches);
        std::printf("%-12s grep -rlF %.1f ms; ratio direct / grep -rlF %.2f, worker / grep -rlF "
                    "%.2f\n",
                    "", grepL, direct / grepL, worker / grepL);
    }
    {
        // The same ticking with nothing running: what the machine itself adds.
        QEventLoop loop;
        QElapsedTimer clock;
        qint64 lastTick = 0;
        double gap = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            gap = std::max(gap, static_cast<double>(now - lastTick) / 1e6);
            lastTick = now;
        });
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        clock.start();
        ticker.start();
        loop.exec();
        std::printf("Longest event-loop gap while idle for 1 s: %.1f ms\n", gap);
    }
    request.Options.IgnoreCase = false;
    std::vector<double> stops;
    for (int i = 0; i < 5; ++i)
        stops.push_back(StopLatencyMs(request));
    std::printf("Stop to end of run (median of 5): %.2f ms\n", Median(stops));
    return 0;
}
