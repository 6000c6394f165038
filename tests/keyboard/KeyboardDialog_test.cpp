// The layout dialog and its overview, offscreen, with scripted answers.
#include "keyboard/EditorCommands.h"
#include "keyboard/HtmlEdKeyDlg.h"
#include "keyboard/KeyFile.h"
#include "support/ScriptedPrompt.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"

#include <QComboBox>
#include <QKeySequenceEdit>
#include <QTimer>
#include <QTreeWidget>
#include <cstring>
#include <gtest/gtest.h>

using namespace KeyCodes;

namespace {

// Three Fonts commands with their default keys and one Colors command with an empty name; Layout
// is the default layout for these four actions, and each test hands a copy of it to its dialog.
class KeyboardDialog : public TQuillTest {
protected:
    void SetUp() override {
        Commands.AddCommand("Fonts", "Bold", 4712);
        Commands.AddCommand("Fonts", "Italic", 4713);
        Commands.AddCommand("Fonts", "Underline", 4714);
        Commands.AddCommand("Colors", "", 4201); // no hint: not offered
        Layout = KeyLayout::Default(Actions);
    }
    // Gives the dialog its own copy of Layout, then selects the category whose box text matches.
    void Open(TKeyboardDialog& dialog, const QString& category) {
        dialog.SetWorkingLayout(Layout);
        dialog.SelectCategory(dialog.CategoryBox()->findText(category));
    }
    // Dereferences Find's result, so the command must be in the dialog's working layout.
    uint16_t KeyOf(const TKeyboardDialog& dialog, uint16_t command) const {
        return KeyLayout::Find(dialog.WorkingLayout(), command)->Key;
    }

    const std::vector<KeyLayout::TActionKey> Actions = {
        {4712, 'B', ssCtrl}, {4713, 'I', ssCtrl}, {4714, 'U', ssCtrl}, {4201, 0, 0}};
    TQuillCommands Commands;
    TKeyStrokes Layout;
};

} // namespace

TEST_F(KeyboardDialog, ListsACategorySortedByNameAndShowsTheSelectedKey) {
    TKeyboardDialog dialog(Commands, Actions, QuillTest::Home());
    Open(dialog, "Fonts");
    QTreeWidget* list = dialog.CommandList();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Bold");
    EXPECT_EQ(list->topLevelItem(2)->text(0), "Underline");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "Ctrl+I");
    dialog.SelectRow(1);
    // Selecting a row puts its key into the capture field.
    EXPECT_EQ(dialog.CaptureText(), "Ctrl+I");
    // Cut, Copy and Paste have two rows each; Help lost F1 to nothing here.
    dialog.SelectCategory(0);
    int cuts = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        cuts += list->topLevelItem(i)->text(0) == "Cut";
    EXPECT_EQ(cuts, 2);
    // The capture field keeps the first chord of a sequence.
    dialog.CaptureField()->setKeySequence(QKeySequence("Ctrl+K, Ctrl+J"));
    EXPECT_EQ(dialog.CaptureField()->keySequence(), QKeySequence("Ctrl+K"));
}

TEST_F(KeyboardDialog, TakingAnotherCommandsKeyAsksFirst) {
    TKeyboardDialog dialog(Commands, Actions, QuillTest::Home());
    Open(dialog, "Fonts");
    // No: nothing changes.
    dialog.SelectRow(dialog.RowOf(4712));
    dialog.SetCapture('I', ssCtrl);
    // The scripted prompt expects this text in the question and answers No.
    QuillTest::Prompt().ExpectMessage("Key code \"Ctrl+I\" is used for command\r\nItalic", mbNo);
    // ChangeCode applies the captured key to the selected command, asking first when another
    // command holds that key.
    dialog.ChangeCode();
    EXPECT_EQ(dialog.WorkingLayout(), Layout);
    // Yes: Italic loses its key, Bold has it.
    dialog.SelectRow(dialog.RowOf(4712));
    dialog.SetCapture('I', ssCtrl);
    QuillTest::Prompt().ExpectMessage("Overwrite?", mbYes);
    dialog.ChangeCode();
    EXPECT_EQ(KeyOf(dialog, 4712), 'I');
    EXPECT_EQ(KeyOf(dialog, 4713), 0);
    // The row that lost its key shows "(none)".
    EXPECT_EQ(dialog.CommandList()->topLevelItem(dialog.RowOf(4713))->text(1), "(none)");
    // A free key is taken without a question; Delete leaves the command without key.
    dialog.SelectRow(dialog.RowOf(4714));
    dialog.SetCapture('K', ssCtrl | ssAlt);
    dialog.ChangeCode();
    EXPECT_EQ(KeyOf(dialog, 4714), 'K');
    // DeleteCode acts on the row still selected, Underline's.
    dialog.DeleteCode();
    EXPECT_EQ(KeyOf(dialog, 4714), 0);
    // Cancel leaves the caller's layout alone.
    TKeyStrokes mine = Layout;
    // The reject is queued on a zero timer so it runs once Execute's event loop is going; Execute
    // then returns false.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.reject(); });
    EXPECT_FALSE(dialog.Execute(mine));
    EXPECT_EQ(mine, Layout);
}

TEST_F(KeyboardDialog, LoadRefusesAWrongFileAndCompletesAnOlderOne) {
    TKeyboardDialog dialog(Commands, Actions, QuillTest::Home());
    Open(dialog, "Fonts");
    dialog.SelectRow(dialog.RowOf(4714));
    dialog.SetCapture('K', ssCtrl);
    dialog.ChangeCode();
    const TKeyStrokes edited = dialog.WorkingLayout();
    // A count far beyond the file: refused with a message, the layout kept.
    const QString bad = QuillTest::WriteFile("bad.key", QByteArray("\xFF\xFF\xFF\x7F\x42\x00", 6));
    QuillTest::Prompt().ExpectFiles({bad});
    QuillTest::Prompt().ExpectMessage("is not a valid keyboard layout file", mbOk);
    dialog.LoadLayout();
    EXPECT_EQ(dialog.WorkingLayout(), edited);
    // FE FF FF FF, read low byte first as a signed count, is -2.
    const QString negative = QuillTest::WriteFile("neg.key", QByteArray("\xFE\xFF\xFF\xFF", 4));
    QuillTest::Prompt().ExpectFiles({negative});
    QuillTest::Prompt().ExpectMessage("is not a valid keyboard layout file", mbOk);
    dialog.LoadLayout();
    EXPECT_EQ(dialog.WorkingLayout(), edited);

    // Save, then load a file written before Underline existed.
    const QString saved = QuillTest::Home() + "/mine.key";
    // This form of ExpectFiles lets the test check the file request before naming the file to use.
    QuillTest::Prompt().ExpectFiles([&saved](TFileRequest& r) {
        EXPECT_EQ(r.Title, "Save keyboard layout");
        EXPECT_EQ(r.DefaultExtension, "key");
        return QStringList{saved};
    });
    dialog.SaveLayout();
    TKeyStrokes back;
    ASSERT_EQ(KeyFile::Read(saved, back), KeyFile::TReadResult::Read);
    EXPECT_EQ(back, edited);
    // Only Bold, on Ctrl+U, so Italic and Underline can come only from completion.
    ASSERT_TRUE(KeyFile::Write(saved, {{'U', ssCtrl, 0, 0, 4712}}));
    QuillTest::Prompt().ExpectFiles([&saved](TFileRequest& r) {
        EXPECT_EQ(r.Title, "Load keyboard layout");
        return QStringList{saved};
    });
    dialog.LoadLayout();
    EXPECT_EQ(KeyOf(dialog, 4712), 'U');
    EXPECT_EQ(KeyOf(dialog, 4713), 'I'); // added with its own key
    EXPECT_EQ(KeyOf(dialog, 4714), 0);   // its own key is Bold's now
    EXPECT_NE(KeyLayout::Find(dialog.WorkingLayout(), EditorCmd::SelectAll), nullptr);
}

TEST_F(KeyboardDialog, OverviewSortsAndMarksDesktopKeys) {
    TKeyStrokes layout = Layout;
    // Ctrl+Alt+L is a key DesktopTakes reports, so its row must carry the mark.
    layout.push_back({'L', ssCtrl | ssAlt, 0, 0, 2021});
    layout.push_back({'Q', ssCtrl, 0, 0, 9999}); // not a known command
    TShowKeyCodes overview(Commands, layout);
    QTreeWidget* list = overview.List();
    int cuts = 0, keyed = 0;
    for (const TKeyStroke& s : layout)
        keyed += s.Key != 0;
    // Only strokes with a key get a row.
    ASSERT_EQ(list->topLevelItemCount(), keyed);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        cuts += item->text(2) == "Cut";
        // A key the desktop takes ends in " *" and carries a tooltip.
        if (item->text(0).startsWith("Ctrl+Alt+L")) {
            EXPECT_TRUE(item->text(0).endsWith(" *"));
            EXPECT_FALSE(item->toolTip(0).isEmpty());
        }
        if (item->text(0) == "Ctrl+Q") {
            EXPECT_EQ(item->text(2), "");
        }
    }
    EXPECT_EQ(cuts, 2);
    // True when no row's text in the column comes after the next row's, compared without case.
    auto sortedBy = [list](int column) {
        for (int i = 1; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i - 1)->text(column).compare(list->topLevelItem(i)->text(column),
                                                                Qt::CaseInsensitive) > 0)
                return false;
        return true;
    };
    EXPECT_TRUE(sortedBy(0));
    // The list starts sorted by key text, column 0, not by command name, column 2, until
    // sortByColumn sorts it again.
    EXPECT_FALSE(sortedBy(2));
    list->sortByColumn(2, Qt::AscendingOrder);
    EXPECT_TRUE(sortedBy(2));
}

TEST_F(KeyboardDialog, SavingToAFullDiskReportsItAndKeepsTheOldFile) {
    QuillTest::TSmallDisk disk("disk", 128 * 1024);
    const QString name = disk.Path() + "/quill.key";
    ASSERT_TRUE(KeyFile::Write(name, Layout));
    const QByteArray old = QuillTest::ReadFile(name);
    TKeyStrokes big = Layout;
    // Each keyless stroke still takes 10 bytes in the file, so these 3000 add 30,000 bytes.
    for (uint16_t i = 0; i < 3000; ++i)
        big.push_back({0, 0, 0, 0, uint16_t(5000 + i)});
    TKeyboardDialog dialog(Commands, Actions, disk.Path());
    dialog.SetWorkingLayout(big);
    disk.Fill(8 * 1024);
    QuillTest::Prompt().ExpectFiles({name});
    // The message must name the file and carry the system's text for ENOSPC.
    QuillTest::Prompt().ExpectMessage([&](const TMessageRequest& r) {
        EXPECT_TRUE(r.Text.contains("Error writing to \"" + name + "\"")) << r.Text.toStdString();
        EXPECT_TRUE(r.Text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
            << r.Text.toStdString();
        return mbOk;
    });
    dialog.SaveLayout();
    // The failed save leaves the old file byte for byte.
    EXPECT_EQ(QuillTest::ReadFile(name), old);
    // With space freed, the same save goes through and reads back as the big layout.
    disk.Free();
    QuillTest::Prompt().ExpectFiles({name});
    dialog.SaveLayout();
    TKeyStrokes back;
    ASSERT_EQ(KeyFile::Read(name, back), KeyFile::TReadResult::Read);
    EXPECT_EQ(back, big);
}
