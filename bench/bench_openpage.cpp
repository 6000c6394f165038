// Peak memory and time of opening a large HTML page into a document window
// (read, decode, hand to the editor, look for the charset declaration), each
// in a fresh process. The peak of an empty window in a fresh process is
// measured the same way, so the difference is what the page costs.
//
//   bench_openpage [megabytes=20] [runs=3]
//   bench_openpage --open FILE     (one opening; what the runs above start)
#include "HtmlPage.h"
#include "document/QuillMDI.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs this program with the arguments; returns its peak RSS in MB and its time in ms.
bool RunChild(const QStringList& args, double& peakMb, double& ms) {
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<QByteArray> keep;
        std::vector<char*> argv;
        keep.push_back(QCoreApplication::applicationFilePath().toLocal8Bit());
        for (const QString& a : args)
            keep.push_back(a.toLocal8Bit());
        for (QByteArray& k : keep)
            argv.push_back(k.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return false;
    ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 2 && qstrcmp(argv[1], "--open") == 0) {
        QApplication app(argc, argv);
        TMDIForm doc(nullptr, ftHtml);
        doc.SetEncoding(seAnsi); // the preset without a project
        doc.resize(900, 700);
        if (argc >= 3 && !doc.LoadText(QString::fromLocal8Bit(argv[2]))) return 1;
        return 0;
    }
    QCoreApplication app(argc, argv);
    const int mb = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("page.html"));
    {
        QFile f(page);
        if (!f.open(QIODevice::WriteOnly) || f.write(MakeBenchHtml(qsizetype(mb) << 20)) < 0)
            return 1;
    }
    std::vector<double> emptyPeak, emptyMs, pagePeak, pageMs;
    for (int r = 0; r < runs; ++r) {
        double peak = 0, ms = 0;
        if (!RunChild({QStringLiteral("--open")}, peak, ms)) return 1;
        emptyPeak.push_back(peak);
        emptyMs.push_back(ms);
        if (!RunChild({QStringLiteral("--open"), page}, peak, ms)) return 1;
        pagePeak.push_back(peak);
        pageMs.push_back(ms);
    }
    std::printf(
        "Opening a %d MB page in a document window, fresh process each, %d runs (medians)\n", mb,
        runs);
    std::printf("empty window: peak %.1f MB, %.0f ms\n", Median(emptyPeak), Median(emptyMs));
    std::printf("with the page: peak %.1f MB, %.0f ms; the page adds %.1f MB = %.2f x its size\n",
                Median(pagePeak), Median(pageMs), Median(pagePeak) - Median(emptyPeak),
                (Median(pagePeak) - Median(emptyPeak)) / mb);
    return 0;
}
