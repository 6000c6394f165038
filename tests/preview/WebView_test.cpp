// The preview window offscreen: the light view, the size box and, when the
// program has it, the Chromium view.
#include "preview/WebView.h"

#include "preview/ChromiumView.h"
#include "support/TestEnv.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

// Writes a page under site with a title, a background colour and one paragraph, and returns the
// written path; the colour defaults to white.
QString Page(const QString& name, const QString& title, const QString& body,
             const QString& colour = "white") {
    return QuillTest::WriteFile("site/" + name,
                                QString("<html><head><title>%1</title></head>"
                                        "<body style=\"background:%2\"><p>%3</p></body></html>")
                                    .arg(title, colour, body)
                                    .toUtf8());
}

TEST(PreviewWindow, ClassicViewShowsThePageAndFollowsTheDocument) {
    TfrmWebView view;
    // The light view is asked for, and the test needs that switch to succeed.
    ASSERT_TRUE(view.SetBrowserMode(false));
    QWidget caller;
    const QString a = Page("a.html", "A", "first text");
    // ShowWebPage takes the caller, the window title, the document path and the page file to load.
    view.ShowWebPage(&caller, "a.html", "/site/a.html", a);
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.windowTitle(), "a.html");
    EXPECT_TRUE(view.ClassicView()->toPlainText().contains("first text"));
    EXPECT_EQ(view.AddressBox()->text(), QUrl::fromLocalFile(a).toDisplayString());

    // The same document written again: the page is read again.
    QString returnedDoc = "/site/a.html", returnedPage = a, returnedTitle = "a.html *";
    int asked = 0;
    // The callback fills title, document and page through its references and returns false when
    // there is no page, which the empty-page step below relies on.
    view.SetRefresh([&](QString& title, QString& doc, QString& page) {
        ++asked;
        title = returnedTitle;
        doc = returnedDoc;
        page = returnedPage;
        return !page.isEmpty();
    });
    Page("a.html", "A", "edited text");
    // The document path is unchanged, so the same page is read again and the new title is taken.
    view.RefreshFromCaller();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(view.ClassicView()->toPlainText().contains("edited text"));
    EXPECT_EQ(view.windowTitle(), "a.html *");

    // Another document: its page is shown and becomes the home page.
    returnedDoc = "/site/b/b.html";
    returnedPage = Page("b/~quill.html", "B", "other document");
    returnedTitle = "b.html";
    view.RefreshFromCaller();
    EXPECT_TRUE(view.ClassicView()->toPlainText().contains("other document"));
    // A different document makes the returned page the new Home and the shown document.
    EXPECT_EQ(view.Home(), returnedPage);
    EXPECT_EQ(view.ShownDocument(), "/site/b/b.html");

    // No page (a style sheet is active): the page stays.
    returnedPage.clear();
    view.RefreshFromCaller();
    EXPECT_TRUE(view.ClassicView()->toPlainText().contains("other document"));

    // Back and forward walk the pages seen.
    view.GoBack();
    // The pages seen are the edited a.html and then b's preview, so one step back shows the edited
    // text.
    EXPECT_TRUE(view.ClassicView()->toPlainText().contains("edited text"));
    view.GoForward();
    EXPECT_TRUE(view.ClassicView()->toPlainText().contains("other document"));
}

TEST(PreviewWindow, SizeBoxSetsThePageAreaAndFollowsResizing) {
    TfrmWebView view;
    view.show();
    QComboBox* box = view.SizeBox();
    // Five entries: entry 0 holds the current size and the presets follow from index 1.
    ASSERT_EQ(box->count(), 5);
    EXPECT_EQ(box->itemText(1), "640x480");
    const int preset = box->findText("800x600");
    box->setCurrentIndex(preset);
    // activated is emitted by hand because setCurrentIndex alone does not emit it.
    emit box->activated(preset);
    EXPECT_EQ(view.PageSize(), QSize(800, 600));
    // Choosing a preset keeps the first entry; any other resize writes it.
    view.resize(700, 500 + (view.height() - view.PageSize().height()));
    EXPECT_EQ(box->itemText(0), "700x500");
    EXPECT_EQ(box->currentIndex(), 0);
}

TEST(PreviewWindow, EdgeModeNeedsChromiumAndClosesTheVisibleWindow) {
    TfrmWebView view;
    view.show();
    // The result depends on whether this build and machine can use the web view, so both outcomes
    // are accepted.
    const bool edge = view.SetBrowserMode(true);
    EXPECT_EQ(edge, TfrmWebView::CanUseWebView());
    EXPECT_EQ(view.EdgeMode(), edge);
    if (edge) {
        // Switching to the Chromium view hides the window that was showing.
        EXPECT_FALSE(view.isVisible());
        // Chromium's version joins the hint when Chromium is loaded (the
        // coloured page below).
        EXPECT_TRUE(view.ModeIcon()->toolTip().startsWith("Edge Browser"));
    } else {
        EXPECT_EQ(view.ModeIcon()->toolTip(), "Classic Browser");
    }
}

// A page long enough to scroll, with a marker text that the edits change.
QString LongPage(const QString& marker) {
    // 300 paragraphs make the page far taller than the view, so the scroll bar's maximum exceeds
    // 500.
    QString body;
    for (int i = 0; i < 300; ++i)
        body += QString("<p>line %1</p>").arg(i);
    // The marker is both the title and the first paragraph, so the plain text starts with it and
    // the Chromium test can watch the title.
    return QuillTest::WriteFile(
        "site/long.html",
        QString("<html><head><title>%1</title></head><body><p>%1</p>%2</body></html>")
            .arg(marker, body)
            .toUtf8());
}

TEST(PreviewWindow, LiveRefreshKeepsTheScrollPositionOfTheLightView) {
    TfrmWebView view;
    ASSERT_TRUE(view.SetBrowserMode(false));
    QWidget caller;
    QString page = LongPage("first");
    view.ShowWebPage(&caller, "long.html", "/site/long.html", page);
    // The callback always returns the same page file, so each refresh reloads whatever the file
    // holds by then.
    view.SetRefresh([&](QString& title, QString& doc, QString& p) {
        title = "long.html";
        doc = "/site/long.html";
        p = page;
        return true;
    });
    QTest::qWait(100); // the activation's own refresh comes first
    QScrollBar* bar = view.ClassicView()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 500);
    // Half the maximum is well away from both ends, so a kept position cannot be mistaken for a
    // reset to the top.
    bar->setValue(bar->maximum() / 2);
    const int y = bar->value();

    // A 20 ms delay keeps the live refresh after DocumentEdited short, and LoadCount taken before
    // it shows when the reload has happened.
    view.SetLiveDelay(20);
    const int loads = view.LoadCount();
    LongPage("typed");
    view.DocumentEdited();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.LoadCount() > loads; }, 5000));
    EXPECT_TRUE(view.ClassicView()->toPlainText().startsWith("typed"));
    // The position may be restored only after the load, so it is polled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == y; }, 2000)) << bar->value();

    // Coming back to the preview after an edit reloads at the same place too.
    LongPage("activated");
    view.RefreshFromCaller();
    EXPECT_TRUE(view.ClassicView()->toPlainText().startsWith("activated"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == y; }, 2000)) << bar->value();
}

#ifdef QUILL_HAVE_WEBENGINE
// Grabs the widget's image and reads the pixel at its middle.
QColor CentrePixel(QWidget* w) {
    const QImage image = w->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST(PreviewWindow, ChromiumViewShowsTheColouredPage) {
    TfrmWebView view;
    ASSERT_TRUE(view.SetBrowserMode(true));
    QWidget caller;
    // The body is empty and the background coloured, so the centre pixel shows the colour.
    const QString page = Page("blue.html", "Blue page", "", "rgb(0, 128, 255)");
    view.ShowWebPage(&caller, "blue.html", "/site/blue.html", page);
    ASSERT_NE(view.EdgeView(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.EdgeView()->Title() == "Blue page"; }, 20000))
        << view.EdgeView()->Title().toStdString();
    // Rendering can follow the title change, so the colour is polled on its own for up to ten
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return CentrePixel(view.EdgeView()->Widget()) == QColor(0, 128, 255); }, 10000))
        << CentrePixel(view.EdgeView()->Widget()).name().toStdString();
    EXPECT_EQ(view.CurrentAddress(), QUrl::fromLocalFile(page).toString());
    // The version of the Chromium shown: digits and dots in brackets.
    EXPECT_TRUE(QRegularExpression(R"(^Edge Browser \(\d+(\.\d+)+\)$)")
                    .match(view.ModeIcon()->toolTip())
                    .hasMatch())
        << view.ModeIcon()->toolTip().toStdString();
}

// The page's vertical scroll position as Chromium reports it (-1: no answer).
int ScrollY(TChromiumView* view) {
    int y = -1;
    bool answered = false;
    // RunJavaScript answers through the callback later, so the helper waits up to five seconds for
    // it.
    view->RunJavaScript("window.scrollY", [&](const QVariant& v) {
        y = v.toInt();
        answered = true;
    });
    return QTest::qWaitFor([&] { return answered; }, 5000) ? y : -1;
}

TEST(PreviewWindow, LiveRefreshKeepsTheScrollPositionOfTheChromiumView) {
    TfrmWebView view;
    ASSERT_TRUE(view.SetBrowserMode(true));
    QWidget caller;
    QString page = LongPage("first");
    view.ShowWebPage(&caller, "long.html", "/site/long.html", page);
    view.SetRefresh([&](QString& title, QString& doc, QString& p) {
        title = "long.html";
        doc = "/site/long.html";
        p = page;
        return true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.EdgeView()->Title() == "first"; }, 20000));
    view.EdgeView()->RunJavaScript("window.scrollTo(0, 1500);");
    // Scrolling happens inside Chromium asynchronously, so the position is polled until it reads
    // 1500.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ScrollY(view.EdgeView()) == 1500; }, 5000));

    view.SetLiveDelay(20);
    LongPage("typed");
    view.DocumentEdited();
    // The title changes to the new marker once the reload is done, and only then is the position
    // checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.EdgeView()->Title() == "typed"; }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ScrollY(view.EdgeView()) == 1500; }, 5000))
        << ScrollY(view.EdgeView());
}
#endif

} // namespace
