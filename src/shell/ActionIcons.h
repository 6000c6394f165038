#pragma once

#include <QHash>
#include <QIcon>
#include <QString>
#include <span>

class QAction;

// The pictures of the main window's commands. Each comes from the desktop's
// icon theme under its freedesktop name, so the tool bars follow the theme
// where it has one, and otherwise from a picture of our own bundled with the
// program, so they look complete on a bare system too.
struct TActionIcon {
    const char* Action;    // object name of the action
    const char* ThemeName; // freedesktop icon name
    const char* Fallback;  // SVG below :/icons/actions/
};

namespace ActionIcons {

std::span<const TActionIcon> Table();
QIcon Icon(const TActionIcon& entry);
// Gives every action of the table that is in `actions` its picture.
void Apply(const QHash<QString, QAction*>& actions);

// The program's own icon (window, task bar, desktop entry).
inline constexpr const char* AppId = "org.brightfold.Quill";
QIcon ProgramIcon();

} // namespace ActionIcons
