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

class TChoosingSpellPrompts final : public TSpellPrompts {
public:
    std::vector<int> Keep;
    bool AskDictionaries(const QString&, std::vector<TDictChoice>& choices) override {
        for (TDictChoice& c : choices)
            c.Checked = std::find(Keep.begin(), Keep.end(), c.Id) != Keep.end();
        return true;
    }
};

class SpellWindow : public TQuillTest {
protected:
    void SetUp() override {
        Web = QuillTest::MakeDir("web");
        const QString projects = QuillTest::MakeDir("Quill-Projects");
        QuillTest::WriteFile(
            "Quill-Projects/web.prj",
            QString(
                "[Project]\nName=Web\nPath=%1/\nEncoding=0\nUseBom=0\nDictionaryLanguage=1031\n")
                .arg(Web)
                .toUtf8());
        QuillTest::WriteFile(".config/Brightfold/quill.ini",
                             QString("[Config]\nStdPath=%1/\nAutoSave=0\nDictionaryLanguage=1033\n"
                                     "[Projects]\nCount=1\nActive=0\nName00=%2/web.prj\n"
                                     "[Dictionaries]\nCount=2\nName00=1031\nName01=1033\n")
                                 .arg(QuillTest::Home(), projects)
                                 .toUtf8());
    }
    void Start(const QStringList& files) {
        Form = std::make_unique<THauptForm>(TCommandLine::Parse(QStringList{"/ini:quill"} + files),
                                            Prompts);
        ASSERT_TRUE(Form->Init());
        Form->ShowWithStoredGeometry();
        QApplication::setActiveWindow(Form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        QApplication::processEvents();
    }
    void TearDown() override {
        if (Form) {
            for (TMDIForm* d : Form->Documents())
                d->Buffer().SetModified(false);
            Form->close();
            Form.reset();
        }
        TQuillTest::TearDown();
    }
    QStringList Marked(int line) {
        const TEditorBuffer& b = Form->ActiveMDI()->Buffer();
        QStringList words;
        for (const TEditorBuffer::TSpellMark& m : b.SpellMarks(line))
            words << b.LineText(line).mid(m.Char - 1, m.Length);
        return words;
    }

    TScriptedProjectUi ProjectUi;
    TAppPromptContext Prompts{&QuillTest::Prompt(), &ProjectUi};
    QString Web;
    std::unique_ptr<THauptForm> Form;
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
    EXPECT_EQ(Marked(1), (QStringList{"Fehlr", "Hauss"}));

    QWidget* editor = Form->ActiveMDI()->TextBuffer();
    editor->setFocus();
    Form->ActiveMDI()->Buffer().SetCaretXY({1, 1});
    QuillTest::PressKey(editor, Qt::Key_F6, Qt::NoModifier);
    EXPECT_EQ(Form->ActiveMDI()->Buffer().SelText(), "Fehlr");
    QuillTest::PressKey(editor, Qt::Key_F5, Qt::NoModifier);
    QApplication::processEvents();
    EXPECT_EQ(Marked(1), QStringList{"Hauss"});
    EXPECT_TRUE(spell->Checker().UserWords().contains("Fehlr"));

    // "Select language" of the context menu: English now.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        QMenu* language = menu->findChild<QMenu*>("pmiSelectLanguage");
        ASSERT_TRUE(language);
        QAction* english = nullptr;
        for (QAction* a : language->actions())
            if (a->data().toInt() == 1033) english = a;
        menu->close();
        ASSERT_TRUE(english);
        english->trigger();
    });
    emit Form->ActiveMDI()->ContextMenuRequested(editor->mapToGlobal(QPoint(20, 10)));
    EXPECT_EQ(Form->ActiveMDI()->TextLangId(), 1033);
    EXPECT_EQ(spell->Checker().LangId(), 1033);
    EXPECT_EQ(Marked(1), (QStringList{"Ein", "Fehlr", "und", "ein", "Hauss"}));
}

TEST_F(SpellWindow, DictionarySelectionAsksForTheRestartAndIsStored) {
    Start({QuillTest::WriteFile("web/a.html", "<p>x</p>")});
    auto* prompts = new TChoosingSpellPrompts;
    prompts->Keep = {1031};
    Form->SetSpellPrompts(prompts);
    QuillTest::Prompt().ExpectMessage(
        "To change the selection of dictionaries, the program must be restarted!", mbNo);
    QAction* dictionaries = Form->findChild<QAction*>("itmDictionaries");
    ASSERT_TRUE(dictionaries);
    dictionaries->trigger();
    EXPECT_EQ(QuillTest::Prompt().Pending(), 0);
    ASSERT_TRUE(Form->SaveSettings());
    const TUnicodeIniFile ini =
        TUnicodeIniFile::CreateForRead(QuillTest::Home() + "/.config/Brightfold/quill.ini");
    EXPECT_EQ(ini.ReadInteger("Dictionaries", "Count", -1), 1);
    EXPECT_EQ(ini.ReadInteger("Dictionaries", "Name00", -1), 1031);
    // The dictionaries of this run stay until the restart.
    EXPECT_EQ(Form->Spelling()->Checker().Loaded().size(), 2u);
}
