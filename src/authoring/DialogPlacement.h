#pragma once

#include "authoring/AuthoringContext.h"

class QWidget;

// Moves a prompt to its place: 20 pixels below the mouse pointer, centred
// on the screen, or at a point; always inside the screen.
void PlaceDialog(QWidget* dialog, TPromptPos pos);
