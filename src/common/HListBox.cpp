/*
 * Views that a THistoryList writes its entries into, plus an editable combo box built on such a
 * list. THistoryMenu registers itself with its list, and the list then drives it through
 * RemoveItemsFrom, AddSeparator and AddEntry. THistoryComboItems does the same for a plain combo.
 * THistoryCombo sends every change through its own FHistoryList and then rebuilds its items in
 * UpdateList. It saves itself on destruction when LoadFromIni was given a file name and section.
 * Its focus handlers record whether the text changed while it had focus, and can add the text to
 * the history.
 */
#include "common/HListBox.h"

#include "foundation/IniFileUtils.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>

// The group is parented to the menu, so it lives as long as the menu does. Being exclusive, it
// keeps one radio entry checked at most.
THistoryMenu::THistoryMenu(THistoryList& list, QMenu* menu) : FList(list), FMenu(menu) {
    FGroup = new QActionGroup(menu);
    FGroup->setExclusive(true);
    FList.SetMenu(this);
}

THistoryMenu::~THistoryMenu() {
    // The menu unregisters only if it is still the list's menu, so a menu registered later is not
    // cut off.
    if (FList.Menu() == this) FList.SetMenu(nullptr);
}

int THistoryMenu::ItemCount() const {
    return FMenu ? static_cast<int>(FMenu->actions().size()) : 0;
}

void THistoryMenu::RemoveItemsFrom(int index) {
    if (!FMenu) return;
    const QList<QAction*> actions = FMenu->actions();
    // Actions are removed from the end, so the earlier indices in the copied list stay valid.
    for (qsizetype i = actions.size() - 1; i >= index; --i) {
        FMenu->removeAction(actions[i]);
        // The list may be rebuilt from inside an entry's own triggered signal.
        if (actions[i]->parent() == FMenu) actions[i]->deleteLater();
    }
}

void THistoryMenu::AddSeparator() {
    if (FMenu) FMenu->addSeparator();
}

void THistoryMenu::AddEntry(const QString& caption, bool radio, bool checked) {
    if (!FMenu) return;
    QAction* action = FMenu->addAction(caption);
    if (radio) {
        action->setCheckable(true);
        action->setChecked(checked);
        FGroup->addAction(action);
    }
    THistoryList* list = &FList;
    // Using the action as context drops the connection once the action is deleted. The chosen
    // caption goes back to the list.
    QObject::connect(action, &QAction::triggered, action,
                     [list, action] { list->MenuEntryChosen(action->text()); });
}

void THistoryComboItems::RemoveFrom(int index) {
    if (!FCombo) return;
    // Items are removed from the end until exactly index items remain.
    while (FCombo->count() > index)
        FCombo->removeItem(FCombo->count() - 1);
}

void THistoryComboItems::Append(const QString& text) {
    if (FCombo) FCombo->addItem(text);
}

THistoryCombo::THistoryCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // NoInsert stops the combo from adding typed text on its own, so entries arrive only through
    // FHistoryList.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(THistoryList::DefaultMaxLen);
}

THistoryCombo::~THistoryCombo() {
    // The destructor saves only when the file-name overload of LoadFromIni has set both the file
    // name and the section.
    if (FIniFileName.isEmpty() || FIniSection.isEmpty()) return;
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(FIniFileName);
    SaveToIni(ini, FIniSection, FEraseSection);
    ini.UpdateFile();
}

void THistoryCombo::SetMaxItems(int maxItems) {
    FHistoryList.SetMaxLen(maxItems);
    UpdateList();
}

void THistoryCombo::SetReadOnly(bool readOnly) {
    FReadOnly = readOnly;
    if (lineEdit()) lineEdit()->setReadOnly(readOnly);
    UpdateList();
}

void THistoryCombo::AddItem(const QString& text) {
    FHistoryList.AddString(text);
    UpdateList();
}

void THistoryCombo::AddItemObject(const QString& text, const QVariant& object) {
    FHistoryList.AddStringObject(text, object);
    UpdateList();
}

void THistoryCombo::DeleteItem(const QString& text) {
    FHistoryList.RemString(text);
    UpdateList();
}

int THistoryCombo::FindItem(const QString& text) const {
    const QStringList& entries = FHistoryList.Strings();
    // The first entry that starts with text, ignoring case, wins. For example, "ab" finds "ABC".
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].startsWith(text, Qt::CaseInsensitive)) return i;
    return -1;
}

void THistoryCombo::AssignList(const QStringList& list) {
    FHistoryList.AssignList(list);
    UpdateList();
}

void THistoryCombo::LoadFromIni(const QString& fileName, const QString& section) {
    FIniFileName = fileName;
    FIniSection = section;
    // The name and section are kept even when the file does not exist yet, so the destructor still
    // saves there.
    if (QFileInfo::exists(fileName)) LoadFromIni(TUnicodeIniFile::CreateForRead(fileName), section);
}

void THistoryCombo::LoadFromIni(const TUnicodeIniFile& ini, const QString& section) {
    FHistoryList.LoadFromIni(ini, section);
    UpdateList();
}

void THistoryCombo::SaveToIni(TUnicodeIniFile& ini, const QString& section, bool erase) const {
    FHistoryList.SaveToIni(ini, section, erase);
}

void THistoryCombo::UpdateList() {
    const QString text = currentText();
    // Signals are blocked so that clearing and refilling the items emits nothing. The typed text
    // is then put back with no item selected.
    const QSignalBlocker block(this);
    clear();
    for (int i = 0; i < FHistoryList.Count(); ++i)
        addItem(FHistoryList[i], FHistoryList.Object(i));
    setCurrentIndex(-1);
    setEditText(text);
    if (lineEdit()) lineEdit()->setReadOnly(FReadOnly);
}

void THistoryCombo::focusInEvent(QFocusEvent* event) {
    // The text is captured only while not modified, so a change from an earlier focus period keeps
    // its original baseline.
    if (!FModified) FSaveText = currentText();
    QComboBox::focusInEvent(event);
}

void THistoryCombo::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // Opening the drop-down list moves the focus to the popup: still inside.
    if (event->reason() == Qt::PopupFocusReason) return;
    // The comparison ignores case, so changing "Abc" to "abc" does not count as a change.
    FModified = currentText().compare(FSaveText, Qt::CaseInsensitive) != 0;
    if (FAutoUpdate && !currentText().isEmpty()) AddItem(currentText());
}
