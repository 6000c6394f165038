/*
 * Shows the project dialogs on screen, each as a new modal dialog parented to FParent. The project
 * order is edited in the shared list editor, and each name carries its starting position so that
 * the final order can be reported back.
 */
#include "projects/ProjectUiWidgets.h"

#include "common/EditHistListDlg.h"
#include "foundation/Gettext.h"
#include "projects/ProjectDlg.h"
#include "projects/SelectProjectDlg.h"

#include <memory>

bool TWidgetProjectUi::EditProject(QPoint pos, const QString& title, TProjectInfo& project,
                                   bool tlsAvailable,
                                   const QList<QPair<QString, int>>& dictLanguages,
                                   const QString& defaultPath, const QString& iniName) {
    TProjectDialog dialog(FParent);
    // Stored dialog settings are loaded only when an ini name is given.
    if (!iniName.isEmpty()) dialog.LoadFromIni(iniName);
    return dialog.Execute(pos, title, project, tlsAvailable, dictLanguages, defaultPath);
}

int TWidgetProjectUi::SelectProject(const QString& caption, const QStringList& names, int& index) {
    TSelectProjectDialog dialog(FParent);
    return dialog.Execute(caption, names, index);
}

bool TWidgetProjectUi::OrderProjects(QPoint pos, const QStringList& names, int& index,
                                     std::vector<int>& order) {
    TListEntries entries;
    // Each entry owns a shared int holding its position in `names`, and that int stays with the
    // entry through moves.
    for (int i = 0; i < names.size(); ++i)
        entries.push_back(TListEntry{names[i], std::make_shared<int>(i)});
    if (!EditListEntries(pos, Tr("Order of Projects"), Tr("Projects"), index, false, true, entries))
        return false;
    order.clear();
    // Only entries that were kept come back, so `order` can be shorter than `names`: removing the
    // second of three names gives {0, 2}.
    for (const TListEntry& e : entries)
        order.push_back(*std::static_pointer_cast<int>(e.Object));
    return true;
}
