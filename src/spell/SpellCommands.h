#pragma once

// Spell checking in the windows: the checker of all HTML and text documents,
// the underlines of their misspelled words, "Find next misspelling" (F6) and
// "Add word to dictionary" (F5), the spelling part of the document's context
// menu, the default language menu and the choice of the dictionaries.
//
// How the main window wires it in:
//   * FSpell = new TSpellCommands(*FDocuments, host, this, prompts);
//     addActions(FSpell->Actions()); at start FSpell->LoadDictionaries(...);
//   * keys: FSpell->DefaultKeys() with the document actions' keys,
//     the layout reaches its actions as the window's command actions
//     (ActionKeys::Apply);
//   * FSpell->FillContextMenu(menu) in the document's context menu;
//     FSpell->FillDefaultLanguageMenu(menu) and FSpell->ChooseDictionaries()
//     in "P&references".

#include "keyboard/KeyLayout.h"
#include "spell/SpellDictionariesDlg.h"
#include "spell/SynSpellCheck.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QWidget;
class TDocumentManager;
class TMDIForm;
class TSpellMarker;

// The question of the dictionary choice (tests script it).
class TSpellPrompts {
public:
    virtual ~TSpellPrompts() = default;
    // The check list of the dictionaries; false when cancelled.
    virtual bool AskDictionaries(const QString& caption, std::vector<TDictChoice>& choices) = 0;
};

class TWidgetSpellPrompts final : public TSpellPrompts {
public:
    explicit TWidgetSpellPrompts(QWidget* parent) : FParent(parent) {}
    bool AskDictionaries(const QString& caption, std::vector<TDictChoice>& choices) override;

private:
    QWidget* FParent;
};

class TSpellCommands : public QObject {
    Q_OBJECT
public:
    // What the commands need of the program around them.
    struct THost {
        std::function<QString()> MainCaption;
        // The stored dictionary selection (ids; empty: all) and default language.
        std::function<std::vector<int>&()> Selection;
        std::function<int&()> DefaultLanguage;
        // Asks for the restart after a changed selection.
        std::function<bool(const QString& question)> AskRestart;
        // True while a project opens its documents (no dictionary switching then).
        std::function<bool()> LoadingProject;
    };

    TSpellCommands(TDocumentManager& documents, THost host, QWidget* mainWindow,
                   TSpellPrompts* prompts);
    ~TSpellCommands() override;

    TSynEditSpellCheck& Checker() { return FChecker; }
    const QList<QAction*>& Actions() const { return FActionList; }
    QAction* Action(const QString& name) const { return FActions.value(name); }
    void SetPrompts(TSpellPrompts* prompts) { FPrompts = prompts; }
    std::vector<KeyLayout::TActionKey> DefaultKeys() const;
    void UpdateActions();

    // At start: finds the dictionaries in `programDictFolders` and the
    // system's folders and keeps the selected ones; `onLoad` sees each.
    bool LoadDictionaries(const QStringList& programDictFolders,
                          const std::function<void(int langId)>& onLoad = {});

    // Context menu of a document: suggestions for the misspelled word at the
    // caret, adding it, finding the next misspelling, the language. Nothing
    // for documents other than HTML and text.
    void FillContextMenu(QMenu* menu, TMDIForm* doc);
    // "&None" and one radio item per dictionary; choosing one sets the default.
    void FillDefaultLanguageMenu(QMenu* menu);
    // "Dictionaries ..": the selection; OK asks for the restart.
    void ChooseDictionaries();

    // The commands.
    void FindNextMisspelling();
    void AddWordToDictionary();
    // Sets a document's language and opens its dictionary.
    void SetDocumentLanguage(TMDIForm* doc, int langId);
    // Replaces the word at the caret (a chosen suggestion).
    void ReplaceWord(TMDIForm* doc, const QString& replacement);

    // Marks the misspellings on screen in a document now (normally this
    // follows every change and scroll once the events are processed).
    void MarkNow(TMDIForm* doc);
    TSpellMarker* Marker(TMDIForm* doc) const;
    // The word F5 adds ("" when none is remembered).
    QString DictWord(TMDIForm* doc) const { return FDictWords.value(doc); }

signals:
    // A document's language changed (the status bar shows it).
    void LanguageChanged();

private:
    void Attach(TMDIForm* doc);
    void Detach(TMDIForm* doc);
    void Activated(TMDIForm* doc);
    void Schedule(TMDIForm* doc);
    void MarkAll();

    TDocumentManager& FDocuments;
    THost FHost;
    QWidget* FMainWindow;
    TSpellPrompts* FPrompts;
    TSynEditSpellCheck FChecker;
    QHash<QString, QAction*> FActions;
    QList<QAction*> FActionList;
    QHash<TMDIForm*, std::shared_ptr<TSpellMarker>> FMarkers;
    QHash<TMDIForm*, QString> FDictWords;
    QList<QPointer<TMDIForm>> FPending;
};
