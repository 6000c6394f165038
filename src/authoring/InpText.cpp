/*
 * Two modal text prompts: one editable line with a history list and one or two plain fields side
 * by side. Each Execute fills the dialog through Setup, places it with PlaceDialog, runs it, and
 * writes back to the caller's strings only when OK is chosen. Setup is separate so that tests can
 * fill the dialog without running it.
 */
#include "authoring/InpText.h"

#include "authoring/DialogPlacement.h"
#include "foundation/Gettext.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Shared OK and Cancel buttons, with OK as the default, so Enter accepts the dialog.
QDialogButtonBox* OkCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(TrD(DomainDialogs, "OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(TrD(DomainDialogs, "Cancel"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

TInputTextDialog::TInputTextDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TInputTextDialog"));
    FLabel = new QLabel(this);
    FCombo = new QComboBox(this);
    FCombo->setObjectName(QStringLiteral("hcText"));
    FCombo->setEditable(true);
    // Typed text is never added to the list. The history comes only from the caller.
    FCombo->setInsertPolicy(QComboBox::NoInsert);
    FCombo->setMinimumWidth(250);
    FLabel->setBuddy(FCombo);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FLabel);
    layout->addWidget(FCombo);
    layout->addWidget(OkCancel(this));
}

void TInputTextDialog::Setup(const QString& title, const QString& label, const QString& text,
                             const QStringList& history) {
    setWindowTitle(title.isEmpty() ? TrD(DomainDialogs, "Edit text") : title);
    FLabel->setText(label);
    FCombo->clear();
    FCombo->addItems(history);
    FCombo->setEditText(text);
    // A long proposal widens the dialog (up to most of the screen).
    const int needed = QFontMetrics(FCombo->font()).horizontalAdvance(text) + 60;
    const int limit = screen() ? screen()->availableGeometry().width() * 3 / 4 : 1200;
    FCombo->setMinimumWidth(std::clamp(needed, 250, limit));
    FCombo->setFocus();
    // The whole proposal is selected, so typing replaces it.
    FCombo->lineEdit()->selectAll();
}

QString TInputTextDialog::Text() const {
    return FCombo->currentText();
}

bool TInputTextDialog::Execute(const QString& title, const QString& label, QString& text,
                               const QStringList& history, TPromptPos pos) {
    Setup(title, label, text, history);
    PlaceDialog(this, pos);
    if (exec() != QDialog::Accepted) return false;
    text = Text();
    return true;
}

TTextEingabe::TTextEingabe(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TTextEingabe"));
    FLabel1 = new QLabel(this);
    FLabel2 = new QLabel(this);
    FEdit1 = new QLineEdit(this);
    FEdit1->setObjectName(QStringLiteral("edText1"));
    FEdit2 = new QLineEdit(this);
    FEdit2->setObjectName(QStringLiteral("edText2"));
    FEdit1->setMinimumWidth(200);
    FEdit2->setMinimumWidth(200);
    FLabel1->setBuddy(FEdit1);
    FLabel2->setBuddy(FEdit2);
    auto* grid = new QGridLayout(this);
    grid->addWidget(FLabel1, 0, 0);
    grid->addWidget(FLabel2, 0, 1);
    grid->addWidget(FEdit1, 1, 0);
    grid->addWidget(FEdit2, 1, 1);
    grid->addWidget(OkCancel(this), 2, 0, 1, 2);
}

void TTextEingabe::Setup(const QString& title, const QString& label1, const QString& text1,
                         const QString& label2, const QString& text2) {
    setWindowTitle(title);
    FLabel1->setText(label1);
    FEdit1->setText(text1);
    // The second label and field are shown only when label2 is not empty. adjustSize then shrinks
    // or widens the dialog to the fields that are visible.
    const bool two = !label2.isEmpty();
    FLabel2->setVisible(two);
    FEdit2->setVisible(two);
    FLabel2->setText(label2);
    FEdit2->setText(text2);
    FEdit1->setFocus();
    FEdit1->selectAll();
    adjustSize();
}

bool TTextEingabe::Execute(const QString& title, const QString& label1, QString& text1,
                           const QString& label2, QString& text2, TPromptPos pos) {
    Setup(title, label1, text1, label2, text2);
    PlaceDialog(this, pos);
    if (exec() != QDialog::Accepted) return false;
    text1 = FEdit1->text();
    // With no second field, text2 keeps the caller's value.
    if (!label2.isEmpty()) text2 = FEdit2->text();
    return true;
}
