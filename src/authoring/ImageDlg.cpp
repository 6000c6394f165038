/*
 * Runs the insert-image dialog over a TImageRequest. Setup fills the controls from the request and
 * its parsed attributes and previews the entry. Result writes the edited attributes back and
 * updates the shared histories. Every preview goes through LoadEntry. It either starts an
 * asynchronous fetch for a web address, which finishes in Fetched, or probes a local file; both
 * paths end in ShowImage. The load purpose (open, chosen, calculate) decides whether the width and
 * height fields are overwritten and which errors appear. FImageSize holds the last probed size and
 * is emptied by ShowNoImage.
 */
#include "authoring/ImageDlg.h"

#include "authoring/DialogPlacement.h"
#include "authoring/ImageFetch.h"
#include "authoring/ImageProbe.h"
#include "common/MsgDialogs.h"
#include "common/UserPrompt.h"
#include "foundation/Gettext.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace LinkLogic;

namespace {

// Side in pixels of the square preview. ShowImage scales larger pictures down to fit it and shows
// smaller ones at their own size.
constexpr int PreviewSide = 200;

QSpinBox* Spin(QWidget* parent, const char* name, int min, int max) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(min, max);
    return box;
}

} // namespace

TImageDialog::TImageDialog(TLinkHistories& histories, QWidget* parent)
    : QDialog(parent), FHistories(histories), FFetcher(new TImageFetcher(this)) {
    setObjectName(QStringLiteral("TImageDialog"));
    setWindowTitle(Tr("Insert image"));

    imgPreview = new QLabel(this);
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    imgPreview->setFixedSize(PreviewSide, PreviewSide);
    imgPreview->setAlignment(Qt::AlignCenter);
    imgPreview->setFrameShape(QFrame::StyledPanel);
    imgPreview->setWordWrap(true);

    auto* props = new QGroupBox(Tr("Properties"), this);
    auto* imageLabel = new QLabel(Tr("Image:"), props);
    hcImage = new QComboBox(props);
    hcImage->setObjectName(QStringLiteral("hcImage"));
    hcImage->setEditable(true);
    hcImage->setInsertPolicy(QComboBox::NoInsert);
    hcImage->setMinimumContentsLength(30);
    hcImage->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    imageLabel->setBuddy(hcImage);
    btnSelect = new QPushButton(Tr("Select image"), props);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    auto* hintLabel = new QLabel(Tr("Hint:"), props);
    edHint = new QLineEdit(props);
    edHint->setObjectName(QStringLiteral("edHint"));
    hintLabel->setBuddy(edHint);
    auto* titleLabel = new QLabel(Tr("Title:"), props);
    edTitle = new QLineEdit(props);
    edTitle->setObjectName(QStringLiteral("edTitle"));
    titleLabel->setBuddy(edTitle);
    btnCopyHint = new QPushButton(Tr("Copy hint to title"), props);
    btnCopyHint->setObjectName(QStringLiteral("btnCopyHint"));
    auto* widthLabel = new QLabel(Tr("Width:"), props);
    edWidth = new QLineEdit(props);
    edWidth->setObjectName(QStringLiteral("edWidth"));
    widthLabel->setBuddy(edWidth);
    auto* heightLabel = new QLabel(Tr("Height:"), props);
    edHeight = new QLineEdit(props);
    edHeight->setObjectName(QStringLiteral("edHeight"));
    heightLabel->setBuddy(edHeight);
    btnCalculate = new QPushButton(Tr("Calculate size"), props);
    btnCalculate->setObjectName(QStringLiteral("btnCalculate"));
    auto* frameLabel = new QLabel(Tr("Frame:"), props);
    seFrame = Spin(props, "seFrame", -1, 20);
    frameLabel->setBuddy(seFrame);
    auto* alignLabel = new QLabel(Tr("Alignment:"), props);
    cbAlign = new QComboBox(props);
    cbAlign->setObjectName(QStringLiteral("cbAlign"));
    cbAlign->addItems(AlignCaptions());
    alignLabel->setBuddy(cbAlign);
    auto* hspaceLabel = new QLabel(Tr("Spacing left and right:"), props);
    seHSpace = Spin(props, "seHSpace", 0, 999);
    hspaceLabel->setBuddy(seHSpace);
    auto* vspaceLabel = new QLabel(Tr("Top and bottom:"), props);
    seVSpace = Spin(props, "seVSpace", 0, 999);
    vspaceLabel->setBuddy(seVSpace);
    // With auto-default off, pressing Enter in a line edit reaches the default OK button instead
    // of selecting, copying or calculating.
    for (QPushButton* b : {btnSelect, btnCopyHint, btnCalculate})
        b->setAutoDefault(false);

    auto* grid = new QGridLayout(props);
    grid->addWidget(imageLabel, 0, 0);
    grid->addWidget(hcImage, 0, 1, 1, 3);
    grid->addWidget(btnSelect, 1, 3);
    grid->addWidget(hintLabel, 2, 0);
    grid->addWidget(edHint, 2, 1, 1, 3);
    grid->addWidget(titleLabel, 3, 0);
    grid->addWidget(edTitle, 3, 1, 1, 3);
    grid->addWidget(btnCopyHint, 4, 3);
    grid->addWidget(widthLabel, 5, 0);
    grid->addWidget(edWidth, 5, 1);
    grid->addWidget(heightLabel, 5, 2);
    grid->addWidget(edHeight, 5, 3);
    grid->addWidget(btnCalculate, 6, 3);
    grid->addWidget(frameLabel, 7, 0);
    grid->addWidget(seFrame, 7, 1);
    grid->addWidget(alignLabel, 7, 2);
    grid->addWidget(cbAlign, 7, 3);
    grid->addWidget(hspaceLabel, 8, 0, 1, 2);
    grid->addWidget(seHSpace, 8, 2);
    grid->addWidget(vspaceLabel, 9, 0, 1, 2);
    grid->addWidget(seVSpace, 9, 2);

    auto* buttons = new QDialogButtonBox(this);
    btnReset = buttons->addButton(Tr("Reset"), QDialogButtonBox::ResetRole);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    buttons->addButton(TrD(DomainDialogs, "OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(TrD(DomainDialogs, "Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(imgPreview, 0, Qt::AlignTop);
    top->addWidget(props, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);

    connect(btnSelect, &QPushButton::clicked, this, &TImageDialog::SelectImage);
    connect(btnCalculate, &QPushButton::clicked, this, &TImageDialog::CalculateSize);
    connect(btnReset, &QPushButton::clicked, this, &TImageDialog::Reset);
    // Replaces any existing title with the hint text.
    connect(btnCopyHint, &QPushButton::clicked, this, [this] { edTitle->setText(edHint->text()); });
    // activated fires only on a user choice, not on setCurrentIndex. So Setup and Reset change the
    // alignment without touching the horizontal spacing.
    connect(cbAlign, &QComboBox::activated, this, &TImageDialog::AlignChosen);
    connect(FFetcher, &TImageFetcher::Finished, this, &TImageDialog::Fetched);
    // Leaving the dialog drops a fetch nobody waits for any more.
    connect(this, &QDialog::finished, FFetcher, &TImageFetcher::Cancel);
}

TImageDialog::~TImageDialog() = default;

bool TImageDialog::Loading() const {
    return FFetcher->Running();
}

void TImageDialog::Setup(const TImageRequest& request) {
    // Cancels a fetch left over from an earlier use, so its late result cannot overwrite the
    // preview for this request.
    FFetcher->Cancel();
    FFolder = request.Folder;
    FCaseMode = request.CaseMode;
    // Cleared so that Result stores a last folder only when SelectImage picks a file during this
    // run.
    FChosenFolder.clear();
    hcImage->clear();
    hcImage->addItems(FHistories.Images);
    hcImage->setEditText(request.Image);
    // FKept keeps every parsed attribute. Result starts from a copy of it, so any fields without a
    // control here pass through unchanged.
    FKept = ParseImageAttributes(request.Attributes);
    edHint->setText(FKept.Alt);
    edTitle->setText(FKept.Title);
    edWidth->setText(FKept.Width);
    edHeight->setText(FKept.Height);
    cbAlign->setCurrentIndex(FKept.Align);
    seFrame->setValue(FKept.Border);
    seHSpace->setValue(FKept.HSpace);
    seVSpace->setValue(FKept.VSpace);
    ShowNoImage();
    // lpOpen only previews; the width and height taken from the attributes stay as they are.
    LoadEntry(lpOpen);
    hcImage->setFocus();
}

void TImageDialog::Result(TImageRequest& request) {
    FFetcher->Cancel();
    request.Image = hcImage->currentText().trimmed();
    TImageAttributes image = FKept;
    image.Alt = edHint->text();
    image.Title = edTitle->text();
    image.Width = edWidth->text().trimmed();
    image.Height = edHeight->text().trimmed();
    image.Align = cbAlign->currentIndex();
    image.Border = seFrame->value();
    image.HSpace = seHSpace->value();
    image.VSpace = seVSpace->value();
    request.Attributes = BuildImageAttributes(image);
    AddToHistory(FHistories.Images, request.Image, ImageHistorySize);
    // Only a file picked in this run changes the remembered folder; a typed entry does not.
    if (!FChosenFolder.isEmpty()) FHistories.LastImageFolder = FChosenFolder;
}

bool TImageDialog::Execute(TImageRequest& request, TPromptPos pos) {
    Setup(request);
    PlaceDialog(this, pos);
    // On cancel the request and the histories are left untouched.
    if (exec() != QDialog::Accepted) return false;
    Result(request);
    return true;
}

QString TImageDialog::LocalPath(const QString& entry) const {
    // An empty entry or an address has no local file. A relative entry is resolved against the
    // document folder; for example, "img/a.png" with FFolder "/site" gives "/site/img/a.png".
    if (entry.isEmpty() || IsAddress(entry)) return QString();
    return QDir::isAbsolutePath(entry) ? entry : QDir(FFolder).filePath(entry);
}

void TImageDialog::SelectImage() {
    const QString current = LocalPath(hcImage->currentText().trimmed());
    TFileRequest request;
    request.Mode = TFileRequest::Open;
    request.Title = Tr("Select image");
    // The file chooser starts in the current entry's folder if that file exists, else in the last
    // image folder, else in the document folder.
    if (!current.isEmpty() && QFileInfo(current).exists())
        request.Folder = QFileInfo(current).absolutePath();
    else if (!FHistories.LastImageFolder.isEmpty())
        request.Folder = FHistories.LastImageFolder;
    else
        request.Folder = FFolder;
    request.Filters = {Tr("all images") +
                           QStringLiteral(" (*.gif *.jpg *.jpeg *.png *.webp *.svg)"),
                       QStringLiteral("GIF (*.gif)"), QStringLiteral("JPEG (*.jpg *.jpeg)"),
                       QStringLiteral("PNG (*.png)"), Tr("all files") + QStringLiteral(" (*)")};
    const QStringList chosen = Prompt().ChooseFiles(request);
    // An empty list means the chooser was cancelled, so the entry and preview stay as they were.
    if (chosen.isEmpty()) return;
    FChosenFolder = QFileInfo(chosen.first()).absolutePath();
    // The entry stores a link relative to the document folder, following the case mode, rather
    // than the absolute path.
    hcImage->setEditText(MakeRelativeLink(chosen.first(), FFolder, FCaseMode));
    LoadEntry(lpChosen);
}

void TImageDialog::CalculateSize() {
    LoadEntry(lpCalculate);
}

// The image entry and the title are left as they are; only the hint, size, alignment, frame and
// spacing are reset.
void TImageDialog::Reset() {
    edHint->clear();
    edWidth->clear();
    edHeight->clear();
    cbAlign->setCurrentIndex(0);
    seFrame->setValue(0);
    seHSpace->setValue(0);
    seVSpace->setValue(0);
}

void TImageDialog::AlignChosen(int index) {
    seHSpace->setValue(SpacingForAlign(index, seHSpace->value()));
}

void TImageDialog::ShowNoImage() {
    imgPreview->clear();
    FImageSize = QSize();
}

void TImageDialog::LoadEntry(TLoadPurpose purpose) {
    // Only the latest entry's load may report back, so any fetch still running is cancelled first.
    FFetcher->Cancel();
    const QString entry = hcImage->currentText().trimmed();
    if (IsWebAddress(entry)) {
        FFetchPurpose = purpose;
        // If Fetch does not start, control falls through to the local-file handling below.
        if (FFetcher->Fetch(entry)) {
            imgPreview->setText(Tr("Loading image ..."));
            return;
        }
    }
    const QString path = LocalPath(entry);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ShowNoImage();
        // The reaction depends on the purpose: lpOpen stays silent, lpCalculate only reports it,
        // and lpChosen also clears the size fields and puts focus back on the entry.
        if (purpose == lpCalculate) {
            ErrorDialog(Tr("Image dimensions not available!"));
        } else if (purpose == lpChosen) {
            edWidth->clear();
            edHeight->clear();
            ErrorDialog(MsgFormat(Tr("File: \"%s\"\r\nnot found!"), {entry}));
            hcImage->setFocus();
        }
        return;
    }
    ShowImage(path, purpose);
}

void TImageDialog::ShowImage(const QString& fileName, TLoadPurpose purpose) {
    const TImageProbe probe = ProbeImage(fileName);
    // An unreadable picture is handled like a missing file, except that lpChosen shows the probe's
    // own error text.
    if (!probe.Ok) {
        ShowNoImage();
        if (purpose == lpChosen) {
            edWidth->clear();
            edHeight->clear();
        }
        if (purpose == lpCalculate)
            ErrorDialog(Tr("Image dimensions not available!"));
        else if (purpose == lpChosen)
            ErrorDialog(probe.Error);
        return;
    }
    FImageSize = probe.Size;
    QPixmap picture = QPixmap::fromImage(probe.Picture);
    // contentsRect leaves out the panel frame, so a scaled picture fits inside it with its aspect
    // ratio kept.
    const QSize room = imgPreview->contentsRect().size();
    if (picture.width() > room.width() || picture.height() > room.height())
        picture = picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    imgPreview->setPixmap(picture);
    // The size fields are filled from the probed size only when the user chose a file or asked for
    // a calculation.
    if (purpose != lpOpen) {
        edWidth->setText(QString::number(probe.Size.width()));
        edHeight->setText(QString::number(probe.Size.height()));
    }
}

void TImageDialog::Fetched(bool ok, const QString& error) {
    if (ok) {
        // The fetched data is read from the fetcher's file. ImageLoaded reports true only if the
        // probe gave a non-empty size.
        ShowImage(FFetcher->FileName(), FFetchPurpose);
        emit ImageLoaded(!FImageSize.isEmpty());
        return;
    }
    ShowNoImage();
    // A failed fetch gets the same purpose-dependent handling as a missing local file, with the
    // fetcher's error text shown for lpChosen.
    if (FFetchPurpose == lpChosen) {
        edWidth->clear();
        edHeight->clear();
    }
    if (FFetchPurpose == lpCalculate)
        ErrorDialog(Tr("Image dimensions not available!"));
    else if (FFetchPurpose == lpChosen)
        ErrorDialog(TMsgText::Raw(QString(), error));
    // Listeners learn of the failure for every purpose, including lpOpen, where no message is
    // shown.
    emit ImageLoaded(false);
}
