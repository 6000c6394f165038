#pragma once

#include "authoring/HtStrings.h"

// Runs the commands of the kinds that work on markup already in the
// document (ikHtmlCode .. ikImageMap). False when cancelled or nothing changed.
bool ExecuteMarkupCommand(const TAuthoringCommand& command, TAuthoringContext& context);
