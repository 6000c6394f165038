// Searching a generated site against grep and ripgrep in the same run: our
// search on the calling thread ("direct") and run by the page's worker while
// an event loop waits for its results ("worker"), `grep -rlF` and `rg -lF`
// over the same tree, literal and ignoring case, warm cache, medians. The
// files we find must be exactly the files grep lists; the benchmark fails
// when they are not. Also how long the event loop went without a turn during
// the worker's run (the window's responsiveness), and how long a stop takes.
//
//   bench_filesearch [files=20000] [kilobytes-per-file=8] [runs=5] [ours|bytes]
//
// With "ours" only our search runs (for a profiler); with "bytes" only the
// matching of files already in memory, on one thread. With
// QUILL_BENCH_TREE set the tree is made in that folder, or taken from it when
// it exists already, and kept.
//
// The tree: folders three deep, file sizes spread from a quarter to twice the
// given average, mostly ASCII and UTF-8 pages (some with a byte order mark),
// some Windows-1252 ones with accented letters and a few UTF-16 ones. The
// search text appears in its own case in one file of ten and in other cases
// in another one of ten, at any place in the file.
#include "tools/FileSearch.h"
#include "tools/SearchRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace FileSearch;

namespace {

constexpr const char* Needle = "Lighthouse";

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double ElapsedMs(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

QString LoadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

struct TRandom {
    quint64 State;
    quint32 Next() {
        State = State * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<quint32>(State >> 33);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<quint32>(n)); }
};

// Returns the number of files written.
int MakeSite(const QString& root, int files, int kilobytes) {
    static const char* const words[] = {
        "the",    "menu",    "opening", "hours",  "harbour", "fish",   "chips",   "table",
        "garden", "evening", "booking", "guests", "wine",    "coffee", "street",  "walk",
        "sea",    "view",    "light",   "house",  "every",   "day",    "summer",  "winter",
        "family", "room",    "kitchen", "fresh",  "local",   "market", "station", "bridge"};
    const QByteArray cafeUtf8 = "caf\xC3\xA9 cr\xC3\xA8me \xE2\x82\xAC 5";
    const QByteArray cafeAnsi = "caf\xE9 cr\xE8me \x80 5";
    TRandom random{42};
    for (int i = 0; i < files; ++i) {
        const QString folder =
            root + QStringLiteral("/s%1/p%2/q%3").arg(i % 8).arg(i / 8 % 5).arg(i / 40 % 5);
        if (i < 200) QDir().mkpath(folder);
        const int kind = i % 100; // 0-79 ASCII/UTF-8, 80-84 UTF-8 with a mark,
                                  // 85-97 Windows-1252, 98-99 UTF-16LE
        const bool ansi = kind >= 85 && kind < 98;
        const bool utf16 = kind >= 98;
        const int target = kilobytes * 1024 / 4 + random.Below(kilobytes * 1024 * 7 / 4 + 1);
        const int hit = random.Below(10); // 0: the needle as it is, 1: in another case
        const char* const variants[] = {"lighthouse", "LIGHTHOUSE", "lightHouse"};
        QByteArray bytes = kind >= 80 && kind < 85 ? QByteArray("\xEF\xBB\xBF") : QByteArray();
        bytes += "<html><body>\n";
        const int hitAt = random.Below(std::max(1, target - 100));
        bool placed = false;
        while (bytes.size() < target) {
            QByteArray line = "  <p>";
            const int n = 4 + random.Below(10);
            for (int w = 0; w < n; ++w) {
                line += words[random.Below(32)];
                line += ' ';
            }
            if (random.Below(8) == 0 && kind < 98) line += kind < 85 && kind >= 40 ? cafeUtf8 : "";
            if (ansi && random.Below(4) == 0) line += cafeAnsi;
            if (!placed && bytes.size() >= hitAt && hit <= 1 && !utf16) {
                line += hit == 0 ? QByteArray(Needle) : QByteArray(variants[i % 3]);
                line += " Bay";
                placed = true;
            }
            line += "</p>\n";
            bytes += line;
        }
        bytes += "</body></html>";
        if (i % 3 == 0) bytes += '\n';
        if (utf16) {
            // ASCII text widened; grep and ripgrep would not look inside it
            // the way we do, so it never holds the search text.
            QByteArray wide("\xFF\xFE", 2);
            for (char c : bytes) {
                wide += c;
                wide += '\0';
            }
            bytes = wide;
        }
        QFile f(folder + QStringLiteral("/page%1.html").arg(i));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return i;
    }
    return files;
}

struct TRunnerResult {
    double Ms = 0;
    double LongestGapMs = 0; // longest time the event loop went without a turn
    int Files = 0;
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
        result.Files = s.Files;
        loop.quit();
    });
    clock.start();
    if (tick) ticker.start();
    runner.Start(request);
    loop.exec();
    result.Ms = ElapsedMs(clock);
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
        latency = stopped ? ElapsedMs(clock) : -1;
        loop.quit();
    });
    runner.Start(request);
    loop.exec();
    return latency;
}

// Runs a peer and returns the files it listed (or an empty list with `ok`
// false when it failed).
QStringList RunPeer(const QString& program, const QStringList& args, bool* ok, double* ms) {
    QProcess p;
    // The peers' fastest setting: with an ASCII search text the C locale
    // means the same as any other locale.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    p.start(program, args);
    const bool finished = p.waitForFinished(-1);
    *ms = ElapsedMs(timer);
    // grep says 1 when nothing matched.
    *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() <= 1;
    return QString::fromLocal8Bit(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Prints what differs between two sets of files; true when they are equal.
bool SameFiles(const char* what, const QStringList& ours, const QStringList& theirs) {
    const QSet<QString> a(ours.begin(), ours.end()), b(theirs.begin(), theirs.end());
    if (a == b && ours.size() == theirs.size()) return true;
    std::printf("  %s: files differ (%lld against %lld)\n", what,
                static_cast<long long>(ours.size()), static_cast<long long>(theirs.size()));
    int shown = 0;
    for (const QString& f : a - b)
        if (shown++ < 5) std::printf("    only ours: %s\n", qPrintable(f));
    for (const QString& f : b - a)
        if (shown++ < 10) std::printf("    only theirs: %s\n", qPrintable(f));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::max(10, atoi(argv[1])) : 20000;
    const int kilobytes = argc > 2 ? std::max(1, atoi(argv[2])) : 8;
    const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 5;
    const QString rg = QStandardPaths::findExecutable(QStringLiteral("rg"));
    const bool oursOnly = argc > 4 && QByteArray(argv[4]) == "ours";
    const bool bytesOnly = argc > 4 && QByteArray(argv[4]) == "bytes";
    QTemporaryDir dir;
    QString root = dir.path();
    const QString kept = qEnvironmentVariable("QUILL_BENCH_TREE");
    if (!kept.isEmpty()) root = kept;
    const bool reuse = !kept.isEmpty() && QFileInfo::exists(kept);
    const int written = reuse ? files : MakeSite(root, files, kilobytes);
    if (written != files) {
        std::printf("Could not write the tree (%d of %d files)\n", written, files);
        return 1;
    }

    TSearchRequest request;
    request.Options.SearchText = QString::fromLatin1(Needle);
    request.Scope = ssFolder;
    request.Folder = root;
    request.SubFolders = true;
    request.FileTypes = QString(); // every file, as grep and rg search them

    if (bytesOnly) {
        std::vector<QByteArray> contents;
        for (const QString& name : CollectSearchFiles(request)) {
            QFile f(name);
            if (f.open(QIODevice::ReadOnly)) contents.push_back(f.readAll());
        }
        for (const bool ignoreCase : {false, true}) {
            request.Options.IgnoreCase = ignoreCase;
            std::vector<double> times;
            int found = 0;
            for (int run = 0; run < runs; ++run) {
                QElapsedTimer timer;
                timer.start();
                found = 0;
                for (const QByteArray& bytes : contents)
                    found += SearchBytes(bytes, request.Options).Entries.isEmpty() ? 0 : 1;
                times.push_back(ElapsedMs(timer));
            }
            std::printf("%s, matching only: %.1f ms (median of %d), %d files\n",
                        ignoreCase ? "ignore case" : "match case", Median(times), runs, found);
        }
        return 0;
    }
    if (oursOnly) {
        std::vector<double> walk;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            CollectSearchFiles(request);
            walk.push_back(ElapsedMs(timer));
        }
        std::printf("walk: %.1f ms (median of %d)\n", Median(walk), runs);
        for (const bool ignoreCase : {false, true}) {
            request.Options.IgnoreCase = ignoreCase;
            std::vector<double> times;
            int found = 0;
            for (int run = 0; run < runs; ++run) {
                QElapsedTimer timer;
                timer.start();
                found = RunSearch(request).Files;
                times.push_back(ElapsedMs(timer));
            }
            std::printf("%s: %.1f ms (median of %d), %d files\n",
                        ignoreCase ? "ignore case" : "match case", Median(times), runs, found);
        }
        return 0;
    }
    std::printf(
        "Searching %d files of %d kB on average for \"%s\"; median of %d runs, warm cache,\n"
        "times in ms. Peers in the C locale: grep -rlF [-i]; rg -lF [-i] --no-ignore "
        "--hidden -j2 --no-config\n(every file, as ours). direct: on this thread; "
        "worker: the page's runner with an event loop waiting.\nLoad average before: %s\n",
        files, kilobytes, Needle, runs, qPrintable(LoadAverage()));
    std::printf("%-12s %8s %8s %8s %8s   %7s %7s %7s %7s  %6s\n", "", "direct", "worker", "grep",
                "rg", "dir/grep", "dir/rg", "wrk/grep", "wrk/rg", "files");
    bool allSame = true;
    for (const bool ignoreCase : {false, true}) {
        request.Options.IgnoreCase = ignoreCase;
        QStringList grepArgs{QStringLiteral("-rlF")};
        QStringList rgArgs{QStringLiteral("-lF"), QStringLiteral("--no-ignore"),
                           QStringLiteral("--hidden"), QStringLiteral("-j2"),
                           QStringLiteral("--no-config")};
        if (ignoreCase) {
            grepArgs << QStringLiteral("-i");
            rgArgs << QStringLiteral("-i");
        }
        grepArgs << request.Options.SearchText << root;
        rgArgs << request.Options.SearchText << root;

        std::vector<double> direct, worker, grep, ripgrep;
        QStringList ours, grepFiles, rgFiles;
        // The first round warms the cache and is not counted.
        for (int run = 0; run <= runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            const TSearchSummary s = RunSearch(request);
            const double ms = ElapsedMs(timer);
            const double workerMs = RunOnWorker(request, false).Ms;
            bool ok = false;
            double grepMs = 0, rgMs = 0;
            const QStringList g = RunPeer(QStringLiteral("grep"), grepArgs, &ok, &grepMs);
            if (!ok) {
                std::printf("grep failed\n");
                return 1;
            }
            QStringList r;
            if (!rg.isEmpty()) r = RunPeer(rg, rgArgs, &ok, &rgMs);
            if (run == 0) {
                for (const TTextInfo& info : s.Results)
                    ours << info.FText;
                grepFiles = g;
                rgFiles = r;
                continue;
            }
            direct.push_back(ms);
            worker.push_back(workerMs);
            grep.push_back(grepMs);
            ripgrep.push_back(rgMs);
        }
        const double d = Median(direct), w = Median(worker), g = Median(grep),
                     r = rg.isEmpty() ? 0 : Median(ripgrep);
        auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        std::printf("%-12s %8.1f %8.1f %8.1f %8.1f   %7.2f %7.2f %7.2f %7.2f  %6lld\n",
                    ignoreCase ? "ignore case" : "match case", d, w, g, r, ratio(d, g), ratio(d, r),
                    ratio(w, g), ratio(w, r), static_cast<long long>(ours.size()));
        if (!SameFiles("ours against grep", ours, grepFiles)) allSame = false;
        if (!rg.isEmpty()) SameFiles("rg against grep (not counted)", rgFiles, grepFiles);
    }
    std::printf("Load average after: %s\n", qPrintable(LoadAverage()));

    request.Options.IgnoreCase = false;
    std::vector<double> gaps;
    for (int i = 0; i < std::min(runs, 3); ++i)
        gaps.push_back(RunOnWorker(request, true).LongestGapMs);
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
        std::printf("Longest event-loop gap during a worker's run: %.1f ms (median), %.1f ms "
                    "(max); idle for 1 s: %.1f ms\n",
                    Median(gaps), *std::max_element(gaps.begin(), gaps.end()), gap);
    }
    std::vector<double> stops;
    for (int i = 0; i < 5; ++i)
        stops.push_back(StopLatencyMs(request));
    std::printf("Stop to end of run (median of 5): %.2f ms\n", Median(stops));
    if (!allSame) {
        std::printf("FAILED: the files found differ from grep's\n");
        return 1;
    }
    return 0;
}
