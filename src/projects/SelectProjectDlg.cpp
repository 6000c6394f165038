/*
 * Lists the project names for the start-up choice, sorted without regard to case unless Unsorted
 * is checked, and returns the button that ended the dialog. Each item stores its position in the
 * given names. Selection and the `index` answer therefore stay list positions whatever the display
 * order.
 */
#include "projects/SelectProjectDlg.h"

#include "foundation/Gettext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TSelectProjectDialog::TSelectProjectDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TSelectProjectDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Tr("Select the project to open:"), this));
    lbProjects = new QListWidget(this);
    layout->addWidget(lbProjects, 1);
    auto* row = new QHBoxLayout;
    auto* open = new QPushButton(Tr("Open"), this);
    // "Other" is also a tool page: the button has its own translation.
    auto* other = new QPushButton(TrC("button", "Other"), this);
    auto* create = new QPushButton(Tr("New"), this);
    btnUnsorted = new QPushButton(Tr("Unsorted"), this);
    btnUnsorted->setCheckable(true);
    auto* cancel = new QPushButton(Tr("Cancel"), this);
    open->setDefault(true);
    for (QPushButton* b : {open, other, create, btnUnsorted, cancel})
        row->addWidget(b);
    layout->addLayout(row);
    // Each button ends the dialog with its own result code, and Execute passes that code on.
    connect(open, &QPushButton::clicked, this, [this] { done(srOpen); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(srCancel); });
    connect(other, &QPushButton::clicked, this, [this] { done(srOther); });
    connect(create, &QPushButton::clicked, this, [this] { done(srNew); });
    connect(lbProjects, &QListWidget::itemDoubleClicked, this, [this] { done(srOpen); });
    // Refilling keeps the current project selected across the switch; an empty list asks for
    // position 0.
    connect(btnUnsorted, &QPushButton::toggled, this, [this](bool unsorted) {
        const QListWidgetItem* cur = lbProjects->currentItem();
        Fill(!unsorted, cur ? cur->data(Qt::UserRole).toInt() : 0);
    });
    resize(360, 320);
}

void TSelectProjectDialog::Fill(bool sorted, int select) {
    FSorted = sorted;
    lbProjects->clear();
    QList<int> order;
    for (int i = 0; i < FNames.size(); ++i)
        order << i;
    if (sorted)
        std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
            return FNames[a].compare(FNames[b], Qt::CaseInsensitive) < 0;
        });
    for (int i : order) {
        auto* item = new QListWidgetItem(FNames[i], lbProjects);
        item->setData(Qt::UserRole, i); // the list index travels with the name
        if (i == select) lbProjects->setCurrentItem(item);
    }
    // An `index` that matches no item, such as -1 or a position past the end, selects the first
    // row.
    if (!lbProjects->currentItem() && lbProjects->count() > 0) lbProjects->setCurrentRow(0);
}

int TSelectProjectDialog::Execute(const QString& caption, const QStringList& names, int& index) {
    setWindowTitle(caption);
    FNames = names;
    // Every run starts sorted; if the button was left checked, this also refills the list once
    // through toggled.
    btnUnsorted->setChecked(false);
    Fill(true, index);
    const int result = exec();
    if (result == srOpen) {
        if (const QListWidgetItem* cur = lbProjects->currentItem())
            index = cur->data(Qt::UserRole).toInt();
        else
            return srCancel;
    }
    // Escape or closing the window gives Rejected (0), which is reported as Cancel.
    return result == QDialog::Rejected ? srCancel : result;
}
