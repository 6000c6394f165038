// The preview through the real main window, offscreen.
#include "document/EditorBuffer.h"
#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "preview/ChromiumView.h"
#include "preview/WebView.h"
#include "shell/Quillfrm.h"

#include "MainWindowFixture.h"
#include "support/ScriptedProjectUi.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>
#include <memory>

namespace {

class PreviewFlow : public TMainWindowTest {
protected:
    void SetUp() override {
        Web = QuillTest::MakeDir("web");
        const QString projects = QuillTest::MakeDir("Quill-Projects");
        // Project 0 points at the web folder. Its Path ends in a slash, as StdPath does in the
        // configuration.
        QuillTest::WriteFile(
            "Quill-Projects/web.prj",
            QString("[Project]\nName=Web\nPath=%1/\nEncoding=0\nUseBom=0\n").arg(Web).toUtf8());
        // A second project exists so SwitchProject has somewhere to go. Its folder is created
        // below, so the switch finds it on disk.
        QuillTest::WriteFile(
            "Quill-Projects/other.prj",
            QString("[Project]\nName=Other\nPath=%1/other/\n").arg(QuillTest::Home()).toUtf8());
        QuillTest::MakeDir("other");
    }
    // Writes the configuration for each test because it carries the browser choice: the three
    // arguments fill %1 with the home folder, %2 with the project folder and %3 with the
    // EdgeBrowser flag. Active=0 makes web.prj the starting project. LiveDelay=0 is the starting
    // live pause; the Chromium test raises it to 50 before it expects the page to follow typing.
    void Start(const QStringList& files, bool edge) {
        QuillTest::WriteFile(
            ".config/Brightfold/quill.ini",
            QString("[Config]\nStdPath=%1/\nAutoSave=0\nEdgeBrowser=%3\n[Projects]\nCount=2\n"
                    "Active=0\nName00=%2/web.prj\nName01=%2/other.prj\n[Preview]\nLiveDelay=0\n")
                .arg(QuillTest::Home(), QuillTest::Home() + "/Quill-Projects", edge ? "1" : "0")
                .toUtf8());
        StartForm(files);
        // StartForm may stop on an ASSERT, which only returns from StartForm itself. Checking here
        // keeps the test from going on with a window that was never built.
        if (HasFatalFailure()) return;
        // The window is activated so later checks of which window is active start from the main
        // window.
        Form->activateWindow();
    }
    // Writes under web/, the active project's folder, and returns the full path of the new file.
    QString File(const QString& name, const QByteArray& content) {
        return QuillTest::WriteFile("web/" + name, content);
    }
    // The preview file is "~" plus the executable's base name plus ".html" in the given folder.
    // For example, an executable quill_tests and the folder /h/web give /h/web/~quill_tests.html.
    QString PreviewFile(const QString& folder) const {
        return folder + "/~" + QFileInfo(QApplication::applicationFilePath()).baseName() + ".html";
    }
};

TEST_F(PreviewFlow, ClassicPreviewShowsTheCurrentTextAndOnlyForHtml) {
    const QString page = File("a.html", "<html><body><p>saved</p></body></html>");
    const QString css = File("b.css", "p {}\n");
    // The style sheet is opened first and the page second. The test relies on the page being
    // active after the start and on the style sheet being the next window.
    Start({css, page}, false);
    TfrmWebView* view = Form->PreviewWindow();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->EdgeMode());
    Form->ActiveMDI()->Buffer().SetText("<html><body><p>unsaved edit</p></body></html>");
    Form->Action("ActionPreview")->trigger();
    ASSERT_TRUE(view->isVisible());
    EXPECT_TRUE(view->ClassicView()->toPlainText().contains("unsaved edit"));
    EXPECT_EQ(view->Home(), PreviewFile(Web));
    EXPECT_EQ(QuillTest::ReadFile(page), "<html><body><p>saved</p></body></html>");

    // Coming back after editing shows the edit without F12.
    Form->ActiveMDI()->Buffer().SetText("<p>second edit</p>");
    // RefreshFromCaller stands for coming back to the preview window, with no preview command
    // triggered.
    view->RefreshFromCaller();
    EXPECT_TRUE(view->ClassicView()->toPlainText().contains("second edit"));

    // A style sheet has no preview.
    Form->Action("ActionNextWin")->trigger();
    ASSERT_EQ(Form->ActiveMDI()->FileType(), ftCss);
    EXPECT_FALSE(Form->Action("ActionPreview")->isEnabled());
    EXPECT_FALSE(Form->Action("ActionExtPreview")->isEnabled());

    // Switching projects closes the preview.
    for (TMDIForm* d : Form->Documents())
        d->Buffer().SetModified(false);
    // Switches to whichever project is not active, so the check does not depend on which index the
    // start chose.
    ASSERT_TRUE(Form->SwitchProject(Form->ProjectIndex == 0 ? 1 : 0));
    EXPECT_FALSE(view->isVisible());
}

TEST_F(PreviewFlow, NewDocumentIsPreviewedFromTheProjectRootAndTemplatesAreExpanded) {
    Start({}, false);
    TfrmWebView* view = Form->PreviewWindow();
    Form->ActiveMDI()->Buffer().SetText("<p>new page</p>");
    // Makes sure the document really has no file, so the path checked next comes from the project
    // root.
    ASSERT_FALSE(Form->ActiveMDI()->HasFile());
    Form->Action("ActionPreview")->trigger();
    EXPECT_EQ(view->Home(), PreviewFile(Web));
    EXPECT_TRUE(view->ClassicView()->toPlainText().contains("new page"));

    // A .htt template: the #var header sets who, and the preview must show [%who] expanded to
    // World.
    const QString htt = File("t.htt", "<!-- #var\nwho = World\n-->\n<p>Hello [%who]</p>\n");
    ASSERT_TRUE(Form->OpenDocument(htt));
    Form->Action("ActionPreview")->trigger();
    EXPECT_TRUE(view->ClassicView()->toPlainText().contains("Hello World"))
        << view->ClassicView()->toPlainText().toStdString();
    // The expansion must leave no "~<executable>.htmp" file behind in the project folder.
    EXPECT_FALSE(QFileInfo::exists(
        Web + "/~" + QFileInfo(QApplication::applicationFilePath()).baseName() + ".htmp"));

    // The expected message is queued before the action. Pending() being 0 afterwards shows that
    // the template without a #var header really produced it.
    QuillTest::Prompt().ExpectMessage("Error in HTT template", mbOk);
    Form->ActiveMDI()->Buffer().SetText("<p>no header</p>");
    Form->Action("ActionPreview")->trigger();
    EXPECT_EQ(QuillTest::Prompt().Pending(), 0);
}

#ifdef QUILL_HAVE_WEBENGINE
TEST_F(PreviewFlow, ChromiumPreviewFollowsEditsAndF12Toggles) {
    const QString page = File("a.html", "<html><head><title>First</title></head></html>");
    Start({page}, true);
    TfrmWebView* view = Form->PreviewWindow();
    ASSERT_TRUE(view->EdgeMode());
    Form->Action("ActionPreview")->trigger();
    ASSERT_TRUE(view->isVisible());
    ASSERT_NE(view->EdgeView(), nullptr);
    // The page loads asynchronously, so the test polls the title for up to 20 s and prints the
    // last title if it fails.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->EdgeView()->Title() == "First"; }, 20000))
        << view->EdgeView()->Title().toStdString();

    // Editing and coming back to the preview shows the edit.
    Form->ActiveMDI()->Buffer().SetText("<html><head><title>Second</title></head></html>");
    view->RefreshFromCaller();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->EdgeView()->Title() == "Second"; }, 20000))
        << view->EdgeView()->Title().toStdString();

    // With a live pause the page follows typing by itself.
    view->SetLiveDelay(50);
    Form->ActiveMDI()->Buffer().SetText("<html><head><title>Typed</title></head></html>");
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->EdgeView()->Title() == "Typed"; }, 20000))
        << view->EdgeView()->Title().toStdString();

    // F12 in the active preview returns to the editor.
    view->activateWindow();
    // Offscreen platforms may not activate windows. The test waits at most 2 s and reports a
    // failure rather than blocking.
    if (QTest::qWaitFor([&] { return view->isActiveWindow(); }, 2000)) {
        // Triggering the preview action while the preview is active moves activation back to the
        // main window. The preview itself stays visible.
        Form->Action("ActionPreview")->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return Form->isActiveWindow(); }, 2000));
        EXPECT_TRUE(view->isVisible());
    } else {
        ADD_FAILURE() << "the offscreen platform did not activate the preview";
    }
}
#endif

} // namespace
