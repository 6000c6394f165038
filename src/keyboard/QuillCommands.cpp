/*
 * Builds the command catalogue, a list of categories that each hold value-name pairs, and
 * completes loaded layouts against it. Lookups scan the categories in order and stop at the first
 * match, so a value added to two categories is named and categorized by the earlier one. Complete
 * relies on KeyLayout::Find and FindKey and, unlike KeyLayout::Default, never takes a key away
 * from an existing stroke.
 */
#include "keyboard/QuillCommands.h"

#include "foundation/Gettext.h"
#include "keyboard/EditorCommands.h"

#include <algorithm>

void TCategoryItem::AddCommand(const QString& name, uint16_t value) {
    // Duplicates are not checked, so the same value may appear twice.
    FCommands.push_back({value, name});
}

bool TCategoryItem::IsCommand(uint16_t value) const {
    return std::any_of(FCommands.begin(), FCommands.end(),
                       [value](const TCommandName& c) { return c.Value == value; });
}

TQuillCommands::TQuillCommands() {
    // The category's own name stays English in every language.
    TCategoryItem editor(QStringLiteral("Editor"));
    // Command names are translated once, as the catalogue is built.
    for (const TEditorCommandInfo& c : EditorCommands())
        editor.AddCommand(Tr(c.Name), c.Command);
    FCategories.push_back(std::move(editor));
}

void TQuillCommands::AddCommand(const QString& category, const QString& name, uint16_t value) {
    for (TCategoryItem& c : FCategories) {
        // Categories are matched by exact name, and only a new name appends a category, so names
        // added through this method stay unique.
        if (c.FCategory == category) {
            c.AddCommand(name, value);
            return;
        }
    }
    FCategories.emplace_back(category);
    FCategories.back().AddCommand(name, value);
}

bool TQuillCommands::IsCommand(uint16_t value) const {
    return std::any_of(FCategories.begin(), FCategories.end(),
                       [value](const TCategoryItem& c) { return c.IsCommand(value); });
}

QString TQuillCommands::CommandName(uint16_t value) const {
    for (const TCategoryItem& c : FCategories)
        for (const TCommandName& n : c.FCommands)
            if (n.Value == value) return n.Name;
    return QString();
}

QString TQuillCommands::CommandName(uint16_t value, const QString& category) const {
    for (const TCategoryItem& c : FCategories) {
        if (c.FCategory != category) continue;
        for (const TCommandName& n : c.FCommands)
            if (n.Value == value) return n.Name;
    }
    return QString();
}

QString TQuillCommands::CategoryName(uint16_t value) const {
    for (const TCategoryItem& c : FCategories)
        if (c.IsCommand(value)) return c.FCategory;
    return QString();
}

int TQuillCommands::Count() const {
    int n = 0;
    for (const TCategoryItem& c : FCategories)
        n += c.FCount();
    return n;
}

namespace KeyLayout {

void Complete(TKeyStrokes& strokes, const std::vector<TActionKey>& actions) {
    for (const TEditorCommandInfo& c : EditorCommands())
        if (!Find(strokes, c.Command)) strokes.push_back(TKeyStroke{0, 0, 0, 0, c.Command});
    for (const TActionKey& a : actions) {
        if (a.Tag <= 1001 || Find(strokes, a.Tag)) continue;
        // A key is given only when it is free. The check also sees strokes appended earlier in
        // this loop: of two actions with the same key, the first in `actions` gets it and the
        // second gets none.
        const bool free = a.Key != 0 && !FindKey(strokes, a.Key, a.Shift);
        strokes.push_back(
            TKeyStroke{free ? a.Key : uint16_t(0), free ? a.Shift : uint16_t(0), 0, 0, a.Tag});
    }
}

} // namespace KeyLayout
