#include "projects/ProjectUi.h"

namespace {

class TNoProjectUi final : public TProjectUi {
public:
    bool EditProject(QPoint, const QString&, TProjectInfo&, bool, const QList<QPair<QString, int>>&,
                     const QString&, const QString&) override {
        return false;
    }
    int SelectProject(const QString&, const QStringList&, int&) override { return 2; }
    bool OrderProjects(QPoint, const QStringList&, int&, std::vector<int>&) override {
        return false;
    }
};

TNoProjectUi g_none;
TProjectUi* g_ui = &g_none;

} // namespace

TProjectUi& ProjectUi() {
    return *g_ui;
}

TProjectUi* SetProjectUi(TProjectUi* ui) {
    TProjectUi* previous = g_ui == &g_none ? nullptr : g_ui;
    g_ui = ui ? ui : &g_none;
    return previous;
}
