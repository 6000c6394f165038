#pragma once

#include <QDialog>
#include <QPoint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class THistoryCombo;

// The choice of what to transfer ("File transfer"). Its result is the
// request integer: bits 0-2 the selection (0 current file, 1 project files
// in the current folder, 2 all project files, 3 a chosen folder, 4 changed
// documents), 8 sub-folders, 16 synchronise, 32 overwrite.
class TTransferDialog final : public QDialog {
    Q_OBJECT
public:
    explicit TTransferDialog(QWidget* parent = nullptr);

    // The filter history (section "TransferFilter"), written back when the
    // dialog is destroyed.
    void LoadFromIni(const QString& iniName);

    // `dest`: "host|remote folder" for FTP, the folder for a direct
    // destination. `filter`, `subDirs` (comma list), `fileName` and
    // `request` go in and come out.
    bool Execute(const QString& dest, const QString& projectRoot, QString& filter, QString& subDirs,
                 QString& fileName, int& request, QPoint pos);

    // Execute without the modal loop (tests drive the controls in between).
    void Prepare(const QString& dest, const QString& projectRoot, const QString& filter,
                 const QString& subDirs, const QString& fileName, int request, QPoint pos);
    void TakeResult(QString& filter, QString& subDirs, QString& fileName, int& request);
    // The folder button.
    void ChooseFolder();

    void accept() override;

    QLabel* lblServerCaption = nullptr;
    QLabel* lblServer = nullptr;
    QLabel* lblDirCaption = nullptr;
    QLabel* lblRemoteDir = nullptr;
    QGroupBox* gbSelection = nullptr;
    QRadioButton* rbTransferMode0 = nullptr;
    QRadioButton* rbTransferMode1 = nullptr;
    QRadioButton* rbTransferMode2 = nullptr;
    QRadioButton* rbTransferMode3 = nullptr;
    QRadioButton* rbTransferMode4 = nullptr;
    QLineEdit* lblFile = nullptr;
    QLineEdit* lblDir = nullptr;
    QComboBox* edPath = nullptr;
    QToolButton* btnPath = nullptr;
    QCheckBox* cbSubDir = nullptr;
    QLabel* lblFilter = nullptr;
    THistoryCombo* edFilter = nullptr;
    QCheckBox* cbSync = nullptr;
    QCheckBox* cbOverwrite = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void SelectionChanged();
    QString Shortened(const QWidget* field, const QString& text) const;

    QString PrPath;
    QString FPath;
};
