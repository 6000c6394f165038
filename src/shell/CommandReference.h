#pragma once

#include <QString>
#include <vector>

class THauptForm;

// The command reference of the help: every menu with its commands and keys,
// the commands that have only a key, and the editor's own keys. It is made
// from the window's menus and its default keyboard layout, so it says what
// the program does.
namespace CommandReference {

struct TRow {
    QString Name; // the command's object name (empty for editor commands)
    int Tag = 0;  // the command number of the keyboard layout (0: none)
    QString Caption;
    QString Keys; // e.g. "F2, Ctrl+S"
    QString Hint;
    bool Editor = false; // one of the editor's own commands
};

struct TGroup {
    QString Title; // e.g. "File › New"
    std::vector<TRow> Rows;
};

std::vector<TGroup> Collect(const THauptForm& form);
// A whole page in the UI language `language` ("en", "de", ...).
QString Html(const std::vector<TGroup>& groups, const QString& language);
// Writes the page of `form` through the safe writer.
bool Write(const THauptForm& form, const QString& language, const QString& fileName,
           QString* error);

} // namespace CommandReference
