#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// A dialog asking for one whole number in a range (the autosave interval).
class TInputNumberDialog : public QDialog {
    Q_OBJECT
public:
    explicit TInputNumberDialog(QWidget* parent = nullptr);

    // Shows the dialog; true on OK with `value` in [min, max].
    bool Execute(const QString& caption, const QString& label, const QString& unit, int min,
                 int max, int& value);

    // The check done on OK: the error text, or empty when the text is a number in range.
    static QString RangeError(const QString& text, int min, int max);

    QLineEdit* Field() const { return FEdit; }
    void accept() override;

private:
    void Step(int delta);
    QLabel* FLabel;
    QLineEdit* FEdit;
    QLabel* FUnit;
    int FMin = 0;
    int FMax = 99;
};
