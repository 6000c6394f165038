/*
 * Finds a window's command actions and gives them the keys a layout assigns. The first time Apply
 * touches an action, KeepOwnKey saves its shortcut in the property "ownKey", so OwnKey still
 * reports that key after a layout has replaced the shortcut.
 */
#include "keyboard/ActionKeys.h"

#include <QAction>
#include <QKeySequence>
#include <QSet>
#include <QVariant>
#include <QWidget>

namespace ActionKeys {

bool IsCommandAction(const QAction* action) {
    return action && action->data().toInt() > 1001 &&
           !action->property("category").toString().isEmpty();
}

QList<QAction*> CommandActions(const QWidget* window) {
    QList<QAction*> result;
    QSet<const QAction*> seen;
    // The set keeps an action that is both in the window's list and among its children from being
    // taken twice.
    auto take = [&](QAction* a) {
        if (!IsCommandAction(a) || seen.contains(a)) return;
        seen.insert(a);
        result << a;
    };
    for (QAction* a : window->actions())
        take(a);
    for (QAction* a : window->findChildren<QAction*>())
        take(a);
    return result;
}

namespace {
// The key an action was made with, kept before a layout replaces it.
const char* const OwnKeyProperty = "ownKey";

void KeepOwnKey(QAction* action) {
    if (!action->property(OwnKeyProperty).isValid())
        action->setProperty(OwnKeyProperty, action->shortcut());
}
} // namespace

KeyLayout::TActionKey OwnKey(const QAction* action) {
    KeyLayout::TActionKey k{static_cast<uint16_t>(action->data().toInt())};
    const QVariant kept = action->property(OwnKeyProperty);
    const QKeySequence s = kept.isValid() ? kept.value<QKeySequence>() : action->shortcut();
    // Only the first chord counts; a key without a layout code gives key and shift 0.
    if (!s.isEmpty() && !KeyCodes::FromQtCombination(s[0].toCombined(), k.Key, k.Shift))
        k.Key = k.Shift = 0;
    return k;
}

void Apply(const QList<QAction*>& actions, const TKeyStrokes& layout) {
    for (QAction* a : actions) {
        if (!IsCommandAction(a)) continue;
        KeepOwnKey(a);
        const auto tag = static_cast<uint16_t>(a->data().toInt());
        QList<QKeySequence> keys;
        // Every stroke with this tag and a key adds a shortcut, and combinations that give 0 are
        // skipped. An empty list clears the action's keys.
        for (const TKeyStroke& s : layout)
            if (s.Command == tag && s.Key)
                if (const int c = KeyCodes::QtCombination(s.Key, s.Shift)) keys << QKeySequence(c);
        a->setShortcuts(keys);
    }
}

} // namespace ActionKeys
