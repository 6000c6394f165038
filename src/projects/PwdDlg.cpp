/*
 * Builds and runs the password dialog, which has a prompt, a masked entry with a paste button, an
 * encryption-depth group, and OK, Skip and Cancel buttons. Execute sets the dialog up in its
 * connection form, centres it on the main window and turns the modal result into an answer. The
 * entry is cleared after each run and on destruction. TDialogPasswordAsker opens a new dialog for
 * each request.
 */
#include "projects/PwdDlg.h"

#include "common/WidgetPrompt.h"
#include "foundation/Gettext.h"
#include "foundation/Win1252.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TPasswordDialog::TPasswordDialog(QWidget* parent) : QDialog(parent) {
    lblPrompt = new QLabel(this);
    // Plain text, so a prompt that contains markup characters shows them as typed.
    lblPrompt->setTextFormat(Qt::PlainText);
    lblPrompt->setWordWrap(false);

    auto* lblPassword = new QLabel(TrD(DomainDialogs, "Password:"), this);
    edPassword = new QLineEdit(this);
    edPassword->setEchoMode(QLineEdit::Password);
    // Masks each typed character with '*' (code 42) instead of the style's default mask.
    edPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    lblPassword->setBuddy(edPassword);
    btnPaste = new QPushButton(TrD(DomainDialogs, "Paste from clipboard"), this);
    // Enter in the entry then triggers OK, the default button, and never the paste button.
    btnPaste->setAutoDefault(false);

    gbEncryption = new QGroupBox(TrD(DomainDialogs, "AES encryption depth:"), this);
    rbAutomatic = new QRadioButton(TrD(DomainDialogs, "Automatic"), gbEncryption);
    rb128 = new QRadioButton(TrD(DomainDialogs, "128 bit"), gbEncryption);
    rb256 = new QRadioButton(TrD(DomainDialogs, "256 bit"), gbEncryption);
    rbAutomatic->setChecked(true);
    auto* depth = new QHBoxLayout(gbEncryption);
    depth->addWidget(rbAutomatic);
    depth->addWidget(rb128);
    depth->addWidget(rb256);

    btnOk = new QPushButton(TrD(DomainDialogs, "OK"), this);
    btnCancel = new QPushButton(TrD(DomainDialogs, "Cancel"), this);
    btnSkip = new QPushButton(TrD(DomainDialogs, "Skip"), this);
    btnOk->setDefault(true);

    auto* entry = new QHBoxLayout;
    entry->addWidget(edPassword, 1);
    entry->addWidget(btnPaste);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnSkip);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addWidget(lblPassword);
    layout->addLayout(entry);
    layout->addWidget(gbEncryption);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnPaste, &QPushButton::clicked, this, [this] { btnPasteClick(); });
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Skip rejects like Cancel does, and FSkipped is what lets Execute tell the two apart.
    connect(btnSkip, &QPushButton::clicked, this, [this] {
        FSkipped = true;
        reject();
    });
}

TPasswordDialog::~TPasswordDialog() {
    // Clears the typed password before the widgets are destroyed.
    edPassword->clear();
}

void TPasswordDialog::btnPasteClick() {
    if (const QClipboard* clipboard = QApplication::clipboard())
        edPassword->setText(clipboard->text());
}

TPasswordAnswer TPasswordDialog::Execute(const QString& title, const QString& prompt,
                                         QString& password) {
    setWindowTitle(title);
    QString lines = prompt;
    // Turns Windows line breaks into single breaks, so the label shows one line for each line of
    // the prompt.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lblPrompt->setText(lines);
    btnSkip->hide();
    gbEncryption->hide();
    edPassword->clear();
    edPassword->setFocus();
    // Reset on each run, because the same dialog can be executed again.
    FSkipped = false;
    QWidget* mainWindow = parentWidget() ? parentWidget()->window() : nullptr;
    Placement::PlaceWindow(this, TMsgPos::CenterMain(), false, mainWindow);
    const int result = exec();
    // Any result other than accept (Cancel, Skip, closing the window) arrives as a reject, and
    // only Skip sets FSkipped.
    TPasswordAnswer answer = result == QDialog::Accepted ? paOk : FSkipped ? paSkip : paCancel;
    // The trip through Windows-1252 and back leaves only characters that encoding has; on Skip or
    // Cancel `password` is not touched.
    if (answer == paOk) password = Win1252::Decode(Win1252::Encode(edPassword->text()));
    edPassword->clear();
    return answer;
}

TPasswordAnswer TDialogPasswordAsker::AskPassword(const QString& title, const QString& prompt,
                                                  QString& password) {
    TPasswordDialog dialog(FMainWindow);
    return dialog.Execute(title, prompt, password);
}
