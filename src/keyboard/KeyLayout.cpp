/*
 * Builds the default layout and looks strokes up by command or by key combination, each lookup a
 * linear scan in list order.
 */
#include "keyboard/KeyLayout.h"

#include "keyboard/EditorCommands.h"

namespace KeyLayout {

TKeyStrokes Default(const std::vector<TActionKey>& actions) {
    TKeyStrokes strokes = DefaultEditorKeyStrokes();
    for (const TActionKey& a : actions) {
        // Only tags above 1001 get a stroke. An action whose key an earlier stroke uses, even an
        // earlier action, takes that key over.
        if (a.Tag <= 1001) continue;
        if (a.Key != 0) {
            for (TKeyStroke& s : strokes) {
                if (s.Key == a.Key && s.Shift == a.Shift) {
                    s.Key = 0;
                    s.Shift = 0;
                }
            }
        }
        strokes.push_back(TKeyStroke{a.Key, a.Key ? a.Shift : uint16_t(0), 0, 0, a.Tag});
    }
    return strokes;
}

const TKeyStroke* Find(const TKeyStrokes& strokes, uint16_t command) {
    for (const TKeyStroke& s : strokes)
        if (s.Command == command) return &s;
    return nullptr;
}

const TKeyStroke* FindKey(const TKeyStrokes& strokes, uint16_t key, uint16_t shift) {
    // Key 0 means no key, so strokes without a key never count as users of a combination.
    if (key == 0) return nullptr;
    for (const TKeyStroke& s : strokes)
        if (s.Key == key && s.Shift == shift) return &s;
    return nullptr;
}

} // namespace KeyLayout
