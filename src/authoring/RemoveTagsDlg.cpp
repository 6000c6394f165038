/*
 * Shows and edits the options for removing tags in a modal dialog. Five check boxes choose which
 * tags keep their line breaks. A second group sets wrapping, the line length and an empty line
 * after paragraphs. Execute loads the controls from the options through Setup and runs the dialog.
 * Only on OK does it replace the options with the fresh copy from Result; Cancel leaves them as
 * they were.
 */
#include "authoring/RemoveTagsDlg.h"

#include "foundation/Gettext.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TRemoveTagsDialog::TRemoveTagsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TRemoveTagsDialog"));
    setWindowTitle(Tr("Options for removing HTML tags"));
    auto* breaks = new QGroupBox(Tr("Keep line breaks from"), this);
    FParagraph = new QCheckBox(Tr("Paragraphs <p>"), breaks);
    FNewline = new QCheckBox(Tr("Newline <br>"), breaks);
    FHeadLine = new QCheckBox(Tr("Headlines <h?>"), breaks);
    FListLine = new QCheckBox(Tr("Lists <li, dt, dd>"), breaks);
    FTableData = new QCheckBox(Tr("Tables <td>"), breaks);
    auto* breakLayout = new QVBoxLayout(breaks);
    for (QCheckBox* box : {FParagraph, FNewline, FHeadLine, FListLine, FTableData})
        breakLayout->addWidget(box);

    auto* format = new QGroupBox(Tr("Line formatting"), this);
    FWrap = new QCheckBox(Tr("Wrap lines"), format);
    auto* lengthLabel = new QLabel(Tr("Line length:"), format);
    FLineLength = new QSpinBox(format);
    // The spin box limits typed values to MinLineLength..MaxLineLength, and RemoveTagsCommand
    // clamps the value again when it stores it.
    FLineLength->setRange(MinLineLength, MaxLineLength);
    lengthLabel->setBuddy(FLineLength);
    FExtraLine = new QCheckBox(Tr("Insert empty line after paragraph"), format);
    auto* lengthRow = new QHBoxLayout;
    lengthRow->addWidget(lengthLabel);
    lengthRow->addWidget(FLineLength);
    lengthRow->addStretch(1);
    auto* formatLayout = new QVBoxLayout(format);
    formatLayout->addWidget(FWrap);
    formatLayout->addLayout(lengthRow);
    formatLayout->addWidget(FExtraLine);
    formatLayout->addStretch(1);
    // The line length can be edited only while wrapping is on.
    connect(FWrap, &QCheckBox::toggled, FLineLength, &QWidget::setEnabled);

    auto* ok = new QPushButton(TrD(DomainDialogs, "OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(TrD(DomainDialogs, "Cancel"), this);
    // OK is the default button, so Enter accepts the dialog.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* groups = new QHBoxLayout;
    groups->addWidget(breaks);
    groups->addWidget(format);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);
}

void TRemoveTagsDialog::Setup(const TRemoveTagsOptions& o) {
    FParagraph->setChecked(o.UseParagraph);
    FNewline->setChecked(o.UseNewline);
    FHeadLine->setChecked(o.UseHeadLine);
    FListLine->setChecked(o.UseListLine);
    FTableData->setChecked(o.UseTableData);
    FWrap->setChecked(o.Wrap);
    // setChecked emits toggled only when the state changes, so the enabled state is also set here
    // for when the box already matches o.Wrap.
    FLineLength->setEnabled(o.Wrap);
    FLineLength->setValue(o.LineLength);
    FExtraLine->setChecked(o.ExtraLine);
}

TRemoveTagsOptions TRemoveTagsDialog::Result() const {
    TRemoveTagsOptions o;
    o.UseParagraph = FParagraph->isChecked();
    o.UseNewline = FNewline->isChecked();
    o.UseHeadLine = FHeadLine->isChecked();
    o.UseListLine = FListLine->isChecked();
    o.UseTableData = FTableData->isChecked();
    o.Wrap = FWrap->isChecked();
    // The length is read even when wrapping is off, so the stored length survives turning wrapping
    // off and on again.
    o.LineLength = FLineLength->value();
    o.ExtraLine = FExtraLine->isChecked();
    return o;
}

bool TRemoveTagsDialog::Execute(TRemoveTagsOptions& options) {
    // Over the main window, its parent.
    Setup(options);
    if (exec() != QDialog::Accepted) return false;
    // The options are replaced as a whole, and Result builds every field afresh from the controls.
    options = Result();
    return true;
}
