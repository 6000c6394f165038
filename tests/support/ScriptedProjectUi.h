/*
 * Stands in for the project dialogs in tests by taking one queued callback per call from the queue
 * for that dialog. Every call uses up its entry, whatever the callback returns. The two counters
 * record every call to the edit and selection dialogs, including calls made after their queue ran
 * empty, so a test can check how often a flow opened them.
 */
#pragma once

#include "projects/ProjectUi.h"

#include <deque>
#include <functional>

// Answers the project dialogs from a script; with no script left, the
// selection dialog opens the preselected project and the others cancel.
class TScriptedProjectUi final : public TProjectUi {
public:
    using TEdit = std::function<bool(const QString& title, TProjectInfo& project)>;
    using TSelect = std::function<int(const QStringList& names, int& index)>;
    using TOrder =
        std::function<bool(const QStringList& names, int& index, std::vector<int>& order)>;

    std::deque<TEdit> Edits;
    std::deque<TSelect> Selects;
    std::deque<TOrder> Orders;
    int EditCalls = 0;
    int SelectCalls = 0;

    bool EditProject(QPoint, const QString& title, TProjectInfo& project, bool,
                     const QList<QPair<QString, int>>&, const QString& defaultPath,
                     const QString&) override {
        ++EditCalls;
        // The default path is filled in before the script is consulted, so a callback sees it, and
        // even a call with no script left hands back the project with the path set.
        if (project.ProjPath.isEmpty()) project.ProjPath = defaultPath;
        if (Edits.empty()) return false;
        auto f = Edits.front();
        Edits.pop_front();
        const bool ok = f(title, project);
        // Changed is set only when the callback accepts; a callback returning false leaves the
        // flag as it was.
        if (ok) project.Changed = true;
        return ok;
    }
    int SelectProject(const QString&, const QStringList& names, int& index) override {
        ++SelectCalls;
        if (Selects.empty()) return 1;
        auto f = Selects.front();
        Selects.pop_front();
        return f(names, index);
    }
    bool OrderProjects(QPoint, const QStringList& names, int& index,
                       std::vector<int>& order) override {
        // With no script left the order dialog reports a cancel and leaves names, index and order
        // untouched.
        if (Orders.empty()) return false;
        auto f = Orders.front();
        Orders.pop_front();
        return f(names, index, order);
    }
};
