// The find and replace dialog driven through its buttons with scripted
// answers, the steps of "Find next" and "Find previous", the navigation
// commands and the bookmarks of a document.
#include "document/DocumentManager.h"
#include "document/EditCommands.h"
#include "document/FindReplDlg.h"
#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "foundation/IniFileUtils.h"
#include "keyboard/EditorCommands.h"

#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "support/QtPrint.h"
#include <deque>

#include <gtest/gtest.h>

namespace {

// Answers the "go to line" question from a queue of scripted numbers, so ActionGotoLine runs
// without a dialog. A negative entry returns false, as a cancel would. A question asked with an
// empty queue fails the test instead of waiting for input.
class TScriptedEditPrompts final : public TEditPrompts {
public:
    std::deque<int> Lines; // -1 cancels
    bool AskLineNumber(int lineCount, int& line) override {
        // Recorded before the queue is checked, so even a cancelled or unexpected question shows
        // which line count the command passed.
        LastCount = lineCount;
        if (Lines.empty()) {
            ADD_FAILURE() << "unexpected line number question";
            return false;
        }
        const int answer = Lines.front();
        Lines.pop_front();
        if (answer < 0) return false;
        line = answer;
        return true;
    }
    int LastCount = 0;
};

// One document manager and one edit-command set are built on a plain parent widget. Members are
// built in declaration order, so Main, Docs and EditPrompts exist before Edit receives them.
class FindReplace : public TQuillTest {
protected:
    FindReplace() : Docs(Environment()), Edit(Docs, &Main, &EditPrompts) {}

    // Only the root folder and the main caption are filled in; the root is the test home with a
    // trailing slash.
    static TDocumentManager::TEnvironment Environment() {
        TDocumentManager::TEnvironment env;
        env.RootFolder = [] { return QuillTest::Home() + "/"; };
        env.MainCaption = [] { return QStringLiteral("Quill (Version 0.1.0)"); };
        return env;
    }

    // Creates an untitled UTF-8 document, loads the text so it starts unmodified and without undo,
    // then adds and activates it. UpdateActions runs last so commands such as Find next see the
    // new active document.
    TMDIForm* Open(const QString& text, TFileTypes type = ftText) {
        auto* doc = new TMDIForm(&Docs, type, &Main);
        doc->InitNewText(Docs.NextNewName(), QuillTest::Home() + "/", seUTF8);
        doc->Buffer().LoadText(text);
        Docs.Add(doc, -1);
        Docs.Activate(doc);
        Edit.UpdateActions();
        return doc;
    }

    // Edits made by a test leave documents modified, so the flag is cleared on each one before the
    // base class tears down.
    void TearDown() override {
        for (TMDIForm* d : Docs.DocumentsInTabOrder())
            d->Buffer().SetModified(false);
        TQuillTest::TearDown();
    }

    TFindReplDialog& Dialog() { return *Edit.Dialog(); }
    // Finds a dialog child by object name; a missing one is recorded as a non-fatal failure and
    // the test goes on.
    template <typename T> T* Control(const char* name) {
        T* w = Dialog().findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // ASSERT in a void helper only returns from the helper. A hidden or disabled button therefore
    // skips this click and records a failure, but the rest of the test still runs.
    void Click(const char* button) {
        QPushButton* b = Control<QPushButton>(button);
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << button;
        b->click();
    }
    // Opens the dialog and fills its boxes as a user would.
    void Start(bool replace, const QString& find, const QString& replacement = QString()) {
        // Triggers the same action a menu would, so the dialog opens in that action's mode and
        // title.
        Edit.Action(replace ? "ActionReplace" : "ActionFind")->trigger();
        ASSERT_TRUE(Dialog().isVisible());
        // Writes into the editable combo boxes as typing would, instead of going through the
        // dialog's setters.
        Control<QComboBox>("hcFind")->setEditText(find);
        if (replace) Control<QComboBox>("hcReplace")->setEditText(replacement);
    }
    // Answers one "Confirm replacement" and records which text was selected then.
    void Answer(TMDIForm* doc, int button) {
        // Queues one expected message, so a test calls Answer once per question, in the order the
        // questions come. The handler checks caption and buttons, records where the selection
        // starts as line:column, and returns the scripted button.
        QuillTest::Prompt().ExpectMessage([this, doc, button](const TMessageRequest& r) {
            EXPECT_EQ(r.Caption, "Confirm replacement");
            EXPECT_EQ(r.Buttons, mbYes | mbNo | mbAll | mbCancel);
            EXPECT_TRUE(r.Place) << "the box is placed by the match";
            // The selection start is read while the question is open, which is the match being
            // offered.
            const TBufferCoord b = doc->Buffer().BlockBegin();
            Asked << QStringLiteral("%1:%2").arg(b.Line).arg(b.Char);
            return button;
        });
    }

    QWidget Main;
    TDocumentManager Docs;
    TScriptedEditPrompts EditPrompts;
    TEditCommands Edit;
    QStringList Asked;
};

} // namespace

// Three No answers skip the matches at columns 1, 4 and 7, and Yes replaces the one at column 10.
// Only four answers are queued, so any fifth question would fail the test.
TEST_F(FindReplace, ThreeNoAnswersReachTheFourthMatch) {
    TMDIForm* doc = Open("a1 a2 a3 a4 a5");
    Start(true, "a", "X");
    EXPECT_EQ(Dialog().windowTitle(), "Replace text");
    EXPECT_TRUE(Control<QCheckBox>("cbPrompt")->isChecked()) << "confirmation is on at first";
    for (int button : {mbNo, mbNo, mbNo, mbYes})
        Answer(doc, button);
    Click("btnSearch"); // "&Replace"
    EXPECT_EQ(Asked, QStringList({"1:1", "1:4", "1:7", "1:10"}));
    EXPECT_EQ(doc->Buffer().Text(), "a1 a2 a3 X4 a5");
    // The first question's text is checked with its CR LF line break.
    const TMessageRequest& first = QuillTest::Prompt().Messages().front();
    EXPECT_EQ(first.Text, "Replace this match of \"a\"\r\nby \"X\"?");
}

// No skips the match at column 1. All then replaces the one at column 4 and, without asking again,
// those at 7, 10 and 13.
TEST_F(FindReplace, AllReplacesTheCurrentAndEveryFurtherMatchWithoutMoreQuestions) {
    TMDIForm* doc = Open("a1 a2 a3 a4 a5");
    Start(true, "a", "X");
    Answer(doc, mbNo);
    Answer(doc, mbAll);
    Click("btnSearch");
    EXPECT_EQ(doc->Buffer().Text(), "a1 X2 X3 X4 X5");
    EXPECT_EQ(Asked.size(), 2);
    // One undo step takes all four back.
    doc->Buffer().Undo();
    EXPECT_EQ(doc->Buffer().Text(), "a1 a2 a3 a4 a5");
}

TEST_F(FindReplace, ReplaceAllOfExactlyTwoMatchesIsNotFollowedByNotFound) {
    // The step counted found plus skipped matches and took a count of two
    // for a skipped one, searched again and said "not found". Any message
    // nobody expects fails the test.
    TMDIForm* doc = Open("cat dog cat");
    // Both matches are replaced with no prompt, and no message may follow.
    Start(true, "cat", "bird");
    Control<QCheckBox>("cbPrompt")->setChecked(false);
    Click("btnReplaceAll");
    EXPECT_EQ(doc->Buffer().Text(), "bird dog bird");

    // The same with a question for each of the two.
    doc->Buffer().LoadText("cat dog cat");
    // Start reopens the dialog. The prompt box still holds the unchecked state from the run
    // before, so it is checked here.
    Start(true, "cat", "fish");
    Control<QCheckBox>("cbPrompt")->setChecked(true);
    Answer(doc, mbYes);
    Answer(doc, mbYes);
    Click("btnReplaceAll");
    EXPECT_EQ(doc->Buffer().Text(), "fish dog fish");

    // And "All" at the first of two.
    doc->Buffer().LoadText("cat dog cat");
    Start(true, "cat", "cow");
    // All at the first of two matches replaces both, with just one question.
    Answer(doc, mbAll);
    Click("btnSearch");
    EXPECT_EQ(doc->Buffer().Text(), "cow dog cow");
}

// Declining the only match leaves nothing to replace. The not-found message that ends the run is
// queued before the click.
TEST_F(FindReplace, DecliningTheLastMatchEndsWithNotFound) {
    TMDIForm* doc = Open("a b");
    Start(true, "a", "X");
    Answer(doc, mbNo);
    QuillTest::Prompt().ExpectMessage("\"a\" not found!", mbOk);
    Click("btnSearch");
    EXPECT_EQ(doc->Buffer().Text(), "a b");
}

// Yes replaces the first match, and Cancel at the second ends the run at once. No not-found
// message or further question may follow, and the third match stays.
TEST_F(FindReplace, CancelStopsQuietly) {
    TMDIForm* doc = Open("a a a");
    Start(true, "a", "X");
    Answer(doc, mbYes);
    Answer(doc, mbCancel);
    Click("btnReplaceAll");
    EXPECT_EQ(doc->Buffer().Text(), "X a a");
}

// Continue only finds and selects a match, and sets Repeat. The following Replace replaces that
// selected match instead of searching past it, and Repeat is false again afterwards.
TEST_F(FindReplace, ContinueSelectsTheNextMatchAndReplaceThenReplacesThatOne) {
    TMDIForm* doc = Open("a a a");
    Start(true, "a", "X");
    Control<QCheckBox>("cbPrompt")->setChecked(false);
    Control<QCheckBox>("cbKeepOpen")->setChecked(true);
    // The first Continue selects the "a" at column 1; the second selects the one at column 3.
    Click("btnContinue");
    Click("btnContinue");
    EXPECT_TRUE(Dialog().Repeat());
    EXPECT_EQ(doc->Buffer().SelText(), "a");
    EXPECT_EQ(doc->Buffer().BlockBegin(), (TBufferCoord{3, 1}));
    Click("btnSearch");
    EXPECT_EQ(doc->Buffer().Text(), "a X a") << "the match that Continue selected";
    EXPECT_FALSE(Dialog().Repeat());
    EXPECT_FALSE(Dialog().GetOptions() & SearchOption::Backwards) << "the direction is back";
    // The next Replace goes on from the replaced match to the third "a".
    Click("btnSearch");
    EXPECT_EQ(doc->Buffer().Text(), "a X X");
}

// In find mode the replace box and Replace all are hidden, and Search closes the dialog unless
// Keep open is checked. Its first match after the caret is at column 3.
TEST_F(FindReplace, SearchClosesTheDialogUnlessKeptOpenAndContinueNever) {
    TMDIForm* doc = Open("x foo bar foo baz foo");
    Start(false, "foo");
    EXPECT_EQ(Dialog().windowTitle(), "Search for text");
    EXPECT_FALSE(Control<QComboBox>("hcReplace")->isVisible());
    EXPECT_FALSE(Control<QPushButton>("btnReplaceAll")->isVisible());
    Click("btnSearch");
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_EQ(doc->Buffer().BlockBegin(), (TBufferCoord{3, 1}));

    // From the beginning: the first match whatever the caret, then "&Continue" goes on.
    doc->Buffer().SetCaretXY({20, 1});
    Start(false, "foo");
    // From the beginning ignores the caret at column 20 and finds the first foo at column 3.
    Control<QRadioButton>("rbFromBeginning")->setChecked(true);
    // Continue is not offered before the search has run. Click requires it to be visible
    // afterwards, and choosing From cursor hides it again.
    EXPECT_FALSE(Control<QPushButton>("btnContinue")->isVisible());
    Control<QCheckBox>("cbKeepOpen")->setChecked(true);
    Click("btnSearch");
    EXPECT_EQ(doc->Buffer().BlockBegin(), (TBufferCoord{3, 1}));
    Click("btnContinue");
    EXPECT_EQ(doc->Buffer().BlockBegin(), (TBufferCoord{11, 1}));
    Control<QCheckBox>("cbKeepOpen")->setChecked(false);
    // With Keep open unchecked, Continue still leaves the dialog open and moves on to the third
    // foo, at column 19.
    Click("btnContinue");
    EXPECT_TRUE(Dialog().isVisible()) << "Continue never closes the dialog";
    EXPECT_EQ(doc->Buffer().BlockBegin(), (TBufferCoord{19, 1}));
    Control<QRadioButton>("rbFromCursor")->setChecked(true);
    EXPECT_FALSE(Control<QPushButton>("btnContinue")->isVisible());
}

// Find next and Find previous step from the selected match. From the second "ab" (columns 4 to 5),
// next goes to 7, previous back to 4, then to 1. One more previous step finds nothing and shows
// the not-found message.
TEST_F(FindReplace, FindNextAndPreviousStepFromTheSelectedMatch) {
    TMDIForm* doc = Open("ab ab ab ab");
    EXPECT_FALSE(Edit.Action("ActionFindNext")->isEnabled()) << "no search text yet";
    doc->Buffer().SetCaretXY({4, 1});
    Edit.Action("ActionFind")->trigger(); // the word at the caret becomes the search text
    EXPECT_EQ(Dialog().GetFindText(), "ab");
    // The dialog is hidden so the steps run from the menu actions alone.
    Dialog().hide();
    EXPECT_TRUE(Edit.Action("ActionFindNext")->isEnabled());
    doc->Buffer().SetSelection({4, 1}, {6, 1}); // the second one selected
    Edit.Action("ActionFindNext")->trigger();
    EXPECT_EQ(doc->Buffer().BlockBegin(), (TBufferCoord{7, 1}));
    Edit.Action("ActionFindPrev")->trigger();
    EXPECT_EQ(doc->Buffer().BlockBegin(), (TBufferCoord{4, 1}));
    EXPECT_TRUE(Dialog().GetOptions() & SearchOption::Backwards);
    EXPECT_TRUE(Control<QRadioButton>("rbBackward")->isChecked());
    Edit.Action("ActionFindPrev")->trigger();
    EXPECT_EQ(doc->Buffer().BlockBegin(), (TBufferCoord{1, 1}));
    QuillTest::Prompt().ExpectMessage("\"ab\" not found!", mbOk);
    Edit.Action("ActionFindPrev")->trigger();
    // With the dialog in replace mode the same keys replace.
    Start(true, "ab", "Z");
    Dialog().hide();
    Control<QCheckBox>("cbPrompt")->setChecked(false);
    doc->Buffer().SetCaretXY({1, 1});
    Edit.Action("ActionFindNext")->trigger();
    EXPECT_EQ(doc->Buffer().Text(), "Z ab ab ab");
}

// With an empty search text both steps return without any message, since none is queued. A regular
// expression that does not compile must show an error naming the pattern and the parser's reason.
TEST_F(FindReplace, EmptySearchTextBeepsAndAnInvalidPatternIsNamed) {
    TMDIForm* doc = Open("a(b");
    Dialog().SetFindText(QString());
    Edit.FindStep(TEditCommands::fmNext); // no message, nothing happens
    Edit.ReplaceStep(TEditCommands::fmDialog);
    EXPECT_EQ(doc->Buffer().Text(), "a(b");

    Start(false, "(b");
    EXPECT_TRUE(Control<QPushButton>("btnSearch")->isEnabled());
    Control<QCheckBox>("cbRegExpr")->setChecked(true);
    QuillTest::Prompt().ExpectMessage([](const TMessageRequest& r) {
        EXPECT_EQ(r.Kind, TMsgKind::Error);
        EXPECT_TRUE(r.Text.contains("(b")) << r.Text.toStdString();
        EXPECT_TRUE(r.Text.contains("missing closing parenthesis")) << r.Text.toStdString();
        return int(mbOk);
    });
    Click("btnSearch");
    // Clearing the find box disables the search button.
    Control<QComboBox>("hcFind")->setEditText(QString());
    EXPECT_FALSE(Control<QPushButton>("btnSearch")->isEnabled());
}

// Twenty-one Replace all runs add t0 to t20. Only the latest twenty stay, newest first, so t0 is
// dropped. Searching for t10, already listed, leaves it at index 10 instead of moving it to the
// front.
TEST_F(FindReplace, HistoriesKeepTwentyEntriesAndAnExistingOneInPlace) {
    Open("text");
    Start(true, "t0", "r0");
    Control<QCheckBox>("cbKeepOpen")->setChecked(true);
    // None of the search texts occurs in "text", so every run ends in one not-found message, each
    // answered with OK.
    QuillTest::Prompt().AnswerAllMessages(mbOk); // "not found" each time
    for (int i = 0; i < 21; ++i) {
        Control<QComboBox>("hcFind")->setEditText(QStringLiteral("t%1").arg(i));
        Control<QComboBox>("hcReplace")->setEditText(QStringLiteral("r%1").arg(i));
        Click("btnReplaceAll");
    }
    ASSERT_EQ(Dialog().FindHistory().size(), 20);
    EXPECT_EQ(Dialog().FindHistory().first(), "t20");
    EXPECT_FALSE(Dialog().FindHistory().contains("t0"));
    EXPECT_EQ(Dialog().ReplaceHistory().size(), 20);
    Control<QComboBox>("hcFind")->setEditText("t10");
    Click("btnSearch");
    EXPECT_EQ(Dialog().FindHistory().indexOf("t10"), 10) << "kept in place";
    auto* box = Control<QComboBox>("hcFind");
    ASSERT_EQ(box->count(), 20);
    EXPECT_EQ(box->itemText(0), "t20");
    EXPECT_EQ(box->currentText(), "t10") << "the search box keeps its text";

    // Written and read back with the position and "Keep this window opened".
    Dialog().move(123, 45);
    auto ini = TUnicodeIniFile::CreateForWrite(QuillTest::Home() + "/q.ini");
    Edit.SaveToIni(ini);
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ini.ReadString("Find", "Text0", ""), "t20");
    EXPECT_EQ(ini.ReadString("Find", "Text19", ""), "t1");
    EXPECT_TRUE(ini.ReadBool("FindReplaceDialog", "AutoClose", false));
    // A second command set reads the file back. The two strings passed to LoadFromIni become its
    // current find and replace texts.
    TEditCommands other(Docs, &Main, &EditPrompts);
    other.LoadFromIni(TUnicodeIniFile::CreateForRead(QuillTest::Home() + "/q.ini"), "last", "new");
    EXPECT_EQ(other.Dialog()->FindHistory(), Dialog().FindHistory());
    EXPECT_EQ(other.Dialog()->ReplaceHistory(), Dialog().ReplaceHistory());
    EXPECT_EQ(other.Dialog()->GetFindText(), "last");
    EXPECT_EQ(other.Dialog()->GetReplaceText(), "new");
    EXPECT_EQ(other.Dialog()->pos(), QPoint(123, 45));
    EXPECT_TRUE(other.Dialog()->findChild<QCheckBox*>("cbKeepOpen")->isChecked());
}

TEST_F(FindReplace, TenBookmarksThenTheNextReusesSlotZeroThenOne) {
    QStringList lines;
    for (int i = 1; i <= 13; ++i)
        lines << QStringLiteral("line %1").arg(i);
    TMDIForm* doc = Open(lines.join(u'\n'));
    for (int line = 1; line <= 10; ++line) {
        doc->Buffer().SetCaretXY({3, line});
        Edit.Action("ActionSetBookmark")->trigger();
        EXPECT_EQ(doc->BookmarkPos(line - 1), (TBufferCoord{3, line})) << "slot " << line - 1;
    }
    EXPECT_EQ(doc->MarkCount(), 0);
    doc->Buffer().SetCaretXY({2, 11});
    EXPECT_EQ(doc->SetBookmark(), 0);
    EXPECT_EQ(doc->BookmarkPos(0), (TBufferCoord{2, 11}));
    doc->Buffer().SetCaretXY({2, 12});
    EXPECT_EQ(doc->SetBookmark(), 1);
    EXPECT_EQ(doc->BookmarkPos(1), (TBufferCoord{2, 12}));
    EXPECT_EQ(doc->MarkCount(), 2);
    EXPECT_EQ(doc->BookmarkPos(2), (TBufferCoord{3, 3})) << "the others stay";

    // A free slot is taken before any reuse.
    Edit.Action("ActionClearBookmarks")->trigger();
    for (int slot = 0; slot < 10; ++slot)
        EXPECT_FALSE(doc->BookmarkSet(slot));
    doc->Buffer().SetCaretXY({1, 5});
    EXPECT_EQ(doc->SetBookmark(), 0);
}

// Set menu entry 3 stores bookmark 3 at column 1 of the caret line, whatever the caret column, and
// Goto entry 3 moves the caret there. On aboutToShow, Goto enables only the entries of bookmarks
// that are set.
TEST_F(FindReplace, BookmarkMenusAndGutterClicks) {
    TMDIForm* doc = Open("one\ntwo\nthree\nfour\nfive");
    // "&Set" > "Bookmark &3" at the start of the caret line, "&Goto" jumps there.
    doc->Buffer().SetCaretXY({4, 3});
    QMenu* set = Edit.BookmarksMenu()->findChild<QMenu*>("itmSetBookmark");
    QMenu* go = Edit.BookmarksMenu()->findChild<QMenu*>("itmGotoBookmark");
    ASSERT_TRUE(set && go);
    set->actions()[3]->trigger();
    EXPECT_EQ(doc->BookmarkPos(3), (TBufferCoord{1, 3}));
    doc->Buffer().SetCaretXY({1, 5});
    go->actions()[3]->trigger();
    EXPECT_EQ(doc->Buffer().CaretXY(), (TBufferCoord{1, 3}));
    emit go->aboutToShow();
    EXPECT_TRUE(go->actions()[3]->isEnabled());
    EXPECT_FALSE(go->actions()[4]->isEnabled()) << "an unset bookmark cannot be jumped to";

    // A left click into the gutter sets the lowest free slot at the line's
    // start; on a mark it clears that bookmark; the right button does nothing.
    doc->SetProperties(nullptr, TSynEditProperties{}, TSynGutterProperties{});
    auto* view = doc->TextBuffer()->findChild<QAbstractScrollArea*>();
    ASSERT_NE(view, nullptr);
    // The window is shown and exposed so line positions and mouse clicks map to real screen
    // coordinates.
    Main.resize(400, 300);
    Main.show();
    doc->resize(400, 300);
    doc->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Main));
    // The middle of a line, from the tops of the lines below it.
    auto bottomOf = [&](int line) {
        if (line == 0) return 0;
        const QPoint p = doc->TextBuffer()->ScreenPointBelow({1, line});
        return view->viewport()->mapFromGlobal(p).y();
    };
    auto clickLine = [&](int line, Qt::MouseButton button) {
        // x 3 lies in the gutter at the left edge; y is halfway between the bottoms of the line
        // above and of this line.
        const QPoint at(3, (bottomOf(line - 1) + bottomOf(line)) / 2);
        QTest::mouseClick(view->viewport(), button, Qt::NoModifier, at);
    };
    clickLine(2, Qt::LeftButton);
    EXPECT_EQ(doc->BookmarkPos(0), (TBufferCoord{1, 2}));
    clickLine(4, Qt::RightButton);
    EXPECT_FALSE(doc->BookmarkSet(1));
    clickLine(3, Qt::LeftButton); // the mark of bookmark 3
    EXPECT_FALSE(doc->BookmarkSet(3));
    EXPECT_TRUE(doc->BookmarkSet(0));
}

// Case actions replace the selection with its converted text, which may be longer (ß becomes SS),
// and leave the new text selected. Each change undoes in one step. Columns count UTF-16 units, so
// the two-unit letter fills columns 2 and 3, and column 5 ends "y".
TEST_F(FindReplace, CaseChangesKeepTheChangedTextSelected) {
    const QString deseretSmall = QString::fromUtf8("\xF0\x90\x90\xA8"); // U+10428
    const QString deseretCapital = QString::fromUtf8("\xF0\x90\x90\x80");
    struct TCase {
        const char* Action;
        QString Before;
        TBufferCoord From, To;
        QString After, Selected;
    } cases[] = {
        {"ActionUpperCase",
         QString::fromUtf8("die straße hin"),
         {5, 1},
         {11, 1},
         QString::fromUtf8("die STRASSE hin"),
         "STRASSE"},
        {"ActionLowerCase",
         QString::fromUtf8("DIE STRAẞE"),
         {1, 1},
         {11, 1},
         QString::fromUtf8("die straße"),
         QString::fromUtf8("die straße")},
        {"ActionUpperCase",
         "x" + deseretSmall + "y",
         {1, 1},
         {5, 1},
         "X" + deseretCapital + "Y",
         "X" + deseretCapital + "Y"},
        // Without a selection the word at the caret.
        {"ActionUpperCase",
         QString::fromUtf8("a größe b"),
         {4, 1},
         {4, 1},
         QString::fromUtf8("a GRÖSSE b"),
         QString::fromUtf8("GRÖSSE")},
    };
    // One document serves every case; LoadText resets its text and undo each time.
    TMDIForm* doc = Open(QString());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.After.toStdString());
        doc->Buffer().LoadText(c.Before);
        doc->Buffer().SetSelection(c.From, c.To);
        Edit.Action(c.Action)->trigger();
        EXPECT_EQ(doc->Buffer().Text(), c.After);
        EXPECT_EQ(doc->Buffer().SelText(), c.Selected);
        doc->Buffer().Undo();
        EXPECT_EQ(doc->Buffer().Text(), c.Before);
    }
}

// Bracket matching jumps between "(" at column 4 and ")" at column 12. With the caret just after
// "<", it moves to column 3, where ">" is.
TEST_F(FindReplace, BracketWordColumnAndGotoLine) {
    TMDIForm* doc = Open("<p>(a [b] c)</p>\nzwei Größe drei");
    doc->Buffer().SetCaretXY({4, 1}); // at "("
    Edit.Action("ActionMatch")->trigger();
    EXPECT_EQ(doc->Buffer().CaretXY(), (TBufferCoord{12, 1}));
    Edit.Action("ActionMatch")->trigger(); // at ")": back to "("
    EXPECT_EQ(doc->Buffer().CaretXY(), (TBufferCoord{4, 1}));
    doc->Buffer().SetCaretXY({2, 1});      // at "p", just after "<"
    Edit.Action("ActionMatch")->trigger(); // just after "<": to ">"
    EXPECT_EQ(doc->Buffer().CaretXY(), (TBufferCoord{3, 1}));

    doc->Buffer().SetCaretXY({8, 2});
    doc->ActionSelectWordExecute();
    EXPECT_EQ(doc->Buffer().SelText(), QString::fromUtf8("Größe"));

    // Column mode: a selection made with the keyboard is a column.
    doc->Buffer().LoadText("abc\nabc\nabc");
    doc->Buffer().SetCaretXY({2, 1});
    Edit.Action("ActionColumn")->trigger();
    doc->TextBuffer()->ExecuteCommand(EditorCmd::SelDown);
    doc->TextBuffer()->ExecuteCommand(EditorCmd::SelRight);
    doc->TextBuffer()->ExecuteCommand(EditorCmd::DeleteChar);
    EXPECT_EQ(doc->Buffer().Text(), "ac\nac\nabc");

    // "Go to line ..": within the document, else a message.
    EditPrompts.Lines = {3, 9, -1};
    Edit.Action("ActionGotoLine")->trigger();
    EXPECT_EQ(doc->Buffer().CaretXY(), (TBufferCoord{1, 3}));
    // The question is given the document's line count, here 3.
    EXPECT_EQ(EditPrompts.LastCount, 3);
    QuillTest::Prompt().ExpectMessage("There is no line 9: the document has 3 lines.", mbOk);
    Edit.Action("ActionGotoLine")->trigger();
    Edit.Action("ActionGotoLine")->trigger(); // cancelled
    EXPECT_EQ(doc->Buffer().CaretXY(), (TBufferCoord{1, 3}));
}

// Looks up the default key of the action tagged 2040, with 0xFFFF as the result when the tag is
// missing. An absent entry therefore cannot pass as "no key". That action gets Ctrl+G only while
// no other entry holds Ctrl+G; if one does, it gets key 0 with no shift. Ctrl+Shift+G does not
// count as taken.
TEST_F(FindReplace, CtrlGIsGivenOnlyWhenFree) {
    auto keyOf = [](const std::vector<KeyLayout::TActionKey>& keys) {
        for (const auto& k : keys)
            if (k.Tag == 2040) return std::make_pair(k.Key, k.Shift);
        return std::make_pair(uint16_t(0xFFFF), uint16_t(0));
    };
    EXPECT_EQ(keyOf(Edit.DefaultKeys({})), std::make_pair(uint16_t('G'), KeyCodes::ssCtrl));
    EXPECT_EQ(keyOf(Edit.DefaultKeys({{4999, 'G', KeyCodes::ssCtrl}})),
              std::make_pair(uint16_t(0), uint16_t(0)));
    EXPECT_EQ(keyOf(Edit.DefaultKeys({{4408, 'G', KeyCodes::ssCtrl | KeyCodes::ssShift}})),
              std::make_pair(uint16_t('G'), KeyCodes::ssCtrl));
}
