/*
 * Number edit widgets and their spin control. Typed characters are filtered through each edit's
 * IsValidChar, and the text is parsed and rewritten by the NumberText functions. Leaving the edit
 * normalizes the text, and range and conversion exceptions become an error box at the edit.
 * TNumberEdit keeps the last value read and the notation the user typed in, so later rewrites use
 * that notation; TRangeEdit adds clamping and a range check on leave. TNumUpDown links to one edit
 * at a time, both holding a pointer to the other, steps it through IncrementValue and follows its
 * geometry through an event filter.
 */
#include "common/NumberEd.h"

#include "common/MsgDialogs.h"
#include "common/WidgetPrompt.h"
#include "foundation/Format.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QStyleOption>
#include <QTimer>

#include <functional>

// ---------------------------------------------------------------------------
// TCustomNumEdit

TCustomNumEdit::TCustomNumEdit(QWidget* parent) : QLineEdit(parent) {}

void TCustomNumEdit::keyPressEvent(QKeyEvent* e) {
    const QString text = e->text();
    // Shortcuts with Ctrl, Alt or Meta and keys without text pass unchecked. For typed text, one
    // refused character beeps and swallows the whole event, which is accepted so it is not passed
    // on to the parent.
    const bool command =
        e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!command && !text.isEmpty()) {
        for (QChar c : text) {
            if (!IsValidChar(c)) {
                QApplication::beep();
                e->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(e);
}

void TCustomNumEdit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    // After the mouse press has placed the caret.
    if (FAutoSelect) QTimer::singleShot(0, this, [this] { selectAll(); });
}

void TCustomNumEdit::ReportError(const QString& message) {
    QApplication::beep();
    // Back to the edit once the focus change that led here is over.
    QTimer::singleShot(0, this, [this] { setFocus(); });
    // The error box is anchored at the edit's bottom-left corner, next to the field that holds the
    // wrong value.
    const QPoint at = Placement::ControlBottomLeft(this);
    ErrorDialog(TMsgPos{at.x(), at.y()}, TMsgText::Raw(QString(), message));
}

// ---------------------------------------------------------------------------
// TNumberEdit

TNumberEdit::TNumberEdit(QWidget* parent) : TCustomNumEdit(parent) {
    // The text starts as "0" to match FValue's initial 0, because no WriteText runs here.
    setText(QStringLiteral("0"));
}

// Sets both the display notation and the input notation, so a prefix the user typed earlier no
// longer decides how the value is written.
void TNumberEdit::SetNumMode(TNumMode mode) {
    FFormat.Mode = mode;
    FInpNumMd = mode;
    WriteText(FValue);
}

// Each format setter rewrites FValue, the last value read or written, instead of re-reading the
// text. Digits and GroupDigits below 0 become 0, and Bits is kept within 0..32, where 0 means the
// full 32 bits.
void TNumberEdit::SetDigits(int digits) {
    FFormat.Digits = std::max(0, digits);
    WriteText(FValue);
}

void TNumberEdit::SetBits(int bits) {
    FFormat.Bits = std::clamp(bits, 0, 32);
    WriteText(FValue);
}

void TNumberEdit::SetPrefix(bool on) {
    FFormat.Prefix = on;
    WriteText(FValue);
}

void TNumberEdit::SetGroupDigits(int n) {
    FFormat.GroupDigits = std::max(0, n);
    WriteText(FValue);
}

void TNumberEdit::SetBytes(bool on) {
    FFormat.Bytes = on;
    WriteText(FValue);
}

// When the whole text is selected, the typed character replaces it and becomes the first character
// that selects the notation. Example with prefixes on in decimal mode: typing "$" into "12" is
// refused because "1" keeps the edit decimal. Typed into an empty or fully selected edit, "$"
// switches to hexadecimal, and a following "F" is accepted.
bool TNumberEdit::IsValidChar(QChar c) const {
    const bool all = hasSelectedText() && selectedText() == text();
    return NumberText::AcceptIntChar(c, NumberText::InputMode(text(), all, c, FFormat));
}

// The notation found in the text, from its prefix or the remembered one, becomes the input
// notation for later writes and range messages. A group that cannot be read counts as 0, beeps and
// sets ConvertError.
void TNumberEdit::ReadText() {
    const NumberText::TIntRead r = NumberText::ReadInt(text(), FInpNumMd, FFormat);
    FConvertError = r.ConvertError;
    if (r.ConvertError) QApplication::beep();
    FInpNumMd = r.Mode;
    FValue = r.Value;
}

// Writes in the input notation, not the format's mode. setText runs only when the text changes,
// and modified is set again because setText clears it; end(false) leaves the caret after the text
// with no selection.
void TNumberEdit::WriteText(int64_t value) {
    const QString t = NumberText::WriteInt(value, FInpNumMd, FFormat);
    if (t != text()) {
        setText(t);
        setModified(true);
    }
    FValue = value;
    end(false);
}

// Re-reads the text on every call, so a conversion error beeps again each time.
int64_t TNumberEdit::Value() {
    ReadText();
    return FValue;
}

void TNumberEdit::SetValue(int64_t value) {
    WriteText(value);
}

// The step is truncated toward zero, so 1.9 steps by 1 and 0.5 by nothing. SetValue is virtual, so
// a TRangeEdit clamps the result.
void TNumberEdit::IncrementValue(double delta) {
    SetValue(Value() + static_cast<int64_t>(delta));
}

// Reading after each key keeps FValue and the input notation in step with the typed text, so
// format setters and steps start from what was typed.
void TNumberEdit::keyReleaseEvent(QKeyEvent* e) {
    TCustomNumEdit::keyReleaseEvent(e);
    ReadText();
}

// Rewrites the text in the format: with prefixes, "  $ff" becomes "$FF".
void TNumberEdit::Leave() {
    SetValue(Value());
}

bool TCustomNumEdit::LeavesTheEdit(const QFocusEvent* e) const {
    // Switching to another window or opening a menu does not leave the edit,
    // and neither does a window that is closing.
    return e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason &&
           isVisible() && !window()->isHidden();
}

// Only a real leave normalizes the text. An EUserRangeError from Leave is shown at the edit
// instead of escaping the event handler, and ReportError returns the focus so the value can be
// corrected.
void TNumberEdit::focusOutEvent(QFocusEvent* e) {
    TCustomNumEdit::focusOutEvent(e);
    if (!LeavesTheEdit(e)) return;
    try {
        Leave();
    } catch (const EUserRangeError& error) {
        ReportError(error.Message());
    }
}

// ---------------------------------------------------------------------------
// TRangeEdit

TRangeEdit::TRangeEdit(QWidget* parent) : TNumberEdit(parent) {}

// The bounds are stored as given, in either order, and the text is not rewritten.
void TRangeEdit::SetRange(int64_t minValue, int64_t maxValue) {
    FMinValue = minValue;
    FMaxValue = maxValue;
}

// Clamp accepts swapped bounds: with range 100..1, SetValue(150) writes 100.
void TRangeEdit::SetValue(int64_t value) {
    TNumberEdit::SetValue(NumberText::Clamp(value, FMinValue, FMaxValue));
}

// Bounds use the notation the user typed in: after "$FF" in a range of 1..100, the message shows
// "$1 .. $64".
QString TRangeEdit::RangeErrorMessage() const {
    return NumberText::RangeErrorText(FMinValue, FMaxValue, InputMode());
}

// Reads the text afresh and records the result in FRangeError before throwing, so RangeError()
// reflects the last check even after the exception is caught.
void TRangeEdit::CheckRange() {
    const int64_t v = Value();
    FRangeError = FMinValue != FMaxValue && (v < FMinValue || v > FMaxValue);
    if (FRangeError) throw EUserRangeError(RangeErrorMessage());
}

// With the check on, an out-of-range value throws before SetValue, so the wrong text stays for the
// user to correct. With the check off, the value is clamped into the range silently.
void TRangeEdit::Leave() {
    if (FRangeCheck) CheckRange();
    SetValue(Value());
}

// ---------------------------------------------------------------------------
// TFloatEdit

TFloatEdit::TFloatEdit(QWidget* parent) : TCustomNumEdit(parent) {
    SetValue(0);
}

void TFloatEdit::SetFloatFormat(TFloatFormat f) {
    FFloatFormat = f;
    SetValue(FValue);
}

void TFloatEdit::SetDigits(int digits) {
    FDigits = digits;
    SetValue(FValue);
}

void TFloatEdit::SetDecimal(int decimals) {
    FDecimal = decimals;
    SetValue(FValue);
}

void TFloatEdit::SetThSep(QChar c) {
    FThSep = c;
    SetValue(FValue);
}

void TFloatEdit::SetNumberLocale(const QLocale& locale) {
    FLocale = locale;
    SetValue(FValue);
}

// Besides digits, signs and exponent letters, only the locale's decimal point is accepted, so
// group separators cannot be typed.
bool TFloatEdit::IsValidChar(QChar c) const {
    return NumberText::AcceptFloatChar(c, FLocale);
}

// The display thousands separator is stripped first because ReadFloat rejects group separators.
// FValue is passed as the previous value, so an empty text or a lone sign keeps it, and a throw
// leaves FValue unchanged.
double TFloatEdit::Value() {
    QString t = text();
    if (!FThSep.isNull()) t.remove(FThSep);
    FValue = NumberText::ReadFloat(t, FValue, FLocale);
    return FValue;
}

bool TFloatEdit::ReadValue(double& value) {
    try {
        value = Value();
        return true;
    } catch (const EFloatConvertError& error) {
        ReportError(error.Message());
        return false;
    }
}

void TFloatEdit::SetValue(double value) {
    FValue = value;
    const QString t =
        NumberText::WriteFloat(value, FFloatFormat, FDigits, FDecimal, FThSep, FLocale);
    if (t != text()) {
        setText(t);
        setModified(true);
    }
    end(false);
}

// Steps by delta times the multiplier: an increment of 1 with multiplier 0.1 adds 0.1. Text that
// is not a number reports the error and leaves the value unchanged.
void TFloatEdit::IncrementValue(double delta) {
    double v = 0;
    if (ReadValue(v)) SetValue(v + delta * FMult);
}

void TFloatEdit::focusOutEvent(QFocusEvent* e) {
    TCustomNumEdit::focusOutEvent(e);
    if (!LeavesTheEdit(e)) return;
    double v = 0;
    if (ReadValue(v)) SetValue(v);
}

// ---------------------------------------------------------------------------
// TNumUpDown

TNumUpDown::TNumUpDown(QWidget* parent) : QWidget(parent) {
    // TabFocus keeps a mouse click from taking the focus from the edit, so clicking an arrow does
    // not run the edit's leave handling.
    setFixedWidth(16);
    setFocusPolicy(Qt::TabFocus);
    resize(16, 21);
}

// True only when this control sits in its parent's layout at any nesting depth. In that case the
// layout positions the control, and FollowEdit only adjusts its height.
bool TNumUpDown::InLayout() const {
    const QWidget* p = parentWidget();
    if (!p || !p->layout()) return false;
    // Searches nested layouts too.
    std::function<bool(const QLayout*)> holds = [&](const QLayout* l) {
        for (int i = 0; i < l->count(); ++i) {
            QLayoutItem* item = l->itemAt(i);
            if (item->widget() == this) return true;
            if (item->layout() && holds(item->layout())) return true;
        }
        return false;
    };
    return holds(p->layout());
}

// A null edit only detaches the current one. The previous edit loses the filter and its back
// pointer before the new edit is linked, so an edit points to at most one spin control.
bool TNumUpDown::Associate(TCustomNumEdit* edit) {
    if (edit && edit->FUpDown && edit->FUpDown != this) {
        qWarning("%s", qPrintable(FormatSafe(QStringLiteral("%s is already associated with %s"),
                                             {edit->objectName(), edit->FUpDown->objectName()})));
        return false;
    }
    if (FAssociate) {
        FAssociate->removeEventFilter(this);
        FAssociate->FUpDown = nullptr;
    }
    FAssociate = edit;
    FAssociateObject = edit;
    if (edit) {
        edit->FUpDown = this;
        edit->installEventFilter(this);
        FollowEdit();
    }
    update();
    return true;
}

void TNumUpDown::SetAlignButton(TAlignButton align) {
    FAlignButton = align;
    FollowEdit();
}

// Positions itself only outside a layout and only when the edit is a sibling, since both
// geometries are then in the parent's coordinates. For an edit at left 40 that is 100 wide,
// udRight puts the arrows at x 140 and udLeft at x 24.
void TNumUpDown::FollowEdit() {
    if (!FAssociate) return;
    setFixedHeight(FAssociate->sizeHint().height());
    if (InLayout() || FAssociate->parentWidget() != parentWidget()) return;
    const QRect g = FAssociate->geometry();
    const int x = FAlignButton == udRight ? g.right() + 1 : g.left() - width();
    setGeometry(x, g.top(), 16, g.height());
}

bool TNumUpDown::eventFilter(QObject* watched, QEvent* event) {
    // By address only: the edit may be half destroyed (its base classes
    // still send events), and a QPointer<TCustomNumEdit> would cast it.
    if (FAssociateObject && watched == FAssociateObject.data()) {
        // EnabledChange repaints because the arrows are drawn disabled along with the edit. The
        // event is never consumed.
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            FollowEdit();
            break;
        case QEvent::EnabledChange:
            update();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Steps the edit first and emits the signal afterwards, so UpClicked and DownClicked handlers see
// the new value.
void TNumUpDown::Click(bool up) {
    if (!FAssociate || !isEnabled()) return;
    FAssociate->IncrementValue(up ? FIncrement : -FIncrement);
    if (up)
        emit UpClicked();
    else
        emit DownClicked();
}

void TNumUpDown::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // The half is chosen by comparing y with height/2.0: at height 21, y 10 is the upper half and
    // y 11 the lower.
    FPressed = e->position().y() < height() / 2.0 ? 1 : -1;
    update();
}

void TNumUpDown::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || FPressed == 0) return;
    const bool upper = e->position().y() < height() / 2.0;
    const bool inside = rect().contains(e->position().toPoint());
    // The press state is cleared and repainted before Click, which may show an error box from the
    // edit.
    const int pressed = FPressed;
    FPressed = 0;
    update();
    // Only a release inside the pressed half counts.
    if (inside && (pressed == 1) == upper) Click(pressed == 1);
}

// Plus and minus step the edit while the control has tab focus; other keys go to the base class.
void TNumUpDown::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Plus)
        Click(true);
    else if (e->key() == Qt::Key_Minus)
        Click(false);
    else
        QWidget::keyPressEvent(e);
}

void TNumUpDown::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool active = isEnabled() && FAssociate && FAssociate->isEnabled();
    const int half = height() / 2;
    // At height 21, the upper half covers rows 0..9 and the lower half rows 10..20.
    const QRect halves[2] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
    for (int i = 0; i < 2; ++i) {
        const QRect r = halves[i];
        const bool pressed = (i == 0 && FPressed == 1) || (i == 1 && FPressed == -1);
        p.fillRect(r, palette().button());
        // A flat button: light top-left, shadow bottom-right (swapped when pressed).
        p.setPen(pressed ? palette().color(QPalette::Shadow) : palette().color(QPalette::Light));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(pressed ? palette().color(QPalette::Light) : palette().color(QPalette::Shadow));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        QStyleOption opt;
        opt.initFrom(this);
        // The arrow is inset by 3 and 2 pixels and shifted one pixel down and right when pressed,
        // so it looks pushed in.
        opt.rect = r.adjusted(3, 2, -3, -2).translated(pressed ? 1 : 0, pressed ? 1 : 0);
        if (!active) opt.state &= ~QStyle::State_Enabled;
        style()->drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown,
                               &opt, &p, this);
    }
}
