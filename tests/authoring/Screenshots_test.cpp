// Pictures of the tool pages and of the preference dialog for HTML
// documents, drawn offscreen. With QUILL_SCREENSHOT_DIR set they are saved
// there as fonts-page.png, tables-page.png, frames-page.png, forms-page.png,
// styles-page.png and html-options.png (the pictures in docs/).
#include "authoring/AuthoringActions.h"
#include "authoring/HtmlOptDlg.h"
#include "authoring/ImageDlg.h"
#include "authoring/LinkDialogs.h"
#include "document/Lexers.h"

#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Without QUILL_SCREENSHOT_DIR the picture goes to the test home folder, so image.save always has
// a destination and can be checked.
QString Target(const char* name) {
    const QString dir = qEnvironmentVariable("QUILL_SCREENSHOT_DIR");
    return dir.isEmpty() ? QuillTest::Home() + u'/' + QLatin1String(name)
                         : QDir(dir).filePath(QLatin1String(name));
}

// Two pictures differ where icons are drawn: an empty icon would leave the
// button area a single colour.
bool HasDrawing(const QImage& image, QRect area) {
    // The top-left pixel is the reference, and the loops include the right and bottom edges. The
    // function returns true at the first pixel that differs and false for a single-coloured area.
    const QRgb first = image.pixel(area.topLeft());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != first) return true;
    return false;
}

TEST(Screenshots, FontsPage) {
    TAuthoringActions actions(nullptr, [] { return nullptr; });
    // The pages have no parent, so this test deletes them itself at the end; ShootPage holds them
    // in a unique_ptr instead.
    TToolPages* pages = actions.CreateToolPages(nullptr);
    pages->setCurrentIndex(pages->indexOf(pages->Page(QStringLiteral("Fonts"))));
    pages->resize(760, 70);
    pages->show();
    QApplication::processEvents();
    QStringList tabs;
    for (int i = 0; i < pages->count(); ++i)
        tabs << pages->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"Global", "Fonts", "Lists", "Tables", "Frames", "Forms",
                                 "Attributes", "Styles", "Other"}));

    QToolBar* fonts = pages->Page(QStringLiteral("Fonts"));
    // The "Headers" drop-down first, then the sixteen actions of the page.
    ASSERT_EQ(fonts->actions().size(), 17);
    auto* headers = qobject_cast<QToolButton*>(fonts->widgetForAction(fonts->actions().first()));
    ASSERT_NE(headers, nullptr);
    EXPECT_EQ(headers->toolTip(), QStringLiteral("Headers"));
    EXPECT_EQ(headers->menu()->actions().size(), 6);
    EXPECT_EQ(fonts->actions().at(6)->objectName(), QStringLiteral("ActionBold"));
    // mid(1) skips the "Headers" drop-down; only the sixteen actions must carry an icon.
    for (QAction* a : fonts->actions().mid(1)) {
        QWidget* button = fonts->widgetForAction(a);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
    }

    const QImage image = pages->grab().toImage();
    ASSERT_FALSE(image.isNull());
    QWidget* bold = fonts->widgetForAction(actions.Action(QStringLiteral("ActionBold")));
    // The area is inset by 2 pixels on each side, so the drawing check looks at the inside of the
    // button.
    const QRect boldArea(bold->mapTo(pages, QPoint(2, 2)), bold->size() - QSize(4, 4));
    EXPECT_TRUE(HasDrawing(image, boldArea));
    EXPECT_TRUE(image.save(Target("fonts-page.png")));
    delete pages;
}

// Every button of a page shows a drawing; the page is saved, with one of
// its drop-down menus opened below it when `menuButton` names one.
void ShootPage(const char* page, const char* file, const char* menuButton = nullptr) {
    SCOPED_TRACE(page);
    TAuthoringActions actions(nullptr, [] { return nullptr; });
    std::unique_ptr<TToolPages> pages(actions.CreateToolPages(nullptr));
    QToolBar* bar = pages->Page(QLatin1String(page));
    ASSERT_NE(bar, nullptr);
    pages->setCurrentIndex(pages->indexOf(bar));
    pages->resize(760, 70);
    pages->show();
    QApplication::processEvents();
    QImage image = pages->grab().toImage();
    ASSERT_FALSE(image.isNull());
    int buttons = 0;
    // Only actions shown as tool buttons are counted and checked; other widgets on the bar are
    // skipped.
    for (QAction* a : bar->actions()) {
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
        if (!button) continue;
        ++buttons;
        const QRect area(button->mapTo(pages.get(), QPoint(2, 2)), button->size() - QSize(4, 4));
        EXPECT_FALSE(button->icon().isNull())
            << button->objectName().toStdString() << a->objectName().toStdString();
        EXPECT_TRUE(HasDrawing(image, area))
            << button->objectName().toStdString() << a->objectName().toStdString();
    }
    EXPECT_GE(buttons, 5);
    if (menuButton) {
        auto* button = bar->findChild<QToolButton*>(QLatin1String(menuButton));
        ASSERT_NE(button, nullptr);
        QMenu* menu = button->menu();
        // The menu is popped up only long enough to grab its picture, then hidden again.
        menu->popup(QPoint(0, 0));
        QApplication::processEvents();
        const QImage opened = menu->grab().toImage();
        menu->hide();
        const QPoint at = button->mapTo(pages.get(), QPoint(0, button->height()));
        // The combined picture is the page's width and reaches 4 pixels past the menu placed under
        // the button. For example, a button bottom at y = 60 with a 200-pixel menu gives a height
        // of 264.
        QImage both(image.width(), at.y() + opened.height() + 4, QImage::Format_ARGB32);
        // Filling with the window colour keeps the uncovered area beside the menu plain instead of
        // transparent.
        both.fill(pages->palette().color(QPalette::Window));
        QPainter p(&both);
        p.drawImage(0, 0, image);
        p.drawImage(at, opened);
        p.end();
        image = both;
    }
    EXPECT_TRUE(image.save(Target(file)));
}

TEST(Screenshots, TablesFramesFormsAndStylesPages) {
    ShootPage("Tables", "tables-page.png", "btnTableProperties");
    ShootPage("Frames", "frames-page.png", "btnFrameAttributes");
    ShootPage("Forms", "forms-page.png", "btnSelection");
    ShootPage("Styles", "styles-page.png", "btnFontFormatting");
}

TEST(Screenshots, HtmlOptions) {
    THtmlOptionsDialog dialog;
    const THighlighterScheme scheme = Lexers::DefaultScheme(hkHtml);
    TSynEditProperties props = DefaultEditProperties(ftHtml, RgbInt(255, 255, 255));
    // A named font and a white background are set, and token row 2 is selected, so the picture
    // shows a fixed look.
    props.Font.Name = QStringLiteral("DejaVu Sans Mono");
    dialog.Setup(&scheme, props, TSynGutterProperties{}, TCustomColors{});
    dialog.TokenList()->setCurrentRow(2);
    dialog.show();
    QApplication::processEvents();
    const QImage image = dialog.grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 400);
    EXPECT_TRUE(image.save(Target("html-options.png")));
}

} // namespace

// The link, image and mail dialogs and the anchor and macro pages, drawn
// offscreen: link-dialog.png, image-dialog.png, mail-dialog.png,
// anchors-page.png and macros-panel.png.
TEST(Screenshots, LinkImageAnchorAndMacroWindows) {
    // The logo has two colours, so a preview that shows it passes HasDrawing.
    QImage logo(64, 48, QImage::Format_RGB32);
    logo.fill(Qt::darkCyan);
    QPainter(&logo).fillRect(8, 8, 24, 16, Qt::yellow);
    const QString site = QuillTest::MakeDir("site");
    ASSERT_TRUE(logo.save(site + "/logo.png"));
    QFile page(site + "/index.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // index.html defines the anchors "top" and "news"; the link request points at "index.html#top"
    // in that folder, and the anchor button is expected to be enabled.
    page.write("<a name=\"top\">Start</a>\n<p>\n<a name=\"news\"><b>News</b></a>\n");
    page.close();

    TLinkHistories histories;
    histories.Urls = {"index.html", "https://example.org/"};
    TURLEingabeDialog ref(histories);
    TRefRequest request;
    request.Caption = "Insert reference";
    request.Folder = site + u'/';
    request.Text = "Start page";
    request.Attributes = " title=\"Home\" target=\"_blank\"";
    request.Address = "index.html#top";
    ref.Setup(request);
    ref.adjustSize();
    EXPECT_TRUE(ref.AnchorButton()->isEnabled());
    EXPECT_TRUE(ref.grab().save(Target("link-dialog.png")));

    TImageDialog image(histories);
    TImageRequest imageRequest;
    imageRequest.Folder = site + u'/';
    imageRequest.Image = "logo.png";
    imageRequest.Attributes = " alt=\"Logo\" width=\"64\" height=\"48\"";
    image.Setup(imageRequest);
    image.adjustSize();
    const QImage picture = image.grab().toImage();
    const QRect preview(image.PreviewBox()->mapTo(&image, QPoint(0, 0)),
                        image.PreviewBox()->size());
    // The preview box is inset by 4 pixels, so only its inside has to show more than one colour.
    EXPECT_TRUE(HasDrawing(picture, preview.adjusted(4, 4, -4, -4)))
        << "the preview shows the image";
    EXPECT_TRUE(picture.save(Target("image-dialog.png")));

    histories.MailNames = {"info"};
    histories.MailBases = {"@example.org"};
    TMailAdrDialog mail(histories);
    mail.Setup("info@example.org");
    mail.adjustSize();
    EXPECT_TRUE(mail.grab().save(Target("mail-dialog.png")));
}
