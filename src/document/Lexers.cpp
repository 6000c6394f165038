/*
 * Builds the editor component's lexer for each highlighter and moves colours and font styles
 * between lexers and colour schemes. Create makes the lexer a window attaches. DefaultScheme reads
 * a fresh lexer's own colours and font bits into a scheme. Apply resets every described style of a
 * live lexer to the given font and background with the lexer's own colours, then lays each scheme
 * token over the styles its token type stands for. Three small subclasses supply PHP-only lexing,
 * event-handler keywords for JavaScript, and a VBScript lexer.
 */
#include "document/Lexers.h"

#include <QFontDatabase>
#include <Qsci/qscilexer.h>
#include <Qsci/qscilexercss.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerperl.h>

namespace {

// PHP files without "<?php": the hypertext lexer in its PHP-only mode, which
// uses the PHP styles of the HTML lexer.
class TPhpLexer final : public QsciLexerHTML {
public:
    using QsciLexerHTML::QsciLexerHTML;
    const char* language() const override { return "PHP"; }
    const char* lexer() const override { return "phpscript"; }
};

// JavaScript with the names of event handlers as its second keyword set, so
// that the token type "Events" has something to colour.
class TJsLexer final : public QsciLexerJavaScript {
public:
    using QsciLexerJavaScript::QsciLexerJavaScript;
    const char* keywords(int set) const override {
        // Only keyword set 2 is replaced; every other set keeps the JavaScript lexer's own list.
        if (set != 2) return QsciLexerJavaScript::keywords(set);
        return "onabort onafterprint onbeforeprint onbeforeunload onblur oncanplay onchange "
               "onclick oncontextmenu oncopy oncut ondblclick ondrag ondragend ondragenter "
               "ondragleave ondragover ondragstart ondrop onended onerror onfocus onfocusin "
               "onfocusout onhashchange oninput oninvalid onkeydown onkeypress onkeyup onload "
               "onloadeddata onmessage onmousedown onmouseenter onmouseleave onmousemove "
               "onmouseout onmouseover onmouseup onoffline ononline onpagehide onpageshow "
               "onpaste onpause onplay onpopstate onprogress onreset onresize onscroll onsearch "
               "onselect onstorage onsubmit ontoggle ontouchend ontouchmove ontouchstart "
               "onunload onwheel addEventListener removeEventListener dispatchEvent "
               "preventDefault stopPropagation";
    }
    QColor defaultColor(int style) const override {
        // Gives the event-handler keywords a colour of their own; every other style keeps the
        // JavaScript lexer's default.
        if (style == KeywordSet2) return QColor(0x80, 0x00, 0x80);
        return QsciLexerJavaScript::defaultColor(style);
    }
};

// VBScript: the component has the lexer but no class for it.
class TVbScriptLexer final : public QsciLexer {
public:
    using QsciLexer::QsciLexer;
    const char* language() const override { return "VBScript"; }
    const char* lexer() const override { return "vbscript"; }
    bool caseSensitive() const override { return false; }
    const char* keywords(int set) const override {
        // Only set 1 carries keywords; every other set gets a null list.
        if (set != 1) return nullptr;
        return "and as byref byval call case class const dim do each else elseif empty end eqv "
               "erase error "
               "exit explicit false for function get goto if imp in is let loop mod new next not "
               "nothing null "
               "on option or preserve private property public redim rem resume select set step sub "
               "then to "
               "true until wend while with xor";
    }
    // Names the 23 styles 0 to 22. Any other style gets an empty description, which Apply takes as
    // a style this lexer does not use.
    QString description(int style) const override {
        static const char* const names[] = {
            "Default",      "Comment",   "Number",     "Keyword",       "String",
            "Preprocessor", "Operator",  "Identifier", "Date",          "Unclosed string",
            "Keyword 2",    "Keyword 3", "Keyword 4",  "Constant",      "Assembler",
            "Label",        "Error",     "Hex number", "Binary number", "Comment block",
            "Doc line",     "Doc block", "Doc keyword"};
        if (style >= 0 && style < int(sizeof(names) / sizeof(names[0])))
            return QString::fromLatin1(names[style]);
        return QString();
    }
    QColor defaultColor(int style) const override {
        // Styles share colours by group, as the description table names them: comments and doc
        // styles, numbers, dates and hex or binary numbers, the keyword sets, and both string
        // styles. The error style stands alone, and everything else is black.
        switch (style) {
        case 1:
        case 19:
        case 20:
        case 21:
        case 22:
            return QColor(0x00, 0x7f, 0x00);
        case 2:
        case 8:
        case 17:
        case 18:
            return QColor(0x00, 0x7f, 0x7f);
        case 3:
        case 10:
        case 11:
        case 12:
            return QColor(0x00, 0x00, 0x7f);
        case 4:
        case 9:
            return QColor(0x7f, 0x00, 0x7f);
        case 5:
            return QColor(0x7f, 0x7f, 0x00);
        case 16:
            return QColor(0xff, 0x00, 0x00);
        default:
            return QColor(0x00, 0x00, 0x00);
        }
    }
    QFont defaultFont(int style) const override {
        QFont f = QsciLexer::defaultFont(style);
        // Keyword (3) and Keyword 2 (10) are bold and Comment (1) is italic; every other style
        // keeps the base font as it is.
        if (style == 3 || style == 10) f.setBold(true);
        if (style == 1) f.setItalic(true);
        return f;
    }
};

// Packs a font's bold, italic and underline into the scheme's style bits, so a bold italic font
// gives 1 | 2 = 3.
int StyleBits(const QFont& f) {
    return (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0);
}

} // namespace

namespace Lexers {

QColor ToQColor(TColorInt c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

TColorInt FromQColor(const QColor& c) {
    return RgbInt(c.red(), c.green(), c.blue());
}

// Bits 1, 2, 4 and 8 of the setting's style become bold, italic, underline and strike-out. A size
// below 1 becomes 1.
QFont ToQFont(const TFontSettings& s) {
    QFont f(s.Name);
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setPointSize(std::max(1, s.Size));
    f.setBold(s.Style & 1);
    f.setItalic(s.Style & 2);
    f.setUnderline(s.Style & 4);
    f.setStrikeOut(s.Style & 8);
    return f;
}

// The lexer is parented to parent, which deletes it. nullptr comes back only for a value outside
// the six kinds.
QsciLexer* Create(THighlighterKind kind, QObject* parent) {
    switch (kind) {
    case hkHtml:
        return new QsciLexerHTML(parent);
    case hkCss:
        return new QsciLexerCSS(parent);
    case hkJs:
        return new TJsLexer(parent);
    case hkPhp:
        return new TPhpLexer(parent);
    case hkVbs:
        return new TVbScriptLexer(parent);
    case hkPerl:
        return new QsciLexerPerl(parent);
    }
    return nullptr;
}

// Each token type takes the colour and font bits of its first lexer style; types without styles
// stay clNone. A background is recorded only when the lexer's paper is not white, so white paper
// leaves clNone and Apply falls back to the window background.
THighlighterScheme DefaultScheme(THighlighterKind kind) {
    THighlighterScheme scheme = THighlighterScheme::Empty(kind);
    // A temporary lexer with no parent, deleted again before returning.
    QsciLexer* lexer = Create(kind, nullptr);
    const auto& types = TokenTypes(kind);
    for (size_t i = 0; i < types.size(); ++i) {
        if (types[i].Styles.empty()) continue;
        const int style = types[i].Styles.front();
        scheme.Tokens[i].Foreground = FromQColor(lexer->defaultColor(style));
        scheme.Tokens[i].Style = StyleBits(lexer->defaultFont(style));
        const QColor paper = lexer->defaultPaper(style);
        if (paper != QColor(Qt::white)) scheme.Tokens[i].Background = FromQColor(paper);
    }
    delete lexer;
    return scheme;
}

// Two passes are needed. The reset pass strips any earlier scheme's colours from the styles this
// scheme does not name. The scheme pass then overrides only the styles listed for its token types.
void Apply(QsciLexer* lexer, const THighlighterScheme& scheme, const QFont& font,
           const QColor& background, const QColor& foreground) {
    Q_UNUSED(foreground);
    lexer->setDefaultFont(font);
    lexer->setDefaultPaper(background);
    // Probes styles 0 to 127 and skips those with an empty description. Each kept style gets the
    // base font with the lexer's own bold and italic, the given background and the lexer's default
    // colour.
    for (int style = 0; style < 128; ++style) {
        if (lexer->description(style).isEmpty()) continue;
        QFont f = font;
        const QFont own = lexer->defaultFont(style);
        f.setBold(own.bold());
        f.setItalic(own.italic());
        lexer->setFont(f, style);
        lexer->setPaper(background, style);
        lexer->setColor(lexer->defaultColor(style), style);
    }
    const auto& types = TokenTypes(scheme.Kind);
    // Bounded by both sizes, so a scheme with fewer tokens than its kind has token types leaves
    // the remaining styles at their reset values.
    for (size_t i = 0; i < types.size() && i < scheme.Tokens.size(); ++i) {
        const TTokenStyle& t = scheme.Tokens[i];
        for (int style : types[i].Styles) {
            // A clNone foreground keeps the reset colour, and a clNone background falls back to
            // the window background. The style bits replace bold, italic and underline: Style 4
            // gives underlined text that is neither bold nor italic.
            if (t.Foreground != clNone) lexer->setColor(ToQColor(t.Foreground), style);
            lexer->setPaper(t.Background != clNone ? ToQColor(t.Background) : background, style);
            QFont f = font;
            f.setBold(t.Style & 1);
            f.setItalic(t.Style & 2);
            f.setUnderline(t.Style & 4);
            lexer->setFont(f, style);
        }
    }
}

} // namespace Lexers
