/*
 * Checks how message texts are built and how each dialog helper turns them into a request for the
 * scripted prompt. A format is split at its first '|' into caption and body before any argument is
 * filled in, so a '|' inside an argument stays where it lands. The dialog tests queue an expected
 * answer before each call, then inspect the recorded requests in call order for kind, buttons,
 * default button, caption, text and position.
 */
#include "common/MsgDialogs.h"

#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

TEST(MsgText, SplitsTheFormatBeforeFillingInArguments) {
    // Args fills the placeholders of Format in order, one per %s, and the loop below passes at
    // most two of them.
    struct Case {
        const char* Format;
        std::vector<QString> Args;
        QString Caption;
        QString Body;
    } cases[] = {
        {"Search|\"%s\" not found!", {"a|b"}, "Search", "\"a|b\" not found!"},
        {"\"%s\" not found!", {"x|y"}, "", "\"x|y\" not found!"},
        {"File %s|Delete %s?", {"a|1", "b|2"}, "File a|1", "Delete b|2?"},
        {"Plain text", {}, "", "Plain text"},
    };
    for (const Case& c : cases) {
        TMsgText t;
        if (c.Args.empty())
            t = MsgFormat(c.Format, {});
        else if (c.Args.size() == 1)
            t = MsgFormat(c.Format, {c.Args[0]});
        else
            t = MsgFormat(c.Format, {c.Args[0], c.Args[1]});
        EXPECT_EQ(t.Caption, c.Caption) << c.Format;
        EXPECT_EQ(t.Body, c.Body) << c.Format;
    }
    // A plain text splits at its first '|'.
    const TMsgText plain(QStringLiteral("Title|Body|more"));
    EXPECT_EQ(plain.Caption, "Title");
    EXPECT_EQ(plain.Body, "Body|more");
}

class MsgDialogFamily : public TQuillTest {};

TEST_F(MsgDialogFamily, MembersAskWithTheirKindButtonsAndDefaults) {
    // Each ExpectMessage queues the answer for the next request, keyed by a piece of its text; the
    // five calls below use them up in order.
    auto& prompt = QuillTest::Prompt();
    prompt.ExpectMessage("Delete", mbYes);
    EXPECT_TRUE(ConfirmDialog(MsgFormat("Delete|Delete file \"%s\"?", {"a|b.txt"})));
    prompt.ExpectMessage("Really", mbNo);
    EXPECT_FALSE(ConfirmDialog(TMsgPos{10, 20}, "Other caption", "Delete|Really?"));
    prompt.ExpectMessage("failed", mbOk);
    ErrorDialog("Writing failed");
    prompt.ExpectMessage("done", mbOk);
    InfoDialog(TMsgPos::CenterScreen(), "done");
    prompt.ExpectMessage("Save", mbCancel);
    EXPECT_EQ(ConfirmCancelDialog(TMsgPos::CenterMain(), "", "Save x?", mbNo), mbCancel);

    const auto& m = prompt.Messages();
    // One request per helper call, in call order; m[0] comes from the ConfirmDialog without a
    // position, which defaults to the centre of the main window.
    ASSERT_EQ(m.size(), 5u);
    EXPECT_EQ(m[0].Caption, "Delete");
    EXPECT_EQ(m[0].Text, "Delete file \"a|b.txt\"?");
    EXPECT_EQ(m[0].Kind, TMsgKind::Confirmation);
    EXPECT_EQ(m[0].Buttons, mbYes | mbNo);
    EXPECT_EQ(m[0].DefaultButton, mbYes);
    EXPECT_TRUE(m[0].Pos.IsCenterMain());
    // A caption argument replaces the caption of the text.
    EXPECT_EQ(m[1].Caption, "Other caption");
    EXPECT_EQ(m[1].Text, "Really?");
    EXPECT_EQ(m[1].Pos.X, 10);
    EXPECT_EQ(m[1].Pos.Y, 20);
    EXPECT_EQ(m[2].Kind, TMsgKind::Error);
    EXPECT_EQ(m[2].Buttons, mbOk);
    EXPECT_EQ(m[2].DefaultButton, mbOk);
    EXPECT_TRUE(m[3].Pos.IsCenterScreen());
    // The explicit mbNo passed to ConfirmCancelDialog replaces the default, and Cancel joins Yes
    // and No as a third button.
    EXPECT_EQ(m[4].DefaultButton, mbNo);
    EXPECT_EQ(m[4].Buttons, mbYes | mbNo | mbCancel);

    // Without OK among the buttons the default is Yes.
    prompt.ExpectMessage("?", mbYes);
    MessageDialog(TMsgPos::CenterMain(), "", "Go on?", TMsgKind::Warning, mbYes | mbNo);
    EXPECT_EQ(prompt.Messages().back().DefaultButton, mbYes);
}
