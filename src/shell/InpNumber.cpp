/*
 * Asks for one whole number within a range. The constructor builds a prompt label, a field limited
 * to an optional sign and four digits, up and down arrow buttons, a unit label, and OK and Cancel
 * buttons. Execute must run first: it sets the range, the start value and the position, then runs
 * the dialog modally. OK goes through the accept override, which keeps the dialog open while
 * RangeError reports a problem, so Execute reads back only a number that is in range.
 */
#include "shell/InpNumber.h"

#include "common/MsgDialogs.h"
#include "common/WidgetPrompt.h"
#include "foundation/Gettext.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

TInputNumberDialog::TInputNumberDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TInputNumberDialog"));
    auto* layout = new QVBoxLayout(this);
    FLabel = new QLabel(this);
    layout->addWidget(FLabel);
    auto* row = new QHBoxLayout;
    FEdit = new QLineEdit(this);
    // An empty field or a lone "-" also passes the validator; OK then refuses it through
    // RangeError. The maximum length counts the sign, so "-123" fits but "-1234" does not.
    FEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,4}")), FEdit));
    FEdit->setMaxLength(4);
    // The field is as wide as five zeros plus 12 pixels of frame.
    FEdit->setFixedWidth(FEdit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    auto* up = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    auto* down = new QToolButton(this);
    down->setArrowType(Qt::DownArrow);
    connect(up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down, &QToolButton::clicked, this, [this] { Step(-1); });
    FUnit = new QLabel(this);
    row->addWidget(FEdit);
    row->addWidget(up);
    row->addWidget(down);
    row->addSpacing(5);
    row->addWidget(FUnit);
    row->addStretch();
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(TrD(DomainDialogs, "OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(TrD(DomainDialogs, "Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TInputNumberDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TInputNumberDialog::reject);
    layout->addWidget(buttons);
}

// Text that cannot be read, such as "" or "-", counts as FMin before the step. The result is
// clamped to the range, so stepping up at FMax = 99 stays at 99.
void TInputNumberDialog::Step(int delta) {
    bool ok = false;
    int v = FEdit->text().toInt(&ok);
    if (!ok) v = FMin;
    v = std::clamp(v + delta, FMin, FMax);
    FEdit->setText(QString::number(v));
}

// Leading and trailing spaces are ignored. Out of range, the message names the range, for example
// "1 .. 99".
QString TInputNumberDialog::RangeError(const QString& text, int min, int max) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok && v >= min && v <= max) return QString();
    return FormatSafe(TrD(DomainDialogs, "Error: Out of range (%s)"),
                      {QString::number(min) + QStringLiteral(" .. ") + QString::number(max)});
}

// On an error, the message appears at the OK button's top-left corner, focus returns to the field,
// and the dialog stays open.
void TInputNumberDialog::accept() {
    const QString error = RangeError(FEdit->text(), FMin, FMax);
    if (!error.isEmpty()) {
        auto* ok = findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        const QPoint at = Placement::ControlTopLeft(ok);
        ErrorDialog(TMsgPos{at.x(), at.y()}, TMsgText::Raw(QString(), error));
        FEdit->setFocus();
        return;
    }
    QDialog::accept();
}

// FMin and FMax are set here before exec because Step and accept read them. On Cancel, `value`
// keeps its old number.
bool TInputNumberDialog::Execute(const QString& caption, const QString& label, const QString& unit,
                                 int min, int max, int& value) {
    setWindowTitle(caption);
    FLabel->setText(label);
    FUnit->setText(unit);
    FMin = min;
    FMax = max;
    FEdit->setText(QString::number(value));
    FEdit->selectAll();
    Placement::PlaceWindow(
        this, TMsgPos{Placement::MousePosition(0).x(), Placement::MousePosition(0).y()});
    if (exec() != QDialog::Accepted) return false;
    // accept has already checked this text, so the conversion yields a number in range.
    value = FEdit->text().trimmed().toInt();
    return true;
}
