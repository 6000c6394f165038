#pragma once

#include "common/UserPrompt.h"
#include "keyboard/KeyLayout.h"
#include "keyboard/QuillCommands.h"
#include "keyboard/ShKeyCodes.h"

#include <QDialog>

class QComboBox;
class QKeySequenceEdit;
class QLabel;
class QPushButton;
class QTreeWidget;

// "Keyboard layout": edits a copy of the layout, one category at a time.
class TKeyboardDialog : public QDialog {
    Q_OBJECT
public:
    // `actions`: the command actions with their own keys, which a loaded
    // layout that lacks them gets back; `folder`: where Load and Save start.
    TKeyboardDialog(const TQuillCommands& commands, std::vector<KeyLayout::TActionKey> actions,
                    QString folder, QWidget* parent = nullptr);

    // Edits a copy of `layout`; on OK copies it back and returns true.
    bool Execute(TKeyStrokes& layout);

    // The steps behind the controls (tests drive them directly).
    void SetWorkingLayout(const TKeyStrokes& layout); // and fills the controls
    const TKeyStrokes& WorkingLayout() const { return ks; }
    void SelectCategory(int index);
    void SelectRow(int row);
    // The row showing a command (-1 when the category has none).
    int RowOf(uint16_t command) const;
    void SetCapture(uint16_t key, uint16_t shift);
    QString CaptureText() const;
    void ChangeCode();
    void DeleteCode();
    // The file chosen for Load or Save ("" when none).
    QString ChooseLayoutFile(TFileRequest::TMode mode, const QString& title);
    void LoadLayout();
    void SaveLayout();
    void ShowOverview();

    QComboBox* CategoryBox() const { return cbKat; }
    QTreeWidget* CommandList() const { return KeyCmdList; }
    QKeySequenceEdit* CaptureField() const { return hkKey; }

private:
    void FillList(int selectIndex);
    void RowChosen();
    size_t SelectedStroke(bool& ok) const;

    const TQuillCommands& FCommands;
    std::vector<KeyLayout::TActionKey> FActions;
    QString FFolder;
    TKeyStrokes ks;
    QComboBox* cbKat = nullptr;
    QTreeWidget* KeyCmdList = nullptr;
    QLabel* stxCommand = nullptr;
    QKeySequenceEdit* hkKey = nullptr;
    QPushButton* btnChange = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnLoad = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnAll = nullptr;
};

// "Keyboard layout - Overview": every stroke that has a key, sortable by
// each column. Keys that common desktops keep for themselves are marked.
class TShowKeyCodes : public QDialog {
    Q_OBJECT
public:
    TShowKeyCodes(const TQuillCommands& commands, const TKeyStrokes& layout,
                  QWidget* parent = nullptr);
    QTreeWidget* List() const { return FList; }

private:
    QTreeWidget* FList = nullptr;
};
