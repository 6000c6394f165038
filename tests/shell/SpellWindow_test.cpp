// Spell checking in the real main window: the dictionaries of the stored
// selection at start, F6 and F5 through the keyboard layout, the spelling
// entries of the document's context menu, the default language menu and
// the dictionary selection with its restart question.
#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "foundation/IniFileUtils.h"
#include "projects/AppPrompts.h"
#include "shell/Quillfrm.h"
#include "spell/SpellCommands.h"

#include "MainWindowFixture.h"
#include "support/Keys.h"
#include "support/ScriptedProjectUi.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <memory>

namespace {

// Answers the dictionary question by leaving checked exactly the choices whose Id is in Keep and
// unchecking all others, then returns true as an accepted dialog.
class TChoosingSpellPrompts final : public TSpellPrompts {
public:
    // Ids to leave checked; an empty Keep unchecks every choice.
    std::vector<int> Keep;
    bool AskDictionaries(const QString&, std::vector<TDictChoice>& choices) override {
        for (TDictChoice& c : choices)
            c.Checked = std::find(Keep.begin(), Keep.end(), c.Id) != Keep.end();
        // Returning true counts as confirmation, which the second test needs to reach the restart
        // question and the stored selection.
        return true;
    }
};

class SpellWindow : public TMainWindowTest {
protected:
    void SetUp() override {
        // Stores a selection of two dictionaries, 1031 and 1033; the first test checks that both
        // are loaded at start and that the document ends up on 1031.
        WriteWebSetup("DictionaryLanguage=1031\n", "DictionaryLanguage=1033\n",
                      "[Dictionaries]\nCount=2\nName00=1031\nName01=1033\n");
    }
    void Start(const QStringList& files) {
        StartActive(files);
        // Lets the work queued during start run before the tests inspect marks and the checker.
        QApplication::processEvents();
    }
    // The words under the spell marks of a line, in mark order; Char is 1-based, hence the minus
    // one in mid.
    QStringList Marked(int line) {
        const TEditorBuffer& b = Form->ActiveMDI()->Buffer();
        QStringList words;
        for (const TEditorBuffer::TSpellMark& m : b.SpellMarks(line))
            words << b.LineText(line).mid(m.Char - 1, m.Length);
        return words;
    }
};

} // namespace

TEST_F(SpellWindow, StartLoadsTheSelectionAndTheKeysWork) {
    Start({QuillTest::WriteFile("web/a.html", "<p lang=\"de\">Ein Fehlr und ein Hauss</p>")});
    TSpellCommands* spell = Form->Spelling();
    ASSERT_TRUE(spell);
    ASSERT_EQ(spell->Checker().Loaded().size(), 2u);
    // The document takes the project's language.
    EXPECT_EQ(Form->ActiveMDI()->TextLangId(), 1031);
    EXPECT_EQ(spell->Checker().LangId(), 1031);
    // Only the two misspelled words are marked; the correct German words and the markup are not.
    EXPECT_EQ(Marked(1), (QStringList{"Fehlr", "Hauss"}));

    QWidget* editor = Form->ActiveMDI()->TextBuffer();
    editor->setFocus();
    // Caret at the start of the line, so F6 finds the first misspelling after it, "Fehlr".
    Form->ActiveMDI()->Buffer().SetCaretXY({1, 1});
    QuillTest::PressKey(editor, Qt::Key_F6, Qt::NoModifier);
    EXPECT_EQ(Form->ActiveMDI()->Buffer().SelText(), "Fehlr");
    // F5 adds the word that F6 selected to the personal list; once events have run, only "Hauss"
    // is still marked.
    QuillTest::PressKey(editor, Qt::Key_F5, Qt::NoModifier);
    QApplication::processEvents();
    EXPECT_EQ(Marked(1), QStringList{"Hauss"});
    EXPECT_TRUE(spell->Checker().UserWords().contains("Fehlr"));

    // "Select language" of the context menu: English now.
    QTimer::singleShot(0, [] {
        // Runs from the zero timer once the context menu's own event loop is running, so the
        // active popup is that menu.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        QMenu* language = menu->findChild<QMenu*>("pmiSelectLanguage");
        ASSERT_TRUE(language);
        QAction* english = nullptr;
        for (QAction* a : language->actions())
            if (a->data().toInt() == 1033) english = a;
        // Closing the menu ends its loop, so the emit below can return once the action has run.
        menu->close();
        ASSERT_TRUE(english);
        english->trigger();
    });
    // Emitting the signal opens the menu synchronously; the timer set above runs inside it.
    emit Form->ActiveMDI()->ContextMenuRequested(editor->mapToGlobal(QPoint(20, 10)));
    EXPECT_EQ(Form->ActiveMDI()->TextLangId(), 1033);
    EXPECT_EQ(spell->Checker().LangId(), 1033);
    // With the 1033 dictionary each German word fails, so all five words of the text are marked.
    EXPECT_EQ(Marked(1), (QStringList{"Ein", "Fehlr", "und", "ein", "Hauss"}));
}

TEST_F(SpellWindow, DictionarySelectionAsksForTheRestartAndIsStored) {
    Start({QuillTest::WriteFile("web/a.html", "<p>x</p>")});
    auto* prompts = new TChoosingSpellPrompts;
    // Keeps only 1031 of the two loaded dictionaries.
    prompts->Keep = {1031};
    Form->SetSpellPrompts(prompts);
    // The restart question is answered No; the new selection must be stored anyway.
    QuillTest::Prompt().ExpectMessage(
        "To change the selection of dictionaries, the program must be restarted!", mbNo);
    QAction* dictionaries = Form->findChild<QAction*>("itmDictionaries");
    ASSERT_TRUE(dictionaries);
    dictionaries->trigger();
    // Zero pending shows that the expected restart message was actually shown.
    EXPECT_EQ(QuillTest::Prompt().Pending(), 0);
    // Writes the settings so that the new selection can be read back from the ini file.
    ASSERT_TRUE(Form->SaveSettings());
    const TUnicodeIniFile ini =
        TUnicodeIniFile::CreateForRead(QuillTest::Home() + "/.config/Brightfold/quill.ini");
    EXPECT_EQ(ini.ReadInteger("Dictionaries", "Count", -1), 1);
    EXPECT_EQ(ini.ReadInteger("Dictionaries", "Name00", -1), 1031);
    // The dictionaries of this run stay until the restart.
    EXPECT_EQ(Form->Spelling()->Checker().Loaded().size(), 2u);
}
