#pragma once

// The authoring commands as actions, tool pages and menus, and the editor
// view settings command.
//
// How the main window wires them in (it owns the document actions and runs
// them on the active document):
//
//   1. Once, in the constructor:
//        FAuthoringContext = std::make_unique<TMDIAuthoringContext>(Settings.CustomColors,
//        FAuthoringPrompts, &Settings.FileSizeFormat); FAuthoring = new TAuthoringActions(this,
//        [this]() -> TAuthoringContext* {
//            TMDIForm* doc = ActiveMDI();
//            if (!doc) return nullptr;
//            FAuthoringContext->SetDocument(doc);
//            return FAuthoringContext.get();
//        });
//        addActions(FAuthoring->Actions());          // shortcuts work in the whole window
//        connect(FAuthoring, &TAuthoringActions::CommandExecuted, this, [this] { ShowStatus(false);
//        });
//      `FAuthoringPrompts` is a TWidgetAuthoringPrompts(this) member.
//   2. Keyboard layout: append FAuthoring->DefaultKeys() to the main window's
//      own action keys before KeyLayout::Default(...); after building or
//      changing the layout call FAuthoring->ApplyKeyStrokes(ActKeyStrokes).
//   3. Enabling: FAuthoring->SetEnabled(ActiveMDI() != nullptr) wherever the
//      file commands are enabled.
//   4. Menus: FAuthoring->FillInsertMenu(insertMenu) fills the "&Insert" menu
//      ("&Codes", "&Date" and the clipboard as a script argument); the editor's
//      context menu gets FAuthoring->CreateInsertCodeMenu(&menu) ("Insert &code").
//   5. Tool pages: TToolPages* pages = FAuthoring->CreateToolPages(parent),
//      placed above the editor (one shared instance is enough). Keep
//      pages->SetDynamicToolbars(Settings.Toolbar) in step with the setting
//      and store the check box's changes (DynamicToolbarsChanged) in
//      Settings.Toolbar.
//   6. "&View ..": ExecuteViewSettings(this, type, scheme, props, gutter,
//      Settings.CustomColors, Paths.Companion(u'-' + FileTypeSection(type),
//      "hlt"), Documents()), then ShowStatus(false).

#include "authoring/AuthoringContext.h"
#include "authoring/HtStrings.h"
#include "document/FileTypes.h"
#include "document/Highlighting.h"
#include "keyboard/KeyLayout.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QTabWidget>
#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QMenu;
class QToolBar;
class TMDIForm;

// What the commands on markup share across documents: the character
// reference table, the options of "Remove tags" and how a new text document
// is opened (named after `from`, with `text`).
struct TMarkupShared {
    THtmlCharTable CharTable;
    TRemoveTagsOptions RemoveTags;
    std::function<void(TMDIForm* from, const QString& text)> OpenTextDocument;
};

// The context of a document window: its editor and fields, plus the
// program's custom colours and prompts.
class TMDIAuthoringContext final : public TAuthoringContext {
public:
    // `fileSizeDecimal`: the program's choice of size prefixes (nullptr: one of its own).
    TMDIAuthoringContext(TCustomColors& customColors, TAuthoringPrompts& prompts,
                         bool* fileSizeDecimal = nullptr, TLinkHistories* histories = nullptr,
                         const TTextChange* caseMode = nullptr)
        : FCustomColors(customColors), FPrompts(prompts),
          FFileSizeDecimal(fileSizeDecimal ? fileSizeDecimal : &FOwnFileSizeDecimal),
          FHistories(histories ? histories : &FOwnHistories),
          FCaseMode(caseMode ? caseMode : &FOwnCaseMode) {}

    void SetDocument(TMDIForm* document) { FDocument = document; }
    TMDIForm* Document() const { return FDocument; }
    // The program's shared markup data (without it: an empty table of its own).
    void SetMarkup(TMarkupShared* markup) { FMarkup = markup; }

    TEditorBuffer& Buffer() override;
    TFileTypes FileType() const override;
    QString TextPath() const override;
    QString DocumentName() const override;
    bool DecComma() const override;
    void SetDecComma(bool on) override;
    QPoint AtCursor() const override;
    TCustomColors& CustomColors() override { return FCustomColors; }
    TAuthoringPrompts& Prompts() override { return FPrompts; }
    int DateFormat() const override;
    void SetDateFormat(int format) override;
    QString LastSizeFile() const override;
    void SetLastSizeFile(const QString& file) override;
    QString LastLocalFile() const override { return FHistories->LastLocalFile; }
    TLinkHistories& Histories() override { return *FHistories; }
    TTextChange LinkCaseMode() const override { return *FCaseMode; }
    bool FileSizeDecimal() const override { return *FFileSizeDecimal; }
    void SetFileSizeDecimal(bool on) override { *FFileSizeDecimal = on; }
    QString ClipboardText() const override;
    QDate Today() const override { return QDate::currentDate(); }
    QLocale Locale() const override { return UiLocale(); }
    // The work runs on a thread of its own while a progress window offers to
    // stop it; it ends with the document.
    void RunLongWork(const QString& title, TLongWork work, TLongWorkDone done) override;
    const THtmlCharTable& CharTable() const override { return Markup().CharTable; }
    TRemoveTagsOptions& RemoveTagsOptions() override { return Markup().RemoveTags; }
    TTagMark TagMark() const override;
    void ResetTagMark() override;
    int MailKey() override;
    QStringList DocumentAnchors() const override;
    void OpenTextDocument(const QString& text) override;

private:
    TMarkupShared& Markup() const { return FMarkup ? *FMarkup : FOwnMarkup; }

    TMDIForm* FDocument = nullptr;
    TMarkupShared* FMarkup = nullptr;
    mutable TMarkupShared FOwnMarkup;
    TCustomColors& FCustomColors;
    TAuthoringPrompts& FPrompts;
    bool FOwnFileSizeDecimal = true;
    bool* FFileSizeDecimal;
    TLinkHistories FOwnHistories;
    TLinkHistories* FHistories;
    TTextChange FOwnCaseMode = tcNone;
    const TTextChange* FCaseMode;
};

// The tool pages above the editor: one tool bar per page. With "dynamic
// Toolbars" on, the page under the mouse pointer becomes the active one.
class TToolPages : public QTabWidget {
    Q_OBJECT
public:
    explicit TToolPages(QWidget* parent = nullptr);

    // The tool bar of a page ("Global", ...; the untranslated caption), or nullptr.
    QToolBar* Page(const QString& caption) const;
    // A new page at `index` (-1: at the end).
    QToolBar* AddPage(const QString& caption, int index = -1);

    bool DynamicToolbars() const { return FDynamic; }
    void SetDynamicToolbars(bool on);
    QCheckBox* DynamicCheckBox() const { return FDynamicBox; }

signals:
    void DynamicToolbarsChanged(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TAuthoringActions;
    QHash<QString, QToolBar*> FPages;
    QCheckBox* FDynamicBox = nullptr;
    bool FDynamic = false;
};

class TAuthoringActions : public QObject {
    Q_OBJECT
public:
    using TActiveContext = std::function<TAuthoringContext*()>;

    // One action per command of the catalogue; `active` tells on which
    // document they run (nullptr: none, the action does nothing).
    TAuthoringActions(QObject* parent, TActiveContext active);

    const QList<QAction*>& Actions() const { return FActions; }
    QAction* Action(const QString& name) const { return FByName.value(name); }
    const TAuthoringCommand* Command(const QAction* action) const;

    // The actions' default keys for the keyboard layout, in action order.
    std::vector<KeyLayout::TActionKey> DefaultKeys() const;
    // Every action takes the key the layout gives its command (none when it has none).
    void ApplyKeyStrokes(const TKeyStrokes& layout);
    void SetEnabled(bool enabled);

    // Runs a command on the active document; false when there is none or it was cancelled.
    bool Execute(const TAuthoringCommand& command);

    TToolPages* CreateToolPages(QWidget* parent);
    QMenu* CreateCodesMenu(QWidget* parent);      // "&Codes"
    QMenu* CreateInsertCodeMenu(QWidget* parent); // "Insert &code"
    // "&Codes", "&Date", the clipboard as a script argument, the character
    // references and the encoded mail address.
    void FillInsertMenu(QMenu* insert);
    // The conversions and clean-up of the document ("&Edit").
    void FillEditMenu(QMenu* edit);
    // The editor's context menu: the tag editor and the image map (enabled
    // by the tag under the last mouse press), references and decoding.
    void FillContextMenu(QMenu* menu, TTagType tagUnderCaret);

signals:
    void CommandExecuted(const QString& actionName);

private:
    void FillCodesMenu(QMenu* menu, const QString& prefix);
    // The named actions into a menu or a tool bar ("" for a separator).
    void AddActions(QWidget* target, std::initializer_list<const char*> names) const;
    QMenu* SubMenu(QMenu* parent, const char* caption, const QString& name,
                   std::initializer_list<const char*> names) const;
    QAction* A(const char* name) const;

    TActiveContext FActive;
    QList<QAction*> FActions;
    QHash<QString, QAction*> FByName;
};

// Makes a document show a type's settings: highlighter colours, options,
// gutter, font and background.
void ApplyTypeSettings(TMDIForm* document, const THighlighterScheme* scheme,
                       const TSynEditProperties& props, const TSynGutterProperties& gutter);

// The "&View .." command: the preference dialog for a document type. On OK
// the type's colour scheme is saved to `schemeFile` (when the type has a
// highlighter) and every document of the type in `documents` takes the new
// settings. False when cancelled.
bool ExecuteViewSettings(QWidget* parent, TFileTypes type, THighlighterScheme* scheme,
                         TSynEditProperties& props, TSynGutterProperties& gutter,
                         TCustomColors& customColors, const QString& schemeFile,
                         const QList<TMDIForm*>& documents);
// The part after OK, apart for tests: false when the scheme file could not
// be written (the error has been shown; the documents are updated anyway).
bool ApplyViewSettings(TFileTypes type, const THighlighterScheme* scheme,
                       const TSynEditProperties& props, const TSynGutterProperties& gutter,
                       const QString& schemeFile, const QList<TMDIForm*>& documents);
