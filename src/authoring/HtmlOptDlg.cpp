/*
 * Edits one file type's editor settings: syntax highlighting per token, the tab, margin,
 * line-number and other option bits, the font and the background colour. Setup copies the caller's
 * properties, scheme and custom colours into members and loads the widgets. The token, font and
 * colour handlers change only those copies, and Store writes them back, so a cancelled Execute
 * leaves the caller's data as it was. FLoading is set while code loads widgets, so style check
 * boxes toggled by code do not write into the scheme.
 */
#include "authoring/HtmlOptDlg.h"

#include "authoring/DialogPlacement.h"
#include "authoring/SelectColorDlg.h"
#include "authoring/SelectFontDlg.h"
#include "common/NumberEd.h"
#include "document/Lexers.h"
#include "foundation/Gettext.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Range checking is off, so the edit accepts values outside [minValue, maxValue]. Store clamps to
// the same limits when writing back; for example, a tab width of 40 is stored as 32.
TRangeEdit* NumberField(QWidget* parent, const char* name, int minValue, int maxValue) {
    auto* edit = new TRangeEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->SetRange(minValue, maxValue);
    edit->SetRangeCheck(false);
    edit->SetTextAlignment(Qt::AlignRight);
    edit->setMaximumWidth(60);
    return edit;
}

// A label, the edit and its spin control in one row.
QHBoxLayout* NumberRow(QWidget* parent, const QString& label, TRangeEdit* edit) {
    auto* row = new QHBoxLayout;
    auto* l = new QLabel(label, parent);
    l->setBuddy(edit);
    auto* spin = new TNumUpDown(parent);
    row->addWidget(l);
    row->addStretch(1);
    row->addWidget(edit);
    row->addWidget(spin);
    row->setSpacing(2);
    // Associate links the spin control to the edit once both sit in the row.
    spin->Associate(edit);
    return row;
}

QCheckBox* Check(QWidget* parent, const QString& caption, const char* name) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// Sets or clears one bit and leaves the others alone; for example, options 0b101 with bit 0b100
// turned off gives 0b001.
void SetBit(uint32_t& options, uint32_t bit, bool on) {
    if (on)
        options |= bit;
    else
        options &= ~bit;
}

} // namespace

// Every file type not listed here, ftText among them, gets the text documents title.
QString THtmlOptionsDialog::CaptionOf(TFileTypes type) {
    switch (type) {
    case ftHtml:
        return Tr("Settings for HTML documents");
    case ftCss:
        return Tr("Settings for CSS files");
    case ftJs:
        return Tr("Settings for Javascript");
    case ftPhp:
        return Tr("Settings for PHP files");
    case ftVbs:
        return Tr("Settings for Visual Basic scripts");
    case ftPerl:
        return Tr("Settings for Perl scripts");
    default:
        return Tr("Settings for text documents");
    }
}

// Uses the text between the first '(' and the last ')'; for example, "Comment (<!-- -->)" gives
// "<!-- -->". Without such a pair, the whole caption is used.
QString THtmlOptionsDialog::PreviewName(const QString& caption) {
    const qsizetype open = caption.indexOf(u'(');
    const qsizetype close = caption.lastIndexOf(u')');
    if (open >= 0 && close > open) return caption.mid(open + 1, close - open - 1);
    return caption;
}

// Lays out five group boxes: highlighting on the left and four option groups stacked on the right,
// above the font, background, OK and Cancel buttons. The widget values come later, from Setup.
THtmlOptionsDialog::THtmlOptionsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("THtmlOptionsDialog"));

    // Syntax highlighting
    FHighlightGroup = new QGroupBox(Tr("Syntax highlighting"), this);
    FUseHighlighting = Check(FHighlightGroup, Tr("Use on these types:"), "cbHighlight");
    FTypes = new QLineEdit(FHighlightGroup);
    FTypes->setObjectName(QStringLiteral("edTypes"));
    FTokens = new QListWidget(FHighlightGroup);
    FTokens->setObjectName(QStringLiteral("lbTokens"));
    FTokens->setMinimumWidth(190);
    FPreview = new QLabel(FHighlightGroup);
    FPreview->setObjectName(QStringLiteral("lbTokenPreview"));
    FPreview->setAlignment(Qt::AlignCenter);
    FPreview->setFrameShape(QFrame::Box);
    FPreview->setFixedHeight(44);
    FPreview->setTextFormat(Qt::PlainText); // token names hold tags
    FPreview->setAutoFillBackground(true);
    FForeground = new QPushButton(Tr("Foreground"), FHighlightGroup);
    FBackground = new QPushButton(Tr("Background"), FHighlightGroup);
    FBold = Check(FHighlightGroup, Tr("Bold"), "cbBold");
    FItalic = Check(FHighlightGroup, Tr("Italic"), "cbItalic");
    FUnderline = Check(FHighlightGroup, Tr("Underline"), "cbUnderline");
    {
        auto* g = new QGridLayout(FHighlightGroup);
        g->addWidget(FUseHighlighting, 0, 0, 1, 2);
        g->addWidget(FTypes, 1, 0, 1, 2);
        // The token list spans grid rows 2 to 8. Row 8 takes the spare height, so the controls
        // beside the list stay packed at the top.
        g->addWidget(FTokens, 2, 0, 7, 1);
        g->setRowStretch(8, 1);
        g->addWidget(FPreview, 2, 1);
        g->addWidget(FForeground, 3, 1);
        g->addWidget(FBackground, 4, 1);
        g->addWidget(FBold, 5, 1);
        g->addWidget(FItalic, 6, 1);
        g->addWidget(FUnderline, 7, 1);
    }

    // Tabs
    auto* tabs = new QGroupBox(Tr("Tabs"), this);
    FSmartTabs = Check(tabs, Tr("Automatic"), "cbSmartTabs");
    FTabsToSpaces = Check(tabs, Tr("Fill with spaces"), "cbTabsToSpaces");
    FTabIndent = Check(tabs, Tr("Tab indents selected lines"), "cbTabIndent");
    // 1 to 32, the same limits Store clamps the tab width to; likewise 0 to 1000 for the right
    // edge and 1 to 9 for digits.
    FTabWidth = NumberField(tabs, "edTabWidth", 1, 32);
    {
        auto* l = new QVBoxLayout(tabs);
        l->addWidget(FSmartTabs);
        l->addWidget(FTabsToSpaces);
        l->addWidget(FTabIndent);
        l->addLayout(NumberRow(tabs, Tr("Tabwidth:"), FTabWidth));
    }

    // Margins
    auto* margins = new QGroupBox(Tr("Margins"), this);
    FGutter = Check(margins, Tr("Gutter at left margin"), "cbGutter");
    FRightEdge = NumberField(margins, "edRightEdge", 0, 1000);
    {
        auto* l = new QVBoxLayout(margins);
        l->addWidget(FGutter);
        l->addLayout(NumberRow(margins, Tr("Right edge marker at:"), FRightEdge));
    }

    // Line numbers
    auto* numbers = new QGroupBox(Tr("Line numbers"), this);
    FLineNumbers = Check(numbers, Tr("Show"), "cbLineNumbers");
    FLeadingZeros = Check(numbers, Tr("Leading zeros"), "cbLeadingZeros");
    FDigits = NumberField(numbers, "edDigits", 1, 9);
    {
        auto* l = new QVBoxLayout(numbers);
        l->addWidget(FLineNumbers);
        l->addWidget(FLeadingZeros);
        l->addLayout(NumberRow(numbers, Tr("Digits:"), FDigits));
    }

    // other
    auto* other = new QGroupBox(Tr("other"), this);
    FAutoIndent = Check(other, Tr("Automatic indent"), "cbAutoIndent");
    FSpecialChars = Check(other, Tr("Show special characters"), "cbSpecialChars");
    FAltColumns = Check(other, Tr("Mark columns with Alt"), "cbAltColumns");
    FPastEol = Check(other, Tr("Cursor behind line and"), "cbPastEol");
    FKeepCaretX = Check(other, Tr("Keep cursor position"), "cbKeepCaretX");
    {
        auto* l = new QVBoxLayout(other);
        for (QCheckBox* b : {FAutoIndent, FSpecialChars, FAltColumns, FPastEol, FKeepCaretX})
            l->addWidget(b);
    }

    FFontButton = new QPushButton(Tr("Font"), this);
    FFontButton->setObjectName(QStringLiteral("btnFont"));
    FBgButton = new QPushButton(Tr("Bg. Color"), this);
    FBgButton->setObjectName(QStringLiteral("btnBgColor"));
    FBgButton->setToolTip(Tr("Default background color"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Tr("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(Tr("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* right = new QVBoxLayout;
    right->addWidget(tabs);
    right->addWidget(margins);
    right->addWidget(numbers);
    right->addWidget(other);
    right->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(FHighlightGroup, 1);
    top->addLayout(right);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(FFontButton);
    bottom->addWidget(FBgButton);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    // Selecting a token loads its style into the check boxes. Their toggles write back through
    // TokenStyleChanged, which returns early while FLoading is set.
    connect(FTokens, &QListWidget::currentRowChanged, this, &THtmlOptionsDialog::TokenSelected);
    for (QCheckBox* b : {FBold, FItalic, FUnderline})
        connect(b, &QCheckBox::toggled, this, &THtmlOptionsDialog::TokenStyleChanged);
    connect(FForeground, &QPushButton::clicked, this, [this] { ChooseTokenColor(true); });
    connect(FBackground, &QPushButton::clicked, this, [this] { ChooseTokenColor(false); });
    // Only the past-line-end box changes what is enabled, because KeepCaretX depends on it.
    connect(FPastEol, &QCheckBox::toggled, this, &THtmlOptionsDialog::UpdateEnabling);
    connect(FFontButton, &QPushButton::clicked, this, &THtmlOptionsDialog::ChooseFont);
    connect(FBgButton, &QPushButton::clicked, this, &THtmlOptionsDialog::ChooseBackground);
}

// Maps an option bit to its check box. Any other bit gives nullptr, so callers must pass only the
// bits listed here.
QCheckBox* THtmlOptionsDialog::OptionBox(uint32_t bit) const {
    using namespace EditorOption;
    switch (bit) {
    case SmartTabs:
        return FSmartTabs;
    case TabsToSpaces:
        return FTabsToSpaces;
    case TabIndent:
        return FTabIndent;
    case AutoIndent:
        return FAutoIndent;
    case ShowSpecialChars:
        return FSpecialChars;
    case AltSetsColumnMode:
        return FAltColumns;
    case ScrollPastEol:
        return FPastEol;
    case KeepCaretX:
        return FKeepCaretX;
    default:
        return nullptr;
    }
}

void THtmlOptionsDialog::Setup(const THighlighterScheme* scheme, const TSynEditProperties& props,
                               const TSynGutterProperties& gutter,
                               const TCustomColors& customColors) {
    // FLoading covers the widget loading, so toggles fired by setChecked do not reach the scheme.
    FLoading = true;
    FProps = props;
    FCustom = customColors;
    // Plain text is treated as having no scheme even when one is passed. FScheme is default-built
    // when none is given, so it can still be read.
    FHasScheme = scheme != nullptr && props.FileType != ftText;
    FScheme = scheme ? *scheme : THighlighterScheme{};
    setWindowTitle(CaptionOf(props.FileType));

    FHighlightGroup->setEnabled(FHasScheme);
    FUseHighlighting->setChecked(FHasScheme && props.Highlight);
    FTypes->setText(props.Types);
    FTokens->clear();
    // The token captions come from the scheme's kind. The handlers also check the row against
    // FScheme.Tokens before using a style.
    if (FHasScheme)
        for (const TTokenType& t : TokenTypes(FScheme.Kind))
            FTokens->addItem(Tr(t.Caption));

    using namespace EditorOption;
    // KeepCaretX is loaded like the other bits, but Store handles it separately.
    for (uint32_t bit : {SmartTabs, TabsToSpaces, TabIndent, AutoIndent, ShowSpecialChars,
                         AltSetsColumnMode, ScrollPastEol, KeepCaretX})
        OptionBox(bit)->setChecked(props.Options & bit);
    FTabWidth->SetValue(props.TabWidth);
    FRightEdge->SetValue(props.RightEdge);
    FGutter->setChecked(gutter.Visible);
    FLineNumbers->setChecked(gutter.ShowLineNumbers);
    FLeadingZeros->setChecked(gutter.LeadingZeros);
    FDigits->SetValue(gutter.DigitCount);
    FLoading = false;

    // With no tokens, TokenSelected(-1) is called directly to disable the token controls and blank
    // the preview.
    if (FTokens->count() > 0)
        FTokens->setCurrentRow(0);
    else
        TokenSelected(-1);
    UpdateEnabling();
    UpdateBackgroundButton();
}

void THtmlOptionsDialog::Store(THighlighterScheme* scheme, TSynEditProperties& props,
                               TSynGutterProperties& gutter, TCustomColors& customColors) {
    using namespace EditorOption;
    // Starts from FProps, so the font and background chosen in this dialog are written back with
    // the fields.
    TSynEditProperties p = FProps;
    // Without a scheme, the caller's Highlight flag is kept unchanged.
    if (FHasScheme) p.Highlight = FUseHighlighting->isChecked();
    p.Types = NormalizeExtensionList(FTypes->text());
    for (uint32_t bit : {SmartTabs, TabsToSpaces, TabIndent, AutoIndent, ShowSpecialChars,
                         AltSetsColumnMode, ScrollPastEol})
        SetBit(p.Options, bit, OptionBox(bit)->isChecked());
    // Keeping the caret's column only means something while it cannot pass the line end.
    if (!FPastEol->isChecked()) SetBit(p.Options, KeepCaretX, FKeepCaretX->isChecked());
    // Clamped because the edits do not check their range; for example, a tab width of 0 is stored
    // as 1.
    p.TabWidth = static_cast<int>(NumberText::Clamp(FTabWidth->Value(), 1, 32));
    p.RightEdge = static_cast<int>(NumberText::Clamp(FRightEdge->Value(), 0, 1000));
    props = p;
    gutter.Visible = FGutter->isChecked();
    gutter.ShowLineNumbers = FLineNumbers->isChecked();
    gutter.LeadingZeros = FLeadingZeros->isChecked();
    gutter.DigitCount = static_cast<int>(NumberText::Clamp(FDigits->Value(), 1, 9));
    // The scheme is written back only when one was given and the type is not plain text.
    if (scheme && FHasScheme) *scheme = FScheme;
    // Custom colours changed in the colour and font dialogs are written back with the rest.
    customColors = FCustom;
}

// KeepCaretX is editable only while the caret cannot pass the line end. This matches Store, which
// otherwise keeps the old bit.
void THtmlOptionsDialog::UpdateEnabling() {
    FKeepCaretX->setEnabled(!FPastEol->isChecked());
}

void THtmlOptionsDialog::TokenSelected(int row) {
    // The token controls are enabled only for a row that has a style in FScheme.
    const bool valid = FHasScheme && row >= 0 && row < static_cast<int>(FScheme.Tokens.size());
    for (QWidget* w :
         std::initializer_list<QWidget*>{FForeground, FBackground, FBold, FItalic, FUnderline})
        w->setEnabled(valid);
    if (valid) {
        const TTokenStyle& t = FScheme.Tokens[static_cast<size_t>(row)];
        // FLoading keeps these setChecked calls from writing the style straight back.
        FLoading = true;
        FBold->setChecked(t.Style & 1);
        FItalic->setChecked(t.Style & 2);
        FUnderline->setChecked(t.Style & 4);
        FLoading = false;
    }
    UpdatePreview();
}

void THtmlOptionsDialog::TokenStyleChanged() {
    const int row = FTokens->currentRow();
    if (FLoading || !FHasScheme || row < 0 || row >= static_cast<int>(FScheme.Tokens.size()))
        return;
    // Style bits are 1 for bold, 2 for italic and 4 for underline; for example, bold plus
    // underline gives 5.
    FScheme.Tokens[static_cast<size_t>(row)].Style = (FBold->isChecked() ? 1 : 0) |
                                                     (FItalic->isChecked() ? 2 : 0) |
                                                     (FUnderline->isChecked() ? 4 : 0);
    UpdatePreview();
}

void THtmlOptionsDialog::SetTokenForeground(TColorInt color) {
    const int row = FTokens->currentRow();
    if (!FHasScheme || row < 0 || row >= static_cast<int>(FScheme.Tokens.size())) return;
    FScheme.Tokens[static_cast<size_t>(row)].Foreground = color;
    UpdatePreview();
}

void THtmlOptionsDialog::SetTokenBackground(TColorInt color) {
    const int row = FTokens->currentRow();
    if (!FHasScheme || row < 0 || row >= static_cast<int>(FScheme.Tokens.size())) return;
    FScheme.Tokens[static_cast<size_t>(row)].Background = color;
    UpdatePreview();
}

void THtmlOptionsDialog::ChooseTokenColor(bool foreground) {
    const int row = FTokens->currentRow();
    if (!FHasScheme || row < 0) return;
    const TTokenStyle& t = FScheme.Tokens[static_cast<size_t>(row)];
    // The colour dialog starts from the token's current colour; cancelling it leaves the token as
    // it was.
    TColorInt c = foreground ? t.Foreground : t.Background;
    TSelectColorDialog dialog(this);
    const QString title = foreground ? Tr("Syntax highlighting: foreground color")
                                     : Tr("Syntax highlighting: background color");
    if (!dialog.Execute(TPromptPos::Mouse(), title, FCustom, c)) return;
    if (foreground)
        SetTokenForeground(c);
    else
        SetTokenBackground(c);
}

void THtmlOptionsDialog::UpdatePreview() {
    const int row = FTokens->currentRow();
    // The preview starts from the editor font, the window text colour and the default background.
    // A valid token's style bits and any colour other than clNone override these.
    QFont font = Lexers::ToQFont(FProps.Font);
    QColor fg = palette().color(QPalette::WindowText);
    QColor bg = Lexers::ToQColor(FProps.BgColor);
    QString text;
    // Without a valid token, the preview shows empty text in the default look.
    if (FHasScheme && row >= 0 && row < static_cast<int>(FScheme.Tokens.size())) {
        const TTokenStyle& t = FScheme.Tokens[static_cast<size_t>(row)];
        text = PreviewName(FTokens->item(row)->text());
        font.setBold(t.Style & 1);
        font.setItalic(t.Style & 2);
        font.setUnderline(t.Style & 4);
        if (t.Foreground != clNone) fg = Lexers::ToQColor(t.Foreground);
        if (t.Background != clNone) bg = Lexers::ToQColor(t.Background);
    }
    FPreview->setText(text);
    FPreview->setFont(font);
    QPalette pal = FPreview->palette();
    pal.setColor(QPalette::WindowText, fg);
    pal.setColor(QPalette::Window, bg);
    FPreview->setPalette(pal);
}

void THtmlOptionsDialog::UpdateBackgroundButton() {
    // A 12 by 12 swatch with a one-pixel border. With Qt's 1-pixel pen, drawRect of width 11
    // covers pixels 0 to 11.
    QPixmap swatch(12, 12);
    swatch.fill(Lexers::ToQColor(FProps.BgColor));
    QPainter p(&swatch);
    p.setPen(palette().color(QPalette::Shadow));
    p.drawRect(0, 0, 11, 11);
    FBgButton->setIcon(QIcon(swatch));
}

void THtmlOptionsDialog::ChooseFont() {
    TSelectFontDialog dialog(this);
    TFontSettings font = FProps.Font;
    // The editor's text colour is the system's; the dialog's colour is not kept.
    TColorInt color = Lexers::FromQColor(palette().color(QPalette::WindowText));
    if (!dialog.Execute(TPromptPos::Mouse(), true, FCustom, Tr("The quick brown fox jumps ..."),
                        font, color))
        return;
    // The preview shows the new font at once; the caller receives it only through Store.
    FProps.Font = font;
    UpdatePreview();
}

void THtmlOptionsDialog::ChooseBackground() {
    TSelectColorDialog dialog(this);
    TColorInt c = FProps.BgColor;
    if (!dialog.Execute(TPromptPos::Mouse(), Tr("Select background color"), FCustom, c)) return;
    // "no color" stands for the system's window colour.
    FProps.BgColor = c == clNone ? Lexers::FromQColor(palette().color(QPalette::Base)) : c;
    // Both the button swatch and the preview reflect the new background.
    UpdateBackgroundButton();
    UpdatePreview();
}

bool THtmlOptionsDialog::Execute(THighlighterScheme* scheme, TSynEditProperties& props,
                                 TSynGutterProperties& gutter, TCustomColors& customColors) {
    Setup(scheme, props, gutter, customColors);
    // Placed centred, while the colour and font dialogs it opens appear at the mouse pointer.
    PlaceDialog(this, TPromptPos::Centered());
    if (exec() != QDialog::Accepted) return false;
    // Store runs only on accept, so cancelling leaves every argument as it was passed.
    Store(scheme, props, gutter, customColors);
    return true;
}
