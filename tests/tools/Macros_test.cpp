/*
 * Tests how macros are stored and edited: the macro file's name next to the settings file, the
 * exact bytes written and how hand-made files are read, loading and saving, line-break conversion,
 * and the TMacroList commands. The commands ask questions through TMacroPrompts.
 * TScriptedMacroPrompts answers them from queues that each test fills before the call, and it
 * records every question so the test can check the wording afterwards. Results are compared as
 * TMacro lists, and PrintTo makes failing comparisons readable.
 */
#include "tools/Macros.h"

#include "document/MemoryBuffer.h"
#include "support/QtPrint.h"
#include "support/TestEnv.h"

#include <QFile>
#include <deque>
#include <optional>

#include <gtest/gtest.h>

namespace Macros {
// gtest finds PrintTo by argument-dependent lookup, so it must sit in TMacro's namespace. A macro
// prints as {a: "x"}.
void PrintTo(const TMacro& m, std::ostream* os) {
    *os << '{' << m.Name.toStdString() << ": \"" << m.Text.toStdString() << "\"}";
}
} // namespace Macros

using namespace Macros;
using QuillTest::ReadFile;
using QuillTest::WriteFile;

namespace {

// These bytes come first in every written file, as the format and save tests show. They are kept
// as a constant so expected file contents can be built by prefixing them.
const QByteArray Bom("\xEF\xBB\xBF");

// Writes the macros, then reads the bytes back. Any case whose result differs from its input shows
// what the file format cannot keep.
QList<TMacro> RoundTrip(const QList<TMacro>& macros) {
    return ReadMacroFile(WriteMacroFile(macros));
}

// Answers the commands' questions from a script and records them.
class TScriptedMacroPrompts final : public TMacroPrompts {
public:
    // Each AskName call takes the front entry. A nullopt makes AskName return false, as a
    // cancelled dialog would. An empty queue means the prompt was not expected, so the test fails.
    std::deque<std::optional<QString>> Names; // nullopt cancels
    std::deque<bool> Answers;
    // One entry per question: "caption/label/initial name" for a name prompt, or the question text
    // for a confirmation. This lets tests check both the wording and the proposed name.
    QStringList Asked;
    // Holds only the choices from the latest name prompt; each call overwrites it.
    QStringList Offered;

    bool AskName(const QString& caption, const QString& label, QString& name,
                 const QStringList& choices) override {
        // Recorded before the queue is checked, so an unexpected prompt still appears in Asked.
        Asked << caption + u'/' + label + u'/' + name;
        Offered = choices;
        if (Names.empty()) {
            ADD_FAILURE() << "unexpected name prompt " << caption.toStdString();
            return false;
        }
        const std::optional<QString> answer = Names.front();
        Names.pop_front();
        if (!answer) return false;
        // name is in and out: on entry it holds the proposed name recorded above, and on return it
        // gets the scripted answer untrimmed. The list itself must trim it, as the "  Gamma " case
        // checks.
        name = *answer;
        return true;
    }
    bool Confirm(const QString& question) override {
        Asked << question;
        if (Answers.empty()) {
            ADD_FAILURE() << "unexpected question " << question.toStdString();
            return false;
        }
        const bool answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
};

// Names in list order, used to check where New, MoveDown and Delete leave each macro.
QStringList Names(const TMacroList& list) {
    QStringList out;
    for (const TMacro& m : list.Items())
        out << m.Name;
    return out;
}

} // namespace

// Only the suffix after the last dot of the file name itself becomes ".mac"; dots in folder names
// stay. A name without a suffix gets ".mac" appended. For example, "/a.b/quill.x.ini" gives
// "/a.b/quill.x.mac".
TEST(Macros, FileNameBesideTheConfiguration) {
    EXPECT_EQ(MacroFileName("/home/u/.config/quill/settings.ini"),
              "/home/u/.config/quill/settings.mac");
    EXPECT_EQ(MacroFileName("/a.b/quill.x.ini"), "/a.b/quill.x.mac");
    EXPECT_EQ(MacroFileName("/a.b/quill"), "/a.b/quill.mac");
}

TEST(Macros, WrittenFileFormat) {
    const QByteArray bytes = WriteMacroFile(
        {{"Head", "<head>\r\n</head>"}, {"Css", "#main {\r\n}\r\n"}, {"#id", "x"}, {"Empty", ""}});
    // Each macro is a "#" line with the name, then the text, then an added CRLF. A text line that
    // starts with '#' gets a second '#'. A name that starts with '#' is written after a space.
    // Empty text still produces its name line and a bare CRLF.
    EXPECT_EQ(bytes, Bom + "#Head\r\n<head>\r\n</head>\r\n"
                           "#Css\r\n##main {\r\n}\r\n\r\n"
                           "# #id\r\nx\r\n"
                           "#Empty\r\n\r\n");
}

// The Read column differs from Written only where the format loses something. A lone LF is removed
// ("one\ntwo" becomes "onetwo"). Macros with empty text are written but not read back. Characters
// outside the basic plane survive.
TEST(Macros, RoundTrips) {
    struct TCase {
        const char* Why;
        QList<TMacro> Written;
        QList<TMacro> Read;
    } cases[] = {
        {"trailing line break", {{"a", "x\r\ny\r\n"}}, {{"a", "x\r\ny\r\n"}}},
        {"only a line break", {{"a", "\r\n"}}, {{"a", "\r\n"}}},
        {"text lines starting with #",
         {{"css", "#id {\r\n  ##x\r\n#!/usr/bin/perl"}, {"b", "B"}},
         {{"css", "#id {\r\n  ##x\r\n#!/usr/bin/perl"}, {"b", "B"}}},
        {"name starting with #", {{"#id", "x"}}, {{"#id", "x"}}},
        {"lone LF dropped", {{"a", "one\ntwo\r\nthree"}}, {{"a", "onetwo\r\nthree"}}},
        {"empty text dropped", {{"a", ""}, {"b", "B"}, {"c", ""}}, {{"b", "B"}}},
        {"non-ASCII",
         {{QStringLiteral("\u00E4"), QStringLiteral("\u20AC \U0001F600")}},
         {{QStringLiteral("\u00E4"), QStringLiteral("\u20AC \U0001F600")}}},
    };
    for (const TCase& c : cases) {
        // Labels each failure with the case's Why, because the loop hides which case failed.
        SCOPED_TRACE(c.Why);
        EXPECT_EQ(RoundTrip(c.Written), c.Read);
    }
}

// Files not written by WriteMacroFile. Without any '#' line the whole file is one unnamed macro;
// otherwise lines before the first '#' line are dropped. LF or CR alone also end a line, the lines
// are rejoined with CRLF, and the last break before the next '#' line is not part of the text.
// Names are trimmed. An empty name is dropped unless its macro is last. Bytes without a leading
// mark are read as UTF-8.
TEST(Macros, HandMadeFiles) {
    struct TCase {
        const char* Why;
        QByteArray Bytes;
        QList<TMacro> Read;
    } cases[] = {
        {"no # line: one macro without a name", "one\r\ntwo", {{"", "one\r\ntwo"}}},
        {"lines before the first # line dropped", "stray\n#a\nA\n", {{"a", "A"}}},
        {"LF and CR line ends", "#a\nx\ny\n#b\rz\r", {{"a", "x\r\ny"}, {"b", "z"}}},
        {"name trimmed", "#  spaced  \r\nx", {{"spaced", "x"}}},
        {"empty name dropped unless last", "#\r\nx\r\n#b\r\ny\r\n#\r\nz", {{"b", "y"}, {"", "z"}}},
        {"UTF-8 without a mark", "#\xC3\xA4\nx", {{QStringLiteral("\u00E4"), "x"}}},
        {"UTF-16LE with a mark", QByteArray("\xFF\xFE#\0a\0\r\0\n\0x\0", 12), {{"a", "x"}}},
        {"empty file", "", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        EXPECT_EQ(ReadMacroFile(c.Bytes), c.Read);
    }
}

TEST(Macros, LoadAndSaveBesideTheConfiguration) {
    const QString ini = QuillTest::Home() + "/quill.ini";
    // No macro file exists yet, so loading gives an empty list rather than an error.
    EXPECT_TRUE(LoadMacros(ini).isEmpty());
    const QList<TMacro> macros{{"a", "A\r\n"}, {"b", "B"}};
    QString error;
    ASSERT_TRUE(SaveMacros(ini, macros, &error)) << error.toStdString();
    // The file lands beside the .ini, under the name MacroFileName derives, and starts with the
    // mark.
    EXPECT_TRUE(ReadFile(QuillTest::Home() + "/quill.mac").startsWith(Bom + "#a\r\n"));
    EXPECT_EQ(LoadMacros(ini), macros);

    // A write that cannot be done says why and changes nothing: here a
    // folder stands where the file should be.
    const QString blocked = QuillTest::MakeDir("blocked");
    // Writing a file inside "q.mac" makes "q.mac" a folder, so the save cannot create its file
    // there.
    WriteFile(blocked + "/q.mac/inside", "kept");
    EXPECT_FALSE(SaveMacros(blocked + "/q.ini", macros, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadFile(blocked + "/q.mac/inside"), "kept");
    // Loading from a path that is a folder yields no macros.
    EXPECT_TRUE(LoadMacros(blocked + "/q.ini").isEmpty());
}

TEST(Macros, LineBreaksBetweenEditorAndMacro) {
    // LF, CR and CRLF each become CRLF for a macro, and CRLF becomes LF for the editor.
    EXPECT_EQ(ToMacroText("a\nb\rc\r\nd\n"), "a\r\nb\r\nc\r\nd\r\n");
    EXPECT_EQ(ToEditorText("a\r\nb\r\n"), "a\nb\n");
    // A macro from a document with LF breaks keeps its lines through the file.
    EXPECT_EQ(RoundTrip({{"lf", ToMacroText("one\ntwo\n")}}),
              (QList<TMacro>{{"lf", "one\r\ntwo\r\n"}}));
}

TEST(Macros, NewTakesTheSelectionAndAsksBeforeReplacing) {
    TMemoryBuffer doc("line one\nline two");
    TScriptedMacroPrompts prompts;
    TMacroList list({{"Beta", "B"}, {"alpha", "A"}});

    // No document, or nothing selected: nothing happens and nothing is asked.
    EXPECT_FALSE(list.New(nullptr, prompts));
    EXPECT_FALSE(list.New(&doc, prompts));
    EXPECT_TRUE(prompts.Asked.isEmpty());

    doc.SetSelection({6, 1}, {5, 2});
    prompts.Names = {QStringLiteral("  Gamma ")};
    EXPECT_TRUE(list.New(&doc, prompts));
    // A new macro's name prompt starts empty.
    EXPECT_EQ(prompts.Asked, QStringList{"New text macro/Description:/"});
    // The offered names are sorted ignoring case (alpha before Beta). The list itself keeps its
    // order and appends the new macro at the end, with its name trimmed.
    EXPECT_EQ(prompts.Offered, (QStringList{"alpha", "Beta"}));
    EXPECT_EQ(Names(list), (QStringList{"Beta", "alpha", "Gamma"}));
    EXPECT_EQ(list.Selected(), 2);
    EXPECT_EQ(list.SelectedText(), "one\r\nline");

    // The same name in other letters asks; No keeps the macro but selects it.
    prompts.Asked.clear();
    // "BETA" matches "Beta" ignoring case, so a confirmation is asked. Answering No still returns
    // true, leaves name and text alone and selects the existing macro at index 0.
    prompts.Names = {QStringLiteral("BETA")};
    prompts.Answers = {false};
    EXPECT_TRUE(list.New(&doc, prompts));
    EXPECT_EQ(prompts.Asked.last(), "Replace text macro \"BETA\"?");
    EXPECT_EQ(list.Selected(), 0);
    EXPECT_EQ(list.Items()[0], (TMacro{"Beta", "B"}));
    // Yes takes the new name's letters and the selection.
    prompts.Names = {QStringLiteral("BETA")};
    prompts.Answers = {true};
    // Yes replaces in place: the index stays 0, the name takes the typed letters, and the count
    // stays 3.
    EXPECT_TRUE(list.New(&doc, prompts));
    EXPECT_EQ(list.Items()[0], (TMacro{"BETA", "one\r\nline"}));
    EXPECT_EQ(list.Count(), 3);

    // Cancel, and a name of blanks, add nothing.
    prompts.Names = {std::nullopt, QStringLiteral("  ")};
    EXPECT_FALSE(list.New(&doc, prompts));
    EXPECT_FALSE(list.New(&doc, prompts));
    EXPECT_EQ(list.Count(), 3);
}

TEST(Macros, ReplaceRenameDeleteAndMove) {
    TMemoryBuffer doc("new text");
    doc.SelectAll();
    TScriptedMacroPrompts prompts;

    // Replace on an empty list makes a new macro.
    TMacroList list;
    EXPECT_EQ(list.Selected(), -1);
    prompts.Names = {QStringLiteral("first")};
    // With nothing selected there is nothing to replace, so the call behaves like New and asks for
    // a name.
    EXPECT_TRUE(list.ReplaceWithSelection(&doc, prompts));
    EXPECT_EQ(list.Items(), (QList<TMacro>{{"first", "new text"}}));

    list = TMacroList({{"a", "A"}, {"b", "B"}, {"c", "C"}});
    list.Select(1);
    prompts.Answers = {false, true};
    // The first scripted answer (No) keeps "B" and makes the call return false; the second call
    // gets Yes.
    EXPECT_FALSE(list.ReplaceWithSelection(&doc, prompts));
    EXPECT_EQ(list.SelectedText(), "B");
    EXPECT_TRUE(list.ReplaceWithSelection(&doc, prompts));
    EXPECT_EQ(list.SelectedText(), "new text");
    EXPECT_EQ(prompts.Asked.last(), "Replace text macro \"b\"?");

    // Rename takes the text as entered, even a name that exists.
    prompts.Names = {QStringLiteral(" A ")};
    EXPECT_TRUE(list.Rename(prompts));
    EXPECT_EQ(prompts.Asked.last(), "Rename text macro/New description:/b");
    EXPECT_EQ(Names(list), (QStringList{"a", " A ", "c"}));

    EXPECT_FALSE(TMacroList().MoveUp());
    // The selected macro moves and the selection follows it, from 1 to 2. At the end, MoveDown
    // returns false.
    EXPECT_TRUE(list.MoveDown());
    EXPECT_EQ(Names(list), (QStringList{"a", "c", " A "}));
    EXPECT_EQ(list.Selected(), 2);
    EXPECT_FALSE(list.MoveDown());
    list.Select(0);
    EXPECT_FALSE(list.MoveUp());
    EXPECT_EQ(Names(list), (QStringList{"a", "c", " A "}));

    // Deleting keeps the index; deleting the last selects the new last; the
    // only one leaves nothing selected.
    list.Select(1);
    // Only four answers are used: No, then three deletes. Delete on an empty list and Rename with
    // nothing selected ask nothing, which the final size check of 1 proves.
    prompts.Answers = {false, true, true, true, true};
    EXPECT_FALSE(list.Delete(prompts));
    EXPECT_EQ(prompts.Asked.last(), "Delete text macro \"c\"?");
    EXPECT_TRUE(list.Delete(prompts));
    EXPECT_EQ(Names(list), (QStringList{"a", " A "}));
    // Deleting "c" at index 1 leaves index 1 selected, now " A ". Deleting that last item selects
    // the new last item, index 0, and deleting the only item leaves -1.
    EXPECT_EQ(list.Selected(), 1);
    EXPECT_TRUE(list.Delete(prompts));
    EXPECT_EQ(list.Selected(), 0);
    EXPECT_TRUE(list.Delete(prompts));
    EXPECT_EQ(list.Selected(), -1);
    EXPECT_EQ(list.SelectedText(), "");
    EXPECT_FALSE(list.Delete(prompts));
    EXPECT_FALSE(list.Rename(prompts));
    EXPECT_EQ(prompts.Answers.size(), 1u);
}

TEST(Macros, InsertReplacesTheSelectionWithTheDocumentsBreaks) {
    TMacroList list(QList<TMacro>{{"m", "<ul>\r\n  <li></li>\r\n</ul>"}});
    TMemoryBuffer doc("before SEL after");
    doc.SetSelection({8, 1}, {11, 1});
    EXPECT_FALSE(TMacroList().Insert(&doc));
    EXPECT_FALSE(list.Insert(nullptr));
    EXPECT_TRUE(list.Insert(&doc));
    EXPECT_EQ(doc.Text(), "before <ul>\n  <li></li>\n</ul> after");
    EXPECT_EQ(doc.CaretXY(), (TBufferCoord{6, 3}));
    EXPECT_FALSE(doc.SelAvail());

    list.SetSelectedText("edited\nin the preview");
    // Text edited in a preview comes in with LF and is stored with CRLF breaks.
    EXPECT_EQ(list.SelectedText(), "edited\r\nin the preview");
}
