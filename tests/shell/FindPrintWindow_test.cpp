// Find, bookmarks, printing and the file browser in the real main window:
// their menus and keys, the context menus, the printer at start and the
// settings written at the end.
#include "document/EditCommands.h"
#include "document/FindReplDlg.h"
#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "foundation/IniFileUtils.h"
#include "print/PrintCommands.h"
#include "projects/AppPrompts.h"
#include "shell/FileBrowser.h"
#include "shell/FileTabs.h"
#include "shell/Quillfrm.h"

#include "MainWindowFixture.h"
#include "support/Keys.h"
#include "support/QtPrint.h"
#include "support/ScriptedProjectUi.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <deque>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Answers the go-to-line question from the queue Lines; when the queue is empty it returns false,
// as a cancelled dialog would, and leaves `line` unchanged.
class TLinePrompts final : public TEditPrompts {
public:
    // Values are used front to back, one for each AskLineNumber call, so a test fills the queue
    // before pressing Ctrl+G.
    std::deque<int> Lines;
    // The first argument is ignored; only the queued number decides the answer.
    bool AskLineNumber(int, int& line) override {
        if (Lines.empty()) return false;
        line = Lines.front();
        Lines.pop_front();
        return true;
    }
};

class FindPrintWindow : public TMainWindowTest {
protected:
    void SetUp() override {
        // Stores the printer "Gone", the last search text "alpha" and the find history alpha,
        // beta; KeysReachTheCommands and PrinterAndSearchSettingsAtStartAndEnd check these values.
        WriteWebSetup({}, "Printer=Gone\nFindText=alpha\n", "[Find]\nText0=alpha\nText1=beta\n");
    }
    void Start(const QStringList& files) { StartActive(files); }
    // Runs `open` (which shows a menu) and picks the entry `caption` of it
    // (or of a submenu, as "sub/entry"); returns the captions it offered.
    QStringList PickFromMenu(const std::function<void()>& open, const QString& caption) {
        // The timer callback fills this list by reference, and it can only read a menu while
        // open() is still showing one, because only then is there an active popup.
        QStringList offered;
        // A zero-delay timer is queued before open(), so it runs from the event loop once the menu
        // is on screen.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            // Only the captions of the top-level menu are collected, even when the entry picked is
            // in a submenu.
            for (QAction* a : menu->actions())
                offered << a->text();
            // "&Goto/Bookmark &0" gives the steps "&Goto" and "Bookmark &0"; each step must equal
            // a caption exactly, '&' included.
            const QStringList path = caption.split(u'/');
            QMenu* current = menu;
            for (int i = 0; i < path.size(); ++i) {
                QAction* found = nullptr;
                for (QAction* a : current->actions())
                    if (a->text() == path[i]) found = a;
                if (!found) break;
                if (i + 1 < path.size()) {
                    current = found->menu();
                    if (!current) break;
                } else {
                    // The popup is closed before the action is triggered, so the command runs with
                    // no menu open.
                    menu->close();
                    found->trigger();
                    return;
                }
            }
            // Reached when a step or its submenu is missing: nothing is triggered, but the offered
            // captions are still returned.
            menu->close();
        });
        open();
        return offered;
    }
    // A key as the X server delivers it to the editor.
    void PressKey(Qt::Key key, Qt::KeyboardModifiers mods) {
        // The editor widget of the active document gets focus first, so the key is handled in that
        // widget's context.
        QWidget* w = Form->ActiveMDI()->TextBuffer();
        w->setFocus();
        QuillTest::PressKey(w, key, mods);
    }
};

} // namespace

TEST_F(FindPrintWindow, MenusInTheirPlaces) {
    Start({QuillTest::WriteFile("web/a.html", "x")});
    QStringList titles;
    for (QAction* a : Form->menuBar()->actions())
        titles << a->text();
    // EXPECT_EQ on the lists checks the order of the menus as well as their names.
    EXPECT_EQ(titles, QStringList({"&File", "&Project", "&Edit", "&Insert", "&Bookmarks",
                                   "P&references", "&Window", "&Info"}));
    auto captions = [](QMenu* m) {
        QStringList out;
        for (QAction* a : m->actions())
            out << a->text();
        return out;
    };
    const QStringList file = captions(Form->findChild<QMenu*>("itmFile"));
    EXPECT_TRUE(file.contains("&Print .."));
    const QStringList edit = captions(Form->findChild<QMenu*>("itmEdit"));
    for (const char* c :
         {"&Find ..", "Re&place ..", "Find &next", "Find &previous", "Go to line ..",
          "&Search bracket", "Colu&mn mode", "&Uppercase", "&Lowercase"})
        EXPECT_TRUE(edit.contains(c)) << c;
    // The empty caption is the separator between "&Delete all" and the submenus.
    EXPECT_EQ(captions(Form->findChild<QMenu*>("itmBookmarks")),
              QStringList({"Set &bookmark", "&Delete all", "", "&Goto", "&Set"}));
    EXPECT_EQ(captions(Form->findChild<QMenu*>("itmPrinter")),
              QStringList({"&Selection ..", "&Page settings .."}));
}

TEST_F(FindPrintWindow, KeysReachTheCommands) {
    Start({QuillTest::WriteFile("web/a.html", "one two\nthree two\nfour")});
    TMDIForm* doc = Form->ActiveMDI();
    TFindReplDialog* dialog = Form->Edit()->Dialog();
    EXPECT_EQ(dialog->GetFindText(), "alpha") << "the last search text of the configuration";
    EXPECT_EQ(dialog->FindHistory(), QStringList({"alpha", "beta"}));
    auto* lines = new TLinePrompts;
    Form->SetEditPrompts(lines);

    doc->Buffer().SetCaretXY({6, 1});
    PressKey(Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->ReplaceMode());
    EXPECT_EQ(dialog->GetFindText(), "two");
    dialog->hide();
    // In replace mode F3 asks before the next "two".
    QuillTest::Prompt().ExpectMessage("Replace this match of \"two\"", mbCancel);
    PressKey(Qt::Key_F3, Qt::NoModifier);

    PressKey(Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(dialog->ReplaceMode());
    dialog->hide();
    doc->Buffer().SetCaretXY({1, 1});
    PressKey(Qt::Key_F3, Qt::NoModifier);
    EXPECT_EQ(doc->Buffer().BlockBegin(), (TBufferCoord{5, 1}));
    PressKey(Qt::Key_F3, Qt::NoModifier);
    EXPECT_EQ(doc->Buffer().BlockBegin(), (TBufferCoord{7, 2}));
    PressKey(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(doc->Buffer().BlockBegin(), (TBufferCoord{5, 1}));

    lines->Lines = {3};
    PressKey(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(doc->Buffer().CaretXY(), (TBufferCoord{1, 3}));
    PressKey(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(doc->BookmarkPos(0), (TBufferCoord{1, 3}));
    doc->Buffer().SetCaretXY({1, 1});
    PressKey(Qt::Key_0, Qt::ControlModifier); // the editor's "To marker 0"
    EXPECT_EQ(doc->Buffer().CaretXY(), (TBufferCoord{1, 3}));
    // The selection {1,3} to {5,3} covers the four characters of "four", which Ctrl+Alt+U turns
    // into "FOUR".
    doc->Buffer().SetSelection({1, 3}, {5, 3});
    PressKey(Qt::Key_U, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(doc->Buffer().LineText(3), "FOUR");
}

TEST_F(FindPrintWindow, ContextMenusOfTheDocumentAndTheTab) {
    const QString sub = QuillTest::WriteFile("web/css/b.css", "a { }");
    // The second file opens last and becomes active, so the browser first shows the css folder.
    Start({QuillTest::WriteFile("web/a.html", "<p>Größe</p>"), sub});
    EXPECT_EQ(Form->FileBrowser()->Folder(), Web + "/css") << "the active document's folder";
    // QTRY_COMPARE retries until a timeout, so the selection may arrive some time after the folder
    // has changed.
    QTRY_COMPARE(Form->FileBrowser()->SelectedName(), QStringLiteral("b.css"));
    Form->ActivateTab(0);
    EXPECT_EQ(Form->FileBrowser()->Folder(), Web);
    QTRY_COMPARE(Form->FileBrowser()->SelectedName(), QStringLiteral("a.html"));

    TMDIForm* doc = Form->ActiveMDI();
    // In "<p>Größe</p>" the characters "<p>" take columns 1 to 3, so column 6 falls inside "Größe"
    // and "&Select word" selects all of it.
    doc->Buffer().SetCaretXY({6, 1});
    const QStringList offered =
        PickFromMenu([&] { emit doc->ContextMenuRequested(Form->mapToGlobal(QPoint(200, 200))); },
                     "&Select word");
    EXPECT_TRUE(offered.contains("&Select word"));
    EXPECT_TRUE(offered.contains("&Goto"));
    EXPECT_TRUE(offered.contains("Set &bookmark"));
    EXPECT_EQ(doc->Buffer().SelText(), QString::fromUtf8("Größe"));

    doc->Buffer().SetCaretXY({1, 1});
    // Bookmark 0 is set at {1,1}; the caret is then moved away so that the jump below can be seen.
    Form->Edit()->Action("ActionSetBookmark")->trigger();
    doc->Buffer().SetCaretXY({9, 1});
    PickFromMenu([&] { emit doc->ContextMenuRequested(Form->mapToGlobal(QPoint(200, 200))); },
                 "&Goto/Bookmark &0");
    EXPECT_EQ(doc->Buffer().CaretXY(), (TBufferCoord{1, 1}));

    // "Select file &path" of the second tab shows its folder.
    PickFromMenu([&] { emit Form->Tabs()->ContextMenuAt(1, Form->mapToGlobal(QPoint(10, 10))); },
                 "Select file &path");
    EXPECT_EQ(Form->FileBrowser()->Folder(), Web + "/css");
}

TEST_F(FindPrintWindow, PrinterAndSearchSettingsAtStartAndEnd) {
    Start({QuillTest::WriteFile("web/a.html", "x")});
    // The printing system is not asked at start (it loads libraries of some
    // MB); no printer on this machine: the stored one is forgotten when the
    // settings are saved, printing to a file stays possible.
    EXPECT_EQ(Form->Settings.PrinterName, "Gone");
    EXPECT_TRUE(Form->Printing()->Action("ActionPrint")->isEnabled());
    EXPECT_TRUE(Form->Printing()->Action("ActionPrintLayout")->isEnabled());
    Form->Edit()->Dialog()->SetFindText("gamma");
    Form->Edit()->Dialog()->SetReplaceText("delta");
    // A value of 0 is set so that the saved file shows the setting was written, not left at its
    // default.
    Form->Settings.Printer.HeadLine = 0;
    Form->close();
    const auto ini =
        TUnicodeIniFile::CreateForRead(QuillTest::Home() + "/.config/Brightfold/quill.ini");
    EXPECT_EQ(ini.ReadString("Config", "FindText", ""), "gamma");
    EXPECT_EQ(ini.ReadString("Config", "ReplaceText", ""), "delta");
    // The default "x" tells a missing key apart from an empty one; the key must be there with an
    // empty value.
    EXPECT_EQ(ini.ReadString("Config", "Printer", "x"), "");
    EXPECT_EQ(ini.ReadInteger("Printer", "HeadLine", -1), 0);
    // The history entry "beta" from SetUp must still be there after the new search text has been
    // saved.
    EXPECT_EQ(ini.ReadString("Find", "Text1", ""), "beta");
    EXPECT_TRUE(ini.ValueExists("FindReplaceDialog", "AutoClose"));
}
