#pragma once

#include "authoring/AuthoringContext.h"

#include <QDialog>

class QLabel;
class TRangeEdit;

// The two-number dialog: two integer fields of 1 .. 1000, each with its
// label above it and a spin control on its left.
class TInputNumber : public QDialog {
    Q_OBJECT
public:
    explicit TInputNumber(QWidget* parent = nullptr);

    bool Execute(const QString& title, const QString& label1, int& value1, const QString& label2,
                 int& value2, TPromptPos pos = TPromptPos::Mouse());

    void Setup(const QString& title, const QString& label1, int value1, const QString& label2,
               int value2);
    TRangeEdit* Field1() const { return FEdit1; }
    TRangeEdit* Field2() const { return FEdit2; }

    static constexpr int MinValue = 1;
    static constexpr int MaxValue = 1000;

private:
    QLabel* FLabel1;
    QLabel* FLabel2;
    TRangeEdit* FEdit1;
    TRangeEdit* FEdit2;
};
