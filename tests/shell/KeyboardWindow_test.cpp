// The keyboard layout in the real main window: the command table over every
// window's actions, the layout file at start and exit, the layout dialog and
// the reset, offscreen.
#include "authoring/AuthoringActions.h"
#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "keyboard/HtmlEdKeyDlg.h"
#include "keyboard/KeyFile.h"
#include "projects/AppPrompts.h"
#include "shell/Quillfrm.h"

#include "MainWindowFixture.h"
#include "support/Keys.h"
#include "support/ScriptedProjectUi.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <iostream>
#include <memory>

using namespace KeyCodes;

namespace {

class KeyboardWindow : public TMainWindowTest {
protected:
    void SetUp() override {
        WriteWebSetup();
        Page = QuillTest::WriteFile("web/a.html", "");
    }
    // `beforeInit` runs between the window's creation and its start-up.
    void Start(const std::function<void(THauptForm&)>& beforeInit = {}) {
        StartActive({Page}, beforeInit);
    }
    QString KeyFileName() const { return QuillTest::Home() + "/.config/Brightfold/quill.key"; }
    void PressKey(Qt::Key key, Qt::KeyboardModifiers mods) {
        QWidget* w = Form->ActiveMDI()->TextBuffer();
        w->setFocus();
        QuillTest::PressKey(w, key, mods);
    }
    // Every action anywhere in the window and its documents that carries a tag above 1001.
    QList<QAction*> TaggedActions() const {
        QList<QAction*> all = Form->actions() + Form->findChildren<QAction*>();
        QList<QAction*> tagged;
        for (QAction* a : all)
            if (a->data().toInt() > 1001 && a->objectName().startsWith("Action") &&
                !tagged.contains(a))
                tagged << a;
        return tagged;
    }
    QKeySequence ShortcutOf(const char* name) const {
        return Form->Authoring()->Action(QLatin1String(name))->shortcut();
    }

    QString Page;
};

} // namespace

TEST_F(KeyboardWindow, EveryTaggedActionOfEveryWindowIsInTheTable) {
    // An action that joins a window after the table was written, as a new
    // feature's would.
    Start([](THauptForm& form) {
        auto* late = new QAction("Late", &form);
        late->setObjectName("ActionLateFeature");
        late->setData(2099);
        late->setStatusTip("A late feature");
        late->setProperty("category", QStringLiteral("Actions"));
        late->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_J));
        form.addAction(late);
    });
    const TQuillCommands& commands = Form->Commands();
    const QList<QAction*> tagged = TaggedActions();
    EXPECT_GE(tagged.size(), 240);
    for (QAction* a : tagged) {
        const auto tag = static_cast<uint16_t>(a->data().toInt());
        EXPECT_TRUE(commands.IsCommand(tag)) << a->objectName().toStdString();
        EXPECT_NE(KeyLayout::Find(Form->ActKeyStrokes, tag), nullptr)
            << a->objectName().toStdString();
    }
    std::cout << "[          ] " << tagged.size() << " tagged actions, " << commands.Count()
              << " commands in " << commands.Categories().size() << " categories\n";
    EXPECT_EQ(commands.Categories().front().FCategory, "Editor");
    EXPECT_EQ(commands.Categories().front().FCount(), 74);
    EXPECT_FALSE(commands.IsCommand(1001)); // "New Html document" stays unbound
    EXPECT_EQ(commands.CommandName(2099), "A late feature");
    // Commands without a hint are in the table without a name, which keeps
    // them out of the dialog's list.
    for (const uint16_t tag : {3007, 4201, 4205}) {
        EXPECT_TRUE(commands.IsCommand(tag)) << tag;
        EXPECT_EQ(commands.CommandName(tag), "") << tag;
    }
    EXPECT_EQ(commands.CategoryName(3001), "Project");
    EXPECT_EQ(commands.CategoryName(4712), "Fonts");
    // The late action has its own key, and the layout gives it to it.
    EXPECT_EQ(KeyLayout::Find(Form->ActKeyStrokes, 2099)->Key, 'J');
    // Later actions took these keys from earlier strokes.
    EXPECT_EQ(KeyLayout::FindKey(Form->ActKeyStrokes, VK_F1, 0)->Command, 2001);
    EXPECT_EQ(KeyLayout::FindKey(Form->ActKeyStrokes, 'N', ssCtrl)->Command, 4951);
    EXPECT_EQ(KeyLayout::FindKey(Form->ActKeyStrokes, 'L', ssCtrl)->Command, 4503);
    EXPECT_EQ(KeyLayout::Find(Form->ActKeyStrokes, 4403)->Key, 0);
}

TEST_F(KeyboardWindow, AChangedKeyWorksAndIsKeptAcrossARestart) {
    Start();
    bool seen = false;
    QTimer::singleShot(0, [&seen] {
        auto* dialog = qobject_cast<TKeyboardDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        seen = true;
        dialog->SelectCategory(dialog->CategoryBox()->findText("Fonts"));
        dialog->SelectRow(dialog->RowOf(4712));
        dialog->SetCapture('K', ssCtrl | ssAlt);
        dialog->ChangeCode();
        dialog->accept();
    });
    Form->Action("ActionEditLayout")->trigger();
    ASSERT_TRUE(seen);
    // The offscreen platform does not give the activation back by itself.
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    EXPECT_EQ(ShortcutOf("ActionBold"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K));
    PressKey(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(Form->ActiveMDI()->Buffer().Text(), "<b></b>");
    PressKey(Qt::Key_B, Qt::ControlModifier); // Bold's old key does nothing now
    EXPECT_EQ(Form->ActiveMDI()->Buffer().Text(), "<b></b>");
    const TKeyStrokes layout = Form->ActKeyStrokes;
    CloseForm();

    EXPECT_EQ(QFile(KeyFileName()).size(), 4 + 10 * qint64(layout.size()));
    Start();
    EXPECT_EQ(Form->ActKeyStrokes, layout);
    EXPECT_EQ(ShortcutOf("ActionBold"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K));
    // A document opened now has the layout too.
    ASSERT_TRUE(Form->OpenDocument(QuillTest::WriteFile("web/b.html", "")));
    PressKey(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(Form->ActiveMDI()->Buffer().Text(), "<b></b>");
}

TEST_F(KeyboardWindow, AWrongFileIsRefusedAtStartAndReplacedAtTheEnd) {
    const struct {
        const char* Case;
        QByteArray Data;
    } cases[] = {
        {"short", QByteArray("\x02\x00", 2)},
        {"long", QByteArray("\x00\x00\x00\x00\x01", 5)},
        {"count 0x7FFFFFFF",
         QByteArray("\xFF\xFF\xFF\x7F\x42\x00\x04\x00\x00\x00\x00\x00\x9C\x12", 14)},
        {"negative count", QByteArray("\xFF\xFF\xFF\xFF", 4)},
    };
    for (const auto& c : cases) {
        QuillTest::WriteFile(".config/Brightfold/quill.key", c.Data);
        QuillTest::Prompt().ExpectMessage("is not a valid keyboard layout file", mbOk);
        Start();
        EXPECT_EQ(Form->ActKeyStrokes, KeyLayout::Default(Form->FormActionKeys())) << c.Case;
        EXPECT_EQ(ShortcutOf("ActionBold"), QKeySequence(Qt::CTRL | Qt::Key_B)) << c.Case;
        CloseForm();
        TKeyStrokes back;
        EXPECT_EQ(KeyFile::Read(KeyFileName(), back), KeyFile::TReadResult::Read) << c.Case;
        EXPECT_EQ(QuillTest::Prompt().Pending(), 0) << c.Case;
    }
}

TEST_F(KeyboardWindow, AnOlderFileGetsTheNewerCommands) {
    // Written before Bold existed, with Bold's key given to Italic.
    ASSERT_TRUE(
        KeyFile::Write(KeyFileName(), {{'B', ssCtrl, 0, 0, 4713}, {'A', ssCtrl, 0, 0, 199}}));
    Start();
    const TKeyStrokes& layout = Form->ActKeyStrokes;
    EXPECT_EQ(KeyLayout::Find(layout, 4713)->Key, 'B');
    EXPECT_EQ(KeyLayout::Find(layout, 4712)->Key, 0);   // its key is taken
    EXPECT_EQ(KeyLayout::Find(layout, 4714)->Key, 'U'); // its own key
    EXPECT_EQ(KeyLayout::Find(layout, 1)->Key, 0);      // editor commands without key
    EXPECT_EQ(ShortcutOf("ActionItalic"), QKeySequence(Qt::CTRL | Qt::Key_B));
    EXPECT_TRUE(ShortcutOf("ActionBold").isEmpty());
    for (QAction* a : TaggedActions())
        EXPECT_NE(KeyLayout::Find(layout, uint16_t(a->data().toInt())), nullptr);
}

TEST_F(KeyboardWindow, DefaultLayoutAsksFirst) {
    Start();
    const TKeyStrokes defaults = Form->ActKeyStrokes;
    TKeyStrokes changed = defaults;
    const auto bold = size_t(KeyLayout::Find(changed, 4712) - changed.data());
    changed[bold].Key = 'K';
    Form->ActKeyStrokes = changed;
    Form->ApplyKeyLayout();
    QuillTest::Prompt().ExpectMessage("Reset keyboard layout to default?", mbNo);
    Form->Action("ActionDefaultLayout")->trigger();
    EXPECT_EQ(Form->ActKeyStrokes, changed);
    EXPECT_EQ(ShortcutOf("ActionBold"), QKeySequence(Qt::CTRL | Qt::Key_K));
    QuillTest::Prompt().ExpectMessage("Reset keyboard layout to default?", mbYes);
    Form->Action("ActionDefaultLayout")->trigger();
    EXPECT_EQ(Form->ActKeyStrokes, defaults);
    EXPECT_EQ(ShortcutOf("ActionBold"), QKeySequence(Qt::CTRL | Qt::Key_B));
}

TEST_F(KeyboardWindow, TheEditorsOwnF6AndF7OnlyWhereTheLayoutLeavesThemFree) {
    Start();
    TMDIForm* first = Form->ActiveMDI();
    ASSERT_TRUE(Form->OpenDocument(QuillTest::WriteFile("web/b.html", "")));
    TMDIForm* second = Form->ActiveMDI();
    ASSERT_NE(first, second);
    // Free F6 and F7 of whatever has them.
    for (TKeyStroke& s : Form->ActKeyStrokes)
        if (s.Shift == 0 && (s.Key == 0x75 || s.Key == 0x76)) s.Key = 0;
    Form->ApplyKeyLayout();
    PressKey(Qt::Key_F6, Qt::NoModifier);
    EXPECT_EQ(Form->ActiveMDI(), first);
    PressKey(Qt::Key_F7, Qt::NoModifier);
    EXPECT_EQ(Form->ActiveMDI(), second);
    // Bound to a command, F6 runs the command and the documents stay.
    KeyLayout::AssignKey(
        Form->ActKeyStrokes,
        size_t(KeyLayout::Find(Form->ActKeyStrokes, 4712) - Form->ActKeyStrokes.data()), 0x75, 0,
        [](const TKeyStroke&) { return true; });
    Form->ApplyKeyLayout();
    PressKey(Qt::Key_F6, Qt::NoModifier);
    EXPECT_EQ(Form->ActiveMDI(), second);
    EXPECT_EQ(second->Buffer().Text(), "<b></b>");
}

TEST_F(KeyboardWindow, AFailedLayoutWriteAtTheEndIsReportedAndTheMacrosAreStillWritten) {
    // A folder where the layout file belongs: refused at start, not writable at the end.
    QuillTest::MakeDir(".config/Brightfold/quill.key");
    QuillTest::Prompt().ExpectMessage("is not a valid keyboard layout file", mbOk);
    Start();
    QuillTest::Prompt().ExpectMessage([this](const TMessageRequest& r) {
        EXPECT_TRUE(r.Text.contains("Error writing to \"" + KeyFileName() + "\""))
            << r.Text.toStdString();
        return mbOk;
    });
    CloseForm();
    EXPECT_EQ(QuillTest::Prompt().Pending(), 0);
    EXPECT_TRUE(QFileInfo::exists(QuillTest::Home() + "/.config/Brightfold/quill.mac"));
}
