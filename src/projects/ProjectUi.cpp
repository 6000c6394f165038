/*
 * Supplies one shared TProjectUi that never shows a dialog and answers every dialog as if Cancel
 * were chosen.
 */
#include "projects/ProjectUi.h"

namespace {

class TNoProjectUi final : public TProjectUi {
public:
    bool EditProject(QPoint, const QString&, TProjectInfo&, bool, const QList<QPair<QString, int>>&,
                     const QString&, const QString&) override {
        return false;
    }
    // 2 is the Cancel answer of the start-up selection.
    int SelectProject(const QString&, const QStringList&, int&) override { return 2; }
    bool OrderProjects(QPoint, const QStringList&, int&, std::vector<int>&) override {
        return false;
    }
};

} // namespace

TProjectUi& NoProjectUi() {
    static TNoProjectUi none;
    return none;
}
