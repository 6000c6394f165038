/*
 * Holds the list rules behind the list-entry editor and the file filter editor, with no window
 * code. MoveEntriesUp and MoveEntriesDown work on positions only and change the caller's list
 * through the exchange callback. TFileFilterTable keeps the filter as up to 14 fixed rows with
 * 1-based selection: Parse fills the rows, the editing methods shift them, and Rebuild joins them
 * into a filter string again.
 */
#include "common/ListEditLogic.h"

#include <algorithm>

std::vector<int> MoveEntriesUp(std::vector<int> selected,
                               const std::function<void(int, int)>& exchange) {
    // Sorting and removing repeats lets each position move at most once, in ascending order, so
    // the order among the selected entries is kept.
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    int limit = 0; // the first position that an entry may not pass
    for (int& p : selected) {
        // Example: {0,1,3} gives {0,1,2}, because 0 and 1 are already at the top and 3 moves to 2.
        // {2,3} gives {1,2}.
        if (p > limit) {
            exchange(p, p - 1);
            --p;
        }
        // The blocked area grows only while selected entries touch it, so an entry that has just
        // moved up becomes a wall for the next one.
        if (p == limit) ++limit;
    }
    return selected;
}

std::vector<int> MoveEntriesDown(int count, std::vector<int> selected,
                                 const std::function<void(int, int)>& exchange) {
    std::sort(selected.begin(), selected.end(), std::greater<int>());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    // Mirror of the upward move: the last position, count-1, is the first wall, and positions are
    // handled in descending order.
    int limit = count - 1;
    for (int& p : selected) {
        if (p < limit) {
            exchange(p, p + 1);
            ++p;
        }
        if (p == limit) --limit;
    }
    return selected;
}

bool CanRenameEntry(const QStringList& entries, int current, const QString& newText) {
    for (int i = 0; i < entries.size(); ++i)
        if (i != current && entries[i].compare(newText, Qt::CaseInsensitive) == 0) return false;
    return true;
}

int EditedListIndex(bool allowEdit, int currentRow, const QString& rememberedText,
                    const QStringList& newList, int oldIndex) {
    // With editing allowed the current row is returned as it is; otherwise the remembered text is
    // searched for again, because entries may have moved.
    if (allowEdit) return currentRow;
    if (rememberedText.isEmpty()) return oldIndex;
    for (int i = 0; i < newList.size(); ++i)
        if (newList[i].compare(rememberedText, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void TFileFilterTable::Parse(const QString& filter) {
    // Every row is blanked first, so rows that are not used stay empty.
    FRows.fill(TRow());
    FLineCount = 0;
    FSelected = 1;
    QString rest = filter;
    // Entries past MaxRows are dropped.
    while (!rest.isEmpty() && FLineCount < MaxRows) {
        TRow& row = FRows[static_cast<size_t>(FLineCount)];
        const qsizetype bar = rest.indexOf(u'|');
        if (bar < 0) {
            // A string without '|' is a mask alone.
            row.Mask = rest;
            rest.clear();
        } else {
            row.Description = rest.left(bar);
            rest.remove(0, bar + 1);
            // A trailing description with no mask after it, as in "Text|", gets the mask "*.*".
            if (rest.isEmpty()) {
                row.Mask = QStringLiteral("*.*");
            } else {
                const qsizetype next = rest.indexOf(u'|');
                // Example: "Text|*.txt|All|*.*" gives row 1 Text / *.txt and row 2 All / *.*.
                row.Mask = next < 0 ? rest : rest.left(next);
                rest.remove(0, next < 0 ? rest.size() : next + 1);
            }
        }
        ++FLineCount;
    }
}

QString TFileFilterTable::Rebuild() const {
    QString out;
    for (int r = 1; r <= FLineCount; ++r) {
        const TRow& row = Row(r);
        out += row.Description;
        // Example: row Text / *.txt becomes "Text (*.txt)|*.txt|"; a description that already has
        // a parenthesis is left as it is.
        if (!row.Description.contains(u'(')) out += QStringLiteral(" (") + row.Mask + u')';
        out += u'|' + row.Mask + u'|';
    }
    // Drops the final '|'; an empty table gives an empty string.
    out.chop(1);
    return out;
}

bool TFileFilterTable::Select(int row) {
    // A row outside 1 … LineCount is refused and the selection stays.
    if (row < 1 || row > FLineCount) return false;
    FSelected = row;
    return true;
}

void TFileFilterTable::MoveUp() {
    if (FSelected > 1 && FSelected <= FLineCount) {
        std::swap(FRows[static_cast<size_t>(FSelected - 1)],
                  FRows[static_cast<size_t>(FSelected - 2)]);
        --FSelected;
    }
}

void TFileFilterTable::MoveDown() {
    if (FSelected < FLineCount) {
        std::swap(FRows[static_cast<size_t>(FSelected - 1)], FRows[static_cast<size_t>(FSelected)]);
        ++FSelected;
    }
}

void TFileFilterTable::Remove() {
    if (FLineCount <= 0) return;
    // When the last row is removed the selection moves up one; otherwise the row that moved into
    // the gap becomes selected.
    const bool wasLast = FSelected >= FLineCount;
    for (int r = FSelected; r < FLineCount; ++r)
        FRows[static_cast<size_t>(r - 1)] = FRows[static_cast<size_t>(r)];
    FRows[static_cast<size_t>(FLineCount - 1)] = TRow();
    --FLineCount;
    if (wasLast && FSelected > 1) --FSelected;
}

void TFileFilterTable::Add(const QString& description, const QString& mask) {
    if (FLineCount >= MaxRows) return;
    // Rows from the selected one to the end move down one place, so the new row goes before the
    // selection, which then points at it.
    for (int r = FLineCount; r >= FSelected; --r)
        FRows[static_cast<size_t>(r)] = FRows[static_cast<size_t>(r - 1)];
    FRows[static_cast<size_t>(FSelected - 1)] = TRow{description, mask};
    ++FLineCount;
}

void TFileFilterTable::Replace(const QString& description, const QString& mask) {
    // An unused row would show the texts but never come back in the filter.
    if (FSelected > FLineCount) return;
    FRows[static_cast<size_t>(FSelected - 1)] = TRow{description, mask};
}

void TFileFilterTable::EnterInMask(const QString& description, const QString& mask) {
    // Unless the last row is selected and there is room, this only replaces the selected row.
    if (FSelected < FLineCount || FLineCount >= MaxRows) {
        Replace(description, mask);
        return;
    }
    FRows[static_cast<size_t>(FLineCount)] = TRow{description, mask};
    ++FLineCount;
    // The appended row becomes the selection.
    FSelected = FLineCount;
}
