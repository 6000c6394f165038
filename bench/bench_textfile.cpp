// Loading and saving documents in each encoding, measured side by side with
// iconv converting the same file in the same run; and opening a large HTML
// file into a highlighted editor.
//
//   bench_textfile [megabytes=50] [editor-megabytes=20] [runs=5]
#include "document/Lexers.h"
#include "document/SourceEditor.h"
#include "document/TextFile.h"
#include "foundation/SafeFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <Qsci/qscilexerhtml.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Repeats one block after a fixed head until the text reaches `bytes` characters, then closes the
// page. The length is counted in UTF-16 units of the QString, not in encoded bytes, so the file on
// disk can be larger. The last block is appended whole, so the text can run past `bytes` by up to
// one block.
QString MakeHtml(qsizetype bytes) {
    const QString block = QString::fromUtf8(
        "<div class=\"entry\">\n  <h2>Caf\xC3\xA9 cr\xC3\xA8me &amp; cr\xC3\xAApes</h2>\n"
        "  <p>Open <b>every day</b> from 6&nbsp;am, <a href=\"menu.html\">menu</a> \xE2\x82\xAC "
        "4,50</p>\n"
        "  <img src=\"shop.jpg\" width=\"320\" height=\"200\" alt=\"shop\">\n</div>\n");
    QString out;
    out.reserve(bytes + block.size());
    out += QStringLiteral("<html>\n<head><title>Bench</title></head>\n<body>\n");
    while (out.size() < bytes)
        out += block;
    out += QStringLiteral("</body>\n</html>\n");
    return out;
}

// Takes the vector by value, so sorting leaves the caller's samples untouched. With an even count
// it returns the upper of the two middle values; for four runs, that is sorted element 2. It needs
// at least one value, and main clamps runs to 1 or more.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QByteArray ReadAll(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Times each call separately and returns the median in milliseconds (nanoseconds divided by 1e6),
// so one slow run does not skew the result.
double TimeMs(const std::function<void()>& f, int runs = 1) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        t.push_back(timer.nsecsElapsed() / 1e6);
    }
    return Median(t);
}

// Sends iconv's standard output to `out` and waits with no timeout. Returns false when iconv could
// not start or did not exit with 0; main ignores this and uses only the timing.
bool RunIconv(const QString& from, const QString& to, const QString& in, const QString& out) {
    QProcess p;
    p.setStandardOutputFile(out);
    p.start(QStringLiteral("iconv"), {QStringLiteral("-f"), from, QStringLiteral("-t"), to, in});
    return p.waitForFinished(-1) && p.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv) {
    // The editor widgets need a platform even without a display, so offscreen is used unless the
    // environment already names one.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A non-numeric argument gives atoi's 0, which is clamped to 1: "abc" means 1 MB, not the
    // default 50.
    const int mb = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
    const int editorMb = argc > 2 ? std::max(1, atoi(argv[2])) : 20;
    const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 5;
    QTemporaryDir dir;
    const QString text = MakeHtml(qsizetype(mb) * 1024 * 1024);

    struct TEnc {
        TSynEncoding Encoding;
        const char* Iconv;
    } encodings[] = {{seUTF8, "UTF-8"},
                     {seUTF16LE, "UTF-16LE"},
                     {seUTF16BE, "UTF-16BE"},
                     {seAnsi, "WINDOWS-1252"}};

    // Files with CR LF breaks, as most pages here have: loading turns them
    // into LF, saving back into CR LF, while iconv passes them through.
    const QString crlfText = TextFile::ApplyLineBreaks(text, lbCRLF);
    std::printf("Load and save of a %d MB HTML file with CR LF breaks, %d runs each taken in turn "
                "with iconv (medians); ratio = ours / iconv.\n"
                "Saving includes the temporary file and the rename; the disk flush is left out "
                "and timed on its own.\n",
                mb, runs);
    std::printf("%-13s %9s %9s %6s   %9s %9s %6s   %9s  %s\n", "encoding", "load ms", "iconv",
                "ratio", "save ms", "iconv", "ratio", "flush ms", "bytes");
    // iconv's save direction starts from this UTF-8 copy with CR LF breaks, the counterpart of
    // TextFile::Write encoding from decoded text.
    const QString utf8File = dir.filePath(QStringLiteral("utf8.html"));
    {
        QFile f(utf8File);
        f.open(QIODevice::WriteOnly);
        f.write(crlfText.toUtf8());
    }
    // DataSync is replaced around each timed save so the save leaves out the disk flush; the real
    // function is kept so it can be put back.
    SafeFile::TSystemCalls& calls = SafeFile::SystemCalls();
    const auto realSync = calls.DataSync;
    for (const TEnc& e : encodings) {
        const QString file = dir.filePath(QStringLiteral("in-%1.html").arg(e.Iconv));
        {
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            // UTF-16 gets its mark, which our detection needs and iconv reads as
            // the same: the output is compared without it.
            f.write(TextFile::Encode(crlfText, e.Encoding,
                                     e.Encoding != seUTF8 && e.Encoding != seAnsi));
        }
        const QString out = dir.filePath(QStringLiteral("out-%1.html").arg(e.Iconv));
        const QString iconvOut = dir.filePath(QStringLiteral("iconv.out"));
        // Only the UTF-16 inputs were written with a byte order mark, so only they keep one on
        // save.
        const bool bom = e.Encoding == seUTF16LE || e.Encoding == seUTF16BE;
        std::vector<double> load, iconvLoad, save, iconvSave, flush;
        TextFile::TContent content;
        bool identical = true;
        // Each run alternates our code and iconv, so both meet a similar state of caches and disk.
        for (int r = 0; r < runs; ++r) {
            load.push_back(TimeMs([&] { TextFile::Read(file, content, nullptr); }));
            // Loading is decoding into the program's text; saving is encoding from it.
            iconvLoad.push_back(TimeMs([&] {
                RunIconv(QLatin1String(e.Iconv), QStringLiteral("UTF-8"), file, iconvOut);
            }));
            // Checked on the first run only. Our decoded text as UTF-8 must equal iconv's output
            // after CR LF becomes LF and, for UTF-16, after dropping the three bytes the mark
            // takes in UTF-8.
            if (r == 0)
                identical =
                    identical && content.Text.toUtf8() ==
                                     ReadAll(iconvOut).replace("\r\n", "\n").sliced(bom ? 3 : 0);
            // A sync that does nothing and returns 0 keeps the flush out of the save timing. The
            // real sync is restored before iconv runs and before the flush is measured.
            calls.DataSync = [](int) { return 0; };
            save.push_back(TimeMs([&] {
                TextFile::Write(out, content.Text, e.Encoding, bom, content.LineBreak, nullptr);
            }));
            calls.DataSync = realSync;
            iconvSave.push_back(TimeMs([&] {
                RunIconv(QStringLiteral("UTF-8"), QLatin1String(e.Iconv), utf8File, iconvOut);
            }));
            // Our saved bytes must equal the input file exactly, breaks and mark included. Without
            // our two-byte UTF-16 mark, they must also equal iconv's output from the UTF-8 copy.
            if (r == 0) {
                const QByteArray ours = ReadAll(out);
                identical = identical && ours == ReadAll(file) &&
                            ours.sliced(bom ? 2 : 0) == ReadAll(iconvOut);
            }
            // The flush of a file of the saved size, on its own.
            flush.push_back(TimeMs([&] {
                                TextFile::Write(out, content.Text, e.Encoding, bom,
                                                content.LineBreak, nullptr);
                            }) -
                            save.back());
        }
        std::printf("%-13s %9.1f %9.1f %6.2f   %9.1f %9.1f %6.2f   %9.1f  %s\n", e.Iconv,
                    Median(load), Median(iconvLoad), Median(load) / Median(iconvLoad), Median(save),
                    Median(iconvSave), Median(save) / Median(iconvSave), Median(flush),
                    identical ? "identical to iconv's" : "DIFFERENT from iconv's");
        // Reports when reading detected a different encoding from the one written; both are
        // printed as enum numbers.
        if (content.Encoding != e.Encoding)
            std::printf("  (detected %d, expected %d)\n", content.Encoding, e.Encoding);
    }

    // A large page in a highlighted editor: read, put into the editor, style everything.
    const QString big = dir.filePath(QStringLiteral("big.html"));
    {
        QFile f(big);
        f.open(QIODevice::WriteOnly);
        f.write(MakeHtml(qsizetype(editorMb) * 1024 * 1024).toUtf8());
    }
    // Takes the median of three runs. Each run builds a fresh editor so no styling carries over,
    // and the lexer, a child of the editor, is destroyed with it at the end of the lambda.
    const double open = TimeMs(
        [&] {
            TSourceEditor editor;
            auto* lexer = new QsciLexerHTML(&editor);
            editor.SetLexer(lexer);
            editor.resize(900, 700);
            TextFile::TContent c;
            TextFile::Read(big, c, nullptr);
            editor.Buffer().LoadText(c.Text);
            editor.StyleAll();
        },
        3);
    std::printf(
        "\nOpening a %d MB HTML file into a highlighted editor (read, load, style all): %.0f ms\n",
        editorMb, open);
    return 0;
}
