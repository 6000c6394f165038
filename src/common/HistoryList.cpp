/*
 * Keeps a most-recent-first list of strings with a parallel vector of values, mirrors it into up
 * to two menus and one string list, and stores it in a configuration section. Every edit keeps
 * FStrings and FObjects the same length, then ends in Changed. Changed removes the history part of
 * each attached target, appends it again after the target's own items, and then calls OnChange.
 * Menu captions carry a hexadecimal number that MenuEntryChosen turns back into an index, so a
 * menu needs nothing but the caption to report a choice.
 */
#include "common/HistoryList.h"

#include "foundation/IniFileUtils.h"

namespace {

// Prefix of the keys: the entry at index i is stored under this text followed by i in decimal.
const QString HistoryKey = QStringLiteral("History");

} // namespace

// Example: index 9, entry "a&b", showHotKeys false gives "A a&&b"; with showHotKeys true the '&'
// stays single and marks a hot key.
QString HistoryMenuCaption(int index, const QString& entry, bool showHotKeys) {
    QString text = entry;
    if (!showHotKeys) text.replace(u'&', QStringLiteral("&&"));
    return QString::number(index + 1, 16).toUpper() + u' ' + text;
}

// Takes the text before the first blank and drops '&', so "&A a&&b" still reads "A", which is 10,
// giving index 9; "0", a missing number or non-hex text gives -1.
int HistoryMenuIndex(const QString& caption) {
    QString number = caption.section(u' ', 0, 0);
    number.remove(u'&');
    bool ok = false;
    const int n = number.toInt(&ok, 16);
    return ok && n > 0 ? n - 1 : -1;
}

// Only an entry that is exactly one blank is changed; HistoryEntryFromIni undoes it, so an entry
// that really is "?" reads back as one blank.
QString HistoryEntryToIni(const QString& entry) {
    return entry == QStringLiteral(" ") ? QStringLiteral("?") : entry;
}

QString HistoryEntryFromIni(const QString& value) {
    return value == QStringLiteral("?") ? QStringLiteral(" ") : value;
}

THistoryList::~THistoryList() = default;

// An index outside the list gives an empty QVariant instead of failing.
QVariant THistoryList::Object(int index) const {
    if (index < 0 || index >= Count()) return {};
    return FObjects[static_cast<size_t>(index)];
}

// Linear search; FCaseSensitive decides whether "Foo" and "foo" count as the same entry.
int THistoryList::IndexOf(const QString& text) const {
    const Qt::CaseSensitivity cs = FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int i = 0; i < Count(); ++i)
        if (FStrings[i].compare(text, cs) == 0) return i;
    return -1;
}

void THistoryList::SetMaxLen(int maxLen) {
    // Raising the limit or dropping nothing changes no entry, so Changed is called only when
    // entries are cut.
    if (maxLen < 1 || maxLen > 100 || maxLen == FMaxLen) return;
    FMaxLen = maxLen;
    if (Count() > FMaxLen) {
        FStrings.resize(FMaxLen);
        FObjects.resize(static_cast<size_t>(FMaxLen));
        Changed();
    }
}

// An equal entry, under the current case rule, is removed first, so re-adding moves it to the top
// with the new spelling and value. Example: with MaxLen 3 and list b,c,d, inserting "e" gives
// e,b,c.
void THistoryList::Insert(const QString& text, const QVariant& object) {
    const int old = IndexOf(text);
    if (old >= 0) {
        FStrings.removeAt(old);
        FObjects.erase(FObjects.begin() + old);
    }
    FStrings.prepend(text);
    FObjects.insert(FObjects.begin(), object);
    while (Count() > FMaxLen) {
        FStrings.removeLast();
        FObjects.pop_back();
    }
}

void THistoryList::AddString(const QString& text) {
    AddStringObject(text, QVariant());
}

void THistoryList::AddStringObject(const QString& text, const QVariant& object) {
    // Empty text is ignored and raises no change.
    if (text.isEmpty()) return;
    Insert(text, object);
    Changed();
}

void THistoryList::RemString(const QString& text) {
    const int i = IndexOf(text);
    // Text that is not in the list leaves it as it is and sends no notification.
    if (i < 0) return;
    FStrings.removeAt(i);
    FObjects.erase(FObjects.begin() + i);
    Changed();
}

void THistoryList::ClearAll() {
    FStrings.clear();
    FObjects.clear();
    Changed();
}

// The order of `list` is kept, with the first item as most recent. Empty and repeated strings are
// skipped, and reading stops at MaxLen. Changed runs even when nothing is taken.
void THistoryList::AssignList(const QStringList& list) {
    FStrings.clear();
    FObjects.clear();
    for (const QString& s : list) {
        if (Count() >= FMaxLen) break;
        if (s.isEmpty() || IndexOf(s) >= 0) continue;
        FStrings.append(s);
        FObjects.emplace_back();
    }
    Changed();
}

void THistoryList::Changed() {
    BuildMenus();
    BuildStrList();
    if (OnChange) OnChange();
}

void THistoryList::CleanMenu(THistoryMenuTarget* menu, int sizeBefore) {
    // Only items past `sizeBefore`, the count the menu had when it was attached, are removed, so
    // the menu's own items stay.
    if (menu && menu->ItemCount() > sizeBefore) menu->RemoveItemsFrom(sizeBefore);
}

void THistoryList::SetMenu(THistoryMenuTarget* menu) {
    CleanMenu(FMenu, MenuSizeBefore);
    FMenu = menu;
    // The item count at attach time is taken as the menu's own part; history items already in the
    // menu would be counted as its own and never removed.
    MenuSizeBefore = menu ? menu->ItemCount() : 0;
    SeparatorCount = 0;
    BuildMenus();
}

void THistoryList::SetMenu2(THistoryMenuTarget* menu) {
    CleanMenu(FMenu2, Menu2SizeBefore);
    FMenu2 = menu;
    Menu2SizeBefore = menu ? menu->ItemCount() : 0;
    BuildMenus();
}

void THistoryList::SetStrList(THistoryStringsTarget* list) {
    // Same cleaning as for menus: the old list loses only what was appended after its own items.
    if (FList && FList->Count() > ListSizeBefore) FList->RemoveFrom(ListSizeBefore);
    FList = list;
    ListSizeBefore = list ? list->Count() : 0;
    BuildStrList();
}

void THistoryList::SetShowHotKeys(bool show) {
    if (show == FShowHotKeys) return;
    FShowHotKeys = show;
    BuildMenus();
}

void THistoryList::SetRadioMenu(bool radio) {
    if (radio == FRadioMenu) return;
    FRadioMenu = radio;
    BuildMenus();
}

bool THistoryList::SelectMenuItem(const QString& text) {
    const int i = IndexOf(text);
    if (i < 0) return false;
    // The check is remembered by text, not by position, so it stays with the entry when that entry
    // moves; menus show it only in radio mode.
    FCheckedItem = FStrings[i];
    BuildMenus();
    return true;
}

void THistoryList::BuildMenus() {
    for (THistoryMenuTarget* menu : {FMenu, FMenu2}) {
        if (!menu) continue;
        // Each menu has its own count of own items, because the two menus can differ.
        const int before = menu == FMenu ? MenuSizeBefore : Menu2SizeBefore;
        CleanMenu(menu, before);
        if (menu == FMenu) SeparatorCount = before > 0 ? 1 : 0;
        // A separator splits the history from the menu's own items and is left out when the menu
        // had none.
        if (before > 0) menu->AddSeparator();
        for (int i = 0; i < Count(); ++i) {
            // This comparison is always case-sensitive, whatever FCaseSensitive says.
            const bool checked = FRadioMenu && FStrings[i] == FCheckedItem;
            menu->AddEntry(HistoryMenuCaption(i, FStrings[i], FShowHotKeys), FRadioMenu, checked);
        }
    }
}

void THistoryList::BuildStrList() {
    if (!FList) return;
    if (FList->Count() > ListSizeBefore) FList->RemoveFrom(ListSizeBefore);
    for (const QString& s : FStrings)
        FList->Append(s);
}

void THistoryList::MenuEntryChosen(const QString& caption) {
    const int index = HistoryMenuIndex(caption);
    // A caption whose number is not a current index is ignored.
    if (index < 0 || index >= Count()) return;
    FCheckedItem = FStrings[index];
    // The text callback takes precedence; the index callback runs only when no text callback is
    // set.
    if (OnAutoItemClick)
        OnAutoItemClick(FStrings[index]);
    else if (OnAutoItemClickIndex)
        OnAutoItemClickIndex(index);
}

void THistoryList::LoadFromIni(const TUnicodeIniFile& ini, const QString& section) {
    FStrings.clear();
    FObjects.clear();
    // Only keys 0 … MaxLen-1 are read. Empty values leave no gap, so later entries move up, and
    // repeats are dropped; loaded entries carry no value.
    for (int i = 0; i < FMaxLen; ++i) {
        const QString value = ini.ReadString(section, HistoryKey + QString::number(i), QString());
        if (value.isEmpty()) continue;
        const QString entry = HistoryEntryFromIni(value);
        if (IndexOf(entry) >= 0) continue;
        FStrings.append(entry);
        FObjects.emplace_back();
    }
    Changed();
}

void THistoryList::LoadFromIni(const QString& fileName, const QString& section) {
    LoadFromIni(TUnicodeIniFile::CreateForRead(fileName), section);
}

void THistoryList::SaveToIni(TUnicodeIniFile& ini, const QString& section,
                             bool eraseSection) const {
    if (eraseSection) ini.EraseSection(section);
    for (int i = 0; i < Count(); ++i)
        ini.WriteString(section, HistoryKey + QString::number(i), HistoryEntryToIni(FStrings[i]));
    // Without erasing, keys of entries that were dropped would come back on
    // the next load.
    if (!eraseSection) {
        // 100 is the highest MaxLen that SetMaxLen accepts, so this covers every key a save can
        // have written.
        for (int i = Count(); i < 100; ++i) {
            const QString key = HistoryKey + QString::number(i);
            if (ini.ValueExists(section, key)) ini.DeleteKey(section, key);
        }
    }
}

bool THistoryList::SaveToIni(const QString& fileName, const QString& section,
                             bool eraseSection) const {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(fileName);
    SaveToIni(ini, section, eraseSection);
    // The result of writing the file is passed back to the caller.
    return ini.UpdateFile();
}
