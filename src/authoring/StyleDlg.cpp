/*
 * Shows a prompt above a list of strings and returns the chosen one; OK or a double click on an
 * item accepts. Setup fills the list, preselects the first row and focuses the list. Selected
 * reads the current item, and Execute wraps both around the modal loop.
 */
#include "authoring/StyleDlg.h"

#include "authoring/DialogPlacement.h"
#include "foundation/Gettext.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TStyleDialog::TStyleDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TStyleDialog"));
    setWindowTitle(Tr("Select property"));
    FPrompt = new QLabel(this);
    FList = new QListWidget(this);
    FList->setObjectName(QStringLiteral("lbValues"));
    FPrompt->setBuddy(FList);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Tr("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(Tr("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click accepts with the clicked item already current.
    connect(FList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FPrompt);
    layout->addWidget(FList, 1);
    layout->addWidget(buttons);
}

void TStyleDialog::Setup(const QString& prompt, const QStringList& items) {
    FPrompt->setText(prompt);
    FList->clear();
    FList->addItems(items);
    // An empty list leaves no current row, so Execute returns false even after OK.
    if (FList->count() > 0) FList->setCurrentRow(0);
    FList->setFocus();
}

QString TStyleDialog::Selected() const {
    const QListWidgetItem* item = FList->currentItem();
    return item ? item->text() : QString();
}

bool TStyleDialog::Execute(const QString& prompt, const QStringList& items, QString& chosen,
                           TPromptPos pos) {
    Setup(prompt, items);
    PlaceDialog(this, pos);
    // chosen is written only when the dialog is accepted with an item current.
    if (exec() != QDialog::Accepted || !FList->currentItem()) return false;
    chosen = Selected();
    return true;
}
