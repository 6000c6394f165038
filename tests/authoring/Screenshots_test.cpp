// Pictures of the "Fonts" tool page and of the preference dialog for HTML
// documents, drawn offscreen. With QUILL_SCREENSHOT_DIR set they are saved
// there as fonts-page.png and html-options.png (the pictures in docs/).
#include "authoring/AuthoringActions.h"
#include "authoring/HtmlOptDlg.h"
#include "document/Lexers.h"

#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

QString Target(const char* name) {
    const QString dir = qEnvironmentVariable("QUILL_SCREENSHOT_DIR");
    return dir.isEmpty() ? QuillTest::Home() + u'/' + QLatin1String(name)
                         : QDir(dir).filePath(QLatin1String(name));
}

// Two pictures differ where icons are drawn: an empty icon would leave the
// button area a single colour.
bool HasDrawing(const QImage& image, QRect area) {
    const QRgb first = image.pixel(area.topLeft());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != first) return true;
    return false;
}

TEST(Screenshots, FontsPage) {
    TAuthoringActions actions(nullptr, [] { return nullptr; });
    TToolPages* pages = actions.CreateToolPages(nullptr);
    pages->setCurrentIndex(pages->indexOf(pages->Page(QStringLiteral("Fonts"))));
    pages->resize(760, 70);
    pages->show();
    QApplication::processEvents();
    QStringList tabs;
    for (int i = 0; i < pages->count(); ++i)
        tabs << pages->tabText(i);
    EXPECT_EQ(tabs, (QStringList{QStringLiteral("Global"), QStringLiteral("Fonts"),
                                 QStringLiteral("Lists"), QStringLiteral("Attributes"),
                                 QStringLiteral("Other")}));

    QToolBar* fonts = pages->Page(QStringLiteral("Fonts"));
    // The "Headers" drop-down first, then the sixteen actions of the page.
    ASSERT_EQ(fonts->actions().size(), 17);
    auto* headers = qobject_cast<QToolButton*>(fonts->widgetForAction(fonts->actions().first()));
    ASSERT_NE(headers, nullptr);
    EXPECT_EQ(headers->toolTip(), QStringLiteral("Headers"));
    EXPECT_EQ(headers->menu()->actions().size(), 6);
    EXPECT_EQ(fonts->actions().at(6)->objectName(), QStringLiteral("ActionBold"));
    for (QAction* a : fonts->actions().mid(1)) {
        QWidget* button = fonts->widgetForAction(a);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
    }

    const QImage image = pages->grab().toImage();
    ASSERT_FALSE(image.isNull());
    QWidget* bold = fonts->widgetForAction(actions.Action(QStringLiteral("ActionBold")));
    const QRect boldArea(bold->mapTo(pages, QPoint(2, 2)), bold->size() - QSize(4, 4));
    EXPECT_TRUE(HasDrawing(image, boldArea));
    EXPECT_TRUE(image.save(Target("fonts-page.png")));
    delete pages;
}

TEST(Screenshots, HtmlOptions) {
    THtmlOptionsDialog dialog;
    const THighlighterScheme scheme = Lexers::DefaultScheme(hkHtml);
    TSynEditProperties props = DefaultEditProperties(ftHtml, RgbInt(255, 255, 255));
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
