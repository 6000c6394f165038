// The tool pages above the editor and the "&Codes" and "&Insert" menus.
#include "authoring/AuthoringActions.h"

#include "authoring/AuthoringIcons.h"
#include "foundation/Gettext.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

// ---------------------------------------------------------------------------
// TToolPages

TToolPages::TToolPages(QWidget* parent) : QTabWidget(parent) {
    setObjectName(QStringLiteral("pcTools"));
    setDocumentMode(true);
    // Mouse tracking makes the tab bar receive MouseMove events even with no button pressed, and
    // eventFilter needs them to switch pages on hover.
    tabBar()->setMouseTracking(true);
    tabBar()->installEventFilter(this);
}

// The lookup key is the untranslated caption given to AddPage, not the translated tab text, so
// callers pass the same N_ string they used to create the page.
QToolBar* TToolPages::Page(const QString& caption) const {
    return FPages.value(caption);
}

// The object name is "ts" plus the caption with its spaces removed, e.g. "Global" gives
// "tsGlobal". A negative index appends the page after the existing tabs.
QToolBar* TToolPages::AddPage(const QString& caption, int index) {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ts") + QString(caption).remove(u' '));
    bar->setIconSize(QSize(24, 24));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    FPages.insert(caption, bar);
    // The tab shows the translated caption, while FPages keeps the untranslated one as its key.
    insertTab(index < 0 ? count() : index, bar, Tr(caption));
    return bar;
}

// FDynamicBox stays null until CreateToolPages creates it, so before that only the flag is stored.
void TToolPages::SetDynamicToolbars(bool on) {
    FDynamic = on;
    if (FDynamicBox && FDynamicBox->isChecked() != on) {
        // Without the blocker, setChecked would fire the toggled handler connected in
        // CreateToolPages, which emits DynamicToolbarsChanged again for a change that did not come
        // from the user.
        const QSignalBlocker block(FDynamicBox);
        FDynamicBox->setChecked(on);
    }
}

// Events are only observed, never consumed: the base class result is always returned.
bool TToolPages::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tabBar() && event->type() == QEvent::MouseMove && FDynamic) {
        const int index = tabBar()->tabAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // tabAt gives -1 when the pointer is over the bar but not over a tab; that case and the
        // current tab are both skipped.
        if (index >= 0 && index != currentIndex()) setCurrentIndex(index);
    }
    return QTabWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Pages and menus

namespace {

using TNames = std::initializer_list<const char*>;

} // namespace

// Only a QMenu or QToolBar target can show a separator, so on any other widget an empty name adds
// nothing. Each other name goes through A and is added as is, so the same QAction can appear in
// several menus and bars at once.
void TAuthoringActions::AddActions(QWidget* target,
                                   std::initializer_list<const char*> names) const {
    // An empty name stands for a separator.
    for (const char* n : names) {
        // A name whose first character is the terminating null is the empty string.
        if (!*n) {
            if (auto* menu = qobject_cast<QMenu*>(target))
                menu->addSeparator();
            else if (auto* bar = qobject_cast<QToolBar*>(target))
                bar->addSeparator();
            continue;
        }
        target->addAction(A(n));
    }
}

// The caption is translated here and the name becomes the object name; the tool page submenus pass
// an empty name.
QMenu* TAuthoringActions::SubMenu(QMenu* parent, const char* caption, const QString& name,
                                  std::initializer_list<const char*> names) const {
    QMenu* menu = parent->addMenu(Tr(caption));
    menu->setObjectName(name);
    AddActions(menu, names);
    return menu;
}

TToolPages* TAuthoringActions::CreateToolPages(QWidget* parent) {
    auto* pages = new TToolPages(parent);
    // A drop-down button shows its hint; its menu holds the actions.
    auto dropDown = [this, pages](QToolBar* bar, const char* hint, const char* name,
                                  TNames names = {}) {
        // The menu is parented to the pages widget rather than the button, and its object name is
        // "pm" plus the name; the button gets "btn" plus the name, e.g. "HtmlStructure" gives
        // "pmHtmlStructure" and "btnHtmlStructure".
        auto* menu = new QMenu(pages);
        menu->setObjectName(QStringLiteral("pm") + QString::fromLatin1(name));
        auto* button = new QToolButton(bar);
        button->setObjectName(QStringLiteral("btn") + QString::fromLatin1(name));
        // With InstantPopup the button has no command of its own: any click only opens the menu.
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolTip(Tr(hint));
        // The icon is looked up by the untranslated hint, so it does not change with the language;
        // where there is no icon, the button gets a null one.
        button->setIcon(AuthoringIcon(hint));
        button->setMenu(menu);
        bar->addWidget(button);
        AddActions(menu, names);
        return menu;
    };
    // Submenus on the tool pages get an empty object name, unlike the prefixed names in
    // FillCodesMenu.
    auto sub = [this](QMenu* parent, const char* caption, TNames names) {
        return SubMenu(parent, caption, QString(), names);
    };

    // N_ passes the caption untranslated; AddPage translates it for the tab and keys the page by
    // the original text.
    QToolBar* global = pages->AddPage(QStringLiteral(N_("Global")));
    AddActions(global, {"ActionLink", "ActionMailto", "ActionImage", "ActionTarget", "ActionGoto",
                        "ActionHorLine", "ActionFixSpace", "ActionComment", "ActionDiv",
                        "ActionQuote", "ActionSection", "ActionSpan", "ActionNewline"});
    // The mail address button offers the encoded address beside the plain one.
    if (auto* mail = qobject_cast<QToolButton*>(global->widgetForAction(A("ActionMailto")))) {
        auto* menu = new QMenu(mail);
        AddActions(menu, {"ActionMailto", "ActionMailtoCode"});
        mail->setMenu(menu);
        // MenuButtonPopup keeps the main part of the button running ActionMailto, while the arrow
        // opens the menu with both the plain and the encoded address.
        mail->setPopupMode(QToolButton::MenuButtonPopup);
    }
    QMenu* structure =
        dropDown(global, N_("Html structure"), "HtmlStructure",
                 {"ActionHead", "ActionTitle", "ActionBody", "ActionBgColor", "ActionBgImg"});
    // The submenu is appended after the five structure actions inside the same drop-down menu.
    sub(structure, N_("&Wrap lines"),
        {"ActionNewline", "ActionClear", "ActionNoBreak", "ActionSoftHyphen"});

    QToolBar* fonts = pages->AddPage(QStringLiteral(N_("Fonts")));
    dropDown(fonts, N_("Headers"), "Headers",
             {"ActionHd1", "ActionHd2", "ActionHd3", "ActionHd4", "ActionHd5", "ActionHd6"});
    AddActions(fonts, {"ActionTextAlignLeft", "ActionTextAlignCenter", "ActionTextAlignRight",
                       "ActionBig", "ActionSmall", "ActionBold", "ActionItalic", "ActionULine",
                       "ActionPre", "ActionTeletype", "ActionStrike", "ActionSup", "ActionSub",
                       "ActionStrong", "ActionEmp", "ActionFontColor"});

    QToolBar* lists = pages->AddPage(QStringLiteral(N_("Lists")));
    AddActions(lists, {"ActionUList", "ActionNList", "ActionListItem", "ActionGlosDef",
                       "ActionGlosTitle", "ActionGlosItem"});
    // The empty name separates the bullet styles from the numbering styles and the start value.
    dropDown(lists, N_("List properties"), "ListProperties",
             {"ActionListDisc", "ActionListSquare", "ActionListCircle", "", "ActionUAlpha",
              "ActionLAlpha", "ActionRUNum", "ActionRLNum", "ActionListStart"});
    AddActions(lists, {"ActionDetails", "ActionSummary"});

    QToolBar* tables = pages->AddPage(QStringLiteral(N_("Tables")));
    AddActions(tables, {"ActionNewTable", "ActionTable", "ActionTabRow", "ActionTabTitle",
                        "ActionTabData", "ActionColgroup", "ActionColWidth"});
    // The drop-down starts empty; the submenus come first and the border and background actions
    // are appended last.
    QMenu* tableProps = dropDown(tables, N_("Table properties"), "TableProperties");
    sub(tableProps, N_("&Hor. alignment"),
        {"ActionAlignLeft", "ActionAlignCenter", "ActionAlignRight", "ActionAlignJust",
         "ActionAlignChar"});
    sub(tableProps, N_("&Vert. alignment"),
        {"ActionAlignTop", "ActionAlignMiddle", "ActionAlignBottom", "ActionAlignBase"});
    sub(tableProps, N_("&Size"), {"ActionWidth", "ActionHeight"});
    sub(tableProps, N_("&Join"), {"ActionRowspan", "ActionColSpan"});
    sub(tableProps, N_("&Distances"), {"ActionCellspacing", "ActionCellpadding"});
    AddActions(tableProps, {"ActionBorder", "ActionBgColor"});

    QToolBar* frames = pages->AddPage(QStringLiteral(N_("Frames")));
    AddActions(frames, {"ActionFrameCols", "ActionFrameRows", "ActionFrameRef", "ActionIFrames"});
    QMenu* frameAttrs = dropDown(
        frames, N_("Frame attributes"), "FrameAttributes",
        {"ActionFScroll", "ActionWidth", "ActionHeight", "ActionFMWidth", "ActionFMHeight"});
    // The same command under a caption of its own in this menu.
    QAction* noResize = A("ActionFNoResize");
    QAction* fixedSize = frameAttrs->addAction(Tr("&Fixed size"));
    fixedSize->setObjectName(QStringLiteral("pmiFixedSize"));
    fixedSize->setStatusTip(noResize->statusTip());
    fixedSize->setEnabled(noResize->isEnabled());
    // Choosing the menu entry triggers the real action, so its handler runs exactly as from any
    // other place.
    connect(fixedSize, &QAction::triggered, noResize, &QAction::trigger);
    // fixedSize is the context object, so this connection ends when the menu entry is destroyed.
    connect(noResize, &QAction::changed, fixedSize,
            [fixedSize, noResize] { fixedSize->setEnabled(noResize->isEnabled()); });
    AddActions(frameAttrs, {"ActionFBorder"});

    QToolBar* forms = pages->AddPage(QStringLiteral(N_("Forms")));
    AddActions(forms, {"ActionForm", "ActionInputText", "ActionInputPwd", "ActionTextArea"});
    // Clicked it inserts a selection list; its arrow offers the list's parts.
    QAction* select = A("ActionSelect");
    // The button is built by hand because it needs a click that inserts a list and an arrow menu
    // at the same time.
    auto* selection = new QToolButton(forms);
    selection->setObjectName(QStringLiteral("btnSelection"));
    selection->setText(Tr("&Selection field"));
    selection->setToolTip(Tr("Insert list box"));
    selection->setIcon(select->icon());
    selection->setPopupMode(QToolButton::MenuButtonPopup);
    selection->setEnabled(select->isEnabled());
    // Like the dropDown menus, this menu is parented to the pages widget, not to the button.
    auto* selectionMenu = new QMenu(pages);
    selectionMenu->setObjectName(QStringLiteral("pmSelection"));
    AddActions(selectionMenu, {"ActionSelect", "ActionSelectGroup", "ActionSelectOpt"});
    selection->setMenu(selectionMenu);
    // A click on the main part triggers ActionSelect; the arrow opens the menu, which also lists
    // ActionSelect itself.
    connect(selection, &QToolButton::clicked, select, &QAction::trigger);
    // The button has no action of its own, so its enabled state has to follow ActionSelect through
    // this connection.
    connect(select, &QAction::changed, selection,
            [selection, select] { selection->setEnabled(select->isEnabled()); });
    forms->addWidget(selection);
    AddActions(forms, {"ActionInputRadio", "ActionInputCheck", "ActionInputButton"});
    dropDown(forms, N_("Attributs"), "FormAttributes",
             {"ActionFormSize", "ActionFormMax", "ActionFormValue"});

    QToolBar* attributes = pages->AddPage(QStringLiteral(N_("Attributes")));
    // ActionBgColor is also used on the Global and Tables pages; since it is one shared QAction,
    // enabling or disabling it affects every place.
    dropDown(attributes, N_("Body colors"), "BodyColors",
             {"ActionBgColor", "ActionTextColor", "ActionLinkColor", "ActionVisitColor",
              "ActionActColor"});
    QMenu* align = dropDown(attributes, N_("Alignments"), "Alignments");
    sub(align, N_("&Hor. alignment"),
        {"ActionAlignLeft", "ActionAlignCenter", "ActionAlignRight", "ActionAlignJust",
         "ActionAlignChar"});
    sub(align, N_("&Vert. alignment"),
        {"ActionAlignTop", "ActionAlignMiddle", "ActionAlignBottom", "ActionAlignBase"});
    dropDown(attributes, N_("Size"), "Size", {"ActionWidth", "ActionHeight"});

    QToolBar* styles = pages->AddPage(QStringLiteral(N_("Styles")));
    dropDown(styles, N_("CSS basics"), "CssBasics",
             {"ActionStylesInclude", "ActionStylesHtml", "", "ActionStyles"});
    dropDown(styles, N_("Font formatting"), "FontFormatting",
             {"ActionFont", "ActionFontFam", "ActionFontDeco", "ActionFontCol", "ActionFontWeight",
              "ActionFontSize", "ActionFontStretch", "ActionFontShad", "ActionFontStyle",
              "ActionFontTrans", "ActionFontVar", "ActionFontWSpace", "ActionFontLSpace"});
    dropDown(styles, N_("Section formatting"), "SectionFormatting",
             {"ActionTextIndent", "ActionHorAlign", "ActionWhiteSpace", "ActionVertAlign",
              "ActionLineHeight"});
    QMenu* distances = dropDown(styles, N_("Distances"), "Distances");
    sub(distances, N_("&Outside"),
        {"ActionMarginLeft", "ActionMarginRight", "ActionMarginTop", "ActionMarginBottom",
         "ActionMargin"});
    sub(distances, N_("&Inside"),
        {"ActionPaddingLeft", "ActionPaddingRight", "ActionPaddingTop", "ActionPaddingBottom",
         "ActionPadding"});
    QMenu* borders = dropDown(styles, N_("Frames"), "Borders");
    sub(borders, N_("&Width"),
        {"ActionBorderLeftWidth", "ActionBorderRightWidth", "ActionBorderTopWidth",
         "ActionBorderBottomWidth", "ActionBorderWidth"});
    sub(borders, N_("&Style"),
        {"ActionBorderLeftStyle", "ActionBorderRightStyle", "ActionBorderTopStyle",
         "ActionBorderBottomStyle", "ActionBorderStyle"});
    sub(borders, N_("&Color"),
        {"ActionBorderLeftColor", "ActionBorderRightColor", "ActionBorderTopColor",
         "ActionBorderBottomColor", "ActionBorderColor"});
    sub(borders, N_("&All"),
        {"ActionBorderAllLeft", "ActionBorderAllRight", "ActionBorderAllTop",
         "ActionBorderAllBottom", "ActionBorderAll"});
    dropDown(styles, N_("Lists"), "StyleLists",
             {"ActionListPos", "ActionListType", "ActionListImage", "ActionListAll"});
    dropDown(styles, N_("Backgrounds"), "Backgrounds",
             {"ActionStyleBgCol", "ActionStyleBgTransp", "ActionStyleBgImg", "ActionStyleBgPos",
              "ActionStyleBgRpt", "ActionStyleBgAtt", "ActionStyleBg"});

    QToolBar* other = pages->AddPage(QStringLiteral(N_("Other")));
    dropDown(
        other, N_("JavaScript implementation"), "JavaScript",
        {"ActionJSInclude", "ActionJSBody", "ActionJSLink", "", "ActionJsText", "ActionJsDecode"});
    dropDown(other, N_("Insert hash value of file"), "HashValues",
             {"ActionHashMD5", "ActionHashSHA1", "ActionHashSHA256"});
    // The trailing empty name adds a separator between the commands and the check box.
    AddActions(other, {"ActionFileSize", "ActionDate", "ActionColor", ""});
    // Only after this point can SetDynamicToolbars keep the box in step.
    pages->FDynamicBox = new QCheckBox(Tr("dynamic Toolbars"), other);
    pages->FDynamicBox->setObjectName(QStringLiteral("cbDynamicToolbars"));
    other->addWidget(pages->FDynamicBox);
    // User toggles set the flag directly and report the change; using pages as the context object
    // ties the connection to the pages widget's lifetime.
    connect(pages->FDynamicBox, &QCheckBox::toggled, pages, [pages](bool on) {
        pages->FDynamic = on;
        emit pages->DynamicToolbarsChanged(on);
    });
    return pages;
}

// Each submenu's object name is the prefix plus its name, e.g. "itmCodes" and "Global" give
// "itmCodesGlobal", while "pmiCode" gives "pmiCodeGlobal". This is what lets the two copies of the
// menu coexist.
void TAuthoringActions::FillCodesMenu(QMenu* menu, const QString& prefix) {
    auto sub = [this, &prefix](QMenu* parent, const char* caption, const char* name, TNames names) {
        return SubMenu(parent, caption, prefix + QLatin1String(name), names);
    };
    sub(menu, N_("&Global"), "Global",
        {"ActionHead",
         "ActionTitle",
         "ActionBody",
         "",
         "ActionLink",
         "ActionMailto",
         "ActionImage",
         "ActionTarget",
         "ActionGoto",
         "",
         "ActionSection",
         "ActionDiv",
         "ActionSpan",
         "ActionQuote",
         "ActionHorLine",
         "ActionFixSpace",
         "ActionComment",
         "",
         "ActionNewline",
         "ActionClear",
         "ActionNoBreak",
         "ActionSoftHyphen",
         "",
         "ActionBgColor",
         "ActionTextColor",
         "ActionLinkColor",
         "ActionVisitColor",
         "ActionActColor",
         "ActionBgImg",
         "",
         "ActionWidth",
         "ActionHeight",
         "",
         "ActionColor"});
    // The submenu is created empty so that Headers comes first and the font actions are appended
    // after it.
    QMenu* font = sub(menu, N_("&Font"), "Font", {});
    sub(font, N_("&Headers"), "Headers",
        {"ActionHd1", "ActionHd2", "ActionHd3", "ActionHd4", "ActionHd5", "ActionHd6"});
    AddActions(font, {"ActionTextAlignLeft", "ActionTextAlignCenter", "ActionTextAlignRight", "",
                      "ActionBig", "ActionSmall", "ActionBold", "ActionItalic", "ActionULine",
                      "ActionPre", "ActionTeletype", "ActionStrike", "ActionSup", "ActionSub",
                      "ActionStrong", "ActionEmp", "", "ActionFontColor"});
    // The three list actions come first, then the submenus, and finally a separator before the
    // details actions.
    QMenu* lists =
        sub(menu, N_("&Lists"), "Lists", {"ActionUList", "ActionNList", "ActionListItem"});
    sub(lists, N_("Gl&ossaries"), "Glossaries",
        {"ActionGlosDef", "ActionGlosTitle", "ActionGlosItem"});
    sub(lists, N_("&Types"), "Types", {"ActionListDisc", "ActionListSquare", "ActionListCircle"});
    sub(lists, N_("N&umbering"), "Numbering",
        {"ActionUAlpha", "ActionLAlpha", "ActionRUNum", "ActionRLNum", "", "ActionListStart"});
    AddActions(lists, {"", "ActionDetails", "ActionSummary"});
    // The trailing empty name puts a separator before the Join submenu that follows it.
    QMenu* tables = sub(menu, N_("&Tables"), "Tables",
                        {"ActionNewTable", "ActionTable", "ActionTabRow", "ActionTabTitle",
                         "ActionTabData", "", "ActionColgroup", "ActionColWidth", ""});
    sub(tables, N_("&Join"), "Join", {"ActionRowspan", "ActionColSpan"});
    AddActions(tables, {"ActionBorder", "ActionCellspacing", "ActionCellpadding"});
    sub(menu, N_("&Frames"), "Frames",
        {"ActionFrameCols", "ActionFrameRows", "ActionFrameRef", "ActionIFrames", "",
         "ActionFScroll", "ActionFNoResize", "ActionFMWidth", "ActionFMHeight", "ActionFBorder"});
    QMenu* align = sub(menu, N_("Ali&gnment"), "Alignment", {});
    sub(align, N_("&horizontal"), "Horizontal",
        {"ActionAlignLeft", "ActionAlignCenter", "ActionAlignRight", "ActionAlignJust",
         "ActionAlignChar"});
    sub(align, N_("&vertical"), "Vertical",
        {"ActionAlignTop", "ActionAlignMiddle", "ActionAlignBottom", "ActionAlignBase"});
}

// This menu and the one from CreateInsertCodeMenu are separate menus filled with the same shared
// actions; only their object name prefixes differ.
QMenu* TAuthoringActions::CreateCodesMenu(QWidget* parent) {
    auto* menu = new QMenu(Tr("&Codes"), parent);
    menu->setObjectName(QStringLiteral("itmCodes"));
    FillCodesMenu(menu, QStringLiteral("itmCodes"));
    return menu;
}

QMenu* TAuthoringActions::CreateInsertCodeMenu(QWidget* parent) {
    auto* menu = new QMenu(Tr("Insert &code"), parent);
    menu->setObjectName(QStringLiteral("pmiInsertCode"));
    FillCodesMenu(menu, QStringLiteral("pmiCode"));
    return menu;
}

void TAuthoringActions::FillInsertMenu(QMenu* insert) {
    // The Codes menu is parented to the Insert menu and shown there as its first submenu.
    insert->addMenu(CreateCodesMenu(insert));
    SubMenu(insert, N_("&Date"), QStringLiteral("itmDate"),
            {"ActionDate", "ActionMonth", "ActionYear"});
    AddActions(insert, {"ActionJsText", "", "ActionHtmlCode", "ActionMailtoCode"});
}

void TAuthoringActions::FillEditMenu(QMenu* edit) {
    AddActions(edit, {"ActionCvToIso", "ActionCvToHtml", "ActionWordToIso", "", "ActionLowerTags",
                      "ActionUpperTags", "ActionWrapBlock", "ActionRemoveTags"});
}

void TAuthoringActions::FillContextMenu(QMenu* menu, TTagType tagUnderCaret) {
    // Stand-ins that run the actions: disabling the actions themselves would
    // take their keys away after the menu closed.
    for (const auto& [name, enabled] : {std::pair{"ActionEditTag", tagUnderCaret != ttNone},
                                        std::pair{"ActionImageMap", tagUnderCaret == ttImg}}) {
        QAction* action = A(name);
        QAction* item = menu->addAction(action->icon(), action->text());
        // name + 6 skips the leading "Action", so "ActionEditTag" gives "pmiEditTag" and
        // "ActionImageMap" gives "pmiImageMap".
        item->setObjectName(QStringLiteral("pmi") + QLatin1String(name + 6));
        item->setEnabled(enabled && action->isEnabled());
        connect(item, &QAction::triggered, action, &QAction::trigger);
    }
    AddActions(menu, {"ActionWordToIso", "ActionDecode"});
}
