#pragma once

#include "authoring/AuthoringContext.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class TFloatEdit;

// The attribute value dialog: a number and, for sizes, a unit. "no value"
// closes it like OK with an empty result.
class THtmlNumDialog : public QDialog {
    Q_OBJECT
public:
    explicit THtmlNumDialog(QWidget* parent = nullptr);

    // Shows the dialog for a default value; on OK `value` is the result.
    bool Execute(const QString& prompt, QString& value, TAttrType type,
                 TPromptPos pos = TPromptPos::Mouse());

    // The steps of Execute, apart for tests.
    void Setup(const QString& prompt, const QString& value, TAttrType type);
    QString Result() const { return FResult; }

    TFloatEdit* NumberEdit() const { return FEdit; }
    QComboBox* UnitList() const { return FUnits; }
    QPushButton* NoValueButton() const { return FNoValue; }
    QPushButton* OkButton() const { return FOk; }

private:
    void UnitChanged(int index);
    void Finish(bool noValue);

    QLabel* FPrompt;
    TFloatEdit* FEdit;
    QComboBox* FUnits;
    QPushButton* FOk;
    QPushButton* FCancel;
    QPushButton* FNoValue;
    QString FResult;
    TAttrType FType = atNumber;
};
