#pragma once

#include "common/NumberText.h"

#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QWidget>

class TNumUpDown;

// Edit controls for numbers. They refuse characters that cannot belong to a
// number (with the error sound), and errors found when the edit is left are
// shown in the program's error box at the edit: no exception leaves an event
// handler.

class TCustomNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TCustomNumEdit(QWidget* parent = nullptr);

    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool on) { FAutoSelect = on; }
    // Left, right or centre.
    void SetTextAlignment(Qt::Alignment alignment) { setAlignment(alignment); }

    // True when the typed character is accepted.
    virtual bool IsValidChar(QChar c) const = 0;
    // Steps the value (the spin control calls this).
    virtual void IncrementValue(double delta) = 0;

    TNumUpDown* UpDown() const { return FUpDown; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    // Shows an error at the edit and gives it the focus back.
    void ReportError(const QString& message);
    // Whether a focus change means the user left the edit.
    bool LeavesTheEdit(const QFocusEvent* event) const;

private:
    friend class TNumUpDown;
    bool FAutoSelect = true;
    QPointer<TNumUpDown> FUpDown;
};

// An integer edit; with prefixes "$", "%" and "!" select hexadecimal, octal
// and binary input.
class TNumberEdit : public TCustomNumEdit {
    Q_OBJECT
public:
    explicit TNumberEdit(QWidget* parent = nullptr);

    TNumMode NumMode() const { return FFormat.Mode; }
    void SetNumMode(TNumMode mode);
    int Digits() const { return FFormat.Digits; }
    void SetDigits(int digits);
    int Bits() const { return FFormat.Bits; }
    void SetBits(int bits);
    bool Prefix() const { return FFormat.Prefix; }
    void SetPrefix(bool on);
    int GroupDigits() const { return FFormat.GroupDigits; }
    void SetGroupDigits(int n);
    bool Bytes() const { return FFormat.Bytes; }
    void SetBytes(bool on);

    // The value of the text as it stands.
    int64_t Value();
    virtual void SetValue(int64_t value);
    bool ConvertError() const { return FConvertError; }
    // The notation typing and reading work in.
    TNumMode InputMode() const { return FInpNumMd; }

    bool IsValidChar(QChar c) const override;
    void IncrementValue(double delta) override;

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Runs when the edit is left; may throw EUserRangeError.
    virtual void Leave();
    void ReadText();
    void WriteText(int64_t value);
    const NumberText::TIntFormat& Format() const { return FFormat; }

    int64_t FValue = 0;

private:
    NumberText::TIntFormat FFormat;
    TNumMode FInpNumMd = nmDecimal;
    bool FConvertError = false;
};

// An integer edit with a permitted range. Setting a value clamps it; leaving
// the edit with a value outside the range reports the range error (when the
// check is on).
class TRangeEdit : public TNumberEdit {
    Q_OBJECT
public:
    explicit TRangeEdit(QWidget* parent = nullptr);

    int64_t MinValue() const { return FMinValue; }
    int64_t MaxValue() const { return FMaxValue; }
    void SetRange(int64_t minValue, int64_t maxValue);
    bool RangeCheck() const { return FRangeCheck; }
    void SetRangeCheck(bool on) { FRangeCheck = on; }
    bool RangeError() const { return FRangeError; }

    void SetValue(int64_t value) override;
    // Throws EUserRangeError when the text's value lies outside the range.
    void CheckRange();
    // The message of a failed check.
    QString RangeErrorMessage() const;

protected:
    void Leave() override;

private:
    int64_t FMinValue = 0;
    int64_t FMaxValue = 100;
    bool FRangeCheck = true;
    bool FRangeError = false;
};

// A floating-point edit in the notation of a locale (the program's by default).
class TFloatEdit : public TCustomNumEdit {
    Q_OBJECT
public:
    explicit TFloatEdit(QWidget* parent = nullptr);

    TFloatFormat FloatFormat() const { return FFloatFormat; }
    void SetFloatFormat(TFloatFormat f);
    int Digits() const { return FDigits; }
    void SetDigits(int digits);
    int Decimal() const { return FDecimal; }
    void SetDecimal(int decimals);
    QChar ThSep() const { return FThSep; }
    void SetThSep(QChar c);
    double StepMultiplier() const { return FMult; }
    void SetStepMultiplier(double m) { FMult = m; }
    void SetNumberLocale(const QLocale& locale);
    const QLocale& NumberLocale() const { return FLocale; }

    // Throws EFloatConvertError when the text is no number.
    double Value();
    // The same, showing the error at the edit instead; false on an error.
    bool ReadValue(double& value);
    void SetValue(double value);

    bool IsValidChar(QChar c) const override;
    void IncrementValue(double delta) override;

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    TFloatFormat FFloatFormat = ffFixed;
    int FDigits = 10;
    int FDecimal = 2;
    QChar FThSep;
    double FValue = 0;
    double FMult = 1;
    QLocale FLocale;
};

// Two arrows that step the number edit they are associated with. Not in a
// layout, the control places itself beside the edit and follows it.
class TNumUpDown : public QWidget {
    Q_OBJECT
public:
    enum TAlignButton { udLeft, udRight };
    explicit TNumUpDown(QWidget* parent = nullptr);

    // False when the edit already has a spin control (it keeps that one).
    bool Associate(TCustomNumEdit* edit);
    TCustomNumEdit* Associated() const { return FAssociate; }
    double Increment() const { return FIncrement; }
    void SetIncrement(double increment) { FIncrement = increment; }
    TAlignButton AlignButton() const { return FAlignButton; }
    void SetAlignButton(TAlignButton align);

    QSize sizeHint() const override { return QSize(16, 21); }

    // What a click on one of the halves does.
    void Click(bool up);

signals:
    void UpClicked();
    void DownClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FollowEdit();
    bool InLayout() const;

    QPointer<TCustomNumEdit> FAssociate;
    QPointer<QObject> FAssociateObject; // the same, for comparing while it is taken down
    double FIncrement = 1;
    TAlignButton FAlignButton = udRight;
    int FPressed = 0; // 1 upper half, -1 lower half
};
