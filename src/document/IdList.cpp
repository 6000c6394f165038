/*
 * Keeps document ids in most-recently-used order; Next and Previous rotate the list, so repeated
 * calls cycle through every document.
 */
#include "document/IdList.h"

void TIdList::Add(int id) {
    FIds.removeAll(id);
    FIds.prepend(id);
}

int TIdList::Remove(int id) {
    FIds.removeAll(id);
    return First();
}

int TIdList::Next() {
    if (FIds.size() < 2) return 0;
    FIds.prepend(FIds.takeLast());
    return FIds.first();
}

int TIdList::Previous() {
    if (FIds.size() < 2) return 0;
    FIds.append(FIds.takeFirst());
    return FIds.first();
}
