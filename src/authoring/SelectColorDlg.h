#pragma once

#include "authoring/AuthoringContext.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QFrame;
class QPushButton;
class TColorGrid;

// The colour selection dialog: 16 basic colours, the 16 custom colours the
// whole program shares, "no color", and the full colour dialog of the system.
class TSelectColorDialog : public QDialog {
    Q_OBJECT
public:
    explicit TSelectColorDialog(QWidget* parent = nullptr);

    // "Select color" when `title` is empty. On OK `color` is the chosen colour
    // (clNone for "no color") and `customColors` the additional colours.
    bool Execute(TPromptPos pos, const QString& title, TCustomColors& customColors,
                 TColorInt& color);

    // The steps of Execute, apart for tests.
    void Setup(const QString& title, const TCustomColors& customColors, TColorInt color);
    TColorInt Result() const;
    TCustomColors CustomColors() const { return FCustom; }
    void ClickBasicColor(int index);
    void ClickCustomColor(int index);
    void SetNoColor(bool on);
    bool NoColor() const;
    TColorInt CurrentColor() const { return FCurrent; }

    static const std::array<TColorInt, 16>& BasicColors();

private:
    void SetCurrent(TColorInt color);
    void SelectOtherColor();
    void UpdatePreview();

    TColorGrid* FBasic;
    TColorGrid* FAdditional;
    QCheckBox* FNoColor;
    QPushButton* FOther;
    QFrame* FPreview;
    TCustomColors FCustom{};
    TColorInt FCurrent = 0;
};
