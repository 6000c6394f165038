/*
 * Shows a modal dialog where the user picks a date in a calendar picker and chooses one of
 * DateFormatCount formats from a list. Execute runs the steps in order: Setup loads the request,
 * PlaceDialog positions the window, exec runs the dialog, and Result writes the choice back only
 * when the user accepts. The constructor builds the widgets but leaves the format list empty;
 * Setup fills it, so Setup must run before Result can read a row. Whenever the selected format row
 * changes, FormatChanged sets the picker's display format to match it.
 */
#include "authoring/DateDlg.h"

#include "authoring/DateFormats.h"
#include "authoring/DialogPlacement.h"
#include "foundation/Gettext.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TDateDialog::TDateDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TDateDialog"));
    setWindowTitle(Tr("Select date and format"));
    auto* dateLabel = new QLabel(Tr("Date:"), this);
    FPicker = new QDateEdit(this);
    FPicker->setObjectName(QStringLiteral("dtpDate"));
    FPicker->setCalendarPopup(true);
    dateLabel->setBuddy(FPicker);
    auto* formatLabel = new QLabel(Tr("Select format:"), this);
    FFormats = new QListWidget(this);
    FFormats->setObjectName(QStringLiteral("lbFormat"));
    formatLabel->setBuddy(FFormats);
    auto* buttons = new QDialogButtonBox(this);
    // As the default button, OK is activated by Enter.
    buttons->addButton(TrD(DomainDialogs, "OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(TrD(DomainDialogs, "Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Selecting another format switches the picker's display format right away.
    connect(FFormats, &QListWidget::currentRowChanged, this, &TDateDialog::FormatChanged);
    // A double click on a format accepts the dialog with that row selected.
    connect(FFormats, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dateLabel);
    layout->addWidget(FPicker);
    layout->addWidget(formatLabel);
    layout->addWidget(FFormats);
    layout->addWidget(buttons);
}

void TDateDialog::Setup(const TDateRequest& request) {
    FPicker->setLocale(request.Locale);
    FPicker->setDate(request.Date);
    // A format outside the list keeps the choice the dialog has from before.
    int row = FFormats->currentRow();
    if (request.Format >= 0 && request.Format < DateFormatCount) row = request.Format;
    if (row < 0) row = 0;
    {
        // The blocker stops currentRowChanged from firing during clear and refill; FormatChanged
        // is then called once, with the final row.
        const QSignalBlocker block(FFormats);
        FFormats->clear();
        for (int i = 0; i < DateFormatCount; ++i)
            FFormats->addItem(DateFormatEntry(request.Date, i, request.Locale));
        FFormats->setCurrentRow(row);
    }
    FormatChanged(row);
    FFormats->setFocus();
}

void TDateDialog::Result(TDateRequest& request) const {
    request.Date = FPicker->date();
    // After Setup the row is never negative, because row was forced to 0 or more before
    // setCurrentRow.
    request.Format = FFormats->currentRow();
}

void TDateDialog::FormatChanged(int row) {
    // Out-of-range rows, such as -1 while the list is empty, leave the display format unchanged.
    if (row >= 0 && row < DateFormatCount)
        FPicker->setDisplayFormat(QLatin1String(DateFormats[row].Picker));
}

bool TDateDialog::Execute(TDateRequest& request, TPromptPos pos) {
    Setup(request);
    PlaceDialog(this, pos);
    // On cancel or close the request is left exactly as the caller passed it.
    if (exec() != QDialog::Accepted) return false;
    Result(request);
    return true;
}
