/*
 * Shows the given dictionary choices as a check list sorted by name, lets the user tick them one
 * by one or all at once through SetAll, and hands the ticks back through Choices after the dialog
 * closes. Each item carries its choice's Id in Qt::UserRole, so Choices rebuilds name, id and tick
 * from the list alone, in the sorted order rather than the order passed in.
 */
#include "spell/SpellDictionariesDlg.h"

#include "foundation/Gettext.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

TSpellDictionariesDlg::TSpellDictionariesDlg(const QString& caption,
                                             const std::vector<TDictChoice>& choices,
                                             QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(caption);
    setObjectName(QStringLiteral("SpellDictionariesDlg"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Tr("Select dictionaries to be loaded"), this));
    auto* title = new QLabel(Tr("Languages"), this);
    layout->addWidget(title);
    lbLanguages = new QListWidget(this);
    lbLanguages->setObjectName(QStringLiteral("lbLanguages"));
    lbLanguages->setUniformItemSizes(true);
    title->setBuddy(lbLanguages);
    // The caller's vector is copied and sorted by the current locale's collation; stable_sort
    // keeps choices with equal names in the order they were given.
    std::vector<TDictChoice> sorted = choices;
    std::stable_sort(sorted.begin(), sorted.end(), [](const TDictChoice& a, const TDictChoice& b) {
        return QString::localeAwareCompare(a.Name, b.Name) < 0;
    });
    for (const TDictChoice& c : sorted) {
        auto* item = new QListWidgetItem(c.Name, lbLanguages);
        // The id is stored on the item and read back with toInt in Choices, since two choices may
        // share a display name.
        item->setData(Qt::UserRole, c.Id);
        // The checkable flag is added to the item's existing flags, so it stays selectable and
        // enabled.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(c.Checked ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(lbLanguages);
    auto* row = new QHBoxLayout;
    auto* none = new QPushButton(Tr("Select none"), this);
    auto* all = new QPushButton(Tr("Select all"), this);
    // The dialog is the context object of both connections, so they end when the dialog is
    // destroyed.
    connect(none, &QPushButton::clicked, this, [this] { SetAll(false); });
    connect(all, &QPushButton::clicked, this, [this] { SetAll(true); });
    row->addWidget(none);
    row->addWidget(all);
    row->addStretch();
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The button texts come from the dialogs translation domain instead of Qt's own.
    buttons->button(QDialogButtonBox::Ok)->setText(TrD(DomainDialogs, "OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(TrD(DomainDialogs, "Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Ticks or clears every item in the list; an empty list leaves nothing to do.
void TSpellDictionariesDlg::SetAll(bool checked) {
    for (int i = 0; i < lbLanguages->count(); ++i)
        lbLanguages->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Walks the list top to bottom, so the result is sorted by name; for example, an input of
// "Deutsch" then "Czech" comes back as "Czech", "Deutsch" with their ticks as left.
std::vector<TDictChoice> TSpellDictionariesDlg::Choices() const {
    std::vector<TDictChoice> choices;
    for (int i = 0; i < lbLanguages->count(); ++i) {
        const QListWidgetItem* item = lbLanguages->item(i);
        choices.push_back(
            {item->text(), item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked});
    }
    return choices;
}
