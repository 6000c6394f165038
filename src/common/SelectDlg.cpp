/*
 * Builds a message-style dialog with an optional standard icon, a plain-text caption, an optional
 * check box and rows of buttons whose last one is the cancel button. Setup must run before the
 * dialog is shown; a click records the button's index, or -1 for cancel, and closes the dialog.
 * ChooseButton runs the dialog modally and combines the pressed button, whether the dialog was
 * cancelled and the check box into one result.
 */
#include "common/SelectDlg.h"

#include "common/FolderChooser.h"
#include "common/WidgetPrompt.h"
#include "foundation/Gettext.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Types without a standard title get an empty one, so the window title stays empty when no title
// is given.
QString StandardTitle(int dlgType) {
    switch (dlgType) {
    case sdWarning:
        return TrD(DomainDialogs, "Warning");
    case sdError:
        return TrD(DomainDialogs, "Error");
    case sdInformation:
        return TrD(DomainDialogs, "Information");
    case sdConfirmation:
        return TrD(DomainDialogs, "Confirm");
    default:
        return QString();
    }
}

// sdConfirmation and any other type fall to the question icon; Setup shows no icon at all for
// sdNone.
QStyle::StandardPixmap StandardIcon(int dlgType) {
    switch (dlgType) {
    case sdWarning:
        return QStyle::SP_MessageBoxWarning;
    case sdError:
        return QStyle::SP_MessageBoxCritical;
    case sdInformation:
        return QStyle::SP_MessageBoxInformation;
    default:
        return QStyle::SP_MessageBoxQuestion;
    }
}

} // namespace

TSelectDialog::TSelectDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SelectDialog"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

// False before Setup creates the check box, and whenever the box is hidden for lack of option
// text, so a hidden box's tick never counts.
bool TSelectDialog::OptionTicked() const {
    return cbOption && !cbOption->isHidden() && cbOption->isChecked();
}

void TSelectDialog::Setup(const QString& title, const QString& text, int dlgType,
                          const QString& defaultText, int preselect, int buttonWidth,
                          const QString& optionText, const QStringList& buttons, bool captionBold) {
    QScreen* scr = screen();
    // Sizes are scaled from 96 dpi: at 144 dpi, s(105) is 105 * 1.5 + 0.5, truncated to 158.
    const double scale = scr ? scr->logicalDotsPerInch() / 96.0 : 1.0;
    auto s = [scale](int n) { return static_cast<int>(n * scale + 0.5); };

    setWindowTitle(title.isEmpty() ? StandardTitle(dlgType) : title);
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    outer->addLayout(top);
    if (dlgType != sdNone) {
        auto* icon = new QLabel(this);
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(
            style()->standardIcon(StandardIcon(dlgType), nullptr, this).pixmap(size, size));
        icon->setAlignment(Qt::AlignTop);
        top->addWidget(icon);
    }
    QString plain = text;
    // "\r\n" line ends become "\n", so the width measurement below splits lines correctly.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    stCaption = new QLabel(plain, this);
    stCaption->setObjectName(QStringLiteral("stCaption"));
    stCaption->setTextFormat(Qt::PlainText);
    QFont font = stCaption->font();
    font.setBold(captionBold);
    stCaption->setFont(font);
    // The text is at least as wide as its widest line (bold text runs wider).
    int widest = 0;
    // Measured with a regular-weight font of the same family and size. A bold caption gets a
    // quarter more, so 400 pixels become 500.
    const QFontMetrics fm(QFont(stCaption->font().family(), stCaption->font().pointSize()));
    for (const QString& line : plain.split(u'\n'))
        widest = std::max(widest, fm.horizontalAdvance(line));
    if (captionBold) widest = widest * 5 / 4;
    stCaption->setMinimumWidth(widest);
    top->addWidget(stCaption, 1);

    cbOption = new QCheckBox(optionText, this);
    cbOption->setObjectName(QStringLiteral("cbOption"));
    // Bit 0x100 of preselect ticks the option; the low byte picks the default button further down.
    cbOption->setChecked(preselect & 0x100);
    cbOption->setVisible(!optionText.isEmpty());
    outer->addWidget(cbOption);

    const int width = buttonWidth > 0 ? s(buttonWidth) : s(105);
    QStringList texts = buttons;
    texts << (defaultText.isEmpty() ? TrD(DomainDialogs, "Cancel") : defaultText);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    const int count = static_cast<int>(texts.size());
    // With 5 buttons there are 2 rows. The first row fills columns 1..3 and the second uses
    // columns 2 and 3, so short rows sit at the right while column 0 stretches.
    const int rows = (count + 2) / 3;
    // Rows of three from the right: the last row is the short one.
    for (int i = 0; i < count; ++i) {
        const int row = i / 3;
        const int inRow = row == rows - 1 ? count - row * 3 : 3;
        const int column = 1 + 3 - inRow + i % 3;
        auto* button = new QPushButton(texts[i], this);
        button->setMinimumWidth(width);
        // The last button is always the cancel button, labelled defaultText or "Cancel". It
        // rejects with FPressed -1, and every other button accepts with its own index.
        const bool cancel = i == count - 1;
        connect(button, &QPushButton::clicked, this, [this, i, cancel] {
            FPressed = cancel ? -1 : i;
            cancel ? reject() : accept();
        });
        grid->addWidget(button, row, column);
        Buttons << button;
    }
    grid->setColumnStretch(0, 1);
    const int chosen = preselect & 0xFF;
    // An index at or beyond the cancel button's position selects the cancel button.
    QPushButton* focus = chosen < count - 1 ? Buttons[chosen] : Buttons.last();
    focus->setDefault(true);
    focus->setFocus();
}

int ChooseButton(const QString& title, const QString& text, int dlgType, const QString& defaultText,
                 int preselect, int buttonWidth, const QString& optionText,
                 const QStringList& buttons, bool captionBold) {
    QWidget* main = Placement::ProgramMainWindow();
    // The main window becomes the parent only while it is visible.
    TSelectDialog dialog(main && main->isVisible() ? main : nullptr);
    dialog.Setup(title, text, dlgType, defaultText, preselect, buttonWidth, optionText, buttons,
                 captionBold);
    // adjustSize gives the dialog its final size before it is centred over the main window.
    dialog.adjustSize();
    Placement::PlaceWindow(&dialog, TMsgPos::CenterMain(), false, main);
    // Any end that is not an accept, such as Escape or closing the window, counts as cancelled.
    const bool cancelled = dialog.exec() != QDialog::Accepted;
    return ChooseButtonResult(dialog.Pressed(), cancelled, dialog.OptionTicked());
}
