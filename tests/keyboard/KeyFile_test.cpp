// The layout file, completing an older layout, and the key assignment rule.
#include "keyboard/EditorCommands.h"
#include "keyboard/KeyFile.h"
#include "keyboard/KeyLayout.h"
#include "keyboard/QuillCommands.h"
#include "support/TestEnv.h"

#include <QFile>
#include <cstdint>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace KeyCodes;

namespace {

// Command, key and shift flags of each action in these tests; 4403 and 4503 both ask for Ctrl+L,
// and 3007 asks for no key at all.
const std::vector<KeyLayout::TActionKey> Actions = {
    {1008, 0x71 /* F2 */, 0}, {2001, VK_F1, 0},    {4403, 'L', ssCtrl},
    {4503, 'L', ssCtrl},      {4712, 'B', ssCtrl}, {4713, 'I', ssCtrl},
    {4951, 'N', ssCtrl},      {3007, 0, 0},        {4802, 'D', ssCtrl | ssAlt}};

// Gives the four count bytes of a layout file, low byte first; going through uint32_t keeps the
// two's-complement bytes of a negative count, so -1 gives FF FF FF FF and INT32_MIN gives 00 00 00
// 80.
QByteArray Count(int32_t n) {
    const auto u = static_cast<uint32_t>(n);
    const char bytes[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF),
                           char((u >> 24) & 0xFF)};
    return QByteArray(bytes, 4);
}

} // namespace

TEST(KeyFile, WhatIsWrittenReadsBackIdentically) {
    TKeyStrokes layout = KeyLayout::Default(Actions);
    layout[3].Key = 0; // a stroke without key is kept too
    const QString name = QuillTest::Home() + "/quill.key";
    QString error;
    ASSERT_TRUE(KeyFile::Write(name, layout, &error)) << error.toStdString();
    // A written file is exactly 4 bytes of count plus 10 bytes per stroke, the stroke without key
    // included.
    EXPECT_EQ(QFile(name).size(), 4 + 10 * qint64(layout.size()));
    TKeyStrokes back;
    ASSERT_EQ(KeyFile::Read(name, back), KeyFile::TReadResult::Read);
    EXPECT_EQ(back, layout);
    // FileName puts .key in place of the extension of the last path part only: the dot in my.dir
    // is not taken for one, so there .key is appended.
    EXPECT_EQ(KeyFile::FileName("/home/u/.config/B/quill.ini"), "/home/u/.config/B/quill.key");
    EXPECT_EQ(KeyFile::FileName("/home/u/my.dir/quill"), "/home/u/my.dir/quill.key");
}

TEST(KeyFile, FilesWhoseSizeDoesNotMatchTheirCountAreRefused) {
    // One 10-byte stroke: key 0x42 ('B'), shift 4, two zero fields, then 9C 12, the command 0x129C
    // = 4764 low byte first, as the successful read further down shows.
    const QByteArray stroke("\x42\x00\x04\x00\x00\x00\x00\x00\x9C\x12", 10);
    const struct {
        const char* Case;
        QByteArray Data;
    } cases[] = {
        {"empty", QByteArray()},
        {"shorter than the count", QByteArray("\x01\x00", 2)},
        {"one stroke short", Count(2) + stroke},
        {"one byte short", Count(1) + stroke.left(9)},
        {"one byte long", Count(1) + stroke + "x"},
        {"count 0x7FFFFFFF", Count(0x7FFFFFFF) + stroke},
        {"negative count", Count(-1) + stroke},
        {"most negative count", Count(INT32_MIN)},
    };
    // A refused file must leave the caller's strokes as they were, so each read starts from this
    // one stroke.
    const TKeyStrokes before = {{'Q', ssCtrl, 0, 0, 4712}};
    for (const auto& c : cases) {
        const QString name = QuillTest::WriteFile("bad.key", c.Data);
        TKeyStrokes strokes = before;
        // Each case gives WrongSize: 0x7FFFFFFF strokes would need 4 + 10 × 0x7FFFFFFF bytes
        // against the 14 present, and no size fits a negative count.
        EXPECT_EQ(KeyFile::Read(name, strokes), KeyFile::TReadResult::WrongSize) << c.Case;
        EXPECT_EQ(strokes, before) << c.Case;
    }
    TKeyStrokes strokes;
    EXPECT_EQ(KeyFile::Read(QuillTest::WriteFile("one.key", Count(1) + stroke), strokes),
              KeyFile::TReadResult::Read);
    EXPECT_EQ(strokes, (TKeyStrokes{{'B', ssCtrl, 0, 0, 4764}}));
    // A zero count with nothing after it is a valid empty layout.
    EXPECT_EQ(KeyFile::Read(QuillTest::WriteFile("none.key", Count(0)), strokes),
              KeyFile::TReadResult::Read);
    EXPECT_TRUE(strokes.empty());
    // A missing file is told apart from a wrong one.
    EXPECT_EQ(KeyFile::Read(QuillTest::Home() + "/missing.key", strokes),
              KeyFile::TReadResult::Missing);
    // Neither a folder nor a pipe is read (a pipe would wait for a writer).
    const QString pipe = QuillTest::Home() + "/pipe.key";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Both the pipe and the folder come back as WrongSize, not Missing.
    EXPECT_EQ(KeyFile::Read(pipe, strokes), KeyFile::TReadResult::WrongSize);
    EXPECT_EQ(KeyFile::Read(QuillTest::MakeDir("folder.key"), strokes),
              KeyFile::TReadResult::WrongSize);
}

TEST(KeyLayout, AnOlderLayoutGetsTheNewerCommandsWithTheirKeysUnlessTaken) {
    // Written before Bold, Italic and Date existed; someone gave Ctrl+I to Link.
    TKeyStrokes old = {{'L', ssCtrl, 0, 0, 4503}, {'I', ssCtrl, 0, 0, 4403}, {0, 0, 0, 0, 1}};
    // Complete adds each action the layout lacks, with its own key only where no stroke holds that
    // key yet, and adds the editor commands the file lacked.
    KeyLayout::Complete(old, Actions);
    EXPECT_EQ(KeyLayout::Find(old, 4712)->Key, 'B'); // free: its own key
    EXPECT_EQ(KeyLayout::Find(old, 4713)->Key, 0);   // Ctrl+I is Link's
    EXPECT_EQ(KeyLayout::FindKey(old, 'I', ssCtrl)->Command, 4403);
    // Both shift flags of Ctrl+Alt+D are kept.
    EXPECT_EQ(KeyLayout::Find(old, 4802)->Shift, ssCtrl | ssAlt);
    EXPECT_EQ(KeyLayout::Find(old, 1)->Key, 0); // kept as the file had it
    EXPECT_EQ(KeyLayout::Find(old, 3007)->Key, 0);
    // Every editor command is there, without key when the file had none.
    for (const TEditorCommandInfo& c : EditorCommands())
        EXPECT_NE(KeyLayout::Find(old, c.Command), nullptr) << c.Command;
    EXPECT_EQ(KeyLayout::Find(old, EditorCmd::SelectAll)->Key, 0);
    const size_t size = old.size();
    KeyLayout::Complete(old, Actions); // a complete layout stays as it is
    EXPECT_EQ(old.size(), size);
}

TEST(KeyLayout, TakingAKeyFromAnotherCommandNeedsConsent) {
    const TKeyStrokes layout = KeyLayout::Default(Actions);
    // Find returns a pointer into the layout's storage, so its distance from data() is the index
    // of Bold that AssignKey takes.
    const size_t bold = size_t(KeyLayout::Find(layout, 4712) - layout.data());
    for (const bool yes : {true, false}) {
        TKeyStrokes strokes = layout;
        std::vector<uint16_t> asked;
        // For each answer, AssignKey asks once, about the one stroke holding Ctrl+I (4713), and
        // returns the answer as its result.
        const bool done =
            KeyLayout::AssignKey(strokes, bold, 'I', ssCtrl, [&](const TKeyStroke& s) {
                asked.push_back(s.Command);
                return yes;
            });
        EXPECT_EQ(done, yes);
        EXPECT_EQ(asked, std::vector<uint16_t>{4713});
        if (yes) {
            EXPECT_EQ(KeyLayout::Find(strokes, 4713)->Key, 0); // Italic lost its key
            EXPECT_EQ(KeyLayout::Find(strokes, 4712)->Key, 'I');
            // Bold's former Ctrl+B is freed, not left to it.
            EXPECT_EQ(KeyLayout::FindKey(strokes, 'B', ssCtrl), nullptr);
        } else {
            // A refusal changes nothing at all.
            EXPECT_EQ(strokes, layout);
        }
    }
    // A free key and "no key" need no question.
    TKeyStrokes strokes = layout;
    // Fails the test if AssignKey asks anything.
    auto never = [](const TKeyStroke&) {
        ADD_FAILURE() << "asked";
        return false;
    };
    EXPECT_TRUE(KeyLayout::AssignKey(strokes, bold, 'K', ssCtrl | ssAlt, never));
    EXPECT_TRUE(KeyLayout::AssignKey(strokes, bold, 0, 0, never));
    EXPECT_EQ(KeyLayout::Find(strokes, 4712)->Key, 0);
    // An index past the end is refused without a question.
    EXPECT_FALSE(KeyLayout::AssignKey(strokes, strokes.size(), 'K', ssCtrl, never));
}

TEST(QuillCommands, CategoriesKeepTheOrderOfTheirFirstCommand) {
    TQuillCommands commands;
    // A fresh list holds one category with the editor's 74 commands; AddCommand appends a new
    // category where its first command comes, so File precedes Actions, and Count is 74 + 3 = 77.
    ASSERT_EQ(commands.Categories().size(), 1u);
    EXPECT_EQ(commands.Categories()[0].FCategory, "Editor");
    EXPECT_EQ(commands.Categories()[0].FCount(), 74);
    commands.AddCommand("File", "Save document", 1008);
    commands.AddCommand("Actions", "Undo", 2014);
    commands.AddCommand("File", "Open document", 1005);
    ASSERT_EQ(commands.Categories().size(), 3u);
    EXPECT_EQ(commands.Categories()[1].FCategory, "File");
    EXPECT_EQ(commands.Categories()[1].FCount(), 2);
    EXPECT_TRUE(commands.IsCommand(1005));
    EXPECT_TRUE(commands.IsCommand(EditorCmd::LowerCase));
    // 4712 was never added to this list, so it is no command of it.
    EXPECT_FALSE(commands.IsCommand(4712));
    EXPECT_EQ(commands.CommandName(2014), "Undo");
    EXPECT_EQ(commands.CategoryName(1005), "File");
    // A name is found only under the command's own category.
    EXPECT_EQ(commands.CommandName(1005, "Actions"), "");
    EXPECT_EQ(commands.CommandName(EditorCmd::LineSelect), "Row mode");
    EXPECT_EQ(commands.Count(), 77);
}

TEST(KeyCodes, DesktopKeysAreKnown) {
    EXPECT_TRUE(DesktopTakes('L', ssCtrl | ssAlt));
    EXPECT_TRUE(DesktopTakes('D', ssCtrl | ssAlt));
    EXPECT_TRUE(DesktopTakes(VK_LEFT, ssCtrl | ssAlt));
    EXPECT_TRUE(DesktopTakes(VK_DOWN, ssCtrl | ssAlt));
    // The same keys without Alt, and Ctrl+Alt+U, are not reported.
    EXPECT_FALSE(DesktopTakes('L', ssCtrl));
    EXPECT_FALSE(DesktopTakes('U', ssCtrl | ssAlt));
    EXPECT_FALSE(DesktopTakes(VK_LEFT, ssCtrl));
}
