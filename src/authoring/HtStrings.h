#pragma once

#include "authoring/AuthoringContext.h"
#include "foundation/Types.h"

#include <cstdint>
#include <vector>

// The catalogue of the structure, text, list and attribute commands: one row
// per action with everything that makes it different from its neighbours.
// The actions, the keyboard layout's command list and the command executor
// are all built from this table.

enum TInsertKind {
    ikWrapInline,      // InsertTagPair(Open, Close, inline)
    ikWrapBlock,       // InsertTagPair(Open, Close, block)
    ikText,            // InsertText(Open, CaretShift)
    ikTextBreak,       // InsertText(Open), then a line break
    ikNumber,          // InsertNumericAttribute(Prompt, Open, AttrType, DefaultValue)
    ikBodyColor,       // PickColor(Prompt or the caption, DefaultColor), Open with the hex digits
    ikComment,         // comment: asks for a text, or wraps the selection
    ikColorValue,      // replaces the colour digits at the caret
    ikBackgroundImage, // chooses an image file, Open + link + Close
};

struct TAuthoringCommand {
    const char* Name;     // action name, also its object name
    const char* Handler;  // name of its execute handler
    const char* Caption;  // translatable, "&" marks the accelerator
    const char* Hint;     // translatable; the keyboard layout shows it as the command's name
    uint16_t Tag;         // command number of the keyboard layout
    const char* Category; // translatable keyboard layout category
    uint16_t Key;         // default key: virtual-key code (0: none)
    uint16_t Shift;       // its modifiers: 1 Shift, 2 Alt, 4 Ctrl
    TInsertKind Kind;
    const char* Open;         // inserted text, opening text or format with "%s"
    const char* Close;        // closing text of a pair
    int CaretShift;           // for ikText
    const char* Prompt;       // translatable prompt or dialog title (ikNumber, ikBodyColor)
    TAttrType AttrType;       // for ikNumber
    const char* DefaultValue; // for ikNumber
    TColorInt DefaultColor;   // for ikBodyColor
};

// All commands in the order of the document window's action list.
const std::vector<TAuthoringCommand>& AuthoringCommands();
const TAuthoringCommand* FindAuthoringCommand(const char* name);

// Runs a command on a document. False when it was cancelled (nothing changed).
bool ExecuteAuthoringCommand(const TAuthoringCommand& command, TAuthoringContext& context);
