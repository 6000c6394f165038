// The keyboard rules every window of the program follows (installed for the
// tests as main() installs them).
#include "common/DialogKeys.h"

#include "support/TestEnv.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Members are built in declaration order, each child with Dialog as its parent, so Dialog owns and
// deletes them. The layout order sets the Tab order: Edit, the three radios, After, Other, then
// the button box. Only the box's accepted signal is connected, so OK is the one button that ends
// the dialog as Accepted.
struct TRadioDialog {
    QDialog Dialog;
    QLineEdit* Edit = new QLineEdit(&Dialog);
    QRadioButton* Radios[3] = {new QRadioButton("one", &Dialog), new QRadioButton("two", &Dialog),
                               new QRadioButton("three", &Dialog)};
    QLineEdit* After = new QLineEdit(&Dialog);
    QPushButton* Other = new QPushButton("Other", &Dialog);
    QDialogButtonBox* Box =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &Dialog);
    TRadioDialog() {
        auto* layout = new QVBoxLayout(&Dialog);
        layout->addWidget(Edit);
        for (QRadioButton* r : Radios)
            layout->addWidget(r);
        layout->addWidget(After);
        layout->addWidget(Other);
        layout->addWidget(Box);
        QObject::connect(Box, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
    }
};

// Sends Tab, or Shift+Backtab when back is set, to w and returns whichever widget holds focus
// afterwards. The dialog must be the active window for the key to move focus.
QWidget* TabFrom(QWidget* w, bool back = false) {
    QTest::keyClick(w, back ? Qt::Key_Backtab : Qt::Key_Tab,
                    back ? Qt::ShiftModifier : Qt::NoModifier);
    return QApplication::focusWidget();
}

} // namespace

TEST(DialogKeys, TabIntoARadioGroupLandsOnItsCheckedButton) {
    TRadioDialog d;
    d.Radios[2]->setChecked(true);
    d.Dialog.show();
    QApplication::setActiveWindow(&d.Dialog);
    d.Edit->setFocus();
    EXPECT_EQ(TabFrom(d.Edit), d.Radios[2]);
    // One Tab stop for the whole group: the next Tab leaves it.
    EXPECT_EQ(TabFrom(d.Radios[2]), d.After);
    EXPECT_EQ(TabFrom(d.After, true), d.Radios[2]);
    // The stop follows the choice.
    d.Radios[0]->setChecked(true);
    d.Edit->setFocus();
    EXPECT_EQ(TabFrom(d.Edit), d.Radios[0]);
}

TEST(DialogKeys, OnlyOkIsTheDefaultButton) {
    TRadioDialog d;
    d.Dialog.show();
    QApplication::setActiveWindow(&d.Dialog);
    QPushButton* ok = d.Box->button(QDialogButtonBox::Ok);
    EXPECT_TRUE(ok->isDefault());
    // With autoDefault off, taking focus does not make Other the default, so Return pressed on it
    // has to fall through to OK.
    EXPECT_FALSE(d.Other->autoDefault());
    int others = 0;
    QObject::connect(d.Other, &QPushButton::clicked, [&] { ++others; });
    d.Other->setFocus();
    QTest::keyClick(d.Other, Qt::Key_Return);
    EXPECT_EQ(others, 0);
    // Other was never clicked, so Accepted can only have come from OK through the connected
    // accepted signal.
    EXPECT_EQ(d.Dialog.result(), QDialog::Accepted);
}
