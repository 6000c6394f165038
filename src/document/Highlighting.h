#pragma once

#include "foundation/Types.h"

#include <QString>
#include <QStringList>
#include <vector>

class TUnicodeIniFile;

// The six highlighters and their token types. Each token type stands for a
// set of styles of the editor's lexer; a colour scheme gives each token type
// a foreground, a background and a font style, and is kept in a ".hlt" file:
// an INI file with one section per token type (keys "Foreground",
// "Background", "Style"; colours as RGB integers, 536870911 for the lexer's
// own colour; style bits 1 bold, 2 italic, 4 underline).

enum THighlighterKind { hkHtml, hkCss, hkJs, hkPhp, hkVbs, hkPerl };
constexpr int HighlighterCount = 6;

struct TTokenType {
    const char* Key;         // section name in the .hlt file
    const char* Caption;     // translatable display name
    std::vector<int> Styles; // lexer styles it stands for (may be empty: no distinct style)
};

const std::vector<TTokenType>& TokenTypes(THighlighterKind kind);
// The lexer name the editor component knows ("hypertext", "css", ...).
const char* LexerName(THighlighterKind kind);
// The highlighter of a document type; false for text documents.
bool HighlighterOfType(TFileTypes type, THighlighterKind& kind);

struct TTokenStyle {
    TColorInt Foreground = clNone;
    TColorInt Background = clNone;
    int Style = 0; // 1 bold, 2 italic, 4 underline
    friend bool operator==(const TTokenStyle&, const TTokenStyle&) = default;
};

struct THighlighterScheme {
    THighlighterKind Kind = hkHtml;
    std::vector<TTokenStyle> Tokens; // parallel to TokenTypes(Kind)

    static THighlighterScheme Empty(THighlighterKind kind);
    // Reads the tokens present in the file; unknown sections are ignored.
    void Load(const TUnicodeIniFile& ini);
    void Save(TUnicodeIniFile& ini) const;
    bool LoadFromFile(const QString& fileName);
    bool SaveToFile(const QString& fileName, QString* error = nullptr) const;
};
