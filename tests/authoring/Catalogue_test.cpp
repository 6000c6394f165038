// Every action of the catalogue, walked once on a small document and held
// against a table typed in here from the command tables (not taken from the
// program's own table): name, caption, tag, category, default key, handler,
// the prompt it shows and exactly what it writes.
#include "authoring/AuthoringActions.h"
#include "authoring/TagEngine.h"

#include "ScriptedAuthoringPrompts.h"
#include "TestBuffers.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

constexpr TColorInt Answer = RgbInt(0x12, 0x34, 0x56);

// What the command asks before it writes.
struct TAsk {
    enum { None, Value, Color, Texts, File } Kind = None;
    const char* Title = "";   // prompt or dialog title
    const char* Default = ""; // proposed value
    TAttrType Type = atNumber;
    TColorInt DefaultColor = 0;
    const char* Reply = ""; // the user's answer (text kinds)
};

TAsk NoAsk() {
    return {};
}
TAsk AskValue(const char* prompt, TAttrType type, const char* def, const char* reply) {
    return {TAsk::Value, prompt, def, type, 0, reply};
}
TAsk AskColor(const char* title, TColorInt def) {
    return {TAsk::Color, title, "", atNumber, def, ""};
}

struct TExpectedAction {
    const char* Name;
    const char* Caption;
    int Tag;
    const char* Category;
    const char* Keys; // default shortcut, portable text
    const char* Handler;
    TAsk Ask;
    // The document after the command, "|" marking the caret. It starts as
    // "x\n  " with the caret at the end of line 2 unless `Start` says otherwise.
    const char* Result;
    const char* CssSelector = nullptr; // for tag pairs: what a style sheet gets instead
    const char* Start = nullptr;       // a start text of its own, "|" marking the caret
};

const char* const Doc = "x\n  |";

// clang-format off
const TExpectedAction Expected[] = {
    // Structure and text
    {"ActionHead", "Html &head", 4401, "Global", "", "ActionHeadExecute", NoAsk(), "x\n  <head>\n    |\n  </head>", "head"},
    {"ActionTitle", "&Title", 4402, "Global", "", "ActionTitleExecute", NoAsk(), "x\n  <title>|</title>", "title"},
    {"ActionBody", "&Body", 4414, "Global", "", "ActionBodyExecute", NoAsk(), "x\n  <body>\n    |\n  </body>", "body"},
    {"ActionSection", "&Paragraph", 4404, "Global", "Ctrl+P", "ActionSectionExecute", NoAsk(), "x\n  <p>|</p>", "p"},
    {"ActionNewline", "New &line", 4951, "Wrapping", "Ctrl+N", "ActionNewLineExecute", NoAsk(), "x\n  <br>\n  |"},
    {"ActionHorLine", "Hor. &line", 4409, "Global", "Ctrl+Shift+H", "ActionHorLineExecute", NoAsk(), "x\n  <hr>\n  |"},
    {"ActionClear", "End of &text wrapping", 4954, "Wrapping", "", "ActionClearExecute", NoAsk(), "x\n  <br clear=\"all\">\n  |"},
    {"ActionNoBreak", "&No line break", 4952, "Wrapping", "", "ActionNoBreakExecute", NoAsk(), "x\n  <nobr>|</nobr>", "nobr"},
    {"ActionSoftHyphen", "&Soft hyphen", 4953, "Wrapping", "", "ActionSoftHyphenExecute", NoAsk(), "x\n  &shy;|"},
    {"ActionFixSpace", "Fix &space", 4410, "Global", "Ctrl+Space", "ActionFixSpaceExecute", NoAsk(), "x\n  &nbsp;|"},
    {"ActionDiv", "Text&region", 4412, "Global", "", "ActionDivExecute", NoAsk(), "x\n  <div>\n    |\n  </div>", "div"},
    {"ActionSpan", "&Inline container", 4418, "Global", "", "ActionSpanExecute", NoAsk(), "x\n  <span>|</span>", "span"},
    {"ActionQuote", "&Citation", 4417, "Global", "", "ActionQuoteExecute", NoAsk(), "x\n  <blockquote>\n    |\n  </blockquote>", "blockquote"},
    {"ActionTextAlignLeft", "Align &left", 4707, "Fonts", "", "ActionTextAlignLeftExecute", NoAsk(), "x\n  <div align=\"left\">\n    |\n  </div>", "div:?"},
    {"ActionTextAlignCenter", "&Centered", 4708, "Fonts", "", "ActionTextAlignCenterExecute", NoAsk(), "x\n  <div align=\"center\">\n    |\n  </div>", "div:?"},
    {"ActionTextAlignRight", "Align &right", 4709, "Fonts", "", "ActionTextAlignRightExecute", NoAsk(), "x\n  <div align=\"right\">\n    |\n  </div>", "div:?"},
    {"ActionHd1", "Size &1", 4701, "Fonts", "Alt+1", "ActionHd1Execute", NoAsk(), "x\n  <h1>|</h1>", "h1"},
    {"ActionHd2", "Size &2", 4702, "Fonts", "Alt+2", "ActionHd2Execute", NoAsk(), "x\n  <h2>|</h2>", "h2"},
    {"ActionHd3", "Size &3", 4703, "Fonts", "Alt+3", "ActionHd3Execute", NoAsk(), "x\n  <h3>|</h3>", "h3"},
    {"ActionHd4", "Size &4", 4704, "Fonts", "Alt+4", "ActionHd4Execute", NoAsk(), "x\n  <h4>|</h4>", "h4"},
    {"ActionHd5", "Size &5", 4705, "Fonts", "Alt+5", "ActionHd5Execute", NoAsk(), "x\n  <h5>|</h5>", "h5"},
    {"ActionHd6", "Size &6", 4706, "Fonts", "Alt+6", "ActionHd6Execute", NoAsk(), "x\n  <h6>|</h6>", "h6"},
    {"ActionBig", "&Big", 4710, "Fonts", "", "ActionBigExecute", NoAsk(), "x\n  <big>|</big>", "big"},
    {"ActionSmall", "&Small", 4711, "Fonts", "", "ActionSmallExecute", NoAsk(), "x\n  <small>|</small>", "small"},
    {"ActionBold", "B&old", 4712, "Fonts", "Ctrl+B", "ActionBoldExecute", NoAsk(), "x\n  <b>|</b>", "b"},
    {"ActionItalic", "&Italic", 4713, "Fonts", "Ctrl+I", "ActionItalicExecute", NoAsk(), "x\n  <i>|</i>", "i"},
    {"ActionULine", "&Underlined", 4714, "Fonts", "Ctrl+U", "ActionULineExecute", NoAsk(), "x\n  <u>|</u>", "u"},
    {"ActionPre", "&Preformatted", 4715, "Fonts", "Ctrl+Shift+P", "ActionPreExecute", NoAsk(), "x\n  <pre>\n    |\n  </pre>", "pre"},
    {"ActionTeletype", "&Typewriter", 4716, "Fonts", "", "ActionTeletypeExecute", NoAsk(), "x\n  <tt>|</tt>", "tt"},
    {"ActionStrike", "&Striked", 4717, "Fonts", "", "ActionStrikeExecute", NoAsk(), "x\n  <strike>|</strike>", "strike"},
    {"ActionSub", "&Subscript", 4718, "Fonts", "Ctrl+J", "ActionSubExecute", NoAsk(), "x\n  <sub>|</sub>", "sub"},
    {"ActionSup", "&Superscript", 4719, "Fonts", "Ctrl+H", "ActionSupExecute", NoAsk(), "x\n  <sup>|</sup>", "sup"},
    {"ActionStrong", "&Strong", 4720, "Fonts", "", "ActionStrongExecute", NoAsk(), "x\n  <strong>|</strong>", "strong"},
    {"ActionEmp", "&Emphasized", 4721, "Fonts", "", "ActionEmpExecute", NoAsk(), "x\n  <em>|</em>", "em"},
    {"ActionFontColor", "&Color", 4722, "Fonts", "", "ActionFontColorExecute", AskColor("Font color", 0), "x\n   style=\"color:#123456;\"|"},
    {"ActionComment", "&Comment", 4411, "Global", "Ctrl+Shift+K", "ActionCommentExecute",
     {TAsk::Texts, "Insert comment", "Text:", atNumber, 0, "note"}, "x\n  <!-- note| -->"},

    // Lists
    {"ActionUList", "&Symbolic", 4501, "Lists", "", "ActionUListExecute", NoAsk(), "x\n  <ul>\n    |\n  </ul>", "ul"},
    {"ActionNList", "&Numbered", 4502, "Lists", "", "ActionNListExecute", NoAsk(), "x\n  <ol>\n    |\n  </ol>", "ol"},
    {"ActionListItem", "&Item", 4503, "Lists", "Ctrl+L", "ActionListItemExecute", NoAsk(), "x\n  <li>|</li>", "li"},
    {"ActionGlosDef", "&Definition", 4504, "Lists", "", "ActionGlosDefExecute", NoAsk(), "x\n  <dl>\n    |\n  </dl>", "dl"},
    {"ActionGlosTitle", "&Title", 4505, "Lists", "", "ActionGlosTitleExecute", NoAsk(), "x\n  <dt>|</dt>", "dt"},
    {"ActionGlosItem", "&Description", 4506, "Lists", "", "ActionGlosItemExecute", NoAsk(), "x\n  <dd>|</dd>", "dd"},
    {"ActionDetails", "&Details", 4515, "Lists", "", "ActionDetailsExecute", NoAsk(), "x\n  <details>|</details>", "details"},
    {"ActionSummary", "S&ummary", 4516, "Lists", "", "ActionSummaryExecute", NoAsk(), "x\n  <summary>|</summary>", "summary"},
    {"ActionListDisc", "&Disc", 4507, "Lists", "", "ActionListDiscExecute", NoAsk(), "x\n   type=\"disc\"|"},
    {"ActionListSquare", "&Square", 4508, "Lists", "", "ActionListSquareExecute", NoAsk(), "x\n   type=\"square\"|"},
    {"ActionListCircle", "&Circle", 4509, "Lists", "", "ActionListCircleExecute", NoAsk(), "x\n   type=\"circle\"|"},
    {"ActionUAlpha", "&A,B,C", 4511, "Lists", "", "ActionList4Execute", NoAsk(), "x\n   type=\"A\"|"},
    {"ActionLAlpha", "a,&b,c", 4512, "Lists", "", "ActionList5Execute", NoAsk(), "x\n   type=\"a\"|"},
    {"ActionRUNum", "&I,II,III", 4513, "Lists", "", "ActionList6Execute", NoAsk(), "x\n   type=\"I\"|"},
    {"ActionRLNum", "i,&ii,iii", 4514, "Lists", "", "ActionList7Execute", NoAsk(), "x\n   type=\"i\"|"},
    {"ActionListStart", "&Start value", 4510, "Lists", "", "ActionListStartExecute",
     AskValue("Start value", atNumber, "1", "3"), "x\n   start=\"3\"|"},

    // Attributes
    {"ActionAlignLeft", "&Left", 4100, "Alignment", "", "ActionAlignLeftExecute", NoAsk(), "x\n   align=\"left\"|"},
    {"ActionAlignCenter", "&Centered", 4101, "Alignment", "", "ActionAlignCenterExecute", NoAsk(), "x\n   align=\"center\"|"},
    {"ActionAlignRight", "&right", 4102, "Alignment", "", "ActionAlignRightExecute", NoAsk(), "x\n   align=\"right\"|"},
    {"ActionAlignJust", "&Justify", 4106, "Alignment", "", "ActionAlignJustExecute", NoAsk(), "x\n   align=\"justify\"|"},
    {"ActionAlignChar", "at &character", 4107, "Alignment", "", "ActionAlignCharExecute", NoAsk(), "x\n   align=\"char\" char=\"|\""},
    {"ActionAlignTop", "&Top", 4103, "Alignment", "", "ActionAlignTopExecute", NoAsk(), "x\n   valign=\"top\"|"},
    {"ActionAlignMiddle", "&Middle", 4104, "Alignment", "", "ActionAlignMiddleExecute", NoAsk(), "x\n   valign=\"middle\"|"},
    {"ActionAlignBottom", "&Bottom", 4105, "Alignment", "", "ActionAlignBottomExecute", NoAsk(), "x\n   valign=\"bottom\"|"},
    {"ActionAlignBase", "at &base line", 4108, "Alignment", "", "ActionAlignBaseExecute", NoAsk(), "x\n   valign=\"baseline\"|"},
    {"ActionWidth", "&Width", 4002, "Dimensions", "", "ActionWidthExecute", AskValue("Width:", atSize, "100%", ""), "x\n   width=\"|\""},
    {"ActionHeight", "&Height", 4001, "Dimensions", "", "ActionHeightExecute", AskValue("Height:", atSize, "30", "2.5em"), "x\n   height=\"2.5em\"|"},
    {"ActionBgColor", "Background &color", 4202, "Colors", "", "ActionBgColorExecute", AskColor("Background color", 16777215), "x\n   bgcolor=\"#123456\"|"},
    {"ActionTextColor", "&Text color", 4201, "Colors", "", "ActionTextColorExecute", AskColor("Text color", 0), "x\n   text=\"#123456\"|"},
    {"ActionLinkColor", "Color of &links", 4203, "Colors", "", "ActionLinkColorExecute", AskColor("Color of links", 16711680), "x\n   link=\"#123456\"|"},
    {"ActionVisitColor", "Color of &visited links", 4204, "Colors", "", "ActionVisitColorExecuteExecute", AskColor("Color of visited links", 16711935), "x\n   vlink=\"#123456\"|"},
    {"ActionActColor", "Color of &active links", 4205, "Colors", "", "ActionActColorExecute", AskColor("Color of active links", 255), "x\n   alink=\"#123456\"|"},
    {"ActionBgImg", "Background &image", 4207, "Colors", "", "ActionBgImgExecute", {TAsk::File, "Background image"}, "x\n   background=\"img/bg.png\"|"},
    {"ActionColor", "&Color", 4206, "Colors", "", "ActionColorExecute", AskColor("Select color", RgbInt(0, 255, 0)), "a:#123456|;", nullptr, "a:#00F|F00;"},
};
// clang-format on

// Text with a "|" caret marker -> text and caret.
std::pair<QString, TBufferCoord> Split(const char* marked) {
    const QStringList lines = QString::fromUtf8(marked).split(u'\n');
    TBufferCoord caret;
    QStringList clean;
    for (int i = 0; i < lines.size(); ++i) {
        QString l = lines[i];
        const qsizetype at = l.indexOf(u'|');
        if (at >= 0) {
            caret = TBufferCoord{static_cast<int>(at) + 1, i + 1};
            l.remove(at, 1);
        }
        clean << l;
    }
    return {clean.join(u'\n'), caret};
}

class Catalogue : public TQuillTest {
protected:
    void SetUp() override {
        FActions = std::make_unique<TAuthoringActions>(
            nullptr, [this]() -> TAuthoringContext* { return FContext; });
        FSite = QuillTest::MakeDir(QStringLiteral("site"));
    }

    // Runs one action on a fresh editor; returns the text with a "|" at the caret.
    QString Run(const TExpectedAction& e, TFileTypes type, const char* start) {
        const auto [text, caret] = Split(start);
        TTestBuffer buffer(TBufferKind::Editor, text, 2, true);
        buffer->SetCaretXY(caret);
        TPlainAuthoringContext context(*buffer, FPrompts, FColors, type);
        context.SetTextPath(FSite + u'/');
        FContext = &context;
        QAction* action = FActions->Action(QLatin1String(e.Name));
        if (!action) {
            ADD_FAILURE() << "no action " << e.Name;
            return {};
        }
        action->trigger();
        FContext = nullptr;
        QString result = buffer->Text();
        const TBufferCoord c = buffer->CaretXY();
        QStringList lines = result.split(u'\n');
        lines[c.Line - 1].insert(c.Char - 1, u'|');
        EXPECT_FALSE(buffer->SelAvail());
        return lines.join(u'\n');
    }

    void Script(const TAsk& ask) {
        switch (ask.Kind) {
        case TAsk::None:
            break;
        case TAsk::Value:
            FPrompts.Expect(TPromptCall::pkValue, [ask](TPromptCall& c) {
                EXPECT_EQ(c.Title, QString::fromUtf8(ask.Title));
                EXPECT_EQ(c.Text1, QString::fromUtf8(ask.Default));
                EXPECT_EQ(c.AttrType, ask.Type);
                c.Text1 = QString::fromUtf8(ask.Reply);
                return true;
            });
            break;
        case TAsk::Color:
            FPrompts.Expect(TPromptCall::pkColor, [ask](TPromptCall& c) {
                EXPECT_EQ(c.Title, QString::fromUtf8(ask.Title));
                EXPECT_EQ(c.Color, ask.DefaultColor);
                c.Color = Answer;
                return true;
            });
            break;
        case TAsk::Texts:
            FPrompts.Expect(TPromptCall::pkTexts, [ask](TPromptCall& c) {
                EXPECT_EQ(c.Title, QString::fromUtf8(ask.Title));
                EXPECT_EQ(c.Label1, QString::fromUtf8(ask.Default));
                EXPECT_TRUE(c.Label2.isEmpty());
                c.Text1 = QString::fromUtf8(ask.Reply);
                return true;
            });
            break;
        case TAsk::File: {
            const QString site = FSite;
            QuillTest::Prompt().ExpectFiles([site, ask](TFileRequest& r) {
                EXPECT_EQ(r.Title, QString::fromUtf8(ask.Title));
                EXPECT_EQ(r.Folder, site + u'/');
                return QStringList{site + QStringLiteral("/img/bg.png")};
            });
            break;
        }
        }
    }

    std::unique_ptr<TAuthoringActions> FActions;
    TAuthoringContext* FContext = nullptr;
    TScriptedAuthoringPrompts FPrompts;
    TCustomColors FColors{};
    QString FSite;
};

TEST_F(Catalogue, EveryActionIsThereWithItsNameCaptionTagCategoryKeyAndHandler) {
    QSet<QString> expectedNames;
    for (const TExpectedAction& e : Expected) {
        SCOPED_TRACE(e.Name);
        expectedNames.insert(QLatin1String(e.Name));
        QAction* a = FActions->Action(QLatin1String(e.Name));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->objectName(), QLatin1String(e.Name));
        EXPECT_EQ(a->text(), QString::fromUtf8(e.Caption));
        EXPECT_EQ(a->data().toInt(), e.Tag);
        EXPECT_EQ(a->property("category").toString(), QLatin1String(e.Category));
        EXPECT_EQ(a->property("handler").toString(), QLatin1String(e.Handler));
        EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText), QLatin1String(e.Keys));
        const QString hint = a->property("hint").toString();
        // Body colours have no hint (the keyboard layout dialog leaves them out).
        if (e.Tag >= 4201 && e.Tag <= 4205) {
            EXPECT_TRUE(hint.isEmpty());
        } else {
            EXPECT_FALSE(hint.isEmpty());
            EXPECT_EQ(a->toolTip(), hint);
        }
    }
    QSet<QString> actual;
    for (QAction* a : FActions->Actions())
        actual.insert(a->objectName());
    EXPECT_EQ(actual, expectedNames) << "actions missing or not expected";
    EXPECT_EQ(FActions->Actions().size(), int(std::size(Expected))) << "no action twice";
    EXPECT_EQ(FActions->Action(QStringLiteral("ActionColor"))->property("hint").toString(),
              QStringLiteral("Insert or change color value"));
}

TEST_F(Catalogue, EveryActionWritesExactlyItsMarkup) {
    for (const TExpectedAction& e : Expected) {
        SCOPED_TRACE(e.Name);
        Script(e.Ask);
        EXPECT_EQ(Run(e, ftHtml, e.Start ? e.Start : Doc), QString::fromUtf8(e.Result));
        EXPECT_EQ(FPrompts.Pending(), 0) << "the command asked nothing";
    }
}

TEST_F(Catalogue, EveryTagPairBecomesARuleInAStyleSheet) {
    int pairs = 0;
    for (const TExpectedAction& e : Expected) {
        if (!e.CssSelector) continue;
        SCOPED_TRACE(e.Name);
        ++pairs;
        const QString expected =
            QStringLiteral("x\n  %1 {\n    |\n    }").arg(QLatin1String(e.CssSelector));
        EXPECT_EQ(Run(e, ftCss, Doc), expected);
    }
    EXPECT_EQ(pairs, 37);
}

TEST_F(Catalogue, CancelledPromptsChangeNothing) {
    for (const TExpectedAction& e : Expected) {
        if (e.Ask.Kind == TAsk::None) continue;
        SCOPED_TRACE(e.Name);
        switch (e.Ask.Kind) {
        case TAsk::Value:
            FPrompts.ExpectCancel(TPromptCall::pkValue);
            break;
        case TAsk::Color:
            FPrompts.ExpectCancel(TPromptCall::pkColor);
            break;
        case TAsk::Texts:
            FPrompts.ExpectCancel(TPromptCall::pkTexts);
            break;
        case TAsk::File:
            QuillTest::Prompt().ExpectFiles(QStringList{});
            break;
        case TAsk::None:
            break;
        }
        const char* start = e.Start ? e.Start : Doc;
        EXPECT_EQ(Run(e, ftHtml, start), QString::fromUtf8(start));
    }
}

TEST_F(Catalogue, CommentWrapsASelectionByDocumentType) {
    const TExpectedAction& comment =
        *std::find_if(std::begin(Expected), std::end(Expected),
                      [](const auto& e) { return qstrcmp(e.Name, "ActionComment") == 0; });
    struct TCase {
        TFileTypes Type;
        const char* Result;
    } cases[] = {
        {ftHtml, "a <!-- word|--> b"}, {ftCss, "a /* word| */ b"}, {ftJs, "a /* word| */ b"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Type);
        TTestBuffer buffer(TBufferKind::Editor, QStringLiteral("a word b"));
        buffer->SetSelection(TBufferCoord{3, 1}, TBufferCoord{7, 1});
        TPlainAuthoringContext context(*buffer, FPrompts, FColors, c.Type);
        FContext = &context;
        FActions->Action(QLatin1String(comment.Name))->trigger();
        FContext = nullptr;
        const auto [text, caret] = Split(c.Result);
        EXPECT_EQ(buffer->Text(), text);
        EXPECT_EQ(buffer->CaretXY(), caret);
        EXPECT_EQ(buffer->SelText(),
                  QStringLiteral("word")); // selected again, the caret at its end
    }
    // Without a selection a script document gets a C comment around the text.
    FPrompts.ExpectTexts(QStringLiteral("note"));
    EXPECT_EQ(Run(comment, ftJs, Doc), QStringLiteral("x\n  /* note| */"));
}

TEST_F(Catalogue, NoColorWritesWhiteAndColorValueKeepsItsHash) {
    const TExpectedAction* bg = nullptr;
    const TExpectedAction* color = nullptr;
    for (const TExpectedAction& e : Expected) {
        if (qstrcmp(e.Name, "ActionBgColor") == 0) bg = &e;
        if (qstrcmp(e.Name, "ActionColor") == 0) color = &e;
    }
    FPrompts.ExpectColor(clNone);
    EXPECT_EQ(Run(*bg, ftHtml, Doc), QStringLiteral("x\n   bgcolor=\"#FFFFFF\"|"));

    // Caret right behind the digits, and before them after the "#".
    FPrompts.ExpectColor(RgbInt(255, 128, 0));
    EXPECT_EQ(Run(*color, ftCss, "color: #00ff00|;"), QStringLiteral("color: #FF8000|;"));
    FPrompts.ExpectColor(RgbInt(255, 128, 0));
    EXPECT_EQ(Run(*color, ftHtml, "<font color=\"#|0000FF\">"),
              QStringLiteral("<font color=\"#FF8000|\">"));
    EXPECT_EQ(FPrompts.Calls().back().Color, RgbInt(0, 0, 255));
    // Not on a word: the digits are inserted at the caret, nothing is replaced.
    FPrompts.ExpectColor(RgbInt(255, 128, 0));
    EXPECT_EQ(Run(*color, ftHtml, "a #| b"), QStringLiteral("a #FF8000| b"));
    EXPECT_EQ(FPrompts.Calls().back().Color, 0);
}

TEST_F(Catalogue, EachCommandIsOneUndoStep) {
    TTestBuffer buffer(TBufferKind::Editor, QStringLiteral("a word b"));
    buffer->SetSelection(TBufferCoord{3, 1}, TBufferCoord{7, 1});
    TPlainAuthoringContext context(*buffer, FPrompts, FColors, ftHtml);
    FContext = &context;
    FActions->Action(QStringLiteral("ActionDiv"))
        ->trigger(); // several edits: line break, block, selection
    FContext = nullptr;
    EXPECT_EQ(buffer->Text(), QStringLiteral("a  b\n<div>\nword\n</div>"));
    buffer->Undo();
    EXPECT_EQ(buffer->Text(), QStringLiteral("a word b"));
    EXPECT_FALSE(buffer->CanUndo());
}

TEST_F(Catalogue, WithoutADocumentNothingRuns) {
    EXPECT_FALSE(FActions->Execute(*FindAuthoringCommand("ActionBold")));
    FActions->Action(QStringLiteral("ActionWidth"))->trigger(); // no prompt either
}

TEST_F(Catalogue, DefaultKeysFeedTheKeyboardLayout) {
    const std::vector<KeyLayout::TActionKey> keys = FActions->DefaultKeys();
    ASSERT_EQ(keys.size(), std::size(Expected));
    TKeyStrokes layout = KeyLayout::Default(keys);
    // Ctrl+N belongs to the line break action, not to the editor's "Insert line".
    const TKeyStroke* newline = KeyLayout::FindKey(layout, 'N', KeyCodes::ssCtrl);
    ASSERT_NE(newline, nullptr);
    EXPECT_EQ(newline->Command, 4951);

    // A changed layout moves the shortcut.
    for (TKeyStroke& s : layout) {
        if (s.Command == 4712) s.Key = 'Q';
    }
    FActions->ApplyKeyStrokes(layout);
    EXPECT_EQ(FActions->Action(QStringLiteral("ActionBold"))
                  ->shortcut()
                  .toString(QKeySequence::PortableText),
              QStringLiteral("Ctrl+Q"));
    EXPECT_EQ(FActions->Action(QStringLiteral("ActionItalic"))
                  ->shortcut()
                  .toString(QKeySequence::PortableText),
              QStringLiteral("Ctrl+I"));
}

TEST_F(Catalogue, DefaultKeysRunTheActionsWhileTypingInTheEditor) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* editor = new TSourceEditor(&window);
    layout->addWidget(editor);
    window.addActions(FActions->Actions());
    // The main window's layout: the actions' keys win over the editor's own.
    editor->SetKeyStrokes(KeyLayout::Default(FActions->DefaultKeys()));
    editor->Buffer().SetTabWidth(2);
    TPlainAuthoringContext context(editor->Buffer(), FPrompts, FColors, ftHtml);
    FContext = &context;
    window.resize(400, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    editor->setFocus();

    struct TKey {
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
        const char* Result;
    } keys[] = {
        {Qt::Key_B, Qt::ControlModifier, "<b>|</b>"},
        {Qt::Key_I, Qt::ControlModifier, "<i>|</i>"},
        {Qt::Key_1, Qt::AltModifier, "<h1>|</h1>"},
        {Qt::Key_6, Qt::AltModifier, "<h6>|</h6>"},
        {Qt::Key_Space, Qt::ControlModifier, "&nbsp;|"},
        {Qt::Key_N, Qt::ControlModifier, "<br>\n|"},
        {Qt::Key_L, Qt::ControlModifier, "<li>|</li>"},
        {Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier, "<hr>\n|"},
    };
    for (const TKey& k : keys) {
        SCOPED_TRACE(k.Result);
        editor->Buffer().LoadText(QString());
        QTest::keyClick(editor, k.Key, k.Mods);
        QString text = editor->Buffer().Text();
        QStringList lines = text.split(u'\n');
        const TBufferCoord c = editor->Buffer().CaretXY();
        lines[c.Line - 1].insert(c.Char - 1, u'|');
        EXPECT_EQ(lines.join(u'\n'), QString::fromUtf8(k.Result));
    }
    // Plain typing still reaches the editor.
    editor->Buffer().LoadText(QString());
    QTest::keyClicks(editor, QStringLiteral("ab"));
    EXPECT_EQ(editor->Buffer().Text(), QStringLiteral("ab"));
    FContext = nullptr;
}

// Every action of a menu, its submenus included.
QSet<QString> ActionsIn(const QMenu* menu) {
    QSet<QString> names;
    for (QAction* a : menu->actions()) {
        if (a->menu())
            names += ActionsIn(a->menu());
        else if (!a->isSeparator())
            names.insert(a->objectName());
    }
    return names;
}

TEST_F(Catalogue, CodesMenusReachEveryAction) {
    QWidget owner;
    QSet<QString> all;
    for (QAction* a : FActions->Actions())
        all.insert(a->objectName());
    for (QMenu* menu :
         {FActions->CreateCodesMenu(&owner), FActions->CreateInsertCodeMenu(&owner)}) {
        SCOPED_TRACE(menu->title().toStdString());
        EXPECT_EQ(ActionsIn(menu), all);
        QStringList titles;
        for (QAction* a : menu->actions())
            if (a->menu()) titles << a->text();
        EXPECT_EQ(titles, (QStringList{QStringLiteral("&Global"), QStringLiteral("&Font"),
                                       QStringLiteral("&Lists"), QStringLiteral("Ali&gnment")}));
    }
    EXPECT_EQ(FActions->CreateCodesMenu(&owner)->title(), QStringLiteral("&Codes"));
    EXPECT_EQ(FActions->CreateInsertCodeMenu(&owner)->title(), QStringLiteral("Insert &code"));
}

TEST_F(Catalogue, DynamicToolbarsSelectThePageUnderTheMouse) {
    std::unique_ptr<TToolPages> pages(FActions->CreateToolPages(nullptr));
    pages->resize(700, 80);
    pages->show();
    QApplication::processEvents();
    QTabBar* tabs = pages->tabBar();
    auto hover = [&](int index) {
        QMouseEvent move(QEvent::MouseMove, tabs->tabRect(index).center(),
                         tabs->mapToGlobal(tabs->tabRect(index).center()), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tabs, &move);
    };
    pages->setCurrentIndex(0);
    hover(2);
    EXPECT_EQ(pages->currentIndex(), 0) << "off: hovering changes nothing";

    bool stored = false;
    QObject::connect(pages.get(), &TToolPages::DynamicToolbarsChanged,
                     [&stored](bool on) { stored = on; });
    pages->DynamicCheckBox()->click(); // the check box on page "Other"
    EXPECT_TRUE(stored);
    EXPECT_TRUE(pages->DynamicToolbars());
    hover(2);
    EXPECT_EQ(pages->currentIndex(), 2);
    EXPECT_EQ(pages->tabText(2), QStringLiteral("Lists"));

    // The setting from the main window shows in the check box.
    pages->SetDynamicToolbars(false);
    EXPECT_FALSE(pages->DynamicCheckBox()->isChecked());
    hover(1);
    EXPECT_EQ(pages->currentIndex(), 2);
    EXPECT_TRUE(pages->Page(QStringLiteral("Other"))->isAncestorOf(pages->DynamicCheckBox()));
}

} // namespace
