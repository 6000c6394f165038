#pragma once

#include "authoring/AuthoringContext.h"
#include "document/FileTypes.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class TRangeEdit;

// The font selection dialog: a font family (fixed-pitch ones only when asked),
// size 4 .. 100, colour, bold and italic, with a preview line.
class TSelectFontDialog : public QDialog {
    Q_OBJECT
public:
    explicit TSelectFontDialog(QWidget* parent = nullptr);

    bool Execute(TPromptPos pos, bool fixedPitchOnly, TCustomColors& customColors,
                 const QString& previewText, TFontSettings& font, TColorInt& color);

    // The steps of Execute, apart for tests.
    void Setup(bool fixedPitchOnly, const TCustomColors& customColors, const QString& previewText,
               const TFontSettings& font, TColorInt color);
    void Store(TFontSettings& font, TColorInt& color) const;
    TCustomColors CustomColors() const { return FCustom; }
    QListWidget* FamilyList() const { return FFamilies; }
    TRangeEdit* SizeEdit() const { return FSize; }
    QCheckBox* BoldBox() const { return FBold; }
    QCheckBox* ItalicBox() const { return FItalic; }
    QLabel* Preview() const { return FPreview; }

    // The installed scalable families, sorted, without vertical variants ("@").
    static QStringList FontFamilies(bool fixedPitchOnly);
    // The family shown when the wanted one is not installed.
    static QString FallbackFamily(const QStringList& families);

    static constexpr int MinSize = 4;
    static constexpr int MaxSize = 100;

private:
    void ChooseColor();
    void UpdatePreview();

    QListWidget* FFamilies;
    TRangeEdit* FSize;
    QPushButton* FColorButton;
    QCheckBox* FBold;
    QCheckBox* FItalic;
    QLabel* FPreview;
    TCustomColors FCustom{};
    TColorInt FColor = 0;
    int FOtherStyle = 0; // style bits the dialog does not show (underline, strike-out)
};
