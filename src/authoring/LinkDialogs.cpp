/*
 * Modal dialogs for the link parts of authoring: a reference to a file or address (also used for
 * image map areas), a plain link, a mail address split into name and base, and a choice from a
 * list. Each one fills its widgets in Setup, is placed and run in Execute, and on OK copies the
 * entries back in Result. The caller's TLinkHistories is held by reference and updated only in
 * Result, so the histories grow only with accepted entries. The reference dialog can browse for a
 * file, read anchors out of a local file, and edit the file filter used for browsing.
 */
#include "authoring/LinkDialogs.h"

#include "authoring/DialogPlacement.h"
#include "authoring/FileSizeText.h"
#include "authoring/LinkLogic.h"
#include "common/FileFilterDlg.h"
#include "common/UserPrompt.h"
#include "foundation/Gettext.h"
#include "tools/Anchors.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace LinkLogic;

namespace {

// An editable history box that starts with no item chosen and an empty edit line. Typed text is
// never inserted into the list.
QComboBox* HistoryBox(QWidget* parent, const char* name, const QStringList& items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(36);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    return box;
}

QDialogButtonBox* OkCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(TrD(DomainDialogs, "OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(TrD(DomainDialogs, "Cancel"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// A local file named by a link: relative ones lie in the document's folder.
QString LocalFile(const QString& link, const QString& folder) {
    // Returns an empty string when the link has no file part or the file part is an address. A
    // relative file is taken as lying in the document's folder.
    const QString file = FilePart(link);
    if (file.isEmpty() || IsAddress(file)) return QString();
    return QDir::isAbsolutePath(file) ? file : QDir(folder).filePath(file);
}

} // namespace

// ---------------------------------------------------------------------------
// TURLEingabeDialog

TURLEingabeDialog::TURLEingabeDialog(TLinkHistories& histories, QWidget* parent)
    : QDialog(parent), FHistories(histories) {
    setObjectName(QStringLiteral("TURLEingabeDialog"));
    auto* fileLabel = new QLabel(Tr("File:"), this);
    hcFile = HistoryBox(this, "hcFile", histories.Urls);
    fileLabel->setBuddy(hcFile);
    btnSelectFile = new QPushButton(Tr("Select file"), this);
    btnSelectFile->setObjectName(QStringLiteral("btnSelectFile"));
    btnAnchor = new QPushButton(Tr("Add local anchor"), this);
    btnAnchor->setObjectName(QStringLiteral("btnAnchor"));
    btnFilter = new QToolButton(this);
    btnFilter->setObjectName(QStringLiteral("btnFilter"));
    btnFilter->setText(QStringLiteral("..."));
    btnFilter->setToolTip(Tr("File filter for links"));
    lblText = new QLabel(Tr("Text:"), this);
    edText = new QLineEdit(this);
    edText->setObjectName(QStringLiteral("edText"));
    lblText->setBuddy(edText);
    auto* titleLabel = new QLabel(Tr("Title:"), this);
    edTitle = new QLineEdit(this);
    edTitle->setObjectName(QStringLiteral("edTitle"));
    titleLabel->setBuddy(edTitle);
    btnCopyTitle = new QPushButton(Tr("Copy to title"), this);
    btnCopyTitle->setObjectName(QStringLiteral("btnCopyTitle"));
    lblTarget = new QLabel(Tr("Target:"), this);
    cbTarget = new QComboBox(this);
    cbTarget->setObjectName(QStringLiteral("cbTarget"));
    cbTarget->addItems(TargetCaptions());
    lblTarget->setBuddy(cbTarget);
    // Turning off auto-default keeps Enter on the dialog's OK button rather than on these helper
    // buttons.
    for (QPushButton* b : {btnSelectFile, btnAnchor, btnCopyTitle})
        b->setAutoDefault(false);

    auto* fileButtons = new QHBoxLayout;
    fileButtons->addWidget(btnSelectFile);
    fileButtons->addWidget(btnAnchor);
    fileButtons->addStretch(1);
    fileButtons->addWidget(btnFilter);
    auto* grid = new QGridLayout;
    grid->addWidget(fileLabel, 0, 0);
    grid->addWidget(hcFile, 0, 1, 1, 2);
    grid->addLayout(fileButtons, 1, 1, 1, 2);
    grid->addWidget(lblText, 2, 0);
    grid->addWidget(edText, 2, 1, 1, 2);
    grid->addWidget(titleLabel, 3, 0);
    grid->addWidget(edTitle, 3, 1);
    grid->addWidget(btnCopyTitle, 3, 2);
    grid->addWidget(lblTarget, 4, 0);
    grid->addWidget(cbTarget, 4, 1);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(OkCancel(this));

    connect(btnSelectFile, &QPushButton::clicked, this, &TURLEingabeDialog::SelectFile);
    connect(btnAnchor, &QPushButton::clicked, this, &TURLEingabeDialog::AddLocalAnchor);
    connect(btnFilter, &QToolButton::clicked, this, &TURLEingabeDialog::EditFilter);
    connect(btnCopyTitle, &QPushButton::clicked, this,
            [this] { edTitle->setText(edText->text()); });
    // The anchor button follows the entry while it is typed.
    connect(hcFile, &QComboBox::editTextChanged, this, &TURLEingabeDialog::UpdateAnchorButton);
}

void TURLEingabeDialog::Setup(const TRefRequest& request) {
    FRequest = request;
    setWindowTitle(request.Caption);
    // Area mode labels the text field "Alt:" and hides the target choice. The title then comes
    // straight from the request instead of being parsed from the attributes.
    lblText->setText(request.AreaMode ? Tr("Alt:") : Tr("Text:"));
    lblTarget->setVisible(!request.AreaMode);
    cbTarget->setVisible(!request.AreaMode);
    hcFile->clear();
    // The list is rebuilt on each Setup, so entries added since construction appear. The edit text
    // is set after the items, because adding items could change it.
    hcFile->addItems(FHistories.Urls);
    hcFile->setEditText(request.Address);
    edText->setText(request.Text);
    if (request.AreaMode) {
        edTitle->setText(request.Title);
        cbTarget->setCurrentIndex(0);
    } else {
        const TRefAttributes ref = ParseRefAttributes(request.Attributes);
        edTitle->setText(ref.Title);
        cbTarget->setCurrentIndex(ref.Target);
    }
    UpdateAnchorButton();
    hcFile->setFocus();
}

void TURLEingabeDialog::Result(TRefRequest& request) {
    request.Address = hcFile->currentText().trimmed();
    request.Text = edText->text();
    if (request.AreaMode) {
        request.Title = edTitle->text();
    } else {
        // Outside area mode, the title and target are packed back into the attribute string rather
        // than stored apart.
        request.Attributes = BuildRefAttributes({edTitle->text(), cbTarget->currentIndex()});
    }
    AddToHistory(FHistories.Urls, request.Address, UrlHistorySize);
    // Only entries that are not addresses update the last local file.
    if (!IsAddress(request.Address)) FHistories.LastLocalFile = FilePart(request.Address);
}

bool TURLEingabeDialog::HtmlRef(TRefRequest& request, TPromptPos pos) {
    // AreaMode is set before Setup because Setup and Result both branch on it.
    request.AreaMode = false;
    Setup(request);
    PlaceDialog(this, pos);
    if (exec() != QDialog::Accepted) return false;
    Result(request);
    return true;
}

bool TURLEingabeDialog::AreaRef(TRefRequest& request, TPromptPos pos) {
    request.AreaMode = true;
    Setup(request);
    PlaceDialog(this, pos);
    if (exec() != QDialog::Accepted) return false;
    Result(request);
    return true;
}

QString TURLEingabeDialog::EntryFile() const {
    return LocalFile(hcFile->currentText().trimmed(), FRequest.Folder);
}

void TURLEingabeDialog::UpdateAnchorButton() {
    const QString file = EntryFile();
    // Enabled when the entry names an existing file, or in area mode when the request brings its
    // own anchors to choose from.
    btnAnchor->setEnabled((!file.isEmpty() && QFileInfo(file).isFile()) ||
                          (FRequest.AreaMode && !FRequest.Anchors.isEmpty()));
}

void TURLEingabeDialog::SelectFile() {
    const QString filter =
        FHistories.UrlFileFilter.isEmpty() ? DefaultUrlFilter() : FHistories.UrlFileFilter;
    const QString entry = EntryFile();
    TFileRequest request;
    request.Mode = TFileRequest::Open;
    request.Title = Tr("Select local file");
    // Browsing starts in the folder of the current entry when that file exists, otherwise in the
    // document's folder.
    request.Folder = !entry.isEmpty() && QFileInfo(entry).exists() ? QFileInfo(entry).absolutePath()
                                                                   : FRequest.Folder;
    request.Filters = ChooserFilters(filter);
    request.FilterIndex = FilterIndexFor(filter, entry);
    const QStringList chosen = Prompt().ChooseFiles(request);
    if (chosen.isEmpty()) return;
    // The chosen file is entered as a link relative to the document's folder. Its formatted size
    // is put on the clipboard for pasting into the text.
    hcFile->setEditText(MakeRelativeLink(chosen.first(), FRequest.Folder, FRequest.CaseMode));
    const QFileInfo info(chosen.first());
    if (info.isFile())
        QApplication::clipboard()->setText(
            FormatFileSize(info.size(), FRequest.SizeDecimal, FRequest.SizeComma));
}

void TURLEingabeDialog::AddLocalAnchor() {
    const QString file = EntryFile();
    QStringList anchors;
    QString description;
    // The anchors come from the named file when it exists, otherwise from the request's list. Only
    // anchors read from a file get a description (the file's name).
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        QList<TTextLine> entries;
        Anchors::ReadAnchorsFromFile(file, entries);
        for (const TTextLine& e : entries)
            anchors << Anchors::EntryWithoutMarks(e.Text);
        description = QFileInfo(file).fileName();
    } else {
        for (const QString& a : FRequest.Anchors)
            anchors << Anchors::EntryWithoutMarks(a);
    }
    if (anchors.isEmpty()) return;
    TListChoice choice;
    choice.Title = Tr("Select local anchor");
    choice.Description = description;
    choice.Items = anchors;
    TSelectFromListDialog dialog(this);
    // Chosen is below zero when the Prompt button closed the list, so nothing is entered.
    if (!dialog.Execute(choice) || choice.Chosen < 0) return;
    const QString name = Anchors::AnchorNameOf(anchors[choice.Chosen]);
    // The entry becomes its file part followed by '#' and the chosen anchor's name.
    hcFile->setEditText(FilePart(hcFile->currentText().trimmed()) + u'#' + name);
}

void TURLEingabeDialog::EditFilter() {
    QString filter =
        FHistories.UrlFileFilter.isEmpty() ? DefaultUrlFilter() : FHistories.UrlFileFilter;
    TFileFilterDialog dialog(this);
    // The dialog edits a local copy, which is stored only when confirmed.
    if (dialog.Execute(Tr("File filter for links"), filter)) FHistories.UrlFileFilter = filter;
}

// ---------------------------------------------------------------------------
// TLinkDialog

TLinkDialog::TLinkDialog(TLinkHistories& histories, QWidget* parent)
    : QDialog(parent), FHistories(histories) {
    setObjectName(QStringLiteral("TLinkDialog"));
    auto* linkLabel = new QLabel(Tr("Address or path:"), this);
    hcLink = HistoryBox(this, "hcLink", histories.Links);
    linkLabel->setBuddy(hcLink);
    btnFile = new QToolButton(this);
    btnFile->setObjectName(QStringLiteral("btnFile"));
    btnFile->setText(QStringLiteral("..."));
    btnFile->setToolTip(Tr("Link to internal document"));
    lblHint = new QLabel(this);
    edText = new QLineEdit(this);
    edText->setObjectName(QStringLiteral("edText"));
    lblHint->setBuddy(edText);
    auto* grid = new QGridLayout(this);
    grid->addWidget(linkLabel, 0, 0, 1, 2);
    grid->addWidget(hcLink, 1, 0);
    grid->addWidget(btnFile, 1, 1);
    grid->addWidget(lblHint, 2, 0, 1, 2);
    grid->addWidget(edText, 3, 0, 1, 2);
    grid->addWidget(OkCancel(this), 4, 0, 1, 2);
    connect(btnFile, &QToolButton::clicked, this, &TLinkDialog::ChooseFile);
}

void TLinkDialog::Setup(const TLinkRequest& request) {
    setWindowTitle(request.Title);
    lblHint->setText(request.Hint);
    hcLink->clear();
    hcLink->addItems(FHistories.Links);
    hcLink->setEditText(request.Link);
    edText->setText(request.Text);
    FFolder = request.Folder;
    FFilters = request.Filters;
    hcLink->setFocus();
}

void TLinkDialog::Result(TLinkRequest& request) {
    // The typed or chosen link is stored relative to the document's folder and then added to the
    // link history.
    request.Link = MakeRelativeLink(hcLink->currentText().trimmed(), FFolder);
    request.Text = edText->text();
    AddToHistory(FHistories.Links, request.Link, LinkHistorySize);
}

void TLinkDialog::ChooseFile() {
    TFileRequest request;
    request.Mode = TFileRequest::Open;
    request.Title = Tr("Link to internal document");
    request.Folder = FFolder;
    request.Filters = FFilters;
    const QStringList chosen = Prompt().ChooseFiles(request);
    if (!chosen.isEmpty()) hcLink->setEditText(MakeRelativeLink(chosen.first(), FFolder));
}

bool TLinkDialog::Execute(TLinkRequest& request, TPromptPos pos) {
    Setup(request);
    PlaceDialog(this, pos);
    if (exec() != QDialog::Accepted) return false;
    Result(request);
    return true;
}

// ---------------------------------------------------------------------------
// TMailAdrDialog

TMailAdrDialog::TMailAdrDialog(TLinkHistories& histories, QWidget* parent)
    : QDialog(parent), FHistories(histories) {
    setObjectName(QStringLiteral("TMailAdrDialog"));
    setWindowTitle(Tr("Mail address:"));
    auto* nameLabel = new QLabel(Tr("Name part of mail address:"), this);
    cbName = HistoryBox(this, "cbName", {});
    nameLabel->setBuddy(cbName);
    auto* baseLabel = new QLabel(Tr("Basic mail address:"), this);
    cbBase = HistoryBox(this, "cbBase", {});
    baseLabel->setBuddy(cbBase);
    for (QComboBox* box : {cbName, cbBase})
        box->setMinimumContentsLength(24);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(nameLabel);
    layout->addWidget(cbName);
    layout->addWidget(baseLabel);
    layout->addWidget(cbBase);
    layout->addWidget(OkCancel(this));
}

void TMailAdrDialog::Setup(const QString& address) {
    cbName->clear();
    cbName->addItems(FHistories.MailNames);
    cbBase->clear();
    cbBase->addItems(FHistories.MailBases);
    const TMailParts parts = SplitMailAddress(address);
    cbName->setEditText(parts.Name);
    cbBase->setEditText(parts.Base);
    cbName->setFocus();
}

QString TMailAdrDialog::Result() {
    const QString name = cbName->currentText().trimmed();
    QString base = cbBase->currentText().trimmed();
    // A base without a leading '@' gets one, e.g. "example.org" becomes "@example.org", before
    // both parts go into their histories and are joined.
    if (!base.isEmpty() && !base.startsWith(u'@')) base.prepend(u'@');
    AddToHistory(FHistories.MailNames, name, MailHistorySize);
    AddToHistory(FHistories.MailBases, base, MailHistorySize);
    return JoinMailAddress(name, base);
}

bool TMailAdrDialog::Execute(QString& address, TPromptPos pos) {
    Setup(address);
    PlaceDialog(this, pos);
    if (exec() != QDialog::Accepted) return false;
    address = Result();
    return true;
}

// ---------------------------------------------------------------------------
// TSelectFromListDialog

TSelectFromListDialog::TSelectFromListDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TSelectFromListDialog"));
    setWindowTitle(Tr("Select item from list"));
    lblDescription = new QLabel(this);
    // Plain text, so a file name given as the description is never taken as markup.
    lblDescription->setTextFormat(Qt::PlainText);
    lbItems = new QListWidget(this);
    lbItems->setObjectName(QStringLiteral("lbItems"));
    lbItems->setProperty("notr", true);
    lbItems->setMinimumSize(320, 200);
    auto* buttons = OkCancel(this);
    btnPrompt = buttons->addButton(Tr("Prompt"), QDialogButtonBox::ActionRole);
    btnPrompt->setObjectName(QStringLiteral("btnPrompt"));
    connect(btnPrompt, &QPushButton::clicked, this, [this] {
        // Prompt closes the dialog as accepted but marks it, so Execute reports no chosen row.
        FPrompt = true;
        accept();
    });
    connect(lbItems, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblDescription);
    layout->addWidget(lbItems, 1);
    layout->addWidget(buttons);
}

void TSelectFromListDialog::Setup(const TListChoice& request) {
    if (!request.Title.isEmpty()) setWindowTitle(request.Title);
    lblDescription->setText(request.Description);
    lblDescription->setVisible(!request.Description.isEmpty());
    lbItems->clear();
    lbItems->addItems(request.Items);
    // The first row starts selected, so OK without a click chooses it. An empty list has no
    // selection.
    lbItems->setCurrentRow(request.Items.isEmpty() ? -1 : 0);
    btnPrompt->setVisible(request.ShowPrompt);
    // The mark is reset on each Setup, so a Prompt from an earlier run does not carry over.
    FPrompt = false;
    lbItems->setFocus();
}

bool TSelectFromListDialog::Execute(TListChoice& request, TPromptPos pos) {
    Setup(request);
    PlaceDialog(this, pos);
    if (exec() != QDialog::Accepted) return false;
    request.Prompt = FPrompt;
    request.Chosen = FPrompt ? -1 : lbItems->currentRow();
    // Returns true after Prompt (Chosen is -1) or when a row is chosen, and false when OK was
    // pressed on an empty list.
    return FPrompt || request.Chosen >= 0;
}
