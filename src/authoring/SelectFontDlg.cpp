/*
 * Builds and runs the font choice dialog: a family list, a size editor with a spinner, bold and
 * italic boxes, a colour button that opens TSelectColorDialog, and a preview label. Setup fills
 * the widgets from a TFontSettings and a colour, and Store reads them back. UpdatePreview goes
 * through Store, so the preview shows exactly what OK would return. Each change of family, size
 * text or style box refreshes the preview. Execute runs Setup and the modal loop, then, on OK
 * only, Store and the copy of the custom colours.
 */
#include "authoring/SelectFontDlg.h"

#include "authoring/DialogPlacement.h"
#include "authoring/SelectColorDlg.h"
#include "common/NumberEd.h"
#include "document/Lexers.h"
#include "foundation/Gettext.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {
// N_ only marks the text for extraction; Setup translates it when it is used.
const char* const DefaultPreview = N_("The quick brown fox jumps ..");
}

QStringList TSelectFontDialog::FontFamilies(bool fixedPitchOnly) {
    QStringList result;
    for (const QString& family : QFontDatabase::families(QFontDatabase::Latin)) {
        // Families starting with "@" are vertical variants. Private families, non-scalable ones
        // and, when asked, proportional ones are skipped as well.
        if (family.startsWith(u'@') || QFontDatabase::isPrivateFamily(family)) continue;
        if (!QFontDatabase::isScalable(family)) continue;
        if (fixedPitchOnly && !QFontDatabase::isFixedPitch(family)) continue;
        result << family;
    }
    // Duplicates are dropped before the case-insensitive sort, so each family appears once in the
    // list.
    result.removeDuplicates();
    result.sort(Qt::CaseInsensitive);
    return result;
}

QString TSelectFontDialog::FallbackFamily(const QStringList& families) {
    auto find = [&families](const QString& name) {
        for (const QString& f : families)
            if (f.compare(name, Qt::CaseInsensitive) == 0) return f;
        return QString();
    };
    // Tries Courier New, then the system's fixed font, then the first listed family. Each match is
    // case-insensitive and returns the list's own spelling.
    QString hit = find(QStringLiteral("Courier New"));
    // The system's own fixed-pitch font stands in for it.
    if (hit.isEmpty()) hit = find(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    if (hit.isEmpty() && !families.isEmpty()) hit = families.first();
    // With an empty list the name Courier New is still returned. Setup then finds no item for it,
    // so no row becomes current.
    return hit.isEmpty() ? QStringLiteral("Courier New") : hit;
}

TSelectFontDialog::TSelectFontDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TSelectFontDialog"));
    setWindowTitle(TrD(DomainDialogs, "Select font"));
    FFamilies = new QListWidget(this);
    FFamilies->setObjectName(QStringLiteral("lbFonts"));
    FFamilies->setMinimumSize(220, 180);
    FSize = new TRangeEdit(this);
    FSize->setObjectName(QStringLiteral("edSize"));
    FSize->SetRange(MinSize, MaxSize);
    FSize->SetRangeCheck(false);
    FSize->SetTextAlignment(Qt::AlignRight);
    FSize->SetValue(10);
    auto* spin = new TNumUpDown(this);
    FColorButton = new QPushButton(TrD(DomainDialogs, "Color"), this);
    FColorButton->setObjectName(QStringLiteral("btnColor"));
    FBold = new QCheckBox(TrD(DomainDialogs, "Bold"), this);
    FItalic = new QCheckBox(TrD(DomainDialogs, "Italic"), this);
    FPreview = new QLabel(this);
    FPreview->setObjectName(QStringLiteral("lbPreview"));
    FPreview->setFrameShape(QFrame::StyledPanel);
    FPreview->setMinimumHeight(48);
    FPreview->setAutoFillBackground(true);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(TrD(DomainDialogs, "OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(TrD(DomainDialogs, "Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* sizeLabel = new QLabel(TrD(DomainDialogs, "Size:"), this);
    sizeLabel->setBuddy(FSize);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(0);
    sizeRow->addWidget(FSize);
    sizeRow->addWidget(spin);
    spin->Associate(FSize);

    auto* side = new QVBoxLayout;
    side->addWidget(sizeLabel);
    side->addLayout(sizeRow);
    side->addSpacing(8);
    side->addWidget(FColorButton);
    side->addWidget(FBold);
    side->addWidget(FItalic);
    side->addStretch(1);

    auto* grid = new QGridLayout(this);
    grid->addWidget(FFamilies, 0, 0);
    grid->addLayout(side, 0, 1);
    grid->addWidget(FPreview, 1, 0, 1, 2);
    grid->addWidget(buttons, 2, 0, 1, 2);

    // Each of these signals refreshes the preview. Setup blocks the list's signals while refilling
    // it and calls UpdatePreview itself at the end.
    connect(FFamilies, &QListWidget::currentRowChanged, this, &TSelectFontDialog::UpdatePreview);
    connect(FSize, &QLineEdit::textChanged, this, &TSelectFontDialog::UpdatePreview);
    connect(FBold, &QCheckBox::toggled, this, &TSelectFontDialog::UpdatePreview);
    connect(FItalic, &QCheckBox::toggled, this, &TSelectFontDialog::UpdatePreview);
    connect(FColorButton, &QPushButton::clicked, this, &TSelectFontDialog::ChooseColor);
}

void TSelectFontDialog::Setup(bool fixedPitchOnly, const TCustomColors& customColors,
                              const QString& previewText, const TFontSettings& font,
                              TColorInt color) {
    // FCustom is the working copy handed to the colour dialog; it reaches the caller only on OK.
    FCustom = customColors;
    FColor = color;
    const QStringList families = FontFamilies(fixedPitchOnly);
    {
        // Blocking keeps clear and addItems from running UpdatePreview against a half-filled list.
        const QSignalBlocker block(FFamilies);
        FFamilies->clear();
        FFamilies->addItems(families);
        QString name = font.Name;
        const auto hit = std::find_if(families.begin(), families.end(), [&](const QString& f) {
            return f.compare(name, Qt::CaseInsensitive) == 0;
        });
        // The wanted name is matched case-insensitively: for example, "arial" selects "Arial" if
        // that family is listed, and otherwise the fallback is used. findItems with
        // MatchFixedString also ignores case, so it finds the list's spelling.
        name = hit != families.end() ? *hit : FallbackFamily(families);
        const QList<QListWidgetItem*> found = FFamilies->findItems(name, Qt::MatchFixedString);
        if (!found.isEmpty()) FFamilies->setCurrentItem(found.first());
    }
    FSize->SetValue(font.Size);
    // Bit 1 is bold and bit 2 is italic, and the other bits are kept in FOtherStyle so Store
    // writes them back unchanged. For example, style 5 ticks bold, leaves italic unticked and
    // keeps 4.
    FBold->setChecked(font.Style & 1);
    FItalic->setChecked(font.Style & 2);
    FOtherStyle = font.Style & ~3;
    FPreview->setText(previewText.isEmpty() ? TrD(DomainDialogs, DefaultPreview) : previewText);
    UpdatePreview();
}

void TSelectFontDialog::Store(TFontSettings& font, TColorInt& color) const {
    // With no current item, the family name already in font stays as it was.
    if (const QListWidgetItem* item = FFamilies->currentItem()) font.Name = item->text();
    // Whatever text the size editor holds, the stored size is clamped to MinSize..MaxSize.
    font.Size = static_cast<int>(NumberText::Clamp(FSize->Value(), MinSize, MaxSize));
    font.Style = FOtherStyle | (FBold->isChecked() ? 1 : 0) | (FItalic->isChecked() ? 2 : 0);
    color = FColor;
}

void TSelectFontDialog::UpdatePreview() {
    TFontSettings f;
    // c starts at 0 only so it is initialised; Store always overwrites it.
    TColorInt c = 0;
    Store(f, c);
    FPreview->setFont(Lexers::ToQFont(f));
    QPalette pal = FPreview->palette();
    pal.setColor(QPalette::WindowText,
                 c == clNone ? palette().color(QPalette::WindowText) : Lexers::ToQColor(c));
    FPreview->setPalette(pal);
}

void TSelectFontDialog::ChooseColor() {
    TSelectColorDialog dialog(this);
    TColorInt c = FColor;
    // The colour dialog opens at the mouse. Its Execute writes FCustom and c only on OK, so on
    // Cancel both stay unchanged and this returns early.
    if (!dialog.Execute(TPromptPos::Mouse(), TrD(DomainDialogs, "Select font color"), FCustom, c))
        return;
    FColor = c;
    UpdatePreview();
}

bool TSelectFontDialog::Execute(TPromptPos pos, bool fixedPitchOnly, TCustomColors& customColors,
                                const QString& previewText, TFontSettings& font, TColorInt& color) {
    Setup(fixedPitchOnly, customColors, previewText, font, color);
    PlaceDialog(this, pos);
    if (exec() != QDialog::Accepted) return false;
    // Store runs only after OK. Cancel therefore leaves font, color and customColors untouched,
    // even if the colour dialog changed FCustom.
    Store(font, color);
    customColors = FCustom;
    return true;
}
