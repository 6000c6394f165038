// The reference window offscreen, on the light view (Chromium switched off
// for these tests, so the pages load at once and without a sandbox).
#include "preview/WebBrowserWin.h"

#include "foundation/IniFileUtils.h"
#include "preview/ChromiumView.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

// The variable is cleared before the base TearDown, so it does not reach the Chromium test below,
// which uses no fixture.
class ReferenceWindow : public TQuillTest {
protected:
    void SetUp() override { qputenv("QUILL_NO_WEBENGINE", "1"); }
    void TearDown() override {
        qunsetenv("QUILL_NO_WEBENGINE");
        TQuillTest::TearDown();
    }
    // Writes a page under ref with the given text and a link to b.html, and returns the path
    // WriteFile reports.
    static QString Page(const QString& name, const QString& body) {
        return QuillTest::WriteFile("ref/" + name,
                                    QString("<html><body><p>%1</p><a href=\"b.html\">next</a>"
                                            "</body></html>")
                                        .arg(body)
                                        .toUtf8());
    }
};

TEST_F(ReferenceWindow, ReturnKeyLeadsBackToTheEditorAndTheSameAddressOnlyRaises) {
    TWebBrowserWin win;
    QWidget caller;
    const QString a = Page("a.html", "page a");
    // The spy counts PageLoaded, so the test can check that opening the window loads exactly one
    // page.
    QSignalSpy loads(&win, &TWebBrowserWin::PageLoaded);
    // As used here, Execute takes the calling widget, the title, the shortcut put on the
    // edit-source command, whether the OK button is shown, an empty string and the address.
    ASSERT_TRUE(
        win.Execute(&caller, "Html reference", QKeySequence(Qt::Key_F11), false, QString(), a));
    EXPECT_TRUE(win.isVisible());
    EXPECT_FALSE(win.UsesChromium());
    EXPECT_EQ(win.windowTitle(), "Html reference");
    EXPECT_FALSE(win.isModal());
    // A path becomes a file address, shown in the address box.
    EXPECT_EQ(win.Home(), QUrl::fromLocalFile(a).toString());
    // Home holds the encoded file address, while the box shows its display form.
    EXPECT_EQ(win.AddressBox()->text(), QUrl::fromLocalFile(a).toDisplayString());
    EXPECT_TRUE(win.ClassicView()->toPlainText().contains("page a"));
    QAction* editSource = win.Command("bbEditSource");
    ASSERT_NE(editSource, nullptr);
    EXPECT_TRUE(editSource->isVisible());
    EXPECT_EQ(editSource->shortcut(), QKeySequence(Qt::Key_F11));
    // OK stays hidden because the fourth argument of Execute was false.
    EXPECT_FALSE(win.Command("bbOk")->isVisible());
    EXPECT_EQ(loads.count(), 1);

    // The same address, in other case: the window only comes to the front.
    Page("b.html", "page b");
    win.Navigate(QuillTest::Home() + "/ref/b.html");
    ASSERT_TRUE(win.ClassicView()->toPlainText().contains("page b"));
    ASSERT_TRUE(win.Execute(&caller, "Other title", QKeySequence(Qt::Key_F11), false, QString(),
                            a.toUpper()));
    // Only raising happened, so the title passed to this Execute is ignored.
    EXPECT_EQ(win.windowTitle(), "Html reference");
    EXPECT_TRUE(win.ClassicView()->toPlainText().contains("page b"));

    // Another address is shown; Home goes back to it after walking away.
    const QString c = Page("c.html", "page c");
    ASSERT_TRUE(win.Execute(&caller, "Help", QKeySequence(Qt::Key_F1), false, QString(), c));
    EXPECT_TRUE(win.ClassicView()->toPlainText().contains("page c"));
    // The edit-source shortcut follows each Execute's key sequence, here F1 instead of F11.
    EXPECT_EQ(editSource->shortcut(), QKeySequence(Qt::Key_F1));
    win.Navigate(a);
    // Home goes to the address of the latest Execute that showed a new page, not to the first.
    win.Command("bbHome")->trigger();
    EXPECT_TRUE(win.ClassicView()->toPlainText().contains("page c"));

    // The mouse's back and forward buttons walk the pages seen.
    QMouseEvent back(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::BackButton,
                     Qt::BackButton, Qt::NoModifier);
    // Mouse presses go to the viewport, the widget of a text browser that receives mouse input.
    QApplication::sendEvent(win.ClassicView()->viewport(), &back);
    // The pages seen are c, then a, then c again through Home, so Back shows a.
    EXPECT_TRUE(win.ClassicView()->toPlainText().contains("page a"));
    QMouseEvent forward(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::ForwardButton,
                        Qt::ForwardButton, Qt::NoModifier);
    QApplication::sendEvent(win.ClassicView()->viewport(), &forward);
    EXPECT_TRUE(win.ClassicView()->toPlainText().contains("page c"));
}

TEST_F(ReferenceWindow, WithoutReturnKeyItIsAnsweredWithExitOrCancel) {
    TWebBrowserWin win;
    QSignalSpy finished(&win, &TWebBrowserWin::Finished);
    const QString a = Page("a.html", "page a");
    // With the OK button asked for, the window opens modal.
    ASSERT_TRUE(win.Execute(nullptr, "Choose", QKeySequence(), true, QString(), a));
    EXPECT_TRUE(win.isModal());
    EXPECT_FALSE(win.Command("bbEditSource")->isVisible());
    EXPECT_TRUE(win.Command("bbOk")->isVisible());
    win.Command("bbOk")->trigger();
    ASSERT_EQ(finished.count(), 1);
    // Finished carries true when OK ends the window.
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(win.isVisible());

    // Escape is "Cancel"; without the OK button asked for, "Exit" stays hidden.
    ASSERT_TRUE(
        win.Execute(nullptr, "Choose", QKeySequence(), false, QString(), Page("b.html", "page b")));
    EXPECT_FALSE(win.Command("bbOk")->isVisible());
    EXPECT_EQ(win.Command("bbCancel")->shortcut(), QKeySequence(Qt::Key_Escape));
    win.Command("bbCancel")->trigger();
    ASSERT_EQ(finished.count(), 2);
    // Cancel sends Finished with false and hides the window as well.
    EXPECT_FALSE(finished.at(1).at(0).toBool());
    EXPECT_FALSE(win.isVisible());
}

TEST_F(ReferenceWindow, OnlineAddressesGoToTheDesktopBrowserWithoutChromium) {
    TWebBrowserWin win;
    QList<QUrl> handed;
    // OpenExternally is replaced by a recorder that reports success, so no desktop browser starts.
    win.OpenExternally = [&](const QUrl& url) {
        handed << url;
        return true;
    };
    ASSERT_TRUE(win.Execute(nullptr, "Html reference", QKeySequence(Qt::Key_F11), false, QString(),
                            "https://example.org/html/"));
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed.first(), QUrl("https://example.org/html/"));
    // The online address is handed over, and the window itself is not shown.
    EXPECT_FALSE(win.isVisible());
    // A link to the web in a local page goes the same way.
    const QString page = QuillTest::WriteFile(
        "ref/links.html", "<html><body><a href=\"https://example.org/a\">a</a></body></html>");
    win.Navigate(page);
    // The signal is emitted directly instead of simulating a click, and the view keeps its local
    // page afterwards.
    emit win.ClassicView()->anchorClicked(QUrl("https://example.org/a"));
    ASSERT_EQ(handed.size(), 2);
    EXPECT_EQ(handed.last(), QUrl("https://example.org/a"));
    EXPECT_TRUE(win.ClassicView()->source().isLocalFile());
}

TEST_F(ReferenceWindow, SectionKeepsBoundsAndStateAndTheSizeButtonsSetThePageArea) {
    const QString ini = QuillTest::Home() + "/quill.ini";
    // State=2 is read as maximized, as the check after Execute shows.
    QuillTest::WriteFile("quill.ini",
                         "[Reference]\nLeft=40\nTop=50\nWidth=700\nHeight=500\nState=2\n");
    TWebBrowserWin win;
    win.LoadFromIni(TUnicodeIniFile::CreateForRead(ini));
    // Loading sets the size at once, but the maximized state only shows once Execute opens the
    // window.
    EXPECT_EQ(win.size(), QSize(700, 500));
    ASSERT_TRUE(win.Execute(nullptr, "Help", QKeySequence(Qt::Key_F1), false, QString(),
                            Page("a.html", "page a")));
    EXPECT_TRUE(win.isMaximized());
    // A size button brings the window back to normal with that page area.
    win.Command("bb800x600")->trigger();
    EXPECT_FALSE(win.isMaximized());
    EXPECT_EQ(win.PageSize(), QSize(800, 600));
    win.move(60, 70);
    {
        auto out = TUnicodeIniFile::CreateForWrite(ini);
        win.SaveToIni(out);
        ASSERT_TRUE(out.UpdateFile());
    }
    const auto in = TUnicodeIniFile::CreateForRead(ini);
    // A normal window is stored with State 0.
    EXPECT_EQ(in.ReadInteger("Reference", "State", -1), 0);
    EXPECT_EQ(in.ReadInteger("Reference", "Width", -1), 800);
    EXPECT_EQ(in.ReadInteger("Reference", "Height", -1), win.height());
    EXPECT_EQ(in.ReadInteger("Reference", "Left", -1), win.x());
}

#ifdef QUILL_HAVE_WEBENGINE
// Runs only in builds with WebEngine and uses no fixture, so the light view is not forced.
TEST(ReferenceWindowChromium, ShowsPagesInTheChromiumView) {
    TWebBrowserWin win;
    const QString page = QuillTest::WriteFile(
        "ref/c.html", "<html><head><title>Chromium page</title></head><body></body></html>");
    ASSERT_TRUE(win.Execute(nullptr, "Help", QKeySequence(Qt::Key_F1), false, QString(), page));
    ASSERT_TRUE(win.UsesChromium());
    // The page loads asynchronously, so the title is polled for up to twenty seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return win.EdgeView()->Title() == "Chromium page"; }, 20000))
        << win.EdgeView()->Title().toStdString();
    EXPECT_EQ(win.CurrentAddress(), QUrl::fromLocalFile(page).toString());
}
#endif

} // namespace
