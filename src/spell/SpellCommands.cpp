/*
 * Keeps one TSpellMarker per HTML or text document: it is created when the document is added and
 * dropped when it is removed. Text, view and status changes queue the document in FPending, and a
 * zero-delay timer runs MarkAll, which calls MarkNow for each queued document that still exists.
 * MarkNow marks only the active document, switching the shared checker's dictionary to that
 * document's language first. FDictWords holds the word "Add word to dictionary" takes; the context
 * menu and "Find next misspelling" set it, and AddWordToDictionary consumes it.
 */
#include "spell/SpellCommands.h"

#include "common/MsgDialogs.h"
#include "document/DocumentManager.h"
#include "document/EditCommands.h"
#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "foundation/Gettext.h"
#include "keyboard/ShKeyCodes.h"
#include "spell/SpellLanguages.h"
#include "spell/SpellMarker.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QTimer>
#include <algorithm>

namespace {

// Name is the key into FActions and the action's object name. Tag goes to NewCommandAction and,
// paired with Key, to DefaultKeys.
struct TSpellActionDef {
    const char* Name;
    uint16_t Tag;
    const char* Caption;
    const char* Hint;
    uint16_t Key;
};

// VK_F1 + 5 gives F6 and VK_F1 + 4 gives F5, the default keys of the two commands.
const TSpellActionDef SpellActions[] = {
    {"ActionMisspell", 2030, N_("Find next &misspelling"), N_("Find next misspelling"),
     KeyCodes::VK_F1 + 5},
    {"ActionAddDict", 2031, N_("&Add word to dictionary"), N_("Add word to dictionary"),
     KeyCodes::VK_F1 + 4},
};

// A null document and any type other than HTML or text give false, so neither gets a marker nor
// enables the actions.
bool Checkable(const TMDIForm* doc) {
    return doc && (doc->FileType() == ftHtml || doc->FileType() == ftText);
}

} // namespace

// The caller's choices change only when the dialog is accepted; on cancel they stay as passed in.
bool TWidgetSpellPrompts::AskDictionaries(const QString& caption,
                                          std::vector<TDictChoice>& choices) {
    TSpellDictionariesDlg dlg(caption, choices, FParent);
    if (dlg.exec() != QDialog::Accepted) return false;
    choices = dlg.Choices();
    return true;
}

// DocumentAdded covers only later documents, so the ones already open are attached here.
// UpdateActions then sets the first enabled state.
TSpellCommands::TSpellCommands(TDocumentManager& documents, THost host, QWidget* mainWindow,
                               TSpellPrompts* prompts)
    : QObject(mainWindow), FDocuments(documents), FHost(std::move(host)), FMainWindow(mainWindow),
      FPrompts(prompts) {
    for (const TSpellActionDef& d : SpellActions) {
        QAction* a = NewCommandAction(this, d.Name, d.Caption, d.Hint, d.Tag);
        FActions.insert(QLatin1String(d.Name), a);
        FActionList << a;
    }
    connect(FActions.value("ActionMisspell"), &QAction::triggered, this,
            &TSpellCommands::FindNextMisspelling);
    connect(FActions.value("ActionAddDict"), &QAction::triggered, this,
            &TSpellCommands::AddWordToDictionary);
    connect(&FDocuments, &TDocumentManager::DocumentAdded, this,
            [this](TMDIForm* doc, int) { Attach(doc); });
    connect(&FDocuments, &TDocumentManager::DocumentRemoved, this,
            [this](TMDIForm* doc, int) { Detach(doc); });
    connect(&FDocuments, &TDocumentManager::ActiveChanged, this, &TSpellCommands::Activated);
    for (TMDIForm* doc : FDocuments.DocumentsInTabOrder())
        Attach(doc);
    UpdateActions();
}

TSpellCommands::~TSpellCommands() = default;

std::vector<KeyLayout::TActionKey> TSpellCommands::DefaultKeys() const {
    std::vector<KeyLayout::TActionKey> keys;
    for (const TSpellActionDef& d : SpellActions)
        keys.push_back({d.Tag, d.Key, 0});
    return keys;
}

void TSpellCommands::UpdateActions() {
    const bool on = Checkable(FDocuments.Active());
    for (QAction* a : FActionList)
        a->setEnabled(on);
}

bool TSpellCommands::LoadDictionaries(const QStringList& programDictFolders,
                                      const std::function<void(int langId)>& onLoad) {
    // The callback is set only for this one load and is cleared afterwards, so later dictionary
    // changes do not call it.
    FChecker.OnDictLoad = onLoad;
    const bool any = FChecker.LoadDictionaries(
        TSynEditSpellCheck::DictionaryFolders(programDictFolders), FHost.Selection());
    FChecker.OnDictLoad = nullptr;
    // After the load, the active document's dictionary is selected again and its words are marked.
    if (TMDIForm* doc = FDocuments.Active()) Activated(doc);
    return any;
}

void TSpellCommands::Attach(TMDIForm* doc) {
    // A document already in FMarkers is skipped, so its editor signals are never connected twice.
    if (!Checkable(doc) || FMarkers.contains(doc)) return;
    FMarkers.insert(
        doc, std::make_shared<TSpellMarker>(doc->Buffer(), FChecker, doc->FileType() == ftHtml));
    // The marker learns of the change at once, but the checking waits for the scheduled pass.
    connect(doc->TextBuffer(), &TSourceEditor::TextChanged, this, [this, doc] {
        if (TSpellMarker* marker = Marker(doc)) marker->TextChanged();
        Schedule(doc);
    });
    // Scrolling moves the scroll bar or the caret (which scrolls the view),
    // painted or not.
    connect(doc->TextBuffer(), &TSourceEditor::ViewChanged, this, [this, doc] { Schedule(doc); });
    connect(doc->TextBuffer(), &TSourceEditor::StatusChanged, this, [this, doc] { Schedule(doc); });
    Schedule(doc);
}

// Clears every trace of the document, so a pending pass or a later F5 cannot reach it.
void TSpellCommands::Detach(TMDIForm* doc) {
    FMarkers.remove(doc);
    FDictWords.remove(doc);
    FPending.removeAll(doc);
}

TSpellMarker* TSpellCommands::Marker(TMDIForm* doc) const {
    return FMarkers.value(doc).get();
}

void TSpellCommands::Activated(TMDIForm* doc) {
    UpdateActions();
    // The dictionary follows when the marks are made: once the events are
    // done, so a project opening many documents switches only once.
    if (Checkable(doc)) Schedule(doc);
}

// The timer starts only when the queue goes from empty to one entry; later documents join that
// pass. For example, a paste that fires TextChanged and ViewChanged adds the document once, and
// the second call returns here.
void TSpellCommands::Schedule(TMDIForm* doc) {
    // Several changes of one event (a paste, a command) are checked once,
    // when the event is done.
    if (FPending.contains(doc)) return;
    FPending << doc;
    if (FPending.size() == 1) QTimer::singleShot(0, this, &TSpellCommands::MarkAll);
}

void TSpellCommands::MarkAll() {
    // The queue is emptied before marking. A Schedule made during MarkNow then starts a fresh
    // timer and is not lost. Closed documents come back as null QPointers and are skipped.
    const QList<QPointer<TMDIForm>> pending = std::exchange(FPending, {});
    for (const QPointer<TMDIForm>& doc : pending)
        if (doc) MarkNow(doc);
}

void TSpellCommands::MarkNow(TMDIForm* doc) {
    TSpellMarker* marker = Marker(doc);
    if (!marker) return;
    // Only the active document's language is open; the others keep their
    // marks until they are shown again.
    if (doc != FDocuments.Active()) return;
    // A language id of 0 means no checking. For example, a document with language 0 while the
    // checker is enabled selects dictionary 0. While a project is loading, the method returns
    // without marking; the later activation schedules the document again.
    if (FChecker.LangId() != doc->TextLangId() || FChecker.Enabled() != (doc->TextLangId() != 0)) {
        if (FHost.LoadingProject && FHost.LoadingProject()) return;
        FChecker.SelectDictionary(doc->TextLangId());
    }
    marker->MarkVisible();
}

// MarkNow runs first, so IsChecked and CheckWord see the current text and dictionary. The
// remembered word is cleared on every menu, so F5 never takes the word of an earlier menu.
void TSpellCommands::FillContextMenu(QMenu* menu, TMDIForm* doc) {
    TSpellMarker* marker = Marker(doc);
    if (!marker) return;
    MarkNow(doc);
    const TBufferCoord caret = doc->Buffer().CaretXY();
    const QString word = marker->WordAt(caret);
    const bool misspelled =
        !word.trimmed().isEmpty() && marker->IsChecked(caret) && !FChecker.CheckWord(word);
    FDictWords.remove(doc);
    if (misspelled) {
        FDictWords.insert(doc, word);
        QStringList suggestions = FChecker.GetSuggestions(word);
        // The word itself is removed from the suggestions. Ampersands are doubled so that a
        // suggestion like "R&D" shows as text, not as a shortcut.
        suggestions.removeAll(word);
        if (!suggestions.isEmpty()) {
            QMenu* sub = menu->addMenu(Tr("&Suggested corrections"));
            sub->setObjectName(QStringLiteral("pmiSuggestions"));
            for (const QString& s : suggestions) {
                QString caption = s;
                caption.replace(u'&', QStringLiteral("&&"));
                QAction* a = sub->addAction(caption);
                // doc and s are captured by value, and ReplaceWord reads the word at the caret
                // again when the item is chosen.
                connect(a, &QAction::triggered, this, [this, doc, s] { ReplaceWord(doc, s); });
            }
        }
        QString caption = Tr("&Add \"%s\" to dictionary");
        // "%s" is replaced by hand, with the word's ampersands doubled for the same reason as the
        // suggestions.
        caption.replace(QStringLiteral("%s"), QString(word).replace(u'&', QStringLiteral("&&")));
        QAction* add = menu->addAction(caption);
        add->setObjectName(QStringLiteral("pmiAddToDictionary"));
        connect(add, &QAction::triggered, this, &TSpellCommands::AddWordToDictionary);
    }
    menu->addAction(FActions.value("ActionMisspell"));
    QMenu* language = menu->addMenu(Tr("Select &language"));
    language->setObjectName(QStringLiteral("pmiSelectLanguage"));
    auto* group = new QActionGroup(language);
    // The items share one QActionGroup, so they behave as radio items. An item is checked when the
    // document's language equals its id; "None" is 0.
    auto addLanguage = [&](const QString& name, int id) {
        QAction* a = language->addAction(name);
        a->setCheckable(true);
        a->setChecked(doc->TextLangId() == id);
        a->setData(id);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, doc, id] { SetDocumentLanguage(doc, id); });
    };
    addLanguage(Tr("None"), 0);
    for (const auto& [name, id] : FChecker.GetDictLanguages())
        addLanguage(name, id);
    menu->addSeparator();
}

void TSpellCommands::FillDefaultLanguageMenu(QMenu* menu) {
    // Clearing first keeps repeated fills from adding the items twice.
    menu->clear();
    auto* group = new QActionGroup(menu);
    auto add = [&](const QString& name, int id) {
        QAction* a = menu->addAction(name);
        a->setCheckable(true);
        a->setData(id);
        a->setChecked(FHost.DefaultLanguage() == id);
        group->addAction(a);
        // The chosen id is written through the reference the host returns.
        connect(a, &QAction::triggered, this, [this, id] { FHost.DefaultLanguage() = id; });
    };
    add(Tr("&None"), 0);
    for (const auto& [name, id] : FChecker.GetDictLanguages())
        add(name, id);
    // A stored default without a loaded dictionary leaves "&None" checked.
    if (!group->checkedAction()) menu->actions().first()->setChecked(true);
}

void TSpellCommands::ChooseDictionaries() {
    if (!FPrompts) return;
    const std::vector<int>& selection = FHost.Selection();
    std::vector<TDictChoice> choices;
    for (const TDictionaryInfo& d : FChecker.Found()) {
        // An empty stored selection means all dictionaries, so every found dictionary starts
        // checked.
        const bool checked = selection.empty() ||
                             std::find(selection.begin(), selection.end(), d.Id) != selection.end();
        choices.push_back({SpellLanguages::DisplayName(d.Id), d.Id, checked});
    }
    if (!FPrompts->AskDictionaries(FHost.MainCaption(), choices)) return;
    std::vector<int> chosen;
    for (const TDictChoice& c : choices)
        if (c.Checked && std::find(chosen.begin(), chosen.end(), c.Id) == chosen.end())
            chosen.push_back(c.Id);
    // The selection is stored before the restart question, so it is kept whatever the answer is.
    FHost.Selection() = chosen;
    if (FHost.AskRestart)
        FHost.AskRestart(
            Tr("To change the selection of dictionaries, the program must be restarted!"));
}

void TSpellCommands::FindNextMisspelling() {
    TMDIForm* doc = FDocuments.Active();
    TSpellMarker* marker = Marker(doc);
    if (!marker) return;
    MarkNow(doc);
    TBufferCoord start;
    int length = 0;
    if (!marker->FindNext(doc->Buffer().CaretXY(), start, length)) {
        QApplication::beep();
        InfoDialog(Tr("No more misspellings found!"));
        return;
    }
    // The selection covers the misspelled span on one line. For example, start.Char 10 with length
    // 4 selects from 10 to 14.
    doc->Buffer().SetSelection(start, {start.Char + length, start.Line});
    // The word found is the one "Add word to dictionary" takes.
    FDictWords.insert(doc, doc->Buffer().SelText());
}

void TSpellCommands::AddWordToDictionary() {
    TMDIForm* doc = FDocuments.Active();
    if (!Marker(doc) || doc->Buffer().LineCount() == 0) return;
    // take() removes the word, so a second F5 does nothing until a new word is remembered.
    const QString word = FDictWords.take(doc);
    if (word.isEmpty()) return;
    FChecker.AddDictWord(word);
    MarkNow(doc);
}

void TSpellCommands::SetDocumentLanguage(TMDIForm* doc, int langId) {
    if (!Checkable(doc)) return;
    doc->SetTextLangId(static_cast<uint16_t>(langId));
    // Only the active document switches the checker; any other document gets its dictionary when
    // MarkNow runs after it becomes active.
    if (doc == FDocuments.Active()) FChecker.SelectDictionary(langId);
    MarkNow(doc);
    emit LanguageChanged();
}

void TSpellCommands::ReplaceWord(TMDIForm* doc, const QString& replacement) {
    TSpellMarker* marker = Marker(doc);
    if (!marker) return;
    TBufferCoord start;
    // The word is found again from the current caret, and its start and length define the
    // selection that the replacement overwrites.
    const QString word = marker->WordAt(doc->Buffer().CaretXY(), &start);
    if (word.isEmpty()) return;
    doc->Buffer().SetSelection(start, {start.Char + static_cast<int>(word.size()), start.Line});
    doc->Buffer().SetSelText(replacement);
}
