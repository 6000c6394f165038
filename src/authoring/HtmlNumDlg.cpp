/*
 * Asks for a numeric attribute value, with a unit combo box that is shown only for atSize. Setup
 * splits the incoming text with HtmlValue::Parse into a number and a unit index and loads both. OK
 * formats the edited number and the chosen unit with HtmlValue::Format into FResult, while "no
 * value" accepts with an empty result. Execute runs Setup, places the dialog and copies FResult to
 * the caller's value only when the dialog is accepted.
 */
#include "authoring/HtmlNumDlg.h"

#include "authoring/DialogPlacement.h"
#include "authoring/HtmlValue.h"
#include "common/NumberEd.h"
#include "foundation/Gettext.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

THtmlNumDialog::THtmlNumDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("THtmlNumDialog"));
    setWindowTitle(Tr("Value of attribute"));
    FPrompt = new QLabel(this);
    FEdit = new TFloatEdit(this);
    FEdit->setObjectName(QStringLiteral("edValue"));
    FEdit->SetDigits(6);
    FEdit->SetDecimal(1);
    FEdit->SetValue(100);
    FEdit->SetTextAlignment(Qt::AlignRight);
    FUnits = new QComboBox(this);
    FUnits->setObjectName(QStringLiteral("cbUnit"));
    // The units are added in index order, so a combo index is also a HtmlValue unit index. An
    // empty caption stays empty instead of going through translation.
    for (int i = 0; i < HtmlValue::UnitCount; ++i) {
        const char* caption = HtmlValue::Unit(i).Caption;
        FUnits->addItem(*caption ? Tr(caption) : QString());
    }
    FOk = new QPushButton(Tr("OK"), this);
    FOk->setDefault(true);
    FCancel = new QPushButton(Tr("Cancel"), this);
    FNoValue = new QPushButton(Tr("no value"), this);
    FNoValue->setObjectName(QStringLiteral("btnNoValue"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(FPrompt, 0, 0, 1, 2);
    grid->addWidget(FEdit, 1, 0);
    grid->addWidget(FUnits, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FOk);
    buttons->addWidget(FCancel);
    buttons->addWidget(FNoValue);
    grid->addLayout(buttons, 2, 0, 1, 2);

    // A unit change switches the decimal places and redisplays the current number with them.
    connect(FUnits, &QComboBox::currentIndexChanged, this, &THtmlNumDialog::UnitChanged);
    connect(FOk, &QPushButton::clicked, this, [this] { Finish(false); });
    connect(FNoValue, &QPushButton::clicked, this, [this] { Finish(true); });
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void THtmlNumDialog::UnitChanged(int index) {
    double v = 0;
    // An unreadable number leaves the edit and its decimals as they were.
    if (!FEdit->ReadValue(v)) return;
    FEdit->SetDecimal(HtmlValue::Unit(index).Decimals);
    FEdit->SetValue(v);
}

void THtmlNumDialog::Setup(const QString& prompt, const QString& value, TAttrType type) {
    FPrompt->setText(prompt);
    FType = type;
    const HtmlValue::TParsed parsed = HtmlValue::Parse(value);
    // For plain numbers the parsed unit is ignored, and unit 0's decimals apply.
    const int unit = type == atSize ? parsed.UnitIndex : 0;
    FUnits->setVisible(type == atSize);
    {
        // Blocked so that setting the index does not run UnitChanged on the previous text before
        // the new value is in place.
        const QSignalBlocker block(FUnits);
        FUnits->setCurrentIndex(unit);
    }
    FEdit->SetDecimal(HtmlValue::Unit(unit).Decimals);
    FEdit->SetValue(parsed.Number);
    // Cleared on each run; Finish sets it again before accepting with OK.
    FResult.clear();
    FEdit->setFocus();
}

void THtmlNumDialog::Finish(bool noValue) {
    if (noValue) {
        FResult.clear();
        accept();
        return;
    }
    double v = 0;
    // OK with an unreadable number keeps the dialog open.
    if (!FEdit->ReadValue(v)) return;
    // Types other than atSize always format with unit 0, whatever the hidden combo box holds.
    FResult = HtmlValue::Format(v, FType == atSize ? FUnits->currentIndex() : 0);
    accept();
}

bool THtmlNumDialog::Execute(const QString& prompt, QString& value, TAttrType type,
                             TPromptPos pos) {
    Setup(prompt, value, type);
    PlaceDialog(this, pos);
    if (exec() != QDialog::Accepted) return false;
    // On cancel, `value` keeps the text it came in with.
    value = FResult;
    return true;
}
