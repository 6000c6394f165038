#pragma once

#include "foundation/Types.h"

#include <QString>
#include <optional>

// The charset declared in an HTML header in the form
//   <meta http-equiv="Content-Type" content="text/html; charset=VALUE">
// (the short <meta charset=...> form is not recognised).
namespace HeaderCharset {

struct TRange {
    qsizetype Start = 0; // first character of VALUE
    qsizetype End = 0;   // the closing quote
};

// Finds VALUE: case-insensitively the attribute text http-equiv="Content-Type",
// after it "charset", after that "=", after that the next double quote.
std::optional<TRange> Find(const QString& text);

// VALUE of a style sheet's rule @charset "VALUE"; at the start of the text
// (a byte order mark before it is allowed; single quotes too).
std::optional<TRange> FindCssCharset(const QString& text);

// The encoding the header names (UTF-8, UTF-16, ISO-8859-1, compared without
// case, in this order); ANSI when there is no declaration or no match.
TSynEncoding EncodingOf(const QString& text);

} // namespace HeaderCharset
