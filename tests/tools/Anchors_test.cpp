/*
 * Checks the anchor reader and scanner. It covers which name tags count as anchors, how link text
 * is cleaned, which range an entry selects, ordering and duplicates, the list-text helpers, scans
 * over each scope with progress and cancel, read errors, file encodings, and the export against a
 * fixture. Entries are compared by their list text, "|name| (line): link text". Positions are
 * turned into plain offsets by a local helper.
 */
#include "tools/Anchors.h"

#include "support/QtPrint.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Anchors;
using QuillTest::ReadFile;
using QuillTest::WriteFile;

namespace {

// Keeps only the list text of each entry and drops its position.
QStringList Texts(const QList<TTextLine>& entries) {
    QStringList out;
    for (const TTextLine& e : entries)
        out << e.Text;
    return out;
}

// ReadAnchors appends to the list it is given; starting from a fresh list means the result holds
// only this text's entries.
QStringList Read(const QString& text, TAnchorOrder order = aoByLine) {
    QList<TTextLine> entries;
    ReadAnchors(text, entries, order);
    return Texts(entries);
}

// The text a place selects in a '\n' text.
QString Selected(const QString& text, const TTextBlockPos& pos) {
    // Coordinates are 1-based, and each earlier line adds its length plus one for its '\n'. For
    // {2, 2} in "ab\ncd" this gives 3 + 2 - 1 = 4, the 'd'.
    const QStringList lines = text.split(u'\n');
    auto offset = [&lines](TBufferCoord c) {
        qsizetype o = 0;
        for (int l = 1; l < c.Line; ++l)
            o += lines[l - 1].size() + 1;
        return o + c.Char - 1;
    };
    // BEnd is exclusive: the selection runs from BBegin up to, but not including, BEnd.
    return text.mid(offset(pos.BBegin), offset(pos.BEnd) - offset(pos.BBegin));
}

} // namespace

// The cases show that a name counts only as the first attribute, after blanks or tabs on the same
// line, with no blank before '=' and with a closing quote; the link text ends at a lowercase
// closing tag.
TEST(Anchors, WhatCountsAsAnAnchor) {
    struct TCase {
        const char* Why;
        QString Text;
        QStringList Entries;
    } cases[] = {
        {"plain", "<a name=\"top\">Start</a>", {"|top| (1): Start"}},
        {"blanks and tabs before name", "x\n<a  \t name=\"x\">t</a>", {"|x| (2): t"}},
        {"letter case of tag and attribute", "<A NAME=\"Up\">t</a>", {"|Up| (1): t"}},
        {"a capital closing tag is not seen", "<A NAME=\"x\">t</A>", {"|x| (1): "}},
        {"line break before name", "<a\nname=\"x\">t</a>", {}},
        {"another attribute first", "<a class=\"c\" name=\"x\">t</a>", {}},
        {"id is no anchor", "<a id=\"x\">t</a><p id=\"y\">", {}},
        {"blank before '='", "<a name =\"x\">t</a>", {}},
        {"other tag starting with a", "<abbr name=\"x\">t</abbr>", {}},
        {"name trimmed", "<a name=\" sp \">t</a>", {"|sp| (1): t"}},
        {"no closing quote", "<a name=\"open>t</a>", {}},
        {"two in a row", "<a name=\"a\"></a><a name=\"b\">B</a>", {"|a| (1): ", "|b| (1): B"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        EXPECT_EQ(Read(c.Text), c.Entries);
    }
}

TEST(Anchors, LinkTextLosesTagsAndLineBreaks) {
    struct TCase {
        QString Between;
        QString Expected;
    } cases[] = {
        {"<b>A</b>B", "AB"},
        {"x<br>y", "xy"},
        {"two\nlines", "two lines"},
        {QStringLiteral("a\u00A0b "), "a b"},
        {"  <img src=\"x.png\">  ", ""},
        {"left <unclosed", "left"},
    };
    // Each case is checked through LinkText alone and inside a full anchor, so both must clean the
    // text the same way: tags and line breaks go, a no-break space becomes a blank, outer blanks
    // are trimmed, and an unclosed tag drops the rest.
    for (const TCase& c : cases) {
        SCOPED_TRACE(qPrintable(c.Between));
        EXPECT_EQ(LinkText(c.Between), c.Expected);
        EXPECT_EQ(Read("<a name=\"n\">" + c.Between + "</a>"),
                  QStringList{"|n| (1): " + c.Expected});
    }
}

TEST(Anchors, PlaceCoversTheNameAndCountsLines) {
    const QString text = "<html>\n<body>\n  <a name=\"top\">Start</a>\n<a name=\"b\"\n>x</a>";
    QList<TTextLine> entries;
    ReadAnchors(text, entries);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].Text, "|top| (3): Start");
    ASSERT_TRUE(entries[0].Pos);
    // In "  <a name=\"top\">" the name starts after two blanks and the nine characters of "<a
    // name=\"", at char 12, and ends before char 15.
    EXPECT_EQ(entries[0].Pos->BBegin, (TBufferCoord{12, 3}));
    EXPECT_EQ(entries[0].Pos->BEnd, (TBufferCoord{15, 3}));
    EXPECT_EQ(Selected(text, *entries[0].Pos), "top");
    // The start tag closes on the next line: the selection ends before the
    // character in front of the '>', here the line break.
    EXPECT_EQ(entries[1].Pos->BBegin, (TBufferCoord{10, 4}));
    EXPECT_EQ(Selected(text, *entries[1].Pos), "b\"");
}

// Without a '>' after the name the old reader computed the end from a
// position that was never found: the tag now runs to the end of the text.
TEST(Anchors, StartTagWithoutItsEndRunsToTheEndOfTheText) {
    struct TCase {
        QString Text;
        QString Entry;
        QString Selected;
    } cases[] = {
        {"text\n<a name=\"last\" ", "|last| (2): ", "last\" "},
        {"<a name=\"x\"\nno end", "|x| (1): ", "x\"\nno end"},
        {"<a name=\"y\"", "|y| (1): ", "y\""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(qPrintable(c.Text));
        QList<TTextLine> entries;
        ReadAnchors(c.Text, entries);
        ASSERT_EQ(entries.size(), 1);
        // The entry is still listed, with empty link text, and its selection reaches the last
        // character of the text.
        EXPECT_EQ(entries[0].Text, c.Entry);
        ASSERT_TRUE(entries[0].Pos);
        EXPECT_EQ(Selected(c.Text, *entries[0].Pos), c.Selected);
    }
}

TEST(Anchors, AlphabeticalOrderDropsRepeatedEntries) {
    QString text;
    const char* names[] = {"beta", "Alpha", "a", "ab", "beta", "alpha"};
    for (const char* n : names)
        text += QStringLiteral("<a name=\"%1\">t</a>\n").arg(QLatin1String(n));
    // Line 10 as text sorts before line 9.
    text += "\n\n\n<a name=\"a\">t</a>";
    // Sorted by name with letter case ignored, so "a" comes before "ab". Equal names are then
    // ordered by their line numbers compared as text, which puts 10 before 3 and keeps both
    // "Alpha" and "alpha".
    EXPECT_EQ(Read(text, aoAlphabetical),
              (QStringList{"|a| (10): t", "|a| (3): t", "|ab| (4): t", "|Alpha| (2): t",
                           "|alpha| (6): t", "|beta| (1): t", "|beta| (5): t"}));
    // The same entry twice (letter case aside) is kept once.
    QList<TTextLine> entries;
    // Both calls append to one list; the second entry differs only in letter case, so alphabetical
    // order drops it.
    ReadAnchors("<a name=\"x\">T</a>", entries, aoAlphabetical);
    ReadAnchors("<a name=\"X\">t</a>", entries, aoAlphabetical);
    EXPECT_EQ(Texts(entries), QStringList{"|x| (1): T"});
    // In line order, identical entries are both kept.
    EXPECT_EQ(Read("<a name=\"z\"></a>\n<a name=\"z\"></a>", aoByLine).size(), 2);
}

TEST(Anchors, NamesAndFilesAsTheListsShowThem) {
    // The name is taken from between the '|' marks, or from before the line number when there are
    // none.
    EXPECT_EQ(AnchorNameOf("|top| (5): Start (here)"), "top");
    EXPECT_EQ(AnchorNameOf("top (5): Start"), "top");
    // Every '|' is dropped, including one inside the link text.
    EXPECT_EQ(EntryWithoutMarks("|top| (5): a|b"), "top (5): ab");

    EXPECT_EQ(FileNodeText("/p/site/sub/a.html", "/p/site"), "sub/a.html");
    EXPECT_EQ(FileNodeText("/p/site/sub/a.html", "/p/site/"), "sub/a.html");
    // A folder whose name only begins with the project path is not inside the project, so the full
    // name is kept.
    EXPECT_EQ(FileNodeText("/p/sitex/a.html", "/p/site"), "/p/sitex/a.html");
    EXPECT_EQ(FileNodeText("/p/a.html", QString()), "/p/a.html");
    // Only a leading '/' makes a text absolute; a ':' in a name is just a character.
    EXPECT_EQ(ResolveFileNode("sub/a.html", "/p/site"), "/p/site/sub/a.html");
    // The ':' does not make the text absolute, so the name is joined to the project folder like
    // any relative one.
    EXPECT_EQ(ResolveFileNode("c:x.html", "/p/site"), "/p/site/c:x.html");
    EXPECT_EQ(ResolveFileNode("/p/sitex/a.html", "/p/site"), "/p/sitex/a.html");

    // Only the suffixes .htm, .html and .htmx are scanned, with the letter case of the suffix
    // ignored; a bare "html" or an extra suffix is not.
    for (const char* name : {"a.htm", "a.html", "a.HTML", "a.htmx"})
        EXPECT_TRUE(IsScannedFile(QLatin1String(name))) << name;
    for (const char* name : {"a.php", "a.txt", "a.xhtml", "html", "a.html.bak"})
        EXPECT_FALSE(IsScannedFile(QLatin1String(name))) << name;
}

TEST(Anchors, ScanCoversTheScopeAndSkipsOtherTypes) {
    const QString root = QuillTest::MakeDir("site");
    const QString a = WriteFile(root + "/a.html", "<a name=\"a1\">A</a>\r\n<a name=\"a2\"></a>");
    const QString php = WriteFile(root + "/p.php", "<a name=\"php\">x</a>");
    const QString txt = WriteFile(root + "/t.txt", "<a name=\"txt\">x</a>");
    WriteFile(root + "/sub/b.htm", "<A NAME=\"b\">B</a>");
    WriteFile(root + "/sub/none.html", "<p>no anchors</p>");
    // A name starting with '~' is left out of the project scan, as the three files counted below
    // show.
    WriteFile(root + "/~copy.html", "<a name=\"backup\">x</a>");

    TScanRequest active;
    active.Scope = asActiveFile;
    active.Files = {php};
    active.ProjectFolder = root;
    // The active file is a .php file, so nothing is listed.
    TScanSummary s = Scan(active);
    EXPECT_TRUE(s.Files.isEmpty());
    EXPECT_EQ(SummaryText(s), "Found no anchors");

    TScanRequest open;
    open.Scope = asOpenFiles;
    open.Files = {txt, a, root + "/gone.html", php};
    open.ProjectFolder = root;
    // Other file types and the missing name give no entry; only a.html is listed, shown relative
    // to the project folder.
    s = Scan(open);
    ASSERT_EQ(s.Files.size(), 1);
    EXPECT_EQ(s.Files[0].NodeText, "a.html");
    EXPECT_EQ(Texts(s.Files[0].Entries), (QStringList{"|a1| (1): A", "|a2| (2): "}));

    TScanRequest project;
    project.Scope = asProject;
    project.ProjectFolder = root;
    QList<int> steps;
    s = Scan(project, [&steps](int index, int count) { steps << index << count; });
    ASSERT_EQ(s.Files.size(), 2);
    // Sub-folders come first, as in the file search.
    EXPECT_EQ(s.Files[0].NodeText, "sub/b.htm");
    EXPECT_EQ(s.Files[1].NodeText, "a.html");
    EXPECT_EQ(s.Anchors, 3);
    EXPECT_EQ(s.FilesScanned, 3);
    // Progress is reported once per scanned file, with a 0-based index and the total count.
    EXPECT_EQ(steps, (QList<int>{0, 3, 1, 3, 2, 3}));
    EXPECT_EQ(SummaryText(s), "3 anchor(s) found in 2 file(s)!");

    // A stop flag that is already set ends the scan before any file is listed.
    std::atomic<bool> stop{true};
    s = Scan(project, {}, &stop);
    EXPECT_TRUE(s.Cancelled);
    EXPECT_TRUE(s.Files.isEmpty());
}

TEST(Anchors, UnreadableFileEndsTheScanWithTheSystemMessage) {
    const QString root = QuillTest::MakeDir("site");
    const QString a = WriteFile(root + "/a.html", "<a name=\"a\">A</a>");
    // A file that opens but cannot be read, whoever runs the test: the start
    // of this process's own memory is not mapped.
    const QString locked = root + "/locked.html";
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), locked));
    const QString c = WriteFile(root + "/c.html", "<a name=\"c\">C</a>");
    TScanRequest open;
    open.Scope = asOpenFiles;
    open.Files = {a, locked, c};
    const TScanSummary s = Scan(open);
    // The scan stops at the first file that fails, so c.html after it is never listed.
    EXPECT_EQ(s.ErrorFile, locked);
    EXPECT_FALSE(s.Error.isEmpty());
    ASSERT_EQ(s.Files.size(), 1);
    EXPECT_EQ(s.Files[0].FileName, a);
}

TEST(Anchors, FileIsReadInItsEncoding) {
    const QString root = QuillTest::MakeDir("enc");
    // UTF-16 with a mark and an ANSI file with a no-break space in the link text.
    QByteArray utf16("\xFF\xFE", 2);
    // Each UTF-16 code unit is written low byte first, after the FF FE byte order mark.
    for (QChar ch : QStringLiteral("<a name=\"\u00FCber\">\u00C4</a>")) {
        utf16 += static_cast<char>(ch.unicode() & 0xFF);
        utf16 += static_cast<char>(ch.unicode() >> 8);
    }
    QList<TTextLine> entries;
    ASSERT_TRUE(ReadAnchorsFromFile(WriteFile(root + "/u.html", utf16), entries));
    ASSERT_TRUE(
        ReadAnchorsFromFile(WriteFile(root + "/w.html", "\r\r<a name=\"w\">a\xA0z</a>"), entries));
    EXPECT_EQ(Texts(entries),
              (QStringList{QStringLiteral("|\u00FCber| (1): \u00C4"), "|w| (3): a z"}));
    QString error;
    // A missing file returns false and fills in the error text.
    EXPECT_FALSE(ReadAnchorsFromFile(root + "/missing.html", entries, aoByLine, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(Anchors, ExportMatchesTheFixture) {
    const QString root = QuillTest::MakeDir("site");
    WriteFile(root + "/index.html",
              "<a name=\"top\">Start</a>\n<p>\n<a name=\"end\"><b>The</b>&nbsp;end</a>");
    WriteFile(root + "/sub/page.htm", "\n\n\n\n<a name=\"x|y\">Pipe</a>");
    TScanRequest project;
    project.Scope = asProject;
    project.ProjectFolder = root;
    const TScanSummary s = Scan(project);
    ASSERT_EQ(s.Files.size(), 2);
    const QByteArray text =
        ExportText(QStringLiteral("Homepage"), QStringLiteral("/srv/www"), s.Files);
    const QByteArray expected =
        ReadFile(QStringLiteral(QUILL_TEST_SOURCE_DIR) + "/tools/fixtures/anchors-export.txt");
    // Guards against a missing fixture, which ReadFile returns as an empty array.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(text, expected);
}
