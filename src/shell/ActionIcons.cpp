/*
 * Maps the main window's command names to icon names from the desktop theme and to bundled SVG
 * files, and builds icons from that table. Apply walks the whole table and looks each entry's
 * object name up in the caller's hash. Actions missing from the hash are skipped, and actions not
 * in the table keep whatever icon they had. ProgramIcon follows the same theme-first,
 * resource-second pattern, keyed by AppId.
 */
#include "shell/ActionIcons.h"

#include "common/LazyIcon.h"

#include <QAction>

namespace {

// Names that the freedesktop naming rules leave out (save all, save as
// template, the log) use the names common themes give them.
const TActionIcon IconTable[] = {
    {"ActionOpen", "document-open", "document-open"},
    {"ActionClose", "window-close", "document-close"},
    {"ActionSave", "document-save", "document-save"},
    {"ActionSaveAs", "document-save-as", "document-save-as"},
    {"ActionSaveAll", "document-save-all", "document-save-all"},
    {"ActionTemplate", "document-save-as-template", "document-save-as-template"},
    {"ActionUndo", "edit-undo", "edit-undo"},
    {"ActionRedo", "edit-redo", "edit-redo"},
    {"ActionCut", "edit-cut", "edit-cut"},
    {"ActionCopy", "edit-copy", "edit-copy"},
    {"ActionPaste", "edit-paste", "edit-paste"},
    {"ActionFind", "edit-find", "edit-find"},
    {"ActionReplace", "edit-find-replace", "edit-find-replace"},
    {"ActionFindPrev", "go-up", "go-up"},
    {"ActionFindNext", "go-down", "go-down"},
    {"ActionMisspell", "tools-check-spelling", "tools-check-spelling"},
    {"ActionPrint", "document-print", "document-print"},
    {"ActionPreviousWin", "go-previous", "go-previous"},
    {"ActionNextWin", "go-next", "go-next"},
    {"ActionSelectDoc", "view-list-details", "view-list"},
    {"ActionTransfer", "document-send", "document-send"},
    {"ActionShowLog", "text-x-log", "text-x-log"},
    {"ActionPreview", "document-print-preview", "document-print-preview"},
    {"ActionExtPreview", "internet-web-browser", "internet-web-browser"},
    {"ActionShowRef", "help-contents", "help-contents"},
    {"ActionExit", "application-exit", "application-exit"},
    {"ActionClearServer", "edit-delete", "edit-delete"},
    {"ActionProjectNew", "folder-new", "folder-new"},
    {"ActionProjectEdit", "document-properties", "document-properties"},
    {"ActionAbout", "help-about", "help-about"},
};

} // namespace

namespace ActionIcons {

// Exposes the table read-only; its entries point at string literals, so the span stays valid for
// the whole run.
std::span<const TActionIcon> Table() {
    return IconTable;
}

// The lambda copies `entry`, a struct of three pointers, so the caller's reference need not
// outlive the call; the strings those pointers reach must, and the table's do.
QIcon Icon(const TActionIcon& entry) {
    // Looked up in the theme when first shown: the search through the
    // theme's folders is paid only for the pictures of what is open.
    return LazyIcon::Make([entry] {
        // The fallback file is named by Fallback under the resource prefix, e.g. "document-open"
        // gives ":/icons/actions/document-open.svg"; fromTheme returns that resource icon when the
        // theme has nothing under ThemeName.
        const QString fallback =
            QStringLiteral(":/icons/actions/%1.svg").arg(QLatin1String(entry.Fallback));
        return QIcon::fromTheme(QLatin1String(entry.ThemeName), QIcon(fallback));
    });
}

// QHash::value yields a null pointer for a name not in `actions`, which the if skips.
void Apply(const QHash<QString, QAction*>& actions) {
    for (const TActionIcon& entry : IconTable)
        if (QAction* a = actions.value(QLatin1String(entry.Action))) a->setIcon(Icon(entry));
}

// Looked up at once rather than through LazyIcon; the fallback is the resource under :/icons/app/
// named after AppId.
QIcon ProgramIcon() {
    return QIcon::fromTheme(QLatin1String(AppId),
                            QIcon(QStringLiteral(":/icons/app/%1.svg").arg(QLatin1String(AppId))));
}

} // namespace ActionIcons
