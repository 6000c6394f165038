#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class TUnicodeIniFile;

// A menu that shows the entries of a history list. The window side wraps a
// QMenu; tests use a plain recorder.
class THistoryMenuTarget {
public:
    virtual ~THistoryMenuTarget() = default;
    virtual int ItemCount() const = 0;
    // Removes the items at `index` and after.
    virtual void RemoveItemsFrom(int index) = 0;
    virtual void AddSeparator() = 0;
    virtual void AddEntry(const QString& caption, bool radio, bool checked) = 0;
};

// A list of strings (for example a combo box's items) that receives the
// entries after its own items.
class THistoryStringsTarget {
public:
    virtual ~THistoryStringsTarget() = default;
    virtual int Count() const = 0;
    virtual void RemoveFrom(int index) = 0;
    virtual void Append(const QString& text) = 0;
};

// Menu caption of the entry at `index` (0-based): the 1-based number in
// upper-case hexadecimal, a blank and the entry; with `showHotKeys` false
// every '&' of the entry is doubled so that it shows literally.
QString HistoryMenuCaption(int index, const QString& entry, bool showHotKeys);
// The 0-based index encoded in such a caption (-1 when there is none).
int HistoryMenuIndex(const QString& caption);

// Most-recently-used list: most recent first, no duplicates (compared
// without case unless told otherwise), at most MaxLen entries. Each entry may
// carry a value. The list can mirror itself into up to two menus and a string
// list, and persists in a configuration section as "History0", "History1", …
class THistoryList {
public:
    static constexpr int DefaultMaxLen = 15;

    THistoryList() = default;
    THistoryList(const THistoryList&) = delete;
    THistoryList& operator=(const THistoryList&) = delete;
    ~THistoryList();

    const QStringList& Strings() const { return FStrings; }
    int Count() const { return static_cast<int>(FStrings.size()); }
    QString operator[](int index) const { return FStrings.value(index); }
    QVariant Object(int index) const;
    int IndexOf(const QString& text) const;

    int MaxLen() const { return FMaxLen; }
    // Values outside 1..100 are ignored; lowering drops entries at the end.
    void SetMaxLen(int maxLen);

    // Compare entries with case (folders on a case-sensitive file system).
    void SetCaseSensitive(bool caseSensitive) { FCaseSensitive = caseSensitive; }
    bool CaseSensitive() const { return FCaseSensitive; }

    void AddString(const QString& text);
    void AddStringObject(const QString& text, const QVariant& object);
    void RemString(const QString& text);
    void ClearAll();
    void AssignList(const QStringList& list);

    // Menus and string list; attaching cleans a previously attached one.
    void SetMenu(THistoryMenuTarget* menu);
    void SetMenu2(THistoryMenuTarget* menu);
    void SetStrList(THistoryStringsTarget* list);
    THistoryMenuTarget* Menu() const { return FMenu; }

    bool ShowHotKeys() const { return FShowHotKeys; }
    void SetShowHotKeys(bool show);
    bool RadioMenu() const { return FRadioMenu; }
    void SetRadioMenu(bool radio);
    const QString& CheckedItem() const { return FCheckedItem; }
    // Checks the menu entry of `text`; false when it is not in the list.
    bool SelectMenuItem(const QString& text);

    // Called by a menu when the user chooses one of its history entries.
    void MenuEntryChosen(const QString& caption);
    std::function<void(const QString& text)> OnAutoItemClick;
    std::function<void(int index)> OnAutoItemClickIndex;

    // Clears the list and reads "History0" … "History<MaxLen-1>" of `section`;
    // empty values are skipped, "?" reads as one blank.
    void LoadFromIni(const TUnicodeIniFile& ini, const QString& section);
    void LoadFromIni(const QString& fileName, const QString& section);
    // Writes all entries (one blank as "?"); keys of dropped entries are removed.
    void SaveToIni(TUnicodeIniFile& ini, const QString& section, bool eraseSection) const;
    // Writes the file at once; false when it could not be written.
    bool SaveToIni(const QString& fileName, const QString& section, bool eraseSection) const;

    // Called after every change (combo boxes refresh their items).
    std::function<void()> OnChange;

private:
    void Insert(const QString& text, const QVariant& object);
    void Changed();
    void CleanMenu(THistoryMenuTarget* menu, int sizeBefore);
    void BuildMenus();
    void BuildStrList();

    QStringList FStrings;
    std::vector<QVariant> FObjects;
    THistoryMenuTarget* FMenu = nullptr;
    THistoryMenuTarget* FMenu2 = nullptr;
    THistoryStringsTarget* FList = nullptr;
    int SeparatorCount = 0;
    int ListSizeBefore = 0;
    int MenuSizeBefore = 0;
    int Menu2SizeBefore = 0;
    bool FShowHotKeys = true;
    bool FRadioMenu = false;
    bool FCaseSensitive = false;
    QString FCheckedItem;
    int FMaxLen = DefaultMaxLen;
};

// The INI value of an entry and back: one blank is stored as "?" because
// values lose surrounding blanks.
QString HistoryEntryToIni(const QString& entry);
QString HistoryEntryFromIni(const QString& value);
