/*
 * Shows a modal picker for named character references: a combo box lists the groups of a
 * THtmlCharTable, and a two-column tree lists the chosen group's entries by description, each with
 * its reference. Execute runs Setup, which fills the groups and shows the first one. It then
 * places the dialog at the mouse pointer and, on accept, returns the current row's reference.
 * Changing the combo box refills the list through ShowGroup. The dialog keeps a pointer to the
 * table, so the table must stay alive as long as ShowGroup can run.
 */
#include "authoring/HtmlCharDlg.h"

#include "authoring/DialogPlacement.h"
#include "authoring/HtmlCharTable.h"
#include "foundation/Gettext.h"

#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

THtmlCharDialog::THtmlCharDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("THtmlCharDialog"));
    setWindowTitle(Tr("HTML special characters"));
    auto* groupLabel = new QLabel(Tr("Group:"), this);
    FGroups = new QComboBox(this);
    FGroups->setObjectName(QStringLiteral("cbGroup"));
    groupLabel->setBuddy(FGroups);
    FList = new QTreeWidget(this);
    FList->setObjectName(QStringLiteral("lvChars"));
    FList->setColumnCount(2);
    FList->setHeaderLabels({Tr("Description"), Tr("HTML name")});
    FList->setRootIsDecorated(false);
    FList->setUniformRowHeights(true);
    FList->setAllColumnsShowFocus(true);
    FList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    FList->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    FList->header()->setStretchLastSection(false);
    FList->setMinimumSize(420, 320);
    FOk = new QPushButton(TrD(DomainDialogs, "OK"), this);
    FOk->setDefault(true);
    auto* cancel = new QPushButton(TrD(DomainDialogs, "Cancel"), this);

    auto* top = new QHBoxLayout;
    top->addWidget(groupLabel);
    top->addWidget(FGroups, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FOk);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(FList, 1);
    layout->addLayout(buttons);

    // Each combo change rebuilds the list from FTable. Setup blocks this signal while refilling
    // and then calls ShowGroup itself.
    connect(FGroups, &QComboBox::currentIndexChanged, this, &THtmlCharDialog::ShowGroup);
    // Double-click and OK both accept only when the current row has a non-empty reference, so an
    // empty group cannot close the dialog with an empty result.
    connect(FList, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (!Chosen().isEmpty()) accept();
    });
    connect(FOk, &QPushButton::clicked, this, [this] {
        if (!Chosen().isEmpty()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void THtmlCharDialog::Setup(const THtmlCharTable& table) {
    FTable = &table;
    // Blocks currentIndexChanged so that clearing and adding items does not run ShowGroup at every
    // step; the explicit call below shows the final group once.
    const QSignalBlocker block(FGroups);
    FGroups->clear();
    for (const THtmlCharGroup& g : table.Groups())
        FGroups->addItem(g.GroupName());
    // The index is -1 for a table without groups, which ShowGroup treats as nothing to show.
    FGroups->setCurrentIndex(table.Groups().empty() ? -1 : 0);
    ShowGroup(FGroups->currentIndex());
}

void THtmlCharDialog::ShowGroup(int index) {
    FList->clear();
    // A missing table or an index out of range, including -1 from an empty combo box, leaves the
    // list empty.
    if (!FTable || index < 0 || index >= static_cast<int>(FTable->Groups().size())) return;
    std::vector<const THtmlChar*> entries;
    for (const THtmlChar& c : FTable->Groups()[static_cast<size_t>(index)].Chars())
        if (!c.Desc.isEmpty()) entries.push_back(&c);
    // The stable sort keeps file order among descriptions that differ only in case; for example,
    // entries "A" then "a" stay in that order.
    std::stable_sort(entries.begin(), entries.end(), [](const THtmlChar* a, const THtmlChar* b) {
        return a->Desc.compare(b->Desc, Qt::CaseInsensitive) < 0;
    });
    QList<QTreeWidgetItem*> items;
    for (const THtmlChar* c : entries)
        items << new QTreeWidgetItem(QStringList{c->Desc, c->Name});
    FList->addTopLevelItems(items);
    // Making the first row current lets OK and Enter work at once.
    if (!items.isEmpty()) FList->setCurrentItem(items.first());
}

QString THtmlCharDialog::Chosen() const {
    const QTreeWidgetItem* item = FList->currentItem();
    // Column 1 holds the reference. The result is empty when no row is current.
    return item ? item->text(1) : QString();
}

bool THtmlCharDialog::Execute(const THtmlCharTable& table, QString& reference) {
    Setup(table);
    PlaceDialog(this, TPromptPos::Here(QCursor::pos()));
    FList->setFocus();
    // On cancel, `reference` keeps whatever the caller passed in.
    if (exec() != QDialog::Accepted) return false;
    reference = Chosen();
    return true;
}
