// CSS style commands of the catalogue.
#include "authoring/HtStringsRows.h"

#include "foundation/Gettext.h"

namespace CommandRows {

namespace {

// Keyboard layout category of every row here, marked with N_ so that only the pointer is stored
// and the text can be collected for translation.
const char* const Styles = N_("Styles");

// Prompts of the distances and borders: a stem and a side, glued together.
const char* const Outside = N_("Margin (outside):");
// Stem of the four padding prompts, as Outside is of the margin prompts. The padding rows pair it
// with the At* side texts and default to "5px", while the margin rows default to "10px".
const char* const Inside = N_("Margin (inside):");
// The trailing space keeps the stem apart from the side when PromptText glues the two, as in
// "Frame width " and "at top:". The border width rows pair it with each side and with AllSides,
// all defaulting to "2px".
const char* const FrameWidth = N_("Frame width ");
// Stem of the five border style lists, each offering the entries of BorderStyles.
const char* const FrameStyle = N_("Frame style ");
// Stem of the five border colour rows, which pick a colour and put its hex digits after the "#" of
// their format.
const char* const FrameColor = N_("Frame color ");
// Side texts are kept apart from the stems, so each is translated once and reused by the margin,
// padding and three border rows of its side.
const char* const AtTop = N_("at top:");
// Used by the five bottom rows: margin, padding, and border width, style and colour.
const char* const AtBottom = N_("at bottom:");
// Used by the five left rows, in the same pairing as AtTop and AtBottom.
const char* const AtLeft = N_("at left:");
// Used by the five right rows, in the same pairing as the other sides.
const char* const AtRight = N_("at right:");
// Side text of the three all-sides border rows (width, colour and style). The all-sides margin and
// padding rows are plain Open rows with no prompt.
const char* const AllSides = N_("(all sides)");

// Not marked with N_: these are CSS keywords and go into the document as written. The ten
// comma-separated entries are offered, and the chosen one replaces the format's %s, as in
// "border-top-style:dashed;".
const char* const BorderStyles = "none,hidden,dotted,dashed,solid,double,groove,ridge,inset,outset";

// Examples of the shift of -1: "margin:;" is 8 characters, so the caret goes to 7. " style=\"\""
// is 9 characters, so the caret goes to 8, between the quotes. ActionFont and ActionFontShad use
// TextRow directly with shift 0, leaving the caret after the trailing space.
TAuthoringCommand Open(const THead& h, const char* text) {
    // The caret stays before the last character: inside the quotes, or
    // between the colon and the semicolon.
    return TextRow(h, text, -1);
}

// A numeric CSS row: NumberRow with atSize, with the stem taken before the side so that the calls
// read prompt then side. With an empty side, as for font size or line height, the stem alone is
// the prompt.
TAuthoringCommand Size(const THead& h, const char* format, const char* stem, const char* side,
                       const char* defaultValue) {
    // NumberRow's own order is format, prompt, type, default, side. Swapping stem and side in a
    // Size call would therefore make the side the start of the prompt.
    return NumberRow(h, format, stem, atSize, defaultValue, side);
}

// A value of the list (a "<user defined>" entry goes first), or two
// numbers in pixels for the second format.
TAuthoringCommand BackgroundPosition(const THead& h) {
    // Open, the first format, takes a value from the list in place of its %s. Both number prompts
    // start at 0 under their own labels.
    TAuthoringCommand c =
        TwoNumbersRow(h, ikBgPosition, "background-position:%s;", N_("Background position"),
                      N_("Horizontal:"), 0, N_("Vertical:"), 0);
    // Set after the builder because TwoNumbersRow has no second format. The two numbers fill the
    // %d in order, horizontal then vertical, so 10 and 20 give "background-position:10px 20px;".
    c.Close = "background-position:%dpx %dpx;";
    // Also set by hand, since TwoNumbersRow takes no list. A chosen entry goes into Open's %s,
    // giving for example "background-position:top;".
    c.Values = "top,bottom,left,right";
    return c;
}

} // namespace

// Rows follow action-list order, not grouping by property. ActionMarginLeft (5002) stands apart
// from the other margins (5023 to 5025), and ActionMargin (5001) from ActionPadding (5030). Apart
// from ActionStylesHtml, whose tag 0 keeps it out of the layout, the tags rise by one from 5001 to
// 5061 in row order. The LinkRow rows give no hint, so a file chooser opens directly.
// ActionStyleBgTransp is ikStyleText with a fixed declaration and no prompt.
std::vector<TAuthoringCommand> StyleRows() {
    return {
        Open({"ActionMargin", N_("&all distances"), N_("Margin on all sides"), 5001, Styles},
             "margin:;"),
        Size({"ActionMarginLeft", N_("&Left side"), N_("Left margin"), 5002, Styles},
             "margin-left:%s;", Outside, AtLeft, "10px"),
        LinkRow({"ActionStylesInclude", N_("External &style sheet"),
                 N_("Link to an external style sheet"), 5003, Styles},
                ikStyleFile, "<link rel=stylesheet type=\"text/css\" href=\"%s\">", "",
                N_("Include central style sheets"), lfStyleSheets),
        SnippetRow(
            {"ActionStylesHtml", N_("&Internal styles "), N_("Internal style sheet"), 0, Styles},
            "%indent%<style type=\"text/css\">\n"
            "%indent%%tab%<!--\n"
            "\n"
            "%indent%%tab%-->\n"
            "%indent%</style>",
            2),
        Open({"ActionStyles", N_("Style &attributes"), N_("Style attribute"), 5004, Styles},
             " style=\"\""),
        Open({"ActionFontFam", N_("&Font"), N_("Font family"), 5005, Styles}, "font-family:;"),
        ListRow({"ActionFontStyle", N_("&Style"), N_("Font style"), 5006, Styles}, ikStyleList,
                "font-style:%s;", N_("Font style"), "italic,oblique,normal"),
        ListRow({"ActionFontVar", N_("&Variant"), N_("Font variant"), 5007, Styles}, ikStyleList,
                "font-variant:%s;", N_("Font variant"), "small-caps,normal"),
        Size({"ActionFontSize", N_("&Size"), N_("Font size"), 5008, Styles}, "font-size:%s;",
             N_("Font size"), "", "1.0em"),
        ListRow({"ActionFontWeight", N_("&Weight"), N_("Font weight"), 5009, Styles}, ikStyleList,
                "font-weight:%s;", N_("Font weight"), "bold,bolder,lighter,normal"),
        ListRow({"ActionFontStretch", N_("&Stretch"), N_("Font stretch"), 5010, Styles},
                ikStyleList, "font-stretch:%s;", N_("Font stretch"),
                "wider,narrower,condensed,semi-condensed,extra-condensed,ultra-condensed,"
                "expanded,semi-expanded,extra-expanded,ultra-expanded,normal"),
        TextRow({"ActionFont", N_("&Basic"), N_("Font properties"), 5011, Styles}, "font: "),
        Size({"ActionFontWSpace", N_("&Word spacing"), N_("Word spacing"), 5012, Styles},
             "word-spacing:%s;", N_("Word spacing"), "", "1.0em"),
        Size({"ActionFontLSpace", N_("&Letter spacing"), N_("Letter spacing"), 5013, Styles},
             "letter-spacing:%s;", N_("Letter spacing"), "", "0.2em"),
        ListRow({"ActionFontDeco", N_("&Decoration"), N_("Text decoration"), 5014, Styles},
                ikStyleList, "text-decoration:%s;", N_("Text decoration"),
                "underline,overline,line-through,blink,none"),
        ListRow({"ActionFontTrans", N_("&Transform"), N_("Text transform"), 5015, Styles},
                ikStyleList, "text-transform:%s;", N_("Text transform"),
                "capitalize,uppercase,lowercase,none"),
        StyleColorRow({"ActionFontCol", N_("&Color"), N_("Color of the text"), 5016, Styles},
                      "color:#%s;", N_("Font color")),
        TextRow({"ActionFontShad", N_("S&hadow"), N_("Text shadow"), 5017, Styles},
                "text-shadow: "),
        Size({"ActionTextIndent", N_("&Indent"), N_("Indent of the first line"), 5018, Styles},
             "text-indent:%s;", N_("Indention:"), "", "1.0em"),
        Size({"ActionLineHeight", N_("&Line height"), N_("Line height"), 5019, Styles},
             "line-height:%s;", N_("Line height:"), "", "1.2em"),
        ListRow({"ActionVertAlign", N_("&Vert. alignment"), N_("Vertical alignment"), 5020, Styles},
                ikStyleList, "vertical-align:%s;", N_("Vert. alignment:"),
                "top,middle,bottom,baseline,sub,super,text-top,text-bottom"),
        ListRow({"ActionHorAlign", N_("&Hor. alignment"), N_("Horizontal alignment"), 5021, Styles},
                ikStyleList, "text-align:%s;", N_("Hor. alignment:"), "left,center,right,justify"),
        ListRow({"ActionWhiteSpace", N_("&Text wrap"), N_("Text wrapping"), 5022, Styles},
                ikStyleList, "white-space:%s;", N_("Text wrapping"), "normal,pre,nowrap"),
        Size({"ActionMarginTop", N_("&Top side"), N_("Top margin"), 5023, Styles}, "margin-top:%s;",
             Outside, AtTop, "10px"),
        Size({"ActionMarginBottom", N_("&Bottom side"), N_("Bottom margin"), 5024, Styles},
             "margin-bottom:%s;", Outside, AtBottom, "10px"),
        Size({"ActionMarginRight", N_("&Right side"), N_("Right margin"), 5025, Styles},
             "margin-right:%s;", Outside, AtRight, "10px"),
        Size({"ActionPaddingTop", N_("&Top side"), N_("Top padding"), 5026, Styles},
             "padding-top:%s;", Inside, AtTop, "5px"),
        Size({"ActionPaddingBottom", N_("&Bottom side"), N_("Bottom padding"), 5027, Styles},
             "padding-bottom:%s;", Inside, AtBottom, "5px"),
        Size({"ActionPaddingLeft", N_("&Left side"), N_("Left padding"), 5028, Styles},
             "padding-left:%s;", Inside, AtLeft, "5px"),
        Size({"ActionPaddingRight", N_("&Right side"), N_("Right padding"), 5029, Styles},
             "padding-right:%s;", Inside, AtRight, "5px"),
        Open({"ActionPadding", N_("&All distances"), N_("Padding on all sides"), 5030, Styles},
             "padding:;"),
        Size({"ActionBorderTopWidth", N_("&Top side"), N_("Width of the top border"), 5031, Styles},
             "border-top-width:%s;", FrameWidth, AtTop, "2px"),
        ListRow(
            {"ActionBorderTopStyle", N_("&Top side"), N_("Style of the top border"), 5032, Styles},
            ikStyleList, "border-top-style:%s;", FrameStyle, BorderStyles, AtTop),
        StyleColorRow(
            {"ActionBorderTopColor", N_("&Top side"), N_("Color of the top border"), 5033, Styles},
            "border-top-color:#%s;", FrameColor, AtTop),
        Size({"ActionBorderBottomWidth", N_("&Bottom side"), N_("Width of the bottom border"), 5034,
              Styles},
             "border-bottom-width:%s;", FrameWidth, AtBottom, "2px"),
        ListRow({"ActionBorderBottomStyle", N_("&Bottom side"), N_("Style of the bottom border"),
                 5035, Styles},
                ikStyleList, "border-bottom-style:%s;", FrameStyle, BorderStyles, AtBottom),
        StyleColorRow({"ActionBorderBottomColor", N_("&Bottom side"),
                       N_("Color of the bottom border"), 5036, Styles},
                      "border-bottom-color:#%s;", FrameColor, AtBottom),
        Size({"ActionBorderLeftWidth", N_("&Left side"), N_("Width of the left border"), 5037,
              Styles},
             "border-left-width:%s;", FrameWidth, AtLeft, "2px"),
        ListRow({"ActionBorderLeftStyle", N_("&Left side"), N_("Style of the left border"), 5038,
                 Styles},
                ikStyleList, "border-left-style:%s;", FrameStyle, BorderStyles, AtLeft),
        StyleColorRow({"ActionBorderLeftColor", N_("&Left side"), N_("Color of the left border"),
                       5039, Styles},
                      "border-left-color:#%s;", FrameColor, AtLeft),
        Size({"ActionBorderRightWidth", N_("&Right side"), N_("Width of the right border"), 5040,
              Styles},
             "border-right-width:%s;", FrameWidth, AtRight, "2px"),
        ListRow({"ActionBorderRightStyle", N_("&Right side"), N_("Style of the right border"), 5041,
                 Styles},
                ikStyleList, "border-right-style:%s;", FrameStyle, BorderStyles, AtRight),
        StyleColorRow({"ActionBorderRightColor", N_("&Right side"), N_("Color of the right border"),
                       5042, Styles},
                      "border-right-color:#%s;", FrameColor, AtRight),
        Size({"ActionBorderWidth", N_("&All sides"), N_("Width of all borders"), 5043, Styles},
             "border-width:%s;", FrameWidth, AllSides, "2px"),
        StyleColorRow(
            {"ActionBorderColor", N_("&All sides"), N_("Color of all borders"), 5044, Styles},
            "border-color:#%s;", FrameColor, AllSides),
        ListRow({"ActionBorderStyle", N_("&All sides"), N_("Style of all borders"), 5045, Styles},
                ikStyleList, "border-style:%s;", FrameStyle, BorderStyles, AllSides),
        Open({"ActionBorderAll", N_("&All sides"), N_("All borders"), 5046, Styles}, "border:;"),
        Open({"ActionBorderAllTop", N_("&Top side"), N_("Top border"), 5047, Styles},
             "border-top:;"),
        Open({"ActionBorderAllBottom", N_("&Bottom side"), N_("Bottom border"), 5048, Styles},
             "border-bottom:;"),
        Open({"ActionBorderAllLeft", N_("&Left side"), N_("Left border"), 5049, Styles},
             "border-left:;"),
        Open({"ActionBorderAllRight", N_("&Right side"), N_("Right border"), 5050, Styles},
             "border-right:;"),
        ListRow({"ActionListPos", N_("&Indent"), N_("Indent of list items"), 5051, Styles},
                ikStyleList, "list-style-position:%s;", N_("List indention:"), "inside,outside"),
        ListRow({"ActionListType", N_("&Type"), N_("List symbol"), 5052, Styles}, ikStyleList,
                "list-style-type:%s;", N_("List type:"),
                "decimal,lower-roman,upper-roman,lower-alpha,upper-alpha,disc,circle,square,none"),
        LinkRow({"ActionListImage", N_("&Bullet graphic"), N_("Bullet graphic"), 5053, Styles},
                ikStyleFile, "list-style-image:url(%s);", "", N_("Bullet graphic"), lfImages),
        Open({"ActionListAll", N_("&Global"), N_("All list properties"), 5054, Styles},
             "list-style:;"),
        Open(
            {"ActionStyleBg", N_("&All Properties"), N_("All background properties"), 5055, Styles},
            "background:;"),
        StyleColorRow(
            {"ActionStyleBgCol", N_("&Color"), N_("Color of the background"), 5056, Styles},
            "background-color:#%s;", N_("Background color")),
        LinkRow({"ActionStyleBgImg", N_("&Image"), N_("Image of the background"), 5057, Styles},
                ikStyleFile, "background-image:url(%s);", "", N_("Background image"), lfImages),
        ListRow(
            {"ActionStyleBgRpt", N_("&Repeat"), N_("Repeat of the background image"), 5058, Styles},
            ikStyleList, "background-repeat:%s;", N_("Repeat effect of background"),
            "repeat,repeat-x,repeat-y,no-repeat"),
        ListRow(
            {"ActionStyleBgAtt", N_("Water&mark"), N_("Background as a watermark"), 5059, Styles},
            ikStyleList, "background-attachment:%s;", N_("Background watermark"), "scroll,fixed"),
        BackgroundPosition(
            {"ActionStyleBgPos", N_("&Position"), N_("Position of the background"), 5060, Styles}),
        Row({"ActionStyleBgTransp", N_("&Transparent"), N_("Transparent background"), 5061, Styles},
            ikStyleText, "background-color:transparent;"),
    };
}

} // namespace CommandRows
