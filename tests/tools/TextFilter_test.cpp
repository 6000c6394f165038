/*
 * Exercises TTextFilter two ways: through FileSearch::FilterForTypes, which turns the text of a
 * file-type field into a filter, and by setting its mode, mask, regular-expression flag and
 * file-name flag directly. Table-driven cases check which extensions each mask accepts or rejects.
 * Later cases check the three modes, the error raised by an illegal mask or expression and the
 * mask left behind, copying with Assign, clearing with Reset, and whole-file-name matching.
 */
#include "tools/FileSearch.h"
#include "tools/TextFilter.h"

#include "support/QtPrint.h"

#include <gtest/gtest.h>

TEST(TextFilter, MaskListsOnExtensions) {
    // Each row is a type-field text, then space-separated strings it must accept, then strings it
    // must reject; the "[!c]ss" row rejecting "Css" shows that case is ignored inside bracket sets
    // too.
    const struct {
        const char* Types;
        const char* Accepted;
        const char* Rejected;
    } cases[] = {
        {"htm*", "htm html HTML Htm", "php htt xhtml"},
        {"htm*,php", "htm html php PHP", "css"},
        {"htm* , php", "html php", "css"},
        {"!bak", "html css", "bak BAK"},
        {"+h*|!htt", "html htm", "htt css"},
        {"[a-c]ss|?s", "css bss js", "dss jss"},
        {"[!c]ss", "dss", "css Css"},
        {"*", "html", ""},
    };
    for (const auto& c : cases) {
        const TTextFilter filter = FileSearch::FilterForTypes(c.Types);
        // SkipEmptyParts makes an empty list check nothing, so the "*" row only tests acceptance.
        for (const QString& ext : QString(c.Accepted).split(u' ', Qt::SkipEmptyParts))
            EXPECT_TRUE(filter.MatchesFilter(ext))
                << c.Types << " should accept " << ext.toStdString();
        for (const QString& ext : QString(c.Rejected).split(u' ', Qt::SkipEmptyParts))
            EXPECT_FALSE(filter.MatchesFilter(ext))
                << c.Types << " should reject " << ext.toStdString();
    }
    // An empty field searches every file, also those without an extension.
    EXPECT_TRUE(FileSearch::FilterForTypes("").MatchesFilter(""));
    EXPECT_TRUE(FileSearch::FilterForTypes("").MatchesFilter("anything"));
    // Unlike the empty field, a real mask does not accept a file without an extension.
    EXPECT_FALSE(FileSearch::FilterForTypes("htm*").MatchesFilter(""));
}

TEST(TextFilter, ModesIllegalMasksAndAssign) {
    TTextFilter filter;
    EXPECT_TRUE(filter.MatchesFilter("x")) << "a new filter is off";
    filter.SetFilter("htm*");
    EXPECT_TRUE(filter.MatchesFilter("php")) << "mode off lets everything through";
    filter.SetMode(fmExclude);
    EXPECT_FALSE(filter.MatchesFilter("html"));
    EXPECT_TRUE(filter.MatchesFilter("php"));

    filter.SetMode(fmInclude);
    // A try/catch is used instead of EXPECT_THROW so the error text can be compared as well.
    try {
        filter.SetFilter("htm|[abc");
        ADD_FAILURE() << "no error raised";
    } catch (const EFilterError& e) {
        EXPECT_EQ(e.Message(), "Illegal mask!");
    }
    // After the rejected mask the filter holds "*", so include mode now lets everything through.
    EXPECT_EQ(filter.Mask(), "*");
    EXPECT_TRUE(filter.MatchesFilter("php"));
    // The static matcher given an unclosed set is expected to return false and not throw.
    EXPECT_FALSE(TTextFilter::MatchesMask(u"[abc", u"[abc"));

    TTextFilter copy(false);
    filter.SetFilter("css");
    copy.Assign(filter);
    EXPECT_EQ(copy.Mode(), fmInclude);
    EXPECT_TRUE(copy.MatchesFilter("CSS"));
    EXPECT_FALSE(copy.MatchesFilter("js"));
    copy.Reset();
    EXPECT_EQ(copy.Mode(), fmOff);
    EXPECT_EQ(copy.Mask(), "*");
}

TEST(TextFilter, RegularExpressionsAndFileNameMode) {
    TTextFilter expression(false, true);
    expression.SetMode(fmInclude);
    expression.SetRegExp(true);
    expression.SetFilter("^ht(m|ml)$");
    EXPECT_TRUE(expression.MatchesFilter("HTML"));
    EXPECT_FALSE(expression.MatchesFilter("htt"));
    EXPECT_THROW(expression.SetFilter("(unclosed"), EFilterError);
    // A rejected regular expression leaves "." as the expression, which matches any non-empty
    // text.
    EXPECT_EQ(expression.Mask(), ".");
    EXPECT_TRUE(expression.MatchesFilter("anything"));

    TTextFilter names(true);
    names.SetMode(fmInclude);
    names.SetFilter("readme|Makefile.|*.htm?");
    // "readme" became "readme.*", so the bare name "readme" is rejected below, while "*.htm?"
    // needs one more character after "htm" and so rejects "index.htm".
    EXPECT_TRUE(names.MatchesFilter("README.txt")) << "a mask without extension gets .*";
    EXPECT_TRUE(names.MatchesFilter("Makefile"))
        << "a mask ending in '.' matches a name without extension";
    EXPECT_TRUE(names.MatchesFilter("index.html"));
    EXPECT_FALSE(names.MatchesFilter("index.htm"));
    EXPECT_FALSE(names.MatchesFilter("readme"));
}
