// Typing into a large HTML document with spell checking on and off: 1,000
// characters typed in the middle of a 20 MB page, one key event at a time.
// For each keystroke it measures the editor's handling of the key, the
// spelling pass over the lines on screen that follows it (our code), and
// the whole keystroke with the events it leaves (the pass, painting).
// Prints the longest and the 99th-percentile times, as processor time of
// the thread (what the code costs, whatever else runs on the machine) and
// as wall-clock time.
//
// bench_spelling [--megabytes N] [--keys N]
#include "document/DocumentManager.h"
#include "document/Lexers.h"
#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "spell/SpellCommands.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct TFigures {
    double Max = 0;
    double P99 = 0;
    double Median = 0;
};

TFigures Figures(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    TFigures f;
    f.Max = ms.back();
    f.P99 = ms[std::min(ms.size() - 1, static_cast<size_t>(ms.size() * 0.99))];
    f.Median = ms[ms.size() / 2];
    return f;
}

void Print(const char* what, const std::vector<double>& ms) {
    const TFigures f = Figures(ms);
    std::printf("  %-38s max %7.2f ms   p99 %7.2f ms   median %6.3f ms\n", what, f.Max, f.P99,
                f.Median);
}

QString Page(int megabytes) {
    const QString paragraph = QStringLiteral(
        "<p class=\"text\" title=\"a paragrph\">Lorem ipsum dolor sit amet, the quick brown fox "
        "jumps over the lazy dog; a mistaek and <b>another wrod</b> here.</p>");
    QString page = QStringLiteral("<html>\n<head><title>Large</title></head>\n<body>\n");
    const qsizetype size = static_cast<qsizetype>(megabytes) * 1024 * 1024;
    page.reserve(size + 1024);
    while (page.size() < size)
        page += paragraph + u'\n';
    page += QStringLiteral("</body>\n</html>\n");
    return page;
}

void Key(QWidget* target, QChar c) {
    const int key = c == u' ' ? Qt::Key_Space : Qt::Key_A + (c.toLower().unicode() - 'a');
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

struct TRun {
    std::vector<double> KeyMs;
    std::vector<double> SpellMs;
    std::vector<double> TotalMs;
    std::vector<double> SpellWallMs;
    std::vector<double> TotalWallMs;
};

TRun Type(TSpellCommands& spell, TMDIForm* doc, int keys, bool checking) {
    spell.SetDocumentLanguage(doc, checking ? 1033 : 0);
    const int middle = doc->Buffer().LineCount() / 2;
    doc->Buffer().SetCaretXY({90, middle});
    QApplication::processEvents();
    QWidget* editor = doc->TextBuffer();
    const QString text = QStringLiteral("the quick brwn fox jumps ovr the lazy dog and sum more "
                                        "wurds to type ");
    TRun run;
    QElapsedTimer wall;
    for (int i = 0; i < keys; ++i) {
        const QChar c = text[i % text.size()];
        wall.start();
        const double t0 = ThreadMs();
        Key(editor, c);
        const double t1 = ThreadMs();
        const double w1 = wall.nsecsElapsed() / 1e6;
        // The pass the key scheduled, run here so that it is measured alone;
        // the scheduled one then finds nothing new to check.
        spell.MarkNow(doc);
        const double t2 = ThreadMs();
        const double w2 = wall.nsecsElapsed() / 1e6;
        QApplication::processEvents();
        const double t3 = ThreadMs();
        run.KeyMs.push_back(t1 - t0);
        run.SpellMs.push_back(t2 - t1);
        run.TotalMs.push_back(t3 - t0);
        run.SpellWallMs.push_back(w2 - w1);
        run.TotalWallMs.push_back(wall.nsecsElapsed() / 1e6);
    }
    return run;
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int megabytes = 20;
    int keys = 1000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--megabytes") == 0) megabytes = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--keys") == 0) keys = std::atoi(argv[i + 1]);
    }
    // The personal word lists go to a folder of their own.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QApplication app(argc, argv);

    TDocumentManager::TEnvironment env;
    env.RootFolder = [] { return QString(); };
    env.MainCaption = [] { return QStringLiteral("bench"); };
    TDocumentManager docs(env);
    QWidget main;
    main.resize(1200, 900);
    main.show();
    std::vector<int> selection{1033};
    int defaultLanguage = 1033;
    TSpellCommands::THost host;
    host.MainCaption = [] { return QStringLiteral("bench"); };
    host.Selection = [&]() -> std::vector<int>& { return selection; };
    host.DefaultLanguage = [&]() -> int& { return defaultLanguage; };
    TSpellCommands spell(docs, host, &main, nullptr);
    if (!spell.LoadDictionaries({})) {
        std::fprintf(stderr, "bench_spelling: no en_US dictionary (hunspell-en-us)\n");
        return 1;
    }

    auto* doc = new TMDIForm(&docs, ftHtml, &main);
    TSynEditProperties props;
    props.Font = TFontSettings{QStringLiteral("DejaVu Sans Mono"), 10, 0};
    const THighlighterScheme scheme = Lexers::DefaultScheme(hkHtml);
    doc->SetProperties(&scheme, props, TSynGutterProperties{});
    doc->SetNewFont(props.Font);
    doc->SetTextLangId(1033);
    doc->setGeometry(0, 0, 1200, 900);
    doc->show();
    QElapsedTimer load;
    load.start();
    doc->Buffer().LoadText(Page(megabytes));
    docs.Add(doc, -1);
    docs.Activate(doc);
    QApplication::processEvents();
    std::printf("bench_spelling: %d MB page, %d lines, loaded in %.0f ms; %d keys typed in the "
                "middle\n",
                megabytes, doc->Buffer().LineCount(), load.nsecsElapsed() / 1e6, keys);

    for (bool checking : {false, true}) {
        const TRun run = Type(spell, doc, keys, checking);
        std::printf("checking %s\n", checking ? "on" : "off");
        Print("key handled by the editor (cpu)", run.KeyMs);
        Print("spelling pass, lines on screen (cpu)", run.SpellMs);
        Print("whole keystroke incl. events (cpu)", run.TotalMs);
        Print("spelling pass (wall)", run.SpellWallMs);
        Print("whole keystroke incl. events (wall)", run.TotalWallMs);
    }
    doc->Buffer().SetModified(false);
    return 0;
}
