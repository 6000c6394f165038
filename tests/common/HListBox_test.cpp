/*
 * Checks the Qt widgets bound to a THistoryList. THistoryCombo loads an INI section, takes its
 * edited text into the history when focus leaves and writes the list back when destroyed.
 * THistoryMenu mirrors the list into a QMenu after the menu's own actions and reports the entry
 * that is clicked.
 */
#include "common/HListBox.h"

#include "foundation/IniFileUtils.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

TEST(HistoryCombo, LeavingAddsTheTextAndDestructionSavesTheList) {
    const QString ini = QuillTest::Home() + "/quill.ini";
    {
        auto file = TUnicodeIniFile::CreateForWrite(ini);
        file.WriteString("FileFind", "History0", "old");
        file.WriteString("FileFind", "History1", "?");
        ASSERT_TRUE(file.UpdateFile());
    }
    QWidget window;
    auto* other = new QLineEdit(&window);
    {
        auto* combo = new THistoryCombo(&window);
        combo->LoadFromIni(ini, "FileFind");
        // The stored "?" loads as a blank entry, and FindItem matches a prefix while ignoring
        // case.
        EXPECT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->itemText(1), " ");
        EXPECT_EQ(combo->FindItem("OL"), 0);
        EXPECT_EQ(combo->FindItem("x"), -1);
        window.show();
        QApplication::setActiveWindow(&window);
        combo->setFocus();
        QApplication::processEvents();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), "needle");
        // Moving focus away is what adds the typed text; processEvents delivers the focus change
        // before the checks.
        other->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(combo->Modified());
        EXPECT_EQ(combo->HistoryList().Strings(), QStringList({"needle", "old", " "}));
        EXPECT_EQ(combo->currentText(), "needle");
        EXPECT_EQ(combo->itemText(0), "needle");
        // The combo is parented to window, so it is deleted here to make it save while the test
        // can still read the file. The blank comes out again as "?" after needle and old.
        delete combo;
    }
    const auto file = TUnicodeIniFile::CreateForRead(ini);
    EXPECT_EQ(file.ReadString("FileFind", "History0", ""), "needle");
    EXPECT_EQ(file.ReadString("FileFind", "History2", ""), "?");
}

TEST(HistoryMenu, ChoosingAnEntryReportsItsText) {
    QMenu menu;
    menu.addAction("Clear list");
    THistoryList list;
    THistoryMenu binding(list, &menu);
    list.SetRadioMenu(true);
    list.AssignList({"/b.html", "/a & b.html"});
    ASSERT_EQ(menu.actions().size(), 4); // own item, separator, two entries
    EXPECT_TRUE(menu.actions()[1]->isSeparator());
    EXPECT_EQ(menu.actions()[3]->text(), "2 /a & b.html");
    QString chosen;
    list.OnAutoItemClick = [&](const QString& text) {
        chosen = text;
        list.AddString(text); // rebuilding from inside the click is fine
    };
    menu.actions()[3]->trigger();
    EXPECT_EQ(chosen, "/a & b.html");
    QApplication::processEvents();
    // After events are processed, the rebuilt menu still has four actions, with the chosen entry
    // first, numbered 1 and the only one checked.
    ASSERT_EQ(menu.actions().size(), 4);
    EXPECT_EQ(menu.actions()[2]->text(), "1 /a & b.html");
    EXPECT_TRUE(menu.actions()[2]->isChecked());
    EXPECT_FALSE(menu.actions()[3]->isChecked());
}
