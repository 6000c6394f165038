#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;

// Kinds of TSelectDialog; sdNone shows no icon.
enum TSelectDlgType {
    sdWarning = 0,
    sdError = 1,
    sdInformation = 2,
    sdConfirmation = 3,
    sdNone = 4
};

// A question answered with one of several caller-given buttons, in rows of
// three from the right, the last row ending with the cancel button.
class TSelectDialog final : public QDialog {
    Q_OBJECT
public:
    explicit TSelectDialog(QWidget* parent = nullptr);

    // Sets the dialog up; see ChooseButton.
    void Setup(const QString& title, const QString& text, int dlgType, const QString& defaultText,
               int preselect, int buttonWidth, const QString& optionText,
               const QStringList& buttons, bool captionBold);
    // Index of the pressed button; -1 for the cancel button.
    int Pressed() const { return FPressed; }
    bool OptionTicked() const;

    QLabel* stCaption = nullptr;
    QCheckBox* cbOption = nullptr;
    QList<QPushButton*> Buttons; // the caller's buttons, then the cancel button

private:
    int FPressed = -1;
};

// Asks with TSelectDialog at the centre of the main window. Returns the
// 0-based index of the pressed button, -1 for the last ("Cancel") button, plus
// 256 when the option box is ticked. `preselect` (low 8 bits) names the button
// that gets the focus; bit 8 ticks the option box at the start.
int ChooseButton(const QString& title, const QString& text, int dlgType, const QString& defaultText,
                 int preselect, int buttonWidth, const QString& optionText,
                 const QStringList& buttons, bool captionBold = false);
