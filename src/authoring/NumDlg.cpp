/*
 * Asks for two integers in a single modal dialog. Each field is a range edit limited to
 * TInputNumber's MinValue..MaxValue, with digits grouped in threes. Each field sits to the right
 * of a spin control in a box of its own. Execute fills the labels and values through Setup, then
 * places and runs the dialog. On OK it writes both values back, clamped to the range; on Cancel
 * the caller's values stay as they were.
 */
#include "authoring/NumDlg.h"

#include "authoring/DialogPlacement.h"
#include "common/NumberEd.h"
#include "foundation/Gettext.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

TRangeEdit* NumberField(QWidget* parent, const char* name) {
    auto* edit = new TRangeEdit(parent);
    edit->setObjectName(QLatin1String(name));
    // The same 1 .. 1000 limits from TInputNumber bind both fields.
    edit->SetRange(TInputNumber::MinValue, TInputNumber::MaxValue);
    edit->SetRangeCheck(false); // values outside are clamped
    edit->SetGroupDigits(3);
    edit->SetTextAlignment(Qt::AlignRight);
    return edit;
}

QWidget* WithSpin(QWidget* parent, TRangeEdit* edit) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* spin = new TNumUpDown(box);
    spin->SetAlignButton(TNumUpDown::udLeft);
    // The edit moves into the box, so it sits in one row with its spin control, with no margins or
    // spacing; the grid then places the whole box.
    edit->setParent(box);
    row->addWidget(spin);
    row->addWidget(edit, 1);
    spin->Associate(edit);
    return box;
}

} // namespace

TInputNumber::TInputNumber(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TInputNumber"));
    FLabel1 = new QLabel(this);
    FLabel2 = new QLabel(this);
    FEdit1 = NumberField(this, "edNumber1");
    FEdit2 = NumberField(this, "edNumber2");
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(TrD(DomainDialogs, "OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(TrD(DomainDialogs, "Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(FLabel1, 0, 0);
    grid->addWidget(FLabel2, 0, 1);
    // The grid cell holds the box from WithSpin, while the label above still names the edit inside
    // it as its buddy.
    grid->addWidget(WithSpin(this, FEdit1), 1, 0);
    grid->addWidget(WithSpin(this, FEdit2), 1, 1);
    grid->addWidget(buttons, 2, 0, 1, 2);
    FLabel1->setBuddy(FEdit1);
    FLabel2->setBuddy(FEdit2);
}

void TInputNumber::Setup(const QString& title, const QString& label1, int value1,
                         const QString& label2, int value2) {
    setWindowTitle(title);
    FLabel1->setText(label1);
    FLabel2->setText(label2);
    FEdit1->SetValue(value1);
    FEdit2->SetValue(value2);
    // The first field takes the focus, so typing starts there.
    FEdit1->setFocus();
}

bool TInputNumber::Execute(const QString& title, const QString& label1, int& value1,
                           const QString& label2, int& value2, TPromptPos pos) {
    Setup(title, label1, value1, label2, value2);
    PlaceDialog(this, pos);
    if (exec() != QDialog::Accepted) return false;
    // Read through SetValue so a typed value outside the range is clamped too.
    FEdit1->SetValue(FEdit1->Value());
    FEdit2->SetValue(FEdit2->Value());
    // Once the values are clamped to 1..1000, the cast to int loses nothing.
    value1 = static_cast<int>(FEdit1->Value());
    value2 = static_cast<int>(FEdit2->Value());
    return true;
}
