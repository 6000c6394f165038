/*
 * Builds and runs the file size dialog. FBytes holds the size in bytes, and ShowSize writes it
 * into the size field in the chosen prefix and separator. Typing a size that can be read updates
 * FBytes, and choosing a file replaces FBytes with that file's size. Execute calls Setup, places
 * the dialog, runs it, and on OK calls Result to copy the file, the bytes and both choices back.
 * OK closes the dialog only when Accept can read the size text.
 */
#include "authoring/FileSizeDlg.h"

#include "authoring/DialogPlacement.h"
#include "authoring/FileSizeText.h"
#include "common/MsgDialogs.h"
#include "common/UserPrompt.h"
#include "foundation/Gettext.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

TFileSizeDialog::TFileSizeDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFileSizeDialog"));
    setWindowTitle(Tr("Insert file size value"));
    auto* fileLabel = new QLabel(Tr("Filename"), this);
    FFileName = new QLineEdit(this);
    FFileName->setObjectName(QStringLiteral("edFileName"));
    // The name can only be changed through the chooser button, which keeps FFile, FBytes and this
    // field in step.
    FFileName->setReadOnly(true);
    FFileName->setMinimumWidth(320);
    fileLabel->setBuddy(FFileName);
    FChoose = new QToolButton(this);
    FChoose->setObjectName(QStringLiteral("btnFile"));
    FChoose->setText(QStringLiteral("..."));
    FChoose->setToolTip(Tr("Select file"));
    auto* sizeLabel = new QLabel(Tr("File size"), this);
    FSize = new QLineEdit(this);
    FSize->setObjectName(QStringLiteral("edFileSize"));
    sizeLabel->setBuddy(FSize);
    FCopy = new QPushButton(Tr("&Copy"), this);
    FCopy->setObjectName(QStringLiteral("btnCopy"));
    FCopy->setToolTip(Tr("Copy the file size to the clipboard"));

    auto* prefixes = new QGroupBox(Tr("Unit prefix format"), this);
    FDecimal = new QRadioButton(Tr("Decimal"), prefixes);
    FDecimal->setObjectName(QStringLiteral("rbDecimal"));
    FBinary = new QRadioButton(Tr("Binary"), prefixes);
    FBinary->setObjectName(QStringLiteral("rbBinary"));
    auto* prefixLayout = new QVBoxLayout(prefixes);
    prefixLayout->addWidget(FDecimal);
    prefixLayout->addWidget(FBinary);
    auto* separators = new QGroupBox(Tr("Decimal separator"), this);
    FComma = new QRadioButton(Tr("Comma"), separators);
    FComma->setObjectName(QStringLiteral("rbComma"));
    FPoint = new QRadioButton(Tr("Point"), separators);
    FPoint->setObjectName(QStringLiteral("rbPoint"));
    auto* separatorLayout = new QVBoxLayout(separators);
    separatorLayout->addWidget(FComma);
    separatorLayout->addWidget(FPoint);

    // OK is the default button, so Enter goes through Accept and not directly to accept().
    FOk = new QPushButton(TrD(DomainDialogs, "OK"), this);
    FOk->setDefault(true);
    auto* cancel = new QPushButton(TrD(DomainDialogs, "Cancel"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(fileLabel, 0, 0, 1, 3);
    grid->addWidget(FFileName, 1, 0, 1, 2);
    grid->addWidget(FChoose, 1, 2);
    grid->addWidget(sizeLabel, 2, 0, 1, 3);
    grid->addWidget(FSize, 3, 0);
    grid->addWidget(FCopy, 3, 1, 1, 2);
    grid->addWidget(prefixes, 4, 0);
    grid->addWidget(separators, 4, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FOk);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 5, 0, 1, 3);

    // A change of choice emits toggled twice, once with off for the old button and once with on
    // for the new one. Reacting only to on rewrites the text once, from FBytes, so a typed text
    // that could not be read is replaced.
    for (QRadioButton* b : {FDecimal, FBinary, FComma, FPoint})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on) ShowSize();
        });
    // A size typed in is the size from now on; the format choices rewrite it.
    connect(FSize, &QLineEdit::textEdited, this, [this](const QString& text) {
        // A text that cannot be read keeps the last good value. "1,5 MiB" sets FBytes to 1572864.
        if (const std::optional<qint64> size = ParseFileSize(text)) FBytes = *size;
    });
    connect(FChoose, &QToolButton::clicked, this, &TFileSizeDialog::ChooseFile);
    // The shown text is copied as it stands, whether typed or formatted, and not FBytes.
    connect(FCopy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(FSize->text()); });
    connect(FOk, &QPushButton::clicked, this, [this] {
        // When Accept fails, the dialog stays open and its message is shown.
        if (Accept()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFileSizeDialog::Setup(const TFileSizeRequest& request) {
    FFile = request.File;
    FBytes = request.Size;
    FFileName->setText(QDir::toNativeSeparators(request.File));
    // While the choices are set, the toggled handlers stay silent, so ShowSize does not run with
    // only one of the two choices updated. The blockers last until the end of Setup and affect
    // only the radio buttons.
    const QSignalBlocker blockDecimal(FDecimal);
    const QSignalBlocker blockBinary(FBinary);
    const QSignalBlocker blockComma(FComma);
    const QSignalBlocker blockPoint(FPoint);
    (request.Decimal ? FDecimal : FBinary)->setChecked(true);
    (request.Comma ? FComma : FPoint)->setChecked(true);
    // The text is written once, after both choices are set.
    ShowSize();
    FSize->setFocus();
}

void TFileSizeDialog::ShowSize() {
    FSize->setText(FormatFileSize(FBytes, FDecimal->isChecked(), FComma->isChecked()));
}

void TFileSizeDialog::ChooseFile() {
    TFileRequest request;
    request.Mode = TFileRequest::Open;
    request.Title = Tr("Select file");
    request.Folder = QFileInfo(FFile).absolutePath();
    request.Filters = {Tr("all") + QStringLiteral(" (*)")};
    const QStringList chosen = Prompt().ChooseFiles(request);
    if (chosen.isEmpty()) return;
    FFile = chosen.first();
    // Choosing a file replaces the size entirely, and any typed size is lost.
    FBytes = QFileInfo(FFile).size();
    FFileName->setText(QDir::toNativeSeparators(FFile));
    ShowSize();
}

bool TFileSizeDialog::Accept() {
    // A valid text has already become the size as it was typed.
    if (!ParseFileSize(FSize->text())) {
        // The error message appears beside the top right corner of OK, in global coordinates.
        const QPoint beside = FOk->mapToGlobal(QPoint(FOk->width(), 0));
        ErrorDialog(TMsgPos{beside.x(), beside.y()}, Tr("Invalid file size format!"));
        FSize->setFocus();
        return false;
    }
    return true;
}

void TFileSizeDialog::Result(TFileSizeRequest& request) const {
    request.File = FFile;
    // The size returned is FBytes, which is the last size typed that could be read, or the
    // computed size, and not the text in the field.
    request.Size = FBytes;
    request.Decimal = FDecimal->isChecked();
    request.Comma = FComma->isChecked();
}

bool TFileSizeDialog::Execute(TFileSizeRequest& request, TPromptPos pos) {
    Setup(request);
    PlaceDialog(this, pos);
    // On cancel, request is left unchanged.
    if (exec() != QDialog::Accepted) return false;
    Result(request);
    return true;
}
