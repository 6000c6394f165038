/*
 * Checks the widget-free logic behind the list dialogs. MoveEntriesUp and MoveEntriesDown never
 * touch a list themselves: they swap through the exchange callback and return the moved rows' new
 * positions. TFileFilterTable parses a description|mask filter string into rows numbered from 1,
 * holds at most 14 rows, and rebuilds the string.
 */
#include "common/ListEditLogic.h"

#include <gtest/gtest.h>

namespace {

// Selected may be unsorted; Positions lists where the moved rows end up, in the order the function
// returns them.
struct TMoveCase {
    bool Up;
    std::vector<int> Selected;
    QStringList Expected;
    std::vector<int> Positions;
};

} // namespace

TEST(ListEdit, MovingSeveralSelectedEntriesKeepsBlocksAtTheEdges) {
    const QStringList start = {"0", "1", "2", "3", "4"};
    // A run of selected rows touching the edge stays put, and every other selected row swaps one
    // step. So {0,1,3} up leaves 0 and 1 and swaps 3 with 2. Up returns positions in ascending
    // order and down in descending order, as {0,2} down gives {3,1}.
    const TMoveCase cases[] = {
        {true, {0, 1, 3}, {"0", "1", "3", "2", "4"}, {0, 1, 2}},
        {true, {3, 1}, {"1", "0", "3", "2", "4"}, {0, 2}},
        {true, {1, 2}, {"1", "2", "0", "3", "4"}, {0, 1}},
        {true, {}, start, {}},
        {false, {4}, start, {4}},
        {false, {0, 2}, {"1", "0", "3", "2", "4"}, {3, 1}},
        {false, {1, 3, 4}, {"0", "2", "1", "3", "4"}, {4, 3, 2}},
        {false, {}, start, {}},
    };
    for (const TMoveCase& c : cases) {
        QStringList list = start;
        auto exchange = [&list](int a, int b) { list.swapItemsAt(a, b); };
        const std::vector<int> moved =
            c.Up ? MoveEntriesUp(c.Selected, exchange)
                 : MoveEntriesDown(static_cast<int>(list.size()), c.Selected, exchange);
        EXPECT_EQ(list, c.Expected) << (c.Up ? "up " : "down ") << c.Selected.size();
        EXPECT_EQ(moved, c.Positions);
    }
}

TEST(ListEdit, RenameIsRefusedOnlyForAnotherEntrysText) {
    const QStringList entries = {"Alpha", "Beta", "Gamma"};
    // Another entry's text is refused in any case, while the entry's own text in a new case, or a
    // new text, is allowed.
    EXPECT_FALSE(CanRenameEntry(entries, 0, "beta"));
    EXPECT_TRUE(CanRenameEntry(entries, 1, "BETA"));
    EXPECT_TRUE(CanRenameEntry(entries, 1, "Delta"));
}

// With editing off, the text selected at the start is looked up again ignoring case: found gives
// its new row, missing gives -1, and an empty text returns the last argument. With editing on, the
// current row comes back as it is.
TEST(ListEdit, IndexAfterOkFollowsTheSelectedEntry) {
    const QStringList after = {"b", "A", "c"};
    EXPECT_EQ(EditedListIndex(false, 2, "a", after, 0), 1);     // moved
    EXPECT_EQ(EditedListIndex(false, 2, "gone", after, 0), -1); // removed
    EXPECT_EQ(EditedListIndex(false, 2, "", after, 7), 7);      // nothing selected at the start
    EXPECT_EQ(EditedListIndex(true, 2, "a", after, 0), 2);      // editing: the current row
    EXPECT_EQ(EditedListIndex(true, -1, "a", after, 0), -1);
}

// A bare description gains " (mask)", one that already shows it is kept, an empty mask becomes *.*
// and a lone mask gets an empty description.
TEST(FileFilterTable, ParseAndRebuild) {
    struct Case {
        QString Filter;
        int Rows;
        QString Rebuilt;
    } cases[] = {
        {"HTML document|*.htm;*.html", 1, "HTML document (*.htm;*.html)|*.htm;*.html"},
        {"HTML document (*.htm;*.html)|*.htm;*.html", 1,
         "HTML document (*.htm;*.html)|*.htm;*.html"},
        {"Text|*.txt|All files|", 2, "Text (*.txt)|*.txt|All files (*.*)|*.*"},
        {"*.css", 1, " (*.css)|*.css"},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        TFileFilterTable table;
        table.Parse(c.Filter);
        EXPECT_EQ(table.LineCount(), c.Rows) << c.Filter.toStdString();
        EXPECT_EQ(table.Rebuild(), c.Rebuilt) << c.Filter.toStdString();
        // A second run leaves the rebuilt string unchanged.
        table.Parse(table.Rebuild());
        EXPECT_EQ(table.Rebuild(), c.Rebuilt);
    }
    // Twenty pairs parse into only 14 rows; the rest are dropped.
    QString twenty;
    for (int i = 1; i <= 20; ++i)
        twenty += QStringLiteral("D%1 (x)|*.%1|").arg(i);
    twenty.chop(1);
    TFileFilterTable table;
    table.Parse(twenty);
    EXPECT_EQ(table.LineCount(), 14);
    EXPECT_EQ(table.Row(14).Mask, "*.14");
    EXPECT_TRUE(table.Rebuild().endsWith("D14 (x)|*.14"));
}

// Select refuses row 4 of three. Add inserts before the selected row and keeps the selection
// number, which now points at the new row that Replace overwrites.
TEST(FileFilterTable, RowOperations) {
    TFileFilterTable t;
    t.Parse("A|*.a|B|*.b|C|*.c");
    EXPECT_FALSE(t.Select(4));
    ASSERT_TRUE(t.Select(3));
    t.MoveDown(); // last row: nothing
    t.MoveUp();
    EXPECT_EQ(t.Selected(), 2);
    EXPECT_EQ(t.Row(2).Description, "C");
    t.Add("N", "*.n"); // inserted before the selected row
    EXPECT_EQ(t.LineCount(), 4);
    EXPECT_EQ(t.Row(2).Description, "N");
    EXPECT_EQ(t.Row(3).Description, "C");
    t.Replace("M", "*.m");
    EXPECT_EQ(t.Row(2), (TFileFilterTable::TRow{"M", "*.m"}));

    // Enter in the mask field: the last row appends, another row replaces.
    ASSERT_TRUE(t.Select(4));
    t.EnterInMask("E", "*.e");
    EXPECT_EQ(t.LineCount(), 5);
    EXPECT_EQ(t.Selected(), 5);
    EXPECT_EQ(t.Row(4).Description, "B");
    t.Select(1);
    t.EnterInMask("F", "*.f");
    EXPECT_EQ(t.LineCount(), 5);
    EXPECT_EQ(t.Row(1).Description, "F");

    // Removing the selected last row selects the one above.
    t.Select(5);
    t.Remove();
    EXPECT_EQ(t.LineCount(), 4);
    EXPECT_EQ(t.Selected(), 4);
    EXPECT_TRUE(t.Row(5).Description.isEmpty());
    while (t.LineCount() > 0)
        t.Remove();
    EXPECT_EQ(t.Selected(), 1);
    EXPECT_EQ(t.Rebuild(), "");
    // An empty table: Enter appends the first row.
    t.EnterInMask("G", "*.g");
    EXPECT_EQ(t.Rebuild(), "G (*.g)|*.g");
}

// At 14 rows Add does nothing, and Enter on the last row replaces it instead of appending.
TEST(FileFilterTable, AFullTableNeitherAddsNorAppends) {
    QString filter;
    for (int i = 1; i <= 14; ++i)
        filter += QStringLiteral("D%1 (x)|*.%1|").arg(i);
    filter.chop(1);
    TFileFilterTable t;
    t.Parse(filter);
    t.Add("X", "*.x");
    EXPECT_EQ(t.LineCount(), 14);
    EXPECT_EQ(t.Row(1).Description, "D1 (x)");
    t.Select(14);
    t.EnterInMask("Y (y)", "*.y");
    EXPECT_EQ(t.LineCount(), 14);
    EXPECT_EQ(t.Row(14).Description, "Y (y)");
}
