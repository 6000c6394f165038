#pragma once

#include "projects/ProjectInfo.h"

#include <QList>
#include <QPair>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The project dialogs as the main window uses them. The window program hands
// the real dialogs over (through TAppPromptContext); tests hand scripted answers.
class TProjectUi {
public:
    virtual ~TProjectUi() = default;

    // The project dialog: edits `project` in place on OK. `dictLanguages` are
    // (name, language id) pairs; `defaultPath` is the projects root.
    virtual bool EditProject(QPoint pos, const QString& title, TProjectInfo& project,
                             bool tlsAvailable, const QList<QPair<QString, int>>& dictLanguages,
                             const QString& defaultPath, const QString& iniName) = 0;

    // The start-up selection: returns 1 Open, 2 Cancel, 4 Other, 6 New; `index` in and out.
    virtual int SelectProject(const QString& caption, const QStringList& names, int& index) = 0;

    // "Order of Projects": reorders and removes entries; false on Cancel.
    // `order` receives, for each remaining entry, its former position.
    virtual bool OrderProjects(QPoint pos, const QStringList& names, int& index,
                               std::vector<int>& order) = 0;
};

// Dialogs that are never shown: Cancel everywhere.
TProjectUi& NoProjectUi();
