// Table, frame and form commands of the catalogue.
#include "authoring/HtStringsRows.h"

#include "foundation/Gettext.h"

namespace CommandRows {

namespace {
// Group captions shared by every row of the function that uses them. N_ only marks them for
// translation, so each row keeps the untranslated text.
const char* const Tables = N_("Tables");
const char* const Frames = N_("Frames");
const char* const Forms = N_("Forms");
// Names for WrapRow's boolean argument, so the calls read as words. Rows and cells pass Inline
// (true), while column group and table pass Block (false).
constexpr bool Inline = true;
constexpr bool Block = false;
} // namespace

// Builds the table commands. In each row's first initializer come an identifier, a caption with an
// '&' marker, a hint, a number and the group caption; here the numbers run from 4901 to 4912 in
// the order listed.
std::vector<TAuthoringCommand> TableRows() {
    // The NumberRow entries give the attribute as a printf-style fragment with a leading space,
    // such as " border=\"%s\"". Only the column width gives a whole tag. The column width, cell
    // spacing and cell padding pass atSize, for which THtmlNumDialog shows its unit list; the rest
    // pass atNumber. The WrapRow entries give an opening and closing tag pair. Only the data cell
    // row carries a sixth initializer field.
    return {
        TwoNumbersRow({"ActionNewTable", N_("&Template"), N_("Table template"), 4901, Tables},
                      ikTableSkeleton, "", N_("Table"), N_("Number of rows:"), 2,
                      N_("Number of columns:"), 2),
        WrapRow({"ActionTabRow", N_("&Row"), N_("Table row"), 4902, Tables}, Inline, "<tr>",
                "</tr>"),
        WrapRow({"ActionTabTitle", N_("&Title"), N_("Table header cell"), 4903, Tables}, Inline,
                "<th>", "</th>"),
        WrapRow({"ActionTabData", N_("&Data"), N_("Table data cell"), 4904, Tables, {'F', S | C}},
                Inline, "<td>", "</td>"),
        WrapRow({"ActionColgroup", N_("Column definition"), N_("Column group"), 4905, Tables},
                Block, "<colgroup>", "</colgroup>"),
        NumberRow({"ActionColWidth", N_("Column width"), N_("Column width"), 4906, Tables},
                  "<col width=\"%s\">", N_("Row width"), atSize, "20%"),
        NumberRow(
            {"ActionBorder", N_("&Margin width"), N_("Width of the table borders"), 4907, Tables},
            " border=\"%s\"", N_("Width of border lines"), atNumber, "1"),
        NumberRow({"ActionRowspan", N_("&Rows"), N_("Join rows"), 4908, Tables}, " rowspan=\"%s\"",
                  N_("Number of rows:"), atNumber, "2"),
        NumberRow({"ActionColSpan", N_("&Columns"), N_("Join columns"), 4909, Tables},
                  " colspan=\"%s\"", N_("Number of columns:"), atNumber, "2"),
        NumberRow({"ActionCellspacing", N_("&outside"), N_("Spacing between cells"), 4910, Tables},
                  " cellspacing=\"%s\"", N_("Cell spacing (outside)"), atSize, "2"),
        NumberRow({"ActionCellpadding", N_("&inside"), N_("Spacing inside cells"), 4911, Tables},
                  " cellpadding=\"%s\"", N_("Cell pading (inside)"), atSize, "2"),
        WrapRow({"ActionTable", N_("&Structure"), N_("Table"), 4912, Tables}, Block, "<table>",
                "</table>"),
    };
}

// Builds the frame commands, numbered 4601 to 4609 in the order listed.
std::vector<TAuthoringCommand> FrameRows() {
    // Both framesets start from the default "100,*" and pass the closing "</frameset>" separately
    // from the opening tag. The frame contents format has two %s, one for the source and one for
    // the name, and it adds the "Name:" prompt. The embedded frame has one %s and no extra prompt.
    // The no-resize row is a fixed fragment without a placeholder.
    return {
        SkeletonRow(
            {"ActionFrameCols", N_("&Vertical frameset"), N_("Vertical frameset"), 4601, Frames},
            "<frameset cols=\"%s\">", "</frameset>", N_("Vertical frame"), N_("Width:"), "100,*"),
        SkeletonRow({"ActionFrameRows", N_("&Horizontal frameset"), N_("Horizontal frameset"), 4602,
                     Frames},
                    "<frameset rows=\"%s\">", "</frameset>", N_("Horizontal frame"), N_("Height:"),
                    "100,*"),
        LinkRow({"ActionFrameRef", N_("&Frame contents"), N_("Frame contents"), 4603, Frames},
                ikLinkText, "<frame src=\"%s\" name=\"%s\">", "", N_("Frame contents"), lfHtml,
                N_("Name:")),
        ListRow({"ActionFScroll", N_("&Scrollbars"), N_("Scroll bars of a frame"), 4604, Frames},
                ikChoiceText, " scrolling=\"%s\"", N_("Scroll bars"), "yes,no"),
        TextRow({"ActionFNoResize", N_("&fix size"), N_("Frame of fixed size"), 4605, Frames},
                " noresize"),
        NumberRow(
            {"ActionFMWidth", N_("Hor. &distance"), N_("Horizontal frame spacing"), 4606, Frames},
            " marginwidth=\"%s\"", N_("Hor. frame spacing:"), atNumber, "5"),
        NumberRow(
            {"ActionFMHeight", N_("&Vert. distance"), N_("Vertical frame spacing"), 4607, Frames},
            " marginheight=\"%s\"", N_("Vert. frame spacing:"), atNumber, "5"),
        NumberRow(
            {"ActionFBorder", N_("&Frame borders"), N_("Width of the frame borders"), 4608, Frames},
            " border=\"%s\"", N_("Frame border width:"), atNumber, "2"),
        LinkRow({"ActionIFrames", N_("&Embedded frame"), N_("Embedded frame"), 4609, Frames},
                ikLinkBlock, "<iframe src=\"%s\">", "</iframe>", N_("Frame contents"), lfHtml),
    };
}

// Builds the form commands, numbered 4301 to 4313 in the order listed.
std::vector<TAuthoringCommand> FormRows() {
    // The ikTwoTexts rows (radio button, checkbox, button) pair a format with two %s with two
    // prompts: group or name first, then value. The text and password fields use ikAskTextBreak
    // with one prompt. The form, selection list and group rows start from an empty default. Only
    // the text area uses %d placeholders, with defaults of 2 and 20. The list item's -9 equals
    // minus the nine characters of "</option>".
    return {
        SkeletonRow({"ActionForm", N_("&Form"), N_("Form"), 4301, Forms}, "<form action=\"%s\">",
                    "</form>", N_("Form"), N_("Action:"), ""),
        AskRow({"ActionInputText", N_("Text &field"), N_("Text input field"), 4302, Forms},
               ikAskTextBreak, "<input type=\"text\" name=\"%s\">", N_("Text input"),
               N_("Variable:")),
        SkeletonRow({"ActionSelect", N_("&Selection list"), N_("Selection list"), 4303, Forms},
                    "<select name=\"%s\" size=\"3\">", "</select>", N_("Selection list"),
                    N_("Name:"), ""),
        AskRow({"ActionInputRadio", N_("&Radio buttons"), N_("Radio button"), 4304, Forms},
               ikTwoTexts, "<input type=\"radio\" name=\"%s\" value=\"%s\">", N_("Radio button"),
               N_("Group:"), N_("Value:")),
        AskRow({"ActionInputCheck", N_("&Checkbox"), N_("Checkbox"), 4305, Forms}, ikTwoTexts,
               "<input type=\"checkbox\" name=\"%s\" value=\"%s\">", N_("Checkbox"), N_("Group:"),
               N_("Value:")),
        AskRow({"ActionInputButton", N_("&Button"), N_("Button"), 4306, Forms}, ikTwoTexts,
               "<input type=\"button\" name=\"%s\" value=\"%s\">", N_("Button"), N_("Name:"),
               N_("Value:")),
        // The caret stays before the closing tag, ready for the item's text.
        AskRow({"ActionSelectOpt", N_("&List item"), N_("Item of a selection list"), 4307, Forms},
               ikAskText, "<option label=\"%s\"></option>", N_("List item"), N_("Value:"), "", -9),
        SkeletonRow(
            {"ActionSelectGroup", N_("&Group"), N_("Group in a selection list"), 4308, Forms},
            "<optgroup label=\"%s\">", "</optgroup>", N_("Sub group"), N_("Description:"), ""),
        NumberRow({"ActionFormSize", N_("&Length of text field"), N_("Length of a text field"),
                   4309, Forms},
                  " size=\"%s\"", N_("Size of text area:"), atNumber, "20"),
        NumberRow({"ActionFormMax", N_("&Max. text length"), N_("Maximum length of a text input"),
                   4310, Forms},
                  " maxlength=\"%s\"", N_("Max. length of text input:"), atNumber, "20"),
        AskRow(
            {"ActionFormValue", N_("&Default value"), N_("Default value of a field"), 4311, Forms},
            ikPromptText, " value=\"%s\"", N_("Text input"), N_("Default value:")),
        AskRow({"ActionInputPwd", N_("&Password input"), N_("Password input field"), 4312, Forms},
               ikAskTextBreak, "<input type=\"password\" name=\"%s\">", N_("Text input"),
               N_("Variable:")),
        TwoNumbersRow({"ActionTextArea", N_("Input &area"), N_("Text area"), 4313, Forms},
                      ikTextArea,
                      "<textarea name=\"user_eingabe\" rows=\"%d\" cols=\"%d\"></textarea>",
                      N_("Text area"), N_("Lines:"), 2, N_("Rows:"), 20),
    };
}

} // namespace CommandRows
