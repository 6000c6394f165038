#pragma once

#include "common/HistoryList.h"

#include <QComboBox>
#include <QMenu>
#include <QPointer>

class QActionGroup;

// Shows the entries of a history list in a QMenu after the menu's own items.
// Choosing an entry goes back to the list (THistoryList::MenuEntryChosen).
// Destroy it before its list: it takes its entries out of the menu then.
class THistoryMenu final : public THistoryMenuTarget {
public:
    THistoryMenu(THistoryList& list, QMenu* menu);
    ~THistoryMenu() override;
    THistoryMenu(const THistoryMenu&) = delete;
    THistoryMenu& operator=(const THistoryMenu&) = delete;

    QMenu* Menu() const { return FMenu; }

    int ItemCount() const override;
    void RemoveItemsFrom(int index) override;
    void AddSeparator() override;
    void AddEntry(const QString& caption, bool radio, bool checked) override;

private:
    THistoryList& FList;
    QPointer<QMenu> FMenu;
    QActionGroup* FGroup = nullptr;
};

// Puts the entries into a combo box after its own items.
class THistoryComboItems final : public THistoryStringsTarget {
public:
    explicit THistoryComboItems(QComboBox* combo) : FCombo(combo) {}
    int Count() const override { return FCombo ? FCombo->count() : 0; }
    void RemoveFrom(int index) override;
    void Append(const QString& text) override;

private:
    QPointer<QComboBox> FCombo;
};

// A combo box that keeps a history of its texts: leaving the box adds the
// text at the top (when AutoUpdate is set). With a file and a section it
// loads its history and saves it again when it is destroyed.
class THistoryCombo : public QComboBox {
    Q_OBJECT
public:
    explicit THistoryCombo(QWidget* parent = nullptr);
    ~THistoryCombo() override;

    THistoryList& HistoryList() { return FHistoryList; }
    int MaxItems() const { return FHistoryList.MaxLen(); }
    void SetMaxItems(int maxItems);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly);
    bool AutoUpdate() const { return FAutoUpdate; }
    void SetAutoUpdate(bool autoUpdate) { FAutoUpdate = autoUpdate; }
    bool EraseSection() const { return FEraseSection; }
    void SetEraseSection(bool erase) { FEraseSection = erase; }
    // The text changed (ignoring case) while the box had the focus.
    bool Modified() const { return FModified; }
    void SetModified(bool modified) { FModified = modified; }

    void AddItem(const QString& text);
    void AddItemObject(const QString& text, const QVariant& object);
    void DeleteItem(const QString& text);
    // The first entry that begins with `text` (ignoring case), or -1.
    int FindItem(const QString& text) const;
    void AssignList(const QStringList& list);
    // Remembers the file and section and loads when the file exists.
    void LoadFromIni(const QString& fileName, const QString& section);
    void LoadFromIni(const TUnicodeIniFile& ini, const QString& section);
    void SaveToIni(TUnicodeIniFile& ini, const QString& section, bool erase) const;
    // The items := the entries (the edit text stays).
    void UpdateList();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString FSaveText;
    bool FReadOnly = false;
    bool FModified = false;
    bool FAutoUpdate = true;
    QString FIniFileName;
    QString FIniSection;
    THistoryList FHistoryList;
    bool FEraseSection = false;
};
