#pragma once

// The find, replace and navigation commands of the documents: the shared
// "Search and replace" dialog, "Find next" and "Find previous", the matching
// bracket, column mode, case changes, "Go to line .." and the bookmarks, as
// actions with their menus and default keys. They act on the active document
// of the document manager.
//
// How the main window wires them in:
//   * FEdit = new TEditCommands(*FDocuments, this, prompts); addActions(FEdit->Actions());
//   * keys: FEdit->DefaultKeys(othersKeys) among the document actions' keys;
//     the layout reaches its actions as the window's command actions
//     (ActionKeys::Apply);
//   * menus: FEdit->FillEditMenu(edit), menuBar()->addMenu(FEdit->BookmarksMenu()),
//     FEdit->FillContextMenu(menu) for the editor's context menu;
//   * FEdit->UpdateActions() wherever the document commands are enabled;
//   * settings: FEdit->LoadFromIni(ini, findText, replaceText) at start,
//     FEdit->SaveToIni(ini) at the end (the dialog's own sections).

#include "document/TextSearch.h"
#include "keyboard/KeyLayout.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QToolBar;
class QWidget;
class TDocumentManager;
class TFindReplDialog;
class TMDIForm;
class TUnicodeIniFile;

// The questions of these commands that are not messages.
class TEditPrompts {
public:
    virtual ~TEditPrompts() = default;
    // "Go to line ..": a line number (`line` comes in as the caret's line);
    // false when cancelled. The answer is checked against the document.
    virtual bool AskLineNumber(int lineCount, int& line) = 0;
};

// The window program's prompts.
class TWidgetEditPrompts final : public TEditPrompts {
public:
    explicit TWidgetEditPrompts(QWidget* parent) : FParent(parent) {}
    bool AskLineNumber(int lineCount, int& line) override;

private:
    QWidget* FParent;
};

// A command action as the keyboard layout finds it: caption and hint
// translated, the command number in data(), the category "Actions", and a
// shortcut for the window it is added to.
QAction* NewCommandAction(QObject* parent, const char* name, const char* caption, const char* hint,
                          int tag);

class TEditCommands : public QObject {
    Q_OBJECT
public:
    // How a find or replace step is started.
    enum TFindMode { fmDialog, fmNext, fmPrevious };

    // `prompts` may be null (every question cancelled) and stays the caller's.
    TEditCommands(TDocumentManager& documents, QWidget* mainWindow, TEditPrompts* prompts);
    ~TEditCommands() override;

    const QList<QAction*>& Actions() const { return FActionList; }
    QAction* Action(const QString& name) const { return FActions.value(name); }
    TFindReplDialog* Dialog() const { return FDialog; }
    void SetPrompts(TEditPrompts* prompts) { FPrompts = prompts; }

    // Default keys of the actions. "Go to line .." takes Ctrl+G only when
    // neither `others` (the other actions' keys) nor the editor uses it.
    std::vector<KeyLayout::TActionKey>
    DefaultKeys(const std::vector<KeyLayout::TActionKey>& others) const;

    void FillEditMenu(QMenu* edit);
    // "&Bookmarks": "Set &bookmark", "&Delete all", "&Goto" and "&Set" with the ten slots.
    QMenu* BookmarksMenu() const { return FBookmarksMenu; }
    // The editor's context menu: "&Goto" with the ten slots and "Set &bookmark".
    void FillContextMenu(QMenu* menu);
    void FillToolBar(QToolBar* bar);
    void UpdateActions();

    // The steps of the active document.
    void FindStep(TFindMode mode);
    void ReplaceStep(TFindMode mode);
    void OpenDialog(bool replace);
    void GotoLine();

    void LoadFromIni(const TUnicodeIniFile& ini, const QString& findText,
                     const QString& replaceText);
    void SaveToIni(TUnicodeIniFile& ini) const;

signals:
    // A command changed the active document or its state.
    void CommandExecuted();

private:
    void CreateActions();
    QMenu* CreateSlotMenu(const QString& title, bool jump, QWidget* parent);
    bool Prepare(TFindMode mode, TMDIForm* doc, bool moveCaret);
    void NotFound(const QString& text);
    bool ReportPatternError(const TSearchResult& result);

    TDocumentManager& FDocuments;
    QWidget* FMainWindow;
    TEditPrompts* FPrompts;
    TFindReplDialog* FDialog;
    QMenu* FBookmarksMenu = nullptr;
    QHash<QString, QAction*> FActions;
    QList<QAction*> FActionList;
};
