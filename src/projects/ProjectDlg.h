#pragma once

#include "projects/ProjectInfo.h"

#include <QDialog>
#include <QList>
#include <QPair>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QWidget;
class THistoryCombo;

// Edits one project: name, root folder, file types, destination (none, a
// folder, an FTP server), encoding and dictionary language.
class TProjectDialog : public QDialog {
    Q_OBJECT
public:
    explicit TProjectDialog(QWidget* parent = nullptr);

    // Fills the four history boxes from the configuration file (they save
    // themselves there when the dialog goes).
    void LoadFromIni(const QString& iniName);

    // `pos` with negative coordinates centres the dialog on the screen.
    bool Execute(QPoint pos, const QString& title, TProjectInfo& project, bool tlsAvailable,
                 const QList<QPair<QString, int>>& dictLanguages, const QString& defaultPath);

    // The BOM box for an encoding the user picked: (enabled, checked).
    static QPair<bool, bool> BomRule(TSynEncoding encoding);
    // A password the project file can hold (Windows-1252 only); else the error text.
    static QString PasswordError(const QString& password);

    void accept() override;

    // Controls (public for tests)
    QLineEdit* edName = nullptr;
    QLineEdit* edRoot = nullptr;
    QComboBox* cbCaseMode = nullptr;
    QCheckBox* cbReload = nullptr;
    QLineEdit* edTextTypes = nullptr;
    QLineEdit* edBinTypes = nullptr;
    QComboBox* cbConnection = nullptr;
    THistoryCombo* hcShare = nullptr;
    THistoryCombo* hcHost = nullptr;
    QSpinBox* sePort = nullptr;
    THistoryCombo* hcUser = nullptr;
    QLineEdit* edPassword = nullptr;
    QToolButton* btnEye = nullptr;
    THistoryCombo* hcRemoteDir = nullptr;
    QCheckBox* cbPassive = nullptr;
    QSpinBox* seConnections = nullptr;
    QComboBox* cbSecure = nullptr;
    QCheckBox* cbProxy = nullptr;
    QComboBox* cbDictionary = nullptr;
    QComboBox* cbEncoding = nullptr;
    QCheckBox* cbBom = nullptr;

private:
    void ShowConnectionPage(int mode);
    void ChooseFolder(QLineEdit* edit, bool nearestExisting);
    void ChooseFolder(THistoryCombo* combo);

    QStackedWidget* FPages = nullptr;
    QWidget* FTypesPanel = nullptr;
    TProjectInfo* FProject = nullptr;
    QString FDefaultPath;
    bool FLoading = false;
};
