// Commands of the catalogue that work on markup already in the document:
// conversions, tag case and clean-up, the tag editor, the image map and the
// character references.
#include "authoring/HtStringsRows.h"

#include "foundation/Gettext.h"

namespace CommandRows {

namespace {
// Keyboard layout category of every row in EditRows, marked with N_ like the captions, so the row
// stores only this pointer and the text can still be collected for translation.
const char* const Actions = N_("Actions");
// Category of the rows in MarkupGlobalRows, kept apart from Actions so that the keyboard layout
// lists them under a heading of their own.
const char* const Global = N_("Global");
} // namespace

// Every row is built by Row, so none has a default key, a prompt or a handler name of its own
// (nullptr: Name + "Execute"). The two tag-case rows differ only in Open, "lower" or "upper".
std::vector<TAuthoringCommand> EditRows() {
    return {
        Row({"ActionCvToIso", N_("All &HTML entities  to characters"),
             N_("Convert all HTML entities to characters"), 2023, Actions},
            ikCvToIso),
        Row({"ActionCvToHtml", N_("All not &ASCII to HTML entities"),
             N_("Convert all characters that are not ASCII to HTML entities"), 2024, Actions},
            ikCvToHtml),
        Row({"ActionLowerTags", N_("&Lower case tags"), N_("All tags in lower case"), 2025,
             Actions},
            ikTagCase, "lower"),
        Row({"ActionUpperTags", N_("&Upper case tags"), N_("All tags in upper case"), 2026,
             Actions},
            ikTagCase, "upper"),
        Row({"ActionWrapBlock", N_("&Wrap text"), N_("Wrap selected text"), 2027, Actions},
            ikReflow),
        Row({"ActionRemoveTags", N_("Remove &tags .."),
             N_("Text of the document without HTML tags"), 2028, Actions},
            ikRemoveTags),
        Row({"ActionWordToIso", N_("&HTML entity to character"),
             N_("Convert the HTML entities at the cursor to characters"), 2029, Actions},
            ikWordToIso),
        Row({"ActionDecode", N_("&Decode text"), N_("Decode an encoded mail address"), 2039,
             Actions},
            ikDecode),
    };
}

// Rows keep action-list order, so moving one here also moves its action in the document window's
// list. None of them sets a default key.
std::vector<TAuthoringCommand> MarkupGlobalRows() {
    return {
        Row({"ActionEditTag", N_("Edit &tag"), N_("Edit tag at cursor"), 4413, Global}, ikEditTag),
        Row({"ActionImageMap", N_("&Image map"), N_("Edit image Map"), 4415, Global}, ikImageMap),
        Row({"ActionMailtoCode", N_("&Encoded mail address"), N_("Insert encoded mail address"),
             4416, Global},
            ikMailtoCode),
        // Outside the keyboard layout: its key is its own.
        Row({"ActionHtmlCode", N_("&Character entities .."), N_("Insert HTML character entity"), 0,
             Global},
            ikHtmlCode),
    };
}

} // namespace CommandRows
