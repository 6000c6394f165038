#pragma once

#include "keyboard/KeyLayout.h"

#include <QString>
#include <cstdint>
#include <vector>

// The commands the keyboard layout can bind, by category: the editor's own
// commands first ("Editor"), then the command actions of the windows in the
// order they are added. Names and categories are stored as shown (translated).

struct TCommandName {
    uint16_t Value = 0;
    QString Name;
};

class TCategoryItem {
public:
    explicit TCategoryItem(QString category = QString()) : FCategory(std::move(category)) {}
    void AddCommand(const QString& name, uint16_t value);
    void SetCommand(std::vector<TCommandName> commands) { FCommands = std::move(commands); }
    bool IsCommand(uint16_t value) const;

    QString FCategory;
    std::vector<TCommandName> FCommands;
    int FCount() const { return static_cast<int>(FCommands.size()); }
};

class TQuillCommands {
public:
    // Starts with the category "Editor" holding the editor commands.
    TQuillCommands();

    // Appends to `category`, creating it at the end when it is new.
    void AddCommand(const QString& category, const QString& name, uint16_t value);
    bool IsCommand(uint16_t value) const;
    // Name and category of a command ("" when unknown); the name only
    // within one category when `category` is given.
    QString CommandName(uint16_t value) const;
    QString CommandName(uint16_t value, const QString& category) const;
    QString CategoryName(uint16_t value) const;

    const std::vector<TCategoryItem>& Categories() const { return FCategories; }
    int Count() const; // commands in all categories

private:
    std::vector<TCategoryItem> FCategories;
};

namespace KeyLayout {

// Gives every command of the catalogue that has no stroke one: an editor
// command one without key, an action (in `actions`, list order) its own key
// unless a stroke already uses that key. Keeps newer commands usable with a
// layout written before they existed.
void Complete(TKeyStrokes& strokes, const std::vector<TActionKey>& actions);

// Gives the stroke at `index` the combination (key 0: none). A stroke that
// already uses the combination (the stroke itself included) is named to
// `confirm`, which may refuse; on consent it loses its key. False when
// refused or the index is out of range.
template <typename Confirm>
bool AssignKey(TKeyStrokes& strokes, size_t index, uint16_t key, uint16_t shift,
               Confirm&& confirm) {
    if (index >= strokes.size()) return false;
    if (key != 0) {
        for (size_t i = 0; i < strokes.size(); ++i) {
            if (strokes[i].Key != key || strokes[i].Shift != shift) continue;
            if (!confirm(strokes[i])) return false;
            strokes[i].Key = 0;
            strokes[i].Shift = 0;
        }
    }
    strokes[index].Key = key;
    strokes[index].Shift = key ? shift : uint16_t(0);
    return true;
}

} // namespace KeyLayout
