/*
 * Tests a single document window against a fake host, and also the editor component on its own and
 * the parsing of charset declarations. The document tests cover names shown relative to the host's
 * folder, finding the tag under the caret, reload questions, saving with encoding conversion,
 * autosave and template copies, and write failures. The editor tests run commands or key presses
 * and then check text and caret. Files live in the test environment's home folder. Answers to
 * dialogs come from the scripted prompt and are queued before the call that asks.
 */
#include "document/DocumentHost.h"
#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "keyboard/EditorCommands.h"

#include "support/ScriptedPrompt.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QMainWindow>
#include <QTest>

#include <cstring>
#include <gtest/gtest.h>

namespace {

// Host that hands out ids 1, 2, 3 and so on and counts the status and save calls made on it.
// SaveTextFromMDI calls the document's own SaveText only while SaveSucceeds is set, so a test can
// make the save behind AskForSave fail without touching the disk.
class TFakeHost : public TDocumentHost {
public:
    int GetId() override { return ++Ids; }
    void ShowStatus(bool) override { ++StatusCalls; }
    QString HtmPath() const override { return Root; }
    QString MainCaption() const override { return "Quill (Version 0.1.0)"; }
    bool SaveTextFromMDI(TMDIForm* doc, bool) override {
        ++SaveCalls;
        return SaveSucceeds && doc->SaveText();
    }
    int Ids = 0;
    int StatusCalls = 0;
    int SaveCalls = 0;
    bool SaveSucceeds = true;
    // The project root that GetTextName shortens names against. A test clears it to mean there is
    // no project.
    QString Root = "/srv/web/";
};

// Same helper as in the manager tests: stamps a file with a chosen modification time.
void SetMTime(const QString& file, const QDateTime& t) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
}

// Each test gets a fresh TFakeHost, so its counters and SaveSucceeds start from their defaults.
class DocumentWindow : public TQuillTest {
protected:
    TFakeHost Host;
};

} // namespace

// A name under the root is shown relative to it even when the letter case differs:
// "/SRV/Web/sub/page.html" against the root "/srv/web/" gives "sub/page.html". A name outside the
// root stays absolute, and so does every name once the root is empty.
TEST_F(DocumentWindow, TextNameRelativeToTheProjectFolder) {
    TMDIForm doc(&Host, ftHtml);
    doc.InitNewText("/SRV/Web/sub/page.html", "/SRV/Web/sub/", seAnsi);
    EXPECT_EQ(doc.GetTextName(), "sub/page.html");
    doc.InitNewText("/home/ann/other.html", "/home/ann/", seAnsi);
    EXPECT_EQ(doc.GetTextName(), "/home/ann/other.html");
    Host.Root.clear();
    EXPECT_EQ(doc.GetTextName(), "/home/ann/other.html");
}

// Only HTML and text documents keep the language id they are given; CSS and JS documents keep 0.
// DecComma and GetCommaMode always agree. In this table both are false only for the two HTML rows
// whose nonzero id was kept.
TEST_F(DocumentWindow, LanguageIsKeptOnlyByHtmlAndTextDocuments) {
    struct Case {
        TFileTypes Type;
        uint16_t Id;
        uint16_t Kept;
        bool Comma;
    } cases[] = {{ftHtml, 1033, 1033, false}, {ftHtml, 2057, 2057, false},
                 {ftText, 1031, 1031, true},  {ftCss, 1033, 0, true},
                 {ftJs, 1038, 0, true},       {ftHtml, 0, 0, true}};
    for (const Case& c : cases) {
        TMDIForm doc(&Host, c.Type);
        doc.SetTextLangId(c.Id);
        EXPECT_EQ(doc.TextLangId(), c.Kept);
        EXPECT_EQ(doc.DecComma(), c.Comma);
        EXPECT_EQ(doc.GetCommaMode(), c.Comma);
    }
}

TEST_F(DocumentWindow, TagUnderTheCaret) {
    TMDIForm doc(&Host, ftHtml);
    doc.Buffer().LoadText(
        "<p><a href=\"x.html\">link</a>\n<IMG\n src=\"a.png\">\n<b>bold</b>\n"
        "<A HREF=\"y\">Y</A> <a  href=\"z\">Z</a> <a title=\"t\" href=\"u\">U</a>");
    struct Case {
        TBufferCoord At;
        TTagType Type;
        TBufferCoord Start, End;
    } cases[] = {
        {{8, 1}, ttHRef, {4, 1}, {21, 1}}, // inside the opening tag
        {{23, 1}, ttNone, {}, {}},         // in the link text the nearest bracket back is a '>'
        {{3, 2}, ttImg, {1, 2}, {14, 3}},  // a tag over two lines
        {{5, 4}, ttNone, {}, {}},          // not a link or image
        {{4, 5}, ttHRef, {1, 5}, {13, 5}}, // capitals
        {{22, 5}, ttNone, {}, {}},         // two blanks after the a
        {{50, 5}, ttNone, {}, {}},         // another attribute before href
    };
    for (const Case& c : cases) {
        const TTagMark m = TMDIForm::FindTagAt(doc.Buffer(), c.At);
        EXPECT_EQ(m.TagType, c.Type) << c.At.Line << ":" << c.At.Char;
        if (c.Type != ttNone) {
            EXPECT_EQ(m.TagStart, c.Start);
            EXPECT_EQ(m.TagEnd, c.End);
        }
    }
    // A line of more than one part read at a time: an image whose '<' lies
    // thousands of columns back and whose '>' thousands on, emoji (two
    // units) between, and a link after it.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    QString alt;
    // Repeats the fragment until alt holds at least 9000 UTF-16 units, each repetition including a
    // two-unit character. The '<' of the image then lies thousands of columns before img + 6000.
    while (alt.size() < 9000)
        alt += "caf\u00e9 " + emoji;
    const QString line =
        "<p>" + emoji + "<img alt=\"" + alt + "\" src=\"a.png\"> <a href=\"b\">b</a>";
    doc.Buffer().LoadText("<p>\n" + line);
    // Columns are indexOf positions plus 1, counted in UTF-16 units like the buffer's columns.
    // imgEnd is the column of the blank just past the image's '>', and the link tag "<a
    // href=\"b\">" is 12 units long, so it ends at link + 12.
    const int img = static_cast<int>(line.indexOf("<img")) + 1;
    const int imgEnd = static_cast<int>(line.indexOf("\"> ")) + 3;
    const int link = static_cast<int>(line.indexOf("<a ")) + 1;
    struct LongCase {
        int At;
        TTagType Type;
        int Start, End;
    } longCases[] = {
        {img + 6000, ttImg, img, imgEnd},
        {imgEnd - 1, ttImg, img, imgEnd},
        {link + 3, ttHRef, link, link + 12},
        {imgEnd + 1, ttNone, 0, 0},
    };
    // A caret column sits before the character in that column. At imgEnd - 1 the caret is just
    // before '>', still inside the image. At imgEnd + 1, just before the link's '<', the nearest
    // bracket back is the image's '>', so the answer is ttNone.
    for (const LongCase& c : longCases) {
        const TTagMark m = TMDIForm::FindTagAt(doc.Buffer(), {c.At, 2});
        EXPECT_EQ(m.TagType, c.Type) << c.At;
        if (c.Type != ttNone) {
            EXPECT_EQ(m.TagStart, (TBufferCoord{c.Start, 2})) << c.At;
            EXPECT_EQ(m.TagEnd, (TBufferCoord{c.End, 2})) << c.At;
        }
    }
}

// UpdateText compares the file on disk with what was loaded. The file is first stamped 100 seconds
// in the past, so the rewrite stamped now is seen as a change. After No, the text stays and the
// next call asks again. Once Yes reloads, the new stamp becomes the loaded one and no further
// question follows.
TEST_F(DocumentWindow, ChangedFileIsOfferedForReloadUntilAccepted) {
    const QString name = QuillTest::WriteFile("web/page.html", "<p>old</p>\n");
    SetMTime(name, QDateTime::currentDateTime().addSecs(-100));
    TMDIForm doc(&Host, ftHtml);
    ASSERT_TRUE(doc.LoadText(name));
    doc.SetWinIndex(0);
    doc.UpdateText(); // unchanged: no question
    QuillTest::WriteFile(name, "<p>new</p>\n");
    SetMTime(name, QDateTime::currentDateTime());
    QuillTest::Prompt().ExpectMessage("was changed by another application!", mbNo);
    doc.UpdateText();
    EXPECT_EQ(doc.Buffer().Text(), "<p>old</p>\n");
    QuillTest::Prompt().ExpectMessage("Own changes not saved yet will be lossed!", mbYes);
    doc.UpdateText(); // asked again after No
    EXPECT_EQ(doc.Buffer().Text(), "<p>new</p>\n");
    doc.UpdateText(); // and not again once reloaded
}

// Loading a file that does not exist shows a message naming the full path and makes LoadText
// return false.
TEST_F(DocumentWindow, LoadErrorIsReported) {
    TMDIForm doc(&Host, ftText);
    QuillTest::Prompt().ExpectMessage("Loading of " + QuillTest::Home() + "/nope.txt canceled!",
                                      mbOk);
    EXPECT_FALSE(doc.LoadText(QuillTest::Home() + "/nope.txt"));
}

// AskForSave returns true only when the document may go: after No (nothing is written) or after
// Yes with a successful save. Yes with a failing host save, and Cancel, both return false and keep
// the edits. "y" goes in at column 2 and the caret moves past it, so "z" follows and the file ends
// as "xyz".
TEST_F(DocumentWindow, SaveQuestionKeepsTheEditsWhenTheSaveFails) {
    const QString name = QuillTest::WriteFile("a.txt", "x");
    TMDIForm doc(&Host, ftText);
    ASSERT_TRUE(doc.LoadText(name));
    doc.Buffer().SetCaretXY({2, 1});
    doc.Buffer().SetSelText("y");
    Host.SaveSucceeds = false;
    QuillTest::Prompt().ExpectMessage("Save " + name + "?", mbYes);
    EXPECT_FALSE(doc.AskForSave());
    EXPECT_TRUE(doc.Modified());
    QuillTest::Prompt().ExpectMessage("Save " + name + "?", mbCancel);
    EXPECT_FALSE(doc.AskForSave());
    QuillTest::Prompt().ExpectMessage("Save " + name + "?", mbNo);
    EXPECT_TRUE(doc.AskForSave());
    EXPECT_EQ(QuillTest::ReadFile(name), QByteArray("x"));
    Host.SaveSucceeds = true;
    doc.Buffer().SetSelText("z");
    QuillTest::Prompt().ExpectMessage("Save " + name + "?", mbYes);
    EXPECT_TRUE(doc.AskForSave());
    EXPECT_EQ(QuillTest::ReadFile(name), QByteArray("xyz"));
}

// A file the owner may only read loads with status tsReadOnly, and the caption is the full path
// with a leading '*'.
TEST_F(DocumentWindow, ReadOnlyFileIsMarked) {
    const QString name = QuillTest::WriteFile("ro.txt", "x");
    QFile::setPermissions(name, QFileDevice::ReadOwner);
    TMDIForm doc(&Host, ftText);
    ASSERT_TRUE(doc.LoadText(name));
    EXPECT_EQ(doc.Status(), tsReadOnly);
    EXPECT_EQ(doc.Caption(), "*" + name);
}

// The window's QAction bound to Ctrl+D must get the key before the editor's own binding: it fires
// once and the text stays "abc". Shortcuts reach actions only in an active window, hence the wait.
// The later keys show that Ctrl+End, typing, Shift+Left with Ctrl+Shift+U (which upper-cases the
// selected 'e') and Ctrl+Y still act on the buffer.
TEST(EditorKeys, ActionsWinOverTheComponentsOwnKeys) {
    // Ctrl+D is the component's "duplicate selection"; here it must reach the action.
    QMainWindow window;
    auto* editor = new TSourceEditor(&window);
    window.setCentralWidget(editor);
    QAction bookmark(&window);
    bookmark.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    window.addAction(&bookmark);
    int fired = 0;
    QObject::connect(&bookmark, &QAction::triggered, [&] { ++fired; });
    window.show();
    QApplication::setActiveWindow(&window);
    editor->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    editor->Buffer().LoadText("abc");
    QTest::keyClick(editor, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(editor->Buffer().Text(), "abc");
    // Editor commands and typing still work.
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(editor, "de");
    EXPECT_EQ(editor->Buffer().Text(), "abcde");
    QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(editor, Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->Buffer().Text(), "abcdE");
    QTest::keyClick(editor, Qt::Key_Y, Qt::ControlModifier); // delete line
    EXPECT_EQ(editor->Buffer().Text(), "");
}

// Checks a few entries of the default key map by command number. 0 means the key has no editor
// command, as with Ctrl+D, which is left to actions.
TEST(EditorKeys, DefaultEditorLayout) {
    EXPECT_EQ(EditorCommands().size(), 74u);
    TSourceEditor editor;
    EXPECT_EQ(editor.CommandForKey((Qt::CTRL | Qt::SHIFT | Qt::Key_L).toCombined()),
              233); // row mode answers, not lower case
    EXPECT_EQ(editor.CommandForKey((Qt::CTRL | Qt::Key_W).toCombined()), 198);
    EXPECT_EQ(editor.CommandForKey((Qt::SHIFT | Qt::Key_Delete).toCombined()), 603);
    EXPECT_EQ(editor.CommandForKey((Qt::CTRL | Qt::Key_Insert).toCombined()), 201);
    EXPECT_EQ(editor.CommandForKey((Qt::CTRL | Qt::SHIFT | Qt::Key_3).toCombined()), 354);
    EXPECT_EQ(editor.CommandForKey((Qt::CTRL | Qt::Key_D).toCombined()), 0);
}

TEST(EditorKeys, SmartTabAndEnhancedEnd) {
    TSourceEditor editor;
    // The options are one bitmask. Further down, bit 22 is cleared to turn smart tabs off, as that
    // test's comment says.
    editor.ApplyOptions(40632723u);
    editor.SetEditorTabWidth(4);
    editor.Buffer().LoadText("<td>   value  \n");
    // Tab under the line above goes to its next word start.
    editor.Buffer().SetCaretXY({1, 2});
    editor.ExecuteCommand(612);
    EXPECT_EQ(editor.Buffer().LineText(2), "       ");
    // End: first to the last non-blank character, then to the real end.
    editor.Buffer().SetCaretXY({1, 1});
    editor.ExecuteCommand(8);
    // In "<td>   value  " the last non-blank 'e' is at column 12, so the first End stops at 13 and
    // the second goes past the two trailing blanks to 15.
    EXPECT_EQ(editor.Buffer().CaretXY(), (TBufferCoord{13, 1}));
    editor.ExecuteCommand(8);
    EXPECT_EQ(editor.Buffer().CaretXY(), (TBufferCoord{15, 1}));
    // Columns count UTF-16 units: a tab, an accented letter and an emoji
    // (two units) before the blanks, on a line long enough to be counted on
    // from marks.
    const QString head = QString(70000, u'x') + QString::fromUtf8("\t\xC3\xA9\xF0\x9F\x98\x80"
                                                                  "b");
    editor.Buffer().LoadText(head + " \t \nnext");
    editor.Buffer().SetCaretXY({3, 1});
    editor.ExecuteCommand(8);
    // head is 70000 + 5 units long (tab, accented letter, two-unit character, 'b'). The first End
    // lands just after 'b', and the second goes past " \t " to head.size() + 4, which shows the
    // tab counts as one column.
    EXPECT_EQ(editor.Buffer().CaretXY(), (TBufferCoord{int(head.size()) + 1, 1}));
    editor.ExecuteCommand(8);
    EXPECT_EQ(editor.Buffer().CaretXY(), (TBufferCoord{int(head.size()) + 4, 1}));
    editor.Buffer().LoadText("<td>   value  \n");
    // Without smart tabs, tabs to spaces: to the next tab stop.
    editor.ApplyOptions(40632723u & ~(1u << 22));
    editor.Buffer().SetCaretXY({2, 2});
    editor.ExecuteCommand(612);
    // With tab width 4 the stops are at columns 1, 5, 9, so Tab from column 2 on the empty line
    // moves to 5.
    EXPECT_EQ(editor.Buffer().CaretXY(), (TBufferCoord{5, 2}));
}

// Down from column 9 crosses a line of two blanks. Without ScrollPastEol the caret is clamped to
// column 3 there. Whether the second Down returns to 9 depends on KeepCaretX. With ScrollPastEol
// the column stays 9 throughout. A caret set by the program has to become the remembered column as
// well.
TEST(EditorKeys, UpAndDownKeepTheColumnAsTheOptionSays) {
    using namespace EditorOption;
    const uint32_t noPastEol = Default & ~ScrollPastEol;
    struct TCase {
        const char* Name;
        uint32_t Options;
        TBufferCoord OneDown, TwoDowns;
    } cases[] = {
        {"the short line sets the column", noPastEol, {3, 2}, {3, 3}},
        {"Keep cursor position", noPastEol | KeepCaretX, {3, 2}, {9, 3}},
        {"Cursor behind line end", Default, {9, 2}, {9, 3}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSourceEditor editor;
        editor.ApplyOptions(c.Options);
        // Blanks only: with a proportional font a column past a line end is
        // as wide as a blank.
        editor.Buffer().LoadText(QString(10, u' ') + "\n  \n" + QString(10, u' '));
        // Put there by the program (a reopened document, a search result):
        // the first Down starts from that column, not from column 1.
        editor.Buffer().SetCaretXY({9, 1});
        editor.ExecuteCommand(EditorCmd::Down);
        EXPECT_EQ(editor.Buffer().CaretXY(), c.OneDown);
        editor.ExecuteCommand(EditorCmd::Down);
        EXPECT_EQ(editor.Buffer().CaretXY(), c.TwoDowns);
    }
}

TEST(EditorKeys, TabAndShiftTabIndentASelectionOfSeveralLines) {
    TSourceEditor editor;
    editor.ApplyOptions(EditorOption::Default);
    ASSERT_TRUE(editor.EditorOptions() & EditorOption::TabIndent) << "on by default";
    editor.SetEditorTabWidth(2);
    editor.Buffer().LoadText("<ul>\n<li>a</li>\n<li>b</li>\n</ul>");
    editor.Buffer().SetSelection({1, 2}, {1, 4}); // lines 2 and 3
    editor.ExecuteCommand(EditorCmd::Tab);
    EXPECT_EQ(editor.Buffer().Text(), "<ul>\n  <li>a</li>\n  <li>b</li>\n</ul>");
    EXPECT_EQ(editor.Buffer().BlockBegin(), (TBufferCoord{1, 2}));
    editor.ExecuteCommand(EditorCmd::Tab);
    EXPECT_EQ(editor.Buffer().LineText(3), "    <li>b</li>");
    editor.ExecuteCommand(EditorCmd::ShiftTab);
    editor.ExecuteCommand(EditorCmd::ShiftTab);
    EXPECT_EQ(editor.Buffer().Text(), "<ul>\n<li>a</li>\n<li>b</li>\n</ul>");
    // Within one line Tab still replaces the selection.
    editor.Buffer().SetSelection({5, 2}, {6, 2});
    editor.ExecuteCommand(EditorCmd::Tab);
    EXPECT_EQ(editor.Buffer().LineText(2), "<li> </li>"); // up to the next tab stop
}

// A read-only editor ignores each of these commands, even with the caret past the end of "  x" at
// column 8. Text and caret are checked unchanged after every one.
TEST(EditorKeys, ReadOnlyEditorTakesNoTabOrLineBreak) {
    TSourceEditor editor;
    editor.ApplyOptions(EditorOption::Default);
    editor.Buffer().LoadText("<p>\n  x\n</p>");
    editor.SetReadOnly(true);
    for (uint16_t command : {EditorCmd::Tab, EditorCmd::ShiftTab, EditorCmd::LineBreak,
                             EditorCmd::BlockIndent, EditorCmd::InsertLine}) {
        SCOPED_TRACE(command);
        editor.Buffer().SetCaretXY({8, 2}); // behind the line end
        editor.ExecuteCommand(command);
        EXPECT_EQ(editor.Buffer().Text(), "<p>\n  x\n</p>");
        EXPECT_EQ(editor.Buffer().CaretXY(), (TBufferCoord{8, 2}));
    }
}

// Modified follows the undo position relative to the point last marked as saved. Undoing back to
// the saved text clears the flag, undoing past it sets the flag again, and redoing back to it
// clears the flag once more.
TEST(EditorKeys, UndoBackToTheSavedTextIsNotModified) {
    TSourceEditor editor;
    editor.Buffer().LoadText("abc");
    auto type = [&](const QString& text) {
        editor.Buffer().SetCaretXY({4, 1});
        editor.Buffer().SetSelText(text);
    };
    type("d");
    EXPECT_TRUE(editor.Buffer().Modified());
    editor.Buffer().Undo();
    EXPECT_FALSE(editor.Buffer().Modified());
    type("d");
    editor.Buffer().SetModified(false); // saved with "abcd"
    type("e");
    editor.Buffer().Undo();
    EXPECT_FALSE(editor.Buffer().Modified());
    editor.Buffer().Undo(); // before the save: modified again
    EXPECT_TRUE(editor.Buffer().Modified());
    editor.Buffer().Redo();
    EXPECT_FALSE(editor.Buffer().Modified());
}

TEST(EditorKeys, BookmarksFollowTheirLine) {
    TSourceEditor editor;
    editor.Buffer().LoadText("a\nb\nc");
    editor.Buffer().SetCaretXY({2, 3});
    editor.ExecuteCommand(351 + 4); // set marker 4
    EXPECT_TRUE(editor.BookmarkSet(4));
    editor.Buffer().SetCaretXY({1, 1});
    editor.Buffer().SetSelText("new\n");
    editor.ExecuteCommand(301 + 4);
    EXPECT_EQ(editor.Buffer().CaretXY(), (TBufferCoord{2, 4}));
}

TEST_F(DocumentWindow, GutterShowsLeadingZerosWhenAsked) {
    TMDIForm doc(&Host, ftText);
    doc.resize(400, 300);
    QStringList lines;
    for (int i = 1; i <= 12; ++i)
        lines << QString::number(i);
    doc.Buffer().LoadText(lines.join(u'\n'));
    const TSynEditProperties props = DefaultEditProperties(ftText, RgbInt(255, 255, 255));
    TSynGutterProperties gutter;
    gutter.LeadingZeros = true;
    gutter.DigitCount = 3;
    doc.SetProperties(nullptr, props, gutter);
    TSourceEditor* editor = doc.TextBuffer();
    EXPECT_EQ(editor->LineNumberText(1), "001");
    EXPECT_EQ(editor->LineNumberText(12), "012");
    // Lines added above move the numbers along.
    doc.Buffer().SetCaretXY({1, 1});
    doc.Buffer().SetSelText("a\nb\n");
    EXPECT_EQ(editor->LineNumberText(14), "014");
    gutter.LeadingZeros = false;
    doc.SetProperties(nullptr, props, gutter);
    EXPECT_EQ(editor->LineNumberText(14), "14");
    gutter.ShowLineNumbers = false;
    doc.SetProperties(nullptr, props, gutter);
    EXPECT_EQ(editor->LineNumberText(14), "");
}

// With the encoding preset to ANSI, loading a page whose meta element says UTF-8 converts it. The
// document stays seAnsi, the header value becomes ISO-8859-1, and that rewrite marks it modified.
// The save writes the two-byte sequence in the body as the single byte shown.
TEST_F(DocumentWindow, HtmlFileTakesThePresetEncodingAndItsHeaderFollows) {
    const QByteArray page =
        "<html><head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n"
        "</head><body>caf\xC3\xA9</body></html>\n";
    const QString name = QuillTest::WriteFile("u.html", page);
    TMDIForm doc(&Host, ftHtml);
    doc.SetEncoding(seAnsi); // no project: ANSI
    doc.SetUseBom(false);
    ASSERT_TRUE(doc.LoadText(name));
    EXPECT_EQ(doc.Encoding(), seAnsi);
    EXPECT_EQ(doc.GetEncodingFromHeader(), seAnsi);
    EXPECT_TRUE(doc.Buffer().LineText(2).contains("charset=ISO-8859-1\""));
    EXPECT_TRUE(doc.Modified());
    ASSERT_TRUE(doc.SaveText());
    EXPECT_EQ(QuillTest::ReadFile(name),
              QByteArray("<html><head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
                         "charset=ISO-8859-1\">\n"
                         "</head><body>caf\xE9</body></html>\n"));
    // The rewrite is an ordinary edit: undo brings the old value back.
    doc.Buffer().Undo();
    EXPECT_TRUE(doc.Buffer().LineText(2).contains("charset=UTF-8\""));
}

#include "document/HeaderCharset.h"

// EncodingOf reads the charset from a meta element's long form (http-equiv with content) or its
// short charset attribute, with names and values in any case. utf-8 gives seUTF8, utf-16 gives
// seUTF16LE, and the other values shown, or no match, give seAnsi. With both forms present the
// long one wins; among short ones the first counts. In the long form, single quotes and a value
// after "= " are not read.
TEST(HeaderCharset, TheFourSearches) {
    struct Case {
        const char* Text;
        TSynEncoding Encoding;
    } cases[] = {
        {R"(<META HTTP-EQUIV="content-type" CONTENT="text/html; CHARSET=utf-8">)", seUTF8},
        {R"(<meta http-equiv="Content-Type" content="text/html; charset=UTF-16">)", seUTF16LE},
        {R"(<meta http-equiv="Content-Type" content="text/html; charset=iso-8859-1">)", seAnsi},
        {R"(<meta http-equiv="Content-Type" content="text/html; charset=windows-1252">)", seAnsi},
        {R"(<meta charset="UTF-8">)", seUTF8}, // the short form of HTML5
        {R"(<META CharSet = 'utf-16' />)", seUTF16LE},
        {R"(<meta charset=iso-8859-1>)", seAnsi},
        {R"(<meta name="x" charset=utf-8/>)", seUTF8},
        {R"(<metadata charset="UTF-8">)", seAnsi},     // another element
        {R"(<meta content="charset=UTF-8">)", seAnsi}, // only the attribute counts
        {R"(<meta charset="UTF-8)", seAnsi},           // unclosed
        {R"(<meta charset="UTF-16"><meta charset="UTF-8">)", seUTF16LE}, // the first one
        // With both forms the long one is read, as it always was.
        {"<meta charset=\"UTF-8\">\n<meta http-equiv=\"Content-Type\" "
         "content=\"text/html; charset=ISO-8859-1\">",
         seAnsi},
        {R"(<meta http-equiv="Content-Type" content="text/html">)", seAnsi},     // no charset
        {R"(<meta http-equiv='Content-Type' content='charset=UTF-8'>)", seAnsi}, // single quotes
        {"<meta http-equiv=\"Content-Type\" content=\"text/html;\n charset = UTF-8\">",
         seAnsi}, // " UTF-8" != "UTF-8"
    };
    for (const Case& c : cases)
        EXPECT_EQ(HeaderCharset::EncodingOf(c.Text), c.Encoding) << c.Text;

    // A "value" that runs over the long form's attribute is no declaration:
    // rewriting it would cut the attribute the header is read from.
    for (const QString& text :
         {QStringLiteral("@charset \"X <meta http-equiv=\"Content-Type\" content=\"text/html; "
                         "charset=ISO-8859-1\">"),
          QStringLiteral("<meta charset='a http-equiv=\"Content-Type\"' content=\"text/html; "
                         "charset=ISO-8859-1\">")}) {
        const std::vector<HeaderCharset::TRange> found = HeaderCharset::FindDeclarations(text);
        ASSERT_EQ(found.size(), 1u) << text.toStdString();
        QString rewritten = text;
        rewritten.replace(found[0].Start, found[0].End - found[0].Start, QStringLiteral("UTF-8"));
        EXPECT_EQ(HeaderCharset::EncodingOf(rewritten), seUTF8) << text.toStdString();
    }
    // FindCssCharset finds the @charset rule that opens a style sheet.
    EXPECT_TRUE(HeaderCharset::FindCssCharset(QStringLiteral("@charset \"UTF-8\";")));
}

TEST_F(DocumentWindow, ChangeEncodingRewritesTheHeaderAndKeepsTheSelection) {
    TMDIForm doc(&Host, ftHtml);
    doc.Buffer().LoadText("<p>x</p>\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
                          "charset=ISO-8859-1\">\n<b>");
    doc.Buffer().SetSelection({2, 3}, {1, 3});
    doc.ChangeEncoding(seUTF8);
    EXPECT_EQ(doc.Encoding(), seUTF8);
    EXPECT_EQ(doc.Buffer().LineText(2),
              "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">");
    EXPECT_EQ(doc.Buffer().BlockBegin(), (TBufferCoord{1, 3}));
    EXPECT_EQ(doc.Buffer().BlockEnd(), (TBufferCoord{2, 3}));
    EXPECT_EQ(doc.Buffer().CaretXY(), (TBufferCoord{1, 3}));
    EXPECT_TRUE(doc.Modified());
}

TEST_F(DocumentWindow, ChangeEncodingWithoutADeclarationStillMarksTheDocumentModified) {
    // The next save writes other bytes: the document is changed, and Save is offered.
    const QString name = QuillTest::WriteFile("s.css", "p { }");
    TMDIForm css(&Host, ftCss);
    css.SetUseBom(false);
    ASSERT_TRUE(css.LoadText(name));
    ASSERT_FALSE(css.Modified());
    // Changing to the encoding the file already has is no edit at all. Changing to another one
    // leaves the text as it is but still counts as a change.
    css.ChangeEncoding(seAnsi); // its own encoding: nothing changes
    EXPECT_FALSE(css.Modified());
    css.ChangeEncoding(seUTF16BE);
    EXPECT_EQ(css.Encoding(), seUTF16BE);
    EXPECT_EQ(css.Buffer().Text(), "p { }");
    EXPECT_TRUE(css.Modified());
    // It is a step of the undo history like an edit: undone, the document is
    // back where it was saved.
    css.Buffer().Undo();
    EXPECT_EQ(css.Encoding(), seAnsi);
    EXPECT_FALSE(css.Modified());
    css.Buffer().Redo();
    EXPECT_EQ(css.Encoding(), seUTF16BE);
    EXPECT_TRUE(css.Modified());
    ASSERT_TRUE(css.SaveText());
    EXPECT_EQ(QuillTest::ReadFile(name), QByteArray("\0p\0 \0{\0 \0}", 10));
}

TEST_F(DocumentWindow, TheShortMetaCharsetIsReadAndRewrittenBothWays) {
    // A UTF-8 page in an ANSI project, and a Windows-1252 page in a UTF-8 one:
    // each is saved in the project's encoding and says so.
    struct TCase {
        QByteArray File;
        TSynEncoding Preset;
        QByteArray Saved;
    } cases[] = {
        {"<!DOCTYPE html>\n<meta charset=\"utf-8\">\n<p>caf\xC3\xA9</p>\n", seAnsi,
         "<!DOCTYPE html>\n<meta charset=\"ISO-8859-1\">\n<p>caf\xE9</p>\n"},
        {"<!DOCTYPE html>\n<meta charset=iso-8859-1>\n<p>caf\xE9</p>\n", seUTF8,
         "<!DOCTYPE html>\n<meta charset=UTF-8>\n<p>caf\xC3\xA9</p>\n"},
    };
    // Loading rewrites the short form's value to the preset's name and keeps its quotes, or their
    // absence. The save then converts the body bytes to the preset encoding.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File.constData());
        const QString name = QuillTest::WriteFile("page.html", c.File);
        TMDIForm doc(&Host, ftHtml);
        doc.SetEncoding(c.Preset);
        doc.SetUseBom(false);
        ASSERT_TRUE(doc.LoadText(name));
        EXPECT_EQ(doc.Encoding(), c.Preset);
        EXPECT_EQ(doc.GetEncodingFromHeader(), c.Preset);
        EXPECT_TRUE(doc.Modified());
        ASSERT_TRUE(doc.SaveText());
        EXPECT_EQ(QuillTest::ReadFile(name), c.Saved);
    }
    // "Change encoding" rewrites both forms when a page has both.
    TMDIForm doc(&Host, ftHtml);
    doc.Buffer().LoadText("<meta charset=\"ISO-8859-1\">\n<meta http-equiv=\"Content-Type\" "
                          "content=\"text/html; charset=ISO-8859-1\">");
    doc.ChangeEncoding(seUTF8);
    EXPECT_EQ(doc.Buffer().Text(), "<meta charset=\"UTF-8\">\n<meta http-equiv=\"Content-Type\" "
                                   "content=\"text/html; charset=UTF-8\">");
    // ChangeEncoding rewrote both declarations and the encoding as one undo step, so a single undo
    // restores all three and the unmodified state.
    doc.Buffer().Undo(); // one step, the encoding with its declarations
    EXPECT_EQ(doc.Buffer().LineText(1), "<meta charset=\"ISO-8859-1\">");
    EXPECT_TRUE(doc.Buffer().LineText(2).contains("charset=ISO-8859-1\""));
    EXPECT_EQ(doc.Encoding(), seAnsi);
    EXPECT_FALSE(doc.Modified());
}

// Converting on load is an undoable step. After loading, the document sits one undo past its file:
// undo gives back UTF-8, the file's header line and an unmodified state. A reload with the ANSI
// preset converts again.
TEST_F(DocumentWindow, UndoingTheConversionOfAPageGoesBackToItsFile) {
    // Read into an ANSI project, a UTF-8 page is converted: one undo gives
    // the file's text and encoding back, unmodified; a reload converts again.
    const QString name =
        QuillTest::WriteFile("u.html", "<meta charset=\"UTF-8\">\n<p>caf\xC3\xA9</p>");
    TMDIForm doc(&Host, ftHtml);
    doc.SetEncoding(seAnsi);
    ASSERT_TRUE(doc.LoadText(name));
    ASSERT_TRUE(doc.Modified());
    doc.Buffer().Undo();
    EXPECT_EQ(doc.Encoding(), seUTF8);
    EXPECT_EQ(doc.Buffer().LineText(1), "<meta charset=\"UTF-8\">");
    EXPECT_FALSE(doc.Modified());
    doc.SetEncoding(seAnsi);
    ASSERT_TRUE(doc.ReLoadText());
    EXPECT_EQ(doc.Encoding(), seAnsi);
    EXPECT_TRUE(doc.Modified());
    doc.Buffer().Undo();
    EXPECT_EQ(doc.Encoding(), seUTF8);
    EXPECT_FALSE(doc.Modified());
}

TEST_F(DocumentWindow, SavingCharactersTheEncodingCannotHoldAsks) {
    const QString name =
        QuillTest::WriteFile("hu.html", "<meta http-equiv=\"Content-Type\" content=\"text/html; "
                                        "charset=ISO-8859-1\">\nx");
    TMDIForm doc(&Host, ftHtml);
    doc.SetEncoding(seAnsi);
    doc.SetUseBom(false); // as without a project
    ASSERT_TRUE(doc.LoadText(name));
    // "x" is at column 1, so the character goes in at column 2, after it.
    doc.Buffer().SetCaretXY({2, 2});
    doc.Buffer().SetSelText(QString::fromUtf8("\xC5\x91")); // Hungarian ő: not in Windows-1252
    QuillTest::Prompt().ExpectMessage("cannot represent", mbCancel);
    // With Cancel nothing is written and the file still ends in "x". With No the file gets '?' in
    // place of the character, while the buffer keeps it. With Yes the document switches to UTF-8
    // and the header is rewritten, so both inserted characters are written.
    EXPECT_FALSE(doc.SaveText());
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(QuillTest::ReadFile(name).right(1), QByteArray("x"));
    QuillTest::Prompt().ExpectMessage("cannot represent", mbNo);
    EXPECT_TRUE(doc.SaveText());
    EXPECT_TRUE(QuillTest::ReadFile(name).endsWith("x?"));
    doc.Buffer().SetSelText(QString::fromUtf8("\xC5\x91"));
    QuillTest::Prompt().ExpectMessage("cannot represent", mbYes);
    EXPECT_TRUE(doc.SaveText());
    EXPECT_EQ(doc.Encoding(), seUTF8);
    // The text itself kept both characters; the file keeps its LF line breaks.
    EXPECT_EQ(QuillTest::ReadFile(name),
              QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; "
                         "charset=UTF-8\">\nx\xC5\x91\xC5\x91"));
}

// A file with a byte that is invalid UTF-8 still loads as UTF-8. Saving asks before that byte is
// replaced. No writes nothing and returns false. Yes writes the three bytes shown in its place,
// and since the text is now valid, a later save asks nothing.
TEST_F(DocumentWindow, InvalidBytesAreNotOverwrittenWithoutAsking) {
    const QString name = QuillTest::WriteFile("bad.txt", "caf\xC3\xA9 \xFF\n");
    TMDIForm doc(&Host, ftText);
    doc.SetUseBom(false);
    ASSERT_TRUE(doc.LoadText(name));
    EXPECT_EQ(doc.Encoding(), seUTF8);
    QuillTest::Prompt().ExpectMessage("not valid UTF-8", mbNo);
    EXPECT_FALSE(doc.SaveText());
    EXPECT_EQ(QuillTest::ReadFile(name), QByteArray("caf\xC3\xA9 \xFF\n"));
    QuillTest::Prompt().ExpectMessage("not valid UTF-8", mbYes);
    EXPECT_TRUE(doc.SaveText());
    EXPECT_EQ(QuillTest::ReadFile(name), QByteArray("caf\xC3\xA9 \xEF\xBF\xBD\n"));
    EXPECT_TRUE(doc.SaveText()); // asked once only
}

// SaveTemplate writes a copy without changing the document, which stays modified and tsNew. The
// copy uses the document's encoding and CRLF breaks, and ends with a "$line,column" caret line.
// "<p>", one character and "</p>" leave the caret after column 8, hence "$1,9".
TEST_F(DocumentWindow, TemplateCopyKeepsTheDocumentModified) {
    TMDIForm doc(&Host, ftHtml);
    doc.InitNewText("*New1", QuillTest::Home() + "/", seAnsi);
    doc.Buffer().SetSelText(QString::fromUtf8("<p>\xC3\xA9</p>"));
    ASSERT_TRUE(doc.SaveTemplate(QuillTest::Home() + "/~template.html"));
    EXPECT_EQ(QuillTest::ReadFile(QuillTest::Home() + "/~template.html"),
              QByteArray("<p>\xE9</p>\r\n$1,9\r\n"));
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(doc.Status(), tsNew);
}

// SaveTextToTemp writes nothing while the document is unmodified. Otherwise it names the copy
// after the document without its '*', in the document's folder: "*New2" in web/ gives
// web/New2.tsv. The document stays modified and tsNew.
TEST_F(DocumentWindow, AutosaveNamesAndLeavesTheDocumentAlone) {
    TMDIForm doc(&Host, ftText);
    doc.SetUseBom(false);
    doc.InitNewText("*New2", QuillTest::Home() + "/web/", seUTF8);
    QuillTest::MakeDir("web");
    doc.SaveTextToTemp(); // not modified: nothing
    EXPECT_TRUE(doc.TsvName().isEmpty());
    doc.Buffer().SetSelText("draft");
    doc.SaveTextToTemp();
    EXPECT_EQ(doc.TsvName(), QuillTest::Home() + "/web/New2.tsv");
    EXPECT_EQ(QuillTest::ReadFile(doc.TsvName()), QByteArray("draft"));
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(doc.Status(), tsNew);
}

TEST_F(DocumentWindow, EveryByteOfAFileWithNulReachesTheEditorAndComesBack) {
    struct Case {
        const char* Label;
        QByteArray Bytes;
        int Lines;
        QByteArray X; // the typed "x" in the file's encoding
    } cases[] = {
        {"NUL inside a line", QByteArray("<p>a\0b</p>\n<p>after</p>\n", 24), 3, "x"},
        {"UTF-16LE without mark", QByteArray("H\0T\0M\0L\0\r\0\n\0", 12), 2, QByteArray("x\0", 2)},
        {"binary",
         QByteArray("\x7F"
                    "ELF\2\1\1\0\0\0\0\0\0\0\0\0\3\0>\0",
                    20),
         1, "x"},
    };
    // Each case types "x" at the start and saves, so the file must be "x" in the file's own
    // encoding followed by every original byte. The NUL case has two LF breaks and so three lines,
    // the last one empty. The UTF-16LE one, read without a byte order mark, has one CRLF and two
    // lines.
    for (const Case& c : cases) {
        const QString name = QuillTest::WriteFile("nul.html", c.Bytes);
        TMDIForm doc(&Host, ftText);
        doc.SetUseBom(false); // as without a project
        ASSERT_TRUE(doc.LoadText(name)) << c.Label;
        EXPECT_EQ(doc.Buffer().LineCount(), c.Lines) << c.Label;
        // An edit and a save write every byte back, the edit included.
        doc.Buffer().SetCaretXY({1, 1});
        doc.Buffer().SetSelText("x");
        ASSERT_TRUE(doc.SaveText()) << c.Label;
        EXPECT_EQ(QuillTest::ReadFile(name), c.X + c.Bytes) << c.Label;
    }
    TMDIForm doc(&Host, ftHtml);
    // The buffer keeps a NUL character inside a line; it does not end the line or the text.
    doc.Buffer().LoadText(QString("a") + QChar(0) + "b\nc");
    EXPECT_EQ(doc.Buffer().LineText(1), QString("a") + QChar(0) + "b");
    EXPECT_EQ(doc.Buffer().Text(), QString("a") + QChar(0) + "b\nc");
}

// ChangeEncoding also rewrites a style sheet's opening @charset rule, leaves the caret at (3, 2),
// and one undo brings the old rule back. A rule that does not open the sheet is left alone.
TEST_F(DocumentWindow, ChangeEncodingRewritesTheCharsetRuleOfAStyleSheet) {
    TMDIForm css(&Host, ftCss);
    css.Buffer().LoadText("@charset \"ISO-8859-1\";\nbody { }");
    css.Buffer().SetCaretXY({3, 2});
    css.ChangeEncoding(seUTF8);
    EXPECT_EQ(css.Buffer().LineText(1), "@charset \"UTF-8\";");
    EXPECT_EQ(css.Buffer().CaretXY(), (TBufferCoord{3, 2}));
    css.Buffer().Undo();
    EXPECT_EQ(css.Buffer().LineText(1), "@charset \"ISO-8859-1\";");
    // Only a rule at the start of the sheet declares its charset.
    TMDIForm later(&Host, ftCss);
    later.Buffer().LoadText("body { }\n@charset \"ISO-8859-1\";");
    later.ChangeEncoding(seUTF8);
    EXPECT_EQ(later.Buffer().LineText(2), "@charset \"ISO-8859-1\";");
}

TEST_F(DocumentWindow, SavingAsUtf8InsteadUpdatesTheCharsetRule) {
    const QString name = QuillTest::WriteFile("s.css", "@charset \"ISO-8859-1\";\r\np { }");
    TMDIForm doc(&Host, ftCss);
    doc.SetUseBom(false);
    ASSERT_TRUE(doc.LoadText(name));
    ASSERT_EQ(doc.Encoding(), seAnsi);
    doc.Buffer().SetCaretXY({5, 2});
    doc.Buffer().SetSelText(QString::fromUtf8("\xC5\x91"));
    QuillTest::Prompt().ExpectMessage("cannot represent", mbYes);
    ASSERT_TRUE(doc.SaveText());
    EXPECT_EQ(QuillTest::ReadFile(name), QByteArray("@charset \"UTF-8\";\r\np { \xC5\x91}"));
}

TEST_F(DocumentWindow, TemplateAndAutosaveCopiesLoseNoCharacter) {
    const QString tmpl = QuillTest::Home() + "/~template.html";
    TMDIForm doc(&Host, ftHtml);
    doc.InitNewText("*New1", QuillTest::Home() + "/", seAnsi);
    doc.Buffer().SetSelText(QString::fromUtf8("<p>\xC5\x91</p>"));
    // A character the ANSI template cannot hold makes SaveTemplate ask. Cancel writes no file at
    // all. Yes writes the template in UTF-8 with a BOM, in front of the same caret line as before.
    QuillTest::Prompt().ExpectMessage("cannot represent", mbCancel);
    EXPECT_FALSE(doc.SaveTemplate(tmpl));
    EXPECT_FALSE(QFile::exists(tmpl));
    QuillTest::Prompt().ExpectMessage("cannot represent", mbYes);
    ASSERT_TRUE(doc.SaveTemplate(tmpl));
    EXPECT_EQ(QuillTest::ReadFile(tmpl), QByteArray("\xEF\xBB\xBF<p>\xC5\x91</p>\r\n$1,9\r\n"));

    // Autosave asks nobody: the copy of such a text is written in UTF-8.
    TMDIForm ansi(&Host, ftText);
    ansi.InitNewText("*New2", QuillTest::Home() + "/", seAnsi);
    ansi.Buffer().SetSelText(QString::fromUtf8("caf\xC3\xA9 \xC5\x91"));
    // The autosave copy goes out as UTF-8 with a BOM while the document stays seAnsi. Once the
    // text can be represented again, the copy is written in the document's encoding without a BOM.
    ansi.SaveTextToTemp();
    EXPECT_EQ(QuillTest::ReadFile(ansi.TsvName()), QByteArray("\xEF\xBB\xBF"
                                                              "caf\xC3\xA9 \xC5\x91"));
    EXPECT_EQ(ansi.Encoding(), seAnsi);
    ansi.Buffer().SelectAll();
    ansi.Buffer().SetSelText(QString::fromUtf8("caf\xC3\xA9"));
    ansi.SaveTextToTemp(); // representable: the document's own encoding
    EXPECT_EQ(QuillTest::ReadFile(ansi.TsvName()), QByteArray("caf\xE9"));
}

TEST_F(DocumentWindow, ANewDocumentFromATemplateIsReadLikeADocument) {
    // A UTF-8 template with LF breaks in an ANSI project: the new page says
    // what it will be written in, keeps the template's breaks, and starts unmodified.
    const QString tmpl = QuillTest::WriteFile(
        "web/~template.html",
        "<!DOCTYPE html>\n<meta charset=\"UTF-8\">\n<p>caf\xC3\xA9</p>\n$3,4\n");
    TMDIForm doc(&Host, ftHtml);
    doc.SetUseBom(false);
    doc.InitNewText("*New1", QuillTest::Home() + "/web/", seAnsi, QString(), tmpl);
    EXPECT_EQ(doc.Encoding(), seAnsi);
    EXPECT_EQ(doc.Buffer().LineText(2), "<meta charset=\"ISO-8859-1\">");
    EXPECT_EQ(doc.Buffer().CaretXY(), (TBufferCoord{4, 3}));
    EXPECT_EQ(doc.LineBreak(), lbLF);
    EXPECT_FALSE(doc.Modified());
    EXPECT_FALSE(doc.Buffer().CanUndo());
    const QString page = QuillTest::Home() + "/web/page.html";
    ASSERT_TRUE(doc.SaveAs(page));
    EXPECT_EQ(QuillTest::ReadFile(page),
              QByteArray("<!DOCTYPE html>\n<meta charset=\"ISO-8859-1\">\n<p>caf\xE9</p>"));
}

TEST_F(DocumentWindow, FullDiskIsReportedWithTheFileNameAndKeepsTheEdits) {
    // A file system of 128 KiB. Filling it is meant to leave too little space for the
    // 60000-character text.
    QuillTest::TSmallDisk disk("disk", 128 * 1024);
    const QString name = disk.Path() + "/page.html";
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<p>old</p>");
    file.close();
    TMDIForm doc(&Host, ftText);
    ASSERT_TRUE(doc.LoadText(name));
    doc.Buffer().SelectAll();
    doc.Buffer().SetSelText(QString(60000, u'n'));
    disk.Fill(8 * 1024);
    // The error message must name the file in quotes and include the system's text for a full
    // disk.
    QuillTest::Prompt().ExpectMessage([&](const TMessageRequest& r) {
        EXPECT_TRUE(r.Text.contains("Error writing to \"" + name + "\"")) << r.Text.toStdString();
        EXPECT_TRUE(r.Text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
            << r.Text.toStdString();
        return mbOk;
    });
    // The failed save keeps the document modified and leaves the old content on disk. After Free
    // the same save succeeds and writes one byte per 'n', 60000 in all.
    EXPECT_FALSE(doc.SaveText());
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(QuillTest::ReadFile(name), QByteArray("<p>old</p>"));
    disk.Free();
    EXPECT_TRUE(doc.SaveText());
    EXPECT_EQ(QuillTest::ReadFile(name).size(), 60000);
}
