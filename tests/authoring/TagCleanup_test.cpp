// Markup already written: taking a link or image tag apart for its dialog
// and putting it together again, the letter case of tags, re-wrapping a
// block, and the text of a document without its tags.
#include "authoring/HtmlCharTable.h"
#include "authoring/TagCleanup.h"

#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

TEST(TagEditor, TagsTakenApartAndPutTogether) {
    struct Case {
        const char* Tag;
        TTagType Type;
        const char* Leading;
        const char* Address;
        const char* Attributes;
        const char* Rebuilt; // with the address "new.htm"
    } cases[] = {
        {"<a href=\"x.htm\">", ttHRef, "", "x.htm", "", "<a href=\"new.htm\">"},
        {"<A HREF=\"x.htm\" target=\"_top\">", ttHRef, "", "x.htm", " target=\"_top\"",
         "<a href=\"new.htm\" target=\"_top\">"},
        {"<img src=\"a.png\" alt=\"A\">", ttImg, "", "a.png", " alt=\"A\"",
         "<img src=\"new.htm\" alt=\"A\">"},
        // Attributes before the address stay in front of it.
        {"<img class=\"big\" id=\"i\"\n  src=\"a.png\" width=\"5\">", ttImg,
         " class=\"big\" id=\"i\"", "a.png", " width=\"5\"",
         "<img class=\"big\" id=\"i\" src=\"new.htm\" width=\"5\">"},
        // Without an address every attribute is kept in front.
        {"<img alt=\"A\">", ttImg, " alt=\"A\"", "", "", "<img alt=\"A\" src=\"new.htm\">"},
        {"<a href=\"x.htm>", ttHRef, "", "x.htm>", "", "<a href=\"new.htm\">"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Tag);
        TTagParts parts = SplitTag(QString::fromUtf8(c.Tag), c.Type);
        EXPECT_EQ(parts.Leading, QString::fromUtf8(c.Leading));
        EXPECT_EQ(parts.Address, QString::fromUtf8(c.Address));
        EXPECT_EQ(parts.Attributes, QString::fromUtf8(c.Attributes));
        parts.Address = QStringLiteral("new.htm");
        EXPECT_EQ(BuildTag(c.Type, parts), QString::fromUtf8(c.Rebuilt));
    }
    EXPECT_EQ(LinkTextForDialog(QStringLiteral("two\nlines\tand\r\na tab")),
              QStringLiteral("two|linesand|a tab"));
    EXPECT_EQ(LinkTextFromDialog(QStringLiteral("two|lines")), QStringLiteral("two\nlines"));
}

TEST(TagCase, OnlyTagAndAttributeNamesChange) {
    struct Case {
        const char* Text;
        const char* Upper;
        const char* Lower;
    } cases[] = {
        {"<a href=\"x.htm\">Text</a>", "<A HREF=\"x.htm\">Text</A>", "<a href=\"x.htm\">Text</a>"},
        {"<TD Align=Left Class=\"Mixed\">Cell</TD>", "<TD ALIGN=LEFT CLASS=\"Mixed\">Cell</TD>",
         "<td align=left class=\"Mixed\">Cell</td>"},
        // Comments and declarations keep their case.
        {"<!DOCTYPE html><!-- Note -->", "<!DOCTYPE html><!-- Note -->",
         "<!DOCTYPE html><!-- Note -->"},
        // A ">" inside quotes does not end the tag.
        {"<img alt=\"a>b\" src=x>", "<IMG ALT=\"a>b\" SRC=X>", "<img alt=\"a>b\" src=x>"},
        // Only ASCII letters.
        {"<ÄB ä=\"Ö\">", "<ÄB ä=\"Ö\">", "<Äb ä=\"Ö\">"},
        // The last tag of a file without a final line break converts too.
        {"Text</B>", "Text</B>", "Text</b>"},
        {"<p>\n<b>x</b>", "<P>\n<B>x</B>", "<p>\n<b>x</b>"},
        {"a < b", "a < B", "a < b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ConvertTagCase(QString::fromUtf8(c.Text), true), QString::fromUtf8(c.Upper));
        EXPECT_EQ(ConvertTagCase(QString::fromUtf8(c.Text), false), QString::fromUtf8(c.Lower));
    }
}

TEST(WrapBlock, LinesEndAtBlanksOrAfterTagsNeverInsideThem) {
    struct Case {
        const char* Text;
        int Start;
        int Indent;
        int Edge;
        const char* Wrapped;
    } cases[] = {
        // A line ends when the column after a character passes the edge.
        {"one two three four", 1, 0, 10, "one two\nthree\nfour"},
        {"one two three four", 1, 0, 11, "one two\nthree four"},
        // Line breaks and runs of blanks of the source are single blanks.
        {"one\ntwo   three", 1, 0, 40, "one two three"},
        // Further lines are indented; the first one too unless the text starts with "<".
        {"one two three four", 1, 2, 10, "  one two\n  three\n  four"},
        {"<b>one</b> two three", 1, 2, 12, "<b>one</b>\n  two three"},
        // A quoted attribute value is never split, even with blanks in it.
        {"<img alt=\"a long text here\" src=\"x\">", 1, 0, 12,
         "<img alt=\"a long text here\" src=\"x\">"},
        // A tag longer than the line is never split: the line ends after it.
        {"word <a title=\"x y z w\">link</a> end", 1, 0, 14,
         "word\n<a title=\"x y z w\">\nlink</a> end"},
        // After a ">" that a word follows a line may end, the ">" staying.
        {"<b>bold</b>text<i>more</i>", 1, 0, 12, "<b>bold</b>\ntext<i>\nmore</i>"},
        // An apostrophe in running text is no quote.
        {"don't stop wrapping here", 1, 0, 12, "don't stop\nwrapping\nhere"},
        // No place to end the line: the word that overflows begins the next line.
        {"abcdefghijkl", 1, 0, 5, "abcd\nefgh\nijkl"},
        // The column counter starts where the text starts.
        {"one two three", 5, 0, 12, "one two\nthree"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        TWrapSettings s;
        s.StartColumn = c.Start;
        s.Indent = c.Indent;
        s.RightEdge = c.Edge;
        EXPECT_EQ(WrapBlockText(QString::fromUtf8(c.Text), s), QString::fromUtf8(c.Wrapped));
    }
}

TEST(WrapBlock, EveryWordKeptWhateverTheEdge) {
    const QString text = QStringLiteral("<p class=\"intro\">Es war einmal ein <b>König</b>, der "
                                        "hatte drei Töchter.</p>");
    for (int edge = 1; edge <= 70; ++edge) {
        TWrapSettings s;
        s.StartColumn = 1;
        s.Indent = 2;
        s.RightEdge = edge;
        QString wrapped = WrapBlockText(text, s);
        wrapped.replace(QStringLiteral("\n  "), QStringLiteral(" "));
        wrapped.replace(QStringLiteral("  "), QStringLiteral(" "));
        EXPECT_EQ(wrapped.simplified().remove(u' '), QString(text).remove(u' ')) << edge;
    }
}

namespace {

TCodeLookup Lookup(const THtmlCharTable& table) {
    return [&table](const QString& name) { return table.GetUnicodeChar(name); };
}

TRemoveTagsOptions Only(bool paragraph, bool extraLine, bool wrap = false) {
    TRemoveTagsOptions o;
    o.UseParagraph = paragraph;
    o.ExtraLine = extraLine;
    o.Wrap = wrap;
    o.UseNewline = o.UseHeadLine = o.UseListLine = o.UseTableData = false;
    return o;
}

} // namespace

TEST(RemoveTags, LineBreaksComeFromTheChosenTags) {
    THtmlCharTable table;
    table.ParseCharList(QStringLiteral("#Any\nNo-break space|&nbsp;|160\nEuro|&euro;|8364\n"));
    const TRemoveTagsOptions all = [] {
        TRemoveTagsOptions o;
        o.Wrap = false;
        o.ExtraLine = false;
        return o;
    }();
    struct Case {
        const char* Html;
        TRemoveTagsOptions Options;
        const char* Text;
    } cases[] = {
        {"<p>One</p><p>Two</p>", Only(true, true), "One\n\nTwo"},
        {"<p>One</p><p>Two</p>", Only(true, false), "One\nTwo"},
        {"<p>One</p><p>Two</p>", Only(false, false), "OneTwo"},
        {"a<br>b<BR/>c", all, "a\nb\nc"},
        {"<h1>Head</h1>Text<h7>x</h7>", all, "Head\nTextx"}, // h1 .. h9 only... h7 counts
        {"<ul><li>a</li><li>b</li></ul><dl><dt>t</dt><dd>d</dd></dl>", all, "a\nb\nt\nd"},
        {"<tr><td>1</td><td>2</td></tr>", all, "1\n2"},
        // References decoded, a no-break space a blank, blanks shrunk, tabs blanks.
        {"<p>5&nbsp;&euro;\t and\n  more &copy;</p>", all, "5 € and more &copy;"},
        // Source line breaks are blanks; only the tags end lines.
        {"one\ntwo<br>three", all, "one two\nthree"},
        {"<p>  </p><br>", all, ""},
        {"x <b", all, "x"}, // a tag without its end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Html);
        EXPECT_EQ(RemoveTagsText(QString::fromUtf8(c.Html), c.Options, Lookup(table)),
                  QString::fromUtf8(c.Text));
    }
}

TEST(RemoveTags, WrapFillsLinesBelowTheLength) {
    THtmlCharTable none;
    TRemoveTagsOptions o = Only(true, false, true);
    o.LineLength = 20;
    // "line + word < 20": "aaaa bbbb cccc " is 15, with "dddd" 19 fits, "eeee" no more.
    const QString text = RemoveTagsText(
        QStringLiteral("<p>aaaa bbbb cccc dddd eeee</p><p>short</p>"), o, Lookup(none));
    EXPECT_EQ(text, QStringLiteral("aaaa bbbb cccc dddd\neeee\nshort"));
    // A word longer than a line stands alone, with no empty line before it.
    const QString longWord = QStringLiteral("x") + QString(30, u'y');
    EXPECT_EQ(RemoveTagsText(QStringLiteral("<p>") + longWord + QStringLiteral(" z</p>"), o,
                             Lookup(none)),
              longWord + QStringLiteral("\nz"));
    // The length is kept inside 20 .. 250.
    o.LineLength = 5;
    EXPECT_EQ(RemoveTagsText(QStringLiteral("aa bb cc dd ee ff"), o, Lookup(none)),
              QStringLiteral("aa bb cc dd ee ff"));
}
