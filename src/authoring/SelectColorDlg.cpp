/*
 * Builds and runs the colour choice dialog. Two TColorGrid widgets show the fixed basic colours
 * and the caller's custom colours, a check box stands for no colour, and a button opens the system
 * colour dialog. Setup loads the state. Clicks in either grid, or a pick in the system dialog, go
 * through SetCurrent, which clears the no-colour box and refreshes the preview; Result reads the
 * choice back. FCurrent and FCustom are the state every step shares, and Execute copies them out
 * only when the dialog is accepted.
 */
#include "authoring/SelectColorDlg.h"

#include "authoring/DialogPlacement.h"
#include "document/Lexers.h"
#include "foundation/Gettext.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

// Two rows of eight colour fields, 31 x 21 pixels, 35 apart across and 25 down.
class TColorGrid : public QWidget {
public:
    static constexpr int FieldWidth = 31;
    static constexpr int FieldHeight = 21;
    static constexpr int StepX = 35;
    static constexpr int StepY = 25;

    // Called with the field index 0..15 on a mouse press; while it is empty, presses do nothing.
    std::function<void(int)> OnClick;

    explicit TColorGrid(QWidget* parent) : QWidget(parent) {
        // Seven steps across plus one field give 7*35+31 = 276 pixels, and one step down plus a
        // field gives 25+21 = 46. The extra 2 pixels cover the 1-pixel offset that FieldRect adds
        // on each side.
        setFixedSize(7 * StepX + FieldWidth + 2, StepY + FieldHeight + 2);
    }
    void SetColors(const std::array<TColorInt, 16>& colors) {
        FColors = colors;
        update();
    }
    void SetSelected(int index) {
        FSelected = index;
        update();
    }
    static QRect FieldRect(int index) {
        // Indices 0..7 form the top row and 8..15 the bottom row. For example, index 9 is column
        // 1, row 1, so its rectangle starts at x = 1+35 = 36, y = 1+25 = 26.
        return QRect(1 + (index % 8) * StepX, 1 + (index / 8) * StepY, FieldWidth, FieldHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        for (int i = 0; i < 16; ++i) {
            const QRect r = FieldRect(i);
            p.fillRect(r, Lexers::ToQColor(FColors[static_cast<size_t>(i)]));
            p.setPen(palette().color(QPalette::Shadow));
            // The shadow border is drawn inside the field's rectangle. The selected field gets a
            // 2-pixel highlight frame on top of it.
            p.drawRect(r.adjusted(0, 0, -1, -1));
            if (i == FSelected) {
                p.setPen(QPen(palette().color(QPalette::Highlight), 2));
                p.drawRect(r.adjusted(-1, -1, 0, 0));
            }
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        // Fields are 31 wide on a step of 35, so they never overlap: a press reports at most one
        // index, and a press in a gap reports none.
        for (int i = 0; i < 16; ++i)
            if (FieldRect(i).contains(e->position().toPoint()) && OnClick) OnClick(i);
    }

private:
    std::array<TColorInt, 16> FColors{};
    // -1 means no field is selected, and paintEvent then draws no highlight.
    int FSelected = -1;
};

// Built once on first use and shared by every dialog. ClickBasicColor indexes it with the grid's
// field index.
const std::array<TColorInt, 16>& TSelectColorDialog::BasicColors() {
    // black, maroon, green, navy, olive, purple, teal, grey,
    // red, lime, yellow, blue, fuchsia, aqua, silver, white
    static const std::array<TColorInt, 16> colors = {
        0,   128,   32768, 8388608,  32896,    8388736,  8421376,  8421504,
        255, 65280, 65535, 16711680, 16711935, 16776960, 12632256, 16777215};
    return colors;
}

TSelectColorDialog::TSelectColorDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TSelectColorDialog"));
    FBasic = new TColorGrid(this);
    FBasic->setObjectName(QStringLiteral("gridBasic"));
    FBasic->SetColors(BasicColors());
    FAdditional = new TColorGrid(this);
    FAdditional->setObjectName(QStringLiteral("gridAdditional"));
    FNoColor = new QCheckBox(TrD(DomainDialogs, "no color"), this);
    FNoColor->setObjectName(QStringLiteral("cbNoColor"));
    FOther = new QPushButton(TrD(DomainDialogs, "Select other color"), this);
    FOther->setObjectName(QStringLiteral("btnOther"));
    FPreview = new QFrame(this);
    FPreview->setObjectName(QStringLiteral("pnPreview"));
    FPreview->setFrameShape(QFrame::Box);
    FPreview->setFixedSize(66, 21);
    FPreview->setAutoFillBackground(true);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(TrD(DomainDialogs, "OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(TrD(DomainDialogs, "Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(TrD(DomainDialogs, "Basic colors:"), this));
    layout->addWidget(FBasic);
    layout->addWidget(new QLabel(TrD(DomainDialogs, "Additional colors:"), this));
    layout->addWidget(FAdditional);
    auto* row = new QHBoxLayout;
    row->addWidget(FNoColor);
    row->addStretch(1);
    row->addWidget(FOther);
    layout->addLayout(row);
    auto* previewRow = new QHBoxLayout;
    previewRow->addWidget(new QLabel(TrD(DomainDialogs, "Selection:"), this));
    previewRow->addWidget(FPreview);
    previewRow->addStretch(1);
    layout->addLayout(previewRow);
    layout->addWidget(buttons);

    // The grids report clicks through plain callbacks, not signals. Each handler selects the field
    // in its own grid and clears the selection in the other.
    FBasic->OnClick = [this](int i) { ClickBasicColor(i); };
    FAdditional->OnClick = [this](int i) { ClickCustomColor(i); };
    // Toggling the box only repaints the preview and keeps FCurrent, so unticking it brings the
    // previous colour back.
    connect(FNoColor, &QCheckBox::toggled, this, &TSelectColorDialog::UpdatePreview);
    connect(FOther, &QPushButton::clicked, this, &TSelectColorDialog::SelectOtherColor);
}

void TSelectColorDialog::Setup(const QString& title, const TCustomColors& customColors,
                               TColorInt color) {
    // An empty title falls back to the translated default.
    setWindowTitle(title.isEmpty() ? TrD(DomainDialogs, "Select color") : title);
    FCustom = customColors;
    FAdditional->SetColors(FCustom);
    FBasic->SetSelected(-1);
    FAdditional->SetSelected(-1);
    const bool none = color == clNone;
    // With no colour, FCurrent still needs a value for the preview and the system dialog, so white
    // is used. Result returns clNone for as long as the box stays ticked.
    FCurrent = none ? RgbInt(255, 255, 255) : color;
    // The blocker keeps setChecked from running UpdatePreview through toggled, so the explicit
    // call below repaints once with the complete new state.
    const QSignalBlocker block(FNoColor);
    FNoColor->setChecked(none);
    UpdatePreview();
}

// A concrete choice always clears "no color". If the box was ticked, its toggled signal already
// refreshes the preview; the direct call covers the case where it was not ticked.
void TSelectColorDialog::SetCurrent(TColorInt color) {
    FCurrent = color;
    FNoColor->setChecked(false);
    UpdatePreview();
}

void TSelectColorDialog::ClickBasicColor(int index) {
    FBasic->SetSelected(index);
    FAdditional->SetSelected(-1);
    // The grid only reports indices 0..15, which matches the size of the array.
    SetCurrent(BasicColors()[static_cast<size_t>(index)]);
}

void TSelectColorDialog::ClickCustomColor(int index) {
    FAdditional->SetSelected(index);
    FBasic->SetSelected(-1);
    SetCurrent(FCustom[static_cast<size_t>(index)]);
}

void TSelectColorDialog::SetNoColor(bool on) {
    FNoColor->setChecked(on);
}

bool TSelectColorDialog::NoColor() const {
    return FNoColor->isChecked();
}

TColorInt TSelectColorDialog::Result() const {
    // The check box takes precedence: while it is ticked, the stored colour is kept but clNone is
    // returned.
    return NoColor() ? clNone : FCurrent;
}

void TSelectColorDialog::UpdatePreview() {
    QPalette pal = FPreview->palette();
    // With no colour, the preview takes the dialog's own window colour, so it looks empty.
    pal.setColor(QPalette::Window,
                 NoColor() ? palette().color(QPalette::Window) : Lexers::ToQColor(FCurrent));
    FPreview->setPalette(pal);
    FPreview->update();
}

void TSelectColorDialog::SelectOtherColor() {
    // The system dialog's custom slots are shared through static calls. They are loaded from
    // FCustom before it opens and read back only after OK; on Cancel, FCustom and the selection
    // stay unchanged.
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, Lexers::ToQColor(FCustom[static_cast<size_t>(i)]));
    QColorDialog dialog(Lexers::ToQColor(FCurrent), this);
    dialog.setWindowTitle(windowTitle());
    if (dialog.exec() != QDialog::Accepted) return;
    for (int i = 0; i < 16; ++i)
        FCustom[static_cast<size_t>(i)] = Lexers::FromQColor(QColorDialog::customColor(i));
    FAdditional->SetColors(FCustom);
    // The picked colour need not appear in either grid, so both selections are cleared.
    FAdditional->SetSelected(-1);
    FBasic->SetSelected(-1);
    SetCurrent(Lexers::FromQColor(dialog.selectedColor()));
}

// customColors and color are written only on OK. The custom colours may have changed through the
// system dialog even when the final pick is a grid colour.
bool TSelectColorDialog::Execute(TPromptPos pos, const QString& title, TCustomColors& customColors,
                                 TColorInt& color) {
    Setup(title, customColors, color);
    PlaceDialog(this, pos);
    if (exec() != QDialog::Accepted) return false;
    customColors = FCustom;
    color = Result();
    return true;
}
