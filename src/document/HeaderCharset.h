#pragma once

#include "foundation/Types.h"

#include <QString>
#include <optional>
#include <vector>

// The charset a document declares: in an HTML header the long form
//   <meta http-equiv="Content-Type" content="text/html; charset=VALUE">
// or the short one
//   <meta charset="VALUE">
// and at the start of a style sheet @charset "VALUE";
namespace HeaderCharset {

struct TRange {
    qsizetype Start = 0; // first character of VALUE
    qsizetype End = 0;   // one past its last character
};

// VALUE of the long form: case-insensitively the attribute text
// http-equiv="Content-Type", after it "charset", after that "=", after that
// the next double quote.
std::optional<TRange> Find(const QString& text);

// VALUE of the first <meta> element with a charset attribute (quoted with
// either quote, or unquoted).
std::optional<TRange> FindMetaCharset(const QString& text);

// VALUE of a style sheet's rule @charset "VALUE"; at the start of the text
// (a byte order mark before it is allowed; single quotes too).
std::optional<TRange> FindCssCharset(const QString& text);

// Every declaration a change of encoding rewrites, without overlaps, in text order.
std::vector<TRange> FindDeclarations(const QString& text);

// The encoding the header names (UTF-8, UTF-16, ISO-8859-1, compared without
// case, in this order): the long form when there is one, else the short one;
// ANSI when there is no declaration or no match.
TSynEncoding EncodingOf(const QString& text);

} // namespace HeaderCharset
