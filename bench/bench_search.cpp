// Search in files against grep, side by side in the same run.
//
// A tree of 20,000 files of about 25 KB (500 MB) is made in a temporary
// folder at start; QUILL_BENCH_SEARCH_MB makes it smaller (the number of
// files shrinks with it, 40 per MB). Each iteration searches the whole tree
// once with the program's engine and once with `grep -rlF` (or -rliF), and
// the counters show both times and their ratio (program / grep, lower is
// better). Both list the same files, or the benchmark fails.

#include "tools/FileSearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const QString Needle = QStringLiteral("quill-needle-7f3a");

struct TTree {
    std::unique_ptr<QTemporaryDir> Dir;
    int Files = 0;
    qint64 Bytes = 0;
    int WithNeedle = 0;
};

int SizeMb() {
    const int mb = qEnvironmentVariableIntValue("QUILL_BENCH_SEARCH_MB");
    return mb > 0 ? mb : 500;
}

// HTML-like lines from a small vocabulary, a few with non-ASCII text.
QByteArray MakeLine(std::mt19937& rng) {
    static const char* const words[] = {
        "<div",
        "class=\"content\">",
        "<p>",
        "</p>",
        "<a",
        "href=\"index.html\">",
        "the",
        "site",
        "page",
        "needle-free",
        "quill",
        "text",
        "caf\xC3\xA9",
        "stra\xC3\x9F"
        "e",
        "<span>",
        "</span>",
        "function",
        "var",
        "return",
        "color:",
        "#336699;",
        "margin:",
        "0",
        "auto;",
        "Lorem",
        "ipsum",
        "dolor",
        "amet",
    };
    constexpr int count = sizeof words / sizeof words[0];
    QByteArray line(std::uniform_int_distribution<int>(0, 8)(rng), ' ');
    const int n = std::uniform_int_distribution<int>(3, 14)(rng);
    for (int i = 0; i < n; ++i) {
        if (i) line += ' ';
        line += words[std::uniform_int_distribution<int>(0, count - 1)(rng)];
    }
    line += '\n';
    return line;
}

TTree& Tree() {
    static TTree tree = [] {
        TTree t;
        t.Dir = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                QStringLiteral("/quill-bench-search-XXXXXX"));
        const qint64 total = qint64(SizeMb()) * 1024 * 1024;
        t.Files = std::max(100, std::min(20000, SizeMb() * 40));
        const qint64 perFile = total / t.Files;
        std::mt19937 rng(20240601);
        // A pool of lines keeps the generation quick.
        std::vector<QByteArray> pool;
        for (int i = 0; i < 4096; ++i)
            pool.push_back(MakeLine(rng));
        std::uniform_int_distribution<int> pick(0, static_cast<int>(pool.size()) - 1);
        for (int i = 0; i < t.Files; ++i) {
            const QString folder =
                t.Dir->path() + QStringLiteral("/d%1/s%2").arg(i % 20).arg((i / 20) % 10);
            QDir().mkpath(folder);
            QByteArray content;
            content.reserve(perFile + 256);
            while (content.size() < perFile)
                content += pool[pick(rng)];
            if (i % 20 == 7) { // one file in 20 holds the search text, somewhere in it
                const qsizetype at = content.indexOf('\n', content.size() * (i % 13) / 13) + 1;
                content.insert(at, "<p>" + Needle.toLatin1() + "</p>\n");
                ++t.WithNeedle;
            }
            QFile file(folder + QStringLiteral("/f%1.html").arg(i));
            if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
                std::abort();
            t.Bytes += content.size();
        }
        return t;
    }();
    return tree;
}

// Runs grep without a shell; returns the number of files it lists.
int RunGrep(const char* flags, const QString& folder) {
    int out[2];
    if (::pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const QByteArray needle = Needle.toUtf8();
    const QByteArray dir = QFile::encodeName(folder);
    char* argv[] = {const_cast<char*>("grep"),
                    const_cast<char*>(flags),
                    const_cast<char*>("--"),
                    const_cast<char*>(needle.constData()),
                    const_cast<char*>(dir.constData()),
                    nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "grep", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    int lines = 0;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            lines += buffer[i] == '\n';
    ::close(out[0]);
    int status = 0;
    if (rc != 0 || ::waitpid(pid, &status, 0) < 0) return -1;
    return lines;
}

int RunQuill(bool ignoreCase, const QString& folder) {
    FileSearch::TSearchRequest request;
    request.Options.SearchText = Needle;
    request.Options.IgnoreCase = ignoreCase;
    request.Scope = FileSearch::ssFolder;
    request.Folder = folder;
    request.SubFolders = true;
    return FileSearch::RunSearch(request).Files;
}

void SearchAgainstGrep(benchmark::State& state, bool ignoreCase) {
    TTree& tree = Tree();
    const QString folder = tree.Dir->path();
    const char* flags = ignoreCase ? "-rliF" : "-rlF";
    // Warm the page cache and check both find the same files.
    const int quillFiles = RunQuill(ignoreCase, folder);
    const int grepFiles = RunGrep(flags, folder);
    if (quillFiles != tree.WithNeedle || grepFiles != tree.WithNeedle) {
        state.SkipWithError("the program and grep do not list the same files");
        return;
    }
    double quillSeconds = 0, grepSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(RunQuill(ignoreCase, folder));
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(RunGrep(flags, folder));
        const auto t2 = std::chrono::steady_clock::now();
        const double q = std::chrono::duration<double>(t1 - t0).count();
        quillSeconds += q;
        grepSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(q);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["files"] = tree.Files;
    state.counters["MB"] = static_cast<double>(tree.Bytes) / (1024.0 * 1024.0);
    state.counters["quill_s"] = quillSeconds / n;
    state.counters["grep_s"] = grepSeconds / n;
    state.counters["ratio_quill_grep"] = quillSeconds / grepSeconds;
    state.SetBytesProcessed(static_cast<int64_t>(tree.Bytes) * state.iterations());
}

void BM_SearchLiteral(benchmark::State& state) {
    SearchAgainstGrep(state, false);
}
void BM_SearchIgnoreCase(benchmark::State& state) {
    SearchAgainstGrep(state, true);
}

} // namespace

BENCHMARK(BM_SearchLiteral)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SearchIgnoreCase)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // grep in the C locale is at its fastest: the comparison is not flattered.
    ::setenv("LC_ALL", "C", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
