// Keystrokes at the end of a large text that is one long line, against the
// same text spread over many lines: typing, moving the caret left and
// extending the selection. Each is measured in the program's editor (the
// component plus our adapter, status hooks and the status bar's questions)
// and in the bare component with the same highlighter, side by side; the
// difference is the time of our code, but the component's own work on a long
// line is so large that the difference drowns in its noise: the questions the
// status bar asks after each key (caret, selection: five conversions between
// the component's positions and our columns) are also timed on their own.
// Times are the processor time of the thread (the machine may be shared).
// The spelling pass over what the window shows that follows every change
// or move (English dictionary) is timed on its own too: it is ours alone.
// The last lines sum what is timed directly (status bar questions and
// spelling pass) per key and compare the two texts: the goal is a ratio of
// at most 1.5 and under 16 ms each. Editor ÷ bare shows whether the way we
// drive the component (its settings, our marks) makes its own work larger.
//
//   bench_longlines [megabytes=5] [keys=200] [rounds=3]
#include "document/Lexers.h"
#include "document/SourceEditor.h"
#include "spell/SpellMarker.h"
#include "spell/SynSpellCheck.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

// Minified markup: tags, entities, accented letters, the euro sign and a
// character outside the basic plane, so columns and bytes differ.
QString MakeText(qsizetype bytes, bool oneLine) {
    const QString block = QString::fromUtf8(
        "<div class=\"entry\"><h2>Caf\xC3\xA9 cr\xC3\xA8me &amp; cr\xC3\xAApes</h2>"
        "<p>Open <b>every day</b> from 6&nbsp;am \xE2\x82\xAC 4,50 \xF0\x9F\x98\x80</p>"
        "<img src=\"shop.jpg\" width=\"320\" alt=\"shop\"></div>");
    QString out;
    out.reserve(bytes + block.size() + 1);
    qsizetype utf8 = 0;
    const qsizetype blockUtf8 = block.toUtf8().size() + 1;
    while (utf8 < bytes) {
        out += block;
        out += oneLine ? u' ' : u'\n';
        utf8 += blockUtf8;
    }
    return out;
}

QKeyEvent Key(int key, Qt::KeyboardModifiers mods, const QString& text = QString()) {
    return QKeyEvent(QEvent::KeyPress, key, mods, text);
}

struct TTimes {
    double Type = 0, Move = 0, Select = 0, Status = 0, Spell = 0; // ms per key
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Sends `keys` key presses and lets the editor handle everything they cause
// (notifications, styling, painting). Returns ms per key.
// Processor time of this thread: the machine may be shared, and time spent
// waiting for it is nobody's keystroke.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// `after` runs after every key, outside the time measured.
double Press(QWidget* target, int keys, const std::function<QKeyEvent()>& make,
             const std::function<void()>& after = {}) {
    double ms = 0;
    for (int i = 0; i < keys; ++i) {
        const double start = CpuMs();
        QKeyEvent e = make();
        QCoreApplication::sendEvent(target, &e);
        QCoreApplication::processEvents();
        ms += CpuMs() - start;
        if (after) after();
    }
    return ms / keys;
}

TTimes Run(const QString& text, bool ours, int keys, TSynEditSpellCheck& checker) {
    TTimes t;
    std::unique_ptr<TSpellMarker> marker;
    double spellMs = 0;
    int spellPasses = 0;
    QWidget* target = nullptr;
    std::unique_ptr<TSourceEditor> editor;
    std::unique_ptr<QsciScintilla> bare;
    double statusMs = 0;
    int statusCalls = 0;
    if (ours) {
        editor = std::make_unique<TSourceEditor>();
        editor->SetLexer(Lexers::Create(hkHtml, editor.get()));
        editor->resize(900, 700);
        editor->show();
        editor->Buffer().LoadText(text);
        // What the status bar asks after every caret move or change.
        QObject::connect(editor.get(), &TSourceEditor::StatusChanged, [&] {
            const double start = CpuMs();
            const TBufferCoord caret = editor->Buffer().CaretXY();
            const bool insert = editor->InsertMode();
            const bool changed = editor->Buffer().Modified() || editor->Buffer().CanUndo() ||
                                 editor->Buffer().SelAvail();
            statusMs += CpuMs() - start;
            ++statusCalls;
            if (caret.Line < 0 && insert && changed) std::printf("?");
        });
        marker = std::make_unique<TSpellMarker>(editor->Buffer(), checker, true);
        marker->MarkVisible();
        const int last = editor->Buffer().LineCount();
        editor->Buffer().SetCaretXY({editor->Buffer().LineLength(last) + 1, last});
        target = editor.get();
    } else {
        bare = std::make_unique<QsciScintilla>();
        bare->setUtf8(true);
        bare->setLexer(Lexers::Create(hkHtml, bare.get()));
        bare->resize(900, 700);
        bare->show();
        bare->setText(text);
        QKeyEvent end = Key(Qt::Key_End, Qt::ControlModifier); // the component's own key map
        QCoreApplication::sendEvent(bare.get(), &end);
        target = bare.get();
    }
    target->setFocus();
    QCoreApplication::processEvents();
    // The program's spelling pass after every change or move, timed alone.
    auto spell = [&](bool changed) {
        return [&, changed] {
            if (!marker) return;
            const double start = CpuMs();
            if (changed) marker->TextChanged();
            marker->MarkVisible();
            spellMs += CpuMs() - start;
            ++spellPasses;
        };
    };
    t.Type = Press(
        target, keys, [] { return Key(Qt::Key_A, Qt::NoModifier, QStringLiteral("a")); },
        spell(true));
    t.Move = Press(
        target, keys, [] { return Key(Qt::Key_Left, Qt::NoModifier); }, spell(false));
    t.Select = Press(
        target, keys, [] { return Key(Qt::Key_Left, Qt::ShiftModifier); }, spell(false));
    t.Status = statusCalls ? statusMs / (3.0 * keys) : 0;
    t.Spell = spellPasses ? spellMs / spellPasses : 0;
    return t;
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int mb = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int keys = argc > 2 ? std::max(1, atoi(argv[2])) : 200;
    const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 3;
    const QString oneLine = MakeText(qsizetype(mb) * 1000 * 1000, true);
    const QString manyLines = MakeText(qsizetype(mb) * 1000 * 1000, false);
    TSynEditSpellCheck checker;
    if (!checker.LoadDictionaries({QStringLiteral("/usr/share/hunspell")}, {1033}) ||
        !checker.SelectDictionary(1033)) {
        std::fprintf(stderr, "bench_longlines: no en_US dictionary (hunspell-en-us)\n");
        return 1;
    }

    std::printf("%d MB, %d keys per kind at the end of the text, %d rounds (medians), ms per key\n",
                mb, keys, rounds);
    std::printf("%-9s %-10s %8s %8s %8s\n", "text", "", "type", "move", "select");
    struct TRow {
        const char* Name;
        const QString* Text;
        double OursType, OursMove, OursSelect, Spell, Status;
        double EditorType, BareType, EditorMove, BareMove;
    } rows[] = {{"one line", &oneLine, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                {"many", &manyLines, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    for (TRow& row : rows) {
        std::vector<double> type[2], move[2], select[2], status, spell;
        for (int r = 0; r < rounds; ++r)
            for (int ours : {1, 0}) {
                const TTimes t = Run(*row.Text, ours, keys, checker);
                type[ours].push_back(t.Type);
                move[ours].push_back(t.Move);
                select[ours].push_back(t.Select);
                if (ours) {
                    status.push_back(t.Status);
                    spell.push_back(t.Spell);
                }
            }
        row.OursType = std::max(0.0, Median(type[1]) - Median(type[0]));
        row.OursMove = std::max(0.0, Median(move[1]) - Median(move[0]));
        row.OursSelect = std::max(0.0, Median(select[1]) - Median(select[0]));
        std::printf("%-9s %-10s %8.3f %8.3f %8.3f\n", row.Name, "editor", Median(type[1]),
                    Median(move[1]), Median(select[1]));
        std::printf("%-9s %-10s %8.3f %8.3f %8.3f\n", "", "bare", Median(type[0]), Median(move[0]),
                    Median(select[0]));
        std::printf("%-9s %-10s %8.3f %8.3f %8.3f   (status bar questions %.3f)\n", "", "ours",
                    row.OursType, row.OursMove, row.OursSelect, Median(status));
        row.Spell = Median(spell);
        row.Status = Median(status);
        row.EditorType = Median(type[1]);
        row.BareType = Median(type[0]);
        row.EditorMove = Median(move[1]);
        row.BareMove = Median(move[0]);
        std::printf("%-9s %-10s %8.3f   (per pass after a key, any kind)\n", "", "spelling",
                    row.Spell);
    }
    std::printf("ratio one line / many lines of our time: type %.2f, move %.2f, select %.2f "
                "(differences below ~0.05 ms are noise)\n",
                rows[0].OursType / std::max(rows[1].OursType, 1e-3),
                rows[0].OursMove / std::max(rows[1].OursMove, 1e-3),
                rows[0].OursSelect / std::max(rows[1].OursSelect, 1e-3));
    const double ours[2] = {rows[0].Spell + rows[0].Status, rows[1].Spell + rows[1].Status};
    std::printf("our code timed directly per key (status bar questions + spelling pass): "
                "one line %.3f ms, many lines %.3f ms, ratio %.2f (goal <= 1.5, < 16 ms each)\n",
                ours[0], ours[1], ours[0] / std::max(ours[1], 1e-3));
    std::printf("editor / bare component: typing one line %.2f, many %.2f; moving one line "
                "%.2f, many %.2f\n",
                rows[0].EditorType / rows[0].BareType, rows[1].EditorType / rows[1].BareType,
                rows[0].EditorMove / rows[0].BareMove, rows[1].EditorMove / rows[1].BareMove);
    return 0;
}
