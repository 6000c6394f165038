#pragma once

#include "authoring/AuthoringContext.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// The file size dialog: a file, its size as it will be written, and how:
// decimal or binary prefixes, a decimal comma or point. The size may be
// edited; a text that is no size keeps the dialog open.
class TFileSizeDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFileSizeDialog(QWidget* parent = nullptr);

    bool Execute(TFileSizeRequest& request, TPromptPos pos = TPromptPos::Mouse());

    // The steps of Execute, apart for tests.
    void Setup(const TFileSizeRequest& request);
    void Result(TFileSizeRequest& request) const;
    // OK: false (with the message shown) when the size text cannot be read.
    bool Accept();

    QLineEdit* FileName() const { return FFileName; }
    QLineEdit* SizeText() const { return FSize; }
    QRadioButton* DecimalButton() const { return FDecimal; }
    QRadioButton* BinaryButton() const { return FBinary; }
    QRadioButton* CommaButton() const { return FComma; }
    QRadioButton* PointButton() const { return FPoint; }
    QToolButton* ChooseButton() const { return FChoose; }
    QPushButton* CopyButton() const { return FCopy; }
    QPushButton* OkButton() const { return FOk; }

private:
    void ShowSize();
    void ChooseFile();

    QLineEdit* FFileName;
    QToolButton* FChoose;
    QLineEdit* FSize;
    QRadioButton* FDecimal;
    QRadioButton* FBinary;
    QRadioButton* FComma;
    QRadioButton* FPoint;
    QPushButton* FCopy;
    QPushButton* FOk;
    QString FFile;
    qint64 FBytes = 0;
};
