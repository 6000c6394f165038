// The frame of the main window: actions, menus, tool bars, areas, status bar
// and the window-level events.
#include "shell/Quillfrm.h"

#include "authoring/AuthoringActions.h"
#include "common/MsgDialogs.h"
#include "common/WidgetPrompt.h"
#include "document/EditCommands.h"
#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "document/TextFile.h"
#include "foundation/Format.h"
#include "foundation/Gettext.h"
#include "keyboard/ActionKeys.h"
#include "keyboard/KeyLayout.h"
#include "print/PrintCommands.h"
#include "projects/ProjectInfo.h"
#include "shell/ActionIcons.h"
#include "shell/FileBrowser.h"
#include "shell/FileTabs.h"
#include "shell/InpNumber.h"
#include "spell/SpellCommands.h"
#include "spell/SpellLanguages.h"
#include "tools/MacroPanel.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace {

using namespace KeyCodes;

// One row of ActionTable. Caption, Hint and Category are untranslated strings that CreateActions
// passes through Tr when it builds the action. Tag is the command number the key layout uses. Only
// rows with a Tag above 1001 take their keys from the layout; every other row, including those
// with Tag 0, keeps the Key and Shift written here. A Key of 0 means the row has no key of its
// own.
struct TActionDef {
    const char* Name;
    // Stored as the action's data(). Rows with 0 share the value and are never looked up by tag.
    int Tag;
    const char* Caption;
    const char* Hint;
    const char* Category;
    // A virtual key code from KeyCodes and its ssCtrl/ssShift/ssAlt flags, turned into a Qt key
    // sequence through QtCombination.
    uint16_t Key = 0;
    uint16_t Shift = 0;
};

// The main window's actions and the document actions it runs on the active document.
const TActionDef ActionTable[] = {
    {"ActionNewHtml", 1001, N_("&Html document"), N_("New Html document"), N_("File")},
    {"ActionNewCss", 1002, N_("&Central style sheets"), N_("New CSS file"), N_("File")},
    {"ActionNewJs", 1003, N_("&Javascript"), N_("New Javascript file"), N_("File")},
    {"ActionNewText", 1004, N_("&Text document"), N_("New text document"), N_("File")},
    {"ActionOpen", 1005, N_("&Open .."), N_("Open document"), N_("File")},
    {"ActionClose", 1006, N_("&Close"), N_("Close document"), N_("File")},
    {"ActionTemplate", 1007, N_("Save as &template"), N_("Use current document as template"),
     N_("File")},
    {"ActionSave", 1008, N_("&Save"), N_("Save document"), N_("File"), 0x71 /* F2 */, 0},
    {"ActionSaveAs", 1009, N_("Save &as .."), N_("Save document as new file"), N_("File")},
    {"ActionSaveAll", 1010, N_("Save &all"), N_("Save all changed documents"), N_("File")},
    {"ActionExit", 1011, N_("&Quit"), N_("Quit program"), N_("File")},
    {"ActionNewPhp", 1012, N_("P&hp file"), N_("New PHP file"), N_("File")},
    {"ActionNewPerl", 1013, N_("&Perl script"), N_("New Perl script"), N_("File")},
    {"ActionNewVbs", 1014, N_("&Visual Basic script"), N_("New Visual Basic script"), N_("File")},
    {"ActionSaveHtml", 1015, N_("Save as &HTML"), N_("Save HTT template as HTML"), N_("File")},
    {"ActionRootDir", 0, N_("&Root directory .."), N_("Root directory for projects"), N_("File")},
    {"ActionCloseall", 0, N_("&Close all"), N_("Close all documents"), N_("File")},
    {"ActionSelectDoc", 0, N_("Select &Document"), N_("Select document"), N_("File")},
    {"ActionAutosave", 0, N_("&Autosave .."), N_("Save text automatically"), N_("File")},
    {"ActionAbout", 0, N_("About &program"), N_("About program"), N_("File")},
    {"ActionViewSettings", 0, N_("&View .."), N_("Editor settings of the document type"),
     N_("File")},
    {"ActionShowHelp", 2001, N_("&Help"), N_("Show the program's help"), N_("Actions"),
     0x70 /* F1 */, 0},
    {"ActionPreview", 2002, N_("Pre&view"), N_("Show document in the preview"), N_("Actions"),
     0x7B /* F12 */, 0},
    {"ActionTransfer", 2003, N_("&Transfer files .."), N_("Transfer files"), N_("Actions"),
     0x78 /* F9 */, 0},
    {"ActionShowRef", 2004, N_("Html &reference"), N_("Show HTML reference"), N_("Actions"),
     0x7A /* F11 */, 0},
    {"ActionExtPreview", 2005, N_("&ext. preview"), N_("Show document in the external browser"),
     N_("Actions"), 0x79 /* F10 */, 0},
    {"ActionClearServer", 3006, N_("&Delete remote directory"),
     N_("Delete all project files on the server"), N_("Project")},
    {"ActionShowLog", 0, N_("&Show log file"), N_("Show log file"), N_("File")},
    // The pages of the left panel and the tool pages, from the keyboard.
    {"ActionNextPanelPage", 0, N_("Next panel page"), N_("Next page of the left panel"),
     N_("Global"), VK_NEXT, ssCtrl | ssShift},
    {"ActionPreviousPanelPage", 0, N_("Previous panel page"), N_("Previous page of the left panel"),
     N_("Global"), VK_PRIOR, ssCtrl | ssShift},
    {"ActionNextToolPage", 0, N_("Next tool page"), N_("Next tool page"), N_("Global"), VK_NEXT,
     ssAlt},
    {"ActionPreviousToolPage", 0, N_("Previous tool page"), N_("Previous tool page"), N_("Global"),
     VK_PRIOR, ssAlt},
    {"ActionShowMacros", 0, N_("&Text macros"), N_("Show text macros"), N_("Macros"),
     0x79 /* F10 */, ssCtrl},
    // document window actions
    {"ActionUndo", 2014, N_("&Undo"), N_("Undo"), N_("Actions"), VK_BACK, ssAlt},
    {"ActionRedo", 2022, N_("&Redo"), N_("Redo"), N_("Actions"), VK_BACK, ssShift | ssAlt},
    {"ActionCut", 0, N_("&Cut"), N_("Cut"), N_("Actions")},
    {"ActionCopy", 0, N_("C&opy"), N_("Copy"), N_("Actions")},
    {"ActionPaste", 0, N_("&Insert"), N_("Insert from clipboard"), N_("Actions")},
    {"ActionToUtf8", 2033, N_("UTF-&8"), N_("Change encoding to UTF-8"), N_("Actions")},
    {"ActionToUtf16LE", 2034, N_("UTF-16 (&LE)"), N_("Change encoding to UTF-16 (LE)"),
     N_("Actions")},
    {"ActionToUtf16BE", 2035, N_("UTF-16 (&BE)"), N_("Change encoding to UTF-16 (BE)"),
     N_("Actions")},
    {"ActionToAnsi", 2036, N_("&ANSI Latin 1"), N_("Change encoding to ANSI Latin 1"),
     N_("Actions")},
    {"ActionPreviousWin", 4419, N_("&Previous"), N_("Previous document"), N_("Global"),
     0x76 /* F7 */, 0},
    {"ActionNextWin", 4420, N_("&Next"), N_("Next document"), N_("Global"), 0x77 /* F8 */, 0},
};

// Actions that only make sense with an active document. UpdateActions enables them only while one
// exists. FormActionKeys lists their keys after the print keys and before the spell keys, so a key
// they share with a print command goes to them, while a key shared with a spell command goes to
// the spell command.
const char* const DocumentActions[] = {"ActionUndo",        "ActionRedo",      "ActionCut",
                                       "ActionCopy",        "ActionPaste",     "ActionToUtf8",
                                       "ActionToUtf16LE",   "ActionToUtf16BE", "ActionToAnsi",
                                       "ActionPreviousWin", "ActionNextWin"};

} // namespace

// Creates one QAction per ActionTable row and stores it in FActions under the row's name. It then
// sets icons, connects the handlers, groups the encoding actions, and builds and applies the
// default key layout. The handlers and groups look actions up by name, so the first loop must run
// before them. FormActionKeys also asks FPrint, FSpell, FEdit, FAuthoring and FMacroPanel for
// keys, so those must already exist when this runs.
void THauptForm::CreateActions() {
    for (const TActionDef& d : ActionTable) {
        // The caption is translated here, at runtime, because the table only marks it with N_.
        auto* a = new QAction(Tr(d.Caption), this);
        a->setObjectName(QLatin1String(d.Name));
        a->setToolTip(Tr(d.Hint));
        a->setStatusTip(Tr(d.Hint));
        // The tag travels in data(), where FormActionKeys reads it back for command actions with
        // data().toInt().
        a->setData(d.Tag);
        a->setProperty("category", QString::fromLatin1(d.Category));
        // With WindowShortcut the key fires whenever any widget of this window has focus,
        // including the editor inside a document page.
        a->setShortcutContext(Qt::WindowShortcut);
        // Adding the action to the window lets its shortcuts work even for actions that appear in
        // no menu or tool bar, such as the panel-page walks.
        addAction(a);
        FActions.insert(QLatin1String(d.Name), a);
    }
    // Each new-document action shows the icon of the file type it creates. The inner lambda maps
    // the action name to that type, and any name it doesn't list (here ActionNewText) falls back
    // to ftText.
    for (const char* name : {"ActionNewHtml", "ActionNewCss", "ActionNewJs", "ActionNewText",
                             "ActionNewPhp", "ActionNewPerl", "ActionNewVbs"})
        FActions.value(QLatin1String(name))->setIcon(TFileTabs::TypeIcon([name] {
            const QString n = QLatin1String(name);
            if (n == "ActionNewHtml") return ftHtml;
            if (n == "ActionNewCss") return ftCss;
            if (n == "ActionNewJs") return ftJs;
            if (n == "ActionNewPhp") return ftPhp;
            if (n == "ActionNewPerl") return ftPerl;
            if (n == "ActionNewVbs") return ftVbs;
            return ftText;
        }()));

    // Helper that connects a table action, looked up by name, to a handler. The name must be one
    // inserted by the loop above.
    auto on = [this](const char* name, auto handler) {
        connect(FActions.value(QLatin1String(name)), &QAction::triggered, this, handler);
    };
    on("ActionNewHtml", [this] { NewDocument(ftHtml); });
    on("ActionNewCss", [this] { NewDocument(ftCss); });
    on("ActionNewJs", [this] { NewDocument(ftJs); });
    on("ActionNewText", [this] { NewDocument(ftText); });
    on("ActionNewPhp", [this] { NewDocument(ftPhp); });
    on("ActionNewPerl", [this] { NewDocument(ftPerl); });
    on("ActionNewVbs", [this] { NewDocument(ftVbs); });
    on("ActionClose", [this] { ActionCloseExecute(); });
    on("ActionOpen", [this] { ActionOpenExecute(); });
    on("ActionTemplate", [this] { ActionTemplateExecute(); });
    on("ActionSaveHtml", [this] { ActionSaveHtmlExecute(); });
    on("ActionRootDir", [this] { ActionRootDirExecute(); });
    on("ActionCloseall", [this] { ActionCloseallExecute(); });
    // Save and Save as work on the active document, and do nothing when no document is open.
    on("ActionSave", [this] {
        if (TMDIForm* doc = ActiveMDI()) FDocuments->Save(doc, true);
    });
    on("ActionSaveAs", [this] {
        if (TMDIForm* doc = ActiveMDI()) FDocuments->SaveAs(doc);
    });
    on("ActionSaveAll", [this] { FDocuments->SaveAll(); });
    on("ActionExit", [this] { ActionExitExecute(); });
    on("ActionSelectDoc", [this] { SelectDocumentFromList(); });
    on("ActionAutosave", [this] { ActionAutosaveExecute(); });
    on("ActionAbout", [this] { ActionAboutExecute(); });
    on("ActionViewSettings", [this] { ActionViewSettingsExecute(); });
    on("ActionPreview", [this] { ActionPreviewExecute(); });
    on("ActionExtPreview", [this] { ActionExtPreviewExecute(); });
    on("ActionShowRef", [this] { ActionShowRefExecute(); });
    on("ActionShowHelp", [this] { ActionShowHelpExecute(); });
    // The document commands are forwarded to whichever document is active when the action fires.
    // With no document, nothing happens.
    on("ActionUndo", [this] {
        if (TMDIForm* d = ActiveMDI()) d->ActionUndoExecute();
    });
    on("ActionRedo", [this] {
        if (TMDIForm* d = ActiveMDI()) d->ActionRedoExecute();
    });
    on("ActionCut", [this] {
        if (TMDIForm* d = ActiveMDI()) d->ActionCutExecute();
    });
    on("ActionCopy", [this] {
        if (TMDIForm* d = ActiveMDI()) d->ActionCopyExecute();
    });
    on("ActionPaste", [this] {
        if (TMDIForm* d = ActiveMDI()) d->ActionPasteExecute();
    });
    on("ActionToUtf8", [this] {
        if (TMDIForm* d = ActiveMDI()) d->ChangeEncoding(seUTF8);
    });
    on("ActionToUtf16LE", [this] {
        if (TMDIForm* d = ActiveMDI()) d->ChangeEncoding(seUTF16LE);
    });
    on("ActionToUtf16BE", [this] {
        if (TMDIForm* d = ActiveMDI()) d->ChangeEncoding(seUTF16BE);
    });
    on("ActionToAnsi", [this] {
        if (TMDIForm* d = ActiveMDI()) d->ChangeEncoding(seAnsi);
    });
    // The document walks go through FDocuments, which decides the order.
    on("ActionPreviousWin", [this] { FDocuments->ActivatePrevious(); });
    on("ActionNextWin", [this] { FDocuments->ActivateNext(); });
    // The page walks take +1 or -1, and SwitchPanelPage and SwitchToolPage wrap those steps around
    // the ends.
    on("ActionNextPanelPage", [this] { SwitchPanelPage(1); });
    on("ActionPreviousPanelPage", [this] { SwitchPanelPage(-1); });
    on("ActionNextToolPage", [this] { SwitchToolPage(1); });
    on("ActionPreviousToolPage", [this] { SwitchToolPage(-1); });
    // An exclusive group, so checking one encoding unchecks the other three. UpdateActions checks
    // the one that matches the active document.
    auto* encodings = new QActionGroup(this);
    for (const char* name :
         {"ActionToUtf8", "ActionToUtf16LE", "ActionToUtf16BE", "ActionToAnsi"}) {
        FActions.value(QLatin1String(name))->setCheckable(true);
        encodings->addAction(FActions.value(QLatin1String(name)));
    }
    // Its check mark mirrors whether autosave is on, meaning AutoSaveTime > 0. SetAutoSaveTime and
    // ActionAutosaveExecute keep it in step.
    FActions.value("ActionAutosave")->setCheckable(true);

    // The default layout is built from the ordered key list, then spread to the table actions, the
    // other command owners and every open document.
    ActKeyStrokes = KeyLayout::Default(FormActionKeys());
    ApplyKeyLayout();
}

std::vector<KeyLayout::TActionKey> THauptForm::FormActionKeys() const {
    // The order decides which of two commands keeps a shared key: the later one.
    std::vector<KeyLayout::TActionKey> keys;
    // Linear string comparison against DocumentActions. Both passes below use it to split the
    // table into the two groups.
    auto isDocumentAction = [](const char* name) {
        for (const char* d : DocumentActions)
            if (qstrcmp(d, name) == 0) return true;
        return false;
    };
    // The test Tag > 1001 leaves out rows with Tag 0 and ActionNewHtml (1001); those keep their
    // table keys in ApplyKeyLayout. The F10 row of ActionShowMacros, for example, never enters the
    // layout.
    for (const TActionDef& d : ActionTable)
        if (d.Tag > 1001 && !isDocumentAction(d.Name))
            keys.push_back({static_cast<uint16_t>(d.Tag), d.Key, d.Shift});
    // The print commands come after the form's own commands, so they win any key they share with
    // them.
    for (const KeyLayout::TActionKey& k : FPrint->DefaultKeys())
        keys.push_back(k);
    for (const TActionDef& d : ActionTable)
        if (d.Tag > 1001 && isDocumentAction(d.Name))
            keys.push_back({static_cast<uint16_t>(d.Tag), d.Key, d.Shift});
    for (const KeyLayout::TActionKey& k : FSpell->DefaultKeys())
        keys.push_back(k);
    // The undo and redo keys every editor has, as second strokes.
    keys.push_back({2014, 'Z', ssCtrl});
    // Redo (2022) gets Ctrl+Shift+Z next to its Alt+Shift+Backspace.
    keys.push_back({2022, 'Z', ssCtrl | ssShift});
    for (const KeyLayout::TActionKey& k : TMacroPanel::DefaultKeys())
        keys.push_back(k);
    // The edit commands see every other key, for the one they take only when free.
    const std::vector<KeyLayout::TActionKey> authoringKeys = FAuthoring->DefaultKeys();
    // A copy, so the edit commands judge against the full set without the authoring keys entering
    // the list ahead of their own.
    std::vector<KeyLayout::TActionKey> others = keys;
    others.insert(others.end(), authoringKeys.begin(), authoringKeys.end());
    for (const KeyLayout::TActionKey& k : FEdit->DefaultKeys(others))
        keys.push_back(k);
    keys.insert(keys.end(), authoringKeys.begin(), authoringKeys.end());
    // Command actions that joined the windows later (a document window's
    // own ones included) follow with their own keys.
    auto known = [&keys](uint16_t tag) {
        return std::any_of(keys.begin(), keys.end(),
                           [tag](const KeyLayout::TActionKey& k) { return k.Tag == tag; });
    };
    // Any command action of this window whose tag is still missing is added last, with the key
    // returned by ActionKeys::OwnKey.
    for (QAction* a : ActionKeys::CommandActions(this))
        if (!known(static_cast<uint16_t>(a->data().toInt()))) keys.push_back(ActionKeys::OwnKey(a));
    // The document commands follow in the same way, added only if their tag isn't in the list yet.
    for (const TCommandAction& c : FDocumentCommands)
        if (!known(c.Key.Tag)) keys.push_back(c.Key);
    return keys;
}

// Spreads ActKeyStrokes everywhere. Authoring and the macro panel apply it themselves. The table
// actions get their shortcuts here, other command actions of the window go through
// ActionKeys::Apply, and each document gets the strokes too. setShortcuts replaces the old list,
// so calling this again after a layout change leaves no stale keys.
void THauptForm::ApplyKeyLayout() {
    FAuthoring->ApplyKeyStrokes(ActKeyStrokes);
    FMacroPanel->ApplyKeyStrokes(ActKeyStrokes);
    // Collects the actions handled in this method or by authoring and macros, so the generic pass
    // at the end skips them.
    QSet<QAction*> own;
    for (const TActionDef& d : ActionTable) {
        QAction* a = FActions.value(QLatin1String(d.Name));
        own.insert(a);
        QList<QKeySequence> shortcuts;
        // A command may own several strokes; each stroke with its number and a nonzero key becomes
        // one shortcut. Undo, for example, ends with Alt+Backspace and Ctrl+Z.
        if (d.Tag > 1001) {
            for (const TKeyStroke& s : ActKeyStrokes)
                if (s.Command == d.Tag && s.Key)
                    shortcuts << QKeySequence(QtCombination(s.Key, s.Shift));
        } else if (d.Key) {
            // Rows outside the layout, such as the panel and tool page walks, use the key written
            // in the table.
            shortcuts << QKeySequence(QtCombination(d.Key, d.Shift));
        }
        // "&Save" has a second key of its own, and so have the document walks.
        if (qstrcmp(d.Name, "ActionSave") == 0) shortcuts << QKeySequence(Qt::CTRL | Qt::Key_S);
        // Ctrl+Tab is added to F8 for Next.
        if (qstrcmp(d.Name, "ActionNextWin") == 0)
            shortcuts << QKeySequence(Qt::CTRL | Qt::Key_Tab);
        // Ctrl+Shift+Tab arrives as Key_Backtab with Shift held, so Previous is bound that way,
        // alongside F7.
        if (qstrcmp(d.Name, "ActionPreviousWin") == 0)
            shortcuts << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab);
        a->setShortcuts(shortcuts);
    }
    for (const QList<QAction*>& group : {FAuthoring->Actions(), FMacroPanel->Actions()})
        for (QAction* a : group)
            own.insert(a);
    // Whatever else joined the window (editing, printing and spelling
    // commands among them) takes its keys here.
    QList<QAction*> others;
    // Only command actions not owned by the table, authoring or macros are left here.
    for (QAction* a : ActionKeys::CommandActions(this))
        if (!own.contains(a)) others << a;
    // Command actions that belong to a document are taken out again, because each document applies
    // the strokes itself in the loop below.
    for (TMDIForm* doc : Documents())
        for (QAction* a : ActionKeys::CommandActions(doc))
            others.removeAll(a);
    ActionKeys::Apply(others, ActKeyStrokes);
    for (TMDIForm* doc : Documents())
        doc->SetKeyStrokes(ActKeyStrokes);
}

// Builds the central widget. At the top is a row of three tool bars. Below it, a horizontal
// splitter holds the left tab panel and the document area. The document area stacks a vertical
// splitter (a hidden top panel over the tool pages and the document stack) above the file tabs.
// FAuthoring must exist, because it creates the tool pages.
void THauptForm::CreateAreas() {
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Top row: file tool bar, the document's command row, the tool bar.
    FTopRow = new QWidget(central);
    FTopRow->setObjectName(QStringLiteral("PanelSpace"));
    auto* top = new QHBoxLayout(FTopRow);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    FFilesBar = new QToolBar(FTopRow);
    FFilesBar->setObjectName(QStringLiteral("tbFiles"));
    FDocumentBar = new QToolBar(FTopRow);
    FDocumentBar->setObjectName(QStringLiteral("DocumentCommandRow"));
    FToolsBar = new QToolBar(FTopRow);
    FToolsBar->setObjectName(QStringLiteral("tbTools"));
    // The three bars share 16-pixel icons with no text.
    for (QToolBar* bar : {FFilesBar, FDocumentBar, FToolsBar}) {
        bar->setIconSize(QSize(16, 16));
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    top->addWidget(FFilesBar);
    // The document command row takes all spare width; the files bar gets its width from
    // UpdateFileBarWidth.
    top->addWidget(FDocumentBar, 1);
    top->addWidget(FToolsBar);
    outer->addWidget(FTopRow);

    FMainSplit = new QSplitter(Qt::Horizontal, central);
    FMainSplit->setObjectName(QStringLiteral("Splitter2"));
    FMainSplit->setHandleWidth(2);
    FLeftPanel = new QTabWidget(FMainSplit);
    FLeftPanel->setObjectName(QStringLiteral("pcLeft"));
    // Pages arrive with their features; an empty panel stays hidden.
    FLeftPanel->hide();

    auto* docArea = new QWidget(FMainSplit);
    auto* docLayout = new QVBoxLayout(docArea);
    docLayout->setContentsMargins(0, 0, 0, 0);
    docLayout->setSpacing(0);
    FDocSplit = new QSplitter(Qt::Vertical, docArea);
    FDocSplit->setObjectName(QStringLiteral("pnlSplit"));
    FDocSplit->setHandleWidth(2);
    // The top panel starts hidden and only takes space in the vertical splitter once something
    // shows it.
    FTopPanel = new QStackedWidget(FDocSplit);
    FTopPanel->setObjectName(QStringLiteral("pcTop"));
    FTopPanel->hide();
    auto* editorArea = new QWidget(FDocSplit);
    auto* editorLayout = new QVBoxLayout(editorArea);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->setSpacing(0);
    FToolPages = FAuthoring->CreateToolPages(editorArea);
    // The tool pages start with the stored toolbar setting and write every change back to
    // Settings.Toolbar.
    FToolPages->SetDynamicToolbars(Settings.Toolbar);
    connect(FToolPages, &TToolPages::DynamicToolbarsChanged, this,
            [this](bool on) { Settings.Toolbar = on; });
    editorLayout->addWidget(FToolPages);
    FDocArea = new QStackedWidget(editorArea);
    FDocArea->setObjectName(QStringLiteral("DocumentArea"));
    editorLayout->addWidget(FDocArea, 1);
    // The editor area, index 1 of the vertical splitter, can't be dragged down to nothing.
    FDocSplit->setCollapsible(1, false);
    docLayout->addWidget(FDocSplit, 1);
    FTabs = new TFileTabs(docArea);
    docLayout->addWidget(FTabs);
    FMainSplit->addWidget(FLeftPanel);
    FMainSplit->addWidget(docArea);
    // When the window grows, the extra width goes to the document area and not to the left panel.
    FMainSplit->setStretchFactor(1, 1);
    // The left panel starts at its stored width. The 600 for the document area is only a starting
    // proportion; the stretch factor decides the rest.
    FMainSplit->setSizes({Settings.Form.FormSplit, 600});
    outer->addWidget(FMainSplit, 1);
    setCentralWidget(central);

    // The tab bar asks for a document's file type and modified flag through this callback. An
    // unknown id returns a state with Known false.
    FTabs->SetStateProvider([this](int id) {
        TFileTabs::TTabState s;
        if (TMDIForm* d = DocumentById(id)) {
            s.Known = true;
            s.FileType = d->FileType();
            s.Modified = d->Modified();
        }
        return s;
    });
    connect(FTabs, &QTabBar::currentChanged, this, &THauptForm::OnTabChanged);
    connect(FTabs, &TFileTabs::TabDropped, this, &THauptForm::OnTabDropped);
    // The tab index is mapped to a document id and then to the document, so a tab whose document
    // is gone does nothing.
    connect(FTabs, &TFileTabs::CloseRequested, this, [this](int index) {
        if (TMDIForm* d = DocumentById(FTabs->DocIdAt(index))) {
            CloseDocument(d);
        }
    });
    connect(FTabs, &TFileTabs::HintChanged, this, &THauptForm::ShowTabHint);
    connect(FTabs, &TFileTabs::ContextMenuAt, this, &THauptForm::ShowTabContextMenu);
    // The filter on the whole application sees events of every widget. eventFilter narrows them to
    // the left panel and the widgets of this window.
    qApp->installEventFilter(this);
}

// Builds the menu bar from the actions created so far and from the feature objects. It also
// creates FNewMenu and FOpenMenu, which CreateToolBars attaches to its buttons, so this must run
// first. The recent-files menu is in no menu bar entry and is filled each time it opens.
void THauptForm::CreateMenus() {
    QMenu* file = menuBar()->addMenu(Tr("&File"));
    file->setObjectName(QStringLiteral("itmFile"));
    FNewMenu = file->addMenu(Tr("&New"));
    FNewMenu->setObjectName(QStringLiteral("itmNew"));
    for (const char* name : {"ActionNewHtml", "ActionNewCss", "ActionNewJs", "ActionNewVbs",
                             "ActionNewPerl", "ActionNewPhp", "ActionNewText"})
        FNewMenu->addAction(FActions.value(QLatin1String(name)));
    file->addAction(FActions.value("ActionOpen"));
    file->addAction(FActions.value("ActionClose"));
    file->addSeparator();
    for (const char* name :
         {"ActionSave", "ActionSaveAs", "ActionSaveAll", "ActionSaveHtml", "ActionTemplate"})
        file->addAction(FActions.value(QLatin1String(name)));
    file->addSeparator();
    file->addAction(FPrint->Action("ActionPrint"));
    file->addSeparator();
    file->addAction(FActions.value("ActionRootDir"));
    file->addSeparator();
    file->addAction(FActions.value("ActionExit"));
    FOpenMenu = new QMenu(this);
    FOpenMenu->setObjectName(QStringLiteral("pmRecentFiles"));
    connect(FOpenMenu, &QMenu::aboutToShow, this, &THauptForm::BuildOpenMenu);

    QMenu* edit = menuBar()->addMenu(Tr("&Edit"));
    edit->setObjectName(QStringLiteral("itmEdit"));
    for (const char* name : {"ActionUndo", "ActionRedo"})
        edit->addAction(FActions.value(QLatin1String(name)));
    edit->addSeparator();
    for (const char* name : {"ActionCut", "ActionCopy", "ActionPaste"})
        edit->addAction(FActions.value(QLatin1String(name)));
    edit->addSeparator();
    QMenu* encoding = edit->addMenu(Tr("Change &encoding"));
    for (const char* name : {"ActionToUtf8", "ActionToUtf16LE", "ActionToUtf16BE", "ActionToAnsi"})
        encoding->addAction(FActions.value(QLatin1String(name)));
    FEdit->FillEditMenu(edit);
    edit->addSeparator();
    FAuthoring->FillEditMenu(edit);

    QMenu* insert = menuBar()->addMenu(TrC("menu", "&Insert"));
    insert->setObjectName(QStringLiteral("itmInsert"));
    FAuthoring->FillInsertMenu(insert);
    menuBar()->addMenu(FEdit->BookmarksMenu());

    QMenu* prefs = menuBar()->addMenu(Tr("P&references"));
    prefs->setObjectName(QStringLiteral("itmPreferences"));
    QMenu* editor = prefs->addMenu(Tr("&Editor"));
    editor->setObjectName(QStringLiteral("itmEditor"));
    editor->addAction(FActions.value("ActionViewSettings"));
    QMenu* keyboard = editor->addMenu(Tr("&Keyboard .."));
    keyboard->setObjectName(QStringLiteral("itmKeyboard"));
    // The two layout actions are made here, not in ActionTable. They are registered in FActions by
    // name but get no tag and no key from ApplyKeyLayout.
    for (auto [name, caption, handler] :
         {std::tuple{"ActionEditLayout", N_("&Edit layout ..."),
                     &THauptForm::ActionEditLayoutExecute},
          std::tuple{"ActionDefaultLayout", N_("&Default layout ..."),
                     &THauptForm::ActionDefaultLayoutExecute}}) {
        QAction* a = keyboard->addAction(Tr(caption));
        a->setObjectName(QLatin1String(name));
        FActions.insert(QLatin1String(name), a);
        connect(a, &QAction::triggered, this, handler);
    }
    editor->addAction(FActions.value("ActionAutosave"));
    QMenu* printer = prefs->addMenu(Tr("&Printer"));
    printer->setObjectName(QStringLiteral("itmPrinter"));
    printer->addAction(FPrint->Action("ActionPrintSetup"));
    printer->addAction(FPrint->Action("ActionPrintLayout"));
    QAction* dictionaries = prefs->addAction(Tr("Dictionaries .."));
    dictionaries->setObjectName(QStringLiteral("itmDictionaries"));
    connect(dictionaries, &QAction::triggered, FSpell, &TSpellCommands::ChooseDictionaries);
    QMenu* dictLanguage = prefs->addMenu(Tr("&Default dictionary language"));
    dictLanguage->setObjectName(QStringLiteral("itmDictLanguage"));
    // The language list is rebuilt each time the submenu opens, and filled once now so it already
    // has entries before it is first opened.
    connect(dictLanguage, &QMenu::aboutToShow, FSpell,
            [this, dictLanguage] { FSpell->FillDefaultLanguageMenu(dictLanguage); });
    FSpell->FillDefaultLanguageMenu(dictLanguage);
    QMenu* reference = prefs->addMenu(Tr("HTML &Reference"));
    reference->setObjectName(QStringLiteral("itmHtmlReference"));
    auto* referenceGroup = new QActionGroup(reference);
    // Helper for the preference items. It creates a checkable action, optionally puts it in a
    // group, registers it in FActions under its name so other code can find it and set its check
    // mark, and returns it.
    auto item = [this](QMenu* menu, QActionGroup* group, const char* name, const char* caption,
                       auto handler) {
        QAction* a = menu->addAction(Tr(caption));
        a->setObjectName(QLatin1String(name));
        a->setCheckable(true);
        if (group) group->addAction(a);
        FActions.insert(QLatin1String(name), a);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    item(reference, referenceGroup, "itmChmHelp", N_("as &Windows help file .."),
         [this] { ChooseReferenceFile(hhChm); });
    item(reference, referenceGroup, "itmHtmlHelp", N_("as &HTML files .."),
         [this] { ChooseReferenceFile(hhHtml); });
    item(reference, referenceGroup, "itmWikiHelp", N_("from Wiki .."),
         [this] { itmWikiHelpClick(); });
    // Radio items that the program unchecks (reference switched off).
    referenceGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    QMenu* previewMenu = prefs->addMenu(Tr("Pre&view"));
    previewMenu->setObjectName(QStringLiteral("itmPreview"));
    auto* browserGroup = new QActionGroup(previewMenu);
    item(previewMenu, browserGroup, "itmClassicBrowser", N_("Classic browser"),
         [this] { SetBrowserModeChosen(false); });
    item(previewMenu, browserGroup, "itmEdgeBrowser", N_("Edge browser"),
         [this] { SetBrowserModeChosen(true); });
    // The external browser item opens a dialog rather than choosing a mode, so it is made
    // uncheckable again.
    item(prefs, nullptr, "itmBrowser", N_("External &browser .."), [this] {
        itmBrowserClick();
    })->setCheckable(false);
    // "File &transfer log" is added by the transfer controller once it exists.
    QMenu* language = prefs->addMenu(Tr("Desktop &language"));
    language->setObjectName(QStringLiteral("itmLanguage"));
    BuildLanguageMenu(language);

    // The window menu is rebuilt each time it opens, so its document list follows the tabs. It is
    // built once now as well.
    FWindowMenu = menuBar()->addMenu(Tr("&Window"));
    FWindowMenu->setObjectName(QStringLiteral("itmWindow"));
    connect(FWindowMenu, &QMenu::aboutToShow, this, &THauptForm::UpdateWindowMenu);
    UpdateWindowMenu();

    QMenu* info = menuBar()->addMenu(Tr("&Info"));
    info->setObjectName(QStringLiteral("itmInfo"));
    info->addAction(FActions.value("ActionShowHelp"));
    info->addAction(FActions.value("ActionShowRef"));
    info->addAction(FActions.value("ActionAbout"));
}

// One checkable, exclusive entry per language, with its 1-based position in data(). An entry is
// checked only when LanguageCode is set and matches that entry's code. Each handler captures the
// code by value.
void THauptForm::BuildLanguageMenu(QMenu* menu) {
    auto* group = new QActionGroup(menu);
    const auto& entries = Languages.Entries();
    for (int i = 0; i < entries.size(); ++i) {
        QAction* a = menu->addAction(entries[i].Name);
        a->setCheckable(true);
        a->setData(i + 1);
        a->setProperty("notr", true); // already translated through the language names
        group->addAction(a);
        const QString code = Languages.GetLangCode(i);
        if (!LanguageCode.isEmpty() && code == LanguageCode) a->setChecked(true);
        connect(a, &QAction::triggered, this, [this, code] { LanguageChosen(code); });
    }
}

// Choosing the current language again returns at once without the restart prompt. Otherwise the
// code is taken, stored in the language config unless it came from the command line, and the user
// is asked to restart. If storing fails, an error is shown, but the restart prompt still follows.
void THauptForm::LanguageChosen(const QString& code) {
    if (code == LanguageCode) return;
    LanguageCode = code;
    Languages.SetSelectedLanguageCode(code);
    // A language given on the command line is not stored.
    if (!CommandLine.HasLang) {
        QString error;
        if (!LangUtils::StoreLanguageCode(Paths.LangConfigName, code, &error))
            ErrorDialog(TMsgText::Raw(QString(), error));
    }
    AskRestart(Tr("Changing language requires the program to be restarted!"));
}

// clear() deletes only the entries the menu created itself, the numbered document items. The
// shared actions are owned by the window and survive.
void THauptForm::UpdateWindowMenu() {
    FWindowMenu->clear();
    FWindowMenu->addAction(FActions.value("ActionPreview"));
    FWindowMenu->addAction(FActions.value("ActionExtPreview"));
    FWindowMenu->addAction(FActions.value("ActionShowMacros"));
    FWindowMenu->addAction(FActions.value("ActionShowLog"));
    FWindowMenu->addAction(FActions.value("ActionCloseall"));
    FWindowMenu->addSeparator();
    for (const char* name : {"ActionNextPanelPage", "ActionPreviousPanelPage", "ActionNextToolPage",
                             "ActionPreviousToolPage"})
        FWindowMenu->addAction(FActions.value(QLatin1String(name)));
    FWindowMenu->addSeparator();
    const QList<TMDIForm*> docs = DocumentsInTabOrder();
    TMDIForm* active = ActiveMDI();
    int n = 0;
    for (TMDIForm* d : docs) {
        QString caption = d->GetTextName();
        // Doubling '&' makes a name like "a&b.htm" show as written instead of turning the b into a
        // mnemonic.
        caption.replace(u'&', QStringLiteral("&&"));
        // Entries are numbered from 1 in tab order, and the number is the mnemonic: the third tab
        // becomes "&3 name".
        QAction* a = FWindowMenu->addAction(QStringLiteral("&%1 %2").arg(++n).arg(caption));
        a->setCheckable(true);
        a->setChecked(d == active);
        const int id = d->DocId();
        // Only the document id is captured, so choosing an entry for a document closed in the
        // meantime does nothing.
        connect(a, &QAction::triggered, this, [this, id] {
            if (TMDIForm* doc = DocumentById(id)) BringDocumentToFront(doc);
        });
    }
}

// Icons are assigned by object name over a merged map of the form, edit, print and spell actions.
// It is a local copy, and FActions itself is left unchanged. Then the three bars are filled.
// FNewMenu and FOpenMenu must already exist (see CreateMenus).
void THauptForm::CreateToolBars() {
    QHash<QString, QAction*> actions = FActions;
    for (const QList<QAction*>* list : {&FEdit->Actions(), &FPrint->Actions(), &FSpell->Actions()})
        for (QAction* a : *list)
            actions.insert(a->objectName(), a);
    ActionIcons::Apply(actions);
    // A split button: clicking the face creates an HTML document, and the arrow opens the New menu
    // with all file types.
    auto* newButton = new QToolButton(FFilesBar);
    newButton->setDefaultAction(FActions.value("ActionNewHtml"));
    newButton->setMenu(FNewMenu);
    newButton->setPopupMode(QToolButton::MenuButtonPopup);
    FFilesBar->addWidget(newButton);
    // The Open button's arrow shows the recent-files menu, which is filled when it opens.
    auto* openButton = new QToolButton(FFilesBar);
    openButton->setDefaultAction(FActions.value("ActionOpen"));
    openButton->setMenu(FOpenMenu);
    openButton->setPopupMode(QToolButton::MenuButtonPopup);
    FFilesBar->addWidget(openButton);
    for (const char* name :
         {"ActionClose", "ActionSave", "ActionSaveAs", "ActionSaveAll", "ActionTemplate"})
        FFilesBar->addAction(FActions.value(QLatin1String(name)));
    FFilesBar->addAction(FPrint->Action("ActionPrint"));
    for (const char* name : {"ActionUndo", "ActionRedo"})
        FDocumentBar->addAction(FActions.value(QLatin1String(name)));
    FDocumentBar->addSeparator();
    for (const char* name : {"ActionCut", "ActionCopy", "ActionPaste"})
        FDocumentBar->addAction(FActions.value(QLatin1String(name)));
    FDocumentBar->addSeparator();
    for (const char* name : {"ActionFind", "ActionReplace", "ActionFindPrev", "ActionFindNext"})
        FDocumentBar->addAction(FEdit->Action(QLatin1String(name)));
    FDocumentBar->addAction(FSpell->Action(QStringLiteral("ActionMisspell")));
    FDocumentBar->addSeparator();
    FDocumentBar->addAction(FActions.value("ActionPreviousWin"));
    FDocumentBar->addAction(FActions.value("ActionNextWin"));
    FDocumentBar->addSeparator();
    FDocumentBar->addAction(FAuthoring->Action(QStringLiteral("ActionEditTag")));
    FDocumentBar->addAction(FAuthoring->Action(QStringLiteral("ActionImageMap")));
    for (const char* name : {"ActionSelectDoc", "ActionTransfer", "ActionShowLog", "ActionPreview",
                             "ActionExtPreview", "ActionShowRef", "ActionExit"})
        FToolsBar->addAction(FActions.value(QLatin1String(name)));
}

// Six fixed panels: root path, caret, insert mode, dictionary language, encoding, and hint. The
// last one has stretch 1 and takes the remaining width. ShowStatus fills them by position.
void THauptForm::CreateStatusBar() {
    static const int widths[6] = {197, 85, 85, 175, 60, 50};
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setMinimumWidth(widths[i]);
        label->setFrameShape(QFrame::StyledPanel);
        label->setContentsMargins(5, 0, 5, 0);
        label->setAutoFillBackground(true);
        statusBar()->addWidget(label, i == 5 ? 1 : 0);
        FStatusPanels[static_cast<size_t>(i)] = label;
    }
    statusBar()->setSizeGripEnabled(true);
}

// ---------------------------------------------------------------------------
// Status

void THauptForm::ShowStatus(bool updateTabs) {
    // Refreshes the tab selection, the status panels and the action states for the active
    // document. FSyncingTabs is set only while the tab bar emits currentChanged for a change made
    // here.
    TMDIForm* doc = ActiveMDI();
    if (updateTabs) {
        if (doc) {
            const int index = FTabs->IndexOfDocId(doc->DocId());
            if (index >= 0 && FTabs->currentIndex() != index) {
                FSyncingTabs = true;
                FTabs->setCurrentIndex(index);
                FSyncingTabs = false;
            }
        }
        FTabs->update();
    }
    const QFontMetrics fm(FStatusPanels[0]->font());
    // The root path is elided in the middle to fit the panel minus the 10 pixels of its side
    // margins, so both the drive end and the last folder stay visible.
    FStatusPanels[0]->setText(fm.elidedText(Tr("Root-Path") + QStringLiteral(": ") + FHtmPath,
                                            Qt::ElideMiddle, FStatusPanels[0]->width() - 10));
    if (doc) {
        const TBufferCoord caret = doc->Buffer().CaretXY();
        FStatusPanels[1]->setText(QString::asprintf("%6d:%3d", caret.Line, caret.Char));
        FStatusPanels[2]->setText(doc->InsertMode() ? Tr("Insert") : Tr("Overwrite"));
        // The document's dictionary language.
        FStatusPanels[3]->setText(doc->TextLangId() ? SpellLanguages::DisplayName(doc->TextLangId())
                                                    : QString());
        // The encoding appears in square brackets, for example "[UTF-8]".
        FStatusPanels[4]->setText(u'[' + TextFile::EncodingDisplayName(doc->Encoding()) + u']');
        FActHint = FileTypeDescription(doc->FileType()) + QStringLiteral(": ") + doc->GetTextName();
        // While the mouse rests on a tab, ShowTabHint owns panel 5. The document hint is only kept
        // in FActHint and shown once the hover ends.
        if (FTabs->HintIndex() < 0) FStatusPanels[5]->setText(FActHint);
    } else {
        for (int i : {1, 3, 4, 5})
            FStatusPanels[static_cast<size_t>(i)]->clear();
        FActHint.clear();
    }
    UpdateActions();
}

// Sets the enabled and checked state of the form actions from the active document and project,
// then lets the edit, print and spell commands update theirs. It returns early while Busy(),
// leaving every state as it was. FollowProjectRoot runs before that check.
void THauptForm::UpdateActions() {
    FollowProjectRoot();
    if (Busy()) return; // locked while files are searched
    TMDIForm* doc = ActiveMDI();
    const bool has = doc != nullptr;
    const bool anyModified = FDocuments->AnyModified();
    FActions.value("ActionSave")->setEnabled(has && doc->Modified());
    FActions.value("ActionSaveAs")->setEnabled(has);
    FActions.value("ActionSaveAll")->setEnabled(anyModified);
    FActions.value("ActionClose")->setEnabled(has);
    FActions.value("ActionTemplate")->setEnabled(has);
    // Enabled only for an HTML document whose file name ends in .htt, in any case: "page.HTT"
    // qualifies, "page.html" doesn't.
    FActions.value("ActionSaveHtml")
        ->setEnabled(has && doc->FileType() == ftHtml &&
                     QFileInfo(doc->TextName())
                             .suffix()
                             .compare(QLatin1String("htt"), Qt::CaseInsensitive) == 0);
    // All document actions are first enabled by the mere presence of a document. Undo, redo, the
    // walks and paste are narrowed further below.
    for (const char* name : DocumentActions)
        FActions.value(QLatin1String(name))->setEnabled(has);
    FActions.value("ActionViewSettings")->setEnabled(has);
    for (const char* name : {"ActionPreview", "ActionExtPreview"})
        FActions.value(QLatin1String(name))->setEnabled(has && doc->FileType() == ftHtml);
    {
        // Transfer needs an active project whose transfer mode isn't off, and no transfer already
        // running.
        const bool transfer =
            ActProject && ActProject->TransferMode != tmOff && !(FTransfer && FTransfer->Busy());
        FActions.value("ActionTransfer")->setEnabled(transfer);
        FActions.value("ActionClearServer")->setEnabled(transfer);
    }
    FAuthoring->SetEnabled(has);
    FEdit->UpdateActions();
    FPrint->UpdateActions();
    FSpell->UpdateActions();
    // Without a document, the narrowed states below don't apply.
    if (!has) return;
    FActions.value("ActionUndo")->setEnabled(doc->Buffer().CanUndo());
    FActions.value("ActionRedo")->setEnabled(doc->Buffer().CanRedo());
    // Walking between documents only makes sense with at least two open.
    FActions.value("ActionPreviousWin")->setEnabled(FDocuments->Count() > 1);
    FActions.value("ActionNextWin")->setEnabled(FDocuments->Count() > 1);
    {
        const QMimeData* clip = QApplication::clipboard()->mimeData();
        // Paste is enabled only while the clipboard holds text.
        FActions.value("ActionPaste")->setEnabled(clip && clip->hasText());
    }
    // Any encoding other than the three Unicode ones is shown as ANSI. The exclusive group then
    // clears the other marks.
    const char* encodingAction = doc->Encoding() == seUTF8      ? "ActionToUtf8"
                                 : doc->Encoding() == seUTF16LE ? "ActionToUtf16LE"
                                 : doc->Encoding() == seUTF16BE ? "ActionToUtf16BE"
                                                                : "ActionToAnsi";
    FActions.value(QLatin1String(encodingAction))->setChecked(true);
}

// An index of -1 means the hover ended. The panel then returns to the active document's hint and
// the application palette. A hovered tab is shown on the tooltip background in blue.
void THauptForm::ShowTabHint(int index) {
    QLabel* panel = FStatusPanels[5];
    TMDIForm* d = index >= 0 ? DocumentById(FTabs->DocIdAt(index)) : nullptr;
    QPalette pal = panel->palette();
    if (d) {
        panel->setText(FileTypeDescription(d->FileType()) + QStringLiteral(": ") +
                       d->GetTextName());
        pal.setColor(QPalette::Window, QApplication::palette().color(QPalette::ToolTipBase));
        pal.setColor(QPalette::WindowText, Qt::blue);
    } else {
        panel->setText(FActHint);
        pal = QApplication::palette();
    }
    panel->setPalette(pal);
}

// Nothing happens outside a tab. The menu opens 15 pixels to the right of the point.
void THauptForm::ShowTabContextMenu(int index, const QPoint& globalPos) {
    if (index < 0) return;
    QMenu menu(this);
    FillTabContextMenu(menu, index);
    menu.exec(globalPos + QPoint(15, 0));
}

// The document may be missing, in which case the id is 0. Every handler looks the document up by
// id when it fires, so an entry whose document has been closed does nothing.
void THauptForm::FillTabContextMenu(QMenu& menu, int index) {
    TMDIForm* doc = DocumentById(FTabs->DocIdAt(index));
    // The tab text heads the menu as a disabled title.
    QAction* title = menu.addAction(FTabs->tabText(index));
    title->setEnabled(false);
    menu.addSeparator();
    QAction* close = menu.addAction(Tr("&Close page"));
    QAction* path = menu.addAction(Tr("Select file &path"));
    QAction* save = menu.addAction(Tr("&Save file"));
    // While files are searched, replaced or sent, no document is closed or
    // written over them.
    close->setEnabled(!Busy());
    save->setEnabled(!Busy() && doc && doc->Modified());
    const int id = doc ? doc->DocId() : 0;
    connect(close, &QAction::triggered, this, [this, id] {
        TMDIForm* d = DocumentById(id);
        if (!d || Busy()) return;
        // After the close, the tab that moved into the same position is activated, if that index
        // still exists. Closing the last tab leaves the activation to CloseDocument.
        const int former = FTabs->currentIndex();
        // CloseDocument can refuse, for example when the user cancels; then nothing else changes.
        if (!CloseDocument(d)) return;
        if (former >= 0 && former < FTabs->count()) ActivateTab(former);
        ShowStatus(true);
    });
    connect(path, &QAction::triggered, this, [this, id] {
        if (TMDIForm* d = DocumentById(id)) FFileBrowser->SetFolder(d->TextPath());
    });
    connect(save, &QAction::triggered, this, [this, id] {
        if (TMDIForm* d = DocumentById(id))
            if (d->Modified() && !Busy()) FDocuments->Save(d);
    });
}

// Builds a fresh context menu for the active document. Spelling entries come first, then the edit
// entries, encoding, authoring entries chosen by the tag under the mouse, and code insertion. The
// document controls and action states are refreshed before the menu opens, so the entries show
// current states.
void THauptForm::ShowDocumentContextMenu(const QPoint& globalPos) {
    TMDIForm* doc = ActiveMDI();
    if (!doc) return;
    QMenu menu(this);
    FSpell->FillContextMenu(&menu, doc);
    for (const char* name : {"ActionUndo", "ActionRedo"})
        menu.addAction(FActions.value(QLatin1String(name)));
    menu.addSeparator();
    for (const char* name : {"ActionCut", "ActionCopy", "ActionPaste"})
        menu.addAction(FActions.value(QLatin1String(name)));
    menu.addSeparator();
    QAction* selectWord = menu.addAction(Tr("&Select word"));
    connect(selectWord, &QAction::triggered, this, [this] {
        if (TMDIForm* d = ActiveMDI()) d->ActionSelectWordExecute();
    });
    FEdit->FillContextMenu(&menu);
    QMenu* encoding = menu.addMenu(Tr("Change &encoding"));
    for (const char* name : {"ActionToUtf8", "ActionToUtf16LE", "ActionToUtf16BE", "ActionToAnsi"})
        encoding->addAction(FActions.value(QLatin1String(name)));
    menu.addSeparator();
    FAuthoring->FillContextMenu(&menu, doc->TagAtMouse().TagType);
    menu.addSeparator();
    menu.addMenu(FAuthoring->CreateInsertCodeMenu(&menu));
    doc->UpdateControls();
    UpdateActions();
    menu.exec(globalPos);
}

// Opens the view settings of the active document's file type. The highlighter scheme is passed
// only if that type has one, otherwise null. The open documents are passed along too.
void THauptForm::ActionViewSettingsExecute() {
    TMDIForm* doc = ActiveMDI();
    if (!doc) return;
    const TFileTypes type = doc->FileType();
    THighlighterKind kind;
    THighlighterScheme* scheme = HighlighterOfType(type, kind) ? &Highlighters[kind] : nullptr;
    ExecuteViewSettings(
        this, type, scheme, Settings.EditProps[type], Settings.Gutters[type], Settings.CustomColors,
        Paths.Companion(u'-' + FileTypeSection(type), QStringLiteral("hlt")), Documents());
    ShowStatus(false);
    // What a settings dialog changed is kept at once, not only at exit.
    if (FInitDone) SaveSettings();
}

// A pop-up list of all open documents. Each entry captures a document id, so a document closed
// before the click is ignored.
void THauptForm::SelectDocumentFromList() {
    QMenu list(this);
    for (TMDIForm* d : Documents()) {
        QAction* a = list.addAction(d->GetTextName());
        const int id = d->DocId();
        connect(a, &QAction::triggered, this, [this, id] {
            if (TMDIForm* doc = DocumentById(id)) BringDocumentToFront(doc);
        });
    }
    // A drop-down list directly below the tool bar.
    list.exec(FToolsBar->mapToGlobal(QPoint(0, FToolsBar->height())));
}

// Asks for the autosave interval, 0 to 99 minutes, starting from the current value.
void THauptForm::ActionAutosaveExecute() {
    TInputNumberDialog dialog(this);
    int value = AutoSaveTime;
    if (dialog.Execute(TrD(DomainDialogs, "Save text automatically"),
                       TrD(DomainDialogs, "Interval (0 = off):"), TrD(DomainDialogs, "min"), 0, 99,
                       value)) {
        SetAutoSaveTime(value);
        if (FInitDone) SaveSettings();
    }
    // Triggering a checkable action flips its check mark by itself. This sets it back to the real
    // state, also after the dialog is cancelled.
    FActions.value("ActionAutosave")->setChecked(AutoSaveTime > 0);
}

void THauptForm::SetAutoSaveTime(int minutes) {
    // Values outside the range are clamped: 150 becomes 99, -5 becomes 0. The longest interval, 99
    // × 60000 = 5,940,000 ms, fits in an int.
    AutoSaveTime = std::clamp(minutes, 0, 99);
    FActions.value("ActionAutosave")->setChecked(AutoSaveTime > 0);
    if (AutoSaveTime > 0)
        FAutoSaveTimer->start(AutoSaveTime * 60000);
    else
        FAutoSaveTimer->stop();
}

// ---------------------------------------------------------------------------
// Window events

void THauptForm::RememberNormalBounds() {
    // Only the geometry of a visible window in normal state is kept. A maximized or full-screen
    // size therefore never overwrites the bounds to restore to.
    if (!isVisible() ||
        (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        return;
    FNormalBounds = QRect(x(), y(), width(), height());
}

void THauptForm::moveEvent(QMoveEvent* e) {
    QMainWindow::moveEvent(e);
    RememberNormalBounds();
}

void THauptForm::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    RememberNormalBounds();
}

void THauptForm::changeEvent(QEvent* e) {
    // When the window becomes active again, the status and action states are refreshed; paste, for
    // example, depends on a clipboard that may have changed meanwhile.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) ShowStatus(true);
    QMainWindow::changeEvent(e);
}

void THauptForm::ShowWithStoredGeometry() {
    const TFormGeometry& g = Settings.Form;
    // A stored size is raised to at least 300 × 200, so a broken setting can't produce an unusable
    // window.
    resize(std::max(300, g.Width), std::max(200, g.Height));
    move(g.Left, g.Top);
    // A stored state of 2 restores the window maximized; any other value shows it normally at the
    // stored bounds.
    if (g.State == 2)
        showMaximized();
    else
        show();
    FTopPanel->hide();
    ShowStatus(true);
    if (TMDIForm* doc = ActiveMDI()) doc->FocusEditor();
}

void THauptForm::UpdateFileBarWidth() {
    // The file tool bar lines up with the left panel, but stays wide enough for its buttons.
    const int width = std::max(210, FLeftPanel->isHidden() ? 0 : FLeftPanel->width());
    FFilesBar->setFixedWidth(width);
    // Status panel 0 takes the same width, so the root path lines up under the files bar.
    if (FStatusPanels[0]) FStatusPanels[0]->setFixedWidth(width);
}

namespace {

// The first control of a page that Tab would reach.
QWidget* FirstTabStop(QWidget* page) {
    // Follows the focus chain from the page until it wraps back to the page or ends. It returns
    // the first descendant that is visible, enabled and accepts Tab focus, or null if there is
    // none.
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain())
        if (page->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus))
            return w;
    return nullptr;
}

int Step(int index, int step, int count) {
    // Wraps in both directions. C++ % can be negative, hence the second + count: index 0, step -1,
    // count 3 gives -1 % 3 = -1, then 2 % 3 = 2. Index 2, step +1 gives 3 % 3 = 0. The count must
    // be above zero, which both callers check.
    return ((index + step) % count + count) % count;
}

} // namespace

void THauptForm::SwitchPanelPage(int step) {
    // Does nothing while the left panel is hidden or has no pages.
    if (FLeftPanel->isHidden() || FLeftPanel->count() == 0) return;
    FLeftPanel->setCurrentIndex(Step(FLeftPanel->currentIndex(), step, FLeftPanel->count()));
    // The keyboard goes with the page.
    if (QWidget* first = FirstTabStop(FLeftPanel->currentWidget()))
        first->setFocus(Qt::TabFocusReason);
}

void THauptForm::SwitchToolPage(int step) {
    if (FToolPages->count() == 0) return;
    FToolPages->setCurrentIndex(Step(FToolPages->currentIndex(), step, FToolPages->count()));
}

// Puts the current page-walk keys into the tab bar tooltips. shortcut() returns only the first key
// of each action. It should run after the layout has been applied, so the tips name the keys in
// force.
void THauptForm::ShowPageKeysInTips() {
    auto keys = [this](const char* next, const char* previous) {
        return FormatSafe(
            Tr("Next page: %s\nPrevious page: %s"),
            {FActions.value(QLatin1String(next))->shortcut().toString(QKeySequence::NativeText),
             FActions.value(QLatin1String(previous))
                 ->shortcut()
                 .toString(QKeySequence::NativeText)});
    };
    FLeftPanel->tabBar()->setToolTip(keys("ActionNextPanelPage", "ActionPreviousPanelPage"));
    FToolPages->tabBar()->setToolTip(keys("ActionNextToolPage", "ActionPreviousToolPage"));
}

bool THauptForm::eventFilter(QObject* watched, QEvent* event) {
    // The files bar follows the left panel's width and visibility, as set in UpdateFileBarWidth.
    if (watched == FLeftPanel && (event->type() == QEvent::Resize ||
                                  event->type() == QEvent::Show || event->type() == QEvent::Hide))
        UpdateFileBarWidth();
    auto* w = qobject_cast<QWidget*>(watched);
    // Everything below applies only to widgets of this window, not to dialogs or other top-level
    // windows.
    if (w && w->window() == this) {
        // Enter on the "Search in files" page starts the search, from any control of this window.
        if (FSearchPage && FLeftPanel->currentWidget() == FSearchPage &&
            FSearchPage->FilterStartKey(watched, event))
            return true;
        // The back and forward mouse buttons and keys walk the documents.
        if (event->type() == QEvent::MouseButtonPress) {
            const auto button = static_cast<QMouseEvent*>(event)->button();
            // Back and forward mouse buttons walk the documents only while one is active. The
            // event is then consumed, so no widget sees it.
            if ((button == Qt::BackButton || button == Qt::ForwardButton) && ActiveMDI()) {
                if (button == Qt::BackButton)
                    FDocuments->ActivatePrevious();
                else
                    FDocuments->ActivateNext();
                return true;
            }
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // The Back and Forward keys, as sent by some keyboards, are handled the same way as
            // the mouse buttons.
            if ((key == Qt::Key_Back || key == Qt::Key_Forward) && ActiveMDI()) {
                if (key == Qt::Key_Back)
                    FDocuments->ActivatePrevious();
                else
                    FDocuments->ActivateNext();
                return true;
            }
        }
    }
    // All other events go on to the base class and their target.
    return QMainWindow::eventFilter(watched, event);
}
