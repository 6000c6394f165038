// The editor adapter and its in-memory twin must agree on buffer coordinates:
// UTF-16 columns from 1, a caret past the line end, padding on insert.
#include "document/MemoryBuffer.h"
#include "document/SourceEditor.h"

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
