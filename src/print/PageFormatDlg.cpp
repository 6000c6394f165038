/*
 * Edits a TPageFormat in a modal dialog. The constructor builds every control once. Load copies a
 * format into the controls, Result reads them back into a new one, and Execute runs Load, shows
 * the dialog and assigns Result only on OK. A stacked widget holds the document options at index 0
 * and the listing font at index 1, and Load chooses which one is shown. FFont carries the font
 * between the font dialog, the size box and Result, because the font line edits only display it.
 */
#include "print/PageFormatDlg.h"

#include "common/WidgetPrompt.h"
#include "foundation/Gettext.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Creates a spin box of whole millimetres from 0 to max, named so it can be looked up by object
// name.
QSpinBox* Millimetres(QWidget* parent, const char* name, int max = 100) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(0, max);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

template <typename T> T* Named(T* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

// The label depends only on the bold and italic flags; a font with neither shows as Normal.
QString StyleName(const QFont& font) {
    if (font.bold() && font.italic()) return TrD(DomainDialogs, "Bold italic");
    if (font.bold()) return TrD(DomainDialogs, "Bold");
    if (font.italic()) return TrD(DomainDialogs, "Italic");
    return TrD(DomainDialogs, "Normal");
}

} // namespace

TPageFormatDialog::TPageFormatDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PageFormatDialog"));
    // Removes the context help button from the title bar.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* outer = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;

    auto* margins = new QGroupBox(TrD(DomainDialogs, "Margins"), this);
    auto* form = new QFormLayout(margins);
    spLeft = Millimetres(margins, "spLeft");
    spRight = Millimetres(margins, "spRight");
    spTop = Millimetres(margins, "spTop");
    spBottom = Millimetres(margins, "spBottom");
    spGutter = Millimetres(margins, "spGutter");
    form->addRow(TrD(DomainDialogs, "Left:"), spLeft);
    form->addRow(TrD(DomainDialogs, "Right:"), spRight);
    form->addRow(TrD(DomainDialogs, "Top:"), spTop);
    form->addRow(TrD(DomainDialogs, "Bottom:"), spBottom);
    form->addRow(TrD(DomainDialogs, "Gutter:"), spGutter);
    cbDuplex = Named(new QCheckBox(TrD(DomainDialogs, "Duplex print"), margins), "cbDuplex");
    form->addRow(cbDuplex);
    row->addWidget(margins);

    auto* right = new QVBoxLayout;
    auto* orientation = new QGroupBox(TrD(DomainDialogs, "Orientation"), this);
    auto* oLayout = new QVBoxLayout(orientation);
    rbPortrait = Named(new QRadioButton(TrD(DomainDialogs, "Portrait"), orientation), "rbPortrait");
    rbLandscape =
        Named(new QRadioButton(TrD(DomainDialogs, "Landscape"), orientation), "rbLandscape");
    oLayout->addWidget(rbPortrait);
    oLayout->addWidget(rbLandscape);
    right->addWidget(orientation);

    auto* options = new QGroupBox(TrD(DomainDialogs, "Options"), this);
    auto* optionsLayout = new QVBoxLayout(options);
    FSheets = new QStackedWidget(options);
    optionsLayout->addWidget(FSheets);

    auto* documents = new QWidget(FSheets);
    auto* dLayout = new QVBoxLayout(documents);
    dLayout->setContentsMargins(0, 0, 0, 0);
    cbHeader = Named(new QCheckBox(TrD(DomainDialogs, "Print header"), documents), "cbHeader");
    auto* distanceRow = new QHBoxLayout;
    lblDistance = new QLabel(TrD(DomainDialogs, "Distance to text:"), documents);
    spDistance = Millimetres(documents, "spDistance", 50);
    // The minimum is 1 mm because a stored distance of 0 means no header; switching the header off
    // is left to cbHeader.
    spDistance->setMinimum(1);
    distanceRow->addSpacing(20);
    distanceRow->addWidget(lblDistance);
    distanceRow->addWidget(spDistance);
    distanceRow->addStretch();
    cbLineNumbers =
        Named(new QCheckBox(TrD(DomainDialogs, "Print line numbers"), documents), "cbLineNumbers");
    cbWrap =
        Named(new QCheckBox(TrD(DomainDialogs, "Line break on long lines"), documents), "cbWrap");
    cbHighlight =
        Named(new QCheckBox(TrD(DomainDialogs, "Syntax highlighting"), documents), "cbHighlight");
    cbColor = Named(new QCheckBox(TrD(DomainDialogs, "Color print"), documents), "cbColor");
    dLayout->addWidget(cbHeader);
    dLayout->addLayout(distanceRow);
    for (QCheckBox* c : {cbLineNumbers, cbWrap, cbHighlight, cbColor})
        dLayout->addWidget(c);
    dLayout->addStretch();
    // This becomes index 0, which Load selects for documents, so the order of the addWidget calls
    // matters.
    FSheets->addWidget(documents);
    // The distance belongs to the header.
    connect(cbHeader, &QCheckBox::toggled, this, [this](bool on) {
        // Hides the distance label and box while no header is printed.
        lblDistance->setVisible(on);
        spDistance->setVisible(on);
    });

    auto* listings = new QWidget(FSheets);
    auto* lLayout = new QFormLayout(listings);
    lLayout->setContentsMargins(0, 0, 0, 0);
    edFont = Named(new QLineEdit(listings), "edFont");
    // Read-only, so the family and style change only through the font dialog.
    edFont->setReadOnly(true);
    spFontSize = Named(new QSpinBox(listings), "spFontSize");
    spFontSize->setRange(4, 72);
    spFontSize->setSuffix(QStringLiteral(" pt"));
    edFontStyle = Named(new QLineEdit(listings), "edFontStyle");
    edFontStyle->setReadOnly(true);
    auto* select = Named(new QPushButton(TrD(DomainDialogs, "Select font"), listings), "btnFont");
    lLayout->addRow(TrD(DomainDialogs, "Font:"), edFont);
    lLayout->addRow(TrD(DomainDialogs, "Font size:"), spFontSize);
    lLayout->addRow(TrD(DomainDialogs, "Font style:"), edFontStyle);
    lLayout->addRow(select);
    // This becomes index 1, which is shown for listings.
    FSheets->addWidget(listings);
    connect(select, &QPushButton::clicked, this, &TPageFormatDialog::ChooseFont);
    // Every size change goes straight into FFont, including changes made by ShowFont during Load.
    connect(spFontSize, &QSpinBox::valueChanged, this,
            [this](int size) { FFont.setPointSize(size); });
    right->addWidget(options);
    row->addLayout(right);
    outer->addLayout(row);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
}

void TPageFormatDialog::Load(const QString& title, bool listing, const TPageFormat& format) {
    setWindowTitle(title);
    const TPrinterSettings& s = format.Settings;
    spLeft->setValue(s.LeftMargin);
    spRight->setValue(s.RightMargin);
    spTop->setValue(s.TopMargin);
    spBottom->setValue(s.BottomMargin);
    spGutter->setValue(s.Gutter);
    cbDuplex->setChecked(s.Mirror);
    (s.Orientation == 0 ? rbPortrait : rbLandscape)->setChecked(true);
    cbHeader->setChecked(s.HeadLine > 0);
    // With no header the box still shows 5 mm, so checking the header later starts from that
    // value.
    spDistance->setValue(s.HeadLine > 0 ? s.HeadLine : 5);
    // Visibility is set here directly because setChecked emits toggled only when the state
    // changes; otherwise the state from an earlier Load could remain.
    lblDistance->setVisible(s.HeadLine > 0);
    spDistance->setVisible(s.HeadLine > 0);
    cbLineNumbers->setChecked(s.LineNumbers);
    cbWrap->setChecked(s.Wrap);
    cbHighlight->setChecked(s.Highlight);
    cbColor->setChecked(s.Color);
    FFont = format.Font;
    ShowFont();
    // listing selects index 1 (the font); otherwise index 0 (the document options) is shown.
    FSheets->setCurrentIndex(listing ? 1 : 0);
}

// Reads every control whichever sheet was shown, so options the user could not see come back as
// Load set them.
TPageFormat TPageFormatDialog::Result() const {
    TPageFormat f;
    TPrinterSettings& s = f.Settings;
    s.LeftMargin = spLeft->value();
    s.RightMargin = spRight->value();
    s.TopMargin = spTop->value();
    s.BottomMargin = spBottom->value();
    s.Gutter = spGutter->value();
    s.Mirror = cbDuplex->isChecked();
    s.Orientation = rbPortrait->isChecked() ? 0 : 1;
    // An unchecked header is stored as 0, whatever the distance box holds.
    s.HeadLine = cbHeader->isChecked() ? spDistance->value() : 0;
    s.LineNumbers = cbLineNumbers->isChecked();
    s.Wrap = cbWrap->isChecked();
    s.Highlight = cbHighlight->isChecked();
    s.Color = cbColor->isChecked();
    f.Font = FFont;
    return f;
}

bool TPageFormatDialog::Execute(const QString& title, bool listing, TPageFormat& format) {
    Load(title, listing, format);
    // Resizes to fit the sheet and visibility that Load just set.
    adjustSize();
    Placement::PlaceWindow(this, TMsgPos::CenterScreen());
    // On cancel, format keeps its earlier values.
    if (exec() != QDialog::Accepted) return false;
    format = Result();
    return true;
}

void TPageFormatDialog::ShowFont() {
    edFont->setText(FFont.family());
    // pointSize() is -1 for a font sized in pixels. The box then shows 10, and if the box held
    // another value, the valueChanged connection also sets FFont to 10 pt.
    spFontSize->setValue(FFont.pointSize() > 0 ? FFont.pointSize() : 10);
    edFontStyle->setText(StyleName(FFont));
}

void TPageFormatDialog::ChooseFont() {
    bool ok = false;
    // Only scalable fonts are offered; on cancel FFont keeps its value.
    const QFont font = QFontDialog::getFont(&ok, FFont, this, TrD(DomainDialogs, "Select font"),
                                            QFontDialog::ScalableFonts);
    if (!ok) return;
    FFont = font;
    ShowFont();
}
