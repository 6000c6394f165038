/*
 * Describes for each highlighter kind its token categories: each has a configuration key, a
 * translatable label and the editor lexer style numbers it covers. It also maps file types to
 * kinds and kinds to lexer names. THighlighterScheme keeps one TTokenStyle per category of its
 * kind, at the same index as the category in TokenTypes. Load and Save move those styles through
 * one ini section per category, named by the category's key.
 */
#include "document/Highlighting.h"

#include "foundation/Gettext.h"
#include "foundation/IniFileUtils.h"

#include <QFileInfo>

namespace {

// Style numbers of the editor component's lexers. A token type is listed
// only when the lexer has a style for it: one without would be offered in
// the settings and change nothing (the HTML, CSS and PHP lexers give blanks
// the style of the text around them, the CSS lexer has no styles for colours
// and numbers, and the Perl lexer gives punctuation the operator style).
const std::vector<TTokenType> HtmlTokens = {
    {"Text", N_("Text (abcdefg)"), {0}},
    {"Comment", N_("Comment (<!-- .. --!>)"), {9, 20}},
    {"Tags", N_("Tags (<body> <b>)"), {1, 11, 12, 13, 21}},
    {"Attributes", N_("Attributes (width href)"), {3, 4}},
    {"Values", N_("Values (\"http;//..\")"), {5, 6, 7, 19}},
    {"Symbols", N_("Symbols"), {8}},
    {"Entities", N_("Entities  (&nbsp;)"), {10}},
    {"UnknownTags", N_("Unknown Tags"), {2}},
};

// A category's position here is its index in THighlighterScheme::Tokens, and its key is its
// section name in a scheme file, so renaming a key leaves stored values unread.
const std::vector<TTokenType> CssTokens = {
    {"Comments", N_("Comments"), {9}},
    {"Properties", N_("Properties"), {6, 15, 17, 19}},
    {"AtRules", N_("@-Rules"), {12, 22}},
    {"Selectors", N_("Selectors"), {1, 2, 3, 10, 18, 20, 21}},
    {"Attributes", N_("Attributes"), {16}},
    {"Strings", N_("Strings"), {13, 14}},
    {"Symbols", N_("Symbols"), {5}},
    {"Text", N_("Text"), {0}},
    {"Values", N_("Values"), {8}},
    {"Important", N_("Important Marker"), {11}},
    {"Undefined", N_("Undefinined"), {4, 7}},
};

// Several style numbers share a category, so one token style colours all of them.
const std::vector<TTokenType> JsTokens = {
    {"Comments", N_("Comments"), {1, 2, 3, 15, 17, 18, 23, 24}},
    {"Identifiers", N_("Identifiers"), {11, 19}},
    {"KeyWords", N_("Key Words"), {5}},
    // Event handler names: the second keyword set of the JavaScript lexer.
    {"Events", N_("Events"), {16}},
    {"Numbers", N_("Numbers"), {4}},
    {"Spaces", N_("Spaces"), {0}},
    {"Strings", N_("Strings"), {6, 7, 12, 13, 14, 20, 21}},
    {"Symbols", N_("Symbols"), {10}},
    {"Undefined", N_("Undefinined"), {8, 9}},
};

// PHP uses its own style numbers, above 100, beside those of the HTML around it.
const std::vector<TTokenType> PhpTokens = {
    {"Comments", N_("Comments"), {124, 125}},   {"Identifiers", N_("Identifiers"), {118}},
    {"KeyWords", N_("Key Words"), {121}},       {"Numbers", N_("Numbers"), {122}},
    {"Strings", N_("Strings"), {119, 120}},     {"Symbols", N_("Symbols"), {127}},
    {"Variables", N_("Variables"), {123, 126}},
};

const std::vector<TTokenType> VbsTokens = {
    {"Comments", N_("Comments"), {1, 19, 20, 21, 22}},
    {"Identifiers", N_("Identifiers"), {7}},
    {"KeyWords", N_("Key Words"), {3, 10, 11, 12}},
    {"Numbers", N_("Numbers"), {2, 8, 17, 18}},
    {"Spaces", N_("Spaces"), {0}},
    {"Strings", N_("Strings"), {4, 9}},
    {"Symbols", N_("Symbols"), {6}},
    {"Undefined", N_("Undefinined"), {5, 16}},
};

const std::vector<TTokenType> PerlTokens = {
    {"Comments", N_("Comments"), {2, 3, 31}},
    {"Identifiers", N_("Identifiers"), {11}},
    {"KeyWords", N_("Key Words"), {5}},
    {"Numbers", N_("Numbers"), {4}},
    {"Operators", N_("Operators"), {10}},
    {"Spaces", N_("Spaces"), {0}},
    {"Strings", N_("Strings"), {6,  7,  17, 18, 20, 22, 23, 24, 25, 26, 27, 28,
                                29, 30, 43, 44, 54, 55, 57, 61, 62, 64, 65, 66}},
    {"Variables", N_("Variables"), {12, 13, 14, 15}},
    {"Invalid", N_("Invalid"), {1}},
};

} // namespace

// The final return covers values outside the enum; hkHtml and unknown kinds both get the HTML
// list.
const std::vector<TTokenType>& TokenTypes(THighlighterKind kind) {
    switch (kind) {
    case hkHtml:
        return HtmlTokens;
    case hkCss:
        return CssTokens;
    case hkJs:
        return JsTokens;
    case hkPhp:
        return PhpTokens;
    case hkVbs:
        return VbsTokens;
    case hkPerl:
        return PerlTokens;
    }
    return HtmlTokens;
}

// An unknown kind yields an empty name.
const char* LexerName(THighlighterKind kind) {
    switch (kind) {
    case hkHtml:
        return "hypertext";
    case hkCss:
        return "css";
    case hkJs:
        // JavaScript is highlighted with the "cpp" lexer, whose second keyword set carries the
        // event names.
        return "cpp";
    case hkPhp:
        return "phpscript";
    case hkVbs:
        return "vbscript";
    case hkPerl:
        return "perl";
    }
    return "";
}

// kind is written only when true is returned. ftText and any unlisted type return false and leave
// it unchanged.
bool HighlighterOfType(TFileTypes type, THighlighterKind& kind) {
    switch (type) {
    case ftHtml:
        kind = hkHtml;
        return true;
    case ftCss:
        kind = hkCss;
        return true;
    case ftJs:
        kind = hkJs;
        return true;
    case ftPhp:
        kind = hkPhp;
        return true;
    case ftVbs:
        kind = hkVbs;
        return true;
    case ftPerl:
        kind = hkPerl;
        return true;
    default:
        return false;
    }
}

// Each token style is default-constructed, one per category of the kind.
THighlighterScheme THighlighterScheme::Empty(THighlighterKind kind) {
    THighlighterScheme s;
    s.Kind = kind;
    s.Tokens.resize(TokenTypes(kind).size());
    return s;
}

// Resizing keeps existing entries, and each value's default is the current one, so a missing
// section or key leaves that style as it was.
void THighlighterScheme::Load(const TUnicodeIniFile& ini) {
    const auto& types = TokenTypes(Kind);
    Tokens.resize(types.size());
    for (size_t i = 0; i < types.size(); ++i) {
        const QString sec = QString::fromLatin1(types[i].Key);
        if (!ini.SectionExists(sec)) continue;
        TTokenStyle& t = Tokens[i];
        t.Foreground = ini.ReadInteger(sec, QStringLiteral("Foreground"), t.Foreground);
        t.Background = ini.ReadInteger(sec, QStringLiteral("Background"), t.Background);
        // The mask keeps only the low three bits: a stored 13 becomes 5.
        t.Style = ini.ReadInteger(sec, QStringLiteral("Style"), t.Style) & 7;
    }
}

// This stops at the shorter of the two lists, so a Tokens vector sized for another kind cannot be
// overrun.
void THighlighterScheme::Save(TUnicodeIniFile& ini) const {
    const auto& types = TokenTypes(Kind);
    for (size_t i = 0; i < types.size() && i < Tokens.size(); ++i) {
        const QString sec = QString::fromLatin1(types[i].Key);
        ini.WriteInteger(sec, QStringLiteral("Foreground"), Tokens[i].Foreground);
        ini.WriteInteger(sec, QStringLiteral("Background"), Tokens[i].Background);
        ini.WriteInteger(sec, QStringLiteral("Style"), Tokens[i].Style);
    }
}

// Returns false only when the file does not exist; otherwise it loads whatever sections it finds
// and returns true.
bool THighlighterScheme::LoadFromFile(const QString& fileName) {
    if (!QFileInfo::exists(fileName)) return false;
    Load(TUnicodeIniFile::CreateForRead(fileName));
    return true;
}

// The file is written by UpdateFile, and the error text is filled in only when a pointer is given.
bool THighlighterScheme::SaveToFile(const QString& fileName, QString* error) const {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(fileName, true);
    Save(ini);
    if (ini.UpdateFile()) return true;
    if (error) *error = ini.LastError();
    return false;
}
