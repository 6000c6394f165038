#include "shell/Quillfrm.h"

#include "common/MsgDialogs.h"
#include "document/Lexers.h"
#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "keyboard/KeyLayout.h"
#include "lang/Gettext.h"
#include "lang/LangIds.h"
#include "shell/AppVersion.h"
#include "shell/HtmlStart.h"
#include "shell/IniFileUtils.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

struct TActionDef {
    const char* Name;
    int Tag;
    const char* Caption;
    const char* Hint;
    const char* Category;
    uint16_t Key;
    uint16_t Shift;
};

using namespace KeyCodes;

// Actions of the main window and those it runs on the active document.
const TActionDef ActionTable[] = {
    {"ActionNewHtml", 1001, N_("&Html document"), N_("New Html document"), N_("File"), 0, 0},
    {"ActionNewCss", 1002, N_("&Central style sheets"), N_("New CSS file"), N_("File"), 0, 0},
    {"ActionNewJs", 1003, N_("&Javascript"), N_("New Javascript file"), N_("File"), 0, 0},
    {"ActionNewText", 1004, N_("&Text document"), N_("New text document"), N_("File"), 0, 0},
    {"ActionClose", 1006, N_("&Close"), N_("Close document"), N_("File"), 0, 0},
    {"ActionSave", 1008, N_("&Save"), N_("Save document"), N_("File"), 0x71 /* F2 */, 0},
    {"ActionSaveAs", 1009, N_("Save &as .."), N_("Save document as new file"), N_("File"), 0, 0},
    {"ActionSaveAll", 1010, N_("Save &all"), N_("Save all changed documents"), N_("File"), 0, 0},
    {"ActionExit", 1011, N_("&Quit"), N_("Quit program"), N_("File"), 0, 0},
    {"ActionNewPhp", 1012, N_("P&hp file"), N_("New PHP file"), N_("File"), 0, 0},
    {"ActionNewPerl", 1013, N_("&Perl script"), N_("New Perl script"), N_("File"), 0, 0},
    {"ActionNewVbs", 1014, N_("&Visual Basic script"), N_("New Visual Basic script"), N_("File"), 0, 0},
    // document window actions
    {"ActionUndo", 2014, N_("&Undo"), N_("Undo last change"), N_("Actions"), VK_BACK, ssAlt},
    {"ActionRedo", 2022, N_("&Redo"), N_("Redo last change"), N_("Actions"), VK_BACK, ssShift | ssAlt},
    {"ActionCut", 0, N_("&Cut"), N_("Cut selection"), N_("Actions"), 0, 0},
    {"ActionCopy", 0, N_("C&opy"), N_("Copy selection"), N_("Actions"), 0, 0},
    {"ActionPaste", 0, N_("&Insert"), N_("Insert from clipboard"), N_("Actions"), 0, 0},
    {"ActionPreviousWin", 4419, N_("&Previous"), N_("Previous document"), N_("Global"), 0x76 /* F7 */, 0},
    {"ActionNextWin", 4420, N_("&Next"), N_("Next document"), N_("Global"), 0x77 /* F8 */, 0},
};

uint32_t WindowColorInt() {
    const QColor c = QApplication::palette().color(QPalette::Base);
    return static_cast<uint32_t>(RgbInt(c.red(), c.green(), c.blue()));
}

} // namespace

// ---------------------------------------------------------------------------
// Creation

THauptForm::THauptForm(const TCommandLine& commandLine, QWidget* parent)
    : QMainWindow(parent), CommandLine(commandLine) {
    setObjectName(QStringLiteral("HauptForm"));
    // 3.1 paths and version texts
    Paths = TAppPaths::ForThisProcess(CommandLine);
    ProgVersName = AppVersion::ProgramName();
    ProgVers = AppVersion::ProgVers(AppVersion::ProgramVersion());
    ProgVersDate = QLocale::system().toString(QFileInfo(QCoreApplication::applicationFilePath()).lastModified().date(),
                                              QLocale::ShortFormat);
    ApplicationTitle = ProgVersName;
    // 3.3 caption
    setWindowTitle(Tr("Quill") + ProgVers);
    // 3.4
    FIdList.Clear();
    ComLineFiles = CommandLine.Files.join(u',');
    IdeDecComma = Gettext::CurrentLanguage().compare(QStringLiteral("en"), Qt::CaseInsensitive) != 0 &&
                  !Gettext::CurrentLanguage().isEmpty();
    // 3.6 configuration
    TAppSettings::TEnvironment env;
    env.WindowColor = static_cast<TColorInt>(WindowColorInt());
    env.SystemLanguageId = LangIds::SystemLanguageId();
    env.UiLanguageIsEnglish = !IdeDecComma;
    Settings.Read(TUnicodeIniFile::CreateForRead(Paths.IniName), env);
    IdeDecComma = Settings.DecimalComma;
    StdPath = Settings.StdPath;
    // 3.8 highlighters
    LoadHighlighterSchemes();

    CreateActions();
    CreateMenus();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FTabs = new QTabBar(central);
    FTabs->setObjectName(QStringLiteral("tsDocuments"));
    FTabs->setDocumentMode(true);
    FTabs->setExpanding(false);
    FTabs->setUsesScrollButtons(true);
    FDocArea = new QStackedWidget(central);
    FDocArea->setObjectName(QStringLiteral("DocumentArea"));
    layout->addWidget(FTabs);
    layout->addWidget(FDocArea, 1);
    setCentralWidget(central);
    connect(FTabs, &QTabBar::currentChanged, this, &THauptForm::OnTabChanged);
    CreateStatusBar();

    // 3.10
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &THauptForm::OnApplicationStateChanged);
    FHtmPath = StdPath;

    // The default layout; the key file comes with the keyboard layout editor.
    std::vector<KeyLayout::TActionKey> keys;
    for (const TActionDef& d : ActionTable)
        if (d.Tag > 1001) keys.push_back({static_cast<uint16_t>(d.Tag), d.Key, d.Shift});
    ActKeyStrokes = KeyLayout::Default(keys);
    for (const TActionDef& d : ActionTable) {
        if (d.Tag <= 1001) continue;
        QAction* a = FActions.value(QLatin1String(d.Name));
        const TKeyStroke* s = KeyLayout::Find(ActKeyStrokes, static_cast<uint16_t>(d.Tag));
        QList<QKeySequence> shortcuts;
        if (s && s->Key) shortcuts << QKeySequence(QtCombination(s->Key, s->Shift));
        if (qstrcmp(d.Name, "ActionSave") == 0) shortcuts << QKeySequence(Qt::CTRL | Qt::Key_S);
        a->setShortcuts(shortcuts);
    }
}

THauptForm::~THauptForm() = default;

void THauptForm::LoadHighlighterSchemes() {
    for (int k = 0; k < HighlighterCount; ++k) {
        const auto kind = static_cast<THighlighterKind>(k);
        Highlighters[static_cast<size_t>(k)] = Lexers::DefaultScheme(kind);
    }
    for (int t = ftHtml; t <= ftPerl; ++t) {
        THighlighterKind kind;
        if (!HighlighterOfType(static_cast<TFileTypes>(t), kind)) continue;
        const QString section = FileTypeSection(static_cast<TFileTypes>(t));
        // Beside the configuration file first, then the program's default.
        QString file = Paths.Companion(u'-' + section, QStringLiteral("hlt"));
        if (!QFileInfo::exists(file))
            file = Paths.FindData(Paths.ProgramBaseName + u'-' + section + QStringLiteral(".hlt"));
        if (!file.isEmpty()) Highlighters[static_cast<size_t>(kind)].LoadFromFile(file);
    }
}

void THauptForm::CreateActions() {
    for (const TActionDef& d : ActionTable) {
        auto* a = new QAction(Tr(d.Caption), this);
        a->setObjectName(QLatin1String(d.Name));
        a->setToolTip(Tr(d.Hint));
        a->setStatusTip(Tr(d.Hint));
        a->setData(d.Tag);
        a->setProperty("category", QString::fromLatin1(d.Category));
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        FActions.insert(QLatin1String(d.Name), a);
    }
    auto newDoc = [this](const char* name, TFileTypes type) {
        connect(FActions.value(QLatin1String(name)), &QAction::triggered, this, [this, type] { NewDocument(type); });
    };
    newDoc("ActionNewHtml", ftHtml);
    newDoc("ActionNewCss", ftCss);
    newDoc("ActionNewJs", ftJs);
    newDoc("ActionNewText", ftText);
    newDoc("ActionNewPhp", ftPhp);
    newDoc("ActionNewPerl", ftPerl);
    newDoc("ActionNewVbs", ftVbs);
    connect(FActions.value("ActionClose"), &QAction::triggered, this, [this] {
        if (TMDIForm* doc = ActiveMDI()) CloseDocument(doc);
    });
    connect(FActions.value("ActionSave"), &QAction::triggered, this, [this] {
        if (TMDIForm* doc = ActiveMDI()) SaveTextFromMDI(doc, true);
    });
    connect(FActions.value("ActionSaveAs"), &QAction::triggered, this, [this] {
        if (TMDIForm* doc = ActiveMDI()) {
            if (doc->Status != tsNew) doc->Status = tsChange;
            SaveTextFromMDI(doc, true);
        }
    });
    connect(FActions.value("ActionSaveAll"), &QAction::triggered, this, [this] {
        for (TMDIForm* doc : FDocs) SaveTextFromMDI(doc, false);
    });
    connect(FActions.value("ActionExit"), &QAction::triggered, this, &THauptForm::ActionExitExecute);
    auto onDoc = [this](const char* name, void (TMDIForm::*handler)()) {
        connect(FActions.value(QLatin1String(name)), &QAction::triggered, this, [this, handler] {
            if (TMDIForm* doc = ActiveMDI()) (doc->*handler)();
        });
    };
    onDoc("ActionUndo", &TMDIForm::ActionUndoExecute);
    onDoc("ActionRedo", &TMDIForm::ActionRedoExecute);
    onDoc("ActionCut", &TMDIForm::ActionCutExecute);
    onDoc("ActionCopy", &TMDIForm::ActionCopyExecute);
    onDoc("ActionPaste", &TMDIForm::ActionPasteExecute);
    connect(FActions.value("ActionPreviousWin"), &QAction::triggered, this, [this] {
        if (TMDIForm* doc = ActiveMDI()) PreviousMDI(doc->DocId);
    });
    connect(FActions.value("ActionNextWin"), &QAction::triggered, this, [this] {
        if (TMDIForm* doc = ActiveMDI()) NextMDI(doc->DocId);
    });
}

void THauptForm::CreateMenus() {
    QMenu* file = menuBar()->addMenu(Tr("&File"));
    file->setObjectName(QStringLiteral("itmFile"));
    QMenu* newMenu = file->addMenu(Tr("&New"));
    newMenu->setObjectName(QStringLiteral("itmNew"));
    for (const char* name : {"ActionNewHtml", "ActionNewCss", "ActionNewJs", "ActionNewPhp", "ActionNewPerl",
                             "ActionNewVbs", "ActionNewText"})
        newMenu->addAction(FActions.value(QLatin1String(name)));
    file->addAction(FActions.value("ActionSave"));
    file->addAction(FActions.value("ActionSaveAs"));
    file->addAction(FActions.value("ActionSaveAll"));
    file->addSeparator();
    file->addAction(FActions.value("ActionClose"));
    file->addSeparator();
    file->addAction(FActions.value("ActionExit"));

    QMenu* edit = menuBar()->addMenu(Tr("&Edit"));
    edit->setObjectName(QStringLiteral("itmEdit"));
    for (const char* name : {"ActionUndo", "ActionRedo"}) edit->addAction(FActions.value(QLatin1String(name)));
    edit->addSeparator();
    for (const char* name : {"ActionCut", "ActionCopy", "ActionPaste"})
        edit->addAction(FActions.value(QLatin1String(name)));

    QMenu* window = menuBar()->addMenu(Tr("&Window"));
    window->setObjectName(QStringLiteral("itmWindow"));
    window->addAction(FActions.value("ActionPreviousWin"));
    window->addAction(FActions.value("ActionNextWin"));
}

void THauptForm::CreateStatusBar() {
    static const int widths[6] = {197, 85, 85, 175, 60, 50};
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setMinimumWidth(widths[i]);
        label->setFrameShape(QFrame::StyledPanel);
        statusBar()->addWidget(label, i == 5 ? 1 : 0);
        FStatusPanels[static_cast<size_t>(i)] = label;
    }
}

// ---------------------------------------------------------------------------
// Start-up

bool THauptForm::Init() {
    FSplash = new TSplashForm;
    FSplash->SetVersion(AppVersion::VersionText(AppVersion::ProgramVersion()),
                        AppVersion::SplashCopyright(AppVersion::Copyright()));
    FSplash->show();
    FSplash->SetStatus(Tr("Loading project ..."));

    // 4.8 the projects root
    if (StdPath.isEmpty()) {
        StdPath = Paths.UserPath;
        TFileRequest request;
        request.Mode = TFileRequest::ChooseFolder;
        request.Title = Tr("Root directory for projects");
        request.Folder = StdPath;
        request.AllowCreateFolder = true;
        FSplash->hide();
        const QStringList chosen = Prompt().ChooseFiles(request);
        if (chosen.isEmpty()) {
            delete FSplash;
            FSplash = nullptr;
            return false;
        }
        StdPath = IncludeTrailingDelimiter(chosen.first());
        FSplash->show();
    } else {
        StdPath = IncludeTrailingDelimiter(StdPath);
    }
    // 4.9
    ProjFilePath = StdPath + QStringLiteral("Quill-Projects");
    FHtmPath = StdPath;

    // Files named on the command line; one that does not exist is skipped.
    for (const QString& name : CommandLine.Files) {
        const QFileInfo info(name);
        if (!info.exists() || info.isDir()) continue;
        FSplash->SetFile(info.absoluteFilePath());
        OpenDocument(info.absoluteFilePath());
    }
    if (FDocs.isEmpty()) NewDocument(ftHtml);

    delete FSplash;
    FSplash = nullptr;
    FInitDone = true;
    return true;
}

void THauptForm::ShowWithStoredGeometry() {
    const TFormGeometry& g = Settings.Form;
    resize(std::max(200, g.Width), std::max(150, g.Height));
    move(g.Left, g.Top);
    if (g.State == 2) showMaximized();
    else show();
    if (TMDIForm* doc = ActiveMDI()) doc->TextBuffer()->setFocus();
}

// ---------------------------------------------------------------------------
// Documents

int THauptForm::GetId() { return ++FNextId; }

TMDIForm* THauptForm::DocumentById(int id) const {
    for (TMDIForm* d : FDocs)
        if (d->DocId == id) return d;
    return nullptr;
}

int THauptForm::IndexOfDocument(const TMDIForm* doc) const {
    return static_cast<int>(FDocs.indexOf(const_cast<TMDIForm*>(doc)));
}

TMDIForm* THauptForm::ActiveMDI() const {
    return qobject_cast<TMDIForm*>(FDocArea ? FDocArea->currentWidget() : nullptr);
}

void THauptForm::ApplyTypeSettings(TMDIForm* doc) {
    const auto t = static_cast<size_t>(doc->FileType);
    THighlighterKind kind;
    const THighlighterScheme* scheme = HighlighterOfType(doc->FileType, kind) ? &Highlighters[kind] : nullptr;
    doc->SetProperties(scheme, Settings.EditProps[t], Settings.Gutters[t]);
    doc->SetBackground(Settings.EditProps[t].BgColor);
}

TMDIForm* THauptForm::NewWindow(TFileTypes fileType) {
    auto* doc = new TMDIForm(this, fileType, FDocArea);
    // Without a project: ANSI, no byte order mark, the default dictionary language.
    doc->Encoding = seAnsi;
    doc->UseBom = false;
    doc->SetTextLangId(static_cast<uint16_t>(Settings.DictionaryLanguage));
    ApplyTypeSettings(doc);
    doc->TextBuffer()->SetKeyStrokes(ActKeyStrokes);
    connect(doc, &TMDIForm::ContextMenuRequested, this, &THauptForm::ShowDocumentContextMenu);
    FIdList.Add(doc->DocId);
    return doc;
}

void THauptForm::ActivateDocument(TMDIForm* doc) {
    const int index = IndexOfDocument(doc);
    if (index < 0) return;
    if (FTabs->currentIndex() != index) FTabs->setCurrentIndex(index);
    else OnTabChanged(index);
}

TMDIForm* THauptForm::NewDocument(TFileTypes fileType) {
    TMDIForm* doc = NewWindow(fileType);
    ++FNewCounter;
    doc->InitNewText(QStringLiteral("*New") + QString::number(FNewCounter), FHtmPath, doc->Encoding);
    // New documents go right after the current tab.
    const int at = FTabs->count() == 0 ? 0 : FTabs->currentIndex() + 1;
    FSyncingTabs = true;
    FDocs.insert(at, doc);
    FDocArea->addWidget(doc);
    FTabs->insertTab(at, doc->TextName);
    FSyncingTabs = false;
    for (int i = 0; i < FDocs.size(); ++i) FDocs[i]->WinIndex = i;
    ActivateDocument(doc);
    return doc;
}

bool THauptForm::OpenDocument(const QString& fileName) {
    const QString full = QFileInfo(fileName).absoluteFilePath();
    for (TMDIForm* d : FDocs) {
        if (d->Status != tsNew && d->TextName == full) {
            ActivateDocument(d);
            return true;
        }
    }
    TMDIForm* doc = NewWindow(FileTypeOfExtension(full, Settings.EditProps));
    if (!doc->LoadText(full)) {
        FIdList.Remove(doc->DocId);
        delete doc;
        return false;
    }
    FSyncingTabs = true;
    FDocs.append(doc);
    FDocArea->addWidget(doc);
    FTabs->addTab(QFileInfo(full).fileName());
    FTabs->setTabToolTip(FTabs->count() - 1, full);
    FSyncingTabs = false;
    for (int i = 0; i < FDocs.size(); ++i) FDocs[i]->WinIndex = i;
    ActivateDocument(doc);
    return true;
}

void THauptForm::OnTabChanged(int index) {
    if (FSyncingTabs || index < 0 || index >= FDocs.size()) return;
    TMDIForm* previous = ActiveMDI();
    TMDIForm* doc = FDocs[index];
    if (previous && previous != doc) previous->Deactivate();
    FDocArea->setCurrentWidget(doc);
    FIdList.Add(doc->DocId);
    doc->Activate();
    ShowStatus(false);
}

void THauptForm::PreviousMDI(int) {
    if (FIdList.Count() < 2) return;
    if (TMDIForm* d = DocumentById(FIdList.Previous())) ActivateDocument(d);
}

void THauptForm::NextMDI(int) {
    if (FIdList.Count() < 2) return;
    if (TMDIForm* d = DocumentById(FIdList.Next())) ActivateDocument(d);
}

bool THauptForm::CloseDocument(TMDIForm* doc) {
    if (!doc->AskForSave()) return false;
    if (!doc->TsvName.isEmpty() && QFileInfo::exists(doc->TsvName)) QFile::remove(doc->TsvName);
    CloseMDI(doc->WinIndex, doc->DocId, doc->TextName, doc->Status);
    return true;
}

void THauptForm::CloseMDI(int index, int docId, const QString&, TTextStatus status) {
    TMDIForm* doc = DocumentById(docId);
    if (!doc) return;
    if (index < 0 || index >= FDocs.size() || FDocs[index] != doc) index = IndexOfDocument(doc);
    const int next = FIdList.Remove(docId);
    FSyncingTabs = true;
    FDocs.removeAt(index);
    FTabs->removeTab(index);
    FDocArea->removeWidget(doc);
    FSyncingTabs = false;
    for (int i = 0; i < FDocs.size(); ++i) FDocs[i]->WinIndex = i;
    doc->deleteLater();
    if (status == tsClose || FClosing) return;
    if (FDocs.isEmpty()) {
        NewDocument(ftHtml);
        return;
    }
    if (TMDIForm* d = DocumentById(next)) ActivateDocument(d);
}

bool THauptForm::CloseAllDocuments(bool ask) {
    if (ask) {
        bool anyModified = false;
        for (TMDIForm* d : FDocs) anyModified |= d->Modified();
        if (anyModified && ConfirmDialog(MainCaption(), Tr("Save changed files?"))) {
            for (TMDIForm* d : FDocs)
                if (d->Modified()) SaveTextFromMDI(d, true);
        }
        for (TMDIForm* d : FDocs) d->Buffer().SetModified(false);
    }
    FClosing = true;
    // Last first.
    while (!FDocs.isEmpty()) {
        TMDIForm* doc = FDocs.last();
        doc->Status = tsClose;
        if (!doc->AskForSave()) {
            FClosing = false;
            return false;
        }
        if (!doc->TsvName.isEmpty() && QFileInfo::exists(doc->TsvName)) QFile::remove(doc->TsvName);
        CloseMDI(doc->WinIndex, doc->DocId, doc->TextName, tsClose);
    }
    FClosing = false;
    return true;
}

QStringList THauptForm::SaveFilters(TFileTypes type) const {
    const TFileTypeInfo& info = FileTypeInfo(type);
    QString mask = QString::fromLatin1(info.FilterMask);
    mask.replace(u';', u' ');
    return {FileTypeDescription(type) + QStringLiteral(" (") + mask + u')', Tr("all") + QStringLiteral(" (*)")};
}

bool THauptForm::SaveTextFromMDI(TMDIForm* doc, bool unchangedText) {
    if (!unchangedText && !doc->Modified()) return true;
    if (doc->Status != tsOld) {
        TFileRequest request;
        request.Mode = TFileRequest::Save;
        request.Title = doc->Caption() + Tr(" save as");
        request.Folder = doc->TextPath;
        request.Filters = SaveFilters(doc->FileType);
        request.DefaultExtension = QString::fromLatin1(FileTypeInfo(doc->FileType).DefaultExtension);
        request.FileName = doc->Status == tsNew ? QString() : QFileInfo(doc->TextName).fileName();
        QString chosen;
        while (true) {
            const QStringList files = Prompt().ChooseFiles(request);
            if (files.isEmpty()) {
                if (doc->Status == tsChange) doc->Status = tsOld;
                return false;
            }
            chosen = QFileInfo(files.first()).absoluteFilePath();
            if (!QFileInfo::exists(chosen)) break;
            if (ConfirmDialog(TMsgPos{doc->XAtCursor(), doc->YAtCursor()}, MainCaption(),
                              MsgFormat(Tr("File: \"%s\" already exists!") + QStringLiteral("\r\n") +
                                            Tr("Overwrite file?"),
                                        {chosen})))
                break;
        }
        doc->TextName = chosen;
        doc->TextPath = QFileInfo(chosen).absolutePath() + u'/';
        doc->setWindowTitle(chosen);
        const int index = IndexOfDocument(doc);
        FTabs->setTabText(index, QFileInfo(chosen).fileName());
        FTabs->setTabToolTip(index, chosen);
    }
    const bool ok = doc->SaveText();
    ShowStatus(true);
    return ok;
}

void THauptForm::ShowDocumentContextMenu(const QPoint& globalPos) {
    QMenu menu(this);
    for (const char* name : {"ActionUndo", "ActionRedo"}) menu.addAction(FActions.value(QLatin1String(name)));
    menu.addSeparator();
    for (const char* name : {"ActionCut", "ActionCopy", "ActionPaste"})
        menu.addAction(FActions.value(QLatin1String(name)));
    menu.addSeparator();
    QAction* selectWord = menu.addAction(Tr("&Select word"));
    connect(selectWord, &QAction::triggered, this, [this] {
        if (TMDIForm* d = ActiveMDI()) d->ActionSelectWordExecute();
    });
    menu.exec(globalPos);
}

// ---------------------------------------------------------------------------
// Status

void THauptForm::ShowStatus(bool updateTabs) {
    TMDIForm* doc = ActiveMDI();
    if (updateTabs) {
        for (int i = 0; i < FDocs.size(); ++i) {
            const TMDIForm* d = FDocs[i];
            const QString name = d->Status == tsNew ? d->TextName : QFileInfo(d->TextName).fileName();
            FTabs->setTabText(i, d->Modified() ? name + QStringLiteral(" *") : name);
        }
    }
    const QFontMetrics fm(FStatusPanels[0]->font());
    FStatusPanels[0]->setText(fm.elidedText(QStringLiteral("Root-Path: ") + FHtmPath, Qt::ElideMiddle, 190));
    if (doc) {
        const TBufferCoord caret = doc->Buffer().CaretXY();
        FStatusPanels[1]->setText(QString::asprintf("%6d:%3d", caret.Line, caret.Char));
        FStatusPanels[2]->setText(doc->Modified() ? Tr("Modified") : QString());
        FStatusPanels[3]->setText(u'[' + TextFile::EncodingDisplayName(doc->Encoding) + u']');
        FStatusPanels[4]->setText(doc->TextBuffer()->InsertMode() ? Tr("Insert") : Tr("Overwrite"));
        FStatusPanels[5]->setText(FileTypeDescription(doc->FileType) + QStringLiteral(": ") + doc->GetTextName());
    } else {
        for (int i = 1; i < 6; ++i) FStatusPanels[static_cast<size_t>(i)]->clear();
    }
    UpdateActions();
}

void THauptForm::UpdateActions() {
    TMDIForm* doc = ActiveMDI();
    const bool has = doc != nullptr;
    for (const char* name : {"ActionClose", "ActionSave", "ActionSaveAs", "ActionSaveAll", "ActionUndo",
                             "ActionRedo", "ActionCut", "ActionCopy", "ActionPaste", "ActionPreviousWin",
                             "ActionNextWin"})
        FActions.value(QLatin1String(name))->setEnabled(has);
    if (!has) return;
    FActions.value("ActionUndo")->setEnabled(doc->Buffer().CanUndo());
    FActions.value("ActionRedo")->setEnabled(doc->Buffer().CanRedo());
    FActions.value("ActionPreviousWin")->setEnabled(FDocs.size() > 1);
    FActions.value("ActionNextWin")->setEnabled(FDocs.size() > 1);
}

void THauptForm::OnApplicationStateChanged(Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive && !FClosing)
        if (TMDIForm* doc = ActiveMDI()) doc->UpdateText();
}

bool THauptForm::eventFilter(QObject* watched, QEvent* event) { return QMainWindow::eventFilter(watched, event); }

// ---------------------------------------------------------------------------
// Shutdown

void THauptForm::ActionExitExecute() {
    if (!CloseAllDocuments(true)) return;
    close();
}

void THauptForm::closeEvent(QCloseEvent* event) {
    // Every document may veto.
    for (TMDIForm* doc : FDocs) {
        if (!doc->AskForSave()) {
            event->ignore();
            FRestartRequested = false;
            return;
        }
    }
    hide();
    if (!CloseAllDocuments(false)) {
        show();
        event->ignore();
        FRestartRequested = false;
        return;
    }
    if (FInitDone) SaveSettings();
    event->accept();
}

bool THauptForm::SaveSettings() {
    Settings.StdPath = StdPath;
    Settings.DecimalComma = IdeDecComma;
    const bool normal = !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    Settings.Form.State = (windowState() & Qt::WindowMaximized) ? 2 : (windowState() & Qt::WindowMinimized) ? 1 : 0;
    if (normal) {
        Settings.Form.Left = x();
        Settings.Form.Top = y();
        Settings.Form.Width = width();
        Settings.Form.Height = height();
    }
    auto ini = TUnicodeIniFile::CreateForWrite(Paths.IniName);
    Settings.Write(ini, normal);
    if (!ini.UpdateFile()) {
        ErrorDialog(TMsgText::Raw(QString(), ini.LastError()));
        ini.DiscardChanges();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Restart

QStringList THauptForm::RestartArguments() const { return CommandLine.Options; }

bool THauptForm::AskRestart(const QString& question) {
    if (!ConfirmDialog(TMsgPos::CenterMain(), question)) return false;
    const QFileInfo self(QCoreApplication::applicationFilePath());
    if (!self.exists() || !self.isExecutable()) {
        ErrorDialog(TMsgText::Raw(QString(), Tr("Restart failed!\r\n") +
                                                 Tr("The program file cannot be started: ") + self.filePath()));
        return false;
    }
    FRestartRequested = true;
    close();
    return FRestartRequested;
}

bool THauptForm::StartRestart() {
    if (!FRestartRequested) return false;
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), RestartArguments());
}
