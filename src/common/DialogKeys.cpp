/*
 * Installs one application-wide event filter that applies two keyboard rules to each top-level
 * window when it is shown. The radio rule leaves a single button of each exclusive group in the
 * Tab chain: the checked one, or else the first. The default rule makes one push button the
 * default and turns off auto-default on the others, leaving message boxes alone. Because both
 * rules run again on every show, buttons created later are covered too.
 */
#include "common/DialogKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

namespace DialogKeys {

namespace {

const char* const RuleApplied = "quillRadioTabRule";

// The buttons one radio button excludes: its button group, or the
// auto-exclusive radio buttons of the same parent.
QList<QAbstractButton*> GroupOf(QAbstractButton* button) {
    if (QButtonGroup* group = button->group()) return group->buttons();
    QList<QAbstractButton*> out;
    // A radio button that is not auto-exclusive, or has no parent, forms a group of its own.
    if (!button->autoExclusive() || !button->parentWidget()) return {button};
    for (QRadioButton* r :
         button->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
        if (r->autoExclusive()) out << r;
    return out;
}

void UpdateTabStop(QAbstractButton* button) {
    const QList<QAbstractButton*> group = GroupOf(button);
    QAbstractButton* stop = nullptr;
    for (QAbstractButton* b : group)
        if (b->isChecked()) stop = b;
    if (!stop && !group.isEmpty()) stop = group.first();
    for (QAbstractButton* b : group) {
        // Only the TabFocus bit changes, so click focus and the other policy bits stay as they
        // were.
        const Qt::FocusPolicy policy = b == stop
                                           ? Qt::FocusPolicy(b->focusPolicy() | Qt::TabFocus)
                                           : Qt::FocusPolicy(b->focusPolicy() & ~Qt::TabFocus);
        b->setFocusPolicy(policy);
    }
}

void ApplyRadioRule(QWidget* window) {
    for (QRadioButton* radio : window->findChildren<QRadioButton*>()) {
        // The property ensures the toggled connection is made once per button, however often its
        // window is shown.
        if (!radio->property(RuleApplied).toBool()) {
            radio->setProperty(RuleApplied, true);
            QObject::connect(radio, &QAbstractButton::toggled, radio,
                             [radio](bool) { UpdateTabStop(radio); });
        }
        UpdateTabStop(radio);
    }
}

void ApplyDefaultRule(QDialog* dialog) {
    if (qobject_cast<QMessageBox*>(dialog)) return;
    const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    QPushButton* ok = nullptr;
    // If several buttons are default, the last one found wins. With none, the first push button
    // with AcceptRole in any button box becomes the default.
    for (QPushButton* b : buttons)
        if (b->isDefault()) ok = b;
    if (!ok) {
        for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
            for (QAbstractButton* b : box->buttons())
                if (box->buttonRole(b) == QDialogButtonBox::AcceptRole && !ok)
                    ok = qobject_cast<QPushButton*>(b);
        if (!ok) return; // a dialog without OK keeps Qt's own rule
        ok->setDefault(true);
    }
    for (QPushButton* b : buttons)
        if (b != ok) b->setAutoDefault(false);
}

class TFilter final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow()) Apply(w);
        }
        // Never consumes the event.
        return false;
    }
};

} // namespace

void Apply(QWidget* window) {
    ApplyRadioRule(window);
    if (auto* dialog = qobject_cast<QDialog*>(window)) ApplyDefaultRule(dialog);
}

void Install(QApplication* app) {
    static const char* const installed = "quillDialogKeys";
    // The application property stops a second Install from adding a second filter; the filter is
    // owned by the application.
    if (app->property(installed).toBool()) return;
    app->setProperty(installed, true);
    app->installEventFilter(new TFilter(app));
}

} // namespace DialogKeys
