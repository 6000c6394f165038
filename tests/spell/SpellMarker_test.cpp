// Which words of a document are marked: every word of a text document, on
// the lines asked for; finding the next misspelling and the word at a place.
#include "document/MemoryBuffer.h"
#include "spell/SpellMarker.h"
#include "spell/SynSpellCheck.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

using TMarks = std::vector<TEditorBuffer::TSpellMark>;

class SpellMarker : public TQuillTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(Checker.LoadDictionaries({"/usr/share/hunspell"}, {1033}));
        ASSERT_TRUE(Checker.SelectDictionary(1033));
    }
    TSynEditSpellCheck Checker;
};

} // namespace

TEST_F(SpellMarker, MarksEveryMisspelledWordOfATextDocument) {
    TMemoryBuffer buffer("The quik brown fox\nA b c teh can't\n\n123 été");
    TSpellMarker marker(buffer, Checker, false);
    marker.MarkVisible();
    EXPECT_EQ(buffer.SpellMarks(1), (TMarks{{5, 4}}));
    // Single letters (also "t" of "can't") are never marked.
    EXPECT_EQ(buffer.SpellMarks(2), (TMarks{{7, 3}}));
    EXPECT_EQ(buffer.SpellMarks(3), TMarks{});
    EXPECT_EQ(buffer.SpellMarks(4), (TMarks{{5, 3}}));

    // Words added to the personal list lose their mark on the next pass;
    // with checking off every mark goes.
    Checker.AddDictWord("quik");
    marker.MarkLines(1, 1);
    EXPECT_EQ(buffer.SpellMarks(1), TMarks{});
    Checker.SelectDictionary(0);
    marker.MarkVisible();
    EXPECT_EQ(buffer.SpellMarks(2), TMarks{});
}

TEST_F(SpellMarker, FindsTheNextMisspellingFromThePosition) {
    TMemoryBuffer buffer("good quik\nfine words\nanother mispeled one");
    TSpellMarker marker(buffer, Checker, false);
    struct TCase {
        TBufferCoord From;
        bool Found;
        TBufferCoord Start;
    } cases[] = {
        {{1, 1}, true, {6, 1}},  {{7, 1}, true, {6, 1}}, // inside the word: that word
        {{10, 1}, true, {9, 3}},                         // right after it: the next one
        {{1, 2}, true, {9, 3}},  {{17, 3}, false, {}},
    };
    for (const TCase& c : cases) {
        TBufferCoord start;
        int length = 0;
        EXPECT_EQ(marker.FindNext(c.From, start, length), c.Found)
            << c.From.Char << "," << c.From.Line;
        if (c.Found) {
            EXPECT_EQ(start, c.Start) << c.From.Char << "," << c.From.Line;
        }
    }
    TBufferCoord start;
    EXPECT_EQ(marker.WordAt({3, 3}, &start), "another");
    EXPECT_EQ(start, (TBufferCoord{1, 3}));
    EXPECT_EQ(marker.WordAt({8, 3}), "another"); // just behind the word
    EXPECT_EQ(marker.WordAt({9, 3}, &start), "mispeled");
    EXPECT_EQ(start, (TBufferCoord{9, 3}));
    EXPECT_EQ(marker.WordAt({5, 1}), "good");
    EXPECT_EQ(marker.WordAt({30, 3}), "");
}
