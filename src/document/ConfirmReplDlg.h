#pragma once

#include "document/TextSearch.h"

#include <QPoint>
#include <QString>

// "Confirm replacement": "&Yes", "&No", "&All" or "Cancel" before one
// replacement, placed under the match so that it does not cover it. It is a
// message of the program's prompt, so tests answer it from their script.
class TConfirmReplDialog {
public:
    // `below`: the screen point of the match's column on the line under the match.
    static TReplaceAction Execute(const QString& findText, const QString& replaceText,
                                  QPoint below);
};
