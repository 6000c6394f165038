/*
 * Tests the text helpers behind the search results: splitting a result entry at its match marks,
 * ordering entries by text, and cutting long lines to a window around the match.
 */
#include "tools/SearchPageLogic.h"

#include "support/QtPrint.h"

#include <gtest/gtest.h>

using namespace SearchPageLogic;

TEST(SearchPageLogic, MarkedEntriesSplitAtTheFirstTwoBars) {
    const struct {
        QString Entry;
        std::array<QString, 3> Parts;
    } cases[] = {
        {"12: see the |index| page", {"12: see the ", "index", " page"}},
        {"3: |a|", {"3: ", "a", ""}},
        {"4: x |a|b|c", {"4: x ", "a", "b|c"}}, // a '|' in the line itself stays text
        {"5: |open", {"5: ", "open", ""}},
        {"C:/site/a.html", {"C:/site/a.html", "", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitMarkedEntry(c.Entry), c.Parts) << c.Entry.toStdString();
}

TEST(SearchPageLogic, ResultOrderIsTextOrder) {
    // Entries compare as text, not numbers: "100" sorts before "12" because '0' < '2'. Case is
    // ignored first and then breaks ties, upper case before lower.
    EXPECT_TRUE(ResultTextLess("100: b", "12: a")) << "line 100 before line 12";
    EXPECT_TRUE(ResultTextLess("/site/a.html", "/site/B.html")) << "letter case second";
    EXPECT_TRUE(ResultTextLess("/site/A.html", "/site/a.html"));
    EXPECT_FALSE(ResultTextLess("/site/a.html", "/site/a.html"));
}

TEST(SearchPageLogic, LongLinesAreCutAroundTheMatch) {
    // Arguments are the line, the match start counted from 1, the match length and the width. A
    // line within the width comes back whole.
    EXPECT_EQ(LineExcerpt("short line", 7, 4, 300), "short line");

    const QString line = QString(1000, u'a') + "MATCH" + QString(1000, u'b');
    const QString mid = LineExcerpt(line, 1001, 5, 100);
    EXPECT_TRUE(mid.startsWith(QChar(0x2026)));
    EXPECT_TRUE(mid.endsWith(QChar(0x2026)));
    EXPECT_TRUE(mid.contains("MATCH"));
    // 100 kept characters plus one U+2026 on each cut side.
    EXPECT_EQ(mid.size(), 102);

    const QString start = LineExcerpt(line, 1, 3, 100);
    EXPECT_EQ(start, QString(100, u'a') + QChar(0x2026));
    const QString end = LineExcerpt(line, 2001, 5, 100);
    // At either end of the line only the other side is cut and marked.
    EXPECT_EQ(end, QChar(0x2026) + QString(95, u'b') + QString(5, u'b'));

    // A surrogate pair at the edge is kept whole.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    QString pairs;
    for (int i = 0; i < 100; ++i)
        pairs += emoji;
    // 100 pairs are 200 UTF-16 units. The width of 52 would split a pair unless the cut moves,
    // which the two checks between the ellipses verify.
    const QString cut = LineExcerpt(pairs, 101, 2, 52);
    EXPECT_FALSE(cut.mid(1, cut.size() - 2).front().isLowSurrogate());
    EXPECT_FALSE(cut.mid(1, cut.size() - 2).back().isHighSurrogate());
}
