#pragma once

#include "keyboard/ShKeyCodes.h"

#include <cstdint>
#include <vector>

// The editing commands of the editor control that the keyboard layout can
// bind (category "Editor"), with their command numbers and default keys.
namespace EditorCmd {
enum : uint16_t {
    Left = 1,
    Right = 2,
    Up = 3,
    Down = 4,
    WordLeft = 5,
    WordRight = 6,
    LineStart = 7,
    LineEnd = 8,
    PageUp = 9,
    PageDown = 10,
    PageTop = 13,
    PageBottom = 14,
    EditorTop = 15,
    EditorBottom = 16,
    SelLeft = 101,
    SelRight = 102,
    SelUp = 103,
    SelDown = 104,
    SelWordLeft = 105,
    SelWordRight = 106,
    SelLineStart = 107,
    SelLineEnd = 108,
    SelPageUp = 109,
    SelPageDown = 110,
    SelEditorTop = 115,
    SelEditorBottom = 116,
    SelWord = 198,
    SelectAll = 199,
    Copy = 201,
    ScrollUp = 211,
    ScrollDown = 212,
    ToggleMode = 223,
    NormalSelect = 231,
    ColumnSelect = 232,
    LineSelect = 233,
    GotoMarker0 = 301,
    SetMarker0 = 351,
    ContextHelp = 490,
    DeleteLastChar = 501,
    DeleteChar = 502,
    DeleteWord = 503,
    DeleteLastWord = 504,
    DeleteBOL = 505,
    DeleteEOL = 506,
    DeleteLine = 507,
    ClearAll = 508,
    LineBreak = 509,
    InsertLine = 510,
    Cut = 603,
    Paste = 604,
    BlockIndent = 610,
    BlockUnindent = 611,
    Tab = 612,
    ShiftTab = 613,
    UpperCase = 625,
    LowerCase = 626,
};
}

struct TEditorCommandInfo {
    uint16_t Command;
    const char* Name; // translatable
};

// The 74 commands in table order (left column, then right column).
const std::vector<TEditorCommandInfo>& EditorCommands();
bool IsEditorCommand(uint16_t command);
const char* EditorCommandName(uint16_t command); // nullptr when unknown

// The editor's default key strokes in table order (Cut, Copy and Paste have
// two keys each; commands without a default key get a stroke without key).
TKeyStrokes DefaultEditorKeyStrokes();
