// Every action of the catalogue, walked once on a small document and held
// against a table typed in here from the command tables (not taken from the
// program's own table): name, caption, tag, category, default key, handler,
// the prompt it shows and exactly what it writes.
#include "authoring/AuthoringActions.h"
#include "authoring/TagEngine.h"

#include "ScriptedAuthoringPrompts.h"
#include "TestBuffers.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// Lets gtest print QString values in quotes in failure messages. It is found by argument-dependent
// lookup because it sits in QString's own global namespace and not in the anonymous one below.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The colour every scripted colour prompt answers with. Its bytes 0x12, 0x34 and 0x56 show up as
// "#123456" in the expected result of each colour command, whatever colour the prompt proposed.
constexpr TColorInt Answer = RgbInt(0x12, 0x34, 0x56);
// The walk's day; month names in English.
const QDate Today(2024, 3, 5);
// The clipboard text each run sees. ActionJsText is expected to write it as "it&lsquo;s
// &quot;q&quot;", with the apostrophe and both quotes turned into entities.
const char* const Clipboard = "it's \"q\"";

// What the command asks before it writes.
struct TAsk {
    // Picks the prompt Script expects for an action and the one ScriptCancel cancels; the remarks
    // on the members tell which fields each kind reads.
    enum {
        None,
        Value,    // the attribute value dialog
        Color,    // the colour dialog
        Texts,    // one or two texts side by side
        File,     // a file chooser; Default is the file chosen, inside the site
        Text,     // the one-line text prompt
        Choice,   // a value out of a list; Default holds the items
        Numbers,  // two numbers
        Link,     // the link dialog with a second field
        Date,     // the date dialog; Number1 is the format chosen
        FileSize, // a file chooser (Default), then the size dialog answered as proposed
        Ref,      // the URL dialog: the address (Default) and attributes (Reply)
        Image,    // the image dialog: the image (Default) and attributes (Reply)
        Mail,     // the mail address dialog: the address (Reply)
    } Kind = None;
    // Compared with the title of the prompt or the file chooser for every kind except Image, Mail
    // and Date, whose handlers in Script leave the title unchecked.
    const char* Title = "";   // prompt or dialog title
    // Read differently per kind: the proposed value for Value, the first label for Texts, Text and
    // Numbers, the comma-joined items for Choice, the path below the site for File, FileSize and
    // Link, and the address or the image for Ref and Image.
    const char* Default = ""; // proposed value, first label, items or file
    // The attribute type a Value prompt must announce; atSize for lengths such as "2.5em",
    // atNumber for plain counts.
    TAttrType Type = atNumber;
    // The colour a Color prompt must propose before the scripted answer replaces it.
    TColorInt DefaultColor = 0;
    // Written back as the user's answer: into the first text field for most kinds, into the link
    // text for Link and into the attributes for Ref and Image.
    const char* Reply = ""; // the user's answer (text kinds)
    const char* Label2 = "";
    const char* Reply2 = "";
    // What the first field of a Texts prompt must hold when it opens; left empty, the field must
    // open empty.
    const char* Start = ""; // the text the first field starts with
    // The two numbers a Numbers prompt must propose.
    int Start1 = 0;
    int Start2 = 0;
    // The two numbers written back as the answer; Number1 also carries the format chosen in the
    // date dialog.
    int Number1 = 0; // the numbers answered
    int Number2 = 0;
};

TAsk NoAsk() {
    return {};
}
// Aggregate initialisation fills the fields in declaration order, Kind, Title, Default, Type,
// DefaultColor, Reply; helpers that need later fields set them after building the value.
TAsk AskValue(const char* prompt, TAttrType type, const char* def, const char* reply) {
    return {TAsk::Value, prompt, def, type, 0, reply};
}
TAsk AskColor(const char* title, TColorInt def) {
    return {TAsk::Color, title, "", atNumber, def, ""};
}
TAsk AskTexts(const char* title, const char* label, const char* reply, const char* start = "") {
    // Start stays empty unless a caller passes one, as the frameset rows do with "100,*", the text
    // the width or height field must open with.
    TAsk a{TAsk::Texts, title, label, atNumber, 0, reply};
    a.Start = start;
    return a;
}
TAsk AskTwoTexts(const char* title, const char* label1, const char* reply1, const char* label2,
                 const char* reply2) {
    // Two fields: the second label and reply go to Label2 and Reply2, which Script checks and
    // writes back as the second field.
    TAsk a{TAsk::Texts, title, label1, atNumber, 0, reply1};
    a.Label2 = label2;
    a.Reply2 = reply2;
    return a;
}
TAsk AskText(const char* title, const char* label, const char* reply) {
    return {TAsk::Text, title, label, atNumber, 0, reply};
}
TAsk AskChoice(const char* prompt, const char* items, const char* reply) {
    return {TAsk::Choice, prompt, items, atNumber, 0, reply};
}
TAsk AskNumbers(const char* title, const char* label1, int start1, int answer1, const char* label2,
                int start2, int answer2) {
    // The first label travels in Default, where Script reads it for the Numbers kind.
    TAsk a{TAsk::Numbers, title, label1};
    a.Label2 = label2;
    a.Start1 = start1;
    a.Start2 = start2;
    a.Number1 = answer1;
    a.Number2 = answer2;
    return a;
}
TAsk AskFile(const char* title, const char* file) {
    return {TAsk::File, title, file};
}
TAsk AskLink(const char* title, const char* hint, const char* file, const char* text) {
    // The chosen file goes into Default and the second field's text into Reply; the hint is the
    // label the dialog must show, kept in Label2.
    TAsk a{TAsk::Link, title, file, atNumber, 0, text};
    a.Label2 = hint;
    return a;
}
TAsk AskRef(const char* address, const char* attributes) {
    // Every reference dialog is expected under the fixed title "Insert reference".
    return {TAsk::Ref, "Insert reference", address, atNumber, 0, attributes};
}
TAsk AskImage(const char* image, const char* attributes) {
    // No title: Script does not look at the image dialog's title.
    return {TAsk::Image, "", image, atNumber, 0, attributes};
}
TAsk AskMail(const char* address) {
    return {TAsk::Mail, "", "", atNumber, 0, address};
}
TAsk AskDate(int format) {
    // Holds only the format to answer with; Script checks the proposed date against Today on its
    // own.
    TAsk a{TAsk::Date};
    a.Number1 = format;
    return a;
}
TAsk AskFileSize(const char* file) {
    // The chooser is expected under the fixed title "Select file", and the size dialog after it.
    return {TAsk::FileSize, "Select file", file};
}

// One row per action: what the catalogue must report about it, the prompt it must show and the
// document it must leave.
struct TExpectedAction {
    const char* Name;
    const char* Caption;
    int Tag;
    const char* Category;
    // Empty for an action without a default shortcut; compared with the shortcut as portable text.
    const char* Keys; // default shortcut, portable text
    // The value the action's "handler" property must carry; it need not follow the action's own
    // name, as "ActionList4Execute" for ActionUAlpha shows.
    const char* Handler;
    TAsk Ask;
    // The document after the command, "|" marking the caret. It starts as
    // "x\n  " with the caret at the end of line 2 unless `Start` says otherwise.
    const char* Result;
    // A row with a selector counts as a tag pair: in a CSS document the action must write a rule
    // for that selector instead of the tags.
    const char* CssSelector = nullptr; // for tag pairs: what a style sheet gets instead
    // For commands that work on text already in the document, as ActionColor does on a colour
    // value under the caret.
    const char* Start = nullptr;       // a start text of its own, "|" marking the caret
};

const char* const Doc = "x\n  |";

// clang-format off
const TExpectedAction Expected[] = {
    // Structure and text
    {"ActionHead", "Html &head", 4401, "Global", "", "ActionHeadExecute", NoAsk(), "x\n  <head>\n    |\n  </head>", "head"},
    {"ActionTitle", "&Title", 4402, "Global", "", "ActionTitleExecute", NoAsk(), "x\n  <title>|</title>", "title"},
    {"ActionBody", "&Body", 4414, "Global", "", "ActionBodyExecute", NoAsk(), "x\n  <body>\n    |\n  </body>", "body"},
    {"ActionSection", "&Paragraph", 4404, "Global", "Ctrl+P", "ActionSectionExecute", NoAsk(), "x\n  <p>|</p>", "p"},
    // Links, images and anchors (Ctrl+L goes to the list item)
    {"ActionLink", "&Link", 4403, "Global", "", "ActionLinkExecute", AskRef("a.html", " title=\"t\""), "x\n  <a href=\"a.html\" title=\"t\">|</a>"},
    {"ActionMailto", "&uncoded mail address", 4405, "Global", "", "ActionMailtoExecute", AskMail("info@x.de"), "x\n  <a href=\"mailto:info@x.de\">|</a>"},
    {"ActionImage", "Insert &image", 4406, "Global", "Ctrl+Alt+I", "ActionImageExecute", AskImage("img/a.png", " border=\"0\""), "x\n  <img src=\"img/a.png\" border=\"0\">|"},
    {"ActionTarget", "&Anchor", 4407, "Global", "Ctrl+Shift+T", "ActionTargetExecute", AskText("New anchor", "Name:", "top"), "x\n  <a name=\"top\">|</a>"},
    {"ActionGoto", "&Goto", 4408, "Global", "Ctrl+Shift+G", "ActionGotoExecute", AskText("Goto anchor", "Name:", "top"), "x\n  <a href=\"#top\">|</a>"},
    {"ActionNewline", "New &line", 4951, "Wrapping", "Ctrl+N", "ActionNewLineExecute", NoAsk(), "x\n  <br>\n  |"},
    {"ActionHorLine", "Hor. &line", 4409, "Global", "Ctrl+Shift+H", "ActionHorLineExecute", NoAsk(), "x\n  <hr>\n  |"},
    {"ActionClear", "End of &text wrapping", 4954, "Wrapping", "", "ActionClearExecute", NoAsk(), "x\n  <br clear=\"all\">\n  |"},
    {"ActionNoBreak", "&No line break", 4952, "Wrapping", "", "ActionNoBreakExecute", NoAsk(), "x\n  <nobr>|</nobr>", "nobr"},
    {"ActionSoftHyphen", "&Soft hyphen", 4953, "Wrapping", "", "ActionSoftHyphenExecute", NoAsk(), "x\n  &shy;|"},
    {"ActionFixSpace", "Fix &space", 4410, "Global", "Ctrl+Space", "ActionFixSpaceExecute", NoAsk(), "x\n  &nbsp;|"},
    {"ActionDiv", "Text&region", 4412, "Global", "", "ActionDivExecute", NoAsk(), "x\n  <div>\n    |\n  </div>", "div"},
    {"ActionSpan", "&Inline container", 4418, "Global", "", "ActionSpanExecute", NoAsk(), "x\n  <span>|</span>", "span"},
    {"ActionQuote", "&Citation", 4417, "Global", "", "ActionQuoteExecute", NoAsk(), "x\n  <blockquote>\n    |\n  </blockquote>", "blockquote"},
    {"ActionTextAlignLeft", "Align &left", 4707, "Fonts", "", "ActionTextAlignLeftExecute", NoAsk(), "x\n  <div align=\"left\">\n    |\n  </div>", "div:?"},
    {"ActionTextAlignCenter", "&Centered", 4708, "Fonts", "", "ActionTextAlignCenterExecute", NoAsk(), "x\n  <div align=\"center\">\n    |\n  </div>", "div:?"},
    {"ActionTextAlignRight", "Align &right", 4709, "Fonts", "", "ActionTextAlignRightExecute", NoAsk(), "x\n  <div align=\"right\">\n    |\n  </div>", "div:?"},
    {"ActionHd1", "Size &1", 4701, "Fonts", "Alt+1", "ActionHd1Execute", NoAsk(), "x\n  <h1>|</h1>", "h1"},
    {"ActionHd2", "Size &2", 4702, "Fonts", "Alt+2", "ActionHd2Execute", NoAsk(), "x\n  <h2>|</h2>", "h2"},
    {"ActionHd3", "Size &3", 4703, "Fonts", "Alt+3", "ActionHd3Execute", NoAsk(), "x\n  <h3>|</h3>", "h3"},
    {"ActionHd4", "Size &4", 4704, "Fonts", "Alt+4", "ActionHd4Execute", NoAsk(), "x\n  <h4>|</h4>", "h4"},
    {"ActionHd5", "Size &5", 4705, "Fonts", "Alt+5", "ActionHd5Execute", NoAsk(), "x\n  <h5>|</h5>", "h5"},
    {"ActionHd6", "Size &6", 4706, "Fonts", "Alt+6", "ActionHd6Execute", NoAsk(), "x\n  <h6>|</h6>", "h6"},
    {"ActionBig", "&Big", 4710, "Fonts", "", "ActionBigExecute", NoAsk(), "x\n  <big>|</big>", "big"},
    {"ActionSmall", "&Small", 4711, "Fonts", "", "ActionSmallExecute", NoAsk(), "x\n  <small>|</small>", "small"},
    {"ActionBold", "B&old", 4712, "Fonts", "Ctrl+B", "ActionBoldExecute", NoAsk(), "x\n  <b>|</b>", "b"},
    {"ActionItalic", "&Italic", 4713, "Fonts", "Ctrl+I", "ActionItalicExecute", NoAsk(), "x\n  <i>|</i>", "i"},
    {"ActionULine", "&Underlined", 4714, "Fonts", "Ctrl+U", "ActionULineExecute", NoAsk(), "x\n  <u>|</u>", "u"},
    {"ActionPre", "&Preformatted", 4715, "Fonts", "Ctrl+Shift+P", "ActionPreExecute", NoAsk(), "x\n  <pre>\n    |\n  </pre>", "pre"},
    {"ActionTeletype", "&Typewriter", 4716, "Fonts", "", "ActionTeletypeExecute", NoAsk(), "x\n  <tt>|</tt>", "tt"},
    {"ActionStrike", "&Striked", 4717, "Fonts", "", "ActionStrikeExecute", NoAsk(), "x\n  <strike>|</strike>", "strike"},
    {"ActionSub", "&Subscript", 4718, "Fonts", "Ctrl+J", "ActionSubExecute", NoAsk(), "x\n  <sub>|</sub>", "sub"},
    {"ActionSup", "&Superscript", 4719, "Fonts", "Ctrl+H", "ActionSupExecute", NoAsk(), "x\n  <sup>|</sup>", "sup"},
    {"ActionStrong", "&Strong", 4720, "Fonts", "", "ActionStrongExecute", NoAsk(), "x\n  <strong>|</strong>", "strong"},
    {"ActionEmp", "&Emphasized", 4721, "Fonts", "", "ActionEmpExecute", NoAsk(), "x\n  <em>|</em>", "em"},
    {"ActionFontColor", "&Color", 4722, "Fonts", "", "ActionFontColorExecute", AskColor("Font color", 0), "x\n   style=\"color:#123456;\"|"},
    {"ActionComment", "&Comment", 4411, "Global", "Ctrl+Shift+K", "ActionCommentExecute",
     {TAsk::Texts, "Insert comment", "Text:", atNumber, 0, "note"}, "x\n  <!-- note| -->"},

    // Lists
    {"ActionUList", "&Symbolic", 4501, "Lists", "", "ActionUListExecute", NoAsk(), "x\n  <ul>\n    |\n  </ul>", "ul"},
    {"ActionNList", "&Numbered", 4502, "Lists", "", "ActionNListExecute", NoAsk(), "x\n  <ol>\n    |\n  </ol>", "ol"},
    {"ActionListItem", "&Item", 4503, "Lists", "Ctrl+L", "ActionListItemExecute", NoAsk(), "x\n  <li>|</li>", "li"},
    {"ActionGlosDef", "&Definition", 4504, "Lists", "", "ActionGlosDefExecute", NoAsk(), "x\n  <dl>\n    |\n  </dl>", "dl"},
    {"ActionGlosTitle", "&Title", 4505, "Lists", "", "ActionGlosTitleExecute", NoAsk(), "x\n  <dt>|</dt>", "dt"},
    {"ActionGlosItem", "&Description", 4506, "Lists", "", "ActionGlosItemExecute", NoAsk(), "x\n  <dd>|</dd>", "dd"},
    {"ActionDetails", "&Details", 4515, "Lists", "", "ActionDetailsExecute", NoAsk(), "x\n  <details>|</details>", "details"},
    {"ActionSummary", "S&ummary", 4516, "Lists", "", "ActionSummaryExecute", NoAsk(), "x\n  <summary>|</summary>", "summary"},
    {"ActionListDisc", "&Disc", 4507, "Lists", "", "ActionListDiscExecute", NoAsk(), "x\n   type=\"disc\"|"},
    {"ActionListSquare", "&Square", 4508, "Lists", "", "ActionListSquareExecute", NoAsk(), "x\n   type=\"square\"|"},
    {"ActionListCircle", "&Circle", 4509, "Lists", "", "ActionListCircleExecute", NoAsk(), "x\n   type=\"circle\"|"},
    {"ActionUAlpha", "&A,B,C", 4511, "Lists", "", "ActionList4Execute", NoAsk(), "x\n   type=\"A\"|"},
    {"ActionLAlpha", "a,&b,c", 4512, "Lists", "", "ActionList5Execute", NoAsk(), "x\n   type=\"a\"|"},
    {"ActionRUNum", "&I,II,III", 4513, "Lists", "", "ActionList6Execute", NoAsk(), "x\n   type=\"I\"|"},
    {"ActionRLNum", "i,&ii,iii", 4514, "Lists", "", "ActionList7Execute", NoAsk(), "x\n   type=\"i\"|"},
    {"ActionListStart", "&Start value", 4510, "Lists", "", "ActionListStartExecute",
     AskValue("Start value", atNumber, "1", "3"), "x\n   start=\"3\"|"},

    // Attributes
    {"ActionAlignLeft", "&Left", 4100, "Alignment", "", "ActionAlignLeftExecute", NoAsk(), "x\n   align=\"left\"|"},
    {"ActionAlignCenter", "&Centered", 4101, "Alignment", "", "ActionAlignCenterExecute", NoAsk(), "x\n   align=\"center\"|"},
    {"ActionAlignRight", "&right", 4102, "Alignment", "", "ActionAlignRightExecute", NoAsk(), "x\n   align=\"right\"|"},
    {"ActionAlignJust", "&Justify", 4106, "Alignment", "", "ActionAlignJustExecute", NoAsk(), "x\n   align=\"justify\"|"},
    {"ActionAlignChar", "at &character", 4107, "Alignment", "", "ActionAlignCharExecute", NoAsk(), "x\n   align=\"char\" char=\"|\""},
    {"ActionAlignTop", "&Top", 4103, "Alignment", "", "ActionAlignTopExecute", NoAsk(), "x\n   valign=\"top\"|"},
    {"ActionAlignMiddle", "&Middle", 4104, "Alignment", "", "ActionAlignMiddleExecute", NoAsk(), "x\n   valign=\"middle\"|"},
    {"ActionAlignBottom", "&Bottom", 4105, "Alignment", "", "ActionAlignBottomExecute", NoAsk(), "x\n   valign=\"bottom\"|"},
    {"ActionAlignBase", "at &base line", 4108, "Alignment", "", "ActionAlignBaseExecute", NoAsk(), "x\n   valign=\"baseline\"|"},
    {"ActionWidth", "&Width", 4002, "Dimensions", "", "ActionWidthExecute", AskValue("Width:", atSize, "100%", ""), "x\n   width=\"|\""},
    {"ActionHeight", "&Height", 4001, "Dimensions", "", "ActionHeightExecute", AskValue("Height:", atSize, "30", "2.5em"), "x\n   height=\"2.5em\"|"},
    {"ActionBgColor", "Background &color", 4202, "Colors", "", "ActionBgColorExecute", AskColor("Background color", 16777215), "x\n   bgcolor=\"#123456\"|"},
    {"ActionTextColor", "&Text color", 4201, "Colors", "", "ActionTextColorExecute", AskColor("Text color", 0), "x\n   text=\"#123456\"|"},
    {"ActionLinkColor", "Color of &links", 4203, "Colors", "", "ActionLinkColorExecute", AskColor("Color of links", 16711680), "x\n   link=\"#123456\"|"},
    {"ActionVisitColor", "Color of &visited links", 4204, "Colors", "", "ActionVisitColorExecuteExecute", AskColor("Color of visited links", 16711935), "x\n   vlink=\"#123456\"|"},
    {"ActionActColor", "Color of &active links", 4205, "Colors", "", "ActionActColorExecute", AskColor("Color of active links", 255), "x\n   alink=\"#123456\"|"},
    {"ActionBgImg", "Background &image", 4207, "Colors", "", "ActionBgImgExecute", AskFile("Background image", "img/bg.png"), "x\n   background=\"img/bg.png\"|"},
    {"ActionColor", "&Color", 4206, "Colors", "", "ActionColorExecute", AskColor("Select color", RgbInt(0, 255, 0)), "a:#123456|;", nullptr, "a:#00F|F00;"},

    // Tables
    {"ActionNewTable", "&Template", 4901, "Tables", "", "ActionNewTableExecute",
     AskNumbers("Table", "Number of rows:", 2, 1, "Number of columns:", 2, 2),
     "x\n  <table>\n  <tr>\n    <td>|</td>\n    <td></td>\n  </tr>\n</table>\n"},
    {"ActionTable", "&Structure", 4912, "Tables", "", "ActionTableExecute", NoAsk(), "x\n  <table>\n    |\n  </table>", "table"},
    {"ActionTabRow", "&Row", 4902, "Tables", "", "ActionTabRowExecute", NoAsk(), "x\n  <tr>|</tr>", "tr"},
    {"ActionTabTitle", "&Title", 4903, "Tables", "", "ActionTabTitleExecute", NoAsk(), "x\n  <th>|</th>", "th"},
    {"ActionTabData", "&Data", 4904, "Tables", "Ctrl+Shift+F", "ActionTabDataExecute", NoAsk(), "x\n  <td>|</td>", "td"},
    {"ActionColgroup", "Column definition", 4905, "Tables", "", "ActionColgroupExecute", NoAsk(), "x\n  <colgroup>\n    |\n  </colgroup>", "colgroup"},
    {"ActionColWidth", "Column width", 4906, "Tables", "", "ActionColWidthExecute", AskValue("Row width", atSize, "20%", "30%"), "x\n  <col width=\"30%\">|"},
    {"ActionBorder", "&Margin width", 4907, "Tables", "", "ActionBorderExecute", AskValue("Width of border lines", atNumber, "1", "2"), "x\n   border=\"2\"|"},
    {"ActionRowspan", "&Rows", 4908, "Tables", "", "ActionRowspanExecute", AskValue("Number of rows:", atNumber, "2", "3"), "x\n   rowspan=\"3\"|"},
    {"ActionColSpan", "&Columns", 4909, "Tables", "", "ActionColSpanExecute", AskValue("Number of columns:", atNumber, "2", ""), "x\n   colspan=\"|\""},
    {"ActionCellspacing", "&outside", 4910, "Tables", "", "ActionCellspacingExecute", AskValue("Cell spacing (outside)", atSize, "2", "4px"), "x\n   cellspacing=\"4px\"|"},
    {"ActionCellpadding", "&inside", 4911, "Tables", "", "ActionCellpaddingExecute", AskValue("Cell pading (inside)", atSize, "2", "1"), "x\n   cellpadding=\"1\"|"},

    // Frames
    {"ActionFrameCols", "&Vertical frameset", 4601, "Frames", "", "ActionFrameColsExecute",
     AskTexts("Vertical frame", "Width:", "20%,*", "100,*"), "x\n  <frameset cols=\"20%,*\">\n    |\n  </frameset>"},
    {"ActionFrameRows", "&Horizontal frameset", 4602, "Frames", "", "ActionFrameRowsExecute",
     AskTexts("Horizontal frame", "Height:", "100,*", "100,*"), "x\n  <frameset rows=\"100,*\">\n    |\n  </frameset>"},
    {"ActionFrameRef", "&Frame contents", 4603, "Frames", "", "ActionFrameRefExecute",
     AskLink("Frame contents", "Name:", "pages/a.html", "main"), "x\n  <frame src=\"pages/a.html\" name=\"main\">|"},
    {"ActionFScroll", "&Scrollbars", 4604, "Frames", "", "ActionFScrollExecute", AskChoice("Scroll bars", "yes,no", "no"), "x\n   scrolling=\"no\"|"},
    {"ActionFNoResize", "&fix size", 4605, "Frames", "", "ActionFNoResizeExecute", NoAsk(), "x\n   noresize|"},
    {"ActionFMWidth", "Hor. &distance", 4606, "Frames", "", "ActionFMWidthExecute", AskValue("Hor. frame spacing:", atNumber, "5", "8"), "x\n   marginwidth=\"8\"|"},
    {"ActionFMHeight", "&Vert. distance", 4607, "Frames", "", "ActionFMHeightExecute", AskValue("Vert. frame spacing:", atNumber, "5", "5"), "x\n   marginheight=\"5\"|"},
    {"ActionFBorder", "&Frame borders", 4608, "Frames", "", "ActionFBorderExecute", AskValue("Frame border width:", atNumber, "2", "0"), "x\n   border=\"0\"|"},
    {"ActionIFrames", "&Embedded frame", 4609, "Frames", "", "ActionIFramesExecute",
     AskFile("Frame contents", "pages/a.html"), "x\n  <iframe src=\"pages/a.html\">\n    |\n  </iframe>"},

    // Forms
    {"ActionForm", "&Form", 4301, "Forms", "", "ActionFormExecute", AskTexts("Form", "Action:", "send.php"), "x\n  <form action=\"send.php\">\n    |\n  </form>"},
    {"ActionInputText", "Text &field", 4302, "Forms", "", "ActionInputTextExecute", AskTexts("Text input", "Variable:", "name"), "x\n  <input type=\"text\" name=\"name\">\n  |"},
    {"ActionSelect", "&Selection list", 4303, "Forms", "", "ActionSelectExecute", AskTexts("Selection list", "Name:", "s"), "x\n  <select name=\"s\" size=\"3\">\n    |\n  </select>"},
    {"ActionInputRadio", "&Radio buttons", 4304, "Forms", "", "ActionInputRadioExecute",
     AskTwoTexts("Radio button", "Group:", "g", "Value:", "v"), "x\n  <input type=\"radio\" name=\"g\" value=\"v\">|"},
    {"ActionInputCheck", "&Checkbox", 4305, "Forms", "", "ActionInputCheckExecute",
     AskTwoTexts("Checkbox", "Group:", "g", "Value:", "v"), "x\n  <input type=\"checkbox\" name=\"g\" value=\"v\">|"},
    {"ActionInputButton", "&Button", 4306, "Forms", "", "ActionInputButtonExecute",
     AskTwoTexts("Button", "Name:", "b", "Value:", "Send"), "x\n  <input type=\"button\" name=\"b\" value=\"Send\">|"},
    {"ActionSelectOpt", "&List item", 4307, "Forms", "", "ActionSelectOptExecute", AskTexts("List item", "Value:", "x"), "x\n  <option label=\"x\">|</option>"},
    {"ActionSelectGroup", "&Group", 4308, "Forms", "", "ActionSelectGroupExecute", AskTexts("Sub group", "Description:", "g"), "x\n  <optgroup label=\"g\">\n    |\n  </optgroup>"},
    {"ActionFormSize", "&Length of text field", 4309, "Forms", "", "ActionFormSizeExecute", AskValue("Size of text area:", atNumber, "20", "30"), "x\n   size=\"30\"|"},
    {"ActionFormMax", "&Max. text length", 4310, "Forms", "", "ActionFormMaxExecute", AskValue("Max. length of text input:", atNumber, "20", ""), "x\n   maxlength=\"|\""},
    {"ActionFormValue", "&Default value", 4311, "Forms", "", "ActionFormValueExecute", AskText("Text input", "Default value:", ""), "x\n   value=\"\"|"},
    {"ActionInputPwd", "&Password input", 4312, "Forms", "", "ActionInputPwdExecute", AskTexts("Text input", "Variable:", "pw"), "x\n  <input type=\"password\" name=\"pw\">\n  |"},
    {"ActionTextArea", "Input &area", 4313, "Forms", "", "ActionTextAreaExecute",
     AskNumbers("Text area", "Lines:", 2, 4, "Rows:", 20, 40), "x\n  <textarea name=\"user_eingabe\" rows=\"4\" cols=\"40\"></textarea>\n  |"},

    // Other
    {"ActionFileSize", "File &size", 4801, "Other", "", "ActionFileSizeExecute", AskFileSize("data/size.bin"), "x\n  1,54 kB|"},
    {"ActionDate", "Full &Date", 4802, "Other", "Ctrl+Alt+D", "ActionDateExecute", AskDate(5), "x\n  5. March 2024|"},
    {"ActionJSBody", "Javascript &structure", 4803, "Other", "", "ActionJSBodyExecute", NoAsk(),
     "x\n    <script language=\"JavaScript\" type=\"text/javascript\">\n    <!--\n  |\n    //-->\n  </script>\n"},
    {"ActionJSLink", "JavaScript &link", 4804, "Other", "", "ActionJSLinkExecute", NoAsk(), "x\n  javascript:|('')"},
    {"ActionJSInclude", "External &Javascript", 4805, "Other", "", "ActionJSIncludeExecute",
     AskFile("Include Javascript", "js/app.js"), "x\n  <script language=\"JavaScript\" src=\"js/app.js\"></script>\n|"},
    {"ActionJsText", "&Text as JS argument", 4806, "Other", "", "ActionJsTextExecute", NoAsk(), "x\n   it&lsquo;s &quot;q&quot;|"},
    {"ActionJsDecode", "&Decode mail address", 4807, "Other", "", "ActionJsDecodeExecute", NoAsk(), "x\n  // Writes a mail link from the number list of an encoded address\n  // Encode mail address\n    function MailEncode (Name,Text) {\n      var ac=Text.split(\":\"); var s=\"\";\n    for(i=1;i<ac.length;++i){s+=String.fromCharCode(Number(ac[i])^(Number(ac[0])));}\n    document.write('<a href=\"mailto:'+s+'\">'+Name+'</a>');}\n|"},
    {"ActionHashMD5", "&MD5 hash value", 4808, "Other", "", "ActionHashMD5Execute",
     AskFile("Select file", "data/abc.txt"), "x\n  MD5: 900150983cd24fb0d6963f7d28e17f72|"},
    {"ActionHashSHA1", "SHA&1 hash value", 4809, "Other", "", "ActionHashSHA1Execute",
     AskFile("Select file", "data/abc.txt"), "x\n  SHA1: a9993e364706816aba3e25717850c26c9cd0d89d|"},
    {"ActionHashSHA256", "SHA&256 hash value", 4810, "Other", "", "ActionHashSHA256Execute",
     AskFile("Select file", "data/abc.txt"), "x\n  SHA256: ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad|"},
    {"ActionMonth", "&Month", 4811, "Other", "Ctrl+Alt+O", "ActionMonthExecute", NoAsk(), "x\n  March|"},
    {"ActionYear", "&Year", 4812, "Other", "Ctrl+Alt+Y", "ActionYearExecute", NoAsk(), "x\n  2024|"},

    // Styles
    {"ActionStylesInclude", "External &style sheet", 5003, "Styles", "", "ActionStylesIncludeExecute",
     AskFile("Include central style sheets", "css/site.css"), "x\n  <link rel=stylesheet type=\"text/css\" href=\"css/site.css\">|"},
    {"ActionStylesHtml", "&Internal styles ", 0, "Styles", "", "ActionStylesHtmlExecute", NoAsk(),
     "x\n    <style type=\"text/css\">\n    <!--\n  |\n    -->\n  </style>\n"},
    {"ActionStyles", "Style &attributes", 5004, "Styles", "", "ActionStylesExecute", NoAsk(), "x\n   style=\"|\""},
    {"ActionFont", "&Basic", 5011, "Styles", "", "ActionFontExecute", NoAsk(), "x\n  font: |"},
    {"ActionFontFam", "&Font", 5005, "Styles", "", "ActionFontFamExecute", NoAsk(), "x\n  font-family:|;"},
    {"ActionFontStyle", "&Style", 5006, "Styles", "", "ActionFontStyleExecute", AskChoice("Font style", "italic,oblique,normal", "oblique"), "x\n  font-style:oblique;|"},
    {"ActionFontVar", "&Variant", 5007, "Styles", "", "ActionFontVarExecute", AskChoice("Font variant", "small-caps,normal", "small-caps"), "x\n  font-variant:small-caps;|"},
    {"ActionFontSize", "&Size", 5008, "Styles", "", "ActionFontSizeExecute", AskValue("Font size", atSize, "1.0em", ""), "x\n  font-size:|;"},
    {"ActionFontWeight", "&Weight", 5009, "Styles", "", "ActionFontWeightExecute", AskChoice("Font weight", "bold,bolder,lighter,normal", "bold"), "x\n  font-weight:bold;|"},
    {"ActionFontStretch", "&Stretch", 5010, "Styles", "", "ActionFontStretchExecute",
     AskChoice("Font stretch", "wider,narrower,condensed,semi-condensed,extra-condensed,ultra-condensed,expanded,semi-expanded,extra-expanded,ultra-expanded,normal", "condensed"),
     "x\n  font-stretch:condensed;|"},
    {"ActionFontWSpace", "&Word spacing", 5012, "Styles", "", "ActionFontWSpaceExecute", AskValue("Word spacing", atSize, "1.0em", "0.5em"), "x\n  word-spacing:0.5em;|"},
    {"ActionFontLSpace", "&Letter spacing", 5013, "Styles", "", "ActionFontLSpaceExecute", AskValue("Letter spacing", atSize, "0.2em", "0.2em"), "x\n  letter-spacing:0.2em;|"},
    {"ActionFontDeco", "&Decoration", 5014, "Styles", "", "ActionFontDecoExecute", AskChoice("Text decoration", "underline,overline,line-through,blink,none", "none"), "x\n  text-decoration:none;|"},
    {"ActionFontTrans", "&Transform", 5015, "Styles", "", "ActionFontTransExecute", AskChoice("Text transform", "capitalize,uppercase,lowercase,none", "uppercase"), "x\n  text-transform:uppercase;|"},
    {"ActionFontCol", "&Color", 5016, "Styles", "", "ActionFontColExecute", AskColor("Font color", 0), "x\n  color:#123456;|"},
    {"ActionFontShad", "S&hadow", 5017, "Styles", "", "ActionFontShadExecute", NoAsk(), "x\n  text-shadow: |"},
    {"ActionTextIndent", "&Indent", 5018, "Styles", "", "ActionTextIndentExecute", AskValue("Indention:", atSize, "1.0em", "2.0em"), "x\n  text-indent:2.0em;|"},
    {"ActionLineHeight", "&Line height", 5019, "Styles", "", "ActionLineHeightExecute", AskValue("Line height:", atSize, "1.2em", "1.5em"), "x\n  line-height:1.5em;|"},
    {"ActionVertAlign", "&Vert. alignment", 5020, "Styles", "", "ActionVertAlignExecute",
     AskChoice("Vert. alignment:", "top,middle,bottom,baseline,sub,super,text-top,text-bottom", "middle"), "x\n  vertical-align:middle;|"},
    {"ActionHorAlign", "&Hor. alignment", 5021, "Styles", "", "ActionHorAlignExecute", AskChoice("Hor. alignment:", "left,center,right,justify", "center"), "x\n  text-align:center;|"},
    {"ActionWhiteSpace", "&Text wrap", 5022, "Styles", "", "ActionWhiteSpaceExecute", AskChoice("Text wrapping", "normal,pre,nowrap", "nowrap"), "x\n  white-space:nowrap;|"},
    {"ActionMargin", "&all distances", 5001, "Styles", "", "ActionMarginExecute", NoAsk(), "x\n  margin:|;"},
    {"ActionMarginLeft", "&Left side", 5002, "Styles", "", "ActionMarginLeftExecute", AskValue("Margin (outside):at left:", atSize, "10px", "2em"), "x\n  margin-left:2em;|"},
    {"ActionMarginTop", "&Top side", 5023, "Styles", "", "ActionMarginTopExecute", AskValue("Margin (outside):at top:", atSize, "10px", "10px"), "x\n  margin-top:10px;|"},
    {"ActionMarginBottom", "&Bottom side", 5024, "Styles", "", "ActionMarginBottomExecute", AskValue("Margin (outside):at bottom:", atSize, "10px", "1cm"), "x\n  margin-bottom:1cm;|"},
    {"ActionMarginRight", "&Right side", 5025, "Styles", "", "ActionMarginRightExecute", AskValue("Margin (outside):at right:", atSize, "10px", "5%"), "x\n  margin-right:5%;|"},
    {"ActionPaddingTop", "&Top side", 5026, "Styles", "", "ActionPaddingTopExecute", AskValue("Margin (inside):at top:", atSize, "5px", "1px"), "x\n  padding-top:1px;|"},
    {"ActionPaddingBottom", "&Bottom side", 5027, "Styles", "", "ActionPaddingBottomExecute", AskValue("Margin (inside):at bottom:", atSize, "5px", "2px"), "x\n  padding-bottom:2px;|"},
    {"ActionPaddingLeft", "&Left side", 5028, "Styles", "", "ActionPaddingLeftExecute", AskValue("Margin (inside):at left:", atSize, "5px", "3px"), "x\n  padding-left:3px;|"},
    {"ActionPaddingRight", "&Right side", 5029, "Styles", "", "ActionPaddingRightExecute", AskValue("Margin (inside):at right:", atSize, "5px", "4px"), "x\n  padding-right:4px;|"},
    {"ActionPadding", "&All distances", 5030, "Styles", "", "ActionPaddingExecute", NoAsk(), "x\n  padding:|;"},
    {"ActionBorderTopWidth", "&Top side", 5031, "Styles", "", "ActionBorderTopWidthExecute", AskValue("Frame width at top:", atSize, "2px", "1px"), "x\n  border-top-width:1px;|"},
    {"ActionBorderTopStyle", "&Top side", 5032, "Styles", "", "ActionBorderTopStyleExecute", AskChoice("Frame style at top:", "none,hidden,dotted,dashed,solid,double,groove,ridge,inset,outset", "dotted"), "x\n  border-top-style:dotted;|"},
    {"ActionBorderTopColor", "&Top side", 5033, "Styles", "", "ActionBorderTopColorExecute", AskColor("Frame color at top:", 0), "x\n  border-top-color:#123456;|"},
    {"ActionBorderBottomWidth", "&Bottom side", 5034, "Styles", "", "ActionBorderBottomWidthExecute", AskValue("Frame width at bottom:", atSize, "2px", "3px"), "x\n  border-bottom-width:3px;|"},
    {"ActionBorderBottomStyle", "&Bottom side", 5035, "Styles", "", "ActionBorderBottomStyleExecute", AskChoice("Frame style at bottom:", "none,hidden,dotted,dashed,solid,double,groove,ridge,inset,outset", "double"), "x\n  border-bottom-style:double;|"},
    {"ActionBorderBottomColor", "&Bottom side", 5036, "Styles", "", "ActionBorderBottomColorExecute", AskColor("Frame color at bottom:", 0), "x\n  border-bottom-color:#123456;|"},
    {"ActionBorderLeftWidth", "&Left side", 5037, "Styles", "", "ActionBorderLeftWidthExecute", AskValue("Frame width at left:", atSize, "2px", "2px"), "x\n  border-left-width:2px;|"},
    {"ActionBorderLeftStyle", "&Left side", 5038, "Styles", "", "ActionBorderLeftStyleExecute", AskChoice("Frame style at left:", "none,hidden,dotted,dashed,solid,double,groove,ridge,inset,outset", "solid"), "x\n  border-left-style:solid;|"},
    {"ActionBorderLeftColor", "&Left side", 5039, "Styles", "", "ActionBorderLeftColorExecute", AskColor("Frame color at left:", 0), "x\n  border-left-color:#123456;|"},
    {"ActionBorderRightWidth", "&Right side", 5040, "Styles", "", "ActionBorderRightWidthExecute", AskValue("Frame width at right:", atSize, "2px", ""), "x\n  border-right-width:|;"},
    {"ActionBorderRightStyle", "&Right side", 5041, "Styles", "", "ActionBorderRightStyleExecute", AskChoice("Frame style at right:", "none,hidden,dotted,dashed,solid,double,groove,ridge,inset,outset", "none"), "x\n  border-right-style:none;|"},
    {"ActionBorderRightColor", "&Right side", 5042, "Styles", "", "ActionBorderRightColorExecute", AskColor("Frame color at right:", 0), "x\n  border-right-color:#123456;|"},
    {"ActionBorderWidth", "&All sides", 5043, "Styles", "", "ActionBorderWidthExecute", AskValue("Frame width (all sides)", atSize, "2px", "4px"), "x\n  border-width:4px;|"},
    {"ActionBorderColor", "&All sides", 5044, "Styles", "", "ActionBorderColorExecute", AskColor("Frame color (all sides)", 0), "x\n  border-color:#123456;|"},
    {"ActionBorderStyle", "&All sides", 5045, "Styles", "", "ActionBorderStyleExecute", AskChoice("Frame style (all sides)", "none,hidden,dotted,dashed,solid,double,groove,ridge,inset,outset", "groove"), "x\n  border-style:groove;|"},
    {"ActionBorderAll", "&All sides", 5046, "Styles", "", "ActionBorderAllExecute", NoAsk(), "x\n  border:|;"},
    {"ActionBorderAllTop", "&Top side", 5047, "Styles", "", "ActionBorderAllTopExecute", NoAsk(), "x\n  border-top:|;"},
    {"ActionBorderAllBottom", "&Bottom side", 5048, "Styles", "", "ActionBorderAllBottomExecute", NoAsk(), "x\n  border-bottom:|;"},
    {"ActionBorderAllLeft", "&Left side", 5049, "Styles", "", "ActionBorderAllLeftExecute", NoAsk(), "x\n  border-left:|;"},
    {"ActionBorderAllRight", "&Right side", 5050, "Styles", "", "ActionBorderAllRightExecute", NoAsk(), "x\n  border-right:|;"},
    {"ActionListPos", "&Indent", 5051, "Styles", "", "ActionListPosExecute", AskChoice("List indention:", "inside,outside", "inside"), "x\n  list-style-position:inside;|"},
    {"ActionListType", "&Type", 5052, "Styles", "", "ActionListTypeExecute",
     AskChoice("List type:", "decimal,lower-roman,upper-roman,lower-alpha,upper-alpha,disc,circle,square,none", "square"), "x\n  list-style-type:square;|"},
    {"ActionListImage", "&Bullet graphic", 5053, "Styles", "", "ActionListImageExecute", AskFile("Bullet graphic", "img/dot.gif"), "x\n  list-style-image:url(img/dot.gif);|"},
    {"ActionListAll", "&Global", 5054, "Styles", "", "ActionListAllExecute", NoAsk(), "x\n  list-style:|;"},
    {"ActionStyleBg", "&All Properties", 5055, "Styles", "", "ActionStyleBgExecute", NoAsk(), "x\n  background:|;"},
    {"ActionStyleBgCol", "&Color", 5056, "Styles", "", "ActionStyleBgColExecute", AskColor("Background color", 0), "x\n  background-color:#123456;|"},
    {"ActionStyleBgImg", "&Image", 5057, "Styles", "", "ActionStyleBgImgExecute", AskFile("Background image", "img/bg.png"), "x\n  background-image:url(img/bg.png);|"},
    {"ActionStyleBgRpt", "&Repeat", 5058, "Styles", "", "ActionStyleBgRptExecute", AskChoice("Repeat effect of background", "repeat,repeat-x,repeat-y,no-repeat", "repeat-x"), "x\n  background-repeat:repeat-x;|"},
    {"ActionStyleBgAtt", "Water&mark", 5059, "Styles", "", "ActionStyleBgAttExecute", AskChoice("Background watermark", "scroll,fixed", "fixed"), "x\n  background-attachment:fixed;|"},
    {"ActionStyleBgPos", "&Position", 5060, "Styles", "", "ActionStyleBgPosExecute",
     AskChoice("Background position:", "<user defined>,top,bottom,left,right", "top"), "x\n  background-position:top;|"},
    {"ActionStyleBgTransp", "&Transparent", 5061, "Styles", "", "ActionStyleBgTranspExecute", NoAsk(), "x\n  background-color:transparent;|"},
};

// The commands on markup already in the document: their behaviour is held
// by their own tests (CharRefs, TagCleanup, ImageMap, MarkupCommands).
struct TMarkupAction {
    // Only the identity of these commands is checked here: name, caption, tag and category, plus a
    // handler named after the action and a hint that is not empty.
    const char* Name;
    const char* Caption;
    int Tag;
    const char* Category;
};
// ActionHtmlCode carries tag 0 and so stays out of the default key layout built from the numbered
// commands.
const TMarkupAction MarkupActions[] = {
    {"ActionCvToIso", "All &HTML entities  to characters", 2023, "Actions"},
    {"ActionCvToHtml", "All not &ASCII to HTML entities", 2024, "Actions"},
    {"ActionLowerTags", "&Lower case tags", 2025, "Actions"},
    {"ActionUpperTags", "&Upper case tags", 2026, "Actions"},
    {"ActionWrapBlock", "&Wrap text", 2027, "Actions"},
    {"ActionRemoveTags", "Remove &tags ..", 2028, "Actions"},
    {"ActionWordToIso", "&HTML entity to character", 2029, "Actions"},
    {"ActionDecode", "&Decode text", 2039, "Actions"},
    {"ActionEditTag", "Edit &tag", 4413, "Global"},
    {"ActionImageMap", "&Image map", 4415, "Global"},
    {"ActionMailtoCode", "&Encoded mail address", 4416, "Global"},
    {"ActionHtmlCode", "&Character entities ..", 0, "Global"},
};
// clang-format on

// Text with a "|" caret marker -> text and caret.
std::pair<QString, TBufferCoord> Split(const char* marked) {
    const QStringList lines = QString::fromUtf8(marked).split(u'\n');
    TBufferCoord caret;
    QStringList clean;
    for (int i = 0; i < lines.size(); ++i) {
        QString l = lines[i];
        const qsizetype at = l.indexOf(u'|');
        if (at >= 0) {
            // Coordinates are 1-based: the marker's 0-based index plus one gives the character,
            // the line index plus one the line.
            caret = TBufferCoord{static_cast<int>(at) + 1, i + 1};
            l.remove(at, 1);
        }
        clean << l;
    }
    return {clean.join(u'\n'), caret};
}

// The fixture shared by all tests: one action set per test, a site folder holding two data files,
// and scripted prompts and custom colours that each context is built on.
class Catalogue : public TQuillTest {
protected:
    void SetUp() override {
        // The actions reach the document only through this callback, which returns whatever
        // FContext holds at trigger time; between runs it returns null.
        FActions = std::make_unique<TAuthoringActions>(
            nullptr, [this]() -> TAuthoringContext* { return FContext; });
        FSite = QuillTest::MakeDir(QStringLiteral("site"));
        // Read by the three hash commands once the file chooser returns it.
        QuillTest::WriteFile(QStringLiteral("site/data/abc.txt"), "abc");
        // 1536 bytes: the size the size dialog must be opened with, and the file behind the
        // expected text "1,54 kB".
        QuillTest::WriteFile(QStringLiteral("site/data/size.bin"), QByteArray(1536, 'x'));
    }

    // Runs one action on a fresh editor; returns the text with a "|" at the caret.
    QString Run(const TExpectedAction& e, TFileTypes type, const char* start) {
        // The start text is marked like the results, so a row's Start and Result read the same
        // way.
        const auto [text, caret] = Split(start);
        TTestBuffer buffer(TBufferKind::Editor, text, 2, true);
        // The caret from the marker is where the command writes.
        buffer->SetCaretXY(caret);
        TPlainAuthoringContext context(*buffer, FPrompts, FColors, type);
        // The trailing '/' is what every file prompt must report as its folder; files chosen below
        // it are expected back as paths relative to it, such as "img/bg.png".
        context.SetTextPath(FSite + u'/');
        // A fixed day and the English locale make the date, month and year commands write "5.
        // March 2024", "March" and "2024" whatever the machine's clock and language.
        context.SetToday(Today);
        context.SetLocale(QLocale(QLocale::English));
        context.SetClipboardText(QString::fromUtf8(Clipboard));
        // The context lives on this stack frame, so FContext is cleared right after the trigger
        // and never outlives it.
        FContext = &context;
        QAction* action = FActions->Action(QLatin1String(e.Name));
        if (!action) {
            // Records the missing action and returns, so the loop goes on with the next row
            // instead of stopping.
            ADD_FAILURE() << "no action " << e.Name;
            return {};
        }
        action->trigger();
        FContext = nullptr;
        QString result = buffer->Text();
        const TBufferCoord c = buffer->CaretXY();
        QStringList lines = result.split(u'\n');
        // Puts the marker back at the caret, the inverse of Split, so the result compares with the
        // table's marked text.
        lines[c.Line - 1].insert(c.Char - 1, u'|');
        // A command may leave the caret anywhere but no text selected.
        EXPECT_FALSE(buffer->SelAvail());
        return lines.join(u'\n');
    }

    // Queues on FPrompts the expectation for the one prompt a command shows, before Run. Each
    // handler checks what the command proposed, writes the scripted answer into the call and
    // returns true, as a user pressing OK would.
    void Script(const TAsk& ask) {
        switch (ask.Kind) {
        case TAsk::None:
            break;
        case TAsk::Value:
            FPrompts.Expect(TPromptCall::pkValue, [ask](TPromptCall& c) {
                EXPECT_EQ(c.Title, QString::fromUtf8(ask.Title));
                EXPECT_EQ(c.Text1, QString::fromUtf8(ask.Default));
                EXPECT_EQ(c.AttrType, ask.Type);
                // An empty reply empties the value: ActionWidth then writes width="" with the
                // caret between the quotes, and ActionColSpan colspan="" likewise.
                c.Text1 = QString::fromUtf8(ask.Reply);
                return true;
            });
            break;
        case TAsk::Color:
            FPrompts.Expect(TPromptCall::pkColor, [ask](TPromptCall& c) {
                EXPECT_EQ(c.Title, QString::fromUtf8(ask.Title));
                EXPECT_EQ(c.Color, ask.DefaultColor);
                // Whatever was proposed, the answer is Answer, so every colour result holds
                // "#123456".
                c.Color = Answer;
                return true;
            });
            break;
        case TAsk::Texts:
            FPrompts.Expect(TPromptCall::pkTexts, [ask](TPromptCall& c) {
                EXPECT_EQ(c.Title, QString::fromUtf8(ask.Title));
                EXPECT_EQ(c.Label1, QString::fromUtf8(ask.Default));
                EXPECT_EQ(c.Label2, QString::fromUtf8(ask.Label2));
                // The first field must open with Start; for the frameset rows that is "100,*"
                // before the reply replaces it.
                EXPECT_EQ(c.Text1, QString::fromUtf8(ask.Start));
                // The second field must open empty. For one-field prompts Reply2 is empty too, so
                // Text2 stays empty after the answer.
                EXPECT_TRUE(c.Text2.isEmpty());
                c.Text1 = QString::fromUtf8(ask.Reply);
                c.Text2 = QString::fromUtf8(ask.Reply2);
                return true;
            });
            break;
        case TAsk::Text:
            FPrompts.Expect(TPromptCall::pkText, [ask](TPromptCall& c) {
                EXPECT_EQ(c.Title, QString::fromUtf8(ask.Title));
                EXPECT_EQ(c.Label1, QString::fromUtf8(ask.Default));
                EXPECT_TRUE(c.Text1.isEmpty());
                c.Text1 = QString::fromUtf8(ask.Reply);
                return true;
            });
            break;
        case TAsk::Choice:
            FPrompts.Expect(TPromptCall::pkChoice, [ask](TPromptCall& c) {
                EXPECT_EQ(c.Title, QString::fromUtf8(ask.Title));
                // The items arrive as a list and are compared joined with commas, the form Default
                // keeps them in.
                EXPECT_EQ(c.Items.join(u','), QString::fromUtf8(ask.Default));
                c.Text1 = QString::fromUtf8(ask.Reply);
                return true;
            });
            break;
        case TAsk::Numbers:
            // For ActionNewTable the prompt must propose 2 rows and 2 columns and is answered with
            // 1 and 2, so the expected table holds one row of two cells with the caret in the
            // first.
            FPrompts.Expect(TPromptCall::pkTwoNumbers, [ask](TPromptCall& c) {
                EXPECT_EQ(c.Title, QString::fromUtf8(ask.Title));
                EXPECT_EQ(c.Label1, QString::fromUtf8(ask.Default));
                EXPECT_EQ(c.Label2, QString::fromUtf8(ask.Label2));
                EXPECT_EQ(c.Number1, ask.Start1);
                EXPECT_EQ(c.Number2, ask.Start2);
                c.Number1 = ask.Number1;
                c.Number2 = ask.Number2;
                return true;
            });
            break;
        case TAsk::File:
        case TAsk::FileSize: {
            const QString site = FSite;
            // File choosers go through QuillTest::Prompt rather than FPrompts. The answer is an
            // absolute path below the site, and the command is expected to write it relative to
            // the text path.
            QuillTest::Prompt().ExpectFiles([site, ask](TFileRequest& r) {
                EXPECT_EQ(r.Title, QString::fromUtf8(ask.Title));
                EXPECT_EQ(r.Folder, site + u'/');
                return QStringList{site + u'/' + QString::fromUtf8(ask.Default)};
            });
            // After the file, FileSize expects the size dialog for the 1536-byte file with Decimal
            // and Comma set, and accepts it as proposed.
            if (ask.Kind == TAsk::FileSize)
                FPrompts.Expect(TPromptCall::pkFileSize, [site, ask](TPromptCall& c) {
                    EXPECT_EQ(c.FileSize.File, site + u'/' + QString::fromUtf8(ask.Default));
                    EXPECT_EQ(c.FileSize.Size, 1536);
                    EXPECT_TRUE(c.FileSize.Decimal);
                    EXPECT_TRUE(c.FileSize.Comma);
                    return true;
                });
            break;
        }
        case TAsk::Link: {
            const QString site = FSite;
            // The dialog's first label is the hint kept in Label2. The link comes back absolute
            // and the expected result holds it relative, "pages/a.html".
            FPrompts.Expect(TPromptCall::pkLink, [site, ask](TPromptCall& c) {
                EXPECT_EQ(c.Title, QString::fromUtf8(ask.Title));
                EXPECT_EQ(c.Label1, QString::fromUtf8(ask.Label2));
                EXPECT_EQ(c.Link.Folder, site + u'/');
                c.Link.Link = site + u'/' + QString::fromUtf8(ask.Default);
                c.Link.Text = QString::fromUtf8(ask.Reply);
                return true;
            });
            break;
        }
        case TAsk::Ref: {
            const QString site = FSite;
            // Address and attributes must open empty. The attributes are expected verbatim after
            // the href, so " title=\"t\"" gives <a href="a.html" title="t">.
            FPrompts.Expect(TPromptCall::pkRef, [site, ask](TPromptCall& c) {
                EXPECT_EQ(c.Title, QString::fromUtf8(ask.Title));
                EXPECT_EQ(c.Ref.Folder, site + u'/');
                EXPECT_TRUE(c.Ref.Address.isEmpty());
                EXPECT_TRUE(c.Ref.Attributes.isEmpty());
                c.Ref.Address = QString::fromUtf8(ask.Default);
                c.Ref.Attributes = QString::fromUtf8(ask.Reply);
                return true;
            });
            break;
        }
        case TAsk::Image: {
            const QString site = FSite;
            FPrompts.Expect(TPromptCall::pkImage, [site, ask](TPromptCall& c) {
                EXPECT_EQ(c.Image.Folder, site + u'/');
                EXPECT_TRUE(c.Image.Image.isEmpty());
                EXPECT_TRUE(c.Image.Attributes.isEmpty());
                c.Image.Image = QString::fromUtf8(ask.Default);
                c.Image.Attributes = QString::fromUtf8(ask.Reply);
                return true;
            });
            break;
        }
        case TAsk::Mail:
            // The address comes back in Text1; the expected link puts "mailto:" in front of it.
            FPrompts.Expect(TPromptCall::pkMail, [ask](TPromptCall& c) {
                EXPECT_TRUE(c.Text1.isEmpty());
                c.Text1 = QString::fromUtf8(ask.Reply);
                return true;
            });
            break;
        case TAsk::Date:
            FPrompts.Expect(TPromptCall::pkDate, [ask](TPromptCall& c) {
                EXPECT_EQ(c.Date.Date, Today);
                // A fresh document has no last format, so format 0 must be proposed.
                EXPECT_EQ(c.Date.Format, 0) << "the document's last format";
                c.Date.Format = ask.Number1;
                return true;
            });
            break;
        }
    }

    // The prompt a cancelled command is left at.
    void ScriptCancel(const TAsk& ask) {
        // Scripts a cancel of the prompt a command shows. For File an empty list answers the
        // chooser with no file; the command must then leave the document as it was.
        switch (ask.Kind) {
        case TAsk::None:
            break;
        case TAsk::Value:
            FPrompts.ExpectCancel(TPromptCall::pkValue);
            break;
        case TAsk::Color:
            FPrompts.ExpectCancel(TPromptCall::pkColor);
            break;
        case TAsk::Texts:
            FPrompts.ExpectCancel(TPromptCall::pkTexts);
            break;
        case TAsk::Text:
            FPrompts.ExpectCancel(TPromptCall::pkText);
            break;
        case TAsk::Choice:
            FPrompts.ExpectCancel(TPromptCall::pkChoice);
            break;
        case TAsk::Numbers:
            FPrompts.ExpectCancel(TPromptCall::pkTwoNumbers);
            break;
        case TAsk::Link:
            FPrompts.ExpectCancel(TPromptCall::pkLink);
            break;
        case TAsk::Date:
            FPrompts.ExpectCancel(TPromptCall::pkDate);
            break;
        case TAsk::Ref:
            FPrompts.ExpectCancel(TPromptCall::pkRef);
            break;
        case TAsk::Image:
            FPrompts.ExpectCancel(TPromptCall::pkImage);
            break;
        case TAsk::Mail:
            FPrompts.ExpectCancel(TPromptCall::pkMail);
            break;
        case TAsk::File:
            QuillTest::Prompt().ExpectFiles(QStringList{});
            break;
        // FileSize first gets its file, so the cancel happens in the size dialog and not in the
        // chooser.
        case TAsk::FileSize:
            // Cancelled in the size dialog, after the file was chosen.
            QuillTest::Prompt().ExpectFiles(
                QStringList{FSite + u'/' + QString::fromUtf8(ask.Default)});
            FPrompts.ExpectCancel(TPromptCall::pkFileSize);
            break;
        }
    }

    std::unique_ptr<TAuthoringActions> FActions;
    // Points at Run's context only while an action is being triggered.
    TAuthoringContext* FContext = nullptr;
    // Shared by all runs of a test; an expectation nobody consumed shows in Pending().
    TScriptedAuthoringPrompts FPrompts;
    // Handed to every context; the colour prompts are scripted, so it is never filled.
    TCustomColors FColors{};
    QString FSite;
};

TEST_F(Catalogue, EveryActionIsThereWithItsNameCaptionTagCategoryKeyAndHandler) {
    QSet<QString> expectedNames;
    // Each row is looked up by its name and held against every piece of its metadata.
    for (const TExpectedAction& e : Expected) {
        SCOPED_TRACE(e.Name);
        expectedNames.insert(QLatin1String(e.Name));
        QAction* a = FActions->Action(QLatin1String(e.Name));
        // A missing action stops the test here, since the checks below would dereference null.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->objectName(), QLatin1String(e.Name));
        EXPECT_EQ(a->text(), QString::fromUtf8(e.Caption));
        EXPECT_EQ(a->data().toInt(), e.Tag);
        EXPECT_EQ(a->property("category").toString(), QLatin1String(e.Category));
        EXPECT_EQ(a->property("handler").toString(), QLatin1String(e.Handler));
        // Compared as portable text, so "Ctrl+P" reads the same on every platform.
        EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText), QLatin1String(e.Keys));
        const QString hint = a->property("hint").toString();
        // Body colours have no hint (the keyboard layout dialog leaves them out).
        if (e.Tag >= 4201 && e.Tag <= 4205) {
            EXPECT_TRUE(hint.isEmpty());
        } else {
            EXPECT_FALSE(hint.isEmpty());
            EXPECT_EQ(a->toolTip(), hint);
        }
    }
    for (const TMarkupAction& m : MarkupActions) {
        SCOPED_TRACE(m.Name);
        expectedNames.insert(QLatin1String(m.Name));
        QAction* a = FActions->Action(QLatin1String(m.Name));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromUtf8(m.Caption));
        EXPECT_EQ(a->data().toInt(), m.Tag);
        EXPECT_EQ(a->property("category").toString(), QLatin1String(m.Category));
        // For these commands the handler is the action's name followed by "Execute".
        EXPECT_EQ(a->property("handler").toString(),
                  QLatin1String(m.Name) + QStringLiteral("Execute"));
        EXPECT_FALSE(a->property("hint").toString().isEmpty());
    }
    QSet<QString> actual;
    for (QAction* a : FActions->Actions())
        actual.insert(a->objectName());
    // Set equality catches both actions missing from the tables and actions the catalogue has but
    // the tables do not.
    EXPECT_EQ(actual, expectedNames) << "actions missing or not expected";
    // A duplicate would collapse in the set, so the count is checked too: the catalogue must hold
    // exactly as many actions as both tables have rows.
    EXPECT_EQ(FActions->Actions().size(), int(std::size(Expected) + std::size(MarkupActions)))
        << "no action twice";
    EXPECT_EQ(FActions->Action(QStringLiteral("ActionColor"))->property("hint").toString(),
              QStringLiteral("Insert or change color value"));
}

TEST_F(Catalogue, CategoriesComeInTheOrderOfTheKeyboardLayout) {
    // The layout lists categories in the order of their first action.
    QStringList order;
    // The order is that of first appearance in Actions(), so it follows the order the catalogue
    // registers its actions in.
    for (QAction* a : FActions->Actions()) {
        const QString category = a->property("category").toString();
        if (!order.contains(category)) order << category;
    }
    EXPECT_EQ(order,
              (QStringList{"Actions", "Global", "Styles", "Fonts", "Wrapping", "Lists", "Tables",
                           "Alignment", "Dimensions", "Colors", "Other", "Frames", "Forms"}));
}

TEST_F(Catalogue, EveryActionWritesExactlyItsMarkup) {
    for (const TExpectedAction& e : Expected) {
        SCOPED_TRACE(e.Name);
        // Scripted before the run, since the command asks while it is triggered.
        Script(e.Ask);
        // A row with its own Start runs on that text; all others on Doc.
        EXPECT_EQ(Run(e, ftHtml, e.Start ? e.Start : Doc), QString::fromUtf8(e.Result));
        // Zero pending means every scripted prompt was shown.
        EXPECT_EQ(FPrompts.Pending(), 0) << "the command asked nothing";
    }
}

TEST_F(Catalogue, EveryTagPairBecomesARuleInAStyleSheet) {
    int pairs = 0;
    for (const TExpectedAction& e : Expected) {
        // Rows without a selector write the same in CSS or are not tag pairs, so only the pairs
        // are run here.
        if (!e.CssSelector) continue;
        SCOPED_TRACE(e.Name);
        ++pairs;
        // The rule is written where the tags would be: the selector, an opening brace, an indented
        // line for the caret and the closing brace.
        const QString expected =
            QStringLiteral("x\n  %1 {\n    |\n    }").arg(QLatin1String(e.CssSelector));
        // No prompt is scripted: a tag pair asks nothing in a CSS document either.
        EXPECT_EQ(Run(e, ftCss, Doc), expected);
    }
    // 42 is the number of rows with a selector; a tag pair added to the table must come with a new
    // count.
    EXPECT_EQ(pairs, 42);
}

TEST_F(Catalogue, CancelledPromptsChangeNothing) {
    for (const TExpectedAction& e : Expected) {
        // Rows that ask nothing have nothing to cancel.
        if (e.Ask.Kind == TAsk::None) continue;
        SCOPED_TRACE(e.Name);
        ScriptCancel(e.Ask);
        const char* start = e.Start ? e.Start : Doc;
        // The expected result is the start text itself, marker included, so text and caret must
        // both be untouched.
        EXPECT_EQ(Run(e, ftHtml, start), QString::fromUtf8(start));
    }
}

TEST_F(Catalogue, CommentWrapsASelectionByDocumentType) {
    // The row must exist; find_if returns the end otherwise and dereferencing it is undefined.
    const TExpectedAction& comment =
        *std::find_if(std::begin(Expected), std::end(Expected),
                      [](const auto& e) { return qstrcmp(e.Name, "ActionComment") == 0; });
    struct TCase {
        TFileTypes Type;
        const char* Result;
    } cases[] = {
        {ftHtml, "a <!-- word|--> b"}, {ftCss, "a /* word| */ b"}, {ftJs, "a /* word| */ b"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Type);
        TTestBuffer buffer(TBufferKind::Editor, QStringLiteral("a word b"));
        buffer->SetSelection(TBufferCoord{3, 1}, TBufferCoord{7, 1});
        TPlainAuthoringContext context(*buffer, FPrompts, FColors, c.Type);
        FContext = &context;
        FActions->Action(QLatin1String(comment.Name))->trigger();
        FContext = nullptr;
        const auto [text, caret] = Split(c.Result);
        EXPECT_EQ(buffer->Text(), text);
        EXPECT_EQ(buffer->CaretXY(), caret);
        // The wrapped word is selected again, and the caret sits at its end.
        EXPECT_EQ(buffer->SelText(),
                  QStringLiteral("word")); // selected again, the caret at its end
    }
    // Without a selection a script document gets a C comment around the text.
    FPrompts.ExpectTexts(QStringLiteral("note"));
    // Without a selection the command asks for the text and writes a C comment in a script
    // document, with the caret after the answer.
    EXPECT_EQ(Run(comment, ftJs, Doc), QStringLiteral("x\n  /* note| */"));
}

TEST_F(Catalogue, NoColorWritesWhiteAndColorValueKeepsItsHash) {
    const TExpectedAction* bg = nullptr;
    const TExpectedAction* color = nullptr;
    for (const TExpectedAction& e : Expected) {
        if (qstrcmp(e.Name, "ActionBgColor") == 0) bg = &e;
        if (qstrcmp(e.Name, "ActionColor") == 0) color = &e;
    }
    // No colour chosen writes white for a body attribute.
    FPrompts.ExpectColor(clNone);
    EXPECT_EQ(Run(*bg, ftHtml, Doc), QStringLiteral("x\n   bgcolor=\"#FFFFFF\"|"));

    // Caret right behind the digits, and before them after the "#".
    FPrompts.ExpectColor(RgbInt(255, 128, 0));
    // The lower-case value under the caret is replaced by the upper-case answer, the "#" kept and
    // the caret right behind the new digits.
    EXPECT_EQ(Run(*color, ftCss, "color: #00ff00|;"), QStringLiteral("color: #FF8000|;"));
    FPrompts.ExpectColor(RgbInt(255, 128, 0));
    // A caret right after the "#" still finds the value following it.
    EXPECT_EQ(Run(*color, ftHtml, "<font color=\"#|0000FF\">"),
              QStringLiteral("<font color=\"#FF8000|\">"));
    // The prompt proposed the colour that was under the caret, read from its digits "0000FF".
    EXPECT_EQ(FPrompts.Calls().back().Color, RgbInt(0, 0, 255));
    // Not on a word: the digits are inserted at the caret, nothing is replaced.
    FPrompts.ExpectColor(RgbInt(255, 128, 0));
    EXPECT_EQ(Run(*color, ftHtml, "a #| b"), QStringLiteral("a #FF8000| b"));
    // With no value under the caret the prompt proposes 0.
    EXPECT_EQ(FPrompts.Calls().back().Color, 0);
}

TEST_F(Catalogue, EachCommandIsOneUndoStep) {
    TTestBuffer buffer(TBufferKind::Editor, QStringLiteral("a word b"));
    buffer->SetSelection(TBufferCoord{3, 1}, TBufferCoord{7, 1});
    TPlainAuthoringContext context(*buffer, FPrompts, FColors, ftHtml);
    FContext = &context;
    FActions->Action(QStringLiteral("ActionDiv"))
        ->trigger(); // several edits: line break, block, selection
    FContext = nullptr;
    EXPECT_EQ(buffer->Text(), QStringLiteral("a  b\n<div>\nword\n</div>"));
    buffer->Undo();
    // One undo must take back all edits of the command at once.
    EXPECT_EQ(buffer->Text(), QStringLiteral("a word b"));
    // Nothing left to undo shows the command made exactly one undo step.
    EXPECT_FALSE(buffer->CanUndo());
}

TEST_F(Catalogue, WithoutADocumentNothingRuns) {
    // Execute reports false when the callback yields no context.
    EXPECT_FALSE(FActions->Execute(*FindAuthoringCommand("ActionBold")));
    // No prompt is scripted, so the trigger must return without asking anything.
    FActions->Action(QStringLiteral("ActionWidth"))->trigger(); // no prompt either
}

TEST_F(Catalogue, DefaultKeysFeedTheKeyboardLayout) {
    const std::vector<KeyLayout::TActionKey> keys = FActions->DefaultKeys();
    // Commands without a number keep out of the layout.
    const auto numbered = std::count_if(std::begin(Expected), std::end(Expected),
                                        [](const TExpectedAction& e) { return e.Tag > 1001; }) +
                          std::count_if(std::begin(MarkupActions), std::end(MarkupActions),
                                        [](const TMarkupAction& m) { return m.Tag > 1001; });
    ASSERT_EQ(keys.size(), size_t(numbered));
    EXPECT_TRUE(std::none_of(keys.begin(), keys.end(),
                             [](const KeyLayout::TActionKey& k) { return k.Tag <= 1001; }));
    TKeyStrokes layout = KeyLayout::Default(keys);
    // Ctrl+N belongs to the line break action, not to the editor's "Insert line".
    const TKeyStroke* newline = KeyLayout::FindKey(layout, 'N', KeyCodes::ssCtrl);
    ASSERT_NE(newline, nullptr);
    EXPECT_EQ(newline->Command, 4951);

    // A changed layout moves the shortcut.
    for (TKeyStroke& s : layout) {
        // 4712 is ActionBold's tag: its stroke moves from Ctrl+B to Ctrl+Q.
        if (s.Command == 4712) s.Key = 'Q';
    }
    // Applying the changed layout updates each action's shortcut from its stroke; ActionItalic's
    // stroke was left alone and keeps Ctrl+I.
    FActions->ApplyKeyStrokes(layout);
    EXPECT_EQ(FActions->Action(QStringLiteral("ActionBold"))
                  ->shortcut()
                  .toString(QKeySequence::PortableText),
              QStringLiteral("Ctrl+Q"));
    EXPECT_EQ(FActions->Action(QStringLiteral("ActionItalic"))
                  ->shortcut()
                  .toString(QKeySequence::PortableText),
              QStringLiteral("Ctrl+I"));
}

TEST_F(Catalogue, DefaultKeysRunTheActionsWhileTypingInTheEditor) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* editor = new TSourceEditor(&window);
    layout->addWidget(editor);
    // The window carries the actions, so their shortcuts fire while the editor inside it has
    // focus.
    window.addActions(FActions->Actions());
    // The main window's layout: the actions' keys win over the editor's own.
    editor->SetKeyStrokes(KeyLayout::Default(FActions->DefaultKeys()));
    editor->Buffer().SetTabWidth(2);
    TPlainAuthoringContext context(editor->Buffer(), FPrompts, FColors, ftHtml);
    FContext = &context;
    window.resize(400, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    // Key events reach the editor only once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    editor->setFocus();

    struct TKey {
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
        const char* Result;
    } keys[] = {
        {Qt::Key_B, Qt::ControlModifier, "<b>|</b>"},
        {Qt::Key_I, Qt::ControlModifier, "<i>|</i>"},
        {Qt::Key_1, Qt::AltModifier, "<h1>|</h1>"},
        {Qt::Key_6, Qt::AltModifier, "<h6>|</h6>"},
        {Qt::Key_Space, Qt::ControlModifier, "&nbsp;|"},
        {Qt::Key_N, Qt::ControlModifier, "<br>\n|"},
        {Qt::Key_L, Qt::ControlModifier, "<li>|</li>"},
        {Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier, "<hr>\n|"},
    };
    for (const TKey& k : keys) {
        SCOPED_TRACE(k.Result);
        // An empty buffer before each key makes the result just that key's markup, with no
        // indentation.
        editor->Buffer().LoadText(QString());
        QTest::keyClick(editor, k.Key, k.Mods);
        QString text = editor->Buffer().Text();
        QStringList lines = text.split(u'\n');
        const TBufferCoord c = editor->Buffer().CaretXY();
        // Marks the caret as Split does, so the row's text compares directly.
        lines[c.Line - 1].insert(c.Char - 1, u'|');
        EXPECT_EQ(lines.join(u'\n'), QString::fromUtf8(k.Result));
    }
    // Plain typing still reaches the editor.
    editor->Buffer().LoadText(QString());
    // Keys the actions do not own must still type text.
    QTest::keyClicks(editor, QStringLiteral("ab"));
    EXPECT_EQ(editor->Buffer().Text(), QStringLiteral("ab"));
    FContext = nullptr;
}

// Every action of a menu, its submenus included.
QSet<QString> ActionsIn(const QMenu* menu) {
    // Collects object names recursively through submenus and leaves separators out.
    QSet<QString> names;
    for (QAction* a : menu->actions()) {
        if (a->menu())
            names += ActionsIn(a->menu());
        else if (!a->isSeparator())
            names.insert(a->objectName());
    }
    return names;
}

TEST_F(Catalogue, CodesMenusHoldTheCommandsOfTheirCategories) {
    // Style, form and script commands live on their pages (and in "&Insert").
    const QSet<QString> inCodes = {"Global", "Fonts",     "Wrapping",   "Lists", "Tables",
                                   "Frames", "Alignment", "Dimensions", "Colors"};
    QSet<QString> expected;
    for (const TExpectedAction& e : Expected)
        if (inCodes.contains(QLatin1String(e.Category))) expected.insert(QLatin1String(e.Name));
    QWidget owner;
    for (QMenu* menu :
         {FActions->CreateCodesMenu(&owner), FActions->CreateInsertCodeMenu(&owner)}) {
        SCOPED_TRACE(menu->title().toStdString());
        EXPECT_EQ(ActionsIn(menu), expected);
        QStringList titles;
        QMenu* tables = nullptr;
        for (QAction* a : menu->actions()) {
            if (!a->menu()) continue;
            // Only submenu titles are collected; plain entries in the top level are skipped.
            titles << a->text();
            if (a->text() == QStringLiteral("&Tables")) tables = a->menu();
        }
        EXPECT_EQ(titles,
                  (QStringList{"&Global", "&Font", "&Lists", "&Tables", "&Frames", "Ali&gnment"}));
        ASSERT_NE(tables, nullptr);
        QMenu* join = nullptr;
        for (QAction* a : tables->actions())
            if (a->menu() && a->text() == QStringLiteral("&Join")) join = a->menu();
        ASSERT_NE(join, nullptr);
        // Inside Tables a "&Join" submenu must hold exactly the row and column span commands.
        EXPECT_EQ(ActionsIn(join), (QSet<QString>{"ActionRowspan", "ActionColSpan"}));
    }
    // Fresh menus are built just to read their titles; the owner widget parents them.
    EXPECT_EQ(FActions->CreateCodesMenu(&owner)->title(), QStringLiteral("&Codes"));
    EXPECT_EQ(FActions->CreateInsertCodeMenu(&owner)->title(), QStringLiteral("Insert &code"));
}

TEST_F(Catalogue, InsertMenuHoldsCodesDatesTheScriptArgumentAndReferences) {
    QMenu insert;
    FActions->FillInsertMenu(&insert);
    // Six entries in fixed order: the codes menu, the date submenu, the script argument, a
    // separator and the two code commands.
    ASSERT_EQ(insert.actions().size(), 6);
    EXPECT_EQ(insert.actions()[0]->text(), QStringLiteral("&Codes"));
    QMenu* date = insert.actions()[1]->menu();
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->title(), QStringLiteral("&Date"));
    QStringList dates;
    for (QAction* a : date->actions())
        dates << a->objectName();
    // The date submenu lists the full date, the month and the year, in that order.
    EXPECT_EQ(dates, (QStringList{"ActionDate", "ActionMonth", "ActionYear"}));
    EXPECT_EQ(insert.actions()[2]->objectName(), QStringLiteral("ActionJsText"));
    EXPECT_TRUE(insert.actions()[3]->isSeparator());
    EXPECT_EQ(insert.actions()[4]->objectName(), QStringLiteral("ActionHtmlCode"));
    EXPECT_EQ(insert.actions()[5]->objectName(), QStringLiteral("ActionMailtoCode"));
}

TEST_F(Catalogue, ContextMenuEnablesTheTagCommandsByTheTagUnderTheMouse) {
    struct TCase {
        TTagType Tag;
        bool EditTag, ImageMap;
    } cases[] = {{ttNone, false, false}, {ttHRef, true, false}, {ttImg, true, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Tag);
        QMenu menu;
        FActions->FillContextMenu(&menu, c.Tag);
        QStringList names;
        for (QAction* a : menu.actions())
            names << a->objectName();
        // The entries stay the same for every tag; only their enabled state changes.
        EXPECT_EQ(names,
                  (QStringList{"pmiEditTag", "pmiImageMap", "ActionWordToIso", "ActionDecode"}));
        EXPECT_EQ(menu.actions()[0]->isEnabled(), c.EditTag);
        EXPECT_EQ(menu.actions()[1]->isEnabled(), c.ImageMap);
        // Disabling the menu entry leaves the action itself enabled, so its shortcut still works.
        EXPECT_TRUE(FActions->Action(QStringLiteral("ActionEditTag"))->isEnabled())
            << "the action keeps its key";
    }
}

// A tool page as a list of entries: an action's name, "-" for a separator, a
// drop-down button as its tool tip followed by ":" and its menu's entries,
// a submenu as its caption followed by ">" and its entries.
QStringList Describe(const QMenu* menu, const QString& prefix) {
    // Each entry carries the path of menu captions above it: "Table properties:&Hor.
    // alignment>ActionAlignLeft" is an action two levels down below a drop-down button.
    QStringList out;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            out << prefix + u'-';
        else if (a->menu())
            out << Describe(a->menu(), prefix + a->text() + u'>');
        else
            out << prefix + a->objectName();
    }
    return out;
}

QStringList Describe(QToolBar* bar) {
    // Actions named "Action..." are listed by name first; otherwise a drop-down button is expanded
    // by its tool tip, and any other widget is listed by its object name, as the check box
    // "cbDynamicToolbars" is.
    QStringList out;
    for (QAction* a : bar->actions()) {
        if (a->isSeparator()) {
            out << QStringLiteral("-");
            continue;
        }
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
        if (!a->objectName().isEmpty() && a->objectName().startsWith(u"Action")) {
            out << a->objectName();
        } else if (button && button->menu()) {
            out << Describe(button->menu(), button->toolTip() + u':');
        } else if (QWidget* w = bar->widgetForAction(a)) {
            out << w->objectName();
        }
    }
    return out;
}

TEST_F(Catalogue, ToolPagesHoldTheirCommandsInOrder) {
    std::unique_ptr<TToolPages> pages(FActions->CreateToolPages(nullptr));
    QStringList tabs;
    // The tabs are compared by their texts in order.
    for (int i = 0; i < pages->count(); ++i)
        tabs << pages->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"Global", "Fonts", "Lists", "Tables", "Frames", "Forms",
                                 "Attributes", "Styles", "Other"}));
    const QString props = QStringLiteral("Table properties:");
    // The table page lists its commands, then every table attribute under the "Table properties:"
    // drop-down, grouped by submenu.
    EXPECT_EQ(Describe(pages->Page(QStringLiteral("Tables"))),
              (QStringList{"ActionNewTable",
                           "ActionTable",
                           "ActionTabRow",
                           "ActionTabTitle",
                           "ActionTabData",
                           "ActionColgroup",
                           "ActionColWidth",
                           props + "&Hor. alignment>ActionAlignLeft",
                           props + "&Hor. alignment>ActionAlignCenter",
                           props + "&Hor. alignment>ActionAlignRight",
                           props + "&Hor. alignment>ActionAlignJust",
                           props + "&Hor. alignment>ActionAlignChar",
                           props + "&Vert. alignment>ActionAlignTop",
                           props + "&Vert. alignment>ActionAlignMiddle",
                           props + "&Vert. alignment>ActionAlignBottom",
                           props + "&Vert. alignment>ActionAlignBase",
                           props + "&Size>ActionWidth",
                           props + "&Size>ActionHeight",
                           props + "&Join>ActionRowspan",
                           props + "&Join>ActionColSpan",
                           props + "&Distances>ActionCellspacing",
                           props + "&Distances>ActionCellpadding",
                           props + "ActionBorder",
                           props + "ActionBgColor"}));
    const QString attrs = QStringLiteral("Frame attributes:");
    // "pmiFixedSize" is an entry of its own in the frame attributes menu, described by its object
    // name.
    EXPECT_EQ(Describe(pages->Page(QStringLiteral("Frames"))),
              (QStringList{"ActionFrameCols", "ActionFrameRows", "ActionFrameRef", "ActionIFrames",
                           attrs + "ActionFScroll", attrs + "ActionWidth", attrs + "ActionHeight",
                           attrs + "ActionFMWidth", attrs + "ActionFMHeight",
                           attrs + "pmiFixedSize", attrs + "ActionFBorder"}));
    // "Attributs:" is compared as written, since it is the drop-down's tool tip.
    EXPECT_EQ(Describe(pages->Page(QStringLiteral("Forms"))),
              (QStringList{"ActionForm", "ActionInputText", "ActionInputPwd", "ActionTextArea",
                           "Insert list box:ActionSelect", "Insert list box:ActionSelectGroup",
                           "Insert list box:ActionSelectOpt", "ActionInputRadio",
                           "ActionInputCheck", "ActionInputButton", "Attributs:ActionFormSize",
                           "Attributs:ActionFormMax", "Attributs:ActionFormValue"}));
    QStringList styles;
    for (const char* n : {"ActionStylesInclude", "ActionStylesHtml", "-", "ActionStyles"})
        styles << QStringLiteral("CSS basics:") + QLatin1String(n);
    for (const char* n :
         {"ActionFont", "ActionFontFam", "ActionFontDeco", "ActionFontCol", "ActionFontWeight",
          "ActionFontSize", "ActionFontStretch", "ActionFontShad", "ActionFontStyle",
          "ActionFontTrans", "ActionFontVar", "ActionFontWSpace", "ActionFontLSpace"})
        styles << QStringLiteral("Font formatting:") + QLatin1String(n);
    for (const char* n : {"ActionTextIndent", "ActionHorAlign", "ActionWhiteSpace",
                          "ActionVertAlign", "ActionLineHeight"})
        styles << QStringLiteral("Section formatting:") + QLatin1String(n);
    // Margin and padding each give one entry per side and a last one for all sides:
    // "Distances:&Outside>ActionMarginLeft" through "Distances:&Outside>ActionMargin".
    for (const char* kind : {"Margin", "Padding"})
        for (const char* side : {"Left", "Right", "Top", "Bottom", ""})
            styles << QStringLiteral("Distances:%1>Action%2%3")
                          .arg(QLatin1String(qstrcmp(kind, "Margin") == 0 ? "&Outside" : "&Inside"),
                               QLatin1String(kind), QLatin1String(side));
    // Width, style and colour submenus list the sides in the same order; the empty side names the
    // all-sides command, as "Frames:&Width>ActionBorderWidth".
    for (const char* kind : {"Width", "Style", "Color"})
        for (const char* side : {"Left", "Right", "Top", "Bottom", ""})
            styles << QStringLiteral("Frames:&%1>ActionBorder%2%1")
                          .arg(QLatin1String(kind), QLatin1String(side));
    // The "&All" submenu holds the shorthand border commands, ending with ActionBorderAll.
    for (const char* side : {"Left", "Right", "Top", "Bottom", ""})
        styles << QStringLiteral("Frames:&All>ActionBorderAll") + QLatin1String(side);
    for (const char* n : {"ActionListPos", "ActionListType", "ActionListImage", "ActionListAll"})
        styles << QStringLiteral("Lists:") + QLatin1String(n);
    for (const char* n :
         {"ActionStyleBgCol", "ActionStyleBgTransp", "ActionStyleBgImg", "ActionStyleBgPos",
          "ActionStyleBgRpt", "ActionStyleBgAtt", "ActionStyleBg"})
        styles << QStringLiteral("Backgrounds:") + QLatin1String(n);
    EXPECT_EQ(Describe(pages->Page(QStringLiteral("Styles"))), styles);
    // The page ends with a separator and the check box for dynamic toolbars.
    EXPECT_EQ(
        Describe(pages->Page(QStringLiteral("Other"))),
        (QStringList{
            "JavaScript implementation:ActionJSInclude", "JavaScript implementation:ActionJSBody",
            "JavaScript implementation:ActionJSLink", "JavaScript implementation:-",
            "JavaScript implementation:ActionJsText", "JavaScript implementation:ActionJsDecode",
            "Insert hash value of file:ActionHashMD5", "Insert hash value of file:ActionHashSHA1",
            "Insert hash value of file:ActionHashSHA256", "ActionFileSize", "ActionDate",
            "ActionColor", "-", "cbDynamicToolbars"}));
}

TEST_F(Catalogue, EveryActionIsReachableFromAPageOrTheInsertMenu) {
    std::unique_ptr<TToolPages> pages(FActions->CreateToolPages(nullptr));
    QMenu insert;
    FActions->FillInsertMenu(&insert);
    // The insert menu counts as reachable, which covers commands kept off the pages.
    QSet<QString> reached = ActionsIn(&insert);
    for (int i = 0; i < pages->count(); ++i) {
        auto* bar = qobject_cast<QToolBar*>(pages->widget(i));
        ASSERT_NE(bar, nullptr);
        for (QAction* a : bar->actions()) {
            // Actions placed on a page directly count by name; those behind a drop-down button
            // count through its menu.
            if (a->objectName().startsWith(u"Action")) reached.insert(a->objectName());
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
                if (button->menu()) reached += ActionsIn(button->menu());
        }
    }
    QSet<QString> all;
    for (const TExpectedAction& e : Expected)
        all.insert(QLatin1String(e.Name));
    // Every row of Expected must be reached; the commands on existing markup are not required
    // here.
    EXPECT_EQ(all - reached, QSet<QString>{});
}

TEST_F(Catalogue, SelectionButtonAndFixedSizeEntryRunTheirCommands) {
    std::unique_ptr<TToolPages> pages(FActions->CreateToolPages(nullptr));
    QToolBar* forms = pages->Page(QStringLiteral("Forms"));
    auto* selection = forms->findChild<QToolButton*>(QStringLiteral("btnSelection"));
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->text(), QStringLiteral("&Selection field"));
    EXPECT_EQ(selection->popupMode(), QToolButton::MenuButtonPopup);
    auto* fixedSize = pages->findChild<QAction*>(QStringLiteral("pmiFixedSize"));
    ASSERT_NE(fixedSize, nullptr);
    EXPECT_EQ(fixedSize->text(), QStringLiteral("&Fixed size"));

    TTestBuffer buffer(TBufferKind::Memory, QString());
    TPlainAuthoringContext context(*buffer, FPrompts, FColors, ftHtml);
    FContext = &context;
    // The button's own command asks once, for the list's name.
    FPrompts.ExpectTexts(QStringLiteral("s"));
    // Clicking the button runs its default command, ActionSelect, and not an entry of its menu.
    selection->click(); // the button itself, not its arrow
    // The fixed-size entry writes its attribute at the caret, which the select command left inside
    // the new list.
    fixedSize->trigger();
    FContext = nullptr;
    EXPECT_EQ(buffer->Text(),
              QStringLiteral("<select name=\"s\" size=\"3\">\n   noresize\n</select>"));
    // One prompt in all: the fixed-size entry asks nothing.
    ASSERT_EQ(FPrompts.Calls().size(), 1u);
    EXPECT_EQ(FPrompts.Calls()[0].Title, QStringLiteral("Selection list"));

    // Both follow their command when it is disabled.
    FActions->SetEnabled(false);
    EXPECT_FALSE(selection->isEnabled());
    EXPECT_FALSE(fixedSize->isEnabled());
}

TEST_F(Catalogue, DynamicToolbarsSelectThePageUnderTheMouse) {
    std::unique_ptr<TToolPages> pages(FActions->CreateToolPages(nullptr));
    pages->resize(700, 80);
    pages->show();
    QApplication::processEvents();
    QTabBar* tabs = pages->tabBar();
    // Sends a mouse move to the centre of a tab, as hovering over it would.
    auto hover = [&](int index) {
        QMouseEvent move(QEvent::MouseMove, tabs->tabRect(index).center(),
                         tabs->mapToGlobal(tabs->tabRect(index).center()), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tabs, &move);
    };
    pages->setCurrentIndex(0);
    hover(2);
    // With dynamic toolbars off, hovering leaves the current page as it is.
    EXPECT_EQ(pages->currentIndex(), 0) << "off: hovering changes nothing";

    bool stored = false;
    QObject::connect(pages.get(), &TToolPages::DynamicToolbarsChanged,
                     [&stored](bool on) { stored = on; });
    // Clicking the check box turns dynamic toolbars on and reports the change through the signal.
    pages->DynamicCheckBox()->click(); // the check box on page "Other"
    EXPECT_TRUE(stored);
    EXPECT_TRUE(pages->DynamicToolbars());
    hover(2);
    // Now hovering over a tab makes its page current.
    EXPECT_EQ(pages->currentIndex(), 2);
    EXPECT_EQ(pages->tabText(2), QStringLiteral("Lists"));

    // The setting from the main window shows in the check box.
    pages->SetDynamicToolbars(false);
    EXPECT_FALSE(pages->DynamicCheckBox()->isChecked());
    hover(1);
    EXPECT_EQ(pages->currentIndex(), 2);
    // The check box sits on the "Other" page.
    EXPECT_TRUE(pages->Page(QStringLiteral("Other"))->isAncestorOf(pages->DynamicCheckBox()));
}

} // namespace
