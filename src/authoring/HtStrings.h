#pragma once

#include "authoring/AuthoringContext.h"
#include "foundation/Types.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// The command catalogue: one row per action with everything that makes it
// different from its neighbours. The actions, the keyboard layout's command
// list and the command executor are all built from this table.

enum TInsertKind {
    ikWrapInline,      // InsertTagPair(Open, Close, inline)
    ikWrapBlock,       // InsertTagPair(Open, Close, block)
    ikText,            // InsertText(Open, CaretShift)
    ikTextBreak,       // InsertText(Open), then a line break
    ikNumber,          // InsertNumericAttribute(Prompt + Side, Open, AttrType, DefaultValue)
    ikBodyColor,       // PickColor(Prompt or the caption, DefaultColor), Open with the hex digits
    ikComment,         // comment: asks for a text, or wraps the selection
    ikColorValue,      // replaces the colour digits at the caret
    ikBackgroundImage, // chooses an image file, Open + link + Close
    // CSS declarations: in a style sheet each is followed by a line break.
    ikStyleText,  // InsertStyleProperty(Open)
    ikStyleList,  // ChooseValue(Prompt + Side, Values), InsertStyleProperty(Open with the value)
    ikStyleColor, // PickColor(Prompt + Side, black), InsertStyleProperty(Open with the hex digits)
    ikStyleFile,  // ChooseLink(Prompt, Filter), InsertStyleProperty(Open with the link)
    ikBgPosition, // a position from a list (Values), or user defined: Close with two numbers
    ikChoiceText, // ChooseValue(Prompt, Values), InsertText(Open with the value)
    // Links, snippets and skeletons
    ikLinkText,  // ChooseLink(Prompt, Label1 as hint, Filter), InsertText(Open with link[, text])
    ikLinkBlock, // ChooseLink(Prompt, Filter), InsertTagPair(Open with the link, Close, block)
    ikSnippet,   // InsertSnippet(Open's lines, CaretShift lines down, tab width + 1)
    ikTableSkeleton, // AskTwoNumbers(Prompt, Label1 Start1, Label2 Start2), a table of that size
    ikSkeleton,      // AskTexts(Prompt, Label1, DefaultValue): Open, an empty line, Close
    // Form fields
    ikAskText,      // AskTexts(Prompt, Label1), InsertText(Open with the text, CaretShift)
    ikAskTextBreak, // as ikAskText, then a line break
    ikTwoTexts,     // AskTexts(Prompt, Label1, Label2), InsertText(Open with both)
    ikPromptText,   // AskText(Prompt, Label1), InsertText(Open with the text)
    ikTextArea,     // AskTwoNumbers(Prompt, Label1 Start1, Label2 Start2), Open, a line break
    // Script, date, file size and hash commands
    ikJsText,   // the clipboard text as a script string argument
    ikDate,     // a date in a chosen format
    ikMonth,    // the current month's name
    ikYear,     // the current year
    ikFileSize, // the size of a chosen file
    ikHash,     // Open ("MD5", "SHA1", "SHA256") + ": " + the digest of a chosen file
    // Markup already in the document (MarkupCommands.h)
    ikHtmlCode,   // a reference chosen in the character reference dialog
    ikCvToHtml,   // characters 160 .. 255 of the whole document to references
    ikCvToIso,    // references of the whole document to characters
    ikWordToIso,  // references of the selection or the run at the caret to characters
    ikMailtoCode, // a mail link written by a script from an encoded address
    ikDecode,     // shows the text of an encoded address
    ikEditTag,    // the link or image tag under the caret in its dialog
    ikTagCase,    // the tags of the document in lower case, or upper case when Open is "upper"
    ikReflow,     // the selection or the caret's line re-wrapped at the right edge
    ikRemoveTags, // the document's text without tags into a new text document
    ikImageMap,   // the map of the image under the caret in the image map editor
    // Links, images and anchors (in a style sheet each writes the rule Open, caret at Close)
    ikLink,   // the URL dialog: a link around the selected text
    ikMailto, // the mail address dialog: a mail link around the selected text
    ikImage,  // the image dialog: an image tag
    ikTarget, // a named anchor around the selection
    ikGoto,   // a link to one of the document's anchors
};

// File choosers of the link commands.
enum TLinkFilter { lfNone, lfImages, lfStyleSheets, lfHtml, lfScripts };

struct TAuthoringCommand {
    const char* Name;     // action name, also its object name
    const char* Handler;  // name of its execute handler (nullptr: Name + "Execute")
    const char* Caption;  // translatable, "&" marks the accelerator
    const char* Hint;     // translatable; the keyboard layout shows it as the command's name
    uint16_t Tag;         // command number of the keyboard layout (0: not in the layout)
    const char* Category; // translatable keyboard layout category
    uint16_t Key;         // default key: virtual-key code (0: none)
    uint16_t Shift;       // its modifiers: 1 Shift, 2 Alt, 4 Ctrl
    TInsertKind Kind;
    const char* Open;         // inserted text, opening text or format with "%s"
    const char* Close;        // closing text of a pair, or a second format
    int CaretShift;           // for ikText and ikAskText; lines down for ikSnippet
    const char* Prompt;       // translatable prompt or dialog title
    TAttrType AttrType;       // for ikNumber
    const char* DefaultValue; // for ikNumber and ikSkeleton
    TColorInt DefaultColor;   // for ikBodyColor
    const char* Side = "";    // translatable side text glued to the prompt ("at top:")
    const char* Label1 = "";  // translatable labels of the text and number prompts
    const char* Label2 = "";
    const char* Values = ""; // comma-separated list (CSS values, never translated)
    int Start1 = 0; // start numbers of the two-number prompt; ikSnippet: the caret's column
    int Start2 = 0;
    TLinkFilter Filter = lfNone;
};

// All commands in the order of the document window's action list.
const std::vector<TAuthoringCommand>& AuthoringCommands();
const TAuthoringCommand* FindAuthoringCommand(const char* name);
// The name of a command's execute handler.
QString HandlerName(const TAuthoringCommand& command);
// The prompt of a command as shown: its prompt and side text glued together.
QString PromptText(const TAuthoringCommand& command);
// Qt file filters of a link command's file chooser.
QStringList LinkFilters(TLinkFilter filter);

// Runs a command on a document. False when it was cancelled (nothing changed).
// A command whose work goes on in the background (a hash of a large file)
// returns true when it has started.
bool ExecuteAuthoringCommand(const TAuthoringCommand& command, TAuthoringContext& context);
