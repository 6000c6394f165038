#pragma once

#include "projects/PasswordPrompt.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QGroupBox;
class QRadioButton;

// The shared password dialog: a prompt, the "Password:" entry shown as '*',
// a button that pastes the clipboard, "OK", "Cancel" and "Skip", and the
// encryption depth group. The form used for connections hides "Skip" and the
// group.
class TPasswordDialog final : public QDialog {
    Q_OBJECT
public:
    explicit TPasswordDialog(QWidget* parent = nullptr);
    ~TPasswordDialog() override;

    // Centres on the main window (the parent's window), shows `prompt` with
    // its lines and returns the answer; on paOk `password` holds the typed
    // text as Windows-1252 characters.
    TPasswordAnswer Execute(const QString& title, const QString& prompt, QString& password);

    QLineEdit* PasswordEdit() const { return edPassword; }

private:
    void btnPasteClick();

    QLabel* lblPrompt = nullptr;
    QLineEdit* edPassword = nullptr;
    QPushButton* btnPaste = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnSkip = nullptr;
    QGroupBox* gbEncryption = nullptr;
    QRadioButton* rbAutomatic = nullptr;
    QRadioButton* rb128 = nullptr;
    QRadioButton* rb256 = nullptr;
    bool FSkipped = false;
};

// Asks with TPasswordDialog, centred on `mainWindow`.
class TDialogPasswordAsker final : public TPasswordAsker {
public:
    explicit TDialogPasswordAsker(QWidget* mainWindow = nullptr) : FMainWindow(mainWindow) {}
    void SetMainWindow(QWidget* mainWindow) { FMainWindow = mainWindow; }
    TPasswordAnswer AskPassword(const QString& title, const QString& prompt,
                                QString& password) override;

private:
    QWidget* FMainWindow = nullptr;
};
