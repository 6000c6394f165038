// Spell checking in document windows: only the text of HTML is underlined,
// the dictionary follows the active document, the context menu's
// suggestions and "Add", F6 and F5, the default language and the choice of
// dictionaries with its restart question.
#include "document/DocumentManager.h"
#include "document/Lexers.h"
#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "keyboard/ActionKeys.h"
#include "spell/SpellCommands.h"
#include "spell/SpellMarker.h"

#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

using TMarks = std::vector<TEditorBuffer::TSpellMark>;

// Records the caption and passes the choices to Answer; with no Answer set it returns false, as a
// cancelled dialog does.
class TScriptedSpellPrompts final : public TSpellPrompts {
public:
    std::function<bool(std::vector<TDictChoice>&)> Answer;
    QString Caption;
    bool AskDictionaries(const QString& caption, std::vector<TDictChoice>& choices) override {
        Caption = caption;
        return Answer ? Answer(choices) : false;
    }
};

// The marks of a line as the words they cover.
QStringList MarkedWords(const TEditorBuffer& buffer, int line) {
    QStringList words;
    const QString text = buffer.LineText(line);
    // Char is 1-based, so mid starts one position before it.
    for (const TEditorBuffer::TSpellMark& m : buffer.SpellMarks(line))
        words << text.mid(m.Char - 1, m.Length);
    return words;
}

// First action of the menu whose text matches exactly, nullptr if none; actions inside submenus
// are not searched.
QAction* FindAction(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

class SpellCommands : public TQuillTest {
protected:
    // Members initialize in declaration order, so Docs and Prompts exist before Spell receives
    // them, and Host() already finds Selection and DefaultLanguage built.
    SpellCommands() : Docs(Environment()), Spell(Docs, Host(), &Main, &Prompts) {
        Main.resize(900, 600);
        Main.show();
        // Every test starts with the dictionaries loaded, or the constructor already reports a
        // failure.
        EXPECT_TRUE(Spell.LoadDictionaries({}));
    }

    // Selection and DefaultLanguage are handed out by reference, so the commands write the
    // fixture's fields directly; AskRestart records each question and answers false.
    TSpellCommands::THost Host() {
        TSpellCommands::THost host;
        host.MainCaption = [] { return QStringLiteral("Quill (Version 0.1.0)"); };
        host.Selection = [this]() -> std::vector<int>& { return Selection; };
        host.DefaultLanguage = [this]() -> int& { return DefaultLanguage; };
        host.AskRestart = [this](const QString& q) {
            Restarts << q;
            return false;
        };
        return host;
    }

    static TDocumentManager::TEnvironment Environment() {
        TDocumentManager::TEnvironment env;
        env.RootFolder = [] { return QuillTest::Home() + "/"; };
        env.MainCaption = [] { return QStringLiteral("Quill (Version 0.1.0)"); };
        return env;
    }

    // Creates a shown document of the given type and language, loads the text as unmodified,
    // activates it and runs events so the first marks are set.
    TMDIForm* Open(TFileTypes type, int langId, const QString& text) {
        auto* doc = new TMDIForm(&Docs, type, &Main);
        TSynEditProperties props;
        props.Font = TFontSettings{QStringLiteral("DejaVu Sans Mono"), 10, 0};
        THighlighterKind kind;
        // A type without a highlighter gets nullptr; the HTML scheme only fills the variable and
        // is not passed on.
        const bool highlighted = HighlighterOfType(type, kind);
        const THighlighterScheme scheme = Lexers::DefaultScheme(highlighted ? kind : hkHtml);
        doc->SetProperties(highlighted ? &scheme : nullptr, props, TSynGutterProperties{});
        doc->SetNewFont(props.Font);
        doc->SetTextLangId(static_cast<uint16_t>(langId));
        doc->setGeometry(0, 0, 900, 600);
        doc->show();
        Docs.Add(doc, -1);
        doc->Buffer().LoadText(text);
        // Loading counts as a change; clearing it leaves the document as if freshly opened.
        doc->Buffer().SetModified(false);
        Docs.Activate(doc);
        QApplication::processEvents();
        return doc;
    }

    void TearDown() override {
        // Documents a test edited are marked unmodified before the shared teardown runs.
        for (TMDIForm* d : Docs.DocumentsInTabOrder())
            d->Buffer().SetModified(false);
        TQuillTest::TearDown();
    }

    // Parent of every document window; shown so that documents get a size and visible lines.
    QWidget Main;
    // The stored dictionary selection; empty means all, as the last test shows.
    std::vector<int> Selection;
    int DefaultLanguage = 0;
    // Each restart question asked, in order.
    QStringList Restarts;
    TScriptedSpellPrompts Prompts;
    TDocumentManager Docs;
    TSpellCommands Spell;
};

} // namespace

TEST_F(SpellCommands, UnderlinesOnlyTheTextOfHtml) {
    TMDIForm* doc = Open(ftHtml, 1033,
                         "<p><img alt=\"Helllo wrold\" src=\"pictre.png\" clas=\"x\">Helllo wrold"
                         " and a fine day</p>\n"
                         "<!-- wrold --><script>var wrold = 'wrold';</script>\n"
                         "<style>p { colr: red }</style><b>wrold</b>\n"
                         "<unknwn>&nbsp;&amp;</unknwn>");
    // Only element text is checked: the alt, src and clas values are skipped, so the first mark is
    // the text's "Helllo" at column 54, after the 53 characters of the two tags.
    EXPECT_EQ(MarkedWords(doc->Buffer(), 1), (QStringList{"Helllo", "wrold"}));
    EXPECT_EQ(doc->Buffer().SpellMarks(1).front().Char, 54);
    // Comments, script code and its strings give no marks.
    EXPECT_EQ(MarkedWords(doc->Buffer(), 2), QStringList{});
    // Style content is skipped, but the bold text after it is checked.
    EXPECT_EQ(MarkedWords(doc->Buffer(), 3), QStringList{"wrold"});
    // Unknown tags and entities give no marks.
    EXPECT_EQ(MarkedWords(doc->Buffer(), 4), QStringList{});

    // A text document checks every word, the markup-looking ones too.
    TMDIForm* text = Open(ftText, 1033, "<img title=\"wrold\"> wrold");
    // Plain text checks the tag name and the attribute value as ordinary words.
    EXPECT_EQ(MarkedWords(text->Buffer(), 1), (QStringList{"img", "wrold", "wrold"}));
    // Other document types are not checked at all.
    TMDIForm* css = Open(ftCss, 1033, "p { colr: red } /* wrold */");
    // CSS gets no marker at all, and the misspelling command is disabled while it is active.
    EXPECT_EQ(Spell.Marker(css), nullptr);
    EXPECT_EQ(MarkedWords(css->Buffer(), 1), QStringList{});
    EXPECT_FALSE(Spell.Action("ActionMisspell")->isEnabled());
}

TEST_F(SpellCommands, TypingMarksTheNewWordAndOnlyVisibleLinesAreChecked) {
    QStringList lines;
    // 3000 lines, each with a misspelling, far more than fit into the 600-pixel window.
    for (int i = 0; i < 3000; ++i)
        lines << QStringLiteral("<p>line %1 with a mistaek</p>").arg(i + 1);
    TMDIForm* doc = Open(ftHtml, 1033, lines.join(u'\n'));
    EXPECT_EQ(MarkedWords(doc->Buffer(), 1), QStringList{"mistaek"});
    EXPECT_EQ(MarkedWords(doc->Buffer(), 2500), QStringList{});

    // Scrolling there marks them.
    doc->Buffer().SetCaretXY({1, 2500});
    QApplication::processEvents();
    EXPECT_EQ(MarkedWords(doc->Buffer(), 2500), QStringList{"mistaek"});

    doc->Buffer().SetCaretXY({4, 2501});
    doc->Buffer().SetSelText(QStringLiteral("anothr "));
    QApplication::processEvents();
    // The new word is marked together with the old one, in column order.
    EXPECT_EQ(MarkedWords(doc->Buffer(), 2501), (QStringList{"anothr", "mistaek"}));
}

// A page of one long line is marked where it is shown: the same marks there
// as checking the whole line would give, at the right columns (accented
// letters and emoji before them), in the part that scrolls into view, and
// not inside a <style> element whose start lies far before the part shown.
TEST_F(SpellCommands, ALongLineIsMarkedWhereItIsShown) {
    // The accented letter and the emoji come before the misspelling, so a column count that is off
    // by their code units would put the marks in the wrong place.
    const QString block = QString::fromUtf8("<p>caf\xC3\xA9 \xF0\x9F\x98\x80 mistaek</p>");
    QString page;
    // Blocks up to about 20000 characters, a style element up to about 26000, then blocks up to
    // 40000, all on one line.
    while (page.size() < 20000)
        page += block;
    page += "<style>";
    while (page.size() < 26000)
        page += "colr ";
    page += "</style>";
    // Length after "</style>", which equals the 1-based column of its last character.
    const int styleEnd = static_cast<int>(page.size());
    while (page.size() < 40000)
        page += block;
    TMDIForm* doc = Open(ftHtml, 1033, page);
    TSciEditorBuffer& b = doc->Buffer();
    TSpellMarker* marker = Spell.Marker(doc);
    ASSERT_TRUE(marker);
    // Misspelled checks the whole line at once and is the reference for the shown part.
    const TMarks whole = marker->Misspelled(1);
    // Where the caret is: the marks of the shown part are those of the whole
    // line there; far away nothing was checked.
    auto checkShown = [&](const char* where) {
        const auto [from, to] = b.ShownColumns(1);
        EXPECT_GT(from + to, 2) << where;
        EXPECT_LT(to - from, 10000) << where;
        TMarks expected;
        for (const TEditorBuffer::TSpellMark& m : marker->Misspelled(1))
            if (m.Char + m.Length > from && m.Char < to) expected.push_back(m);
        EXPECT_EQ(b.SpellMarksIn(1, from, to), expected) << where;
        return expected;
    };
    TMarks shown = checkShown("start");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().Char, page.indexOf("caf") + 1); // "café" is not English
    // Far fewer marks than the whole line has shows that only the shown part was checked.
    EXPECT_LT(b.SpellMarks(1).size(), whole.size() / 10);

    // Puts the caret past the last character, which scrolls to the end of the line.
    b.SetCaretXY({static_cast<int>(page.size()) + 1, 1});
    QApplication::processEvents();
    shown = checkShown("end");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().Char, page.lastIndexOf("mistaek") + 1);

    // Typed at the end: the new word is marked.
    b.SetSelText(" wrold");
    QApplication::processEvents();
    // The typed word starts after the page and one space, at column size + 2, and is 5 characters
    // long.
    EXPECT_EQ(b.SpellMarks(1).back(), (TEditorBuffer::TSpellMark{int(page.size()) + 2, 5}));
    checkShown("typed");

    // Inside the style element, its start thousands of columns back.
    b.SetCaretXY({styleEnd - 20, 1});
    QApplication::processEvents();
    const auto [from, to] = b.ShownColumns(1);
    EXPECT_GT(from, 20000 + 4096);
    // "</style>" is eight characters, so styleEnd - 8 is the last column before it; nothing up to
    // there is marked.
    EXPECT_EQ(b.SpellMarksIn(1, from, styleEnd - 8), TMarks{});
    checkShown("style");
}

TEST_F(SpellCommands, DocumentsInDifferentLanguagesSwitchTheDictionary) {
    TMDIForm* english = Open(ftHtml, 1033, "<p>apartment Wohnung</p>");
    EXPECT_EQ(Spell.Checker().LangId(), 1033);
    EXPECT_EQ(MarkedWords(english->Buffer(), 1), QStringList{"Wohnung"});
    // The new German document becomes active, so the checker switches to 1031.
    TMDIForm* german = Open(ftText, 1031, "apartment Wohnung");
    EXPECT_EQ(Spell.Checker().LangId(), 1031);
    EXPECT_EQ(MarkedWords(german->Buffer(), 1), QStringList{"apartment"});
    // Activating the English document switches back, and its marks follow.
    Docs.Activate(english);
    QApplication::processEvents();
    EXPECT_EQ(Spell.Checker().LangId(), 1033);
    EXPECT_EQ(MarkedWords(english->Buffer(), 1), QStringList{"Wohnung"});

    // "Select language" sets the document's language and follows at once.
    QMenu menu;
    Spell.FillContextMenu(&menu, english);
    QMenu* language = menu.findChild<QMenu*>("pmiSelectLanguage");
    ASSERT_TRUE(language);
    QAction* german1031 = nullptr;
    for (QAction* a : language->actions())
        if (a->data().toInt() == 1031) german1031 = a;
    ASSERT_TRUE(german1031);
    // The first entry carries 0, the choice of no language.
    EXPECT_TRUE(language->actions().front()->data().toInt() == 0);
    german1031->trigger();
    EXPECT_EQ(english->TextLangId(), 1031);
    EXPECT_EQ(Spell.Checker().LangId(), 1031);
    EXPECT_EQ(MarkedWords(english->Buffer(), 1), QStringList{"apartment"});
    // "None": nothing is marked.
    Spell.SetDocumentLanguage(english, 0);
    EXPECT_EQ(MarkedWords(english->Buffer(), 1), QStringList{});
}

TEST_F(SpellCommands, ContextMenuOffersSuggestionsAndAddsTheWord) {
    TMDIForm* doc = Open(ftHtml, 1033, "<p title=\"Helllo\">Say Helllo to Quillish</p>");
    doc->Buffer().SetCaretXY({24, 1}); // in "Helllo" of the text
    {
        QMenu menu;
        Spell.FillContextMenu(&menu, doc);
        QMenu* suggestions = menu.findChild<QMenu*>("pmiSuggestions");
        ASSERT_TRUE(suggestions);
        // Searches only the suggestion submenu's own actions.
        QAction* hello = FindAction(suggestions, "Hello");
        ASSERT_TRUE(hello);
        EXPECT_TRUE(menu.findChild<QAction*>("pmiAddToDictionary"));
        // Picking a suggestion replaces the word under the caret; the "Helllo" in the attribute is
        // left alone.
        hello->trigger();
    }
    EXPECT_EQ(doc->Buffer().LineText(1), "<p title=\"Helllo\">Say Hello to Quillish</p>");
    QApplication::processEvents();
    EXPECT_EQ(MarkedWords(doc->Buffer(), 1), QStringList{"Quillish"});

    // The attribute value is not checked: no suggestions, no "Add".
    doc->Buffer().SetCaretXY({13, 1});
    {
        QMenu menu;
        Spell.FillContextMenu(&menu, doc);
        EXPECT_FALSE(menu.findChild<QMenu*>("pmiSuggestions"));
        EXPECT_FALSE(menu.findChild<QAction*>("pmiAddToDictionary"));
        // Even without suggestions the find-misspelling action is offered.
        EXPECT_TRUE(menu.actions().contains(Spell.Action("ActionMisspell")));
    }

    doc->Buffer().SetCaretXY({33, 1}); // in "Quillish"
    QMenu menu;
    Spell.FillContextMenu(&menu, doc);
    QAction* add = menu.findChild<QAction*>("pmiAddToDictionary");
    ASSERT_TRUE(add);
    EXPECT_EQ(add->text(), "&Add \"Quillish\" to dictionary");
    // Adding removes the mark at once and puts the word into the personal list.
    add->trigger();
    EXPECT_EQ(MarkedWords(doc->Buffer(), 1), QStringList{});
    EXPECT_TRUE(Spell.Checker().UserWords().contains("Quillish"));
}

TEST_F(SpellCommands, FindNextMisspellingSelectsItAndAddWordTakesIt) {
    TMDIForm* doc = Open(ftText, 1033, "first wrod here\nand anothr one");
    EXPECT_EQ(KeyLayout::Default(Spell.DefaultKeys()).empty(), false);
    // Applies the default key layout to the spell actions, which gives them F6 and F5.
    ActionKeys::Apply(Spell.Actions(), KeyLayout::Default(Spell.DefaultKeys()));
    EXPECT_EQ(Spell.Action("ActionMisspell")->shortcut(), QKeySequence(Qt::Key_F6));
    EXPECT_EQ(Spell.Action("ActionAddDict")->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(Spell.Action("ActionMisspell")->data().toInt(), 2030);
    EXPECT_EQ(Spell.Action("ActionAddDict")->data().toInt(), 2031);

    doc->Buffer().SetCaretXY({1, 1});
    // F6 searches from the caret, across lines, and selects the next misspelled word.
    Spell.Action("ActionMisspell")->trigger();
    EXPECT_EQ(doc->Buffer().SelText(), "wrod");
    Spell.Action("ActionMisspell")->trigger();
    EXPECT_EQ(doc->Buffer().SelText(), "anothr");
    // F5 adds the word that the last search selected.
    Spell.Action("ActionAddDict")->trigger();
    EXPECT_TRUE(Spell.Checker().CheckWord("anothr"));
    EXPECT_EQ(MarkedWords(doc->Buffer(), 2), QStringList{});

    // Past the last misspelling the search reports that none are left.
    QuillTest::Prompt().ExpectMessage("No more misspellings found!", mbOk);
    Spell.Action("ActionMisspell")->trigger();
    EXPECT_EQ(QuillTest::Prompt().Pending(), 0);
    // Nothing remembered any more: F5 adds nothing.
    Spell.Action("ActionAddDict")->trigger();
    // The list still holds only the word added before.
    EXPECT_EQ(Spell.Checker().UserWords(), QStringList{"anothr"});
}

TEST_F(SpellCommands, DefaultLanguageMenuAndDictionarySelection) {
    DefaultLanguage = 1031;
    QMenu menu;
    Spell.FillDefaultLanguageMenu(&menu);
    // One entry per loaded dictionary, plus "None" first.
    ASSERT_EQ(menu.actions().size(), static_cast<int>(Spell.Checker().Loaded().size()) + 1);
    EXPECT_EQ(menu.actions().front()->text(), "&None");
    for (QAction* a : menu.actions())
        EXPECT_EQ(a->isChecked(), a->data().toInt() == 1031) << a->text().toStdString();
    for (QAction* a : menu.actions())
        if (a->data().toInt() == 14) a->trigger();
    EXPECT_EQ(DefaultLanguage, 14);

    // Cancel changes nothing and asks nothing.
    Prompts.Answer = [](std::vector<TDictChoice>& choices) {
        for (const TDictChoice& c : choices)
            EXPECT_TRUE(c.Checked); // an empty selection means all
        return false;
    };
    Spell.ChooseDictionaries();
    EXPECT_TRUE(Selection.empty());
    EXPECT_TRUE(Restarts.isEmpty());
    // The dialog's caption is the main caption supplied by the host.
    EXPECT_EQ(Prompts.Caption, "Quill (Version 0.1.0)");

    Prompts.Answer = [](std::vector<TDictChoice>& choices) {
        for (TDictChoice& c : choices)
            c.Checked = c.Id == 1031 || c.Id == 14;
        return true;
    };
    // Accepting stores the checked ids and asks the restart question once.
    Spell.ChooseDictionaries();
    // Sorted before comparing, since the stored order is not what this checks.
    std::sort(Selection.begin(), Selection.end());
    EXPECT_EQ(Selection, (std::vector<int>{14, 1031}));
    EXPECT_EQ(
        Restarts,
        QStringList{"To change the selection of dictionaries, the program must be restarted!"});

    // The dialog shows the stored selection; unchecking everything means all again.
    Prompts.Answer = [](std::vector<TDictChoice>& choices) {
        for (TDictChoice& c : choices) {
            EXPECT_EQ(c.Checked, c.Id == 1031 || c.Id == 14) << c.Name.toStdString();
            c.Checked = false;
        }
        return true;
    };
    Spell.ChooseDictionaries();
    // Everything unchecked is stored as the empty selection.
    EXPECT_TRUE(Selection.empty());
}
