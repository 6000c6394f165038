#pragma once

#include <QList>

// Document ids in most-recently-used order: the first id is the active document.
class TIdList {
public:
    // Moves (or puts) the id to the front.
    void Add(int id);
    // Removes the id; returns the new first id, or 0 when the list is empty.
    int Remove(int id);
    // Moves the last id to the front and returns it; 0, changing nothing,
    // with fewer than two ids.
    int Next();
    // Moves the first id to the end and returns the new first; 0, changing
    // nothing, with fewer than two ids.
    int Previous();
    int First() const { return FIds.isEmpty() ? 0 : FIds.first(); }
    int Count() const { return static_cast<int>(FIds.size()); }
    const QList<int>& Ids() const { return FIds; }
    void Clear() { FIds.clear(); }

private:
    QList<int> FIds;
};
