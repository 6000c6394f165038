// The tag insertion engine, row by row, on the editor component and on the
// in-memory buffer. Each row: starting text, selection (anchor, caret), the
// operation, document type, tab width, auto-indent, and the exact text,
// selection and caret afterwards. Every row must also undo in one step.
#include "authoring/TagEngine.h"

#include "ScriptedAuthoringPrompts.h"
#include "TestBuffers.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

// gtest picks up this overload to print QString values in failure messages as quoted UTF-8,
// instead of as raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using TOperation = std::function<void(TTagEngine&, TScriptedAuthoringPrompts&)>;

// Coordinates are one-based (Char, Line). In "ab", {2,1} sits between 'a' and 'b', which is why
// InlineNoSelection gives "a<b></b>b". Anchor and caret may be given in either order: a backward
// selection has the anchor after the caret.
struct TEngineRow {
    const char* Name;
    const char* Text;
    TBufferCoord Anchor;
    TBufferCoord Caret;
    TOperation Operation;
    TFileTypes Type;
    int TabWidth;
    bool AutoIndent;
    const char* Expected;
    TBufferCoord ExpectedAnchor;
    TBufferCoord ExpectedCaret;
};

// The lambda copies the pointers, not the strings. This only works because every caller passes
// string literals, which live for the whole program.
TOperation Pair(const char* open, const char* close, bool inlineMode) {
    return [=](TTagEngine& e, TScriptedAuthoringPrompts&) {
        e.InsertTagPair(QString::fromUtf8(open), QString::fromUtf8(close), inlineMode);
    };
}

// The shift moves the caret after the insert. In TextShiftIntoQuotes, the 21 inserted characters
// at column 4 would leave the caret at 25, and -1 puts it at 24, between the two closing quotes.
TOperation Text(const char* text, int shift = 0) {
    return [=](TTagEngine& e, TScriptedAuthoringPrompts&) {
        e.InsertText(QString::fromUtf8(text), shift);
    };
}

// As the rows show, the caret ends up offset lines below the insertion line, at the given column.
// For example, offset 1 and column 7 yield {7,2}.
TOperation Snippet(QStringList lines, int offset, int column) {
    return
        [=](TTagEngine& e, TScriptedAuthoringPrompts&) { e.InsertSnippet(lines, offset, column); };
}

// In style sheets the rows expect a line break after the declaration. In HTML it stays inline, as
// inside a style attribute.
TOperation Property(const char* text) {
    return [=](TTagEngine& e, TScriptedAuthoringPrompts&) {
        e.InsertStyleProperty(QString::fromUtf8(text));
    };
}

// The answer is queued before the call because the engine raises the value prompt during
// InsertNumericAttribute. "%s" in the format marks where the answer goes. The call must succeed
// because the scripted answer is an OK.
TOperation Numeric(const char* format, const char* answer) {
    return [=](TTagEngine& e, TScriptedAuthoringPrompts& p) {
        p.ExpectValue(QString::fromUtf8(answer));
        EXPECT_TRUE(e.InsertNumericAttribute(QStringLiteral("Value"), QString::fromUtf8(format),
                                             atSize, QStringLiteral("1")));
    };
}

// One-letter names keep the rows of the table short; they fill the inlineMode argument of Pair.
constexpr bool I = true;  // inline
constexpr bool B = false; // block

// clang-format off
const TEngineRow Rows[] = {
    // Inline
    {"InlineNoSelection", "ab", {2, 1}, {2, 1}, Pair("<b>", "</b>", I), ftHtml, 2, true,
     "a<b></b>b", {5, 1}, {5, 1}},
    {"InlineSelection", "one two three", {5, 1}, {8, 1}, Pair("<b>", "</b>", I), ftHtml, 2, true,
     "one <b>two</b> three", {8, 1}, {11, 1}},
    {"InlineSelectionMadeBackwards", "one two three", {8, 1}, {5, 1}, Pair("<b>", "</b>", I), ftHtml, 2, true,
     "one <b>two</b> three", {8, 1}, {11, 1}},
    {"InlineSelectionOverLines", "ab\ncd", {2, 1}, {2, 2}, Pair("<i>", "</i>", I), ftHtml, 2, true,
     "a<i>b\nc</i>d", {5, 1}, {2, 2}},
    {"InlineAfterNonAscii", "\u00e4\u00f6\U0001F600x", {5, 1}, {5, 1}, Pair("<b>", "</b>", I), ftHtml, 2, true,
     "\u00e4\u00f6\U0001F600<b></b>x", {8, 1}, {8, 1}},
    {"InlineAroundNonAscii", "\u00e4\u00f6\U0001F600x", {3, 1}, {5, 1}, Pair("<b>", "</b>", I), ftHtml, 2, true,
     "\u00e4\u00f6<b>\U0001F600</b>x", {6, 1}, {8, 1}},
    {"InlinePastLineEnd", "ab", {6, 1}, {6, 1}, Pair("<b>", "</b>", I), ftHtml, 2, true,
     "ab   <b></b>", {9, 1}, {9, 1}},

    // Block
    {"BlockAfterFourBlanksTab2", "    ", {5, 1}, {5, 1}, Pair("<div>", "</div>", B), ftHtml, 2, true,
     "    <div>\n      \n    </div>", {7, 2}, {7, 2}},
    {"BlockAtLineStartTab4", "", {1, 1}, {1, 1}, Pair("<div>", "</div>", B), ftHtml, 4, true,
     "<div>\n    \n</div>", {5, 2}, {5, 2}},
    {"BlockAfterTabCharacter", "\tx", {2, 1}, {2, 1}, Pair("<ul>", "</ul>", B), ftHtml, 2, false,
     "\t<ul>\n   \n </ul>x", {4, 2}, {4, 2}},
    {"BlockAfterText", "xyz", {2, 1}, {2, 1}, Pair("<div>", "</div>", B), ftHtml, 2, true,
     "xyz\n<div>\n  \n</div>", {3, 3}, {3, 3}},
    {"BlockAfterIndentedTextAutoIndent", "  ab", {5, 1}, {5, 1}, Pair("<div>", "</div>", B), ftHtml, 2, true,
     "  ab\n  <div>\n  \n</div>", {3, 3}, {3, 3}},
    {"BlockAfterIndentedTextNoAutoIndent", "  ab", {5, 1}, {5, 1}, Pair("<div>", "</div>", B), ftHtml, 2, false,
     "  ab\n<div>\n  \n</div>", {3, 3}, {3, 3}},
    {"BlockPastEndOfShortLine", "ab", {6, 1}, {6, 1}, Pair("<pre>", "</pre>", B), ftHtml, 2, true,
     "ab\n<pre>\n  \n</pre>", {3, 3}, {3, 3}},
    {"BlockInVirtualSpace", "", {4, 1}, {4, 1}, Pair("<pre>", "</pre>", B), ftHtml, 2, true,
     "   <pre>\n     \n   </pre>", {6, 2}, {6, 2}},
    {"BlockSelectionAfterBlanks", "  one", {3, 1}, {6, 1}, Pair("<div>", "</div>", B), ftHtml, 2, true,
     "  <div>\n  one\n  </div>", {3, 2}, {6, 2}},
    {"BlockSelectionOverLines", "<p>a</p>\n<p>b</p>", {1, 1}, {9, 2}, Pair("<div>", "</div>", B), ftHtml, 2, true,
     "<div>\n<p>a</p>\n<p>b</p>\n</div>", {1, 2}, {9, 3}},
    // The selected text moves into the block; it does not stay at its old place too.
    {"BlockSelectionAfterTextMoves", "ab cd ef", {4, 1}, {6, 1}, Pair("<div>", "</div>", B), ftHtml, 2, true,
     "ab  ef\n<div>\ncd\n</div>", {1, 3}, {3, 3}},
    {"BlockSelectionAfterTextNonAscii", "\u00e9 \U0001F600 z", {3, 1}, {5, 1}, Pair("<div>", "</div>", B),
     ftHtml, 2, true, "\u00e9  z\n<div>\n\U0001F600\n</div>", {1, 3}, {3, 3}},

    // Style sheets: tags become rules, always as blocks
    {"CssTagBecomesRule", "", {1, 1}, {1, 1}, Pair("<b>", "</b>", I), ftCss, 2, true,
     "b {\n  \n  }", {3, 2}, {3, 2}},
    {"CssHeadingIndented", "    ", {5, 1}, {5, 1}, Pair("<h1>", "</h1>", I), ftCss, 2, true,
     "    h1 {\n      \n      }", {7, 2}, {7, 2}},
    {"CssTagWithAttributes", "", {1, 1}, {1, 1}, Pair("<div align=\"left\">", "</div>", B), ftCss, 4, true,
     "div:? {\n    \n    }", {5, 2}, {5, 2}},
    {"CssRuleAroundSelection", "p", {1, 1}, {2, 1}, Pair("<b>", "</b>", I), ftCss, 2, true,
     "b {\np\n  }", {1, 2}, {2, 2}},
    {"CssCommentOpenerNotConverted", "", {1, 1}, {1, 1}, Pair("<!-- ", "-->", I), ftCss, 2, true,
     "<!-- -->", {6, 1}, {6, 1}},
    {"CssOtherTextNotConverted", "", {1, 1}, {1, 1}, Pair("/* ", " */", I), ftCss, 2, true,
     "/*  */", {4, 1}, {4, 1}},

    // Text
    {"TextShiftIntoQuotes", "<td>", {4, 1}, {4, 1}, Text(" align=\"char\" char=\"\"", -1), ftHtml, 2, true,
     "<td align=\"char\" char=\"\">", {24, 1}, {24, 1}},
    {"TextReplacesSelection", "a bad word", {3, 1}, {6, 1}, Text("&nbsp;"), ftHtml, 2, true,
     "a &nbsp; word", {9, 1}, {9, 1}},
    {"TextPastLineEnd", "ab", {6, 1}, {6, 1}, Text("<br>"), ftHtml, 2, true,
     "ab   <br>", {10, 1}, {10, 1}},
    {"TextAfterNonAscii", "\U0001F600", {3, 1}, {3, 1}, Text("&shy;"), ftHtml, 2, true,
     "\U0001F600&shy;", {8, 1}, {8, 1}},

    // Snippets and placeholders
    {"SnippetIndentInCapitals", "    ", {5, 1}, {5, 1},
     Snippet({"<table>", "%INDENT%<tr>", "%Tab%x%tab%"}, 1, 7), ftHtml, 2, true,
     "    <table>\n    <tr>\n  x  \n", {7, 2}, {7, 2}},
    {"SnippetIndentWithoutAutoIndent", "    ", {5, 1}, {5, 1}, Snippet({"%indent%<tr>"}, 0, 1), ftHtml, 3, false,
     "       <tr>\n", {1, 1}, {1, 1}},
    {"SnippetIndentOnUnindentedLine", "", {1, 1}, {1, 1}, Snippet({"%indent%a"}, 0, 1), ftHtml, 4, true,
     "    a\n", {1, 1}, {1, 1}},
    {"SnippetCaretPastShortLine", "", {1, 1}, {1, 1}, Snippet({"<p>", "", "</p>"}, 1, 5), ftHtml, 2, true,
     "<p>\n\n</p>\n", {5, 2}, {5, 2}},

    // CSS declarations
    {"PropertyInCssBreaksLine", "  ", {3, 1}, {3, 1}, Property("color:red;"), ftCss, 2, true,
     "  color:red;\n  ", {3, 2}, {3, 2}},
    {"PropertyInHtmlStaysOnLine", "<p style=\"\">", {11, 1}, {11, 1}, Property("color:red;"), ftHtml, 2, true,
     "<p style=\"color:red;\">", {21, 1}, {21, 1}},

    // Numeric attributes
    {"NumericNoValueCaretInQuotes", "<td>", {4, 1}, {4, 1}, Numeric(" colspan=\"%s\"", ""), ftHtml, 2, true,
     "<td colspan=\"\">", {14, 1}, {14, 1}},
    {"NumericWithValue", "<td>", {4, 1}, {4, 1}, Numeric(" width=\"%s\"", "50%"), ftHtml, 2, true,
     "<td width=\"50%\">", {16, 1}, {16, 1}},
    {"NumericInCssBreaksLine", "", {1, 1}, {1, 1}, Numeric("width:%s;", "10px"), ftCss, 2, true,
     "width:10px;\n", {1, 2}, {1, 2}},
    // The line break follows the declaration; the caret waits before ";".
    {"NumericNoValueInCssKeepsDeclaration", "", {1, 1}, {1, 1}, Numeric("width:%s;", ""), ftCss, 2, true,
     "width:;\n", {7, 1}, {7, 1}},
};
// clang-format on

class TagEngineRows : public ::testing::TestWithParam<std::tuple<int, TBufferKind>> {};

TEST_P(TagEngineRows, GivesExactTextSelectionAndCaret) {
    // The first tuple element indexes Rows and the second picks the buffer kind, so every row runs
    // once per buffer.
    const TEngineRow& row = Rows[std::get<0>(GetParam())];
    TTestBuffer buffer(std::get<1>(GetParam()), QString::fromUtf8(row.Text), row.TabWidth,
                       row.AutoIndent);
    buffer->SetSelection(row.Anchor, row.Caret);
    // Rows such as InlinePastLineEnd start past the end of a line. This stops the test early if a
    // buffer clamps such a caret, since every later check would be meaningless.
    ASSERT_EQ(buffer->CaretXY(), row.Caret) << "the start position must be reachable";
    TScriptedAuthoringPrompts prompts;
    TCustomColors colors{};
    // The document type from the row switches the engine between HTML and style-sheet behaviour,
    // for example turning tags into CSS rules.
    TPlainAuthoringContext context(*buffer, prompts, colors, row.Type);
    TTagEngine engine(context);

    // The operation may queue scripted answers on prompts before it calls into the engine.
    row.Operation(engine, prompts);

    EXPECT_EQ(buffer->Text(), QString::fromUtf8(row.Expected));
    EXPECT_EQ(buffer->CaretXY(), row.ExpectedCaret);
    // The buffer reports the selection as an ordered begin/end, so only the span and the caret are
    // compared, not which end the anchor is on.
    EXPECT_EQ(buffer->BlockBegin(), std::min(row.ExpectedAnchor, row.ExpectedCaret));
    EXPECT_EQ(buffer->BlockEnd(), std::max(row.ExpectedAnchor, row.ExpectedCaret));

    // A single undo must bring back the starting text, so every edit an operation makes has to
    // land in one undo step.
    buffer->Undo();
    EXPECT_EQ(buffer->Text(), QString::fromUtf8(row.Text)) << "one undo step restores the text";
}

// Produces names like "InlineNoSelection_Editor". Row names therefore must contain only letters,
// digits and underscores, because gtest rejects other characters.
std::string RowName(const ::testing::TestParamInfo<std::tuple<int, TBufferKind>>& info) {
    return std::string(Rows[std::get<0>(info.param)].Name) + "_" +
           BufferKindName(std::get<1>(info.param));
}

// Range excludes its end, so the indices cover every row exactly once, crossed with both buffer
// kinds.
INSTANTIATE_TEST_SUITE_P(Engine, TagEngineRows,
                         ::testing::Combine(::testing::Range(0, int(std::size(Rows))),
                                            ::testing::Values(TBufferKind::Editor,
                                                              TBufferKind::Memory)),
                         RowName);

// ---------------------------------------------------------------------------

TEST(TagEngine, ColorConversions) {
    // Channels come out as two upper-case hex digits each, in red, green, blue order. Values under
    // 16 keep their leading zero.
    EXPECT_EQ(ColorToHex(RgbInt(255, 128, 0)), QStringLiteral("FF8000"));
    EXPECT_EQ(ColorToHex(RgbInt(1, 2, 3)), QStringLiteral("010203"));
    EXPECT_EQ(ColorToHex(clNone), QStringLiteral("FFFFFF")); // "no color"
    EXPECT_EQ(HexToColor(QStringLiteral("FF8000")), RgbInt(255, 128, 0));
    EXPECT_EQ(HexToColor(QStringLiteral("ff8000")), RgbInt(255, 128, 0));
    // A pair that is no hexadecimal number counts 0, the others still count.
    EXPECT_EQ(HexToColor(QStringLiteral("zz8001")), RgbInt(0, 128, 1));
    // "-1" is no valid pair either, so red becomes 0 while the other two pairs are still read.
    EXPECT_EQ(HexToColor(QStringLiteral("-18001")), RgbInt(0, 128, 1));
    // Missing pairs count as 0, so a two-digit string sets only red.
    EXPECT_EQ(HexToColor(QStringLiteral("12")), RgbInt(0x12, 0, 0));
    // An empty string yields colour 0 rather than failing.
    EXPECT_EQ(HexToColor(QString()), 0);
}

TEST(TagEngine, CommaTextItems) {
    // Quotes group an item that holds blanks or angle brackets and are stripped from the result.
    // Unquoted items split at each comma.
    EXPECT_EQ(SplitCommaText(QStringLiteral("\"<user defined>\",top,bottom")),
              (QStringList{QStringLiteral("<user defined>"), QStringLiteral("top"),
                           QStringLiteral("bottom")}));
    EXPECT_EQ(SplitCommaText(QStringLiteral("yes,no")),
              (QStringList{QStringLiteral("yes"), QStringLiteral("no")}));
    EXPECT_EQ(SplitCommaText(QStringLiteral("\"a b\",c")),
              (QStringList{QStringLiteral("a b"), QStringLiteral("c")}));
}

TEST(TagEngine, PromptsPassThroughAndCancelChangesNothing) {
    TTestBuffer buffer(TBufferKind::Memory, QStringLiteral("x"));
    TScriptedAuthoringPrompts prompts;
    TCustomColors colors{};
    colors[3] = 77;
    TPlainAuthoringContext context(*buffer, prompts, colors);
    TTagEngine engine(context);

    // Accelerator marks are not part of a colour dialog's title.
    prompts.ExpectColor(RgbInt(1, 2, 3));
    // The starting value 5 lets the check below confirm that the current colour is handed to the
    // dialog as its proposal.
    TColorInt c = 5;
    EXPECT_TRUE(engine.PickColor(QStringLiteral("Background &color"), c));
    EXPECT_EQ(prompts.Calls().back().Title, QStringLiteral("Background color"));
    EXPECT_EQ(prompts.Calls().back().Color, 5);
    EXPECT_EQ(c, RgbInt(1, 2, 3));

    prompts.ExpectCancel(TPromptCall::pkColor);
    // After a cancelled colour prompt, c still holds the colour picked before.
    EXPECT_FALSE(engine.PickColor(QStringLiteral("x"), c));
    EXPECT_EQ(c, RgbInt(1, 2, 3));

    prompts.ExpectCancel(TPromptCall::pkTwoNumbers);
    int a = 2, b = 3;
    // Even with a cancel, the numbers keep their previous values 2 and 3.
    EXPECT_FALSE(engine.AskTwoNumbers(QStringLiteral("Table"), QStringLiteral("Rows"), a,
                                      QStringLiteral("Cols"), b));
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 3);

    prompts.ExpectChoice(QStringLiteral("top"));
    QString chosen;
    // The choices arrive as comma text and reach the prompt already split. The quoted first item
    // loses its quotes.
    EXPECT_TRUE(engine.ChooseValue(QStringLiteral("Position"),
                                   QStringLiteral("\"<user defined>\",top"), chosen));
    EXPECT_EQ(chosen, QStringLiteral("top"));
    EXPECT_EQ(prompts.Calls().back().Items.first(), QStringLiteral("<user defined>"));

    prompts.ExpectCancel(TPromptCall::pkValue);
    // With a cancel, the default "100%" is still offered as the proposal. Nothing is inserted, and
    // no undo step is left behind either.
    EXPECT_FALSE(engine.InsertNumericAttribute(
        QStringLiteral("Width:"), QStringLiteral(" width=\"%s\""), atSize, QStringLiteral("100%")));
    EXPECT_EQ(prompts.Calls().back().Text1, QStringLiteral("100%"));
    EXPECT_EQ(buffer->Text(), QStringLiteral("x"));
    EXPECT_FALSE(buffer->CanUndo());
}

TEST(TagEngine, TextHistoryKeepsFifteenMostRecentFirst) {
    TTestBuffer buffer(TBufferKind::Memory, QString());
    TScriptedAuthoringPrompts prompts;
    TCustomColors colors{};
    TPlainAuthoringContext context(*buffer, prompts, colors);
    TTagEngine engine(context);
    QStringList history;
    // Fills the history to its limit of 15 entries, "0" through "14", oldest last.
    for (int i = 0; i < 15; ++i)
        history << QString::number(i);

    // The answer "7" is already in the history, so it moves to the front instead of adding an
    // entry.
    prompts.ExpectText(QStringLiteral("7"));
    QString text;
    ASSERT_TRUE(engine.AskText(QString(), QStringLiteral("Name:"), text, &history));
    EXPECT_EQ(history.size(), 15);
    EXPECT_EQ(history.first(), QStringLiteral("7")); // moved, not doubled
    EXPECT_EQ(history.count(QStringLiteral("7")), 1);

    // A new answer goes in front and pushes the last entry, "14", out, which keeps the size at 15.
    prompts.ExpectText(QStringLiteral("new"));
    ASSERT_TRUE(engine.AskText(QString(), QStringLiteral("Name:"), text, &history));
    EXPECT_EQ(history.size(), 15);
    EXPECT_EQ(history.first(), QStringLiteral("new"));
    EXPECT_FALSE(history.contains(QStringLiteral("14"))); // the oldest fell off
}

} // namespace
