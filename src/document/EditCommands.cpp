/*
 * Builds the find, replace, bookmark, case-change and "Go to line" actions from one table, wires
 * each to the active document of the document manager, and places them in the edit menu, the
 * bookmarks menu, the editor's context menu and the toolbar. A triggered action does nothing when
 * no document is active; otherwise it runs its handler and emits CommandExecuted. Find and replace
 * steps go through Prepare, which refuses an empty search text and writes the search direction
 * into the shared dialog's options before the dialog's request is handed to the document.
 * UpdateActions has to run whenever the active document or the find text changes, since it is what
 * enables and disables the actions.
 */
#include "document/EditCommands.h"

#include "common/MsgDialogs.h"
#include "document/DocumentManager.h"
#include "document/EditorBuffer.h"
#include "document/FindReplDlg.h"
#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "foundation/Gettext.h"
#include "keyboard/EditorCommands.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QMenu>
#include <QToolBar>

namespace {

using namespace KeyCodes;

// One row of the action table: the object name the actions are looked up by, the command number
// stored in data(), the translatable caption and hint, and the default key with its shift state
// that DefaultKeys hands out.
struct TEditActionDef {
    const char* Name;
    uint16_t Tag;
    const char* Caption;
    const char* Hint;
    uint16_t Key;
    uint16_t Shift;
};

constexpr uint16_t VkF3 = 0x72, VkF4 = 0x73;
// DefaultKeys recognises the "Go to line .." row by this tag alone, so no other row may use it.
constexpr uint16_t GotoLineTag = 2040;

// The row order is the order of Actions() and of the keys DefaultKeys returns; names must be
// unique because FActions is keyed by them and a second row of the same name would replace the
// first.
const TEditActionDef EditActions[] = {
    {"ActionFind", 2015, N_("&Find .."), N_("Search for text"), 'F', ssCtrl},
    {"ActionReplace", 2016, N_("Re&place .."), N_("Replace text"), 'R', ssCtrl},
    {"ActionMatch", 2017, N_("&Search bracket"), N_("Search for matching bracket"), 'M', ssCtrl},
    {"ActionColumn", 2018, N_("Colu&mn mode"), N_("Select columns"), VkF4, 0},
    {"ActionFindNext", 2019, N_("Find &next"), N_("Search/replace forwards"), VkF3, 0},
    {"ActionUpperCase", 2020, N_("&Uppercase"), N_("Change to uppercase"), 'U', ssCtrl | ssAlt},
    {"ActionLowerCase", 2021, N_("&Lowercase"), N_("Change to lowercase"), 'L', ssCtrl | ssAlt},
    {"ActionFindPrev", 2032, N_("Find &previous"), N_("Search/replace backwards"), VkF3, ssShift},
    {"ActionSetBookmark", 2037, N_("Set &bookmark"), N_("New bookmark at current line"), 'D',
     ssCtrl},
    {"ActionClearBookmarks", 2038, N_("&Delete all"), N_("Delete all bookmarks"), 'D',
     ssCtrl | ssShift},
    {"ActionGotoLine", GotoLineTag, N_("Go to line .."), N_("Go to a line of the document"), 'G',
     ssCtrl},
};

} // namespace

bool TWidgetEditPrompts::AskLineNumber(int lineCount, int& line) {
    bool ok = false;
    const int chosen = QInputDialog::getInt(
        FParent, Tr("Go to line"), FormatSafe(Tr("Line number (1 - %d):"), {lineCount}),
        std::clamp(line, 1, std::max(1, lineCount)), 1, std::max(1, lineCount), 1, &ok);
    if (ok) line = chosen;
    return ok;
}

// The dialog's own find and replace buttons run the steps in dialog mode, and a change of its find
// text re-runs UpdateActions so "Find next" and "Find previous" follow it. CreateActions must come
// before the bookmarks menu, which fetches the bookmark actions by name, and UpdateActions last,
// once FBookmarksMenu exists.
TEditCommands::TEditCommands(TDocumentManager& documents, QWidget* mainWindow,
                             TEditPrompts* prompts)
    : QObject(mainWindow), FDocuments(documents), FMainWindow(mainWindow), FPrompts(prompts),
      FDialog(new TFindReplDialog(mainWindow)) {
    FDialog->OnFind = [this] { FindStep(fmDialog); };
    FDialog->OnReplace = [this] { ReplaceStep(fmDialog); };
    connect(FDialog, &TFindReplDialog::FindTextChanged, this, [this] { UpdateActions(); });
    CreateActions();
    FBookmarksMenu = new QMenu(Tr("&Bookmarks"), mainWindow);
    FBookmarksMenu->setObjectName(QStringLiteral("itmBookmarks"));
    FBookmarksMenu->addAction(FActions.value("ActionSetBookmark"));
    FBookmarksMenu->addAction(FActions.value("ActionClearBookmarks"));
    FBookmarksMenu->addSeparator();
    FBookmarksMenu->addMenu(CreateSlotMenu(Tr("&Goto"), true, FBookmarksMenu));
    FBookmarksMenu->addMenu(CreateSlotMenu(Tr("&Set"), false, FBookmarksMenu));
    UpdateActions();
}

TEditCommands::~TEditCommands() = default;

// The tag goes into data() unchanged; the window shortcut context makes a key work anywhere in the
// window that holds the action.
QAction* NewCommandAction(QObject* parent, const char* name, const char* caption, const char* hint,
                          int tag) {
    auto* a = new QAction(Tr(caption), parent);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(Tr(hint));
    a->setStatusTip(Tr(hint));
    a->setData(tag);
    a->setProperty("category", QStringLiteral("Actions"));
    a->setShortcutContext(Qt::WindowShortcut);
    return a;
}

// `on` connects an action to a wrapper that fetches the active document at the moment of
// triggering, so handlers never receive null, and CommandExecuted follows only a trigger that
// reached a handler.
void TEditCommands::CreateActions() {
    for (const TEditActionDef& d : EditActions) {
        QAction* a = NewCommandAction(this, d.Name, d.Caption, d.Hint, d.Tag);
        FActions.insert(QLatin1String(d.Name), a);
        FActionList << a;
    }
    auto on = [this](const char* name, auto handler) {
        connect(FActions.value(QLatin1String(name)), &QAction::triggered, this, [this, handler] {
            if (TMDIForm* doc = FDocuments.Active()) {
                handler(doc);
                emit CommandExecuted();
            }
        });
    };
    on("ActionFind", [this](TMDIForm*) { OpenDialog(false); });
    on("ActionReplace", [this](TMDIForm*) { OpenDialog(true); });
    // "Find next" and "Find previous" repeat what the dialog last did: in replace mode they
    // replace, otherwise they find, with the direction set by the mode in Prepare.
    on("ActionFindNext", [this](TMDIForm*) {
        if (FDialog->ReplaceMode())
            ReplaceStep(fmNext);
        else
            FindStep(fmNext);
    });
    on("ActionFindPrev", [this](TMDIForm*) {
        if (FDialog->ReplaceMode())
            ReplaceStep(fmPrevious);
        else
            FindStep(fmPrevious);
    });
    on("ActionMatch", [](TMDIForm* doc) { doc->ActionMatchExecute(); });
    on("ActionColumn", [](TMDIForm* doc) { doc->ActionColumnExecute(); });
    on("ActionUpperCase", [](TMDIForm* doc) { doc->ActionUpperCaseExecute(); });
    on("ActionLowerCase", [](TMDIForm* doc) { doc->ActionLowerCaseExecute(); });
    on("ActionSetBookmark", [](TMDIForm* doc) { doc->SetBookmark(); });
    on("ActionClearBookmarks", [](TMDIForm* doc) { doc->ClearBookmarks(); });
    on("ActionGotoLine", [this](TMDIForm*) { GotoLine(); });
}

// Ten actions for slots 0 to 9, each with its slot in data(); `jump` chooses between jumping to a
// bookmark and setting one. Each call builds a new menu owned by `parent`, so the bookmarks menu
// and every filled context menu get their own copies.
QMenu* TEditCommands::CreateSlotMenu(const QString& title, bool jump, QWidget* parent) {
    auto* menu = new QMenu(title, parent);
    menu->setObjectName(jump ? QStringLiteral("itmGotoBookmark")
                             : QStringLiteral("itmSetBookmark"));
    for (int slot = 0; slot < 10; ++slot) {
        QAction* a = menu->addAction(FormatSafe(Tr("Bookmark &%d"), {slot}));
        a->setData(slot);
        connect(a, &QAction::triggered, this, [this, slot, jump] {
            TMDIForm* doc = FDocuments.Active();
            if (!doc) return;
            if (jump)
                doc->JumpToBookmark(slot);
            else
                doc->NewBookmark(slot);
            emit CommandExecuted();
        });
    }
    if (jump) {
        // Only the bookmarks that are set can be jumped to.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            TMDIForm* doc = FDocuments.Active();
            for (QAction* a : menu->actions())
                a->setEnabled(doc && doc->BookmarkSet(a->data().toInt()));
        });
    }
    return menu;
}

// One entry per table row, in table order. Only "Go to line .." is checked: its key and shift
// become 0 when the editor's default keystrokes, any of `others` or another row already use the
// same combination, e.g. if `others` holds Ctrl+G it gets no default key.
std::vector<KeyLayout::TActionKey>
TEditCommands::DefaultKeys(const std::vector<KeyLayout::TActionKey>& others) const {
    std::vector<KeyLayout::TActionKey> keys;
    for (const TEditActionDef& d : EditActions) {
        KeyLayout::TActionKey k{d.Tag, d.Key, d.Shift};
        if (d.Tag == GotoLineTag) {
            // Ctrl+G is not the design's: it is taken only where nothing else has it.
            bool used = KeyLayout::FindKey(DefaultEditorKeyStrokes(), d.Key, d.Shift) != nullptr;
            for (const KeyLayout::TActionKey& o : others)
                used = used || (o.Key == d.Key && o.Shift == d.Shift);
            for (const TEditActionDef& e : EditActions)
                used = used || (e.Tag != d.Tag && e.Key == d.Key && e.Shift == d.Shift);
            if (used) k.Key = k.Shift = 0;
        }
        keys.push_back(k);
    }
    return keys;
}

// The same QAction objects also go to the toolbar, so enabling or disabling one shows everywhere.
void TEditCommands::FillEditMenu(QMenu* edit) {
    edit->addSeparator();
    for (const char* name :
         {"ActionFind", "ActionReplace", "ActionFindNext", "ActionFindPrev", "ActionGotoLine"})
        edit->addAction(FActions.value(QLatin1String(name)));
    edit->addSeparator();
    for (const char* name : {"ActionMatch", "ActionColumn", "ActionUpperCase", "ActionLowerCase"})
        edit->addAction(FActions.value(QLatin1String(name)));
}

void TEditCommands::FillContextMenu(QMenu* menu) {
    menu->addMenu(CreateSlotMenu(Tr("&Goto"), true, menu));
    menu->addAction(FActions.value("ActionSetBookmark"));
}

void TEditCommands::FillToolBar(QToolBar* bar) {
    for (const char* name : {"ActionFind", "ActionReplace", "ActionFindPrev", "ActionFindNext",
                             "ActionMatch", "ActionColumn", "ActionUpperCase", "ActionLowerCase"})
        bar->addAction(FActions.value(QLatin1String(name)));
}

// A blanket pass first enables every action exactly when a document is active; only then are the
// two repeat actions narrowed to also need a find text, so the order of these steps matters.
void TEditCommands::UpdateActions() {
    const bool has = FDocuments.Active() != nullptr;
    for (QAction* a : FActionList)
        a->setEnabled(has);
    const bool text = has && !FDialog->GetFindText().isEmpty();
    FActions.value("ActionFindNext")->setEnabled(text);
    FActions.value("ActionFindPrev")->setEnabled(text);
    if (FBookmarksMenu) FBookmarksMenu->setEnabled(has);
}

// The selection or word goes into the search box before the dialog runs; UpdateActions afterwards
// because the find text may have changed.
void TEditCommands::OpenDialog(bool replace) {
    TMDIForm* doc = FDocuments.Active();
    if (!doc) return;
    // The selection or the word at the caret; a text of several lines does
    // not fit the search box and leaves it as it was.
    const QString word = TextSearch::WordOrSelection(doc->Buffer());
    if (!word.isEmpty() && !word.contains(u'\n')) FDialog->SetFindText(word);
    emit CommandExecuted();
    FDialog->Execute(replace);
    UpdateActions();
}

// With a selection and moveCaret, a forward step puts the caret at the selection's end and a
// backward step at its start (which drops the selection); the Backwards bit is then forced and
// written back into the dialog, so the direction stays for later steps. Dialog mode keeps the
// user's options. Replace passes moveCaret false so the selected match stays in place.
bool TEditCommands::Prepare(TFindMode mode, TMDIForm* doc, bool moveCaret) {
    if (FDialog->GetFindText().isEmpty()) {
        QApplication::beep();
        return false;
    }
    uint8_t options = FDialog->GetOptions();
    TEditorBuffer& b = doc->Buffer();
    if (mode == fmNext) {
        if (moveCaret && b.SelAvail()) b.SetCaretXY(b.BlockEnd());
        options &= ~SearchOption::Backwards;
    } else if (mode == fmPrevious) {
        if (moveCaret && b.SelAvail()) b.SetCaretXY(b.BlockBegin());
        options |= SearchOption::Backwards;
    }
    FDialog->SetOptions(options);
    return true;
}

void TEditCommands::NotFound(const QString& text) {
    QApplication::beep();
    InfoDialog(TMsgPos::CenterMain(), MsgFormat(Tr("\"%s\" not found!"), {text}));
}

// A non-empty Error means the pattern could not be used; true tells the caller to stop before the
// not-found message and before CommandExecuted.
bool TEditCommands::ReportPatternError(const TSearchResult& result) {
    if (result.Error.isEmpty()) return false;
    ErrorDialog(TMsgPos::CenterMain(),
                MsgFormat(Tr("The regular expression\r\n%s\r\ncannot be used: %s"),
                          {FDialog->GetFindText(), result.Error}));
    return true;
}

// CommandExecuted is emitted whether or not the text was found, but not after an empty find text
// or a pattern error.
void TEditCommands::FindStep(TFindMode mode) {
    TMDIForm* doc = FDocuments.Active();
    if (!doc || !Prepare(mode, doc, true)) return;
    const TSearchRequest request = FDialog->Request();
    const TSearchResult result = doc->FindText(request);
    if (ReportPatternError(result)) return;
    if (result.Found == 0) NotFound(request.Find);
    emit CommandExecuted();
}

// ReplaceText is repeated only while the result says it stopped at a declined match; no match, a
// pattern error or any other result ends the loop.
void TEditCommands::ReplaceStep(TFindMode mode) {
    TMDIForm* doc = FDocuments.Active();
    if (!doc || !Prepare(mode, doc, false)) return;
    const TSearchRequest request = FDialog->Request();
    for (;;) {
        const TSearchResult result = doc->ReplaceText(request);
        if (ReportPatternError(result)) return;
        if (result.Found == 0) {
            NotFound(request.Find);
            break;
        }
        // Only a declined single match offers the next one; a replace-all
        // that happened to count two is finished like any other.
        if (!result.StoppedAtSkip) break;
    }
    emit CommandExecuted();
}

void TEditCommands::GotoLine() {
    TMDIForm* doc = FDocuments.Active();
    if (!doc) return;
    const int count = doc->Buffer().LineCount();
    int line = doc->Buffer().CaretXY().Line;
    if (!FPrompts || !FPrompts->AskLineNumber(count, line)) return;
    if (line < 1 || line > count) {
        ErrorDialog(
            TMsgPos::CenterMain(),
            MsgFormat(Tr("There is no line %d: the document has %d lines."), {line, count}));
        return;
    }
    doc->GotoPos(line, 1);
    doc->FocusEditor();
}

// UpdateActions afterwards because the find text decides whether the repeat actions are enabled.
void TEditCommands::LoadFromIni(const TUnicodeIniFile& ini, const QString& findText,
                                const QString& replaceText) {
    FDialog->LoadFromIni(ini);
    FDialog->SetFindText(findText);
    FDialog->SetReplaceText(replaceText);
    UpdateActions();
}

void TEditCommands::SaveToIni(TUnicodeIniFile& ini) const {
    FDialog->SaveToIni(ini);
}
