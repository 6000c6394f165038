#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

// The list rules behind the list-entry editor and the file filter editor,
// kept apart from their windows.

// Moves the selected entries one place up. Selected entries that already form
// a block at the top stay; every other one moves up by one and the order
// among the selected entries is kept. `exchange(a, b)` swaps two entries of
// the caller's list. Returns the new positions of the selected entries in
// ascending order.
std::vector<int> MoveEntriesUp(std::vector<int> selected,
                               const std::function<void(int, int)>& exchange);
// The mirror image for a list of `count` entries; returns the new positions in
// descending order.
std::vector<int> MoveEntriesDown(int count, std::vector<int> selected,
                                 const std::function<void(int, int)>& exchange);

// Whether the entry at `current` may be renamed to `newText`: no entry has
// that text (compared without case), or only the current one has it.
bool CanRenameEntry(const QStringList& entries, int current, const QString& newText);

// The index handed back by the list-entry editor after OK. With editing
// allowed it is the current row; otherwise the new position of the entry that
// was selected at the start (found without case, -1 when it was removed), or
// the old index when none was selected.
int EditedListIndex(bool allowEdit, int currentRow, const QString& rememberedText,
                    const QStringList& newList, int oldIndex);

// The table of the file filter editor: rows 1 … LineCount() are used; at most
// 14 rows. The filter string alternates descriptions and masks, joined by '|'.
class TFileFilterTable {
public:
    static constexpr int MaxRows = 14;
    struct TRow {
        QString Description;
        QString Mask;
        bool operator==(const TRow&) const = default;
    };

    // Resets the table from a filter string and selects row 1.
    void Parse(const QString& filter);
    // The filter string of rows 1 … LineCount(); a description without "("
    // gets " (" + mask + ")" appended.
    QString Rebuild() const;

    int LineCount() const { return FLineCount; }
    // Rows are 1-based; an unused row is empty.
    const TRow& Row(int row) const { return FRows[static_cast<size_t>(row - 1)]; }
    int Selected() const { return FSelected; }
    // Only used rows can be selected.
    bool Select(int row);

    void MoveUp();
    void MoveDown();
    void Remove();
    // Inserts the texts before the selected row (nothing when full).
    void Add(const QString& description, const QString& mask);
    void Replace(const QString& description, const QString& mask);
    // Enter in the mask field: replaces the selected row, or appends a row when
    // the last row (or an empty table) is selected and there is room.
    void EnterInMask(const QString& description, const QString& mask);

private:
    std::array<TRow, MaxRows> FRows;
    int FLineCount = 0;
    int FSelected = 1;
};
