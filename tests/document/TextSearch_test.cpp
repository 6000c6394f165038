// The search engine over both buffers (the editor adapter and the in-memory
// one): every option alone and combined, coordinates after non-ASCII and
// non-BMP text, regular expressions, and replace-all as one undo step.
//
// Texts are written with markers: "|" is the caret, "[" an anchor before it
// and "]" an anchor after it (a selection made backwards).
#include "document/MemoryBuffer.h"
#include "document/SourceEditor.h"
#include "document/TextSearch.h"

#include "support/QtPrint.h"
#include <deque>

#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace SearchOption;

// Selects which buffer a parametrized test runs against: the editor's own buffer or the in-memory
// one.
enum class Kind { Editor, Memory };

// Turns a marked text into buffer content plus caret and selection. Each plain character advances
// a 1-based position counted in UTF-16 units, and a line break moves to column 1 of the next line.
// Markers add no text: "|" records the caret and "[" or "]" the anchor. For "ab|c" the text is
// "abc" and the caret is {3, 1}. Which bracket was used does not matter here; the anchor's
// position alone makes the selection forward or backward.
void Load(TEditorBuffer& b, const QString& marked) {
    QString text;
    TBufferCoord caret{1, 1}, anchor{0, 0}, at{1, 1};
    for (QChar c : marked) {
        if (c == u'|') {
            caret = at;
        } else if (c == u'[' || c == u']') {
            anchor = at;
        } else {
            text += c;
            if (c == u'\n')
                at = TBufferCoord{1, at.Line + 1};
            else
                ++at.Char;
        }
    }
    // The text is loaded first so that the caret and selection coordinates refer to it.
    b.LoadText(text);
    if (anchor.Line > 0)
        b.SetSelection(anchor, caret);
    else
        b.SetCaretXY(caret);
}

// Rebuilds the marked form of the buffer so that results compare with strings in the same notation
// Load reads. With no selection only "|" is written. Otherwise the anchor is whichever selection
// end is not the caret, written as "]" after the caret or "[" before it.
QString Marked(const TEditorBuffer& b) {
    QStringList lines = b.Text().split(u'\n');
    const TBufferCoord caret = b.CaretXY();
    const bool selected = b.SelAvail();
    const TBufferCoord anchor = caret == b.BlockEnd() ? b.BlockBegin() : b.BlockEnd();
    // Later positions first, so that the earlier ones stay valid.
    auto put = [&](TBufferCoord at, QChar mark) { lines[at.Line - 1].insert(at.Char - 1, mark); };
    // An anchor after the caret is inserted first, so the caret's column is still right when "|"
    // goes in. For "foo |foo] foo", "]" goes at index 7, then "|" at index 4.
    if (selected && anchor > caret) put(anchor, u']');
    put(caret, u'|');
    // An anchor before the caret comes last, because inserting "|" first leaves the earlier column
    // untouched.
    if (selected && anchor < caret) put(anchor, u'[');
    return lines.join(u'\n');
}

// Each TEST_P runs once per Kind. FEditor or FMemory owns the buffer, and FBuffer points into it,
// so the pointer is valid only while the owner lives.
class TextSearchTest : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        if (GetParam() == Kind::Editor) {
            FEditor = std::make_unique<TSourceEditor>();
            // The editor case reaches its buffer through the editor, which FEditor keeps alive for
            // the whole test.
            FBuffer = &FEditor->Buffer();
        } else {
            FMemory = std::make_unique<TMemoryBuffer>();
            FBuffer = FMemory.get();
        }
        // Without virtual space, so that the caret never lies past a line end.
        FBuffer->SetOptions(0);
    }
    TEditorBuffer& B() { return *FBuffer; }

    std::unique_ptr<TSourceEditor> FEditor;
    std::unique_ptr<TMemoryBuffer> FMemory;
    TEditorBuffer* FBuffer = nullptr;
};

// Both strings are outside the BMP, so every character of them shifts later columns by two units.
const QString Emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
const QString Clef = QString::fromUtf8("\xF0\x9D\x84\x9E");  // U+1D11E, a symbol

} // namespace

// Each case loads Before, runs one Find and compares the marked result. A match shows up as a
// selection from "[" to "|", or from "|" to "]" when searching backwards.
TEST_P(TextSearchTest, FindSelectsTheNextMatchOfEachOptionAndCombination) {
    struct TCase {
        const char* Name;
        QString Before;
        QString Find;
        uint8_t Options;
        bool Regular;
        // When After equals Before, the case expects no match: Found must then be 0, otherwise 1.
        QString After; // unchanged when nothing is found
    } cases[] = {
        {"forward from the caret", "foo |bar foo", "foo", 0, false, "foo bar [foo|"},
        {"case ignored", "|x FOO", "foo", 0, false, "x [FOO|"},
        {"case sensitive", "|FOO Foo foo", "foo", MatchCase, false, "FOO Foo [foo|"},
        {"whole words", "|foobar barfoo foo", "foo", WholeWord, false, "foobar barfoo [foo|"},
        {"whole words: _ and digits belong to words", "|foo_ 1foo foo", "foo", WholeWord, false,
         "foo_ 1foo [foo|"},
        {"whole words next to an umlaut", QString::fromUtf8("|Straße Stra"), "Stra", WholeWord,
         false, QString::fromUtf8("Straße [Stra|")},
        {"whole words after an umlaut", QString::fromUtf8("|Müller ller"), "ller", WholeWord, false,
         QString::fromUtf8("Müller [ller|")},
        {"× is no letter", QString::fromUtf8("|2×3"), "2", WholeWord, false,
         QString::fromUtf8("[2|×3")},
        {"a non-BMP letter is part of a word",
         "|" + QString::fromUtf8("\xF0\x90\x90\x80") + "ab ab", "ab", WholeWord, false,
         QString::fromUtf8("\xF0\x90\x90\x80") + "ab [ab|"},
        {"backwards from the caret", "foo foo |foo", "foo", Backwards, false, "foo |foo] foo"},
        {"backwards: a match ending at the caret", "ab|c", "ab", Backwards, false, "|ab]c"},
        {"from the beginning", "foo |bar foo", "foo", EntireScope, false, "[foo| bar foo"},
        {"from the end backwards", "|foo bar foo", "foo", EntireScope | Backwards, false,
         "foo bar |foo]"},
        {"selected text only", "foo [x foo y| foo", "foo", SelectedOnly, false,
         "foo x [foo| y foo"},
        {"selected text only, backwards", "foo [x foo y foo| z", "foo", SelectedOnly | Backwards,
         false, "foo x foo y |foo] z"},
        {"no match in the selection", "foo [bar| foo", "foo", SelectedOnly, false, "foo [bar| foo"},
        {"not found after the caret", "foo |bar", "foo", 0, false, "foo |bar"},
        {"case, whole words and backwards together", "Foo foo FOO foobar |", "foo",
         MatchCase | WholeWord | Backwards, false, "Foo |foo] FOO foobar "},
        {"non-BMP text before the match", Emoji + Clef + QString::fromUtf8(" ä |x ä"),
         QString::fromUtf8("ä"), 0, false, Emoji + Clef + QString::fromUtf8(" ä x [ä|")},
        {"on a later line", "ab|\nc\nxbx", "b", 0, false, "ab\nc\nx[b|x"},
        {"regular expression", "|x12 y345", "\\d+", 0, true, "x[12| y345"},
        {"regular expression, whole words", "|x12 345", "\\d+", WholeWord, true, "x12 [345|"},
        {"regular expression, case ignored", "|xAb", "a.", 0, true, "x[Ab|"},
        {"regular expression, case sensitive", "|Ab ab", "a.", MatchCase, true, "Ab [ab|"},
        {"regular expression, backwards", "a1 a2 a3|", "a\\d", Backwards, true, "a1 a2 |a3]"},
        {"regular expression over a line break", "|a;\nb", ";\\n", 0, true, "a[;\n|b"},
        {"regular expression at line starts", "x\n|x\nx", "^x", 0, true, "x\n[x|\nx"},
        {"an empty match is no match", "|abc", "z*", 0, true, "|abc"},
    };
    for (const TCase& c : cases) {
        // Names the case in every failure reported inside this iteration.
        SCOPED_TRACE(c.Name);
        Load(B(), c.Before);
        // The request is given as find text, replace text, option bits and the regular-expression
        // flag; Find leaves the replace text empty.
        const TSearchResult r = TextSearch::Find(B(), {c.Find, QString(), c.Options, c.Regular});
        EXPECT_EQ(Marked(B()), c.After);
        // Exactly one match is expected wherever the marked text changed.
        EXPECT_EQ(r.Found, c.After == c.Before ? 0 : 1);
        EXPECT_TRUE(r.Error.isEmpty());
    }
}

// ReplaceAll is OR'ed into each case's options. The result must count every replacement and end
// with the caret after the last one, or before it when going backwards. One Undo must then restore
// the text as loaded.
TEST_P(TextSearchTest, ReplaceAllHandlesEveryMatchOfTheScopeAsOneUndoStep) {
    struct TCase {
        const char* Name;
        QString Before;
        QString Find;
        QString Replace;
        uint8_t Options;
        bool Regular;
        QString After;
        int Replaced;
    } cases[] = {
        {"from the caret on", "foo |foo foo", "foo", "x", 0, false, "foo x x|", 2},
        {"from the beginning", "foo |foo", "foo", "x", EntireScope, false, "x x|", 2},
        {"backwards from the caret", "foo foo |foo", "foo", "x", Backwards, false, "|x x foo", 2},
        {"in the selection only", "foo [foo foo| foo", "foo", "x", SelectedOnly, false,
         "foo x x| foo", 2},
        {"a longer replacement after non-BMP text", "|" + Emoji + "a" + Emoji + "a", "a", "bb", 0,
         false, Emoji + "bb" + Emoji + "bb|", 2},
        {"a replacement with line breaks", "|a-b-c", "-", "\n", 0, false, "a\nb\n|c", 2},
        {"the search text inside the replacement", "|a a", "a", "aa", 0, false, "aa aa|", 2},
        {"whole words only", "|cat cats cat", "cat", "dog", WholeWord, false, "dog cats dog|", 2},
        {"back-references", "|a=1, b=2", "(\\w)=(\\d)", "\\2:\\1", 0, true, "1:a, 2:b|", 2},
        {"\\n and \\\\ in the replacement", "|a;b", ";", "\\n\\\\", 0, true, "a\n\\|b", 1},
        {"a missing group is empty", "|ab", "(a)", "\\2x", 0, true, "x|b", 1},
        {"nothing to replace", "|abc", "x", "y", 0, false, "|abc", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Load(B(), c.Before);
        // Kept so that the single Undo afterwards can be checked against the text as loaded.
        const QString original = B().Text();
        const TSearchResult r = TextSearch::Replace(
            B(), {c.Find, c.Replace, uint8_t(c.Options | ReplaceAll), c.Regular});
        EXPECT_EQ(Marked(B()), c.After);
        EXPECT_EQ(r.Replaced, c.Replaced);
        // With no prompt every match found is replaced, so Found and Replaced agree.
        EXPECT_EQ(r.Found, c.Replaced);
        EXPECT_FALSE(r.StoppedAtSkip);
        // Undo is checked only when some edit was made and there is something to take back.
        if (c.Replaced > 0) {
            B().Undo();
            EXPECT_EQ(B().Text(), original) << "one undo step takes back every replacement";
        }
    }
}

// Scripts the prompt's answers in order. The callback pops one answer per match found and checks
// that the match is selected while it asks. Found, Replaced, Skipped, Cancelled and StoppedAtSkip
// are compared with the expected counts. In "replace all, all after a no" the first match is
// skipped and raReplaceAll takes the other three, giving 4 found, 3 replaced and 1 skipped.
TEST_P(TextSearchTest, ConfirmationsDecideMatchByMatch) {
    struct TCase {
        const char* Name;
        uint8_t Options;
        std::deque<TReplaceAction> Answers;
        QString After;
        int Found, Replaced, Skipped;
        bool Cancelled, StoppedAtSkip;
    } cases[] = {
        {"one step, yes", 0, {raReplace}, "x| a a a", 1, 1, 0, false, false},
        {"one step, no: stops at the skipped match",
         0,
         {raSkip},
         "[a| a a a",
         1,
         0,
         1,
         false,
         true},
        {"one step, cancel", 0, {raCancel}, "[a| a a a", 1, 0, 0, true, false},
        {"one step, all: this one and every further one",
         0,
         {raReplaceAll},
         "x x x x|",
         4,
         4,
         0,
         false,
         false},
        {"replace all, asked for each",
         ReplaceAll,
         {raSkip, raReplace, raSkip, raReplace},
         "a x a x|",
         4,
         2,
         2,
         false,
         false},
        {"replace all, all after a no",
         ReplaceAll,
         {raSkip, raReplaceAll},
         "a x x x|",
         4,
         3,
         1,
         false,
         false},
        {"replace all, cancelled",
         ReplaceAll,
         {raReplace, raCancel},
         "x [a| a a",
         2,
         1,
         0,
         true,
         false},
        {"backwards, asked for each",
         ReplaceAll | Backwards,
         {raReplace, raSkip, raReplace, raSkip},
         "|a] x a x",
         4,
         2,
         2,
         false,
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The caret starts at the end for backward cases and at the start otherwise, so all four
        // "a" matches lie in the search direction.
        Load(B(), (c.Options & Backwards) ? "a a a a|" : "|a a a a");
        std::deque<TReplaceAction> answers = c.Answers;
        QStringList asked;
        const TSearchResult r =
            TextSearch::Replace(B(), {"a", "x", uint8_t(c.Options | Prompt), false},
                                [&](TBufferCoord begin, TBufferCoord end) {
                                    // The match is selected while the question is asked.
                                    EXPECT_EQ(B().BlockBegin(), begin);
                                    EXPECT_EQ(B().BlockEnd(), end);
                                    // Columns asked are collected only for the message printed if
                                    // answers remain unused.
                                    asked << QString::number(begin.Char);
                                    // More questions than scripted answers fail the test, and
                                    // raCancel ends the loop instead of asking on.
                                    if (answers.empty()) {
                                        ADD_FAILURE() << "asked once too often";
                                        return raCancel;
                                    }
                                    const TReplaceAction a = answers.front();
                                    answers.pop_front();
                                    return a;
                                });
        // Every scripted answer must have been used; the failure message lists the columns that
        // were asked about.
        EXPECT_TRUE(answers.empty()) << asked.join(u',').toStdString();
        EXPECT_EQ(Marked(B()), c.After);
        EXPECT_EQ(r.Found, c.Found);
        EXPECT_EQ(r.Replaced, c.Replaced);
        EXPECT_EQ(r.Skipped, c.Skipped);
        EXPECT_EQ(r.Cancelled, c.Cancelled);
        EXPECT_EQ(r.StoppedAtSkip, c.StoppedAtSkip);
        // Even with per-match answers, all replacements made must go back in one Undo.
        if (r.Replaced > 0) {
            B().Undo();
            EXPECT_EQ(B().Text(), "a a a a") << "also with questions one undo step";
        }
    }
}

// "(b" is an unclosed group as a regular expression. Both Find and Replace must report zero
// matches, give an error that names character 3, and leave text and caret untouched. The same text
// searched as plain text is then found once.
TEST_P(TextSearchTest, AnInvalidPatternSearchesNothingAndSaysWhy) {
    Load(B(), "|a(b");
    for (bool replace : {false, true}) {
        const TSearchRequest request{"(b", "x", ReplaceAll, true};
        const TSearchResult r =
            replace ? TextSearch::Replace(B(), request) : TextSearch::Find(B(), request);
        EXPECT_EQ(r.Found, 0);
        EXPECT_TRUE(r.Error.contains("(at character 3)")) << r.Error.toStdString();
        EXPECT_EQ(Marked(B()), "|a(b");
    }
    // The same text as plain text is fine.
    EXPECT_EQ(TextSearch::Find(B(), {"(b", QString(), 0, false}).Found, 1);
}

// Runs every TEST_P of the fixture with both buffers; the lambda gives the instances the readable
// suffixes "Editor" and "Memory".
INSTANTIATE_TEST_SUITE_P(Buffers, TextSearchTest, ::testing::Values(Kind::Editor, Kind::Memory),
                         [](const auto& info) {
                             return info.param == Kind::Editor ? "Editor" : "Memory";
                         });

// WordBounds gives a half-open range [b, e) of string indices, so mid(b, e - b) is the word. An
// index just after a word still picks it, as "foo bar" at 3 gives "foo". In the buffer part, a
// caret at column 6 inside "two" yields that word. Once there is a selection, its text "ne t" is
// returned instead of a word.
TEST(TextSearch, WordAtTheCaretAndWordCharacters) {
    struct TCase {
        QString Line;
        int Index;
        QString Word;
    } cases[] = {
        {"foo bar", 0, "foo"},
        {"foo bar", 3, "foo"}, // right after a word
        {"foo bar", 5, "bar"},
        {"a  b", 2, ""},
        {QString::fromUtf8("Größe!"), 2, QString::fromUtf8("Größe")},
        {QString::fromUtf8("x_1 ÷"), 1, "x_1"},
        {QString::fromUtf8("÷"), 0, ""},
        {"e" + QString(QChar(0x0301)) + "t", 2, "e" + QString(QChar(0x0301)) + "t"},
        {Emoji + "ab", 2, "ab"}, // an emoji is no letter
    };
    for (const TCase& c : cases) {
        const auto [b, e] = TextSearch::WordBounds(c.Line, c.Index);
        EXPECT_EQ(c.Line.mid(b, e - b), c.Word) << c.Line.toStdString() << " at " << c.Index;
    }
    TMemoryBuffer buffer("one two");
    buffer.SetCaretXY({6, 1});
    EXPECT_EQ(TextSearch::WordOrSelection(buffer), "two");
    buffer.SetSelection({2, 1}, {6, 1});
    EXPECT_EQ(TextSearch::WordOrSelection(buffer), "ne t");
}

// After twenty adds the newest, "19", is first and "0" is last. Re-adding "5" keeps it at index 14
// (20 - 1 - 5) and the size at 20. A new entry goes to the front and pushes "0" out. "NEW" is
// added separately from "new" because the comparison is case-sensitive.
TEST(TextSearch, HistoryKeepsAnExistingEntryInPlaceAndHoldsTwenty) {
    QStringList history;
    for (int i = 0; i < 20; ++i)
        TextSearch::AddToHistory(history, QString::number(i));
    ASSERT_EQ(history.size(), 20);
    EXPECT_EQ(history.first(), "19");
    TextSearch::AddToHistory(history, "5");
    EXPECT_EQ(history.size(), 20);
    EXPECT_EQ(history.indexOf("5"), 14) << "an entry already there keeps its place";
    TextSearch::AddToHistory(history, "new");
    EXPECT_EQ(history.size(), 20);
    EXPECT_EQ(history.first(), "new");
    EXPECT_FALSE(history.contains("0")) << "the last one dropped off";
    TextSearch::AddToHistory(history, "NEW");
    EXPECT_EQ(history.first(), "NEW") << "entries differ by case";
}

// The last two arguments are the left edge and width of the main window's client area, which set
// the right limit. With x 1000 the box would reach 1300, past 1260, so x becomes 50 + 1000 - 300 -
// 20 = 730. With y 700 it would reach 820, past 780, so y becomes 560. At {960, 660} the box ends
// exactly at 1260 and 780 and stays.
TEST(TextSearch, ConfirmationBoxGoesBelowTheMatchOrAboveItNearTheEdges) {
    const QRect screen(0, 0, 1280, 800);
    const QSize box(300, 120);
    // Room enough: right at the point.
    EXPECT_EQ(TextSearch::ConfirmPlacement({100, 200}, box, screen, 50, 1000), QPoint(100, 200));
    // Past the right edge − 20: its right edge 20 pixels inside the main window's client area.
    EXPECT_EQ(TextSearch::ConfirmPlacement({1000, 200}, box, screen, 50, 1000),
              QPoint(50 + 1000 - 300 - 20, 200));
    // Past the bottom − 20: its height + 20 above the point.
    EXPECT_EQ(TextSearch::ConfirmPlacement({100, 700}, box, screen, 50, 1000),
              QPoint(100, 700 - 120 - 20));
    // Exactly at the limit it stays.
    EXPECT_EQ(TextSearch::ConfirmPlacement({960, 660}, box, screen, 50, 1000), QPoint(960, 660));
}
