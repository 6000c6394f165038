/*
 * Runs the message helpers against the on-screen prompt and checks the real boxes: where they sit
 * in the work area, whether they stay on top, their caption and width, keyboard answers and timed
 * closing, plus the button-choice dialog. Box tests register a WhenShown handler that finds the
 * box by its object name, records what it sees and answers it, and the helper call that follows
 * returns that answer. FitOnWorkArea is also tested alone with a fixed work area and DPI, which
 * pins down the margin numbers that the live tests recompute through Scaled.
 */
#include "common/WidgetPrompt.h"

#include "DialogDriver.h"
#include "common/MsgDialogs.h"
#include "common/SelectDlg.h"
#include "common/WindowPlacement.h"
#include "support/TestEnv.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QRect WorkArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}
// Converts a size at 96 dpi to the primary screen's logical DPI, so 20 becomes 30 at 144 dpi.
int Scaled(int n) {
    return qRound(n * QGuiApplication::primaryScreen()->logicalDotsPerInch() / 96.0);
}

// The static cast relies on every box found under the name MessageDialog being a QMessageBox.
QAbstractButton* ButtonOf(QWidget* box, QMessageBox::StandardButton which) {
    return static_cast<QMessageBox*>(box)->button(which);
}

// Puts the on-screen prompt in use for one test.
class WidgetPromptTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the prompt exists before the context points at
    // it, and the context exists before TUse puts it in use; destruction runs in reverse, so the
    // use ends first.
    WidgetPromptTest() : FContext(&FPrompt), FUse(FContext) {
        FPrompt.SetMainCaption("Quill (test)");
    }
    TWidgetPrompt FPrompt;
    TPromptContext FContext;
    TPromptContext::TUse FUse;
};

} // namespace

TEST(FitOnScreen, KeepsWindowsInsideTheWorkAreaWithScaledMargins) {
    // At 96 dpi the side and top margins are 20 and the bottom margin is 30; at 144 dpi the right
    // margin grows to 30.
    const QRect work(0, 0, 1280, 770);
    struct Case {
        QPoint Pos;
        double Dpi;
        QPoint Expected;
    } cases[] = {
        {{1200, 100}, 96, {1280 - 300 - 20, 100}}, // right edge
        {{1200, 100}, 144, {1280 - 300 - 30, 100}},
        {{-50, 100}, 96, {20, 100}},             // left of the area
        {{100, 700}, 96, {100, 770 - 200 - 30}}, // below the bottom
        {{100, -5}, 96, {100, 20}},              // above the top
        {{100, 100}, 96, {100, 100}},            // fits
    };
    // For the right edge, 1200 + 300 overruns 1280, so x becomes 1280 - 300 - 20 = 960; below the
    // bottom, y becomes 770 - 200 - 30 = 540.
    for (const Case& c : cases) {
        EXPECT_EQ(FitOnWorkArea(c.Pos, QSize(300, 200), work, c.Dpi), c.Expected)
            << c.Pos.x() << "," << c.Pos.y();
    }
    // A work area that does not start at 0 (a second monitor, a panel at the top).
    EXPECT_EQ(FitOnWorkArea({1900, 10}, QSize(300, 200), QRect(1280, 30, 1920, 1050), 96),
              QPoint(1900, 50));
}

TEST_F(WidgetPromptTest, ABoxAtTheRightBorderMovesInsideAndStaysOnTop) {
    const QRect work = WorkArea();
    QRect geometry;
    bool onTop = false;
    QString title, text;
    WhenShown([] { return TopLevelNamed("MessageDialog"); },
              [&](QWidget* box) {
                  geometry = box->frameGeometry();
                  onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                  title = box->windowTitle();
                  text = static_cast<QMessageBox*>(box)->text();
                  ButtonOf(box, QMessageBox::No)->click();
              });
    // The box is asked for 5 pixels inside the right edge, so it must move left until its frame
    // keeps the scaled 20-pixel margin; the y value already fits and stays.
    const bool yes = ConfirmDialog(TMsgPos{work.right() - 5, work.top() + 40},
                                   MsgFormat("Replace|Replace \"%s\"?\r\nNext line", {"a|b"}));
    EXPECT_FALSE(yes);
    EXPECT_TRUE(onTop);
    EXPECT_EQ(title, "Replace");
    // The CRLF becomes a single newline in the box, and the '|' inside the argument stays in the
    // text.
    EXPECT_EQ(text, "Replace \"a|b\"?\nNext line");
    EXPECT_EQ(geometry.x() + geometry.width(), work.x() + work.width() - Scaled(20));
    EXPECT_EQ(geometry.y(), work.top() + 40);
}

TEST_F(WidgetPromptTest, CentresOnTheMainWindowAndUsesItsCaption) {
    QWidget main;
    main.setGeometry(40, 60, 600, 400);
    main.show();
    FContext.SetMainWindow(&main);
    QPoint centre;
    QString title;
    int defaultIsOk = -1;
    WhenShown([] { return TopLevelNamed("MessageDialog"); },
              [&](QWidget* box) {
                  centre = box->frameGeometry().center();
                  title = box->windowTitle();
                  auto* mb = static_cast<QMessageBox*>(box);
                  defaultIsOk = mb->defaultButton() == mb->button(QMessageBox::Ok);
                  QTest::keyClick(box, Qt::Key_Escape);
              });
    EXPECT_EQ(ErrorDialog("Writing failed"), mbOk);
    // No caption is given, so the main caption set in the fixture is used.
    EXPECT_EQ(title, "Quill (test)");
    EXPECT_EQ(defaultIsOk, 1);
    EXPECT_LE((centre - main.frameGeometry().center()).manhattanLength(), 2);
    // Reset before main goes out of scope, so the context keeps no pointer to a destroyed window.
    FContext.SetMainWindow(nullptr);
}

TEST_F(WidgetPromptTest, ALongCaptionWidensTheBox) {
    const QString caption(40, u'W');
    auto widthFor = [](const QString& title) {
        int width = 0;
        WhenShown([] { return TopLevelNamed("MessageDialog"); },
                  [&](QWidget* box) {
                      width = box->width();
                      ButtonOf(box, QMessageBox::Ok)->click();
                  });
        InfoDialog(TMsgPos::CenterScreen(), title, "Hi");
        return width;
    };
    const int captionWidth =
        QFontMetrics(QApplication::font("QMessageBox")).horizontalAdvance(caption) + 50;
    // The comparison only means something if a box that wide can fit inside the work area.
    ASSERT_LT(captionWidth, WorkArea().width());
    EXPECT_LT(widthFor("Hi"), captionWidth);
    EXPECT_GE(widthFor(caption), captionWidth);
}

TEST_F(WidgetPromptTest, EscapeAnswersCancelOrNo) {
    WhenShown([] { return TopLevelNamed("MessageDialog"); },
              [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
    // Escape answers Cancel where Cancel is offered, and No, returned as false, where it is not.
    EXPECT_EQ(ConfirmCancelDialog(TMsgPos::CenterScreen(), "", "Save?"), mbCancel);
    WhenShown([] { return TopLevelNamed("MessageDialog"); },
              [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_FALSE(ConfirmDialog("Go?"));
}

TEST_F(WidgetPromptTest, ATimedBoxClosesItselfWithOkButTakesAnAnswer) {
    // Nobody answers: the box goes away with OK and does not block meanwhile.
    bool sawNonModal = false;
    WhenShown(
        [] { return TopLevelNamed("MessageDialog"); },
        [&](QWidget* box) { sawNonModal = !box->isModal() && !QApplication::activeModalWidget(); });
    // The last argument makes the box timed: it is not modal, nothing else is modal while it
    // shows, and with no answer it closes with OK and leaves no box behind.
    EXPECT_EQ(MessageDialog(TMsgPos::CenterScreen(), "", "Uploading", TMsgKind::Confirmation,
                            mbYes | mbNo | mbOk, mbNone, 1),
              mbOk);
    EXPECT_TRUE(sawNonModal);
    EXPECT_EQ(TopLevelNamed("MessageDialog"), nullptr);

    WhenShown([] { return TopLevelNamed("MessageDialog"); },
              [](QWidget* box) { ButtonOf(box, QMessageBox::No)->click(); });
    EXPECT_EQ(MessageDialog(TMsgPos::CenterScreen(), "", "Continue?", TMsgKind::Confirmation,
                            mbYes | mbNo, mbNone, 5),
              mbNo);
}

TEST(ChooseButtonDialog, ReturnsTheButtonIndexTheOptionAndCancel) {
    struct Case {
        int Click; // index of the button to press; 2 is the cancel button
        bool Tick;
        int Expected;
    } cases[] = {{1, false, 1}, {0, true, 256}, {2, true, -1}};
    // Index 0 with the option ticked yields 256, so the ticked option adds 256 to the index;
    // Cancel gives -1 whether or not the option is ticked.
    for (const Case& c : cases) {
        QString title;
        bool optionShown = false;
        WhenModal([&](QWidget* w) {
            auto* dialog = qobject_cast<TSelectDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            optionShown = !dialog->cbOption->isHidden();
            dialog->cbOption->setChecked(c.Tick);
            dialog->Buttons[c.Click]->click();
        });
        EXPECT_EQ(ChooseButton("", "Delete \"/x\"", sdConfirmation, "", 0xFF, 0, "Remember",
                               {"Definitely", "To recycle bin"}),
                  c.Expected);
        EXPECT_EQ(title, "Confirm");
        EXPECT_TRUE(optionShown);
    }
}

TEST(ChooseButtonDialog, LaysOutRowsOfThreeFromTheRightAndFocusesThePreselection) {
    TSelectDialog dialog;
    // Four labelled buttons plus the cancel text Stop make five buttons, with Stop last; after
    // this setup the option is checked and B, at index 1, is the default.
    dialog.Setup("Pick", "Which one?", sdNone, "Stop", 0x101, 0, "Again", {"A", "B", "C", "D"},
                 true);
    ASSERT_EQ(dialog.Buttons.size(), 5);
    EXPECT_EQ(dialog.Buttons.last()->text(), "Stop");
    EXPECT_TRUE(dialog.cbOption->isChecked());
    EXPECT_TRUE(dialog.Buttons[1]->isDefault());
    dialog.show();
    QApplication::processEvents();
    // Second row: "D" and "Stop" aligned with the right two buttons of the first row.
    EXPECT_EQ(dialog.Buttons[3]->y(), dialog.Buttons[4]->y());
    EXPECT_GT(dialog.Buttons[3]->y(), dialog.Buttons[0]->y());
    EXPECT_EQ(dialog.Buttons[4]->x(), dialog.Buttons[2]->x());
    EXPECT_EQ(dialog.Buttons[3]->x(), dialog.Buttons[1]->x());
}
