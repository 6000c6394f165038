/*
 * Builds and runs the modal dialog that edits one TProjectInfo. The constructor lays out a general
 * form, a file-types panel and a stack of three connection pages whose order matches the
 * connection combo, so one combo index serves as page index and as transfer mode. Execute copies
 * the project into the controls with FLoading set, so the change handlers leave the loaded values
 * alone, then runs the dialog and writes the controls back only on OK. accept stands between the
 * OK button and closing, refusing a password the project file cannot store. FProject points at the
 * edited project only while Execute runs, and the proxy handler relies on that.
 */
#include "projects/ProjectDlg.h"

#include "common/FolderChooser.h"
#include "common/HListBox.h"
#include "common/MsgDialogs.h"
#include "common/WidgetPrompt.h"
#include "foundation/Gettext.h"
#include "foundation/Win1252.h"
#include "projects/FtpProxyDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes the "..." button placed beside a folder field; each caller connects its click itself.
QToolButton* FolderButton(QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setText(QStringLiteral("..."));
    b->setToolTip(Tr("Choose folder"));
    return b;
}

// Puts a field and its button on one line with no margins; the stretch factor 1 gives all spare
// width to the field.
QWidget* Row(QWidget* parent, QWidget* field, QWidget* button) {
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(field, 1);
    l->addWidget(button);
    return w;
}

} // namespace

QPair<bool, bool> TProjectDialog::BomRule(TSynEncoding encoding) {
    // UTF-8 may go either way; UTF-16 always has a mark; ANSI never.
    if (encoding == seUTF8) return {true, false};
    if (encoding == seAnsi) return {false, false};
    // Every other encoding falls through to a disabled, checked box.
    return {false, true};
}

// An empty result means every character has a Windows-1252 form; accept uses this to keep the
// dialog open otherwise.
QString TProjectDialog::PasswordError(const QString& password) {
    if (Win1252::CanEncode(password)) return QString();
    return Tr("The password holds characters that a project file cannot store.\r\n"
              "Only Western European letters, digits and signs are possible.");
}

TProjectDialog::TProjectDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TProjectDialog"));
    auto* layout = new QVBoxLayout(this);

    auto* general = new QFormLayout;
    edName = new QLineEdit(this);
    edRoot = new QLineEdit(this);
    auto* rootButton = FolderButton(this);
    // The root folder picker starts from the nearest existing folder of what is typed, unlike the
    // share picker.
    connect(rootButton, &QToolButton::clicked, this, [this] { ChooseFolder(edRoot, true); });
    cbCaseMode = new QComboBox(this);
    cbCaseMode->addItems({Tr(" No changes on filenames"), Tr(" Change filenames to all lower case"),
                          Tr(" Change filenames to ALL UPPER CASE")});
    cbReload = new QCheckBox(Tr("Reload open files"), this);
    cbDictionary = new QComboBox(this);
    cbEncoding = new QComboBox(this);
    cbEncoding->addItems({QStringLiteral("UTF-8"), QStringLiteral("UTF-16 LE"),
                          QStringLiteral("UTF-16 BE"), Tr("ANSI Latin 1")});
    cbBom = new QCheckBox(Tr("Use byte order marks in files (BOM)"), this);
    general->addRow(Tr("Project name:"), edName);
    general->addRow(Tr("Root directory:"), Row(this, edRoot, rootButton));
    general->addRow(QString(), cbCaseMode);
    general->addRow(QString(), cbReload);
    general->addRow(Tr("Dictionary:"), cbDictionary);
    general->addRow(Tr("Encoding (Character set):"), cbEncoding);
    general->addRow(QString(), cbBom);
    cbConnection = new QComboBox(this);
    cbConnection->addItems({Tr("None"), Tr("Direct"), Tr("FTP")});
    general->addRow(Tr("Server connection:"), cbConnection);
    layout->addLayout(general);

    FTypesPanel = new QWidget(this);
    auto* types = new QFormLayout(FTypesPanel);
    types->setContentsMargins(0, 0, 0, 0);
    edTextTypes = new QLineEdit(FTypesPanel);
    edBinTypes = new QLineEdit(FTypesPanel);
    types->addRow(Tr("Textfile types:"), edTextTypes);
    types->addRow(Tr("Other file types"), edBinTypes);
    layout->addWidget(FTypesPanel);

    FPages = new QStackedWidget(this);
    // Page 0 is an empty placeholder so the stack index equals the connection combo index (None,
    // Direct, FTP).
    FPages->addWidget(new QWidget(FPages)); // "None"
    auto* direct = new QGroupBox(Tr("Server settings"), FPages);
    auto* directForm = new QFormLayout(direct);
    hcShare = new THistoryCombo(direct);
    auto* shareButton = FolderButton(direct);
    connect(shareButton, &QToolButton::clicked, this, [this] { ChooseFolder(hcShare); });
    directForm->addRow(Tr("Local directory or network share:"), Row(direct, hcShare, shareButton));
    FPages->addWidget(direct);
    auto* ftp = new QGroupBox(Tr("Ftp settings"), FPages);
    auto* ftpForm = new QFormLayout(ftp);
    hcHost = new THistoryCombo(ftp);
    sePort = new QSpinBox(ftp);
    sePort->setRange(1, 65535);
    hcUser = new THistoryCombo(ftp);
    edPassword = new QLineEdit(ftp);
    edPassword->setEchoMode(QLineEdit::Password);
    btnEye = new QToolButton(ftp);
    btnEye->setCheckable(true);
    btnEye->setText(Tr("Show"));
    btnEye->setToolTip(Tr("Show password"));
    // The eye button only switches the echo mode; Execute unchecks it and resets the mode on each
    // run, so a shown password does not carry into the next one.
    connect(btnEye, &QToolButton::toggled, this, [this](bool on) {
        edPassword->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    });
    hcRemoteDir = new THistoryCombo(ftp);
    cbPassive = new QCheckBox(Tr("Passive mode"), ftp);
    seConnections = new QSpinBox(ftp);
    seConnections->setRange(1, TProjectInfo::MaxConnections);
    seConnections->setToolTip(Tr("Files sent at the same time, each over a connection of its own"));
    cbSecure = new QComboBox(ftp);
    cbSecure->addItems(
        {Tr("No"), Tr("If available"), Tr("Require (explicite)"), Tr("Always (impilcite)")});
    cbProxy = new QCheckBox(Tr("Proxy- Server"), ftp);
    ftpForm->addRow(Tr("Server:"), hcHost);
    ftpForm->addRow(Tr("Port:"), sePort);
    ftpForm->addRow(Tr("User name:"), hcUser);
    ftpForm->addRow(Tr("Password:"), Row(ftp, edPassword, btnEye));
    ftpForm->addRow(Tr("Directory on server:"), hcRemoteDir);
    ftpForm->addRow(QString(), cbPassive);
    ftpForm->addRow(Tr("Connections:"), seConnections);
    ftpForm->addRow(Tr("Use secure data connection"), cbSecure);
    ftpForm->addRow(QString(), cbProxy);
    FPages->addWidget(ftp);
    layout->addWidget(FPages);

    connect(cbConnection, &QComboBox::currentIndexChanged, this,
            &TProjectDialog::ShowConnectionPage);
    connect(cbEncoding, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (FLoading) return; // only a change by the user applies the rule
        // The combo index is cast straight to TSynEncoding, so the item order above must follow
        // the enum order. Example: picking "ANSI Latin 1" disables and unchecks the BOM box,
        // picking UTF-8 enables it unchecked.
        const auto rule = BomRule(static_cast<TSynEncoding>(index));
        cbBom->setEnabled(rule.first);
        cbBom->setChecked(rule.second);
    });
    // clicked comes only from the user, not from setChecked in Execute. Outside Execute FProject
    // is null, so nothing opens. The proxy dialog edits the project's ProxyPar in place;
    // afterwards the box shows whether a proxy mode is set, so closing it with mode 0 leaves the
    // box unchecked even after the user checked it.
    connect(cbProxy, &QCheckBox::clicked, this, [this] {
        if (!FProject || !isVisible()) return;
        TFtpProxyDialog proxy(this);
        proxy.Execute(FProject->ProxyPar, true);
        cbProxy->setChecked(FProject->ProxyPar.Mode != 0);
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Tr("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TProjectDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TProjectDialog::reject);
    layout->addWidget(buttons);
}

// Each history box reads its own key of the configuration file.
void TProjectDialog::LoadFromIni(const QString& iniName) {
    hcHost->LoadFromIni(iniName, QStringLiteral("FtpServer"));
    hcUser->LoadFromIni(iniName, QStringLiteral("Usernames"));
    hcRemoteDir->LoadFromIni(iniName, QStringLiteral("FtpDirs"));
    hcShare->LoadFromIni(iniName, QStringLiteral("Shares"));
}

// mode is a connection combo index; clamping keeps it on a page, e.g. -1 while the combo is empty
// shows the blank page 0. With no connection, both the server page and the file types are hidden.
void TProjectDialog::ShowConnectionPage(int mode) {
    FPages->setCurrentIndex(std::clamp(mode, 0, 2));
    FPages->setVisible(mode != tmOff);
    FTypesPanel->setVisible(mode != tmOff);
    if (!FLoading && FProject) {
        // Switching back to the project's own kind of connection shows its
        // values again; the path of the other kind means nothing here.
        if (mode == FProject->TransferMode) {
            if (mode == tmDirect) hcShare->setEditText(FProject->RemotePath);
            if (mode == tmFtp) hcRemoteDir->setEditText(FProject->RemotePath);
        }
    }
    // Lets the dialog grow or shrink to the page now shown.
    adjustSize();
}

// When the typed folder does not exist, the loop climbs through its parents while cdUp succeeds;
// if that ends without an existing folder, the default path is the starting point. Only a
// confirmed choice replaces the text.
void TProjectDialog::ChooseFolder(QLineEdit* edit, bool nearestExisting) {
    QString folder = edit->text();
    if (nearestExisting) {
        QDir dir(folder);
        while (!folder.isEmpty() && !QFileInfo(folder).isDir() && dir.cdUp())
            folder = dir.absolutePath();
        if (!QFileInfo(folder).isDir()) folder = FDefaultPath;
    }
    if (SelectFolder(Tr("Project: ") + edName->text(), false, false, folder, FDefaultPath))
        edit->setText(folder);
}

// Unlike the root picker, the combo's text is the starting point as it stands, existing or not.
void TProjectDialog::ChooseFolder(THistoryCombo* combo) {
    QString folder = combo->currentText();
    if (SelectFolder(Tr("Project: ") + edName->text(), false, false, folder, FDefaultPath))
        combo->setEditText(folder);
}

// The password rule applies only to FTP, the one connection whose password Execute copies back;
// with another connection the field is ignored. Returning without QDialog::accept keeps the dialog
// open with the password focused.
void TProjectDialog::accept() {
    if (cbConnection->currentIndex() == tmFtp) {
        const QString error = PasswordError(edPassword->text());
        if (!error.isEmpty()) {
            ErrorDialog(TMsgText::Raw(QString(), error));
            edPassword->setFocus();
            return;
        }
    }
    QDialog::accept();
}

bool TProjectDialog::Execute(QPoint pos, const QString& title, TProjectInfo& p, bool tlsAvailable,
                             const QList<QPair<QString, int>>& dictLanguages,
                             const QString& defaultPath) {
    // FLoading stays set until all controls are filled, so the encoding and connection handlers do
    // not apply their rules to the loaded values.
    FLoading = true;
    FProject = &p;
    FDefaultPath = defaultPath;
    setWindowTitle(title);
    cbDictionary->clear();
    cbDictionary->addItem(Tr("None"), 0);
    // Language 0 counts as known because the None item carries it; any other id must be among the
    // loaded dictionaries. Example: LangId 1031 with no such dictionary adds an item "#1031", so
    // OK keeps 1031.
    bool known = p.LangId == 0;
    for (const auto& d : dictLanguages) {
        cbDictionary->addItem(d.first, d.second);
        known |= d.second == p.LangId;
    }
    // A language without a loaded dictionary stays the project's.
    if (!known) cbDictionary->addItem(QStringLiteral("#%1").arg(p.LangId), p.LangId);
    // The item for p.LangId exists by now; max falls back to index 0 (None) should the lookup
    // return -1.
    cbDictionary->setCurrentIndex(std::max(0, cbDictionary->findData(static_cast<int>(p.LangId))));
    btnEye->setChecked(false);
    edPassword->setEchoMode(QLineEdit::Password);
    cbSecure->setEnabled(tlsAvailable);
    // An empty root is set to the default path on the project itself, before the dialog shows, so
    // it stays even when the dialog is cancelled.
    if (p.ProjPath.isEmpty()) p.ProjPath = defaultPath;
    edName->setText(p.ProjName);
    edRoot->setText(p.ProjPath);
    cbCaseMode->setCurrentIndex(p.CaseMode);
    cbReload->setChecked(p.Reload);
    edTextTypes->setText(p.TextTypes);
    edBinTypes->setText(p.BinTypes);
    cbConnection->setCurrentIndex(p.TransferMode);
    // Each remote path box shows the project's path only for its own connection kind; the other
    // stays empty.
    hcShare->setEditText(p.TransferMode == tmDirect ? p.RemotePath : QString());
    hcHost->setEditText(p.Host);
    // A stored port outside 1..65535, e.g. 0, shows as 1.
    sePort->setValue(std::clamp(p.Port, 1, 65535));
    hcUser->setEditText(p.Username);
    edPassword->setText(p.Password);
    hcRemoteDir->setEditText(p.TransferMode == tmFtp ? p.RemotePath : QString());
    cbPassive->setChecked(p.Passive);
    seConnections->setValue(std::clamp(p.Connections, 1, TProjectInfo::MaxConnections));
    cbSecure->setCurrentIndex(std::clamp(p.SecureMode, 0, 3));
    cbProxy->setChecked(p.ProxyPar.Mode != 0);
    cbEncoding->setCurrentIndex(p.ProjEncoding);
    // The stored mark setting is shown as it is, also for UTF-8.
    cbBom->setEnabled(BomRule(p.ProjEncoding).first);
    cbBom->setChecked(p.UseBom);
    // Called directly because setCurrentIndex emits no change when the index is already the same,
    // which would leave the page of the previous run showing.
    ShowConnectionPage(p.TransferMode);
    FLoading = false;
    if (pos.x() < 0 || pos.y() < 0)
        Placement::PlaceWindow(this, TMsgPos::CenterScreen());
    else
        Placement::PlaceWindow(this, TMsgPos{pos.x(), pos.y()});
    edName->setFocus();
    const bool ok = exec() == QDialog::Accepted;
    // Cleared right after exec so the proxy handler cannot reach the project once Execute has
    // returned.
    FProject = nullptr;
    if (!ok) return false;
    p.ProjName = edName->text().trimmed();
    p.ProjPath = edRoot->text().trimmed();
    // A root is saved with a trailing '/', the form the project info joins and cuts relative names
    // with.
    if (!p.ProjPath.isEmpty() && !p.ProjPath.endsWith(u'/')) p.ProjPath += u'/';
    p.CaseMode = static_cast<TTextChange>(cbCaseMode->currentIndex());
    p.LangId = static_cast<uint16_t>(cbDictionary->currentData().toInt());
    p.Reload = cbReload->isChecked();
    p.TextTypes = edTextTypes->text().trimmed();
    p.BinTypes = edBinTypes->text().trimmed();
    p.TransferMode = static_cast<TTransferMode>(cbConnection->currentIndex());
    // Only the fields of the chosen connection are copied back; the FTP settings of a project
    // switched to Direct stay in p.
    if (p.TransferMode == tmDirect) {
        p.RemotePath = hcShare->currentText().trimmed();
        hcShare->AddItem(p.RemotePath);
    } else if (p.TransferMode == tmFtp) {
        p.Host = hcHost->currentText().trimmed();
        p.Port = sePort->value();
        // User name and password are taken as typed, spaces included; the other text fields are
        // trimmed.
        p.Username = hcUser->currentText();
        p.Password = edPassword->text();
        p.RemotePath = hcRemoteDir->currentText().trimmed();
        p.Passive = cbPassive->isChecked();
        p.Connections = seConnections->value();
        p.SecureMode = cbSecure->currentIndex();
        // Unchecking the box turns the proxy off; checking it changes nothing here, as the proxy
        // settings come from the proxy dialog.
        if (!cbProxy->isChecked()) p.ProxyPar.Mode = 0;
        hcHost->AddItem(p.Host);
        hcUser->AddItem(p.Username);
        hcRemoteDir->AddItem(p.RemotePath);
    }
    p.ProjEncoding = static_cast<TSynEncoding>(cbEncoding->currentIndex());
    p.UseBom = cbBom->isChecked();
    // Set on every OK, even when nothing was edited, so the project file is written the next time.
    p.Changed = true;
    return true;
}
