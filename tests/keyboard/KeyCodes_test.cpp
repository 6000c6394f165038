/*
 * Checks the key code conversions: a virtual key plus shift flags to a Qt combination and back,
 * the packed short-cut number, the readable key text, the binary layout format of Serialize and
 * Deserialize, and how KeyLayout::Default merges action keys into the editor's strokes.
 */
#include "keyboard/EditorCommands.h"
#include "keyboard/KeyLayout.h"
#include "keyboard/ShKeyCodes.h"

#include <Qt>
#include <gtest/gtest.h>

using namespace KeyCodes;

// Every key in the table, under each of the four shift states, must give a nonzero Qt combination
// that FromQtCombination turns back into the same key and the same flags.
TEST(KeyCodes, VirtualKeysAndQtKeysRoundTrip) {
    const uint16_t keys[] = {'A',     'Z',     '0',       '9',      VK_F1,     0x7B /* F12 */,
                             VK_BACK, VK_TAB,  VK_RETURN, VK_SPACE, VK_PRIOR,  VK_NEXT,
                             VK_END,  VK_HOME, VK_LEFT,   VK_DOWN,  VK_INSERT, VK_DELETE,
                             0xBC,    0xBD};
    for (uint16_t vk : keys) {
        for (uint16_t shift :
             {uint16_t(0), ssShift, uint16_t(ssCtrl | ssAlt), uint16_t(ssShift | ssCtrl)}) {
            const int combination = QtCombination(vk, shift);
            ASSERT_NE(combination, 0) << vk;
            uint16_t k, s;
            ASSERT_TRUE(FromQtCombination(combination, k, s));
            EXPECT_EQ(k, vk);
            EXPECT_EQ(s, shift);
        }
    }
    EXPECT_EQ(QtCombination('B', ssCtrl), (Qt::CTRL | Qt::Key_B).toCombined());
    // In these expectations the key fills the low byte and the flags the high bits: 'B' is 0x42
    // and Ctrl+Shift adds 0x6000, giving 0x6042.
    EXPECT_EQ(ShortCut('B', ssCtrl | ssShift), 0x6042);
    uint16_t k, s;
    // The reverse split: 0x8031 gives the key 0x31, which is '1', and the 0x8000 bit, which is
    // Alt.
    ShortCutToKey(0x8031, k, s); // Alt+1
    EXPECT_EQ(k, '1');
    EXPECT_EQ(s, ssAlt);
    EXPECT_EQ(CombinationText('L', ssCtrl | ssShift), "Ctrl+Shift+L");
    EXPECT_EQ(CombinationText(0, 0), "");
}

TEST(KeyCodes, KeyFileFormat) {
    const TKeyStrokes strokes = {{0x42, 4, 0, 0, 4712}, {0, 0, 0, 0, 3007}, {0x71, 0, 0, 0, 1008}};
    const QByteArray data = Serialize(strokes);
    // A 4-byte count and 10 bytes per stroke: 4 + 3 × 10 = 34; the first six bytes are the count
    // 3, low byte first, then the first key 0x42 in two bytes.
    ASSERT_EQ(data.size(), 4 + 30);
    EXPECT_EQ(data.left(6), QByteArray("\x03\x00\x00\x00\x42\x00", 6));
    TKeyStrokes back;
    ASSERT_TRUE(Deserialize(data, back));
    EXPECT_EQ(back, strokes);
    EXPECT_FALSE(Deserialize(data.left(data.size() - 1), back)); // size must match the count
    EXPECT_FALSE(Deserialize(data + "x", back));
    // A count of all ones with no stroke bytes after it is refused as well.
    EXPECT_FALSE(Deserialize(QByteArray("\xFF\xFF\xFF\xFF", 4), back));
}

TEST(KeyLayout, ActionsTakeTheirKeysFromEarlierStrokes) {
    // Help (F1) and Insert line (Ctrl+N) lose their keys to later actions.
    const TKeyStrokes layout = KeyLayout::Default({{2001, VK_F1, 0},
                                                   {4951, 'N', ssCtrl},
                                                   {1001, 'Q', ssCtrl},
                                                   {4403, 'L', ssCtrl},
                                                   {4503, 'L', ssCtrl}});
    EXPECT_EQ(KeyLayout::Find(layout, 490)->Key, 0);
    EXPECT_EQ(KeyLayout::Find(layout, 2001)->Key, VK_F1);
    EXPECT_EQ(KeyLayout::Find(layout, 510)->Key, 0);
    EXPECT_EQ(KeyLayout::Find(layout, 4951)->Key, 'N');
    // Two actions ask for Ctrl+L; the later one, 4503, keeps it and 4403 is left without key.
    EXPECT_EQ(KeyLayout::Find(layout, 4403)->Key, 0);
    EXPECT_EQ(KeyLayout::Find(layout, 4503)->Key, 'L');
    EXPECT_EQ(KeyLayout::Find(layout, 1001), nullptr); // "New Html document" cannot be bound
    EXPECT_EQ(KeyLayout::FindKey(layout, 'L', ssCtrl)->Command, 4503);
    // The editor's strokes come first, in table order, Cut/Copy/Paste with two each.
    EXPECT_EQ(layout.front().Command, 1);
    // 77 editor strokes plus four actions: five were given and 1001 was dropped.
    EXPECT_EQ(layout.size(), 77u + 4u);
}
