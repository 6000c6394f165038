#pragma once

#include "document/FileTypes.h"
#include "foundation/Types.h"

#include <QString>
#include <optional>

// The text a new document starts with, and the caret marker of templates.
namespace TemplateText {

// A marker line: "$" + caret line + "," + caret column, written as the last
// line of a template. Only the last line counts, so a template whose body
// holds a line starting with "$" (for example "$(function(){") keeps it.
// Removes the marker from `text` ('\n' line breaks) and returns the caret; a
// missing or malformed number counts as 1.
std::optional<TBufferCoord> TakeCaretMarker(QString& text);

// "$" + line + "," + column
QString CaretMarkerLine(TBufferCoord caret);

// The skeleton of a new document of a non-HTML type (CSS gets the charset of
// `encoding`); `caret` receives where the caret goes.
QString NewDocumentText(TFileTypes type, TSynEncoding encoding, TBufferCoord& caret);

// The program's default HTML template with "%s" (any case) replaced by the
// charset name of `encoding`.
QString FillCharset(const QString& text, TSynEncoding encoding);

} // namespace TemplateText
