#pragma once

#include "document/FileTypes.h"
#include "document/Highlighting.h"

#include <QColor>
#include <QFont>

class QsciLexer;
class QObject;

// The editor component's lexers behind the six highlighters, and the colour
// schemes applied to them.
namespace Lexers {

// A new lexer for the kind (owned by `parent`).
QsciLexer* Create(THighlighterKind kind, QObject* parent);

// The scheme a lexer shows by itself (its own colours and font styles).
THighlighterScheme DefaultScheme(THighlighterKind kind);

// Applies font, background and the scheme to every style of the lexer.
void Apply(QsciLexer* lexer, const THighlighterScheme& scheme, const QFont& font,
           const QColor& background, const QColor& foreground);

QColor ToQColor(TColorInt c);
TColorInt FromQColor(const QColor& c);
QFont ToQFont(const TFontSettings& f);

} // namespace Lexers
