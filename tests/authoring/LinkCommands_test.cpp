// The link, mail, image and anchor commands on a document held in memory.
#include "authoring/HtStrings.h"
#include "document/MemoryBuffer.h"

#include "ScriptedAuthoringPrompts.h"
#include "support/QtPrint.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

// The text with '|' at the caret.
QString WithCaret(const TEditorBuffer& b) {
    // CaretXY is 1-based in both Char and Line, so each index loses 1 before the '|' is inserted
    // into the caret's line. For example, caret {5, 1} on "see here" gives "see |here".
    QStringList lines = b.Text().split(u'\n');
    const TBufferCoord c = b.CaretXY();
    lines[c.Line - 1].insert(c.Char - 1, u'|');
    return lines.join(u'\n');
}

// Each test gets an empty memory document. A plain authoring context wires it to scripted prompts,
// so commands run without real dialogs.
class LinkCommands : public TQuillTest {
protected:
    void SetUp() override {
        // The trailing '/' makes the text path name a folder.
        Context.SetTextPath(QuillTest::Home() + u'/');
        // The reference prompt receives this lower-case link mode as Ref.CaseMode.
        Context.SetLinkCaseMode(tcLower);
    }
    // The context lives as long as the test: what it remembers carries over.
    bool Run(const char* action, TFileTypes type = ftHtml) {
        // The file type is set before every command, because style sheets and scripts take other
        // paths than HTML.
        Context.SetFileType(type);
        // The lookup result is dereferenced directly, so action must name an existing command.
        return ExecuteAuthoringCommand(*FindAuthoringCommand(action), Context);
    }
    TMemoryBuffer Doc;
    TScriptedAuthoringPrompts Prompts;
    TCustomColors Colors{};
    // Declared after Doc, Prompts and Colors, so those are constructed before the context that
    // refers to them.
    TPlainAuthoringContext Context{Doc, Prompts, Colors};
};

} // namespace

TEST_F(LinkCommands, StyleSheetsGetTheElementsRule) {
    struct TCase {
        const char* Action;
        TFileTypes Type;
        const char* Result;
    } cases[] = {
        {"ActionLink", ftCss, "a {|}"},
        {"ActionImage", ftCss, "img {|}"},
        {"ActionTarget", ftCss, "a {|}"},
        {"ActionGoto", ftCss, "a {|}"},
        // No anchor links in scripts; the other commands ask as in HTML.
        {"ActionGoto", ftJs, "|"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Action);
        Doc.LoadText(QString());
        // Only the CSS cases report success. The script case returns false and leaves the empty
        // text as it was.
        EXPECT_EQ(Run(c.Action, c.Type), c.Type == ftCss);
        EXPECT_EQ(WithCaret(Doc), QLatin1String(c.Result));
    }
    // No case reached a prompt: CSS gets its rule inserted directly, and the script case stops
    // before asking.
    EXPECT_EQ(Prompts.Calls().size(), 0u);
}

TEST_F(LinkCommands, SelectedTextBecomesTheLinkText) {
    Doc.LoadText("see here now");
    Doc.SetSelection({5, 1}, {9, 1});
    Prompts.Expect(TPromptCall::pkRef, [](TPromptCall& c) {
        EXPECT_EQ(c.Ref.Text, "here");
        EXPECT_EQ(c.Ref.CaseMode, tcLower);
        EXPECT_FALSE(c.Ref.AreaMode);
        c.Ref.Address = "page.html#top";
        c.Ref.Text = "there";
        c.Ref.Attributes = " target=\"_top\"";
        return true;
    });
    ASSERT_TRUE(Run("ActionLink"));
    // The tag holds the prompt's replacement text, not the selected text, and the caret ends after
    // the closing tag.
    EXPECT_EQ(WithCaret(Doc), "see <a href=\"page.html#top\" target=\"_top\">there</a>| now");

    struct TCase {
        const char* Selected;
        const char* Address;
        const char* Result;
    } mails[] = {
        {"", "", "<a href=\"mailto:|\"></a>"},
        {"Mail", "", "<a href=\"mailto:|\">Mail</a>"},
        {"", "a@b.de", "<a href=\"mailto:a@b.de\">|</a>"},
        {"Mail", "a@b.de", "<a href=\"mailto:a@b.de\">Mail</a>|"},
    };
    // The caret goes where something is still missing: into an empty address first, else into
    // empty link text, else after the tag.
    for (const TCase& c : mails) {
        SCOPED_TRACE(c.Result);
        Doc.LoadText(QLatin1String(c.Selected));
        Doc.SelectAll();
        const QString address = QLatin1String(c.Address);
        Prompts.Expect(TPromptCall::pkMail, [address](TPromptCall& call) {
            call.Text1 = address;
            return true;
        });
        ASSERT_TRUE(Run("ActionMailto"));
        EXPECT_EQ(WithCaret(Doc), QLatin1String(c.Result));
    }
}

TEST_F(LinkCommands, AnchorNamesAreRememberedAndOffered) {
    Doc.LoadText("Top");
    Doc.SelectAll();
    Prompts.Expect(TPromptCall::pkText, [](TPromptCall& c) {
        EXPECT_EQ(c.Title, "New anchor");
        EXPECT_TRUE(c.Items.isEmpty());
        c.Text1 = "top";
        return true;
    });
    ASSERT_TRUE(Run("ActionTarget"));
    EXPECT_EQ(WithCaret(Doc), "<a name=\"top\">Top|</a>");
    // The next prompt offers the name; a chosen list entry is cut at its '('.
    Doc.LoadText(Doc.Text() + "\n");
    Doc.SetCaretXY({1, 2});
    Prompts.Expect(TPromptCall::pkList, [](TPromptCall& c) {
        EXPECT_EQ(c.Items, QStringList{"top (1): Top"});
        // Setting List.Prompt stands for pressing the list's prompt button. That leads on to the
        // free-text prompt expected next, which still offers "top".
        c.List.Prompt = true;
        return true;
    });
    Prompts.Expect(TPromptCall::pkText, [](TPromptCall& c) {
        EXPECT_EQ(c.Items, QStringList{"top"});
        // Blanks are trimmed and the entry is cut at its '(', so " other (2) " becomes "other".
        c.Text1 = " other (2) ";
        return true;
    });
    ASSERT_TRUE(Run("ActionGoto"));
    EXPECT_EQ(WithCaret(Doc), "<a name=\"top\">Top</a>\n<a href=\"#other\">|</a>");
}
