#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// Key strokes of the keyboard layout as stored in the ".key" file: Windows
// virtual-key codes with the modifier bits 1 = Shift, 2 = Alt, 4 = Ctrl.
// Conversions to Qt's key codes live here and nowhere else.

struct TKeyStroke {
    uint16_t Key = 0; // virtual-key code; 0 = no key
    uint16_t Shift = 0;
    uint16_t Key2 = 0;
    uint16_t Shift2 = 0;
    uint16_t Command = 0;
    friend bool operator==(const TKeyStroke&, const TKeyStroke&) = default;
};
using TKeyStrokes = std::vector<TKeyStroke>;

namespace KeyCodes {

inline constexpr uint16_t ssShift = 1;
inline constexpr uint16_t ssAlt = 2;
inline constexpr uint16_t ssCtrl = 4;

// Virtual-key codes used by the default layout.
enum : uint16_t {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_F1 = 0x70,
};

// Qt key code (Qt::Key) for a virtual-key code, or 0 when there is none.
int QtKeyFromVk(uint16_t vk);
// Virtual-key code for a Qt key code, or 0 when there is none.
uint16_t VkFromQtKey(int qtKey);

// A combination as Qt's int form (Qt::Key | Qt::KeyboardModifier bits); 0 for no key.
int QtCombination(uint16_t key, uint16_t shift);
// The reverse; false when the Qt key has no virtual-key code.
bool FromQtCombination(int combination, uint16_t& key, uint16_t& shift);

// The single-value shortcut: key + 0x2000 Shift + 0x4000 Ctrl + 0x8000 Alt.
uint16_t ShortCut(uint16_t key, uint16_t shift);
void ShortCutToKey(uint16_t shortCut, uint16_t& key, uint16_t& shift);

// Combination text such as "Ctrl+Shift+L" (the form Qt uses); "" for no key.
QString CombinationText(uint16_t key, uint16_t shift);

// Combinations that common desktops keep for themselves (locking the screen,
// showing the desktop, switching workspaces or consoles): bound here, they
// may never reach the program.
bool DesktopTakes(uint16_t key, uint16_t shift);

// Reading and writing the ".key" format (little-endian count, then 10 bytes a stroke).
QByteArray Serialize(const TKeyStrokes& strokes);
// Strict: the size must be exactly 4 + 10 * count.
bool Deserialize(const QByteArray& data, TKeyStrokes& strokes);

} // namespace KeyCodes
