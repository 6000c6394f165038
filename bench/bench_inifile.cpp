// Reading configuration files of many sections: the time per section must
// stay flat as the file grows (reading used to compare every new section
// with all the sections before it). The 16,000-section file is the size of a
// 1 MB configuration that once took 19 s to read.
//
//   bench_inifile [--benchmark_filter=...]
#include "foundation/IniFileUtils.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QByteArray ManySections(int sections) {
    QByteArray text;
    for (int i = 0; i < sections; ++i)
        text += "[Dialog" + QByteArray::number(i) +
                "]\r\nLeft=10\r\nTop=20\r\nHistory0=" + QByteArray::number(i) + " some text\r\n";
    return text;
}

void ReadSections(benchmark::State& state) {
    const int sections = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("quill.ini"));
    QFile file(name);
    file.open(QIODevice::WriteOnly);
    file.write(ManySections(sections));
    file.close();
    for (auto _ : state) {
        const auto ini = TUnicodeIniFile::CreateForRead(name);
        benchmark::DoNotOptimize(
            ini.ReadString(QStringLiteral("dialog0"), QStringLiteral("left"), QString()));
    }
    state.SetItemsProcessed(state.iterations() * sections);
    state.counters["bytes"] = static_cast<double>(file.size());
}

// Start and exit: every dialog reads its own section, then writes it back.
void ReadAndWriteEverySection(benchmark::State& state) {
    const int sections = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("quill.ini"));
    QFile file(name);
    file.open(QIODevice::WriteOnly);
    file.write(ManySections(sections));
    file.close();
    for (auto _ : state) {
        auto ini = TUnicodeIniFile::CreateForWrite(name);
        for (int i = 0; i < sections; ++i)
            ini.WriteInteger(QStringLiteral("Dialog%1").arg(i), QStringLiteral("Left"), 11);
        ini.UpdateFile();
    }
    state.SetItemsProcessed(state.iterations() * sections);
}

} // namespace

BENCHMARK(ReadSections)->RangeMultiplier(4)->Range(1000, 64000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAndWriteEverySection)
    ->RangeMultiplier(4)
    ->Range(1000, 64000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
