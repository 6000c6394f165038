// The commands on markup already in a document, run through the executor
// with scripted prompts: the conversions between characters and references,
// tag case, block wrap, removing tags, decoding a mail address and the
// character reference dialog's insertion.
#include "authoring/HtStrings.h"
#include "document/TagMark.h"

#include "ScriptedAuthoringPrompts.h"
#include "TestBuffers.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

// Lets gtest print QStrings quoted in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Lines starting with '#' head groups, and the others are name|reference|code. The two groups show
// up later as GroupCount 2.
const char* const Table = "##Latin-1\n"
                          "No-break space|&nbsp;|160\n"
                          "Small a with diaeresis|&auml;|228\n"
                          "Small o with diaeresis|&ouml;|246\n"
                          "#Symbols\n"
                          "Euro|&euro;|8364\n";

class MarkupCommands : public TQuillTest {
protected:
    // The table is parsed in the constructor, so every test starts with it loaded.
    MarkupCommands() { FContext.Table().ParseCharList(QString::fromUtf8(Table)); }

    // The document with "|" at the caret, or "[" .. "|" around a selection.
    void Load(const char* marked) {
        // '[' marks the selection anchor and '|' the caret, both 1-based; each mark is removed
        // from its line. Only the first of each mark on a line counts.
        const QStringList lines = QString::fromUtf8(marked).split(u'\n');
        QStringList clean;
        TBufferCoord caret;
        TBufferCoord anchor;
        bool selection = false;
        for (int i = 0; i < lines.size(); ++i) {
            QString l = lines[i];
            // '[' is handled first, so when it precedes '|' on a line, the caret column is found
            // after '[' is gone. For example, in "a [&auml; &nbsp;b|" the anchor is {3,1} and the
            // caret lands after "b" in the clean text.
            for (QChar mark : {u'[', u'|'}) {
                const qsizetype at = l.indexOf(mark);
                if (at < 0) continue;
                const TBufferCoord c{static_cast<int>(at) + 1, i + 1};
                if (mark == u'[') {
                    anchor = c;
                    selection = true;
                } else {
                    caret = c;
                }
                l.remove(at, 1);
            }
            clean << l;
        }
        FBuffer->LoadText(clean.join(u'\n'));
        // With a '[' the selection runs from anchor to caret; otherwise only the caret is set.
        if (selection)
            FBuffer->SetSelection(anchor, caret);
        else
            FBuffer->SetCaretXY(caret);
    }
    bool Run(const char* name) {
        const TAuthoringCommand* c = FindAuthoringCommand(name);
        // An unknown name fails here, and the && then keeps the null result from being
        // dereferenced.
        EXPECT_NE(c, nullptr) << name;
        return c && ExecuteAuthoringCommand(*c, FContext);
    }
    QString Marked() {
        QStringList lines = FBuffer->Text().split(u'\n');
        const TBufferCoord c = FBuffer->CaretXY();
        lines[c.Line - 1].insert(c.Char - 1, u'|');
        return lines.join(u'\n');
    }

    TScriptedAuthoringPrompts FPrompts;
    TCustomColors FColors{};
    // The context is declared after the buffer, because it refers to *FBuffer.
    TTestBuffer FBuffer{TBufferKind::Editor, QString()};
    TPlainAuthoringContext FContext{*FBuffer, FPrompts, FColors};
};

} // namespace

// ToHtml replaces table characters with references and leaves "ß", which is not in the table.
// ToIso replaces only the table's exact lower-case names, so &AUML;, &#228; and &euro; stay. In
// both cases the caret ends at the start of its line.
TEST_F(MarkupCommands, WholeDocumentConversionsAreOneUndoStep) {
    struct TCase {
        const char* Action;
        const char* Before;
        const char* After;
    } cases[] = {
        {"ActionCvToHtml", "<p>Bär\nx|\nsöß ä", "<p>B&auml;r\n|x\ns&ouml;ß &auml;"},
        {"ActionCvToIso", "&auml; &AUML; &#228; &ouml;\n|&nbsp;&euro;",
         "ä &AUML; &#228; ö\n|\u00a0&euro;"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Action);
        Load(c.Before);
        const QString before = FBuffer->Text();
        EXPECT_TRUE(Run(c.Action));
        EXPECT_EQ(Marked(), QString::fromUtf8(c.After));
        // A single Undo restores the whole text, which proves the conversion is one step.
        FBuffer->Undo();
        EXPECT_EQ(FBuffer->Text(), before);
    }
}

TEST_F(MarkupCommands, ReferencesAtTheCaretOrInTheSelection) {
    struct TCase {
        const char* Before;
        const char* After;
    } cases[] = {
        // Both references of the run between the blanks.
        {"x &auml;&o|uml; y", "x äö| y"},
        {"<b>&auml;|</b>", "<b>ä|</b>"},
        {"a [&auml; &nbsp;b|", "a ä \u00a0b|"},
    };
    // With only a caret, the references of the run between blanks are converted; with a selection,
    // those inside it are.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Before);
        Load(c.Before);
        EXPECT_TRUE(Run("ActionWordToIso"));
        EXPECT_EQ(Marked(), QString::fromUtf8(c.After));
    }
    Load("plain| text");
    // No reference at the caret gives false and leaves the text as it was.
    EXPECT_FALSE(Run("ActionWordToIso"));
    EXPECT_EQ(FBuffer->Text(), QStringLiteral("plain text"));
}

TEST_F(MarkupCommands, TagCaseReachesTheLastTagWithoutALineBreak) {
    // The last tag has no line break after it. The doctype stays as it is, quoted values keep
    // their case, and the unquoted _Top follows the tag case.
    Load("<!DOCTYPE html>\n<A HREF=\"X.htm\" target=_Top>Text</A>|");
    EXPECT_TRUE(Run("ActionLowerTags"));
    EXPECT_EQ(FBuffer->Text(),
              QStringLiteral("<!DOCTYPE html>\n<a href=\"X.htm\" target=_top>Text</a>"));
    EXPECT_TRUE(Run("ActionUpperTags"));
    EXPECT_EQ(FBuffer->Text(),
              QStringLiteral("<!DOCTYPE html>\n<A HREF=\"X.htm\" TARGET=_TOP>Text</A>"));
    // The undo reverts only the upper-case step.
    FBuffer->Undo();
    EXPECT_EQ(FBuffer->Text(),
              QStringLiteral("<!DOCTYPE html>\n<a href=\"X.htm\" target=_top>Text</a>"))
        << "one undo step";
}

TEST_F(MarkupCommands, WrapBlockReplacesTheSelectionAndSelectsTheResult) {
    // The right edge of 20 is the wrap width.
    FBuffer->SetRightEdge(20);
    Load("[one two three four five six|\nrest");
    EXPECT_TRUE(Run("ActionWrapBlock"));
    // Text that does not start with a tag is indented by the tab width.
    EXPECT_EQ(FBuffer->Text(), QStringLiteral("  one two three four\n  five six\nrest"));
    EXPECT_EQ(FBuffer->SelText(), QStringLiteral("  one two three four\n  five six"));
}

TEST_F(MarkupCommands, RemoveTagsOpensTheTextAndKeepsTheOptions) {
    Load("<h1>Title</h1><p>One &auml;</p><p>Two&nbsp;&euro;</p>|");
    // The prompt opens with the context's current options: wrap on, line length 80.
    FPrompts.Expect(TPromptCall::pkRemoveTags, [](TPromptCall& c) {
        EXPECT_TRUE(c.RemoveTags.Wrap);
        EXPECT_EQ(c.RemoveTags.LineLength, 80);
        c.RemoveTags.UseHeadLine = false;
        return true;
    });
    EXPECT_TRUE(Run("ActionRemoveTags"));
    EXPECT_EQ(FContext.OpenedCount(), 1);
    // The tag-free text with decoded references is opened as one new document, and the source
    // stays unchanged.
    EXPECT_EQ(FContext.OpenedText(), QStringLiteral("TitleOne ä\n\nTwo €"));
    EXPECT_FALSE(FContext.RemoveTagsOptions().UseHeadLine) << "OK keeps the options";
    EXPECT_EQ(FBuffer->Text(),
              QStringLiteral("<h1>Title</h1><p>One &auml;</p><p>Two&nbsp;&euro;</p>"));

    FPrompts.Expect(TPromptCall::pkRemoveTags, [](TPromptCall& c) {
        EXPECT_FALSE(c.RemoveTags.UseHeadLine);
        c.RemoveTags.ExtraLine = false;
        return false;
    });
    EXPECT_FALSE(Run("ActionRemoveTags"));
    // On cancel the command returns false and the stored options keep ExtraLine true.
    EXPECT_TRUE(FContext.RemoveTagsOptions().ExtraLine) << "Cancel keeps the old options";

    // Only blanks and a no-break space remain, so a message appears, nothing is opened and the
    // count stays 1.
    Load("<p> &nbsp; </p>|");
    FPrompts.Expect(TPromptCall::pkRemoveTags, [](TPromptCall&) { return true; });
    QuillTest::Prompt().ExpectMessage(QStringLiteral("No untagged text found!"), mbOk);
    EXPECT_FALSE(Run("ActionRemoveTags"));
    EXPECT_EQ(FContext.OpenedCount(), 1);
}

TEST_F(MarkupCommands, DecodeShowsTheAddress) {
    // Decoding works both on the quoted code string of a call, with the caret inside it, and on a
    // selected bare code.
    for (const char* doc : {"x('ab', '200:1|69:170');", "x [200:169:170|"}) {
        SCOPED_TRACE(doc);
        Load(doc);
        QuillTest::Prompt().ExpectMessage(QStringLiteral("Decoded text:\r\nab"), mbOk);
        EXPECT_TRUE(Run("ActionDecode"));
    }
    // Without apostrophes around the code and without a selection, nothing is decoded and no
    // message appears.
    Load("no apostrophes 200:1|69:170");
    EXPECT_FALSE(Run("ActionDecode"));
}

TEST_F(MarkupCommands, CharacterReferenceDialogInsertsTheChosenReference) {
    Load("a|b");
    FPrompts.Expect(TPromptCall::pkCharRef, [](TPromptCall& c) {
        // GroupCount matches the table's two groups.
        EXPECT_EQ(c.GroupCount, 2);
        c.Text1 = QStringLiteral("&euro;");
        return true;
    });
    EXPECT_TRUE(Run("ActionHtmlCode"));
    EXPECT_EQ(Marked(), QStringLiteral("a&euro;|b"));

    // With an empty table the dialog is not shown; the command reports a message and inserts
    // nothing.
    FContext.Table().Clear();
    QuillTest::Prompt().ExpectMessage(QStringLiteral("No character table loaded!"), mbOk);
    EXPECT_FALSE(Run("ActionHtmlCode"));
    EXPECT_EQ(FBuffer->Text(), QStringLiteral("a&euro;b"));
}

TEST_F(MarkupCommands, EditTagKeepsTheAttributesBeforeTheAddress) {
    Load("<p><a hreflang=\"de\" href=\"old.htm\" target=\"_top\">Two\nlines</a>|</p>");
    FContext.SetTagMark(FindTagAt(*FBuffer, {5, 1}));
    ASSERT_EQ(FContext.TagMark().TagType, ttHRef);
    FPrompts.Expect(TPromptCall::pkRef, [](TPromptCall& c) {
        EXPECT_EQ(c.Ref.Caption, QStringLiteral("Edit link"));
        EXPECT_EQ(c.Ref.Address, QStringLiteral("old.htm"));
        // Attributes before href stay in the text and are not offered; only those after it are.
        EXPECT_EQ(c.Ref.Attributes, QStringLiteral(" target=\"_top\""));
        // Line breaks in the link text reach the prompt as '|', and '|' in the answer becomes line
        // breaks again.
        EXPECT_EQ(c.Ref.Text, QStringLiteral("Two|lines"));
        c.Ref.Address = QStringLiteral("new.htm");
        c.Ref.Attributes.clear();
        c.Ref.Text = QStringLiteral("One|two|three");
        return true;
    });
    ASSERT_TRUE(Run("ActionEditTag"));
    EXPECT_EQ(FBuffer->Text(),
              QStringLiteral("<p><a hreflang=\"de\" href=\"new.htm\">One\ntwo\nthree</a></p>"));
    // The caret ends on the '<' of the tag, column 4.
    EXPECT_EQ(FBuffer->CaretXY(), (TBufferCoord{4, 1})) << "at the tag";
    // The mark is cleared after the edit, so a further edit needs a new FindTagAt.
    EXPECT_EQ(FContext.TagMark().TagType, ttNone);
    FBuffer->Undo();
    EXPECT_EQ(FBuffer->Text(),
              QStringLiteral(
                  "<p><a hreflang=\"de\" href=\"old.htm\" target=\"_top\">Two\nlines</a></p>"));
}

TEST_F(MarkupCommands, EditTagOfAnImageAndAnEmptyLinkText) {
    // The upper-case tag is found, but only the attributes after SRC are offered.
    Load("<IMG alt=\"a\" SRC=\"x.png\" width=\"3\">|");
    FContext.SetTagMark(FindTagAt(*FBuffer, {3, 1}));
    FPrompts.Expect(TPromptCall::pkImage, [](TPromptCall& c) {
        EXPECT_EQ(c.Image.Image, QStringLiteral("x.png"));
        EXPECT_EQ(c.Image.Attributes, QStringLiteral(" width=\"3\""));
        c.Image.Image = QStringLiteral("y.png");
        return true;
    });
    ASSERT_TRUE(Run("ActionEditTag"));
    // The tag name and src are rewritten in lower case, and alt before them stays.
    EXPECT_EQ(FBuffer->Text(), QStringLiteral("<img alt=\"a\" src=\"y.png\" width=\"3\">"));

    Load("<a href=\"x\"></a> after|");
    FContext.SetTagMark(FindTagAt(*FBuffer, {3, 1}));
    FPrompts.Expect(TPromptCall::pkRef, [](TPromptCall& c) {
        EXPECT_TRUE(c.Ref.Text.isEmpty());
        return true;
    });
    ASSERT_TRUE(Run("ActionEditTag"));
    // With empty link text the caret ends between the tags.
    EXPECT_EQ(Marked(), QStringLiteral("<a href=\"x\">|</a> after")) << "ready to type the text";
}

TEST_F(MarkupCommands, EditTagCancelledOrWithoutATagChangesNothing) {
    Load("<a href=\"x\">[link</a> te|xt");
    FContext.SetTagMark(FindTagAt(*FBuffer, {3, 1}));
    // The pkRef prompt is answered with cancel.
    FPrompts.ExpectCancel(TPromptCall::pkRef);
    EXPECT_FALSE(Run("ActionEditTag"));
    EXPECT_EQ(FBuffer->Text(), QStringLiteral("<a href=\"x\">link</a> text"));
    EXPECT_EQ(FBuffer->SelText(), QStringLiteral("link</a> te")) << "the old selection";
    // The mark is cleared even after a cancel.
    EXPECT_FALSE(Run("ActionEditTag")) << "the tag was forgotten";
}

TEST_F(MarkupCommands, EncodedMailAddressIsWrittenByAScript) {
    FContext.SetMailKey(200);
    // The selection keeps its two-space indent. The script takes that indent, and its inner lines
    // get two more spaces.
    Load("  [Write me|");
    FPrompts.Expect(TPromptCall::pkMail, [](TPromptCall& c) {
        c.Text1 = QStringLiteral("ab");
        return true;
    });
    ASSERT_TRUE(Run("ActionMailtoCode"));
    // The selected text becomes the first argument, and the encoded address built with the mail
    // key becomes the second.
    EXPECT_EQ(FBuffer->Text(),
              QStringLiteral("  <script language=\"JavaScript\" type=\"text/javascript\">\n"
                             "    MailEncode('Write me',\n"
                             "    '200:169:170');\n"
                             "  </script>\n"));

    // Without a link text the caret waits between the quotes for it.
    Load("  |");
    FPrompts.Expect(TPromptCall::pkMail, [](TPromptCall& c) {
        c.Text1 = QStringLiteral("ab");
        return true;
    });
    ASSERT_TRUE(Run("ActionMailtoCode"));
    EXPECT_EQ(Marked().split(u'\n')[1], QStringLiteral("    MailEncode('|',"));

    // Without an address a plain mail link, the caret after "mailto:".
    Load("[Mail us|");
    FPrompts.Expect(TPromptCall::pkMail, [](TPromptCall& c) {
        c.Text1.clear();
        return true;
    });
    ASSERT_TRUE(Run("ActionMailtoCode"));
    // An empty address falls back to a plain mail link around the selection, with the caret in the
    // address.
    EXPECT_EQ(Marked(), QStringLiteral("<a href=\"mailto:|\">Mail us</a>"));
}
