#pragma once

#include <QIcon>

// The icon of an action (by its name) or of a drop-down button (by its
// untranslated hint): a few letters in the style of what the command writes,
// or a small drawing where letters say little. Null when there is none.
QIcon AuthoringIcon(const char* key);
