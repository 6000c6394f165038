/*
 * Asks for a link address or path plus a second text in a modal dialog. Execute fills the fields
 * from a TLinkRequest through Setup, places the dialog and runs it. On OK it copies the fields
 * back through Result; on Cancel the request is left untouched. The file button opens a file
 * chooser with the folder and filters that Setup kept from the request, and a chosen file's path
 * replaces the address.
 */
#include "authoring/LinkPrompt.h"

#include "authoring/DialogPlacement.h"
#include "common/UserPrompt.h"
#include "foundation/Gettext.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

TLinkPromptDialog::TLinkPromptDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TLinkPromptDialog"));
    auto* linkLabel = new QLabel(Tr("Address or path:"), this);
    FLink = new QLineEdit(this);
    FLink->setObjectName(QStringLiteral("edLink"));
    FLink->setMinimumWidth(320);
    // The buddy ties the label to the address field, so a shortcut in the translated label moves
    // the focus there.
    linkLabel->setBuddy(FLink);
    FFile = new QToolButton(this);
    FFile->setObjectName(QStringLiteral("btnFile"));
    FFile->setText(QStringLiteral("..."));
    FFile->setToolTip(Tr("Link to internal document"));
    FHint = new QLabel(this);
    FText = new QLineEdit(this);
    FText->setObjectName(QStringLiteral("edText"));
    // The hint label has no text until Setup copies the request's hint into it.
    FHint->setBuddy(FText);
    auto* buttons = new QDialogButtonBox(this);
    // OK is the default button, so Enter in either field accepts the dialog.
    buttons->addButton(TrD(DomainDialogs, "OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(TrD(DomainDialogs, "Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FFile, &QToolButton::clicked, this, &TLinkPromptDialog::ChooseFile);

    auto* grid = new QGridLayout(this);
    grid->addWidget(linkLabel, 0, 0, 1, 2);
    grid->addWidget(FLink, 1, 0);
    grid->addWidget(FFile, 1, 1);
    grid->addWidget(FHint, 2, 0, 1, 2);
    grid->addWidget(FText, 3, 0, 1, 2);
    grid->addWidget(buttons, 4, 0, 1, 2);
}

void TLinkPromptDialog::Setup(const TLinkRequest& request) {
    setWindowTitle(request.Title);
    FHint->setText(request.Hint);
    FLink->setText(request.Link);
    FText->setText(request.Text);
    FFolder = request.Folder;
    FFilters = request.Filters;
    FLink->setFocus();
}

void TLinkPromptDialog::Result(TLinkRequest& request) const {
    // Only the address is trimmed; the second text is returned exactly as typed, blanks included.
    request.Link = FLink->text().trimmed();
    request.Text = FText->text();
}

void TLinkPromptDialog::ChooseFile() {
    TFileRequest request;
    request.Mode = TFileRequest::Open;
    request.Title = Tr("Link to internal document");
    request.Folder = FFolder;
    request.Filters = FFilters;
    const QStringList chosen = Prompt().ChooseFiles(request);
    // A cancelled chooser gives an empty list and leaves the address as it was. Of several chosen
    // files only the first is used.
    if (!chosen.isEmpty()) FLink->setText(chosen.first());
}

bool TLinkPromptDialog::Execute(TLinkRequest& request, TPromptPos pos) {
    Setup(request);
    PlaceDialog(this, pos);
    if (exec() != QDialog::Accepted) return false;
    Result(request);
    return true;
}
