#pragma once

#include "keyboard/KeyLayout.h"

#include <QList>

class QAction;
class QObject;
class QWidget;

// Command actions are the actions with a tag above 1001 (their data) and a
// category (the property "category"): the ones the keyboard layout binds.
namespace ActionKeys {

bool IsCommandAction(const QAction* action);
// The command actions of a window: its action list first, in list order,
// then those its children hold, each once.
QList<QAction*> CommandActions(const QWidget* window);
// The action's own key (before any layout gave it one).
KeyLayout::TActionKey OwnKey(const QAction* action);
// Gives every command action in `actions` the keys the layout has for its tag
// (none when it has none).
void Apply(const QList<QAction*>& actions, const TKeyStrokes& layout);

} // namespace ActionKeys
