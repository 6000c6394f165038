// The commands with behaviour of their own: table and frame skeletons,
// style declarations by document type, the script argument, dates, file
// sizes and hash values. The pure helpers are held against tables of cases;
// the commands run through the executor with scripted prompts.
#include "authoring/DateFormats.h"
#include "authoring/FileHash.h"
#include "authoring/FileSizeText.h"
#include "authoring/HtStrings.h"
#include "authoring/ScriptArgument.h"
#include "authoring/TagEngine.h"

#include "ScriptedAuthoringPrompts.h"
#include "TestBuffers.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A document for one command: text with "|" at the caret (or "[" .. "]"
// around a selection), its type and buffer kind.
class TDoc {
public:
    // Parses the marked text line by line, taking at most the first "[", "|" and "]" on each line,
    // in that order. Each mark found is removed before the next is searched, so its 1-based column
    // refers to the text without the earlier marks. For "ab[cd]ef" the "[" sits at index 2, giving
    // anchor {3,1}; the line becomes "abcd]ef"; "]" then sits at index 4, giving caret {5,1}. A
    // mark on a later line overrides one found earlier.
    TDoc(TScriptedAuthoringPrompts& prompts, TCustomColors& colors, const char* marked,
         TFileTypes type = ftHtml, TBufferKind kind = TBufferKind::Editor, bool pastEol = true)
        : FBuffer(kind, QString()), FContext(*FBuffer, prompts, colors, type) {
        // Without ScrollPastEol the caret cannot stay beyond a line's end; the skeleton test
        // without virtual space depends on this.
        if (!pastEol) FBuffer->SetOptions(FBuffer->Options() & ~EditorOption::ScrollPastEol);
        QString text = QString::fromUtf8(marked);
        TBufferCoord caret;
        TBufferCoord anchor;
        bool hasAnchor = false;
        const QStringList lines = text.split(u'\n');
        QStringList clean;
        for (int i = 0; i < lines.size(); ++i) {
            QString l = lines[i];
            // The "[" is handled first so its column is taken before the other marks shift the
            // line; "|" and "]" both set the caret, which is the moving end of a selection.
            for (QChar mark : {u'[', u'|', u']'}) {
                const qsizetype at = l.indexOf(mark);
                if (at < 0) continue;
                // Buffer coordinates are 1-based in both column and line, hence the +1 on the
                // string index and on the list index.
                const TBufferCoord c{static_cast<int>(at) + 1, i + 1};
                if (mark == u'[') {
                    anchor = c;
                    hasAnchor = true;
                } else {
                    caret = c;
                }
                l.remove(at, 1);
            }
            clean << l;
        }
        // The clean text is loaded before any caret or selection is set, because the coordinates
        // refer to the text without the marks.
        FBuffer->LoadText(clean.join(u'\n'));
        if (hasAnchor)
            FBuffer->SetSelection(anchor, caret);
        else
            FBuffer->SetCaretXY(caret);
        // Commands that offer files start in the text path and write chosen files relative to it;
        // the trailing slash is part of what the frame test expects as the start folder.
        FContext.SetTextPath(QuillTest::Home() + u'/');
        FContext.SetLocale(QLocale(QLocale::English));
    }

    // A missing command name is recorded as a test failure but does not abort; the command is
    // never executed through a null pointer, and false is returned instead.
    bool Run(const char* name) {
        const TAuthoringCommand* command = FindAuthoringCommand(name);
        EXPECT_NE(command, nullptr) << name;
        return command && ExecuteAuthoringCommand(*command, FContext);
    }
    // The text with "|" at the caret.
    QString Marked() {
        // If the caret sits in virtual space past the line's end, the line is padded with blanks
        // so the "|" lands at the caret's column. A caret at {7,2} on an empty second line gives
        // six blanks and then "|".
        QStringList lines = FBuffer->Text().split(u'\n');
        const TBufferCoord c = FBuffer->CaretXY();
        QString& line = lines[c.Line - 1];
        if (line.size() < c.Char - 1) line += QString(c.Char - 1 - line.size(), u' ');
        line.insert(c.Char - 1, u'|');
        return lines.join(u'\n');
    }
    TEditorBuffer& Buffer() { return *FBuffer; }
    TPlainAuthoringContext& Context() { return FContext; }

private:
    // FBuffer must be declared before FContext: members are built in declaration order, and the
    // context's constructor takes *FBuffer.
    TTestBuffer FBuffer;
    TPlainAuthoringContext FContext;
};

// FPrompts is shared by every TDoc created in one test, so answers queued on it are consumed in
// the order the commands ask, across documents.
class Commands : public TQuillTest {
protected:
    TScriptedAuthoringPrompts FPrompts;
    TCustomColors FColors{};
};

// ---------------------------------------------------------------------------
// Table and frame skeletons

TEST_F(Commands, TableOfOneRowAndThreeColumnsIsSevenLinesWithTheCaretInTheFirstCell) {
    // Both buffer kinds must give the same text, caret and undo behaviour.
    for (TBufferKind kind : {TBufferKind::Editor, TBufferKind::Memory}) {
        SCOPED_TRACE(BufferKindName(kind));
        TDoc doc(FPrompts, FColors, "|", ftHtml, kind);
        // The answers are queued before Run: one row, three columns.
        FPrompts.ExpectTwoNumbers(1, 3);
        EXPECT_TRUE(doc.Run("ActionNewTable"));
        const QStringList lines = doc.Buffer().Text().split(u'\n');
        // Seven lines and the empty one after the last line break.
        EXPECT_EQ(lines, (QStringList{"<table>", "  <tr>", "    <td></td>", "    <td></td>",
                                      "    <td></td>", "  </tr>", "</table>", ""}));
        // The third line is four blanks and "<td>", eight characters, so column 9 lies between the
        // opening and closing tags of the first cell.
        EXPECT_EQ(doc.Buffer().CaretXY(), (TBufferCoord{9, 3}));
        // A single Undo restores the empty text, which shows the whole skeleton was inserted as
        // one undo step.
        doc.Buffer().Undo();
        EXPECT_EQ(doc.Buffer().Text(), QString()) << "one undo step";
    }
}

// The Tab value is the indent per nesting level: a row is indented once and a cell twice. Every
// case ends with a line break after "</table>". With a tab of 1, the rows get one blank and the
// cells two.
TEST_F(Commands, TableSkeletonFollowsTheTabWidth) {
    struct TCase {
        int Rows, Columns, Tab;
        const char* Text;
    } cases[] = {
        {1, 1, 2, "<table>\n  <tr>\n    <td></td>\n  </tr>\n</table>\n"},
        {2, 1, 4,
         "<table>\n    <tr>\n        <td></td>\n    </tr>\n    <tr>\n        <td></td>\n"
         "    </tr>\n</table>\n"},
        {1, 2, 1, "<table>\n <tr>\n  <td></td>\n  <td></td>\n </tr>\n</table>\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(BuildTableSkeleton(c.Rows, c.Columns, c.Tab), QString::fromUtf8(c.Text));
    }
}

TEST_F(Commands, TableReplacesTheSelectionAndOnlyItsFirstLineStartsAtTheCaret) {
    // The selection is "cd" with the caret after it; "  ab" before it and "ef" after it must
    // survive.
    TDoc doc(FPrompts, FColors, "  ab[cd]ef");
    FPrompts.ExpectTwoNumbers(1, 1);
    EXPECT_TRUE(doc.Run("ActionNewTable"));
    // The selected text is removed, and "<table>" continues the caret's line after "  ab". The
    // following skeleton lines are not shifted by the line's leading blanks, and "ef" moves behind
    // the final line break.
    EXPECT_EQ(doc.Marked(),
              QStringLiteral("  ab<table>\n  <tr>\n    <td>|</td>\n  </tr>\n</table>\nef"));
}

TEST_F(Commands, FormAtColumnFiveClosesFourBlanksInAndLeavesTheCaretOneTabStepIn) {
    for (TBufferKind kind : {TBufferKind::Editor, TBufferKind::Memory}) {
        SCOPED_TRACE(BufferKindName(kind));
        // Four blanks put the caret at column 5, so the opening and closing tags both start there.
        TDoc doc(FPrompts, FColors, "    |", ftHtml, kind);
        FPrompts.ExpectTexts(QStringLiteral("send.php"));
        EXPECT_TRUE(doc.Run("ActionForm"));
        EXPECT_EQ(doc.Buffer().Text(),
                  QStringLiteral("    <form action=\"send.php\">\n\n    </form>"));
        // Column 5 + tab width, past the end of the empty line.
        EXPECT_EQ(doc.Buffer().CaretXY(), (TBufferCoord{7, 2}));
    }
}

// The same form-like layout, but with past-end caret positions switched off. The empty middle line
// has no column beyond 1, so the caret stops there instead of moving one tab step in.
TEST_F(Commands, SkeletonCaretStopsAtTheLineStartWithoutVirtualSpace) {
    for (TBufferKind kind : {TBufferKind::Editor, TBufferKind::Memory}) {
        SCOPED_TRACE(BufferKindName(kind));
        TDoc doc(FPrompts, FColors, "    |", ftHtml, kind, false);
        FPrompts.ExpectTexts(QStringLiteral("20%,*"));
        EXPECT_TRUE(doc.Run("ActionFrameCols"));
        EXPECT_EQ(doc.Buffer().Text(),
                  QStringLiteral("    <frameset cols=\"20%,*\">\n\n    </frameset>"));
        EXPECT_EQ(doc.Buffer().CaretXY(), (TBufferCoord{1, 2}));
    }
}

// Each command is paired with the kind of its first prompt; cancelling there must make Run return
// false and change nothing.
TEST_F(Commands, CancelledSkeletonsLeaveTextCaretAndSelectionAsTheyWere) {
    struct TCase {
        const char* Command;
        TPromptCall::TKind Prompt;
    } cases[] = {{"ActionNewTable", TPromptCall::pkTwoNumbers},
                 {"ActionForm", TPromptCall::pkTexts},
                 {"ActionFrameRows", TPromptCall::pkTexts},
                 {"ActionSelect", TPromptCall::pkTexts},
                 {"ActionSelectGroup", TPromptCall::pkTexts},
                 {"ActionTextArea", TPromptCall::pkTwoNumbers}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Command);
        // One start has only a caret inside indentation, the other a selection. Comparing the
        // block begin and end covers both the caret position and the selection.
        for (const char* start : {"ab\n    |cd", "ab\n  [xy]z"}) {
            TDoc doc(FPrompts, FColors, start);
            const QString text = doc.Buffer().Text();
            const TBufferCoord begin = doc.Buffer().BlockBegin();
            const TBufferCoord end = doc.Buffer().BlockEnd();
            // The queued cancel only answers a prompt of the given kind, so a wrong first prompt
            // shows up as a failure.
            FPrompts.ExpectCancel(c.Prompt);
            EXPECT_FALSE(doc.Run(c.Command));
            EXPECT_EQ(doc.Buffer().Text(), text);
            EXPECT_EQ(doc.Buffer().BlockBegin(), begin);
            EXPECT_EQ(doc.Buffer().BlockEnd(), end);
        }
    }
}

// A link below the home folder is written relative to the text path. A relative link and an
// absolute web address are written unchanged.
TEST_F(Commands, FrameContentsComeRelativeToTheDocumentAndAddressesStayAsTheyAre) {
    struct TCase {
        const char* Link;
        const char* Result;
    } cases[] = {
        {"%1/pages/menu.html", "<frame src=\"pages/menu.html\" name=\"nav\">|"},
        {"pages/menu.html", "<frame src=\"pages/menu.html\" name=\"nav\">|"},
        {"http://example.org/a.html", "<frame src=\"http://example.org/a.html\" name=\"nav\">|"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Link);
        TDoc doc(FPrompts, FColors, "|");
        QString link = QString::fromUtf8(c.Link);
        // "%1" stands for the home folder, which is known only at run time.
        link.replace(QStringLiteral("%1"), QuillTest::Home());
        FPrompts.ExpectLink(link, QStringLiteral("nav"));
        EXPECT_TRUE(doc.Run("ActionFrameRef"));
        EXPECT_EQ(doc.Marked(), QString::fromUtf8(c.Result));
        // The last recorded prompt call holds what the command offered: the folder the chooser
        // starts in and its file filters.
        const TPromptCall& call = FPrompts.Calls().back();
        EXPECT_EQ(call.Link.Folder, QuillTest::Home() + u'/');
        EXPECT_EQ(call.Link.Filters, (QStringList{"HTML document (*.htm *.html)", "all (*)"}));
    }
}

// ---------------------------------------------------------------------------
// Style declarations

TEST_F(Commands, DeclarationsBreakTheLineOnlyInStyleSheets) {
    // In a style sheet, a finished declaration is followed by a line break and the current line's
    // indentation ("  "). In HTML and script documents the caret stays behind the semicolon. An
    // empty value leaves the caret before the semicolon, waiting for input. A null Answer means
    // the command asks nothing.
    struct TCase {
        const char* Command;
        TFileTypes Type;
        const char* Answer; // list choice or value; "" for "no value"
        const char* Result;
    } cases[] = {
        {"ActionFontWeight", ftHtml, "bold", "  font-weight:bold;|"},
        {"ActionFontWeight", ftCss, "bold", "  font-weight:bold;\n  |"},
        {"ActionFontWeight", ftJs, "bold", "  font-weight:bold;|"},
        {"ActionFontSize", ftHtml, "", "  font-size:|;"},
        {"ActionFontSize", ftCss, "", "  font-size:|;\n  "},
        {"ActionFontSize", ftCss, "1.2em", "  font-size:1.2em;\n  |"},
        // An open declaration never breaks the line: the caret waits for its value.
        {"ActionMargin", ftHtml, nullptr, "  margin:|;"},
        {"ActionMargin", ftCss, nullptr, "  margin:|;"},
        {"ActionStyleBgTransp", ftCss, nullptr, "  background-color:transparent;\n  |"},
        {"ActionStyleBgTransp", ftHtml, nullptr, "  background-color:transparent;|"},
    };
    for (const TCase& c : cases) {
        // The trace names the command and the numeric document type, since the same command
        // appears with several types.
        SCOPED_TRACE(std::string(c.Command) + " " + std::to_string(c.Type));
        TDoc doc(FPrompts, FColors, "  |", c.Type);
        // The font size is typed as a free value; the other commands with an answer pick from a
        // list.
        if (c.Answer && qstrcmp(c.Command, "ActionFontSize") == 0)
            FPrompts.ExpectValue(QString::fromUtf8(c.Answer));
        else if (c.Answer)
            FPrompts.ExpectChoice(QString::fromUtf8(c.Answer));
        EXPECT_TRUE(doc.Run(c.Command));
        EXPECT_EQ(doc.Marked(), QString::fromUtf8(c.Result));
    }
}

TEST_F(Commands, UserDefinedBackgroundPositionAsksForTwoNumbersInPixels) {
    TDoc doc(FPrompts, FColors, "|", ftCss);
    // Choosing "<user defined>", the list's first item, leads to a second prompt. Both prompts
    // open at the mouse position.
    FPrompts.Expect(TPromptCall::pkChoice, [](TPromptCall& c) {
        EXPECT_EQ(c.Title, QStringLiteral("Background position:"));
        EXPECT_EQ(c.Items.first(), QStringLiteral("<user defined>"));
        EXPECT_EQ(c.Pos.Kind, TPromptPos::AtMouse);
        c.Text1 = c.Items.first();
        return true;
    });
    FPrompts.Expect(TPromptCall::pkTwoNumbers, [](TPromptCall& c) {
        EXPECT_EQ(c.Title, QStringLiteral("Background position"));
        EXPECT_EQ(c.Label1, QStringLiteral("Horizontal:"));
        EXPECT_EQ(c.Label2, QStringLiteral("Vertical:"));
        // Both numbers start at 0, and the answers 10 and 20 are written with "px" units as
        // horizontal, then vertical.
        EXPECT_EQ(c.Number1, 0);
        EXPECT_EQ(c.Number2, 0);
        EXPECT_EQ(c.Pos.Kind, TPromptPos::AtMouse);
        c.Number1 = 10;
        c.Number2 = 20;
        return true;
    });
    EXPECT_TRUE(doc.Run("ActionStyleBgPos"));
    EXPECT_EQ(doc.Marked(), QStringLiteral("background-position:10px 20px;\n|"));

    // Cancelled at the numbers: nothing is written.
    TDoc other(FPrompts, FColors, "|", ftCss);
    FPrompts.ExpectChoice(QStringLiteral("<user defined>"));
    FPrompts.ExpectCancel(TPromptCall::pkTwoNumbers);
    // A cancel at the second prompt still makes the whole command fail, and the earlier choice is
    // not written.
    EXPECT_FALSE(other.Run("ActionStyleBgPos"));
    EXPECT_EQ(other.Marked(), QStringLiteral("|"));
}

// Each command opens a chooser with its own title and filters in Open mode. The chosen file, which
// lies under the home folder, is written as the path after the home folder.
TEST_F(Commands, StyleSheetLinkAndImagesAskForFilesOfTheirKind) {
    struct TCase {
        const char* Command;
        const char* Title;
        QStringList Filters;
        const char* File;
        const char* Result;
    } cases[] = {
        {"ActionStylesInclude",
         "Include central style sheets",
         {"Central style sheet (*.css)", "all (*)"},
         "css/site.css",
         "<link rel=stylesheet type=\"text/css\" href=\"css/site.css\">\n|"},
        {"ActionListImage",
         "Bullet graphic",
         {"GIF (*.gif)", "JPEG (*.jpg)", "PNG (*.png)"},
         "img/dot.gif",
         "list-style-image:url(img/dot.gif);\n|"},
        {"ActionJSInclude",
         "Include Javascript",
         {"Javascript (*.js)", "all (*)"},
         "app.js",
         "<script language=\"JavaScript\" src=\"app.js\"></script>\n|"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Command);
        TDoc doc(FPrompts, FColors, "|", ftCss);
        // File choosers go through the global test prompt rather than FPrompts. The case is
        // captured by value so the lambda keeps its own copy of the expected title and filters.
        QuillTest::Prompt().ExpectFiles([c](TFileRequest& r) {
            EXPECT_EQ(r.Title, QString::fromUtf8(c.Title));
            EXPECT_EQ(r.Filters, c.Filters);
            EXPECT_EQ(r.Mode, TFileRequest::Open);
            return QStringList{QuillTest::Home() + u'/' + QString::fromUtf8(c.File)};
        });
        EXPECT_TRUE(doc.Run(c.Command));
        EXPECT_EQ(doc.Marked(), QString::fromUtf8(c.Result));
    }
}

// ---------------------------------------------------------------------------
// Script argument

TEST(ScriptArgument, CharactersThatWouldEndTheStringBecomeReferences) {
    // The result always starts with one blank. Double quotes and doubled apostrophes, graves or
    // acutes become &quot;. A single apostrophe or grave becomes &lsquo; and a single acute
    // &rsquo;. The characters & < > become references, and the & of an existing reference is
    // escaped again. In "three '''", the first two apostrophes pair into &quot; and the third is
    // left as &lsquo;.
    struct TCase {
        const char* Text;
        const char* Result;
    } cases[] = {
        {"it's a \"word\"", " it&lsquo;s a &quot;word&quot;"},
        {"a & b < c > d", " a &amp; b &lt; c &gt; d"},
        {"two ''quotes''", " two &quot;quotes&quot;"},
        {"three '''", " three &quot;&lsquo;"},
        {"``grave`` `one`", " &quot;grave&quot; &lsquo;one&lsquo;"},
        {"\u00B4\u00B4acute\u00B4\u00B4 \u00B4one\u00B4", " &quot;acute&quot; &rsquo;one&rsquo;"},
        {"&quot;", " &amp;quot;"},
        {"", " "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        // The 80 is the right edge; none of these texts is long enough to be broken.
        EXPECT_EQ(JsArgumentFromText(QString::fromUtf8(c.Text), 80), QString::fromUtf8(c.Result));
    }
}

TEST(ScriptArgument, LineBreaksAndRunsOfBlanksBecomeOneBlank) {
    // CR LF, lone CR, lone LF and runs of blanks each collapse into one blank. A leading run
    // vanishes into the result's own leading blank, and a trailing run leaves one blank. "\n\nx\n"
    // thus becomes " x ".
    struct TCase {
        const char* Text;
        const char* Result;
    } cases[] = {
        {"a\r\nb", " a b"}, {"a\nb", " a b"},    {"a\rb", " a b"},   {"a\r\n\r\nb", " a b"},
        {"a    b", " a b"}, {"  lead", " lead"}, {"end  ", " end "}, {"\n\nx\n", " x "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(JsArgumentFromText(QString::fromUtf8(c.Text), 80), QString::fromUtf8(c.Result));
    }
}

TEST(ScriptArgument, LongTextBreaksBetweenWordsAtTheRightEdge) {
    QStringList words;
    // i * 37 % 1000 gives numbers of one to three digits, so the word lengths vary and the breaks
    // do not fall at a fixed period.
    for (int i = 0; i < 60; ++i)
        words << QStringLiteral("word%1").arg(i * 37 % 1000);
    const QString text = words.join(u' ');
    const QString result = JsArgumentFromText(text, 80);
    const QStringList lines = result.split(u'\n');
    ASSERT_GT(lines.size(), 3);
    for (int i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        const bool last = i == lines.size() - 1;
        // Each line but the last ends in a backslash continuation; the last line has none.
        EXPECT_EQ(lines[i].endsWith(u'\\'), !last);
        // Each line reaches the edge at most, plus the leading blank of the first line.
        EXPECT_LE(lines[i].size() - (last ? 0 : 1), 81);
        if (!last) {
            // At least 70 characters before the backslash shows lines are filled up to the edge,
            // not broken early.
            EXPECT_GE(lines[i].size() - 1, 70) << "the line is filled up";
        }
    }
    // The continuation lines joined give the text: no word was cut.
    QString joined = result;
    // Removing every backslash and line break pair must give back the blank-prefixed text. So each
    // blank between words is kept on one side of a break, and no word is split.
    joined.replace(QStringLiteral("\\\n"), QString());
    EXPECT_EQ(joined, u' ' + text);
    // Without a right edge nothing breaks.
    EXPECT_EQ(JsArgumentFromText(text, 0), u' ' + text);
}

TEST_F(Commands, ScriptArgumentCommandTakesTheClipboardText) {
    TDoc doc(FPrompts, FColors, "alert(|);");
    // The right edge comes from the buffer, so it is set here before the command runs.
    doc.Buffer().SetRightEdge(80);
    doc.Context().SetClipboardText(QStringLiteral("Tom's \"best\"\r\nprice"));
    EXPECT_TRUE(doc.Run("ActionJsText"));
    // The clipboard text is converted like the pure helper's cases: the apostrophe, the quotes and
    // the CR LF are replaced. The result is inserted at the caret, and the caret ends after it.
    EXPECT_EQ(doc.Marked(), QStringLiteral("alert( Tom&lsquo;s &quot;best&quot; price|);"));
    // An empty clipboard gives the blank alone.
    TDoc empty(FPrompts, FColors, "|");
    EXPECT_TRUE(empty.Run("ActionJsText"));
    EXPECT_EQ(empty.Marked(), QStringLiteral(" |"));
}

// ---------------------------------------------------------------------------
// Dates

TEST(DateFormats, EveryFormatInThreeLanguages) {
    // 5 March has a single-digit day and month, which shows which patterns pad to two digits. The
    // month name shows each language.
    const QDate day(2024, 3, 5);
    const QLocale en(QLocale::English);
    const QLocale de(QLocale::German);
    const QLocale hu(QLocale::Hungarian);
    struct TCase {
        int Format;
        const QLocale& Locale;
        const char* Result;
    } cases[] = {
        {0, en, "2024-03-05"}, {1, en, "5.3.2024"},          {2, en, "5.3.24"},
        {3, en, "05.03.2024"}, {4, en, "5. Mar 2024"},       {5, en, "5. March 2024"},
        {6, en, "03/05/2024"}, {5, de, "5. M\u00E4rz 2024"}, {5, hu, "5. m\u00E1rcius 2024"},
        {0, de, "2024-03-05"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Result);
        // Format is an index into DateFormats, and its Insert pattern is formatted. The locale
        // only changes month names, so format 0 is the same in German.
        EXPECT_EQ(FormatDatePattern(day, QLatin1String(DateFormats[c.Format].Insert), c.Locale),
                  QString::fromUtf8(c.Result));
    }
    // Two digits where the pattern asks for them, and literal text in quotes.
    EXPECT_EQ(FormatDatePattern(QDate(2009, 11, 25), QStringLiteral("dd.mm.yy"), en),
              QStringLiteral("25.11.09"));
    EXPECT_EQ(FormatDatePattern(day, QStringLiteral("\"d.m.\" yyyy"), en),
              QStringLiteral("d.m. 2024"));
    // A list entry is the formatted date followed by a pattern text in parentheses.
    EXPECT_EQ(DateFormatEntry(day, 6, en), QStringLiteral("03/05/2024 (mm/dd/yyyy)"));
}

TEST_F(Commands, DateCommandWritesTheChosenFormatAndRemembersIt) {
    TDoc doc(FPrompts, FColors, "<p>|</p>");
    // The picker must start from the context's today, stored format and locale. Setting them to
    // fixed values makes the expectations below independent of the real date.
    doc.Context().SetToday(QDate(2024, 3, 5));
    doc.Context().SetDateFormat(3);
    doc.Context().SetLocale(QLocale(QLocale::German));
    FPrompts.Expect(TPromptCall::pkDate, [](TPromptCall& c) {
        EXPECT_EQ(c.Date.Date, QDate(2024, 3, 5)) << "the picker starts at today";
        EXPECT_EQ(c.Date.Format, 3) << "the document's last format";
        EXPECT_EQ(c.Date.Locale.language(), QLocale::German);
        c.Date.Date = QDate(2023, 12, 24);
        c.Date.Format = 5;
        return true;
    });
    // The answered date and format 5 in German give "24. Dezember 2023". The chosen format is then
    // stored in the context for the next use.
    EXPECT_TRUE(doc.Run("ActionDate"));
    EXPECT_EQ(doc.Marked(), QStringLiteral("<p>24. Dezember 2023|</p>"));
    EXPECT_EQ(doc.Context().DateFormat(), 5);

    // Month and year of today, the month in the language of the interface.
    TDoc month(FPrompts, FColors, "|");
    month.Context().SetToday(QDate(2024, 3, 5));
    month.Context().SetLocale(QLocale(QLocale::German));
    EXPECT_TRUE(month.Run("ActionMonth"));
    EXPECT_TRUE(month.Run("ActionYear"));
    // The month and the year are two separate insertions with no separator, the second at the
    // caret left by the first.
    EXPECT_EQ(month.Marked(), QStringLiteral("M\u00E4rz2024|"));
}

// ---------------------------------------------------------------------------
// File sizes

TEST(FileSizeText, SizesAreWrittenWithTheirPrefixAndSeparator) {
    // Decimal selects powers of 1000 with kB, MB and GB; otherwise powers of 1024 with KiB, MiB
    // and GiB. Comma selects the separator. Sizes below one unit stay whole bytes. Larger ones
    // show three significant digits: 1.50, 10.0, 100. 1536 / 1024 = 1.5 gives "1.50 KiB". 2500000
    // / 1048576 ≈ 2.384 gives "2,38 MiB". 999999 gives "1000 kB" rather than moving up a unit. GB
    // is the largest decimal unit, so 5 × 10^12 stays "5000.00 GB".
    struct TCase {
        qint64 Size;
        bool Decimal;
        bool Comma;
        const char* Text;
    } cases[] = {
        {0, true, true, "0 B"},
        {999, true, true, "999 B"},
        {999, false, false, "999 B"},
        {1000, true, false, "1.00 kB"},
        {1023, false, false, "1023 B"},
        {1024, false, false, "1.00 KiB"},
        {1536, false, false, "1.50 KiB"},
        {1536, false, true, "1,50 KiB"},
        {10240, false, false, "10.0 KiB"},
        {102400, false, false, "100 KiB"},
        {2500000, true, false, "2.50 MB"},
        {2500000, true, true, "2,50 MB"},
        {2500000, false, true, "2,38 MiB"},
        {999999, true, false, "1000 kB"},
        {5000000000, true, false, "5.00 GB"},
        {5000000000000, true, false, "5000.00 GB"},
        {3221225472, false, true, "3,00 GiB"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(FormatFileSize(c.Size, c.Decimal, c.Comma), QString::fromUtf8(c.Text));
    }
}

TEST(FileSizeText, TypedSizesAreReadBack) {
    // Either separator is accepted, blanks around the value and between number and unit are
    // allowed, and a missing unit means bytes. "12.3 kB" reads as 12.3 × 1000 = 12300, and "1 TiB"
    // as 2^40 = 1099511627776. Empty text, a unit alone, two separators, an unknown or doubled
    // unit, a minus sign, and a value beyond the range of qint64 all give no value.
    struct TCase {
        const char* Text;
        qint64 Size; // -1: not a size
    } cases[] = {
        {"999 B", 999},
        {"999", 999},
        {"1.50 KiB", 1536},
        {"1,50 KiB", 1536},
        {"2.50 MB", 2500000},
        {"2,50 MB", 2500000},
        {"12.3 kB", 12300},
        {" 12.3kB ", 12300},
        {"1 TiB", 1099511627776},
        {"3 GiB", 3221225472},
        {"7.", 7},
        {"1 k", 1000},
        {"", -1},
        {"B", -1},
        {"1.2.3 kB", -1},
        {"12 XB", -1},
        {"abc", -1},
        {"-5 B", -1},
        {"5 BB", -1},
        {"99999999 TB", -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        const std::optional<qint64> size = ParseFileSize(QString::fromUtf8(c.Text));
        if (c.Size < 0) {
            EXPECT_FALSE(size.has_value());
        } else {
            ASSERT_TRUE(size.has_value());
            EXPECT_EQ(*size, c.Size);
        }
    }
}

TEST(FileSizeText, OldValueOnlyRightAtTheCaret) {
    // A size is taken only when the caret is right after it or inside its unit. A blank, further
    // words, or a caret before the size give nothing. A number that is too short or too long is
    // refused, and a word that merely ends in B is not a size.
    struct TCase {
        const char* Line;     // "|" marks the caret
        const char* Selected; // "" when nothing is taken
    } cases[] = {
        {"Size: 12.3 kB|", "12.3 kB"},
        {"<td>999 B|</td>", "999 B"},
        {"Size: 12.3 k|B", "12.3 kB"},
        {"(2,50 MiB|)", "2,50 MiB"},
        {"Size: 12.3 kB |", ""},
        {"Size: 12.3 kB and more|", ""},
        {"|Size: 12.3 kB", ""},
        {"x 1 B|", ""},            // too short
        {"x 123456789.12 B|", ""}, // too long
        {"12.3 kB|", "12.3 kB"},   // at the start of the line
        {"Bob|", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        QString line = QString::fromUtf8(c.Line);
        // The caret is the 1-based column of the "|"; the "|" is then removed, as in the buffer.
        const int caret = static_cast<int>(line.indexOf(u'|')) + 1;
        line.remove(u'|');
        const TColumnSpan span = OldSizeValue(line, caret);
        const QString selected =
            span.Empty() ? QString() : line.mid(span.Begin - 1, span.End - span.Begin);
        EXPECT_EQ(selected, QString::fromUtf8(c.Selected));
    }
}

TEST(FileSizeText, ChoosersStartAtTheLastFileTheyKnow) {
    // Only pages/a.pdf exists under the site folder; pages/gone.pdf is never written.
    const QString home = QuillTest::Home();
    QuillTest::WriteFile(QStringLiteral("site/pages/a.pdf"), "pdf");
    const QString site = home + QStringLiteral("/site/");
    struct TCase {
        const char* LastLocal;
        const char* LastSize;
        QString Folder;
        QString File;
    } cases[] = {
        {"pages/a.pdf", "", site + QStringLiteral("pages"), site + QStringLiteral("pages/a.pdf")},
        {"pages/gone.pdf", "", site, ""},
        {"pages/gone.pdf", "/tmp/x/sizes.zip", QStringLiteral("/tmp/x"), ""},
        {"", "/tmp/x/sizes.zip", QStringLiteral("/tmp/x"), ""},
        {"", "", site, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.LastLocal) + " " + c.LastSize);
        const TFileStart start =
            SizeFileStart(QLatin1String(c.LastLocal), QLatin1String(c.LastSize), site);
        // cleanPath removes trailing slashes, so "site/" and "site" compare equal.
        EXPECT_EQ(QDir::cleanPath(start.Folder), QDir::cleanPath(c.Folder));
        EXPECT_EQ(start.File, c.File);
    }
    // The hash chooser uses only the folder of the remembered file, or the site folder when there
    // is none.
    EXPECT_EQ(HashFileStart(QStringLiteral("/tmp/x/sizes.zip"), site).Folder,
              QStringLiteral("/tmp/x"));
    EXPECT_EQ(HashFileStart(QString(), site).Folder, site);
}

TEST_F(Commands, FileSizeReplacesTheOldValueBeforeTheCaret) {
    const QString file =
        QuillTest::WriteFile(QStringLiteral("files/big.zip"), QByteArray(2500000, 'z'));
    TDoc doc(FPrompts, FColors, "<p>Download (12.3 kB|)</p>");
    // old.zip is never written, yet its folder is where the chooser must start.
    doc.Context().SetLastSizeFile(QuillTest::Home() + QStringLiteral("/files/old.zip"));
    QuillTest::Prompt().ExpectFiles([&doc, file](TFileRequest& r) {
        EXPECT_EQ(r.Title, QStringLiteral("Select file"));
        EXPECT_EQ(r.Filters, QStringList{QStringLiteral("all (*)")});
        EXPECT_EQ(r.Folder, QuillTest::Home() + QStringLiteral("/files"));
        // The old value is selected while the user chooses.
        EXPECT_EQ(doc.Buffer().SelText(), QStringLiteral("12.3 kB"));
        return QStringList{file};
    });
    FPrompts.Expect(TPromptCall::pkFileSize, [file](TPromptCall& c) {
        EXPECT_EQ(c.FileSize.File, file);
        EXPECT_EQ(c.FileSize.Size, 2500000);
        EXPECT_TRUE(c.FileSize.Decimal);
        EXPECT_FALSE(c.FileSize.Comma) << "the document's decimal point";
        return true;
    });
    // The expectations above are checked only when the prompts are called, so setting the
    // separator here, before Run, still affects what the dialog receives.
    doc.Context().SetDecComma(false);
    EXPECT_TRUE(doc.Run("ActionFileSize"));
    EXPECT_EQ(doc.Marked(), QStringLiteral("<p>Download (2.50 MB|)</p>"));
    // The chosen file is remembered as the start for the next size.
    EXPECT_EQ(doc.Context().LastSizeFile(), file);
}

TEST_F(Commands, FileSizeKeepsTheDialogsChoices) {
    const QString file = QuillTest::WriteFile(QStringLiteral("a.bin"), QByteArray(1536, 'a'));
    // The size ends before " and ", not at the caret, so nothing is preselected and the new value
    // is inserted at the caret.
    TDoc doc(FPrompts, FColors, "Size: 12.3 kB and |");
    QuillTest::Prompt().ExpectFiles(QStringList{file});
    FPrompts.Expect(TPromptCall::pkFileSize, [](TPromptCall& c) {
        c.FileSize.Decimal = false;
        c.FileSize.Comma = true;
        return true;
    });
    EXPECT_TRUE(doc.Run("ActionFileSize"));
    // Not next to the caret: the old value stays.
    EXPECT_EQ(doc.Marked(), QStringLiteral("Size: 12.3 kB and 1,50 KiB|"));
    // The changed dialog choices are written back to the context: binary units and the comma.
    EXPECT_FALSE(doc.Context().FileSizeDecimal());
    EXPECT_TRUE(doc.Context().DecComma());
}

TEST_F(Commands, FileSizeCancelledDropsThePreselection) {
    const QString file = QuillTest::WriteFile(QStringLiteral("a.bin"), "abc");
    // A cancel at the chooser (no file returned) and a cancel at the size dialog must behave
    // alike.
    for (bool atChooser : {true, false}) {
        SCOPED_TRACE(atChooser);
        TDoc doc(FPrompts, FColors, "was 12.3 kB|");
        if (atChooser) {
            QuillTest::Prompt().ExpectFiles(QStringList{});
        } else {
            QuillTest::Prompt().ExpectFiles(QStringList{file});
            FPrompts.ExpectCancel(TPromptCall::pkFileSize);
        }
        EXPECT_FALSE(doc.Run("ActionFileSize"));
        // The old size, selected while the prompts were open, is deselected again and the caret
        // returns to the end of the line.
        EXPECT_EQ(doc.Marked(), QStringLiteral("was 12.3 kB|"));
        EXPECT_FALSE(doc.Buffer().SelAvail());
        // No file is remembered when the command was cancelled.
        EXPECT_TRUE(doc.Context().LastSizeFile().isEmpty());
    }
}

TEST_F(Commands, FileSizeOfAMissingFileSaysWhyAndWritesNothing) {
    TDoc doc(FPrompts, FColors, "size |");
    QuillTest::Prompt().ExpectFiles(QStringList{QuillTest::Home() + QStringLiteral("/gone.zip")});
    // The message must mention the missing file and offer only OK; nothing is written afterwards.
    QuillTest::Prompt().ExpectMessage(QStringLiteral("gone.zip"), mbOk);
    EXPECT_FALSE(doc.Run("ActionFileSize"));
    EXPECT_EQ(doc.Marked(), QStringLiteral("size |"));
    EXPECT_EQ(QuillTest::Prompt().Messages().back().Kind, TMsgKind::Error);
}

// ---------------------------------------------------------------------------
// Hash values

TEST(FileHash, DigestsInLowerCaseHexBlockByBlock) {
    // The 1000 bytes are the low 8 bits of i × 7, so the content is not a repeating short run.
    const QString empty = QuillTest::WriteFile(QStringLiteral("empty"), QByteArray());
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += char(i * 7);
    const QString some = QuillTest::WriteFile(QStringLiteral("some"), bytes);
    // The empty file's digests are compared with fixed lowercase hex strings for MD5 and SHA-256.
    EXPECT_EQ(HashFile(empty, QCryptographicHash::Md5).Digest,
              QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(HashFile(empty, QCryptographicHash::Sha256).Digest,
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    for (QCryptographicHash::Algorithm a :
         {QCryptographicHash::Md5, QCryptographicHash::Sha1, QCryptographicHash::Sha256}) {
        SCOPED_TRACE(int(a));
        // The reference digest hashes the whole content in one call; toHex gives lowercase hex.
        const QString whole = QString::fromLatin1(QCryptographicHash::hash(bytes, a).toHex());
        // Blocks that do not divide the file, one byte, and one block for all.
        for (qint64 block : {qint64(7), qint64(1), HashBlockSize}) {
            std::atomic_int percent{0};
            const THashResult r = HashFile(some, a, nullptr, &percent, block);
            EXPECT_EQ(r.Status, THashResult::Done);
            EXPECT_EQ(r.Digest, whole);
            // The progress value reaches 100 once all blocks are read, whatever the block size.
            EXPECT_EQ(percent, 100);
        }
    }
}

TEST(FileHash, MissingFilesFolderAndStopGiveNoDigest) {
    const QString some = QuillTest::WriteFile(QStringLiteral("some"), "abc");
    // A missing file fails with an error text and no digest.
    const THashResult missing =
        HashFile(QuillTest::Home() + QStringLiteral("/gone"), QCryptographicHash::Md5);
    EXPECT_EQ(missing.Status, THashResult::Failed);
    EXPECT_FALSE(missing.Error.isEmpty());
    EXPECT_TRUE(missing.Digest.isEmpty());
    // A folder cannot be hashed as a file and also gives Failed.
    const THashResult folder = HashFile(QuillTest::Home(), QCryptographicHash::Md5);
    EXPECT_EQ(folder.Status, THashResult::Failed);
    EXPECT_TRUE(folder.Digest.isEmpty());
    // /proc/self/mem opens, but reading it fails, so the failure comes during reading rather than
    // at opening.
    const THashResult unreadable =
        HashFile(QStringLiteral("/proc/self/mem"), QCryptographicHash::Md5);
    EXPECT_EQ(unreadable.Status, THashResult::Failed);
    EXPECT_FALSE(unreadable.Error.isEmpty());
    // The stop flag is set before hashing starts, so the result is Stopped with no digest.
    std::atomic_bool stop{true};
    const THashResult stopped = HashFile(some, QCryptographicHash::Md5, &stop);
    EXPECT_EQ(stopped.Status, THashResult::Stopped);
    EXPECT_TRUE(stopped.Digest.isEmpty());
}

TEST_F(Commands, HashOfAnEmptyFileAndTheFolderItRemembers) {
    const QString file = QuillTest::WriteFile(QStringLiteral("dl/empty.iso"), QByteArray());
    TDoc doc(FPrompts, FColors, "<p>|</p>");
    // The first hash chooser starts in the text path, because no file is remembered yet.
    QuillTest::Prompt().ExpectFiles([file](TFileRequest& r) {
        EXPECT_EQ(r.Title, QStringLiteral("Select file"));
        EXPECT_EQ(r.Folder, QuillTest::Home() + u'/');
        return QStringList{file};
    });
    EXPECT_TRUE(doc.Run("ActionHashMD5"));
    // The digest is written with the algorithm's name and a colon in front.
    EXPECT_EQ(doc.Marked(), QStringLiteral("<p>MD5: d41d8cd98f00b204e9800998ecf8427e|</p>"));
    // The hash commands share the remembered file with the size command.
    EXPECT_EQ(doc.Context().LastSizeFile(), file);
    EXPECT_EQ(doc.Context().LongWorkTitle(), QStringLiteral("Hash value of empty.iso"));
    // The next hash starts in that folder.
    QuillTest::Prompt().ExpectFiles([](TFileRequest& r) {
        EXPECT_EQ(r.Folder, QuillTest::Home() + QStringLiteral("/dl"));
        return QStringList{};
    });
    // The SHA-1 chooser starts in the remembered file's folder. Returning no file cancels the
    // command, so Run gives false.
    EXPECT_FALSE(doc.Run("ActionHashSHA1"));
}

TEST_F(Commands, HashOfAFileThatCannotBeReadSaysWhyAndWritesNothing) {
    // Gone, a folder, and a file whose reading fails after it was opened
    // (the process's own memory: reading at offset 0 is refused).
    const QString gone = QuillTest::Home() + QStringLiteral("/gone.iso");
    // The folder is named like an image file so only its kind, not its name, makes it fail.
    const QString folder = QuillTest::MakeDir(QStringLiteral("folder.iso"));
    const QString unreadable = QStringLiteral("/proc/self/mem");
    ASSERT_TRUE(QFileInfo(unreadable).isFile()) << "it opens: the reading itself fails";
    for (const char* command : {"ActionHashMD5", "ActionHashSHA1", "ActionHashSHA256"}) {
        for (const QString& file : {gone, folder, unreadable}) {
            SCOPED_TRACE(std::string(command) + " " + file.toStdString());
            TDoc doc(FPrompts, FColors, "<p>|</p>");
            QuillTest::Prompt().ExpectFiles(QStringList{file});
            // The message must contain the path with native separators and offer only OK.
            QuillTest::Prompt().ExpectMessage(QDir::toNativeSeparators(file), mbOk);
            // Run's result is not checked here; the text and the remembered file are checked
            // instead.
            doc.Run(command);
            EXPECT_EQ(doc.Marked(), QStringLiteral("<p>|</p>"));
            // A failed hash must not overwrite the remembered file.
            EXPECT_TRUE(doc.Context().LastSizeFile().isEmpty());
        }
    }
}

} // namespace
