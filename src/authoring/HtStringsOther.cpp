// Script, date, file size and hash commands of the catalogue.
#include "authoring/HtStringsRows.h"

#include "foundation/Gettext.h"

namespace CommandRows {

namespace {
// Keyboard layout category shared by every row of this file, marked with N_ for translation like
// the captions and hints.
const char* const Other = N_("Other");
} // namespace

// Three rows carry a default key: A | C is 2 + 4 = 6, that is Ctrl+Alt, giving Ctrl+Alt+D,
// Ctrl+Alt+O and Ctrl+Alt+Y. ActionJSLink's text is 15 characters, and the shift of -4 steps back
// over "('')" to column 11. ActionJSBody's offset of 2 lands on the empty line between the comment
// markers. ActionJsDecode's offset of 6 counts past its six lines, at column 1 rather than the
// default 0. The hash rows differ only in Open, which names the digest and starts the inserted
// text.
std::vector<TAuthoringCommand> OtherRows() {
    return {
        Row({"ActionFileSize", N_("File &size"), N_("Size of a file"), 4801, Other}, ikFileSize),
        Row({"ActionDate", N_("Full &Date"), N_("Date"), 4802, Other, {'D', A | C}}, ikDate),
        SnippetRow(
            {"ActionJSBody", N_("Javascript &structure"), N_("Javascript structure"), 4803, Other},
            "%indent%<script language=\"JavaScript\" type=\"text/javascript\">\n"
            "%indent%%tab%<!--\n"
            "\n"
            "%indent%%tab%//-->\n"
            "%indent%</script>",
            2),
        // The caret stands right after "javascript:", ready for the function name.
        TextRow({"ActionJSLink", N_("JavaScript &link"), N_("Javascript link"), 4804, Other},
                "javascript:('')", -4),
        LinkRow({"ActionJSInclude", N_("External &Javascript"), N_("Include external Javascript"),
                 4805, Other},
                ikLinkText, "<script language=\"JavaScript\" src=\"%s\"></script>\n", "",
                N_("Include Javascript"), lfScripts),
        Row({"ActionJsText", N_("&Text as JS argument"),
             N_("Text of the clipboard as a Javascript argument"), 4806, Other},
            ikJsText),
        // The function that the encoded mail addresses call; the caret ends below it.
        SnippetRow({"ActionJsDecode", N_("&Decode mail address"),
                    N_("Script function that decodes encoded mail addresses"), 4807, Other},
                   "// Writes a mail link from the number list of an encoded address\n"
                   "%indent%// Encode mail address\n"
                   "%indent%%tab%function MailEncode (Name,Text) {\n"
                   "%indent%%tab%  var ac=Text.split(\":\"); var s=\"\";\n"
                   "%indent%%tab%for(i=1;i<ac.length;++i){s+=String.fromCharCode(Number(ac[i])^"
                   "(Number(ac[0])));}\n"
                   "%indent%%tab%document.write('<a href=\"mailto:'+s+'\">'+Name+'</a>');}",
                   6, 1),
        Row({"ActionHashMD5", N_("&MD5 hash value"), N_("MD5 hash value of a file"), 4808, Other},
            ikHash, "MD5"),
        Row({"ActionHashSHA1", N_("SHA&1 hash value"), N_("SHA1 hash value of a file"), 4809,
             Other},
            ikHash, "SHA1"),
        Row({"ActionHashSHA256", N_("SHA&256 hash value"), N_("SHA256 hash value of a file"), 4810,
             Other},
            ikHash, "SHA256"),
        Row({"ActionMonth", N_("&Month"), N_("Current month"), 4811, Other, {'O', A | C}}, ikMonth),
        Row({"ActionYear", N_("&Year"), N_("Current year"), 4812, Other, {'Y', A | C}}, ikYear),
    };
}

} // namespace CommandRows
