#include "authoring/AuthoringActions.h"

#include "authoring/HtmlOptDlg.h"
#include "common/MsgDialogs.h"
#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "foundation/Gettext.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

// ---------------------------------------------------------------------------
// TMDIAuthoringContext

TEditorBuffer& TMDIAuthoringContext::Buffer() {
    return FDocument->Buffer();
}
TFileTypes TMDIAuthoringContext::FileType() const {
    return FDocument ? FDocument->FileType() : ftNone;
}
QString TMDIAuthoringContext::TextPath() const {
    return FDocument ? FDocument->TextPath() : QString();
}
bool TMDIAuthoringContext::DecComma() const {
    return FDocument ? FDocument->DecComma() : true;
}
QPoint TMDIAuthoringContext::AtCursor() const {
    return FDocument ? QPoint(FDocument->XAtCursor(), FDocument->YAtCursor()) : QPoint();
}

// ---------------------------------------------------------------------------
// Icons: a few letters in the style of what the command writes, or a small
// drawing where letters say little.

namespace {

enum TGlyphStyle {
    gsPlain = 0,
    gsBold = 1,
    gsItalic = 2,
    gsUnderline = 4,
    gsStrike = 8,
    gsSmall = 16
};

enum TDrawing {
    dwNone,
    dwAlignLeft,
    dwAlignCenter,
    dwAlignRight,
    dwBullets,
    dwNumbers,
    dwRule,
    dwSwatch
};

struct TIconDef {
    const char* Name;
    const char* Glyph; // UTF-8
    int Style;
    TDrawing Drawing;
    TColorInt Color; // swatch colour, or clNone
};

const TIconDef IconTable[] = {
    {"ActionHead", "hd", gsSmall, dwNone, clNone},
    {"ActionTitle", "Ti", gsPlain, dwNone, clNone},
    {"ActionBody", "bd", gsSmall, dwNone, clNone},
    {"ActionSection", "\u00B6", gsBold, dwNone, clNone},
    {"ActionHorLine", "", gsPlain, dwRule, clNone},
    {"ActionFixSpace", "\u2423", gsBold, dwNone, clNone},
    {"ActionComment", "<!", gsSmall | gsBold, dwNone, clNone},
    {"ActionDiv", "div", gsSmall, dwNone, clNone},
    {"ActionQuote", "\u201C\u201D", gsBold, dwNone, clNone},
    {"ActionSpan", "sp", gsSmall, dwNone, clNone},
    {"ActionNewline", "\u21B5", gsBold, dwNone, clNone},
    {"ActionClear", "\u21E5", gsBold, dwNone, clNone},
    {"ActionNoBreak", "nb", gsSmall, dwNone, clNone},
    {"ActionSoftHyphen", "-?", gsBold, dwNone, clNone},
    {"ActionHd1", "H1", gsBold, dwNone, clNone},
    {"ActionHd2", "H2", gsBold, dwNone, clNone},
    {"ActionHd3", "H3", gsBold, dwNone, clNone},
    {"ActionHd4", "H4", gsBold, dwNone, clNone},
    {"ActionHd5", "H5", gsBold, dwNone, clNone},
    {"ActionHd6", "H6", gsBold, dwNone, clNone},
    {"ActionTextAlignLeft", "", gsPlain, dwAlignLeft, clNone},
    {"ActionTextAlignCenter", "", gsPlain, dwAlignCenter, clNone},
    {"ActionTextAlignRight", "", gsPlain, dwAlignRight, clNone},
    {"ActionBig", "A+", gsBold, dwNone, clNone},
    {"ActionSmall", "a-", gsPlain, dwNone, clNone},
    {"ActionBold", "B", gsBold, dwNone, clNone},
    {"ActionItalic", "I", gsItalic | gsBold, dwNone, clNone},
    {"ActionULine", "U", gsUnderline, dwNone, clNone},
    {"ActionPre", "pre", gsSmall, dwNone, clNone},
    {"ActionTeletype", "tt", gsPlain, dwNone, clNone},
    {"ActionStrike", "S", gsStrike, dwNone, clNone},
    {"ActionSup", "x\u00B2", gsPlain, dwNone, clNone},
    {"ActionSub", "x\u2082", gsPlain, dwNone, clNone},
    {"ActionStrong", "St", gsBold, dwNone, clNone},
    {"ActionEmp", "Em", gsItalic, dwNone, clNone},
    {"ActionFontColor", "A", gsBold, dwSwatch, 255},
    {"ActionUList", "", gsPlain, dwBullets, clNone},
    {"ActionNList", "", gsPlain, dwNumbers, clNone},
    {"ActionListItem", "li", gsPlain, dwNone, clNone},
    {"ActionGlosDef", "dl", gsPlain, dwNone, clNone},
    {"ActionGlosTitle", "dt", gsPlain, dwNone, clNone},
    {"ActionGlosItem", "dd", gsPlain, dwNone, clNone},
    {"ActionDetails", "\u25B8", gsBold, dwNone, clNone},
    {"ActionSummary", "sum", gsSmall, dwNone, clNone},
    {"ActionColor", "#", gsBold, dwSwatch, 32768},
    {"ActionBgColor", "", gsPlain, dwSwatch, 16777215},
    {"ActionTextColor", "", gsPlain, dwSwatch, 0},
    {"ActionLinkColor", "", gsPlain, dwSwatch, 16711680},
    {"ActionVisitColor", "", gsPlain, dwSwatch, 16711935},
    {"ActionActColor", "", gsPlain, dwSwatch, 255},
    // drop-down buttons
    {"Html structure", "<>", gsBold, dwNone, clNone},
    {"Headers", "H", gsBold, dwNone, clNone},
    {"List properties", "1.", gsBold, dwNone, clNone},
    {"Body colors", "", gsPlain, dwSwatch, 8421504},
    {"Alignments", "", gsPlain, dwAlignCenter, clNone},
    {"Size", "\u2194", gsBold, dwNone, clNone},
};

QIcon DrawIcon(const TIconDef& d) {
    constexpr int S = 24;
    QPixmap pm(S, S);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x20, 0x20, 0x60);
    p.setPen(QPen(ink, 2));
    auto lines = [&](int align) {
        const int widths[] = {18, 12, 18, 10};
        for (int i = 0; i < 4; ++i) {
            const int w = widths[i];
            const int x = align == 0 ? 3 : align == 1 ? (S - w) / 2 : S - 3 - w;
            p.drawLine(x, 5 + i * 5, x + w, 5 + i * 5);
        }
    };
    switch (d.Drawing) {
    case dwAlignLeft:
        lines(0);
        break;
    case dwAlignCenter:
        lines(1);
        break;
    case dwAlignRight:
        lines(2);
        break;
    case dwRule:
        p.drawLine(2, S / 2, S - 2, S / 2);
        break;
    case dwBullets:
    case dwNumbers:
        for (int i = 0; i < 3; ++i) {
            const int y = 6 + i * 6;
            if (d.Drawing == dwBullets) {
                p.setBrush(ink);
                p.drawEllipse(QPointF(4.5, y), 1.5, 1.5);
                p.setBrush(Qt::NoBrush);
            } else {
                QFont f = p.font();
                f.setPixelSize(7);
                p.setFont(f);
                p.drawText(QRect(0, y - 4, 8, 8), Qt::AlignCenter, QString::number(i + 1));
            }
            p.drawLine(9, y, S - 3, y);
        }
        break;
    case dwSwatch: {
        const QRect r = d.Glyph[0] ? QRect(3, 18, S - 6, 4) : QRect(4, 4, S - 8, S - 8);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(RedOf(d.Color), GreenOf(d.Color), BlueOf(d.Color)));
        p.drawRect(r);
        p.setBrush(Qt::NoBrush);
        break;
    }
    case dwNone:
        break;
    }
    const QString glyph = QString::fromUtf8(d.Glyph);
    if (!glyph.isEmpty()) {
        QFont f = p.font();
        f.setPixelSize((d.Style & gsSmall) || glyph.size() > 2 ? 10 : 15);
        f.setBold(d.Style & gsBold);
        f.setItalic(d.Style & gsItalic);
        f.setUnderline(d.Style & gsUnderline);
        f.setStrikeOut(d.Style & gsStrike);
        p.setFont(f);
        p.setPen(ink);
        const QRect area = d.Drawing == dwSwatch ? QRect(0, 0, S, 18) : QRect(0, 0, S, S);
        p.drawText(area, Qt::AlignCenter, glyph);
    }
    p.end();
    return QIcon(pm);
}

QIcon IconFor(const char* key) {
    for (const TIconDef& d : IconTable)
        if (qstrcmp(d.Name, key) == 0) return DrawIcon(d);
    return QIcon();
}

} // namespace

// ---------------------------------------------------------------------------
// TToolPages

TToolPages::TToolPages(QWidget* parent) : QTabWidget(parent) {
    setObjectName(QStringLiteral("pcTools"));
    setDocumentMode(true);
    tabBar()->setMouseTracking(true);
    tabBar()->installEventFilter(this);
}

QToolBar* TToolPages::Page(const QString& caption) const {
    return FPages.value(caption);
}

QToolBar* TToolPages::AddPage(const QString& caption, int index) {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ts") + QString(caption).remove(u' '));
    bar->setIconSize(QSize(24, 24));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    FPages.insert(caption, bar);
    insertTab(index < 0 ? count() : index, bar, Tr(caption));
    return bar;
}

void TToolPages::SetDynamicToolbars(bool on) {
    FDynamic = on;
    if (FDynamicBox && FDynamicBox->isChecked() != on) {
        const QSignalBlocker block(FDynamicBox);
        FDynamicBox->setChecked(on);
    }
}

bool TToolPages::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tabBar() && event->type() == QEvent::MouseMove && FDynamic) {
        const int index = tabBar()->tabAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (index >= 0 && index != currentIndex()) setCurrentIndex(index);
    }
    return QTabWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// TAuthoringActions

TAuthoringActions::TAuthoringActions(QObject* parent, TActiveContext active)
    : QObject(parent), FActive(std::move(active)) {
    for (const TAuthoringCommand& c : AuthoringCommands()) {
        auto* a = new QAction(Tr(c.Caption), this);
        const QString name = QLatin1String(c.Name);
        a->setObjectName(name);
        a->setData(int(c.Tag));
        if (*c.Hint) {
            a->setToolTip(Tr(c.Hint));
            a->setStatusTip(Tr(c.Hint));
        }
        a->setProperty("category", QString::fromLatin1(c.Category));
        a->setProperty("hint", QString::fromLatin1(c.Hint));
        a->setProperty("handler", QString::fromLatin1(c.Handler));
        a->setIcon(IconFor(c.Name));
        a->setShortcutContext(Qt::WindowShortcut);
        if (const int key = KeyCodes::QtCombination(c.Key, c.Shift))
            a->setShortcut(QKeySequence(key));
        const TAuthoringCommand* command = &c;
        connect(a, &QAction::triggered, this, [this, command] { Execute(*command); });
        FActions << a;
        FByName.insert(name, a);
    }
}

const TAuthoringCommand* TAuthoringActions::Command(const QAction* action) const {
    return action ? FindAuthoringCommand(action->objectName().toLatin1().constData()) : nullptr;
}

std::vector<KeyLayout::TActionKey> TAuthoringActions::DefaultKeys() const {
    std::vector<KeyLayout::TActionKey> keys;
    for (const TAuthoringCommand& c : AuthoringCommands())
        keys.push_back({c.Tag, c.Key, c.Shift});
    return keys;
}

void TAuthoringActions::ApplyKeyStrokes(const TKeyStrokes& layout) {
    for (QAction* a : FActions) {
        const TKeyStroke* s = KeyLayout::Find(layout, static_cast<uint16_t>(a->data().toInt()));
        const int key = s ? KeyCodes::QtCombination(s->Key, s->Shift) : 0;
        a->setShortcut(key ? QKeySequence(key) : QKeySequence());
    }
}

void TAuthoringActions::SetEnabled(bool enabled) {
    for (QAction* a : FActions)
        a->setEnabled(enabled);
}

bool TAuthoringActions::Execute(const TAuthoringCommand& command) {
    TAuthoringContext* context = FActive ? FActive() : nullptr;
    if (!context) return false;
    const bool done = ExecuteAuthoringCommand(command, *context);
    if (done) emit CommandExecuted(QLatin1String(command.Name));
    return done;
}

QAction* TAuthoringActions::A(const char* name) const {
    return FByName.value(QLatin1String(name));
}

TToolPages* TAuthoringActions::CreateToolPages(QWidget* parent) {
    auto* pages = new TToolPages(parent);
    auto add = [this](QToolBar* bar, std::initializer_list<const char*> names) {
        for (const char* n : names)
            bar->addAction(A(n));
    };
    // A drop-down button shows its hint; its menu holds the actions.
    auto dropDown = [pages](QToolBar* bar, const char* hint, const char* name) {
        auto* menu = new QMenu(pages);
        menu->setObjectName(QStringLiteral("pm") + QString::fromLatin1(name));
        auto* button = new QToolButton(bar);
        button->setObjectName(QStringLiteral("btn") + QString::fromLatin1(name));
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolTip(Tr(hint));
        button->setIcon(IconFor(hint));
        button->setMenu(menu);
        bar->addWidget(button);
        return menu;
    };

    QToolBar* global = pages->AddPage(QStringLiteral(N_("Global")));
    add(global, {"ActionHorLine", "ActionFixSpace", "ActionComment", "ActionDiv", "ActionQuote",
                 "ActionSection", "ActionSpan", "ActionNewline"});
    QMenu* structure = dropDown(global, N_("Html structure"), "HtmlStructure");
    for (const char* n :
         {"ActionHead", "ActionTitle", "ActionBody", "ActionBgColor", "ActionBgImg"})
        structure->addAction(A(n));
    QMenu* wrap = structure->addMenu(Tr("&Wrap lines"));
    for (const char* n : {"ActionNewline", "ActionClear", "ActionNoBreak", "ActionSoftHyphen"})
        wrap->addAction(A(n));

    QToolBar* fonts = pages->AddPage(QStringLiteral(N_("Fonts")));
    QMenu* headers = dropDown(fonts, N_("Headers"), "Headers");
    for (const char* n :
         {"ActionHd1", "ActionHd2", "ActionHd3", "ActionHd4", "ActionHd5", "ActionHd6"})
        headers->addAction(A(n));
    add(fonts,
        {"ActionTextAlignLeft", "ActionTextAlignCenter", "ActionTextAlignRight", "ActionBig",
         "ActionSmall", "ActionBold", "ActionItalic", "ActionULine", "ActionPre", "ActionTeletype",
         "ActionStrike", "ActionSup", "ActionSub", "ActionStrong", "ActionEmp", "ActionFontColor"});

    QToolBar* lists = pages->AddPage(QStringLiteral(N_("Lists")));
    add(lists, {"ActionUList", "ActionNList", "ActionListItem", "ActionGlosDef", "ActionGlosTitle",
                "ActionGlosItem"});
    QMenu* props = dropDown(lists, N_("List properties"), "ListProperties");
    for (const char* n : {"ActionListDisc", "ActionListSquare", "ActionListCircle"})
        props->addAction(A(n));
    props->addSeparator();
    for (const char* n :
         {"ActionUAlpha", "ActionLAlpha", "ActionRUNum", "ActionRLNum", "ActionListStart"})
        props->addAction(A(n));
    add(lists, {"ActionDetails", "ActionSummary"});

    QToolBar* attributes = pages->AddPage(QStringLiteral(N_("Attributes")));
    QMenu* body = dropDown(attributes, N_("Body colors"), "BodyColors");
    for (const char* n : {"ActionBgColor", "ActionTextColor", "ActionLinkColor", "ActionVisitColor",
                          "ActionActColor"})
        body->addAction(A(n));
    QMenu* align = dropDown(attributes, N_("Alignments"), "Alignments");
    QMenu* hor = align->addMenu(Tr("&Hor. alignment"));
    for (const char* n : {"ActionAlignLeft", "ActionAlignCenter", "ActionAlignRight",
                          "ActionAlignJust", "ActionAlignChar"})
        hor->addAction(A(n));
    QMenu* vert = align->addMenu(Tr("&Vert. alignment"));
    for (const char* n :
         {"ActionAlignTop", "ActionAlignMiddle", "ActionAlignBottom", "ActionAlignBase"})
        vert->addAction(A(n));
    QMenu* size = dropDown(attributes, N_("Size"), "Size");
    for (const char* n : {"ActionWidth", "ActionHeight"})
        size->addAction(A(n));

    QToolBar* other = pages->AddPage(QStringLiteral(N_("Other")));
    add(other, {"ActionColor"});
    other->addSeparator();
    pages->FDynamicBox = new QCheckBox(Tr("dynamic Toolbars"), other);
    pages->FDynamicBox->setObjectName(QStringLiteral("cbDynamicToolbars"));
    other->addWidget(pages->FDynamicBox);
    connect(pages->FDynamicBox, &QCheckBox::toggled, pages, [pages](bool on) {
        pages->FDynamic = on;
        emit pages->DynamicToolbarsChanged(on);
    });
    return pages;
}

void TAuthoringActions::FillCodesMenu(QMenu* menu, const QString& prefix) {
    auto sub = [&](QMenu* parent, const char* caption, const char* name) {
        QMenu* m = parent->addMenu(Tr(caption));
        m->setObjectName(prefix + QLatin1String(name));
        return m;
    };
    auto add = [this](QMenu* m, std::initializer_list<const char*> names) {
        for (const char* n : names) {
            if (*n)
                m->addAction(A(n));
            else
                m->addSeparator();
        }
    };
    QMenu* global = sub(menu, N_("&Global"), "Global");
    add(global, {"ActionHead",
                 "ActionTitle",
                 "ActionBody",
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
    QMenu* font = sub(menu, N_("&Font"), "Font");
    add(sub(font, N_("&Headers"), "Headers"),
        {"ActionHd1", "ActionHd2", "ActionHd3", "ActionHd4", "ActionHd5", "ActionHd6"});
    add(font, {"ActionTextAlignLeft", "ActionTextAlignCenter", "ActionTextAlignRight", "",
               "ActionBig", "ActionSmall", "ActionBold", "ActionItalic", "ActionULine", "ActionPre",
               "ActionTeletype", "ActionStrike", "ActionSup", "ActionSub", "ActionStrong",
               "ActionEmp", "", "ActionFontColor"});
    QMenu* lists = sub(menu, N_("&Lists"), "Lists");
    add(lists, {"ActionUList", "ActionNList", "ActionListItem"});
    add(sub(lists, N_("Gl&ossaries"), "Glossaries"),
        {"ActionGlosDef", "ActionGlosTitle", "ActionGlosItem"});
    add(sub(lists, N_("&Types"), "Types"),
        {"ActionListDisc", "ActionListSquare", "ActionListCircle"});
    add(sub(lists, N_("N&umbering"), "Numbering"),
        {"ActionUAlpha", "ActionLAlpha", "ActionRUNum", "ActionRLNum", "", "ActionListStart"});
    add(lists, {"", "ActionDetails", "ActionSummary"});
    QMenu* align = sub(menu, N_("Ali&gnment"), "Alignment");
    add(sub(align, N_("&horizontal"), "Horizontal"),
        {"ActionAlignLeft", "ActionAlignCenter", "ActionAlignRight", "ActionAlignJust",
         "ActionAlignChar"});
    add(sub(align, N_("&vertical"), "Vertical"),
        {"ActionAlignTop", "ActionAlignMiddle", "ActionAlignBottom", "ActionAlignBase"});
}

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

// ---------------------------------------------------------------------------
// View settings

void ApplyTypeSettings(TMDIForm* document, const THighlighterScheme* scheme,
                       const TSynEditProperties& props, const TSynGutterProperties& gutter) {
    document->SetProperties(scheme, props, gutter);
    document->SetNewFont(props.Font);
    document->SetBackground(props.BgColor);
}

bool ApplyViewSettings(TFileTypes type, const THighlighterScheme* scheme,
                       const TSynEditProperties& props, const TSynGutterProperties& gutter,
                       const QString& schemeFile, const QList<TMDIForm*>& documents) {
    bool saved = true;
    THighlighterKind kind;
    if (scheme && HighlighterOfType(type, kind) && !schemeFile.isEmpty()) {
        QString error;
        if (!scheme->SaveToFile(schemeFile, &error)) {
            ErrorDialog(TMsgText::Raw(QString(), error));
            saved = false;
        }
    }
    for (TMDIForm* doc : documents)
        if (doc && doc->FileType() == type) ApplyTypeSettings(doc, scheme, props, gutter);
    return saved;
}

bool ExecuteViewSettings(QWidget* parent, TFileTypes type, THighlighterScheme* scheme,
                         TSynEditProperties& props, TSynGutterProperties& gutter,
                         TCustomColors& customColors, const QString& schemeFile,
                         const QList<TMDIForm*>& documents) {
    THtmlOptionsDialog dialog(parent);
    THighlighterKind kind;
    THighlighterScheme* typeScheme = HighlighterOfType(type, kind) ? scheme : nullptr;
    props.FileType = type;
    if (!dialog.Execute(typeScheme, props, gutter, customColors)) return false;
    ApplyViewSettings(type, typeScheme, props, gutter, schemeFile, documents);
    return true;
}
