#include "shell/Quillfrm.h"
#include "preview/WebBrowserWin.h"
#include "preview/WebView.h"

#include "authoring/AuthoringActions.h"
#include "authoring/WidgetAuthoringPrompts.h"
#include "common/FolderChooser.h"
#include "common/MsgDialogs.h"
#include "common/WidgetPrompt.h"
#include "document/EditCommands.h"
#include "document/FindReplDlg.h"
#include "document/QuillMDI.h"
#include "foundation/AppVersion.h"
#include "foundation/Format.h"
#include "foundation/Gettext.h"
#include "foundation/IniFileUtils.h"
#include "lang/LangIds.h"
#include "lang/TranslateWindow.h"
#include "print/PrintCommands.h"
#include "shell/FileTabs.h"
#include "shell/HtmlStart.h"
#include "spell/SpellCommands.h"
#include "spell/SpellLanguages.h"
#include "tools/AnchorPage.h"
#include "tools/MacroPanel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

namespace {

TColorInt WindowColorInt() {
    const QColor c = QApplication::palette().color(QPalette::Base);
    return RgbInt(c.red(), c.green(), c.blue());
}

TMsgPos MousePos() {
    const QPoint p = Placement::MousePosition(0);
    return TMsgPos{p.x(), p.y()};
}

} // namespace

THauptForm::THauptForm(const TCommandLine& commandLine, TAppPromptContext& prompts, QWidget* parent)
    : QMainWindow(parent), CommandLine(commandLine), FPrompts(prompts), FPromptUse(prompts) {
    setObjectName(QStringLiteral("HauptForm"));
    // Paths and version texts
    Paths = TAppPaths::ForThisProcess(CommandLine);
    ProgVersName = AppVersion::ProgramName();
    ProgVers = AppVersion::ProgVers(AppVersion::ProgramVersion());
    ProgVersDate = QLocale::system().toString(
        QFileInfo(QCoreApplication::applicationFilePath()).lastModified().date(),
        QLocale::ShortFormat);
    ApplicationTitle = ProgVersName;
    setWindowTitle(Tr("Quill") + ProgVers);
    ComLineFiles = CommandLine.Files.join(u',');
    LanguageCode = LangUtils::StartupLanguageCode(CommandLine, Paths.LangConfigName);
    Languages.Load();
    if (!LanguageCode.isEmpty()) Languages.LoadLanguageNames(LanguageCode);
    const QString uiLanguage = Gettext::CurrentLanguage();
    IdeDecComma =
        !uiLanguage.isEmpty() && uiLanguage.compare(QStringLiteral("en"), Qt::CaseInsensitive) != 0;

    // The configuration file
    TAppSettings::TEnvironment env;
    env.WindowColor = WindowColorInt();
    // The default dictionary language: the user's language as the dictionaries name it
    // (Hungarian is 14 there), else the system's id.
    env.SystemLanguageId =
        SpellLanguages::IdOfLocale(LangIds::LocaleOfId(LangIds::SystemLanguageId()));
    if (!env.SystemLanguageId) env.SystemLanguageId = LangIds::SystemLanguageId();
    env.UiLanguageIsEnglish = !IdeDecComma;
    // An unreadable configuration is moved aside before anything reads or
    // writes it: the program runs on defaults and the user's file survives.
    QString unreadable;
    const QString aside = TUnicodeIniFile::SetAsideUnreadable(Paths.IniName, &unreadable);
    if (!aside.isEmpty())
        FConfigProblem = FormatSafe(Tr("The configuration file\r\n%s\r\ncannot be read (%s).\r\n"
                                       "The program starts with default settings; the file "
                                       "is kept as\r\n%s"),
                                    {Paths.IniName, unreadable, aside});
    Settings.Read(TUnicodeIniFile::CreateForRead(Paths.IniName), env);
    IdeDecComma = Settings.DecimalComma;
    StdPath = Settings.StdPath;
    AutoSaveTime = Settings.AutoSave;
    FNormalBounds =
        QRect(Settings.Form.Left, Settings.Form.Top, Settings.Form.Width, Settings.Form.Height);
    // File names on this system differ by case.
    FRecentFiles.SetCaseSensitive(true);
    FRecentFiles.LoadFromIni(TUnicodeIniFile::CreateForRead(Paths.IniName),
                             QStringLiteral("RecentFiles"));

    LoadHighlighterSchemes();

    // The authoring commands run on the active document.
    auto widgetPrompts = std::make_unique<TWidgetAuthoringPrompts>(this, &FLinkHistories);
    widgetPrompts->SetIniName(Paths.IniName);
    FAuthoringPrompts = std::move(widgetPrompts);
    FMarkup = std::make_unique<TMarkupShared>();
    FMarkup->OpenTextDocument = [this](TMDIForm* from, const QString& text) {
        OpenTextDocument(from, text);
    };
    FAuthoringContext = std::make_unique<TMDIAuthoringContext>(
        Settings.CustomColors, *FAuthoringPrompts, &Settings.FileSizeFormat, &FLinkHistories,
        &LinkCaseMode);
    FAuthoringContext->SetMarkup(FMarkup.get());
    FAuthoring = new TAuthoringActions(this, [this]() -> TAuthoringContext* {
        TMDIForm* doc = ActiveMDI();
        if (!doc) return nullptr;
        FAuthoringContext->SetDocument(doc);
        return FAuthoringContext.get();
    });
    addActions(FAuthoring->Actions());
    connect(FAuthoring, &TAuthoringActions::CommandExecuted, this, [this] { ShowStatus(false); });

    ConnectDocumentManager();
    CreateEditAndPrint();
    CreateMacroPanel();
    CreateActions();
    CreateAreas();
    CreateMenus();
    CreateProjectPage();
    CreateSearchPage();
    CreateAnchorPage();
    PlaceMacroPanel();
    CreateTransfer();
    CreateToolBars();
    CreateStatusBar();
    CreatePreview();
    ReadProjectList();
    FSearchPage->LoadSettings(TUnicodeIniFile::CreateForRead(Paths.IniName), Settings.FileReplace);

    TranslateWindow::Translate(this, DomainDefault);
    ShowPageKeysInTips();
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &THauptForm::OnApplicationStateChanged);
    FHtmPath = StdPath;
    FAutoSaveTimer = new QTimer(this);
    connect(FAutoSaveTimer, &QTimer::timeout, this, &THauptForm::AutoSaveAll);
    SetAutoSaveTime(AutoSaveTime);
}

THauptForm::~THauptForm() {
    // The pages below send events and signals while they are taken down; the
    // window's filter and slots must not reach into a half-destroyed page.
    qApp->removeEventFilter(this);
    if (FLeftPanel) disconnect(FLeftPanel, nullptr, this, nullptr);
    // The page and the controller use the adapters over the documents, which
    // go before the window's children do.
    delete FTransfer;
    TSearchPage* search = FSearchPage;
    FSearchPage = nullptr;
    delete search;
    delete FAnchorPage;
    delete FMacroPanel;
    delete FPreview;
    delete FReference;
    // The new instance starts once every window of this one is gone and has
    // written its sections. The children go after this body in the order
    // they were made: a child made now goes last.
    if (FRestartRequested) {
        const QString program = QCoreApplication::applicationFilePath();
        const QStringList arguments = RestartArguments();
        const auto launch = RestartLauncher;
        auto* last = new QObject(this);
        connect(last, &QObject::destroyed, [launch, program, arguments] {
            if (launch) launch(program, arguments);
        });
    }
}

void THauptForm::SetAuthoringPrompts(TAuthoringPrompts* prompts) {
    // The context keeps a reference to the prompts: make a new one.
    FAuthoringPrompts.reset(prompts);
    FAuthoringContext = std::make_unique<TMDIAuthoringContext>(
        Settings.CustomColors, *FAuthoringPrompts, &Settings.FileSizeFormat, &FLinkHistories,
        &LinkCaseMode);
    FAuthoringContext->SetMarkup(FMarkup.get());
}

void THauptForm::LoadCharacterTable() {
    // The language's own table first, the plain one as the fallback.
    QStringList files;
    for (const QString& name : THtmlCharTable::FileNames(Gettext::CurrentLanguage())) {
        const QString found = Paths.FindData(name);
        if (!found.isEmpty()) files << found;
    }
    FMarkup->CharTable.LoadCharList(files);
}

void THauptForm::LoadDictionaries() {
    QStringList folders{QDir::cleanPath(Paths.DictPath)};
    for (const QString& folder : Paths.DataFolders()) {
        const QString dict = QDir::cleanPath(folder + QStringLiteral("dict"));
        if (!folders.contains(dict)) folders << dict;
    }
    FSpell->LoadDictionaries(folders, [this](int langId) {
        if (FSplash) FSplash->SetStatus(SpellLanguages::DisplayName(langId));
    });
}

bool THauptForm::Init() {
    FSplash = new TSplashForm;
    FSplash->SetVersion(AppVersion::VersionText(AppVersion::ProgramVersion()),
                        AppVersion::SplashCopyright(AppVersion::Copyright()));
    FSplash->show();
    FSplash->SetStatus(Tr("Loading dictionaries ..."));
    LoadDictionaries();
    FSplash->SetStatus(Tr("Loading project ..."));
    if (!FConfigProblem.isEmpty()) {
        FSplash->hide();
        ErrorDialog(TMsgText::Raw(QString(), FConfigProblem));
        FConfigProblem.clear();
        FSplash->show();
    }

    FPrompts.FolderHistoryIni = Paths.IniName;
    FPrompts.FolderHistorySection = QStringLiteral("RecentFolders");
    FPrompts.SetMainWindow(this);
    FLinkHistories.Load(TUnicodeIniFile::CreateForRead(Paths.IniName));
    LoadCharacterTable();
    LoadMacros();
    const QString layoutProblem = LoadKeyLayout();
    FSplash->hide();
    if (!layoutProblem.isEmpty()) ErrorDialog(TMsgText::Raw(QString(), layoutProblem));
    ApplyPreviewSettings();
    FSplash->show();

    // The projects root
    if (StdPath.isEmpty()) {
        QString folder = Paths.UserPath;
        FSplash->hide();
        if (!SelectFolder(Tr("Root directory for projects"), false, false, folder,
                          Paths.UserPath)) {
            delete FSplash;
            FSplash = nullptr;
            return false;
        }
        StdPath = IncludeTrailingDelimiter(folder);
        FSplash->show();
    } else {
        StdPath = IncludeTrailingDelimiter(StdPath);
    }
    ProjFilePath = StdPath + QStringLiteral("Quill-Projects");
    FHtmPath = StdPath;
    FollowProjectRoot();

    // The project: the default one when none is known, then the choice.
    if (FProjects.empty()) CreateDefaultProject();
    if (ProjectIndex < 0 || ProjectIndex >= ProjectCount()) ProjectIndex = 0;
    if (!StartupProjectChoice()) {
        delete FSplash;
        FSplash = nullptr;
        return false;
    }
    if (FDocuments->Count() == 0) NewDocument(ftHtml, false);

    delete FSplash;
    FSplash = nullptr;
    FInitDone = true;
    StoreProjectList();
    return true;
}

void THauptForm::ActionExitExecute() {
    // "&Quit" asks one question for all documents, then closes the window.
    if (!CloseAllDocuments(false)) return;
    close();
}

void THauptForm::closeEvent(QCloseEvent* event) {
    // A transfer still running is stopped first; the window closes when it has ended.
    if (FTransfer && FTransfer->Busy()) {
        FTransfer->Stop();
        FTransfer->RunWhenIdle([this] { close(); });
        event->ignore();
        return;
    }
    // A search still running is stopped first.
    if (FSearchPage) FSearchPage->StopAndWait();
    if (FEdit->Dialog()->isVisible()) FEdit->Dialog()->close();
    if (FAnchorPage) FAnchorPage->StopAndWait();
    // Every document may veto; all answers come first, so a Cancel at the
    // last question leaves the others as modified as they were.
    if (!FDocuments->ConfirmClose(DocumentsInTabOrder())) {
        event->ignore();
        FRestartRequested = false;
        return;
    }
    FAutoSaveTimer->stop();
    ClosePreview();
    if (FReference) FReference->hide();
    hide();
    if (!CloseAllDocuments(false)) {
        show();
        event->ignore();
        FRestartRequested = false;
        SetAutoSaveTime(AutoSaveTime);
        return;
    }
    if (FInitDone) SaveSettings();
    event->accept();
}

bool THauptForm::SaveSettings() {
    // The printer: the stored one, else the system's default (chosen here
    // when printing was not used).
    FPrint->SelectPrinter();
    Settings.StdPath = StdPath;
    Settings.DecimalComma = IdeDecComma;
    Settings.AutoSave = AutoSaveTime;
    const Qt::WindowStates state = windowState();
    Settings.Form.State = (state & Qt::WindowMaximized) ? 2 : (state & Qt::WindowMinimized) ? 1 : 0;
    const bool normal = Settings.Form.State == 0 && !(state & Qt::WindowFullScreen);
    if (normal && isVisible()) RememberNormalBounds();
    Settings.Form.Left = FNormalBounds.x();
    Settings.Form.Top = FNormalBounds.y();
    Settings.Form.Width = FNormalBounds.width();
    Settings.Form.Height = FNormalBounds.height();
    // The window is already hidden when it closes: what counts is whether
    // the panels themselves are shown.
    if (!FTopPanel->isHidden()) Settings.Form.EditSplit = std::max(100, FTopPanel->height());
    if (!FTopPanel->isHidden() && FTopPanel->currentWidget() == FMacroPanel)
        Settings.Form.MacroSplit = FMacroPanel->ListWidth();
    Settings.Form.MacroSplit = std::max(Settings.Form.MacroSplit, FMacroPanel->MinimumListWidth());
    if (!FLeftPanel->isHidden()) Settings.Form.FormSplit = FLeftPanel->width();
    Settings.FileReplace = FSearchPage->FileReplace();
    Settings.FindText = FEdit->Dialog()->GetFindText();
    Settings.ReplaceText = FEdit->Dialog()->GetReplaceText();
    auto ini = TUnicodeIniFile::CreateForWrite(Paths.IniName);
    FSearchPage->SaveSettings(ini);
    FEdit->SaveToIni(ini);
    WriteProjectList(ini);
    Settings.Write(ini, normal);
    FRecentFiles.SaveToIni(ini, QStringLiteral("RecentFiles"), true);
    FLinkHistories.Save(ini);
    FPreview->SaveToIni(ini);
    if (FReference) FReference->SaveToIni(ini);
    bool saved = true;
    if (!ini.UpdateFile()) {
        ErrorDialog(TMsgText::Raw(QString(), ini.LastError()));
        ini.DiscardChanges();
        saved = false;
    }
    // The layout and the macros come after the configuration.
    saved = SaveKeyLayout() && saved;
    return SaveMacros() && saved;
}

QString THauptForm::AboutText() const {
    return ProgVersName + ProgVers + QStringLiteral(" - ") + ProgVersDate + QStringLiteral("\r\n") +
           AppVersion::Copyright() + QStringLiteral("\r\n") + QStringLiteral("E-Mail: ") +
           QStringLiteral("quill@brightfold.invalid");
}

void THauptForm::ActionAboutExecute() {
    InfoDialog(TMsgPos::CenterMain(), Tr("Quill"), TMsgText::Raw(QString(), AboutText()));
}

QStringList THauptForm::RestartArguments() const {
    return CommandLine.Options;
}

bool THauptForm::AskRestart(const QString& question) {
    if (!ConfirmDialog(MousePos(), question)) return false;
    const QFileInfo self(QCoreApplication::applicationFilePath());
    if (!self.exists() || !self.isExecutable()) {
        ErrorDialog(TMsgText::Raw(QString(), Tr("Restart failed!\r\n") + self.filePath() +
                                                 QStringLiteral(": ") +
                                                 Tr("the program file cannot be started")));
        return false;
    }
    FRestartRequested = true;
    close();
    return FRestartRequested;
}
