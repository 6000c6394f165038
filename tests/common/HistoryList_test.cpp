/*
 * Checks THistoryList apart from any widget: ordering and case rules, the length cap, INI save and
 * load, hexadecimal menu captions, and mirroring into menu and string targets. The two recording
 * fakes implement the target interfaces with plain containers, so the tests can read back exactly
 * which items the list added and removed.
 */
#include "common/HistoryList.h"

#include "foundation/IniFileUtils.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

// Records what the history list puts into a menu.
class TRecordingMenu final : public THistoryMenuTarget {
public:
    struct TItem {
        QString Caption; // "-" for a separator
        bool Radio = false;
        bool Checked = false;
    };
    std::vector<TItem> Items;

    int ItemCount() const override { return static_cast<int>(Items.size()); }
    // The list removes its items through this call; items before index, such as a menu's own
    // entries, stay.
    void RemoveItemsFrom(int index) override { Items.resize(static_cast<size_t>(index)); }
    void AddSeparator() override { Items.push_back({QStringLiteral("-")}); }
    void AddEntry(const QString& caption, bool radio, bool checked) override {
        Items.push_back({caption, radio, checked});
    }
    QStringList Captions() const {
        QStringList out;
        for (const TItem& i : Items)
            out << i.Caption;
        return out;
    }
};

class TRecordingStrings final : public THistoryStringsTarget {
public:
    QStringList Items;
    int Count() const override { return static_cast<int>(Items.size()); }
    void RemoveFrom(int index) override { Items.resize(index); }
    void Append(const QString& text) override { Items << text; }
};

} // namespace

// By default comparison ignores case, so "BETA" replaces "Beta" and moves to the front with the
// new spelling. RemString matches the same way.
TEST(HistoryList, ReAddingInAnotherCaseMovesTheEntryToTheFrontWithTheNewCase) {
    THistoryList list;
    list.AddString("alpha");
    list.AddString("Beta");
    list.AddString("gamma");
    list.AddString("BETA");
    EXPECT_EQ(list.Strings(), QStringList({"BETA", "gamma", "alpha"}));
    list.AddString(""); // ignored
    EXPECT_EQ(list.Count(), 3);
    list.RemString("ALPHA");
    EXPECT_EQ(list.Strings(), QStringList({"BETA", "gamma"}));

    // Folders on Linux differ by case.
    THistoryList folders;
    folders.SetCaseSensitive(true);
    folders.AddString("/web/Site");
    folders.AddString("/web/site");
    EXPECT_EQ(folders.Count(), 2);
}

// The default cap is 15, so the 16th add drops e1, and each object stays paired with its text.
TEST(HistoryList, KeepsAtMostMaxLenEntriesAndAcceptsOnlyOneToHundred) {
    THistoryList list;
    for (int i = 1; i <= 16; ++i)
        list.AddStringObject(QStringLiteral("e%1").arg(i), i);
    ASSERT_EQ(list.Count(), 15);
    EXPECT_EQ(list[0], "e16");
    EXPECT_EQ(list[14], "e2"); // e1 dropped
    EXPECT_EQ(list.Object(0).toInt(), 16);
    EXPECT_EQ(list.Object(14).toInt(), 2);

    // Values outside 1 to 100 are ignored, which leaves 15; lowering the cap to 3 keeps the newest
    // three.
    list.SetMaxLen(0);
    list.SetMaxLen(101);
    EXPECT_EQ(list.MaxLen(), 15);
    list.SetMaxLen(3);
    EXPECT_EQ(list.Strings(), QStringList({"e16", "e15", "e14"}));

    // AssignList keeps the given order, skips the later case duplicate "A" and the empty string,
    // and stops at the cap of 3.
    list.AssignList({"a", "b", "A", "", "c", "d"});
    EXPECT_EQ(list.Strings(), QStringList({"a", "b", "c"}));
}

TEST(HistoryList, SaveAndLoadKeepABlankEntryAsQuestionMark) {
    const QString name = QuillTest::Home() + "/q.ini";
    THistoryList list;
    list.AddString("/b.html");
    list.AddString(" ");
    list.AddString("/a.html");
    // "/a.html" went in last, so the blank sits at index 1 and History1 holds "?".
    ASSERT_TRUE(list.SaveToIni(name, "RecentFiles", true));
    {
        auto ini = TUnicodeIniFile::CreateForRead(name);
        EXPECT_EQ(ini.ReadString("RecentFiles", "History1", ""), "?");
    }
    THistoryList back;
    back.LoadFromIni(name, "RecentFiles");
    EXPECT_EQ(back.Strings(), QStringList({"/a.html", " ", "/b.html"}));

    // A stored "?" reads as a blank; empty values and keys past MaxLen are skipped.
    {
        auto ini = TUnicodeIniFile::CreateForWrite(name, true);
        ini.WriteString("S", "History0", "?");
        ini.WriteString("S", "History1", "");
        ini.WriteString("S", "History2", "x");
        ini.WriteString("S", "History3", "beyond");
        ASSERT_TRUE(ini.UpdateFile());
    }
    THistoryList three;
    three.SetMaxLen(3);
    // History0's "?" becomes a blank, the empty History1 is skipped, History2 gives "x", and
    // History3 lies past the cap of 3.
    three.LoadFromIni(name, "S");
    EXPECT_EQ(three.Strings(), QStringList({" ", "x"}));
}

// The second save writes into an open file without erasing the section. Even so, History2 from the
// three-entry save is gone, while the unrelated Top key stays.
TEST(HistoryList, SavingAShorterListWithoutErasingDropsTheOldKeys) {
    const QString name = QuillTest::Home() + "/h.ini";
    THistoryList list;
    list.AssignList({"a", "b", "c"});
    ASSERT_TRUE(list.SaveToIni(name, "S", false));
    list.RemString("b");
    {
        auto ini = TUnicodeIniFile::CreateForWrite(name);
        ini.WriteString("S", "Top", "5");
        list.SaveToIni(ini, "S", false);
        ASSERT_TRUE(ini.UpdateFile());
    }
    THistoryList back;
    back.LoadFromIni(name, "S");
    EXPECT_EQ(back.Strings(), QStringList({"a", "c"}));
    EXPECT_EQ(TUnicodeIniFile::CreateForRead(name).ReadInteger("S", "Top", 0), 5);
}

// Captions number entries from 1 in hexadecimal, so index 14 is F and index 15 is 10; with the
// flag false, each & is doubled. HistoryMenuIndex reads the leading hex number, skipping an &, and
// returns it minus one: "10" gives 15, "&A" gives 9, and no number gives -1.
TEST(HistoryList, MenuCaptionsAreNumberedInHexadecimal) {
    EXPECT_EQ(HistoryMenuCaption(0, "a&b", true), "1 a&b");
    EXPECT_EQ(HistoryMenuCaption(14, "a&b", false), "F a&&b");
    EXPECT_EQ(HistoryMenuCaption(15, "x", true), "10 x");
    EXPECT_EQ(HistoryMenuIndex("10 x y"), 15);
    EXPECT_EQ(HistoryMenuIndex("&A file"), 9);
    EXPECT_EQ(HistoryMenuIndex("file"), -1);
}

// menu starts with an item of its own, menu2 is empty and strings holds "own". The counts show
// that the list adds a separator only after existing menu items, and appends after the string
// target's contents. MaxLen 20 lets all 16 entries stay, the last one numbered 10.
TEST(HistoryList, MirrorsIntoMenusAndAStringListAfterTheirOwnItems) {
    TRecordingMenu menu;
    menu.AddEntry("Clear list", false, false);
    TRecordingMenu menu2;
    TRecordingStrings strings;
    strings.Items << "own";

    THistoryList list;
    list.SetMaxLen(20);
    list.SetMenu(&menu);
    list.SetMenu2(&menu2);
    list.SetStrList(&strings);
    for (int i = 1; i <= 16; ++i)
        list.AddString(QStringLiteral("f%1 & co").arg(i));

    ASSERT_EQ(menu.ItemCount(), 1 + 1 + 16);
    EXPECT_EQ(menu.Items[0].Caption, "Clear list");
    EXPECT_EQ(menu.Items[1].Caption, "-");
    EXPECT_EQ(menu.Items[2].Caption, "1 f16 & co");
    EXPECT_EQ(menu.Items[17].Caption, "10 f1 & co");
    EXPECT_EQ(menu2.ItemCount(), 16);
    EXPECT_EQ(menu2.Items[15].Caption, "10 f1 & co");
    EXPECT_EQ(strings.Items.size(), 17);
    EXPECT_EQ(strings.Items.first(), "own");

    list.SetShowHotKeys(false);
    // Turning hot keys off rebuilds the captions with & doubled.
    EXPECT_EQ(menu.Items[2].Caption, "1 f16 && co");

    // Choosing an entry reports its text and checks it in a radio menu.
    QString chosen;
    list.OnAutoItemClick = [&](const QString& text) { chosen = text; };
    list.SetRadioMenu(true);
    // MenuEntryChosen finds the entry by the number in its caption, reports the entry's text and,
    // in a radio menu, checks it.
    list.MenuEntryChosen(menu.Items[17].Caption);
    EXPECT_EQ(chosen, "f1 & co");
    EXPECT_EQ(list.CheckedItem(), "f1 & co");
    // Once "new" is added, f1 sits at index 16, so the single checked item is captioned 11.
    list.AddString("new"); // rebuilding keeps the checked entry
    int checked = 0;
    for (const auto& item : menu.Items) {
        if (item.Checked) {
            ++checked;
            EXPECT_EQ(item.Caption, "11 f1 && co");
        }
        if (item.Caption != "-" && item.Caption != "Clear list") {
            EXPECT_TRUE(item.Radio);
        }
    }
    EXPECT_EQ(checked, 1);

    int index = -1;
    list.OnAutoItemClick = nullptr;
    list.OnAutoItemClickIndex = [&](int i) { index = i; };
    // With only the index callback set, caption number 2 reports index 1.
    list.MenuEntryChosen("2 f16 && co");
    EXPECT_EQ(index, 1);

    // Detaching removes only what the list added.
    list.SetMenu(nullptr);
    list.SetStrList(nullptr);
    EXPECT_EQ(menu.Captions(), QStringList({"Clear list"}));
    EXPECT_EQ(strings.Items, QStringList({"own"}));
}
