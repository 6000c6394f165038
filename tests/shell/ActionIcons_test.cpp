// The pictures of the commands: the desktop's theme first, our own SVG when
// the theme lacks the name, and every tool bar button with a picture.
#include "projects/AppPrompts.h"
#include "shell/ActionIcons.h"
#include "shell/Quillfrm.h"

#include "support/ScriptedProjectUi.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Share of pixels that are not transparent: a picture that failed to load
// or render is empty.
double InkShare(const QIcon& icon, int size) {
    const QImage image = icon.pixmap(size, size).toImage();
    if (image.isNull()) return 0;
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) ++ink;
    return double(ink) / (image.width() * image.height());
}

const TActionIcon* Entry(const char* action) {
    for (const TActionIcon& e : ActionIcons::Table())
        if (qstrcmp(e.Action, action) == 0) return &e;
    return nullptr;
}

} // namespace

TEST(ActionIcons, EveryBundledPictureRendersAtToolBarAndMenuSizes) {
    // No theme: only our own pictures can answer.
    QIcon::setThemeSearchPaths({});
    QIcon::setThemeName(QString());
    QSet<QString> actions;
    for (const TActionIcon& e : ActionIcons::Table()) {
        SCOPED_TRACE(e.Action);
        EXPECT_FALSE(actions.contains(e.Action)) << "listed twice";
        actions.insert(e.Action);
        for (int size : {16, 24, 48})
            EXPECT_GT(InkShare(ActionIcons::Icon(e), size), 0.05) << size << " px";
    }
    EXPECT_GT(InkShare(ActionIcons::ProgramIcon(), 256), 0.5);
}

TEST(ActionIcons, TheDesktopThemeWinsWhereItHasTheName) {
    // A theme with a red "edit-cut" only.
    const QString root = QuillTest::MakeDir("icons");
    QuillTest::WriteFile("icons/test-theme/index.theme",
                         "[Icon Theme]\nName=Test\nDirectories=16x16/actions\n\n"
                         "[16x16/actions]\nSize=16\nContext=Actions\nType=Fixed\n");
    QDir().mkpath(root + "/test-theme/16x16/actions");
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(root + "/test-theme/16x16/actions/edit-cut.png"));
    QIcon::setThemeSearchPaths({root});
    QIcon::setThemeName("test-theme");

    const QImage cut = ActionIcons::Icon(*Entry("ActionCut")).pixmap(16, 16).toImage();
    ASSERT_FALSE(cut.isNull());
    EXPECT_EQ(QColor(cut.pixel(8, 8)), QColor(Qt::red));
    // Where the theme has nothing, our picture is used.
    const QIcon copy = ActionIcons::Icon(*Entry("ActionCopy"));
    EXPECT_GT(InkShare(copy, 16), 0.05);
    EXPECT_NE(QColor(copy.pixmap(16, 16).toImage().pixel(8, 8)), QColor(Qt::red));
}

namespace {

class MainWindowIcons : public TQuillTest {
protected:
    void SetUp() override {
        const QString web = QuillTest::MakeDir("web");
        QuillTest::WriteFile("Quill-Projects/web.prj",
                             QString("[Project]\nName=Web\nPath=%1/\n").arg(web).toUtf8());
        QuillTest::WriteFile(".config/Brightfold/quill.ini",
                             QString("[Config]\nStdPath=%1/\nAutoSave=0\n[Projects]\nCount=1\n"
                                     "Active=0\nName00=%1/Quill-Projects/web.prj\n")
                                 .arg(QuillTest::Home())
                                 .toUtf8());
        QIcon::setThemeSearchPaths({});
        QIcon::setThemeName(QString());
    }
    void TearDown() override { TQuillTest::TearDown(); }
    TScriptedProjectUi ProjectUi;
    TAppPromptContext Prompts{&QuillTest::Prompt(), &ProjectUi};
};

} // namespace

TEST_F(MainWindowIcons, EveryToolBarButtonShowsAPicture) {
    THauptForm form(TCommandLine::Parse({"/ini:quill", QuillTest::WriteFile("web/a.html", "x")}),
                    Prompts);
    ASSERT_TRUE(form.Init());
    // The table names only actions the window has.
    for (const TActionIcon& e : ActionIcons::Table())
        EXPECT_NE(form.Action(e.Action), nullptr) << e.Action;

    int buttons = 0;
    for (QToolBar* bar : form.findChildren<QToolBar*>()) {
        for (QAction* a : bar->actions()) {
            if (a->isSeparator()) continue;
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
            if (!button) continue;
            ++buttons;
            SCOPED_TRACE(bar->objectName().toStdString() + ": " + a->text().toStdString());
            EXPECT_GT(InkShare(button->icon(), 16), 0.05);
            EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        }
    }
    // The named tool bars hold the file, editing and tool commands.
    EXPECT_GE(buttons, 16);
    form.close();
}
