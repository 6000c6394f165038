/*
 * Declares the on-screen TProjectUi, which opens the real project dialogs over a parent widget.
 */
#pragma once

#include "projects/ProjectUi.h"

class QWidget;

// The project dialogs on the screen.
class TWidgetProjectUi final : public TProjectUi {
public:
    explicit TWidgetProjectUi(QWidget* parent) : FParent(parent) {}
    bool EditProject(QPoint pos, const QString& title, TProjectInfo& project, bool tlsAvailable,
                     const QList<QPair<QString, int>>& dictLanguages, const QString& defaultPath,
                     const QString& iniName) override;
    int SelectProject(const QString& caption, const QStringList& names, int& index) override;
    bool OrderProjects(QPoint pos, const QStringList& names, int& index,
                       std::vector<int>& order) override;

private:
    // Parent of every dialog opened here; it is not owned, so it must outlive the calls.
    QWidget* FParent;
};
