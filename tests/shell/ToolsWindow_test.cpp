// Links, images, anchors and text macros through the real main window, offscreen.
#include "MainWindowFixture.h"
#include "authoring/AuthoringActions.h"
#include "authoring/ImageDlg.h"
#include "authoring/ScriptedAuthoringPrompts.h"
#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "foundation/IniFileUtils.h"
#include "projects/AppPrompts.h"
#include "shell/Quillfrm.h"
#include "support/QtPrint.h"
#include "support/ScriptedProjectUi.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"
#include "tools/AnchorPage.h"
#include "tools/MacroPanel.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <memory>

namespace {

// Encodes a solid red image of the given size as PNG bytes, giving the image dialog real
// dimensions to measure.
QByteArray Png(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ToolsWindow : public TMainWindowTest {
protected:
    void SetUp() override { WriteWebSetup(); }
    void Start(const QStringList& files) { StartForm(files); }
    // Writes content under the web folder of the test home and returns the file's path.
    QString File(const QString& name, const QByteArray& content) {
        return QuillTest::WriteFile("web/" + name, content);
    }
    // The settings file the window reads at start and writes at its end.
    QString IniName() const { return QuillTest::Home() + "/.config/Brightfold/quill.ini"; }
    // Finds an open document by file name alone, ignoring its folder; returns the first match, or
    // nullptr if no document has that name.
    TMDIForm* Document(const QString& name) const {
        for (TMDIForm* d : Form->Documents())
            if (QFileInfo(d->TextName()).fileName() == name) return d;
        return nullptr;
    }
};

} // namespace

TEST_F(ToolsWindow, ImageIsInsertedWithTheSizeTheDialogMeasured) {
    const QString png = File("img/Logo.png", Png(40, 30));
    // An empty document, so the expected text below is exactly the inserted tag.
    Start({File("a.html", "")});
    TMDIForm* doc = Form->ActiveMDI();
    // The real dialog; only the file chooser is scripted.
    QuillTest::Prompt().ExpectFiles([png](TFileRequest& r) {
        EXPECT_EQ(r.Title, "Select image");
        return QStringList{png};
    });
    bool seen = false;
    // The zero timer fires inside the modal dialog's loop; if no image dialog is the active modal
    // widget, nothing happens and seen stays false, which fails the test.
    QTimer::singleShot(0, [&seen] {
        auto* dialog = qobject_cast<TImageDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        seen = true;
        // SelectImage goes through the scripted file chooser and fills the size fields from the
        // PNG, 40 by 30.
        dialog->SelectImage();
        EXPECT_EQ(dialog->WidthField()->text(), "40");
        EXPECT_EQ(dialog->HeightField()->text(), "30");
        EXPECT_EQ(dialog->ImageSize(), QSize(40, 30));
        // Accepting ends the modal loop, so the trigger below returns and the tag is inserted.
        dialog->accept();
    });
    Form->Authoring()->Action("ActionImage")->trigger();
    EXPECT_TRUE(seen);
    // The src is relative to the document: web/img/Logo.png seen from web/a.html gives
    // img/Logo.png.
    EXPECT_EQ(doc->Buffer().Text(),
              "<img src=\"img/Logo.png\" width=\"40\" height=\"30\" border=\"0\">");
    EXPECT_EQ(Form->LinkHistories().Images, QStringList{"img/Logo.png"});

    // The history survives the end of the program.
    doc->Buffer().SetModified(false);
    // The document is unmodified, so closing raises no save question and runs on to writing the
    // settings.
    Form->close();
    // The form is destroyed before the file is read, so everything it writes at its end is already
    // on disk.
    Form.reset();
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(IniName());
    EXPECT_EQ(ini.ReadString("ImageList", "History0", ""), "img/Logo.png");
}

TEST_F(ToolsWindow, LinkToAnAnchorPickedFromTheList) {
    Start({File("a.html", "<a name=\"top\">Start</a>\r\n<p>see</p>\r\n<A NAME=\"end\">End</a>")});
    auto* prompts = new TScriptedAuthoringPrompts;
    Form->SetAuthoringPrompts(prompts);
    TEditorBuffer& b = Form->ActiveMDI()->Buffer();
    // Each entry shows name, line and link text, and the description is the file name; Chosen = 1
    // picks "end".
    prompts->Expect(TPromptCall::pkList, [](TPromptCall& c) {
        EXPECT_EQ(c.Title, "Select local anchor");
        EXPECT_EQ(c.List.Description, "a.html");
        EXPECT_TRUE(c.List.ShowPrompt);
        EXPECT_EQ(c.Items, (QStringList{"top (1): Start", "end (3): End"}));
        c.List.Chosen = 1;
        return true;
    });
    b.SetSelection({4, 2}, {7, 2});
    Form->Authoring()->Action("ActionGoto")->trigger();
    EXPECT_EQ(b.LineText(2), "<p><a href=\"#end\">see</a></p>");

    // "Prompt" asks for a name instead; it goes into the anchor history.
    prompts->Expect(TPromptCall::pkList, [](TPromptCall& c) {
        // Setting Prompt instead of a choice makes the command ask for a name in the text prompt
        // that follows.
        c.List.Prompt = true;
        return true;
    });
    prompts->Expect(TPromptCall::pkText, [](TPromptCall& c) {
        EXPECT_EQ(c.Title, "Goto anchor");
        c.Text1 = "elsewhere";
        return true;
    });
    b.SetCaretXY({1, 1});
    Form->Authoring()->Action("ActionGoto")->trigger();
    EXPECT_TRUE(b.LineText(1).startsWith("<a href=\"#elsewhere\"></a><a name"));
    EXPECT_EQ(Form->LinkHistories().Anchors, QStringList{"elsewhere"});
    // All three scripted prompts were used.
    EXPECT_EQ(prompts->Pending(), 0);
}

TEST_F(ToolsWindow, MacroFromASelectionIsInsertedInAnotherDocument) {
    // a.html has LF line breaks, b.html CR LF.
    const QString a = File("a.html", "<ul>\n  <li>one</li>\n</ul>\n");
    const QString bFile = File("b.html", "start\r\nend\r\n");
    Start({a, bFile});
    auto* prompts = new TScriptedAuthoringPrompts;
    Form->SetAuthoringPrompts(prompts);
    TMDIForm* docA = Document("a.html");
    TMDIForm* docB = Document("b.html");
    ASSERT_TRUE(docA && docB);

    Form->BringDocumentToFront(docA);
    docA->Buffer().SetSelection({1, 1}, {1, 4});
    prompts->Expect(TPromptCall::pkText, [](TPromptCall& c) {
        EXPECT_EQ(c.Title, "New text macro");
        EXPECT_EQ(c.Label1, "Description:");
        c.Text1 = "List";
        return true;
    });
    Form->Action("ActionMacroNew")->trigger();
    TMacroPanel* panel = Form->MacroPanel();
    ASSERT_EQ(panel->MacroItems().size(), 1);
    // The macro text is stored with CR LF breaks, although a.html uses LF.
    EXPECT_EQ(panel->MacroItems()[0].Text, "<ul>\r\n  <li>one</li>\r\n</ul>\r\n");
    EXPECT_EQ(panel->ListBox()->currentItem()->text(), "List");
    // The preview shows the same text with plain LF breaks.
    EXPECT_EQ(panel->Preview()->toPlainText(), "<ul>\n  <li>one</li>\n</ul>\n");

    Form->BringDocumentToFront(docB);
    docB->Buffer().SetCaretXY({1, 2});
    Form->Action("ActionMacroInsert")->trigger();
    EXPECT_EQ(docB->Buffer().Text(), "start\n<ul>\n  <li>one</li>\n</ul>\nend\n");
    EXPECT_EQ(docB->Buffer().CaretXY(), (TBufferCoord{1, 5}));
    // Saved, the document keeps its own line breaks throughout.
    Form->Action("ActionSave")->trigger();
    EXPECT_EQ(QuillTest::ReadFile(bFile), "start\r\n<ul>\r\n  <li>one</li>\r\n</ul>\r\nend\r\n");

    // The macro file is written at the end and read at the next start.
    Form->close();
    Form.reset();
    EXPECT_EQ(QuillTest::ReadFile(QuillTest::Home() + "/.config/Brightfold/quill.mac"),
              "\xEF\xBB\xBF#List\r\n<ul>\r\n  <li>one</li>\r\n</ul>\r\n\r\n");
    // A new start with only b.html reads the macro file back.
    Start({bFile});
    ASSERT_EQ(Form->MacroPanel()->MacroItems().size(), 1);
    EXPECT_EQ(Form->MacroPanel()->MacroItems()[0].Name, "List");
}

TEST_F(ToolsWindow, MacroPanelTakesTheTopPanelUnlessTheSearchPageHasIt) {
    Start({File("a.html", "x")});
    QAction* show = Form->Action("ActionShowMacros");
    ASSERT_TRUE(show);
    EXPECT_EQ(show->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F10));
    EXPECT_EQ(Form->Action("ActionMacroNew")->shortcut(),
              QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M));
    EXPECT_EQ(Form->Action("ActionMacroInsert")->shortcut(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
    // The top panel is hidden until the macros are shown.
    auto* top = Form->findChild<QStackedWidget*>("pcTop");
    ASSERT_TRUE(top);
    EXPECT_FALSE(top->isVisible());
    show->trigger();
    EXPECT_TRUE(Form->MacrosShown());
    EXPECT_TRUE(top->isVisible());
    EXPECT_EQ(top->currentWidget(), Form->MacroPanel());

    // The search page shows its results there and locks the macros button.
    auto* left = Form->findChild<QTabWidget*>("pcLeft");
    ASSERT_TRUE(left);
    // The search page takes over the top panel and disables the macro action.
    left->setCurrentWidget(Form->SearchPage());
    EXPECT_NE(top->currentWidget(), Form->MacroPanel());
    EXPECT_FALSE(show->isEnabled());
    // Leaving the search page gives the panel back to the macros, as they were shown before.
    left->setCurrentWidget(Form->AnchorPage());
    EXPECT_TRUE(show->isEnabled());
    EXPECT_EQ(top->currentWidget(), Form->MacroPanel());
    EXPECT_TRUE(top->isVisible());
    // With the macros hidden, a later round through the search page leaves the panel hidden.
    show->trigger();
    EXPECT_FALSE(top->isVisible());
    left->setCurrentWidget(Form->SearchPage());
    left->setCurrentWidget(Form->AnchorPage());
    EXPECT_FALSE(top->isVisible());
}

TEST_F(ToolsWindow, AnchorPageJumpsToTheAnchorItListed) {
    const QString a = File("a.html", "<p>\r\n  <a name=\"here\">Here</a>\r\n");
    // A second file in a subfolder; it is never opened, so only the project-wide scan finds it.
    File("sub/b.htm", "<a name=\"b\">B</a>");
    Start({a});
    TAnchorPage* page = Form->AnchorPage();
    ASSERT_TRUE(page);
    page->SetScope(Anchors::asProject);
    page->StartScan();
    // The scan runs in the background; QTRY_VERIFY keeps processing events until it has ended.
    QTRY_VERIFY(!page->Running());
    EXPECT_EQ(page->StatusText(), "2 anchor(s) found in 2 file(s)!");
    ASSERT_EQ(page->Tree()->topLevelItemCount(), 2);
    // Files are listed by their path inside the project, and sub/b.htm comes first.
    EXPECT_EQ(page->Tree()->topLevelItem(0)->text(0), "sub/b.htm");
    QTreeWidgetItem* here = page->Tree()->topLevelItem(1)->child(0);
    EXPECT_EQ(here->text(0), "|here| (2): Here");
    page->Tree()->setCurrentItem(here);
    // Opening an anchor entry selects the anchor's name in its document.
    page->OpenSelected();
    TEditorBuffer& b = Form->ActiveMDI()->Buffer();
    EXPECT_EQ(b.SelText(), "here");

    // A file entry opens that file with the caret at its start.
    page->Tree()->setCurrentItem(page->Tree()->topLevelItem(0));
    page->OpenSelected();
    EXPECT_EQ(QFileInfo(Form->ActiveMDI()->TextName()).fileName(), "b.htm");
    EXPECT_EQ(Form->ActiveMDI()->Buffer().CaretXY(), (TBufferCoord{1, 1}));
}
