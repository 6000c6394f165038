#pragma once

#include <QString>

// A text as the argument of a script call: on one line, with the characters
// that would end the string or the markup written as references, and broken
// into continuation lines (each but the last ending in a backslash) at the
// right edge. The result starts with a blank. `rightEdge` <= 0 never breaks.
QString JsArgumentFromText(const QString& text, int rightEdge);
