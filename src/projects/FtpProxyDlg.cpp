/*
 * Builds and runs the dialog that edits a project's FTP proxy settings. Execute copies a
 * TFtpProxyParams into the fields, runs the dialog modally and, on OK, copies the fields back. The
 * overridden accept first checks the port and the password. When either check fails it keeps the
 * dialog open with focus on that field, so Execute only ever copies back values that passed. The
 * order of Methods defines the stored Mode, which is the list index plus one.
 */
#include "projects/FtpProxyDlg.h"

#include "common/MsgDialogs.h"
#include "foundation/Gettext.h"
#include "foundation/Win1252.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// N_ only marks the texts for collection; they are translated when Methods runs. Their order here
// is the order of Mode values 1 to 6.
const char* const MethodTexts[] = {N_("Send command USER user@hostname"),
                                   N_("Send command SITE (with logon)"),
                                   N_("Send command OPEN"),
                                   N_("USER user@firewalluser@hostname"),
                                   N_("Transparent"),
                                   N_("USER hostuserID@hostname firewallUsername")};
}

// Each text is translated at call time, so the list follows the language in use when the dialog is
// built.
QStringList TFtpProxyDialog::Methods() {
    QStringList out;
    for (const char* m : MethodTexts)
        out << TrD(DomainDialogs, m);
    return out;
}

TFtpProxyDialog::TFtpProxyDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFtpProxyDialog"));
    setWindowTitle(TrD(DomainDialogs, "FTP proxy server"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edServer = new QLineEdit(this);
    edPort = new QLineEdit(this);
    // Five characters hold any valid port, but not every five-digit text is valid: PortError still
    // rejects 99999.
    edPort->setMaxLength(5);
    edUser = new QLineEdit(this);
    edPassword = new QLineEdit(this);
    edPassword->setEchoMode(QLineEdit::Password);
    cbShowPassword = new QCheckBox(TrD(DomainDialogs, "Show password"), this);
    cbMethod = new QComboBox(this);
    cbMethod->addItems(Methods());
    form->addRow(TrD(DomainDialogs, "Proxy server:"), edServer);
    form->addRow(TrD(DomainDialogs, "Port:"), edPort);
    form->addRow(TrD(DomainDialogs, "User name:"), edUser);
    form->addRow(TrD(DomainDialogs, "Password:"), edPassword);
    form->addRow(QString(), cbShowPassword);
    form->addRow(TrD(DomainDialogs, "Connection method:"), cbMethod);
    layout->addLayout(form);
    // Only the echo mode changes; the typed text stays as it is.
    connect(cbShowPassword, &QCheckBox::toggled, this, [this](bool on) {
        edPassword->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(TrD(DomainDialogs, "OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(TrD(DomainDialogs, "Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TFtpProxyDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFtpProxyDialog::reject);
    layout->addWidget(buttons);
}

// Blanks around the number are ignored, so "  21 " passes, matching the trimmed conversion in
// Execute. Empty or non-numeric text fails toInt and gives the error, as does 70000.
QString TFtpProxyDialog::PortError(const QString& text) {
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (ok && port >= 0 && port <= 65535) return QString();
    return FormatSafe(TrD(DomainDialogs, "Invalid port number (%s)"), {text});
}

void TFtpProxyDialog::accept() {
    const QString error = PortError(edPort->text());
    if (!error.isEmpty()) {
        ErrorDialog(TMsgText::Raw(QString(), error));
        edPort->setFocus();
        return;
    }
    // Proxy passwords are kept as Windows-1252, so a password with, for example, a Cyrillic letter
    // is refused here instead of being changed when stored.
    if (!Win1252::CanEncode(edPassword->text())) {
        ErrorDialog(TMsgText::Raw(
            QString(), TrD(DomainDialogs, "The password holds characters that cannot be stored "
                                          "(only Western European letters are possible).")));
        edPassword->setFocus();
        return;
    }
    QDialog::accept();
}

bool TFtpProxyDialog::Execute(TFtpProxyParams& p, bool showPasswordBox) {
    // The box starts unchecked on each run, so the password is hidden even if an earlier run of
    // the same dialog showed it.
    cbShowPassword->setVisible(showPasswordBox);
    cbShowPassword->setChecked(false);
    edServer->setText(p.Server);
    edPort->setText(QString::number(p.Port));
    edUser->setText(p.Username);
    edPassword->setText(p.Password);
    // Mode 0 and Mode 1 both select the first method, and values above 6 select the last. Example:
    // Mode 4 gives index 3, "USER user@firewalluser@hostname".
    cbMethod->setCurrentIndex(p.Mode == 0 ? 0 : std::min<int>(p.Mode, 6) - 1);
    edServer->setFocus();
    if (exec() != QDialog::Accepted) return false;
    p.Server = edServer->text().trimmed();
    // accept has already checked that the trimmed text is a number in 0..65535, so this conversion
    // cannot fail here.
    p.Port = static_cast<uint32_t>(edPort->text().trimmed().toInt());
    p.Username = edUser->text();
    p.Password = edPassword->text();
    // Writing back index + 1 means a Mode of 0 that was read in becomes 1 on OK.
    p.Mode = static_cast<uint8_t>(cbMethod->currentIndex() + 1);
    return true;
}
