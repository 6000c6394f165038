/*
 * Turns each kind of TPromptPos into a TMsgPos and passes it to Placement::PlaceWindow.
 */
#include "authoring/DialogPlacement.h"

#include "common/WidgetPrompt.h"

#include <QCursor>
#include <QWidget>

void PlaceDialog(QWidget* dialog, TPromptPos pos) {
    switch (pos.Kind) {
    case TPromptPos::CenterScreen:
        Placement::PlaceWindow(dialog, TMsgPos::CenterScreen());
        return;
    case TPromptPos::At:
        Placement::PlaceWindow(dialog, TMsgPos{pos.Point.x(), pos.Point.y()});
        return;
    case TPromptPos::AtMouse: {
        // Negative coordinates are clamped to 0; for example, a pointer at (-5, 100) gives (0,
        // 120).
        const QPoint p = QCursor::pos() + QPoint(0, 20);
        Placement::PlaceWindow(dialog, TMsgPos{std::max(0, p.x()), std::max(0, p.y())});
        return;
    }
    }
}
