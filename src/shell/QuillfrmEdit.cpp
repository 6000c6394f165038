// The find and navigation commands, printing and the file browser panel in
// the main window: each lives in its own class; this is where they meet
// the window.
#include "shell/Quillfrm.h"

#include "authoring/AuthoringContext.h"
#include "document/EditCommands.h"
#include "document/FindReplDlg.h"
#include "document/QuillMDI.h"
#include "foundation/Gettext.h"
#include "foundation/IniFileUtils.h"
#include "print/PrintCommands.h"
#include "shell/FileBrowser.h"

#include <QAction>

#include <QComboBox>
#include <QPainter>
#include <QPainterPath>

namespace {

// Small drawings for the find and print buttons where the desktop's icon
// theme has none.
enum TGlyph { glFind, glReplace, glFindPrevious, glFindNext, glPrint };

QIcon Glyph(TGlyph glyph) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 3, Qt::SolidLine, Qt::RoundCap));
    if (glyph == glPrint) {
        p.drawRect(9, 3, 14, 10);
        p.drawRoundedRect(4, 12, 24, 12, 3, 3);
        p.fillRect(10, 20, 12, 10, Qt::white);
        p.drawRect(10, 20, 12, 9);
        return QIcon(pixmap);
    }
    // A magnifying glass, with what it does beside it.
    p.drawEllipse(QPointF(12, 12), 8, 8);
    p.drawLine(QPointF(18, 18), QPointF(27, 27));
    p.setPen(QPen(QColor(20, 90, 200), 3, Qt::SolidLine, Qt::RoundCap));
    switch (glyph) {
    case glReplace:
        p.drawLine(QPointF(20, 4), QPointF(30, 4));
        p.drawLine(QPointF(26, 1), QPointF(30, 4));
        p.drawLine(QPointF(26, 7), QPointF(30, 4));
        break;
    case glFindPrevious:
        p.drawLine(QPointF(27, 12), QPointF(27, 2));
        p.drawLine(QPointF(23, 6), QPointF(27, 2));
        p.drawLine(QPointF(31, 6), QPointF(27, 2));
        break;
    case glFindNext:
        p.drawLine(QPointF(27, 2), QPointF(27, 12));
        p.drawLine(QPointF(23, 8), QPointF(27, 12));
        p.drawLine(QPointF(31, 8), QPointF(27, 12));
        break;
    default:
        break;
    }
    return QIcon(pixmap);
}

void GiveIcon(QAction* action, const char* themeName, TGlyph glyph) {
    const QIcon themed = QIcon::fromTheme(QLatin1String(themeName));
    action->setIcon(themed.isNull() ? Glyph(glyph) : themed);
}

} // namespace

void THauptForm::CreateEditAndPrint() {
    FEditPrompts = std::make_unique<TWidgetEditPrompts>(this);
    FEdit = new TEditCommands(*FDocuments, this, FEditPrompts.get());
    addActions(FEdit->Actions());
    connect(FEdit, &TEditCommands::CommandExecuted, this, [this] { ShowStatus(false); });
    FEdit->LoadFromIni(TUnicodeIniFile::CreateForRead(Paths.IniName), Settings.FindText,
                       Settings.ReplaceText);

    FPrintPrompts = std::make_unique<TWidgetPrintPrompts>(this);
    FPrint = new TPrintCommands(*FDocuments, Settings.Printer, Settings.PrinterName, this,
                                FPrintPrompts.get());
    addActions(FPrint->Actions());

    GiveIcon(FEdit->Action("ActionFind"), "edit-find", glFind);
    GiveIcon(FEdit->Action("ActionReplace"), "edit-find-replace", glReplace);
    GiveIcon(FEdit->Action("ActionFindPrev"), "go-up", glFindPrevious);
    GiveIcon(FEdit->Action("ActionFindNext"), "go-down", glFindNext);
    GiveIcon(FPrint->Action("ActionPrint"), "document-print", glPrint);
}

void THauptForm::SetEditPrompts(TEditPrompts* prompts) {
    FEditPrompts.reset(prompts);
    FEdit->SetPrompts(prompts);
}

void THauptForm::SetPrintPrompts(TPrintPrompts* prompts) {
    FPrintPrompts.reset(prompts);
    FPrint->SetPrompts(prompts);
}

QWidget* THauptForm::CreateFileBrowser(QWidget* parent) {
    TFileBrowser::THost host;
    host.Types = [this]() -> const TEditPropertiesTable& { return Settings.EditProps; };
    host.ProjectFolder = [this] { return FHtmPath; };
    host.ProjectName = [this] { return FProjectBox ? FProjectBox->currentText() : QString(); };
    host.OpenDocument = [this](const QString& file) { return OpenDocument(file); };
    host.OpenDialog = [this] { ActionOpenExecute(); };
    host.AskText = [this](const QString& title, const QString& label, QString& text) {
        return FAuthoringPrompts->AskText(title, label, text, nullptr);
    };
    FFileBrowser = new TFileBrowser(std::move(host), parent);
    connect(FFileBrowser, &TFileBrowser::FolderChanged, this, [this] { ShowStatus(false); });
    // The browser shows the folder of the document that became active, was opened or saved.
    auto sync = [this](TMDIForm* doc) {
        if (doc && doc->HasFile()) SyncFileBrowser(doc->TextName());
    };
    connect(FDocuments, &TDocumentManager::ActiveChanged, this, sync);
    connect(FDocuments, &TDocumentManager::DocumentRenamed, this, sync);
    return FFileBrowser;
}

void THauptForm::SyncFileBrowser(const QString& fileName) {
    if (FFileBrowser) FFileBrowser->SyncFileBrowser(fileName);
}

void THauptForm::FollowProjectRoot() {
    // A new project folder is shown unless the tree is already inside it.
    if (!FFileBrowser || FHtmPath == FBrowserRoot) return;
    FBrowserRoot = FHtmPath;
    FFileBrowser->ShowProjectRoot(FHtmPath);
}
