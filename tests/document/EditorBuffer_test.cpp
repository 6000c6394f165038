// The editor adapter and its in-memory twin must agree on buffer coordinates:
// UTF-16 columns from 1, a caret past the line end, padding on insert.
#include "document/MemoryBuffer.h"
#include "document/SourceEditor.h"

#include <QSignalSpy>

#include <gtest/gtest.h>
#include <memory>

namespace {

enum class Kind { Editor, Memory };

class BufferTest : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        if (GetParam() == Kind::Editor) {
            FEditor = std::make_unique<TSourceEditor>();
            FBuffer = &FEditor->Buffer();
        } else {
            FMemory = std::make_unique<TMemoryBuffer>();
            FBuffer = FMemory.get();
        }
        FBuffer->SetOptions(40632723u); // default options: caret past the line end, auto-indent
        FBuffer->SetTabWidth(2);
    }
    TEditorBuffer& B() { return *FBuffer; }

    std::unique_ptr<TSourceEditor> FEditor;
    std::unique_ptr<TMemoryBuffer> FMemory;
    TEditorBuffer* FBuffer = nullptr;
};

const QString Emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units

} // namespace

TEST_P(BufferTest, ColumnsCountUtf16UnitsOnNonAsciiAndNonBmpText) {
    const QString line = QString::fromUtf8("\xC3\xA4") + "b" + Emoji + "cd"; // ä b 😀 c d
    B().LoadText(line + "\nxy");
    EXPECT_EQ(B().LineCount(), 2);
    EXPECT_EQ(B().LineText(1), line);
    EXPECT_EQ(B().LineLength(1), 6);
    // Column 5 is the first position after the emoji.
    B().SetCaretXY({5, 1});
    EXPECT_EQ(B().CaretXY(), (TBufferCoord{5, 1}));
    B().SetSelText("|");
    EXPECT_EQ(B().LineText(1), QString::fromUtf8("\xC3\xA4") + "b" + Emoji + "|cd");
    EXPECT_EQ(B().CaretXY(), (TBufferCoord{6, 1}));
    // A selection over the emoji returns it whole.
    B().SetSelection({3, 1}, {5, 1});
    EXPECT_EQ(B().SelText(), Emoji);
    EXPECT_EQ(B().BlockBegin(), (TBufferCoord{3, 1}));
    EXPECT_EQ(B().BlockEnd(), (TBufferCoord{5, 1}));
}

// On a long line the editor counts columns on from places it counted before;
// edits before, at and after those places must leave every column right.
TEST_P(BufferTest, ColumnsOnALongLineStayRightAsTheLineIsEdited) {
    // Six UTF-16 units, nine bytes: a, \u00e4, a tab, an emoji (two units), b.
    const QString unit = QString::fromUtf8("a\xC3\xA4\t") + Emoji + "b";
    QString line;
    while (line.size() < 240000)
        line += unit;
    B().LoadText("top\n" + line + "\nend");
    QString expected = line;
    auto check = [&](const char* step) {
        EXPECT_EQ(B().LineLength(2), expected.size()) << step;
        EXPECT_TRUE(B().LineText(2) == expected) << step;
    };
    const int len = static_cast<int>(line.size());
    // Caret at the end, then far back and forth (columns on character boundaries).
    for (int col : {len + 1, 7, 120001, len - 5, 60001, len + 1}) {
        B().SetCaretXY({col, 2});
        EXPECT_EQ(B().CaretXY(), (TBufferCoord{col, 2})) << col;
    }
    B().SetSelection({120001, 2}, {len - 5, 2});
    EXPECT_EQ(B().SelText(), line.mid(120000, len - 6 - 120000));
    EXPECT_EQ(B().BlockBegin(), (TBufferCoord{120001, 2}));
    EXPECT_EQ(B().BlockEnd(), (TBufferCoord{len - 5, 2}));
    // Typing at the end.
    B().SetCaretXY({len + 1, 2});
    B().SetSelText("Z");
    expected += "Z";
    EXPECT_EQ(B().CaretXY(), (TBufferCoord{len + 2, 2}));
    check("typed at the end");
    // An emoji inserted close before the caret, one far before it, a line
    // break far before it: the end is found where it now is.
    B().SetCaretXY({len - 5, 2});
    B().SetSelText(Emoji);
    expected.insert(len - 6, Emoji);
    B().SetCaretXY({13, 2});
    B().SetSelText(QString::fromUtf8("\xC3\xA4") + Emoji);
    expected.insert(12, QString::fromUtf8("\xC3\xA4") + Emoji);
    check("inserted before");
    B().SetCaretXY({static_cast<int>(expected.size()) + 1, 2});
    EXPECT_EQ(B().CaretXY(), (TBufferCoord{static_cast<int>(expected.size()) + 1, 2}));
    // Deleting a range that ends right at the caret, then one across it.
    const int end = static_cast<int>(expected.size()) + 1;
    B().SetSelection({end - 6, 2}, {end, 2});
    B().SetSelText(QString());
    expected.chop(6);
    check("deleted before the caret");
    EXPECT_EQ(B().CaretXY(), (TBufferCoord{end - 6, 2}));
    B().SetSelection({end - 18, 2}, {end - 6, 2});
    B().SetSelText("\t");
    expected.replace(end - 19, 12, "\t");
    check("replaced up to the end");
    EXPECT_EQ(B().CaretXY(), (TBufferCoord{end - 17, 2}));
    // Undo restores the line; the columns follow.
    B().Undo();
    B().Undo();
    expected = line + "Z";
    expected.insert(len - 6, Emoji);
    expected.insert(12, QString::fromUtf8("\xC3\xA4") + Emoji);
    check("undone");
    B().SetCaretXY({static_cast<int>(expected.size()) + 1, 2});
    EXPECT_EQ(B().CaretXY(), (TBufferCoord{static_cast<int>(expected.size()) + 1, 2}));
    // A break far before the caret moves the end to the next line.
    B().SetCaretXY({7, 2});
    B().SetSelText("\n");
    expected.remove(0, 6);
    EXPECT_EQ(B().LineLength(3), expected.size());
    B().SetCaretXY({static_cast<int>(expected.size()) + 1, 3});
    EXPECT_EQ(B().CaretXY(), (TBufferCoord{static_cast<int>(expected.size()) + 1, 3}));
    EXPECT_EQ(B().LineText(3), expected);
}

TEST_P(BufferTest, CaretPastTheLineEndIsPaddedOnInsert) {
    B().LoadText("xy\nabc");
    B().SetCaretXY({6, 1}); // three columns past "xy"
    EXPECT_EQ(B().CaretXY(), (TBufferCoord{6, 1}));
    B().SetSelText("Z");
    EXPECT_EQ(B().LineText(1), "xy   Z");
    EXPECT_EQ(B().CaretXY(), (TBufferCoord{7, 1}));
    EXPECT_EQ(B().LineText(2), "abc");
}

TEST_P(BufferTest, CaretIsClampedWhenItMayNotPassTheLineEnd) {
    B().SetOptions(40632723u & ~(1u << 18));
    B().LoadText("xy");
    B().SetCaretXY({9, 1});
    EXPECT_EQ(B().CaretXY(), (TBufferCoord{3, 1}));
    B().SetCaretXY({1, 7});
    EXPECT_EQ(B().CaretXY(), (TBufferCoord{1, 1}));
}

TEST_P(BufferTest, SelectionReplacementAcrossLinesAndUndoAsOneStep) {
    B().LoadText("one\ntwo\nthree");
    B().SetSelection({2, 1}, {3, 3});
    EXPECT_EQ(B().SelText(), "ne\ntwo\nth");
    B().BeginUndoBlock();
    B().SetSelText("<b>");
    B().SetSelText("X\nY");
    B().EndUndoBlock();
    EXPECT_EQ(B().Text(), "o<b>X\nYree");
    EXPECT_EQ(B().CaretXY(), (TBufferCoord{2, 2}));
    EXPECT_TRUE(B().Modified());
    B().Undo();
    EXPECT_EQ(B().Text(), "one\ntwo\nthree");
}

TEST_P(BufferTest, InsertNewLineKeepsTheIndentation) {
    B().LoadText("    abc");
    B().SetCaretXY({8, 1});
    B().InsertNewLine();
    EXPECT_EQ(B().Text(), "    abc\n    ");
    EXPECT_EQ(B().CaretXY(), (TBufferCoord{5, 2}));
    // Inside the indentation only the part before the caret is repeated.
    B().LoadText("\t  x");
    B().SetCaretXY({3, 1});
    B().InsertNewLine();
    EXPECT_EQ(B().Text(), "\t \n\t  x");
    // Without auto-indent the new line starts at column 1; past the end nothing is padded.
    B().SetOptions(40632723u & ~(1u << 1));
    B().LoadText("  ab");
    B().SetCaretXY({9, 1});
    B().InsertNewLine();
    EXPECT_EQ(B().Text(), "  ab\n");
    EXPECT_EQ(B().CaretXY(), (TBufferCoord{1, 2}));
}

TEST_P(BufferTest, LineBreaksInInsertedTextAreNormalised) {
    B().LoadText("a");
    B().SetCaretXY({2, 1});
    B().SetSelText("1\r\n2\r3");
    EXPECT_EQ(B().LineCount(), 3);
    EXPECT_EQ(B().Text(), "a1\n2\n3");
}

TEST_P(BufferTest, LoadTextForgetsUndoAndModification) {
    B().LoadText("abc");
    EXPECT_FALSE(B().Modified());
    EXPECT_FALSE(B().CanUndo());
    B().SetCaretXY({4, 1});
    B().SetSelText("d");
    EXPECT_TRUE(B().CanUndo());
    B().SetModified(false);
    EXPECT_FALSE(B().Modified());
    B().SetText("whole");
    EXPECT_TRUE(B().CanUndo()); // SetText is an undoable edit
    B().Undo();
    EXPECT_EQ(B().Text(), "abcd");
}

INSTANTIATE_TEST_SUITE_P(Both, BufferTest, ::testing::Values(Kind::Editor, Kind::Memory),
                         [](const auto& info) {
                             return info.param == Kind::Editor ? "Editor" : "Memory";
                         });

// A load goes in unreported by the component and is told as one change; the
// columns of a long line are those of the new text, not of the one before.
TEST(SciEditorBuffer, LoadIsOneChangeAndColumnsAreThoseOfTheNewText) {
    TSourceEditor editor;
    QSignalSpy changes(&editor, &TSourceEditor::TextChanged);
    const QString wide = QString(40000, u'a') + QString(Emoji).repeated(20000);
    editor.Buffer().LoadText("top\n" + wide);
    EXPECT_EQ(changes.count(), 1);
    const int wideEnd = static_cast<int>(wide.size()) + 1;
    editor.Buffer().SetCaretXY({wideEnd, 2});
    EXPECT_EQ(editor.Buffer().CaretXY(), (TBufferCoord{wideEnd, 2}));

    // The same bytes on line 2, each emoji now four one-unit letters.
    const QString narrow = QString(40000, u'a') + QString(80000, u'b');
    editor.Buffer().LoadText("top\n" + narrow);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(editor.Buffer().LineCount(), 2);
    const int narrowEnd = static_cast<int>(narrow.size()) + 1;
    editor.Buffer().SetCaretXY({narrowEnd, 2});
    EXPECT_EQ(editor.Buffer().CaretXY(), (TBufferCoord{narrowEnd, 2}));
    editor.Buffer().SetCaretXY({40001, 2});
    EXPECT_EQ(editor.Buffer().CaretXY(), (TBufferCoord{40001, 2}));

    editor.Buffer().LoadText("");
    editor.Buffer().LoadText("");
    EXPECT_EQ(changes.count(), 3) << "an empty text loaded over an empty one changes nothing";
}

// The head of a text for header searches ends between characters and
// holds the whole text when that is short enough.
TEST(SciEditorBuffer, TextHeadEndsBetweenCharacters) {
    TSourceEditor editor;
    const QString text =
        QString::fromUtf8("ab\xC3\xA4\xE2\x82\xAC") + Emoji + "z"; // 1+1+2+3+4+1 bytes
    editor.Buffer().LoadText(text);
    struct Case {
        long Bytes;
        QString Head;
    } cases[] = {{0, ""},
                 {2, "ab"},
                 {3, QString::fromUtf8("ab\xC3\xA4")},
                 {4, QString::fromUtf8("ab\xC3\xA4")},
                 {6, QString::fromUtf8("ab\xC3\xA4\xE2\x82\xAC")},
                 {8, QString::fromUtf8("ab\xC3\xA4\xE2\x82\xAC") + Emoji},
                 {12, text},
                 {1000, text}};
    for (const Case& c : cases)
        EXPECT_EQ(editor.Buffer().TextHead(c.Bytes), c.Head) << c.Bytes;
}
