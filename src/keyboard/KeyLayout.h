#pragma once

#include "keyboard/ShKeyCodes.h"

#include <vector>

// The keyboard layout: editor commands plus the command actions of the two
// windows (tags above 1001), one key stroke per command and key.
namespace KeyLayout {

struct TActionKey {
    uint16_t Tag;
    uint16_t Key = 0; // the action's own shortcut (0: none)
    uint16_t Shift = 0;
};

// The default layout: the editor's strokes in table order, then one stroke
// per action in list order. An action whose shortcut is already used takes
// it: the earlier stroke loses its key.
TKeyStrokes Default(const std::vector<TActionKey>& actions);

// The stroke of a command (the first one), or nullptr.
const TKeyStroke* Find(const TKeyStrokes& strokes, uint16_t command);
// The stroke that uses a key combination (the first in list order), or nullptr.
const TKeyStroke* FindKey(const TKeyStrokes& strokes, uint16_t key, uint16_t shift);

} // namespace KeyLayout
