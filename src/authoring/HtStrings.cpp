/*
 * Builds the one table of authoring commands. Each row holds a name, a handler, a caption, a hint,
 * a numeric tag, a category, a shortcut and what the command inserts. Each row builder fills a
 * TAuthoringCommand for one insertion kind and sets the slots that kind does not use to empty
 * values. BuildTable joins the CommandRows parts and the rows written here in the order of the
 * action list, and AuthoringCommands builds the table once, on first use. The name lookup, handler
 * naming, prompt text and file filters all read this table or its rows.
 */
#include "authoring/HtStrings.h"

#include "authoring/HtStringsRows.h"
#include "foundation/Gettext.h"

#include <cstring>

namespace {

// These are modifier bits that are combined with "|"; for example, S | C is 5, meaning Shift+Ctrl.
constexpr uint16_t S = 1; // Shift
constexpr uint16_t A = 2; // Alt
constexpr uint16_t C = 4; // Ctrl
// Letter and digit keys are written as their capital characters, such as 'P' or '1'; space uses
// this code.
constexpr uint16_t VkSpace = 0x20;

// Colours are packed integers: Red is 255 and Blue is 16711680 (0xFF0000), so red is in the low
// byte and blue in the third. White has all three bytes set.
constexpr TColorInt White = 16777215;
constexpr TColorInt Black = 0;
constexpr TColorInt Blue = 16711680;
constexpr TColorInt Magenta = 16711935;
constexpr TColorInt Red = 255;

// A key with its modifier bits; the default of both 0 means the command has no shortcut.
struct TKey {
    uint16_t Key = 0;
    uint16_t Shift = 0;
};

// Row builders: one per way of inserting, so every row reads as
// name, handler, caption, hint, tag, category, then what it inserts.
TAuthoringCommand Wrap(const char* name, const char* handler, const char* caption, const char* hint,
                       uint16_t tag, const char* category, bool inlineMode, const char* open,
                       const char* close, TKey key = {}) {
    // The braces fill the fields in declaration order. inlineMode chooses ikWrapInline or
    // ikWrapBlock, and open and close take the text slots. The caret shift, prompt, attribute
    // type, default value and colour get 0, "", atNumber, "" and 0.
    return {name,    handler,   caption,
            hint,    tag,       category,
            key.Key, key.Shift, inlineMode ? ikWrapInline : ikWrapBlock,
            open,    close,     0,
            "",      atNumber,  "",
            0};
}

// A Text row inserts one string. The only caret shift used in this file is -1, for
// ActionAlignChar, whose text ends in an empty quoted value.
TAuthoringCommand Text(const char* name, const char* handler, const char* caption, const char* hint,
                       uint16_t tag, const char* category, const char* text, int caretShift = 0,
                       TKey key = {}) {
    return {name,   handler, caption, hint,       tag, category, key.Key, key.Shift,
            ikText, text,    "",      caretShift, "",  atNumber, "",      0};
}

// Like Text, but of kind ikTextBreak and always with a caret shift of 0.
TAuthoringCommand TextBreak(const char* name, const char* handler, const char* caption,
                            const char* hint, uint16_t tag, const char* category, const char* text,
                            TKey key = {}) {
    return {name,        handler, caption, hint, tag, category, key.Key, key.Shift,
            ikTextBreak, text,    "",      0,    "",  atNumber, "",      0};
}

// The format takes the place of the opening text, and its %s is where the value goes. The prompt,
// attribute type and default value fill their own slots. Number rows get key 0, so they never have
// a shortcut.
TAuthoringCommand Number(const char* name, const char* handler, const char* caption,
                         const char* hint, uint16_t tag, const char* category, const char* format,
                         const char* prompt, TAttrType type, const char* defaultValue) {
    return {name,   handler, caption, hint,   tag,  category,     0, 0, ikNumber,
            format, "",      0,       prompt, type, defaultValue, 0};
}

// The title goes into the prompt slot and the default colour into the last field. Color rows never
// have a shortcut.
TAuthoringCommand Color(const char* name, const char* handler, const char* caption,
                        const char* hint, uint16_t tag, const char* category, const char* format,
                        const char* title, TColorInt defaultColor) {
    return {name,        handler, caption, hint, tag,   category, 0,  0,
            ikBodyColor, format,  "",      0,    title, atNumber, "", defaultColor};
}

// The caller gives the kind, and open and close carry any extra text, such as "a {}" for the link,
// anchor and goto rows.
TAuthoringCommand Special(const char* name, const char* handler, const char* caption,
                          const char* hint, uint16_t tag, const char* category, TInsertKind kind,
                          const char* open = "", const char* close = "", TKey key = {}) {
    return {name, handler, caption, hint, tag, category, key.Key, key.Shift,
            kind, open,    close,   0,    "",  atNumber, "",      0};
}

// N_ only marks these names for translation. The table keeps the untranslated strings, and the
// translation happens where they are shown.
const char* const Global = N_("Global");
const char* const Fonts = N_("Fonts");
const char* const Wrapping = N_("Wrapping");
const char* const Lists = N_("Lists");
const char* const Alignment = N_("Alignment");
const char* const Dimensions = N_("Dimensions");
const char* const Colors = N_("Colors");

// These names make the inline or block argument of each Wrap row readable.
constexpr bool Inline = true;
constexpr bool Block = false;

// The parts in the order of the document window's action list, which is
// also the order of the keyboard layout's categories.
std::vector<TAuthoringCommand> BuildTable() {
    // The edit rows come first, ahead of Global.
    std::vector<TAuthoringCommand> table = CommandRows::EditRows();
    table.insert(
        table.end(),
        {
            // Global
            Wrap("ActionHead", "ActionHeadExecute", N_("Html &head"), N_("Document head"), 4401,
                 Global, Block, "<head>", "</head>"),
            Wrap("ActionTitle", "ActionTitleExecute", N_("&Title"), N_("Document title"), 4402,
                 Global, Inline, "<title>", "</title>"),
            // Its Ctrl+L would go to the list item anyway.
            Special("ActionLink", "ActionLinkExecute", N_("&Link"), N_("Insert link"), 4403, Global,
                    ikLink, "a {}"),
            Wrap("ActionSection", "ActionSectionExecute", N_("&Paragraph"), N_("Paragraph"), 4404,
                 Global, Inline, "<p>", "</p>", {'P', C}),
            Special("ActionMailto", "ActionMailtoExecute", N_("&uncoded mail address"),
                    N_("Insert mail address"), 4405, Global, ikMailto),
            Special("ActionImage", "ActionImageExecute", N_("Insert &image"), N_("Insert image"),
                    4406, Global, ikImage, "img {}", "", {'I', C | A}),
            Special("ActionTarget", "ActionTargetExecute", N_("&Anchor"), N_("Insert anchor"), 4407,
                    Global, ikTarget, "a {}", "", {'T', S | C}),
            Special("ActionGoto", "ActionGotoExecute", N_("&Goto"), N_("Link to local anchor"),
                    4408, Global, ikGoto, "a {}", "", {'G', S | C}),
            TextBreak("ActionHorLine", "ActionHorLineExecute", N_("Hor. &line"),
                      N_("Horizontal line"), 4409, Global, "<hr>", {'H', S | C}),
            Text("ActionFixSpace", "ActionFixSpaceExecute", N_("Fix &space"), N_("Fixed space"),
                 4410, Global, "&nbsp;", 0, {VkSpace, C}),
            Special("ActionComment", "ActionCommentExecute", N_("&Comment"), N_("Comment"), 4411,
                    Global, ikComment, "", "", {'K', S | C}),
            Wrap("ActionDiv", "ActionDivExecute", N_("Text&region"), N_("Text region"), 4412,
                 Global, Block, "<div>", "</div>"),
            Wrap("ActionBody", "ActionBodyExecute", N_("&Body"), N_("Document body"), 4414, Global,
                 Block, "<body>", "</body>"),
            Wrap("ActionQuote", "ActionQuoteExecute", N_("&Citation"), N_("Citation"), 4417, Global,
                 Block, "<blockquote>", "</blockquote>"),
            Wrap("ActionSpan", "ActionSpanExecute", N_("&Inline container"), N_("Inline container"),
                 4418, Global, Inline, "<span>", "</span>"),
        });
    // Each part is taken by value and copied to the end, so the order of the append calls is the
    // order of the table.
    auto append = [&table](std::vector<TAuthoringCommand> rows) {
        table.insert(table.end(), rows.begin(), rows.end());
    };
    // The markup and style parts sit between Global and Fonts. Moving a part changes the order of
    // the keyboard layout's categories.
    append(CommandRows::MarkupGlobalRows());
    append(CommandRows::StyleRows());
    // Fonts uses tags 4701 to 4722, with Alt+1 to Alt+6 for the headings and a black default for
    // the font colour. Wrapping uses 4951 to 4954, and Lists uses 4501 to 4516. The list start
    // value is a Number row that defaults to "1".
    append({
        // Fonts
        Wrap("ActionHd1", "ActionHd1Execute", N_("Size &1"), N_("Header size 1"), 4701, Fonts,
             Inline, "<h1>", "</h1>", {'1', A}),
        Wrap("ActionHd2", "ActionHd2Execute", N_("Size &2"), N_("Header size 2"), 4702, Fonts,
             Inline, "<h2>", "</h2>", {'2', A}),
        Wrap("ActionHd3", "ActionHd3Execute", N_("Size &3"), N_("Header size 3"), 4703, Fonts,
             Inline, "<h3>", "</h3>", {'3', A}),
        Wrap("ActionHd4", "ActionHd4Execute", N_("Size &4"), N_("Header size 4"), 4704, Fonts,
             Inline, "<h4>", "</h4>", {'4', A}),
        Wrap("ActionHd5", "ActionHd5Execute", N_("Size &5"), N_("Header size 5"), 4705, Fonts,
             Inline, "<h5>", "</h5>", {'5', A}),
        Wrap("ActionHd6", "ActionHd6Execute", N_("Size &6"), N_("Header size 6"), 4706, Fonts,
             Inline, "<h6>", "</h6>", {'6', A}),
        Wrap("ActionTextAlignLeft", "ActionTextAlignLeftExecute", N_("Align &left"),
             N_("Align text left"), 4707, Fonts, Block, "<div align=\"left\">", "</div>"),
        Wrap("ActionTextAlignCenter", "ActionTextAlignCenterExecute", N_("&Centered"),
             N_("Center text"), 4708, Fonts, Block, "<div align=\"center\">", "</div>"),
        Wrap("ActionTextAlignRight", "ActionTextAlignRightExecute", N_("Align &right"),
             N_("Align text right"), 4709, Fonts, Block, "<div align=\"right\">", "</div>"),
        Wrap("ActionBig", "ActionBigExecute", N_("&Big"), N_("Big font"), 4710, Fonts, Inline,
             "<big>", "</big>"),
        Wrap("ActionSmall", "ActionSmallExecute", N_("&Small"), N_("Small font"), 4711, Fonts,
             Inline, "<small>", "</small>"),
        Wrap("ActionBold", "ActionBoldExecute", N_("B&old"), N_("Bold"), 4712, Fonts, Inline, "<b>",
             "</b>", {'B', C}),
        Wrap("ActionItalic", "ActionItalicExecute", N_("&Italic"), N_("Italic"), 4713, Fonts,
             Inline, "<i>", "</i>", {'I', C}),
        Wrap("ActionULine", "ActionULineExecute", N_("&Underlined"), N_("Underlined"), 4714, Fonts,
             Inline, "<u>", "</u>", {'U', C}),
        Wrap("ActionPre", "ActionPreExecute", N_("&Preformatted"), N_("Preformatted text"), 4715,
             Fonts, Block, "<pre>", "</pre>", {'P', S | C}),
        Wrap("ActionTeletype", "ActionTeletypeExecute", N_("&Typewriter"), N_("Typewriter font"),
             4716, Fonts, Inline, "<tt>", "</tt>"),
        Wrap("ActionStrike", "ActionStrikeExecute", N_("&Striked"), N_("Striked text"), 4717, Fonts,
             Inline, "<strike>", "</strike>"),
        Wrap("ActionSub", "ActionSubExecute", N_("&Subscript"), N_("Subscript"), 4718, Fonts,
             Inline, "<sub>", "</sub>", {'J', C}),
        Wrap("ActionSup", "ActionSupExecute", N_("&Superscript"), N_("Superscript"), 4719, Fonts,
             Inline, "<sup>", "</sup>", {'H', C}),
        Wrap("ActionStrong", "ActionStrongExecute", N_("&Strong"), N_("Strong emphasis"), 4720,
             Fonts, Inline, "<strong>", "</strong>"),
        Wrap("ActionEmp", "ActionEmpExecute", N_("&Emphasized"), N_("Emphasized"), 4721, Fonts,
             Inline, "<em>", "</em>"),
        Color("ActionFontColor", "ActionFontColorExecute", N_("&Color"), N_("Font color"), 4722,
              Fonts, " style=\"color:#%s;\"", N_("Font color"), Black),

        // Wrapping
        TextBreak("ActionNewline", "ActionNewLineExecute", N_("New &line"), N_("New line"), 4951,
                  Wrapping, "<br>", {'N', C}),
        Wrap("ActionNoBreak", "ActionNoBreakExecute", N_("&No line break"), N_("No line break"),
             4952, Wrapping, Inline, "<nobr>", "</nobr>"),
        Text("ActionSoftHyphen", "ActionSoftHyphenExecute", N_("&Soft hyphen"), N_("Soft hyphen"),
             4953, Wrapping, "&shy;"),
        TextBreak("ActionClear", "ActionClearExecute", N_("End of &text wrapping"),
                  N_("End of text wrapping"), 4954, Wrapping, "<br clear=\"all\">"),

        // Lists
        Wrap("ActionUList", "ActionUListExecute", N_("&Symbolic"), N_("Symbolic list"), 4501, Lists,
             Block, "<ul>", "</ul>"),
        Wrap("ActionNList", "ActionNListExecute", N_("&Numbered"), N_("Numbered list"), 4502, Lists,
             Block, "<ol>", "</ol>"),
        Wrap("ActionListItem", "ActionListItemExecute", N_("&Item"), N_("List item"), 4503, Lists,
             Inline, "<li>", "</li>", {'L', C}),
        Wrap("ActionGlosDef", "ActionGlosDefExecute", N_("&Definition"), N_("Definition list"),
             4504, Lists, Block, "<dl>", "</dl>"),
        Wrap("ActionGlosTitle", "ActionGlosTitleExecute", N_("&Title"), N_("Defined term"), 4505,
             Lists, Inline, "<dt>", "</dt>"),
        Wrap("ActionGlosItem", "ActionGlosItemExecute", N_("&Description"),
             N_("Description of a term"), 4506, Lists, Inline, "<dd>", "</dd>"),
        Text("ActionListDisc", "ActionListDiscExecute", N_("&Disc"), N_("List symbol disc"), 4507,
             Lists, " type=\"disc\""),
        Text("ActionListSquare", "ActionListSquareExecute", N_("&Square"), N_("List symbol square"),
             4508, Lists, " type=\"square\""),
        Text("ActionListCircle", "ActionListCircleExecute", N_("&Circle"), N_("List symbol circle"),
             4509, Lists, " type=\"circle\""),
        Number("ActionListStart", "ActionListStartExecute", N_("&Start value"),
               N_("Start value of numbering"), 4510, Lists, " start=\"%s\"", N_("Start value"),
               atNumber, "1"),
        Text("ActionUAlpha", "ActionList4Execute", N_("&A,B,C"), N_("Numbering A, B, C"), 4511,
             Lists, " type=\"A\""),
        Text("ActionLAlpha", "ActionList5Execute", N_("a,&b,c"), N_("Numbering a, b, c"), 4512,
             Lists, " type=\"a\""),
        Text("ActionRUNum", "ActionList6Execute", N_("&I,II,III"), N_("Numbering I, II, III"), 4513,
             Lists, " type=\"I\""),
        Text("ActionRLNum", "ActionList7Execute", N_("i,&ii,iii"), N_("Numbering i, ii, iii"), 4514,
             Lists, " type=\"i\""),
        Wrap("ActionDetails", "ActionDetailsExecute", N_("&Details"), N_("Details"), 4515, Lists,
             Inline, "<details>", "</details>"),
        Wrap("ActionSummary", "ActionSummaryExecute", N_("S&ummary"), N_("Summary of details"),
             4516, Lists, Inline, "<summary>", "</summary>"),
    });
    // The table rows sit between Lists and Alignment.
    append(CommandRows::TableRows());
    // The Alignment rows (4100 to 4108) insert attribute text that starts with a blank, for use
    // inside a tag. The Dimensions rows use atSize, with defaults "30" and "100%". The Colors rows
    // (4201 to 4207) follow, and the background image row wraps its value in quotes through open
    // and close.
    append({
        // Alignment
        Text("ActionAlignLeft", "ActionAlignLeftExecute", N_("&Left"), N_("Align left"), 4100,
             Alignment, " align=\"left\""),
        Text("ActionAlignCenter", "ActionAlignCenterExecute", N_("&Centered"), N_("Align centered"),
             4101, Alignment, " align=\"center\""),
        Text("ActionAlignRight", "ActionAlignRightExecute", N_("&right"), N_("Align right"), 4102,
             Alignment, " align=\"right\""),
        Text("ActionAlignTop", "ActionAlignTopExecute", N_("&Top"), N_("Align top"), 4103,
             Alignment, " valign=\"top\""),
        Text("ActionAlignMiddle", "ActionAlignMiddleExecute", N_("&Middle"), N_("Align middle"),
             4104, Alignment, " valign=\"middle\""),
        Text("ActionAlignBottom", "ActionAlignBottomExecute", N_("&Bottom"), N_("Align bottom"),
             4105, Alignment, " valign=\"bottom\""),
        Text("ActionAlignJust", "ActionAlignJustExecute", N_("&Justify"), N_("Justify"), 4106,
             Alignment, " align=\"justify\""),
        Text("ActionAlignChar", "ActionAlignCharExecute", N_("at &character"),
             N_("Align at character"), 4107, Alignment, " align=\"char\" char=\"\"", -1),
        Text("ActionAlignBase", "ActionAlignBaseExecute", N_("at &base line"),
             N_("Align at base line"), 4108, Alignment, " valign=\"baseline\""),

        // Dimensions
        Number("ActionHeight", "ActionHeightExecute", N_("&Height"), N_("Height"), 4001, Dimensions,
               " height=\"%s\"", N_("Height:"), atSize, "30"),
        Number("ActionWidth", "ActionWidthExecute", N_("&Width"), N_("Width"), 4002, Dimensions,
               " width=\"%s\"", N_("Width:"), atSize, "100%"),

        // Colors. The body colours have no hint, so the keyboard layout
        // dialog does not offer them.
        Color("ActionTextColor", "ActionTextColorExecute", N_("&Text color"), "", 4201, Colors,
              " text=\"#%s\"", "", Black),
        Color("ActionBgColor", "ActionBgColorExecute", N_("Background &color"), "", 4202, Colors,
              " bgcolor=\"#%s\"", "", White),
        Color("ActionLinkColor", "ActionLinkColorExecute", N_("Color of &links"), "", 4203, Colors,
              " link=\"#%s\"", "", Blue),
        Color("ActionVisitColor", "ActionVisitColorExecuteExecute", N_("Color of &visited links"),
              "", 4204, Colors, " vlink=\"#%s\"", "", Magenta),
        Color("ActionActColor", "ActionActColorExecute", N_("Color of &active links"), "", 4205,
              Colors, " alink=\"#%s\"", "", Red),
        Special("ActionColor", "ActionColorExecute", N_("&Color"),
                N_("Insert or change color value"), 4206, Colors, ikColorValue),
        Special("ActionBgImg", "ActionBgImgExecute", N_("Background &image"),
                N_("Background image"), 4207, Colors, ikBackgroundImage, " background=\"", "\""),
    });
    // The remaining parts come last, in the order of the action list.
    append(CommandRows::OtherRows());
    append(CommandRows::FrameRows());
    append(CommandRows::FormRows());
    return table;
}

} // namespace

const std::vector<TAuthoringCommand>& AuthoringCommands() {
    // A function-local static is built once, on the first call; C++ makes that first build safe
    // across threads, and the returned reference stays valid until the program ends.
    static const std::vector<TAuthoringCommand> table = BuildTable();
    return table;
}

const TAuthoringCommand* FindAuthoringCommand(const char* name) {
    // A linear search on Name: if two names repeat, the first row wins, and an unknown name gives
    // nullptr. name must not be null.
    for (const TAuthoringCommand& c : AuthoringCommands())
        if (std::strcmp(c.Name, name) == 0) return &c;
    return nullptr;
}

QString HandlerName(const TAuthoringCommand& command) {
    // Every row built in this file passes a handler; the fallback of Name plus "Execute" serves
    // rows whose Handler is null.
    return command.Handler ? QString::fromLatin1(command.Handler)
                           : QLatin1String(command.Name) + QLatin1String("Execute");
}

QString PromptText(const TAuthoringCommand& command) {
    // Prompt and Side are dereferenced, so neither may be null. Empty strings are skipped so that
    // Tr is never called with "".
    QString prompt = *command.Prompt ? Tr(command.Prompt) : QString();
    if (*command.Side) prompt += Tr(command.Side);
    return prompt;
}

QStringList LinkFilters(TLinkFilter filter) {
    // The "all" entry comes after the specific filter for style sheets, HTML and scripts. Images
    // get no "all" entry, and lfNone or any unlisted value gets only "all".
    const QString all = Tr("all") + QStringLiteral(" (*)");
    switch (filter) {
    case lfImages:
        return {QStringLiteral("GIF (*.gif)"), QStringLiteral("JPEG (*.jpg)"),
                QStringLiteral("PNG (*.png)")};
    case lfStyleSheets:
        return {Tr("Central style sheet") + QStringLiteral(" (*.css)"), all};
    case lfHtml:
        return {Tr("HTML document") + QStringLiteral(" (*.htm *.html)"), all};
    case lfScripts:
        return {Tr("Javascript") + QStringLiteral(" (*.js)"), all};
    case lfNone:
        break;
    }
    return {all};
}
