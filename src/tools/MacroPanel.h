#pragma once

// The "Macros" page (tsMacros) of the top panel: the macro list, the preview
// and the macro commands.
//
// How the main window takes it in: implement TMacroHost, create the panel,
// put it into the top panel and register its actions (Actions()) with the
// window so that their keys work everywhere and the keyboard layout knows
// their tags. Load the list at start (SetMacros(Macros::LoadMacros(ini)))
// and write MacroItems() at exit. Showing and hiding the panel, its height and
// the "Text macros" button stay with the main window; before hiding call
// EndEditing().

#include "keyboard/KeyLayout.h"
#include "tools/Macros.h"

#include <QFont>
#include <QHash>
#include <QWidget>

class QAction;
class QListWidget;
class QPlainTextEdit;
class QSplitter;
class QToolBar;
class QToolButton;
class TEditorBuffer;

class TMacroHost {
public:
    virtual ~TMacroHost() = default;
    // The active document's text; null without a document.
    virtual TEditorBuffer* ActiveBuffer() = 0;
    // Gives the active document's editor the focus.
    virtual void FocusEditor() = 0;
    // The name prompt: `choices` in a drop-down list.
    virtual bool AskName(const QString& caption, const QString& label, QString& name,
                         const QStringList& choices) = 0;
};

class TMacroPanel : public QWidget, private Macros::TMacroPrompts {
    Q_OBJECT
public:
    explicit TMacroPanel(TMacroHost& host, QWidget* parent = nullptr);

    void SetMacros(const QList<Macros::TMacro>& macros);
    const QList<Macros::TMacro>& MacroItems() const { return FList.Items(); }
    const Macros::TMacroList& List() const { return FList; }

    // The commands, named as in the keyboard layout ("ActionMacroNew" …).
    QList<QAction*> Actions() const { return FActions.values(); }
    QAction* Action(const QString& name) const { return FActions.value(name); }
    // The commands' numbers and default keys for the keyboard layout, and
    // the keys a layout gives them.
    static std::vector<KeyLayout::TActionKey> DefaultKeys();
    void ApplyKeyStrokes(const TKeyStrokes& layout);

    // Leaves edit mode, keeping what was typed into the preview.
    void EndEditing();
    bool Editing() const;
    void SetPreviewFont(const QFont& font);
    // The list's width ("MacroSplit"): never less than six tool buttons and a margin.
    int ListWidth() const;
    void SetListWidth(int width);
    int MinimumListWidth() const;

    QListWidget* ListBox() const { return lbMacros; }
    QPlainTextEdit* Preview() const { return memPreview; }

    // The commands.
    void NewMacro();
    void ReplaceMacro();
    void InsertMacro();
    void RenameMacro();
    void DeleteMacro();
    void MoveUp();
    void MoveDown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool AskName(const QString& caption, const QString& label, QString& name,
                 const QStringList& choices) override;
    bool Confirm(const QString& question) override;
    void ShowSelected() override;

    void CreateActions();
    void CreateControls();
    void ShowList();
    void ShowMacroPreview();
    void EditToggled(bool on);

    TMacroHost& FHost;
    Macros::TMacroList FList;
    QHash<QString, QAction*> FActions;
    bool FShowing = false;

    QSplitter* FSplit;
    QListWidget* lbMacros;
    QPlainTextEdit* memPreview;
    QToolBar* FToolBar;
    QToolButton* btnMacUp;
    QToolButton* btnMacDown;
};
