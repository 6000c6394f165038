#pragma once

#include "authoring/AuthoringContext.h"
#include "document/FileTypes.h"
#include "document/Highlighting.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TRangeEdit;

// The editor settings of one document type: highlighting and its colours,
// tabs, margins, line numbers, behaviour options, font and background. The
// dialog works on copies; OK writes them back to the caller's objects.
class THtmlOptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit THtmlOptionsDialog(QWidget* parent = nullptr);

    // `scheme` may be null (text documents have no highlighter).
    bool Execute(THighlighterScheme* scheme, TSynEditProperties& props,
                 TSynGutterProperties& gutter, TCustomColors& customColors);

    // The steps of Execute, apart for tests and screenshots.
    void Setup(const THighlighterScheme* scheme, const TSynEditProperties& props,
               const TSynGutterProperties& gutter, const TCustomColors& customColors);
    void Store(THighlighterScheme* scheme, TSynEditProperties& props, TSynGutterProperties& gutter,
               TCustomColors& customColors);

    static QString CaptionOf(TFileTypes type);
    // The preview text of a token type: the part in parentheses when there is one.
    static QString PreviewName(const QString& caption);

    // Controls, for tests.
    QGroupBox* HighlightGroup() const { return FHighlightGroup; }
    QCheckBox* UseHighlighting() const { return FUseHighlighting; }
    QLineEdit* TypesEdit() const { return FTypes; }
    QListWidget* TokenList() const { return FTokens; }
    QLabel* TokenPreview() const { return FPreview; }
    QCheckBox* TokenBold() const { return FBold; }
    QCheckBox* TokenItalic() const { return FItalic; }
    QCheckBox* TokenUnderline() const { return FUnderline; }
    QCheckBox* OptionBox(uint32_t bit) const; // one of the seven option check boxes
    TRangeEdit* TabWidthEdit() const { return FTabWidth; }
    TRangeEdit* RightEdgeEdit() const { return FRightEdge; }
    TRangeEdit* DigitsEdit() const { return FDigits; }
    QCheckBox* GutterBox() const { return FGutter; }
    QCheckBox* LineNumbersBox() const { return FLineNumbers; }
    QCheckBox* LeadingZerosBox() const { return FLeadingZeros; }
    // The working copy of the colours (for tests).
    const THighlighterScheme& SchemeCopy() const { return FScheme; }
    void SetTokenForeground(TColorInt color);
    void SetTokenBackground(TColorInt color);

private:
    void TokenSelected(int row);
    void TokenStyleChanged();
    void ChooseTokenColor(bool foreground);
    void ChooseFont();
    void ChooseBackground();
    void UpdatePreview();
    void UpdateBackgroundButton();
    void UpdateEnabling();

    QGroupBox* FHighlightGroup;
    QCheckBox* FUseHighlighting;
    QLineEdit* FTypes;
    QListWidget* FTokens;
    QLabel* FPreview;
    QPushButton* FForeground;
    QPushButton* FBackground;
    QCheckBox* FBold;
    QCheckBox* FItalic;
    QCheckBox* FUnderline;
    QCheckBox* FSmartTabs;
    QCheckBox* FTabsToSpaces;
    TRangeEdit* FTabWidth;
    QCheckBox* FGutter;
    TRangeEdit* FRightEdge;
    QCheckBox* FLineNumbers;
    QCheckBox* FLeadingZeros;
    TRangeEdit* FDigits;
    QCheckBox* FAutoIndent;
    QCheckBox* FSpecialChars;
    QCheckBox* FAltColumns;
    QCheckBox* FPastEol;
    QCheckBox* FKeepCaretX;
    QCheckBox* FTabIndent;
    QPushButton* FFontButton;
    QPushButton* FBgButton;

    bool FHasScheme = false;
    THighlighterScheme FScheme;
    TSynEditProperties FProps;
    TCustomColors FCustom{};
    bool FLoading = false;
};
