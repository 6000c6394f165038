#pragma once

#include "print/PrintSettings.h"

#include <QDialog>
#include <QFont>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

// What the page format dialog edits: the page format and options of
// documents, and the font of listings.
struct TPageFormat {
    TPrinterSettings Settings;
    QFont Font;
};

// The page format: margins, duplex printing, orientation, and either the
// options of documents (header, line numbers, line breaks, highlighting,
// colour) or the font of listings.
class TPageFormatDialog : public QDialog {
    Q_OBJECT
public:
    explicit TPageFormatDialog(QWidget* parent = nullptr);

    // Fills the controls; `listing` shows the font instead of the document options.
    void Load(const QString& title, bool listing, const TPageFormat& format);
    // The values of the controls.
    TPageFormat Result() const;
    // Load(), then the dialog; on OK `format` takes its values.
    bool Execute(const QString& title, bool listing, TPageFormat& format);

private:
    void ShowFont();
    void ChooseFont();

    QSpinBox* spLeft;
    QSpinBox* spRight;
    QSpinBox* spTop;
    QSpinBox* spBottom;
    QSpinBox* spGutter;
    QCheckBox* cbDuplex;
    QRadioButton* rbPortrait;
    QRadioButton* rbLandscape;
    QStackedWidget* FSheets;
    QCheckBox* cbHeader;
    QLabel* lblDistance;
    QSpinBox* spDistance;
    QCheckBox* cbLineNumbers;
    QCheckBox* cbWrap;
    QCheckBox* cbHighlight;
    QCheckBox* cbColor;
    QLineEdit* edFont;
    QSpinBox* spFontSize;
    QLineEdit* edFontStyle;
    QFont FFont;
};
