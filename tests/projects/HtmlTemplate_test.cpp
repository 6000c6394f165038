/*
 * Checks the HTML template expander at two levels. ExpandTemplateLines is run on in-memory lines
 * for the "<!-- #var" header syntax: definitions, // comments, the case of names and placeholders.
 * ExpandTemplate is run on .htt files, producing the .html beside each one while keeping its
 * encoding, BOM and line breaks, a single .bak of the previous page, messages through
 * TTemplateReporter, and the old page when a step fails. Each file test works in a fresh folder
 * and compares the folder's full file list, so leftover files show up.
 */
#include "projects/HtmlTemplate.h"

#include "support/QtPrint.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using QuillTest::ReadFile;
using QuillTest::WriteFile;

namespace {

QStringList Lines(const char* text) {
    // Splits on '\n' only, so a trailing '\n' gives a final empty line.
    return QString::fromUtf8(text).split(u'\n');
}

class TRecorder final : public TTemplateReporter {
public:
    QStringList Actions, Statuses, Logged;
    void ShowAction(const QString& text) override { Actions << text; }
    void ShowStatus(const QString& text) override { Statuses << text; }
    // Indents each log entry with indent blanks, so indent 8 gives the eight leading blanks
    // expected below.
    void Log(const QString& text, int indent) override { Logged << QString(indent, u' ') + text; }
};

QByteArray Utf16Le(const QString& text, bool bom) {
    // Writes the low byte and then the high byte of each UTF-16 unit, after the little-endian byte
    // order mark when bom is set.
    QByteArray out = bom ? QByteArray("\xFF\xFE", 2) : QByteArray();
    for (QChar c : text) {
        out += static_cast<char>(c.unicode() & 0xFF);
        out += static_cast<char>(c.unicode() >> 8);
    }
    return out;
}

QStringList FilesIn(const QString& folder) {
    // Lists files only, hidden ones included, and sorts them so the comparison does not depend on
    // directory order; folders are left out.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

} // namespace

TEST(HtmlTemplate, ExpansionCases) {
    const struct {
        const char* Name;
        const char* Template;
        const char* Expected; // lines joined with '\n'
    } cases[] = {
        {"title with comment, preamble dropped",
         "preamble text\n<!-- #var\ntitle = Home // the start page\n-->\n<title>[%title]</title>",
         "<title>Home</title>"},
        {"undefined placeholder stays", "<!-- #var\na=1\n-->\n[%a] [%b] [%]", "1 [%b] [%]"},
        {"first definition wins, names without case",
         "<!-- #VAR x\nTitle = first\nTITLE = second\n-->\n[%title][%TiTlE]", "firstfirst"},
        {"comments and a value cut at //",
         "<!-- #var\nurl = https://example.org\nc = v//w\n-->\n[%url]|[%c]", "https:|v"},
        {"several header blocks are not copied",
         "<!-- #var\na = A\n-->\n[%a][%b]\n  <!-- #var again\nb = B\na = late\n-->\n[%a][%b]",
         "A[%b]\nAB"},
        {"tabs count one blank, blank lines", "<!-- #var\n\n  t = x\n-->\n\t  [%t]  \n\n \t\n  end",
         "   x\n\n\n  end"},
        {"line without '=' defines an empty value", "<!-- #var\nflag\n-->\n<[%flag]>", "<>"},
        {"values are not expanded again", "<!-- #var\na = [%b]\nb = B\n-->\n[%a]", "[%b]"},
        {"unterminated placeholder keeps the rest", "<!-- #var\na = A\n-->\n[%a] [%a x", "A [%a x"},
        {"header end only counts after a header start", "-->\n<!-- #var\n-->\n--> stays",
         "--> stays"},
        {"header never closed", "<!-- #var\na = A\n[%a]", ""},
    };
    // Lines before the header are dropped, and so is every header block. A tab counts as one
    // blank, and trailing blanks go: "\t  [%t]  " becomes "   x". Later blocks add definitions
    // only for the lines after them. A header that is never closed still counts as found but gives
    // no output.
    for (const auto& c : cases) {
        const TTemplateResult result = ExpandTemplateLines(Lines(c.Template));
        EXPECT_TRUE(result.HeaderFound) << c.Name;
        EXPECT_EQ(result.Lines.join(u'\n'), QString::fromUtf8(c.Expected)) << c.Name;
    }
    // Without a "<!-- #var" line there is no header, even when a "-->" line is present.
    EXPECT_FALSE(ExpandTemplateLines(Lines("<html>\n[%a]\n-->")).HeaderFound);
}

TEST(HtmlTemplate, FileKeepsEncodingBomAndLineBreaks) {
    const QString folder = QuillTest::MakeDir("site");
    const struct {
        const char* Name;
        QByteArray Template;
        QByteArray Expected;
    } cases[] = {
        {"utf16",
         Utf16Le(
             QString::fromUtf8("<!-- #var\r\nt = \xC5\x91\xE2\x82\xAC\r\n-->\r\n\t<p>[%t]</p>\r\n"),
             true),
         Utf16Le(QString::fromUtf8(" <p>\xC5\x91\xE2\x82\xAC</p>\r\n"), true)},
        {"ansi", "<!-- #var\nt = \x80\xE9\n-->\n<p>[%t]</p>\n\n", "<p>\x80\xE9</p>\n\n"},
        {"utf8", "\xEF\xBB\xBF<!-- #var\rt = \xC3\xA9\r-->\r[%t]", "\xEF\xBB\xBF\xC3\xA9\r"},
    };
    // The .html takes the template's name. UTF-16 keeps its BOM and CRLF, ANSI bytes stay as they
    // are, and UTF-8 keeps its BOM and lone CR breaks, with a break added after the last line.
    for (const auto& c : cases) {
        const QString name = WriteFile(folder + u'/' + c.Name + QStringLiteral(".htt"), c.Template);
        QString error;
        const QString html = ExpandTemplate(name, nullptr, &error);
        ASSERT_EQ(html, folder + u'/' + c.Name + QStringLiteral(".html"))
            << c.Name << error.toStdString();
        EXPECT_EQ(ReadFile(html), c.Expected) << c.Name;
    }
    EXPECT_EQ(FilesIn(folder), (QStringList{"ansi.html", "ansi.htt", "utf16.html", "utf16.htt",
                                            "utf8.html", "utf8.htt"}));
}

TEST(HtmlTemplate, SecondExpansionKeepsOneBackupAndSparesUserFiles) {
    const QString folder = QuillTest::MakeDir("site");
    const QString name =
        WriteFile(folder + QStringLiteral("/index.htt"), "<!-- #var\nv = one\n-->\n[%v]\n");
    const QString userTmp = WriteFile(folder + QStringLiteral("/index.tmp"), "the user's own file");
    // The first expansion makes index.html. The second moves it to index.html.bak, and the user's
    // index.tmp must survive both.
    ASSERT_FALSE(ExpandTemplate(name).isEmpty());
    WriteFile(name, "<!-- #var\nv = two\n-->\n[%v]\n");
    const QString html = ExpandTemplate(name);
    ASSERT_EQ(html, folder + QStringLiteral("/index.html"));
    EXPECT_EQ(ReadFile(html), "two\n");
    EXPECT_EQ(ReadFile(html + QStringLiteral(".bak")), "one\n");
    EXPECT_EQ(ReadFile(userTmp), "the user's own file");
    EXPECT_EQ(FilesIn(folder),
              (QStringList{"index.html", "index.html.bak", "index.htt", "index.tmp"}));
    // The page and its backup are separate files.
    WriteFile(name, "<!-- #var\nv = three\n-->\n[%v]\n");
    // A third run replaces the backup with the previous page, so only one backup is kept.
    ASSERT_FALSE(ExpandTemplate(name).isEmpty());
    EXPECT_EQ(ReadFile(html), "three\n");
    EXPECT_EQ(ReadFile(html + QStringLiteral(".bak")), "two\n");
}

TEST(HtmlTemplate, NoHeaderOrMissingTemplateGiveEmptyResultAndLeaveNothing) {
    const QString folder = QuillTest::MakeDir("site");
    const QString name = WriteFile(folder + QStringLiteral("/plain.htt"), "<p>[%a]</p>\n");
    WriteFile(folder + QStringLiteral("/plain.html"), "old page");
    TRecorder reporter;
    // Without a header nothing is written, and the old page stays. The reporter gets one action,
    // one status and two log lines indented by 8.
    EXPECT_EQ(ExpandTemplate(name, &reporter), QString());
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/plain.html")), "old page");
    EXPECT_EQ(FilesIn(folder), (QStringList{"plain.html", "plain.htt"}));
    EXPECT_EQ(reporter.Actions, QStringList{"Processing HTML template: " + name});
    EXPECT_EQ(reporter.Statuses, QStringList{"No header found in HTML template: " + name});
    EXPECT_EQ(reporter.Logged, (QStringList{"        Processing HTML template: " + name,
                                            "        No header found in HTML template: " + name}));

    TRecorder quiet;
    // A missing template returns empty and reports no action or log line.
    EXPECT_EQ(ExpandTemplate(folder + QStringLiteral("/missing.htt"), &quiet), QString());
    EXPECT_TRUE(quiet.Actions.isEmpty() && quiet.Logged.isEmpty());
}

TEST(HtmlTemplate, FailedStepGivesEmptyResultAndKeepsThePage) {
    const QString folder = QuillTest::MakeDir("site");
    // The backup cannot be replaced: the old page stays as it was.
    const QString a = WriteFile(folder + QStringLiteral("/a.htt"), "<!-- #var\n-->\nnew\n");
    WriteFile(folder + QStringLiteral("/a.html"), "old");
    // a.html.bak is a folder that holds a file, so the backup cannot take its name.
    WriteFile(folder + QStringLiteral("/a.html.bak/keep"), "x");
    QString error;
    EXPECT_EQ(ExpandTemplate(a, nullptr, &error), QString());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/a.html")), "old");

    // The page's name is taken by a folder: the rename fails and is reported.
    const QString b = WriteFile(folder + QStringLiteral("/b.htt"), "<!-- #var\n-->\nnew\n");
    QuillTest::MakeDir("site/b.html");
    error.clear();
    EXPECT_EQ(ExpandTemplate(b, nullptr, &error), QString());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/b.html")).isDir());
    // a.html.bak and b.html are folders, which FilesIn leaves out, so the list shows that no
    // temporary file remains.
    EXPECT_EQ(FilesIn(folder), (QStringList{"a.html", "a.htt", "b.htt"}))
        << "no temporary file is left";
}

TEST(HtmlTemplate, LongNamesExpandAndKeepTheirBackup) {
    // The page and its backup ("<page>.bak") still fit the 255-byte limit.
    const QString folder = QuillTest::MakeDir("long");
    // 246 ASCII bytes plus ".html.bak" make 255 bytes. Each of the 82 units of U+6F22 takes 3
    // bytes in UTF-8, giving 246 bytes and the same total.
    for (const QString& base : {QString(246, u'n'), QString(82, QChar(0x6F22))}) {
        const QString name =
            WriteFile(folder + u'/' + base + ".htt", "<!-- #var\nv = one\n-->\n[%v]\n");
        QString error;
        const QString html = ExpandTemplate(name, nullptr, &error);
        ASSERT_EQ(html, folder + u'/' + base + ".html") << error.toStdString();
        WriteFile(name, "<!-- #var\nv = two\n-->\n[%v]\n");
        ASSERT_EQ(ExpandTemplate(name, nullptr, &error), html) << error.toStdString();
        EXPECT_EQ(ReadFile(html), "two\n");
        EXPECT_EQ(ReadFile(html + ".bak"), "one\n");
    }
    // Two names, each with a template, a page and a backup, make six files.
    EXPECT_EQ(FilesIn(folder).size(), 6);
}
