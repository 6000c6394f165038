#pragma once

#include "projects/ProjectInfo.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

// The FTP proxy settings of a project.
class TFtpProxyDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFtpProxyDialog(QWidget* parent = nullptr);

    // Edits `params` in place on OK.
    bool Execute(TFtpProxyParams& params, bool showPasswordBox);

    // The check on OK: the error text for a port outside 0..65535, else empty.
    static QString PortError(const QString& text);
    // The six connection methods in list order (Mode 1..6).
    static QStringList Methods();

    void accept() override;

    QLineEdit* edServer = nullptr;
    QLineEdit* edPort = nullptr;
    QLineEdit* edUser = nullptr;
    QLineEdit* edPassword = nullptr;
    QCheckBox* cbShowPassword = nullptr;
    QComboBox* cbMethod = nullptr;
};
