// Loading and saving documents in each encoding, measured side by side with
// iconv converting the same file in the same run; and opening a large HTML
// file into a highlighted editor.
//
//   bench_textfile [megabytes=50] [editor-megabytes=20]
#include "document/Lexers.h"
#include "document/SourceEditor.h"
#include "document/TextFile.h"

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

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double TimeMs(const std::function<void()>& f, int runs = 3) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        t.push_back(timer.nsecsElapsed() / 1e6);
    }
    return Median(t);
}

bool RunIconv(const QString& from, const QString& to, const QString& in, const QString& out) {
    QProcess p;
    p.setStandardOutputFile(out);
    p.start(QStringLiteral("iconv"), {QStringLiteral("-f"), from, QStringLiteral("-t"), to, in});
    return p.waitForFinished(-1) && p.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int mb = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
    const int editorMb = argc > 2 ? std::max(1, atoi(argv[2])) : 20;
    QTemporaryDir dir;
    const QString text = MakeHtml(qsizetype(mb) * 1024 * 1024);

    struct TEnc {
        TSynEncoding Encoding;
        const char* Iconv;
        bool Bom;
    } encodings[] = {{seUTF8, "UTF-8", false},
                     {seUTF16LE, "UTF-16LE", true},
                     {seUTF16BE, "UTF-16BE", true},
                     {seAnsi, "WINDOWS-1252", false}};

    std::printf("Load and save of a %d MB HTML file (median of 3), ratio = ours / iconv\n", mb);
    std::printf("%-10s %10s %10s %7s   %10s %10s %7s\n", "encoding", "load ms", "iconv ms", "ratio",
                "save ms", "iconv ms", "ratio");
    const QString utf8File = dir.filePath(QStringLiteral("utf8.html"));
    {
        QFile f(utf8File);
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
    }
    for (const TEnc& e : encodings) {
        const QString file = dir.filePath(QStringLiteral("in-%1.html").arg(e.Iconv));
        {
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            // iconv gets the same bytes without a mark; the mark only matters to our detection.
            QByteArray bytes =
                TextFile::Encode(TextFile::ApplyLineBreaks(text, lbLF), e.Encoding, e.Bom);
            f.write(bytes);
        }
        TextFile::TContent content;
        const double load = TimeMs([&] { TextFile::Read(file, content, nullptr); });
        const QString out = dir.filePath(QStringLiteral("out-%1.html").arg(e.Iconv));
        const double save = TimeMs([&] {
            TextFile::Write(out, content.Text, e.Encoding, e.Bom, content.LineBreak, nullptr);
        });
        const QString iconvOut = dir.filePath(QStringLiteral("iconv.out"));
        // Loading is decoding to the program's text; saving is encoding from it.
        const double iconvLoad = TimeMs(
            [&] { RunIconv(QLatin1String(e.Iconv), QStringLiteral("UTF-8"), file, iconvOut); });
        const double iconvSave = TimeMs(
            [&] { RunIconv(QStringLiteral("UTF-8"), QLatin1String(e.Iconv), utf8File, iconvOut); });
        std::printf("%-10s %10.1f %10.1f %7.2f   %10.1f %10.1f %7.2f\n", e.Iconv, load, iconvLoad,
                    load / iconvLoad, save, iconvSave, save / iconvSave);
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
