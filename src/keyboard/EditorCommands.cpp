/*
 * Holds the editor's command table, built once on first use, and derives from it the command list,
 * the name lookup and the default key strokes. Each entry pairs a command number and name with up
 * to two default combinations; a Key of 0 means no default key. The table has 74 entries: the
 * fixed list, then the ten Go-to and ten Set-marker commands added by loops, then To lower case.
 * Together they give 77 default strokes.
 */
#include "keyboard/EditorCommands.h"

#include "foundation/Gettext.h"

using namespace KeyCodes;

namespace {

// Key2 and Shift2 default to 0, so an entry written with four values has only one combination.
struct TDefault {
    uint16_t Command;
    const char* Name;
    uint16_t Key;
    uint16_t Shift;
    uint16_t Key2 = 0; // second default combination (Cut, Copy, Paste)
    uint16_t Shift2 = 0;
};

// Short names for the modifier bits, joined with | as in C | S for Ctrl+Shift.
constexpr uint16_t S = ssShift, C = ssCtrl, A = ssAlt;

std::vector<TDefault> BuildTable() {
    std::vector<TDefault> t = {
        // left column
        {1, N_("One character left"), VK_LEFT, 0},
        {2, N_("One character right"), VK_RIGHT, 0},
        {3, N_("One line up"), VK_UP, 0},
        {4, N_("One line down"), VK_DOWN, 0},
        {5, N_("Word left"), VK_LEFT, C},
        {6, N_("Word right"), VK_RIGHT, C},
        {7, N_("To line start"), VK_HOME, 0},
        {8, N_("To line end"), VK_END, 0},
        {9, N_("One page up"), VK_PRIOR, 0},
        {10, N_("One page down"), VK_NEXT, 0},
        {13, N_("Top of page"), VK_PRIOR, C},
        {14, N_("End of page"), VK_NEXT, C},
        {15, N_("Begin of text"), VK_HOME, C},
        {16, N_("End of text"), VK_END, C},
        {101, N_("Select character left"), VK_LEFT, S},
        {102, N_("Select character right"), VK_RIGHT, S},
        {103, N_("Select line up"), VK_UP, S},
        {104, N_("Select line down"), VK_DOWN, S},
        {109, N_("Select page up"), VK_PRIOR, S},
        {110, N_("Select page down"), VK_NEXT, S},
        {105, N_("Select word left"), VK_LEFT, C | S},
        {106, N_("Select word right"), VK_RIGHT, C | S},
        {107, N_("Select to line start"), VK_HOME, S},
        {108, N_("Select to line end"), VK_END, S},
        {115, N_("Select to begin of text"), VK_HOME, C | S},
        {116, N_("Select to end of text"), VK_END, C | S},
        {198, N_("Select word"), 'W', C},
        {625, N_("To upper case"), 'U', C | S},
        // right column
        {199, N_("Select all"), 'A', C},
        {501, N_("Delete character left"), VK_BACK, 0},
        {502, N_("Delete character"), VK_DELETE, 0},
        {503, N_("Delete word"), 'T', C},
        {504, N_("Delete word left"), VK_BACK, C},
        {507, N_("Delete line"), 'Y', C},
        {505, N_("Delete to line start"), 0, 0},
        {506, N_("Delete to line end"), 0, 0},
        {508, N_("Delete all"), 0, 0},
        {509, N_("Line break"), VK_RETURN, 0},
        {510, N_("Insert line"), 'N', C},
        {211, N_("Scroll up"), VK_UP, C},
        {212, N_("Scroll down"), VK_DOWN, C},
        {603, N_("Cut"), 'X', C, VK_DELETE, S},
        {201, N_("Copy"), 'C', C, VK_INSERT, C},
        {604, N_("Paste"), 'V', C, VK_INSERT, S},
        {223, N_("Insert/Overwrite"), VK_INSERT, 0},
        {610, N_("Block indent"), VK_RIGHT, A},
        {611, N_("Block unindent"), VK_LEFT, A},
        {612, N_("Tab"), VK_TAB, 0},
        {613, N_("Back tab"), VK_TAB, S},
        {231, N_("Normal mode"), 'N', C | S},
        {232, N_("Column mode"), 'C', C | S},
        {233, N_("Row mode"), 'L', C | S},
        {490, N_("Help"), VK_F1, 0},
    };
    static const char* const gotoNames[10] = {
        N_("To marker 0"), N_("To marker 1"), N_("To marker 2"), N_("To marker 3"),
        N_("To marker 4"), N_("To marker 5"), N_("To marker 6"), N_("To marker 7"),
        N_("To marker 8"), N_("To marker 9")};
    static const char* const setNames[10] = {
        N_("Set marker 0"), N_("Set marker 1"), N_("Set marker 2"), N_("Set marker 3"),
        N_("Set marker 4"), N_("Set marker 5"), N_("Set marker 6"), N_("Set marker 7"),
        N_("Set marker 8"), N_("Set marker 9")};
    // Markers 0..9: the Go-to commands 301..310 use Ctrl+digit, so i = 3 gives command 304 on
    // Ctrl+'3'; the Set commands 351..360 use Ctrl+Shift+digit.
    for (uint16_t i = 0; i < 10; ++i)
        t.push_back(
            {static_cast<uint16_t>(301 + i), gotoNames[i], static_cast<uint16_t>('0' + i), C});
    for (uint16_t i = 0; i < 10; ++i)
        t.push_back(
            {static_cast<uint16_t>(351 + i), setNames[i], static_cast<uint16_t>('0' + i), C | S});
    // To lower case is added after the markers, so it is the last entry in table order.
    t.push_back({626, N_("To lower case"), 'L', C | S});
    return t;
}

const std::vector<TDefault>& Table() {
    // A function-local static is built on the first call and, since C++11, only once even with
    // concurrent callers.
    static const std::vector<TDefault> table = BuildTable();
    return table;
}

} // namespace

const std::vector<TEditorCommandInfo>& EditorCommands() {
    // Built once from the table, in its order, keeping only the command number and name.
    static const std::vector<TEditorCommandInfo> list = [] {
        std::vector<TEditorCommandInfo> l;
        for (const TDefault& d : Table())
            l.push_back({d.Command, d.Name});
        return l;
    }();
    return list;
}

bool IsEditorCommand(uint16_t command) {
    return EditorCommandName(command) != nullptr;
}

// Linear search over the table, where the first entry with the number wins; nullptr tells
// IsEditorCommand that the number is unknown.
const char* EditorCommandName(uint16_t command) {
    for (const TDefault& d : Table())
        if (d.Command == command) return d.Name;
    return nullptr;
}

TKeyStrokes DefaultEditorKeyStrokes() {
    TKeyStrokes strokes;
    for (const TDefault& d : Table()) {
        // Entries without a default key still give a stroke with Key 0, so every command appears
        // in the layout; only a missing second combination is skipped.
        strokes.push_back(TKeyStroke{d.Key, d.Shift, 0, 0, d.Command});
        if (d.Key2) strokes.push_back(TKeyStroke{d.Key2, d.Shift2, 0, 0, d.Command});
    }
    return strokes;
}
