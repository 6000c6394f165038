// Projects: the project box, the project commands, activation and the choice
// of the project at start.
#include "shell/Quillfrm.h"

#include "spell/SpellCommands.h"

#include "common/MsgDialogs.h"
#include "common/WidgetPrompt.h"
#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "foundation/Gettext.h"
#include "foundation/IniFileUtils.h"
#include "projects/Passwords.h"
#include "projects/ProjectInfo.h"
#include "projects/ProjectUi.h"
#include "shell/FileTabs.h"
#include "shell/HtmlStart.h"
#include "spell/SpellCommands.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {

QPoint MousePoint() {
    // The pointer position is where the project dialogs and messages of this file are placed.
    return Placement::MousePosition(0);
}

TMsgPos MousePos() {
    const QPoint p = MousePoint();
    return TMsgPos{p.x(), p.y()};
}

// canonicalFilePath is empty for a file that does not exist, so the absolute path stands in then,
// letting a file about to be created still be compared.
QString Canonical(const QString& fileName) {
    const QString c = QFileInfo(fileName).canonicalFilePath();
    return c.isEmpty() ? QFileInfo(fileName).absoluteFilePath() : c;
}

QStringList ProjectFilters() {
    return {Tr("Projects") + QStringLiteral(" (*.prj)")};
}

} // namespace

TPasswordCodec THauptForm::PasswordCodec() const {
    // The codec is tied to the default pass phrase store file derived from Paths; each reader and
    // writer of project files gets it from here.
    return ProjectPasswordCodec(TPassPhraseStore::DefaultFileName(Paths));
}

TProjectInfo* THauptForm::Project(int index) const {
    // Any index outside the list, including -1 for no active project, gives null.
    if (index < 0 || index >= static_cast<int>(FProjects.size())) return nullptr;
    return FProjects[static_cast<size_t>(index)].get();
}

void THauptForm::CreateProjectPage() {
    // Each definition gives an action's object name, the tag stored in its data, and caption and
    // hint marked for translation.
    struct TDef {
        const char* Name;
        int Tag;
        const char* Caption;
        const char* Hint;
    } defs[] = {
        {"ActionProjectClose", 3001, N_("&Close project"), N_("Close current project")},
        {"ActionProjectEdit", 3002, N_("&Edit project"), N_("Edit project settings")},
        {"ActionProjectNew", 3003, N_("&New project"), N_("Create a new project")},
        {"ActionProjectLoad", 3004, N_("&Load project .."), N_("Load a project file")},
        {"ActionProjectSaveAs", 3005, N_("Save project &as .."),
         N_("Save project to another file")},
        {"ActionProjectManager", 3007, N_("&Project order .."), ""},
    };
    for (const TDef& d : defs) {
        auto* a = new QAction(Tr(d.Caption), this);
        a->setObjectName(QLatin1String(d.Name));
        // An empty hint leaves tooltip and status tip empty instead of translating an empty text.
        a->setToolTip(*d.Hint ? Tr(d.Hint) : QString());
        a->setStatusTip(*d.Hint ? Tr(d.Hint) : QString());
        a->setData(d.Tag);
        // The data tag and this category are what BuildCommandTable reads to list these actions in
        // the keyboard layout.
        a->setProperty("category", QStringLiteral("Project"));
        addAction(a);
        FActions.insert(QLatin1String(d.Name), a);
    }
    connect(FActions.value("ActionProjectNew"), &QAction::triggered, this,
            [this] { NewProject(MousePoint()); });
    connect(FActions.value("ActionProjectEdit"), &QAction::triggered, this,
            [this] { EditProject(); });
    connect(FActions.value("ActionProjectLoad"), &QAction::triggered, this,
            [this] { OpenProjectFile(); });
    connect(FActions.value("ActionProjectSaveAs"), &QAction::triggered, this,
            [this] { SaveProjectAs(); });
    connect(FActions.value("ActionProjectClose"), &QAction::triggered, this,
            [this] { CloseProject(); });
    connect(FActions.value("ActionProjectManager"), &QAction::triggered, this,
            [this] { ProjectOrder(); });

    // The "&Project" menu stands after "&File".
    auto* menu = new QMenu(Tr("&Project"), this);
    menu->setObjectName(QStringLiteral("itmProject"));
    for (const char* name : {"ActionProjectNew", "ActionProjectEdit", "ActionProjectLoad",
                             "ActionProjectSaveAs", "ActionProjectClose"})
        menu->addAction(FActions.value(QLatin1String(name)));
    menu->addSeparator();
    // ActionTransfer and ActionClearServer are looked up in FActions, so they must be there before
    // this runs.
    menu->addAction(FActions.value("ActionTransfer"));
    menu->addAction(FActions.value("ActionClearServer"));
    const QList<QAction*> top = menuBar()->actions();
    // top[1] is the menu after the first one; with fewer than two menus, the null position appends
    // the new menu at the end.
    menuBar()->insertMenu(top.size() > 1 ? top[1] : nullptr, menu);

    // The page "Project management" of the left panel: the project box and its button.
    auto* page = new QWidget(FLeftPanel);
    page->setObjectName(QStringLiteral("tsProjects"));
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    FProjectBox = new QComboBox(page);
    FProjectBox->setObjectName(QStringLiteral("cbProjects"));
    auto* button = new QToolButton(page);
    button->setDefaultAction(FActions.value("ActionProjectEdit"));
    auto* dropDown = new QMenu(button);
    for (const char* name :
         {"ActionProjectNew", "ActionProjectEdit", "ActionProjectLoad", "ActionProjectSaveAs",
          "ActionProjectClose", "ActionProjectManager", "ActionTransfer"})
        dropDown->addAction(FActions.value(QLatin1String(name)));
    button->setMenu(dropDown);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    row->addWidget(FProjectBox, 1);
    row->addWidget(button);
    layout->addLayout(row);
    layout->addWidget(CreateFileBrowser(page), 1);
    // Inserted as the first tab and made current.
    FLeftPanel->insertTab(0, page, Tr("Project management"));
    FLeftPanel->setCurrentIndex(0);
    FLeftPanel->show();
    // activated is emitted only for a choice made by the user, so the index set by
    // RefreshProjectBox does not start a switch.
    connect(FProjectBox, &QComboBox::activated, this, [this](int index) { SwitchProject(index); });
}

void THauptForm::StoreProjectList() {
    QStringList files;
    for (const auto& p : FProjects)
        files << p->ProjFileName;
    // Nothing is written when list, active index and StdPath match what was last stored.
    if (files == FStoredProjects && ProjectIndex == FStoredActive && StdPath == FStoredStdPath)
        return;
    // The list is written when it changes, not only at exit: a crash must not
    // lose the projects of a session.
    TAppSettings stored = Settings;
    stored.StdPath = StdPath;
    stored.ProjectFiles = files;
    stored.ActiveProject = ProjectIndex;
    auto ini = TUnicodeIniFile::CreateForWrite(Paths.IniName);
    stored.WriteProjects(ini);
    // On failure the stored copies are not updated, so the next call tries again.
    if (!ini.UpdateFile()) {
        // Said at exit, when everything is written again.
        ini.DiscardChanges();
        return;
    }
    FStoredProjects = files;
    FStoredActive = ProjectIndex;
    FStoredStdPath = StdPath;
}

void THauptForm::ReadProjectList() {
    const TPasswordCodec codec = PasswordCodec();
    // Each project file is read with its position in the list; ActProject is set later by
    // ActivateProject.
    for (int i = 0; i < Settings.ProjectFiles.size(); ++i) {
        auto p = std::make_shared<TProjectInfo>();
        ProjectFile::Read(Settings.ProjectFiles[i], i, Settings.DictionaryLanguage, codec, *p);
        FProjects.push_back(p);
    }
    ProjectIndex = Settings.ActiveProject;
    // The stored values start equal to what was read, so StoreProjectList writes only after a real
    // change.
    FStoredProjects = Settings.ProjectFiles;
    FStoredActive = ProjectIndex;
    FStoredStdPath = StdPath;
    RefreshProjectBox();
}

void THauptForm::RefreshProjectBox() {
    // Signals are blocked so clearing and refilling the box emit no index changes.
    FProjectBox->blockSignals(true);
    FProjectBox->clear();
    for (const auto& p : FProjects)
        FProjectBox->addItem(p->ProjName);
    FProjectBox->setCurrentIndex(ProjectIndex);
    FProjectBox->setToolTip(ActProject ? ActProject->ProjFileName : QString());
    FProjectBox->blockSignals(false);
    // Before FInitDone the list is not written.
    if (FInitDone) StoreProjectList();
}

void THauptForm::WriteProjectList(TUnicodeIniFile&) {
    // Settings gets the current list and active index, then each project file is written; an error
    // is shown and the loop goes on with the next project.
    Settings.ProjectFiles.clear();
    for (const auto& p : FProjects)
        Settings.ProjectFiles << p->ProjFileName;
    Settings.ActiveProject = ProjectIndex;
    const TPasswordCodec codec = PasswordCodec();
    for (const auto& p : FProjects) {
        QString error;
        if (!ProjectFile::Write(*p, codec, &error)) ErrorDialog(TMsgText::Raw(QString(), error));
    }
}

int THauptForm::AddProject(std::shared_ptr<TProjectInfo> project) {
    FProjects.push_back(std::move(project));
    RefreshProjectBox();
    // The new project is the last entry, so its index is the size minus one.
    return static_cast<int>(FProjects.size()) - 1;
}

void THauptForm::ApplyApplicationTitle() {
    // Example: with ProgVersName "Quill 5" and an active project "Site", the title becomes "Quill
    // 5 - Site".
    ApplicationTitle =
        ActProject ? ProgVersName + QStringLiteral(" - ") + ActProject->ProjName : ProgVersName;
    setWindowIconText(ApplicationTitle);
}

int THauptForm::CreateDefaultProject() {
    QDir().mkpath(ProjFilePath);
    auto p = std::make_shared<TProjectInfo>(ProjFilePath + QStringLiteral("/Default.prj"));
    // An existing Default.prj supplies its settings, but name and path are reset afterwards.
    if (QFileInfo::exists(p->ProjFileName))
        ProjectFile::Read(p->ProjFileName, 0, Settings.DictionaryLanguage, PasswordCodec(), *p);
    p->ProjName = Tr("default");
    // Plain concatenation: StdPath must end with a separator for the folder to lie inside it.
    p->ProjPath = StdPath + Tr("default") + u'/';
    QDir().mkpath(p->ProjPath);
    FHtmPath = p->ProjPath;
    LinkCaseMode = p->CaseMode;
    p->LangId = static_cast<uint16_t>(Settings.DictionaryLanguage);
    p->Changed = true;
    const int index = AddProject(p);
    // The box index is set here; activation is left to the caller.
    FProjectBox->setCurrentIndex(index);
    return index;
}

void THauptForm::ActivateProject(int index) {
    // The preview shows a page of the project being left.
    ClosePreview();
    if (index < 0 || index >= ProjectCount()) {
        ProjectIndex = -1;
        ActProject = nullptr;
        ApplyApplicationTitle();
        RefreshProjectBox();
        NewDocument(ftHtml, false);
        return;
    }
    ProjectIndex = index;
    FDocuments->ResetNewNames();
    ActProject = Project(index);
    ApplyApplicationTitle();
    if (FSplash) FSplash->SetProject(ActProject->ProjName);
    // Screen updates are paused while the project's documents open and resumed below.
    FDocArea->setUpdatesEnabled(false);
    FHtmPath = IncludeTrailingDelimiter(ActProject->ProjPath);
    LinkCaseMode = ActProject->CaseMode;
    // The current directory follows the project folder only when that folder exists.
    if (QFileInfo(FHtmPath).isDir()) QDir::setCurrent(FHtmPath);
    FDocuments->ResetIds();
    // With files named on the command line coming, the empty page waits
    // until none of them opens.
    const auto blankPage = [this] {
        if (FNamedFilesComing)
            FBlankSkipped = true;
        else
            NewDocument(ftHtml, false);
    };
    if (!ActProject->Reload || ActProject->FileList.empty()) {
        blankPage();
    } else {
        LoadingProj = true;
        auto& list = ActProject->FileList;
        // The list is walked from the end so erasing entry i does not move entries not yet
        // checked.
        for (size_t i = list.size(); i-- > 0;) {
            if (!QFileInfo::exists(ActProject->AbsoluteName(list[i].Name))) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                ActProject->Changed = true;
            }
        }
        // The list holds the documents in reverse tab order; opening it from
        // the end brings the tabs back in the order they had.
        const std::vector<TTextFileInfo> entries(list.rbegin(), list.rend());
        for (const TTextFileInfo& e : entries) {
            const QString name = ActProject->AbsoluteName(e.Name);
            if (FSplash) FSplash->SetFile(name);
            // A file that fails to load is dropped from the project, which is then marked changed.
            if (!LoadDocument(name, e.Props)) {
                ActProject->Remove(name);
                ActProject->Changed = true;
            }
        }
        LoadingProj = false;
        // When no document opened at all, the blank page is made or deferred as above.
        if (FDocuments->Count() == 0) blankPage();
    }
    FDocArea->setUpdatesEnabled(true);
    // The stored active file is relative; it is resolved and brought to front only if it is open.
    if (!ActProject->ActiveFile.isEmpty()) {
        if (TMDIForm* doc =
                FDocuments->FindFile(ActProject->AbsoluteName(ActProject->ActiveFile))) {
            BringDocumentToFront(doc);
            doc->FocusEditor();
        }
    }
    RefreshProjectBox();
    if (FSearchPage) FSearchPage->UpdateSearchScope();
    ShowStatus(true);
    // Runs after every activation with a project, for the new project folder.
    OfferStaleAutosaveCopies();
}

void THauptForm::OfferStaleAutosaveCopies() {
    // Copies an autosave left of files that are gone (or of new documents
    // never saved) would stay forever: list them once and offer to remove them.
    QStringList stale;
    // Example: "page.htm.tsv" is stale when "page.htm" no longer exists, since chopped(4) removes
    // ".tsv".
    if (!FHtmPath.isEmpty() && QFileInfo(FHtmPath).isDir()) {
        QDirIterator it(FHtmPath, {QStringLiteral("*.tsv")}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString copy = it.next();
            // Every copy offered once is remembered whether or not it was removed, so a declined
            // copy is not offered again while this window lives.
            if (FStaleCopiesListed.contains(copy)) continue;
            if (!QFileInfo::exists(copy.chopped(4))) stale << copy;
        }
    }
    if (stale.isEmpty()) return;
    for (const QString& copy : std::as_const(stale))
        FStaleCopiesListed.insert(copy);
    stale.sort();
    // At most 20 names are shown; 23 copies show 20 plus "... and 3 more", and all 23 are removed
    // on confirmation.
    QStringList shown = stale.mid(0, 20);
    if (stale.size() > shown.size())
        shown << FormatSafe(Tr("... and %d more"), {static_cast<int>(stale.size() - shown.size())});
    if (!ConfirmDialog(TMsgPos::CenterMain(), MainCaption(),
                       MsgFormat(Tr("Autosave copies of files that no longer exist:\r\n%s\r\n"
                                    "Remove these copies?"),
                                 {shown.join(QStringLiteral("\r\n"))})))
        return;
    for (const QString& copy : std::as_const(stale))
        QFile::remove(copy);
}

void THauptForm::RecordOpenDocuments() {
    if (!ActProject) return;
    TMDIForm* active = ActiveMDI();
    // A name starting with '*' is not recorded as the active file.
    const QString activeName =
        active && !active->TextName().startsWith(u'*') ? active->TextName() : QString();
    ActProject->SetActiveFile(activeName);
    ActProject->CaseMode = LinkCaseMode;
    ActProject->ClearFileList();
    // Inserted at the front one by one: the stored list is in reverse tab order.
    for (TMDIForm* d : DocumentsInTabOrder()) {
        // Documents with status tsNew are left out of the stored list.
        if (d->Status() == tsNew) continue;
        TTextProps props;
        props.CursorPos = d->Buffer().CaretXY();
        props.TxtLangId = d->TextLangId();
        props.DateFormat = d->TextDateFormat();
        // Example: tabs A, B, C are stored as C, B, A, which ActivateProject reverses back to A,
        // B, C.
        ActProject->FileList.insert(ActProject->FileList.begin(),
                                    TTextFileInfo{ActProject->RelativeName(d->TextName()), props});
    }
    // Marked changed even when the list came out the same.
    ActProject->Changed = true;
}

// Returns false only when the user declines every project offer; with files named on the command
// line it returns true.
bool THauptForm::StartupProjectChoice() {
    if (!CommandLine.Files.isEmpty()) {
        QString first;
        for (const QString& f : CommandLine.Files)
            if (QFileInfo(f).isFile()) {
                first = QFileInfo(f).absoluteFilePath();
                break;
            }
        // With no existing file among the arguments, the current ProjectIndex is activated.
        int index = ProjectIndex;
        // The first argument that is an existing file chooses the project: one that owns it, else
        // the default project, else a newly created default.
        if (!first.isEmpty()) {
            std::vector<const TProjectInfo*> list;
            for (const auto& p : FProjects)
                list.push_back(p.get());
            index = ProjectChoice::ProjectForFile(list, first);
            if (index < 0) index = ProjectChoice::DefaultProject(list);
            if (index < 0) index = CreateDefaultProject();
        }
        // The empty page an activation opens is not wanted beside the files
        // asked for: it is made only when none of them opens.
        FNamedFilesComing = !first.isEmpty();
        FBlankSkipped = false;
        ActivateProject(index);
        FNamedFilesComing = false;
        // Documents present after activation, before the named files open; untouched new ones
        // among them are closed below.
        const QList<TMDIForm*> blank = Documents();
        bool opened = false;
        for (const QString& f : CommandLine.Files) {
            const QFileInfo info(f);
            if (!info.isFile()) continue;
            if (FSplash) FSplash->SetFile(info.absoluteFilePath());
            opened |= OpenDocument(info.absoluteFilePath());
        }
        if (std::exchange(FBlankSkipped, false)) {
            if (!opened)
                NewDocument(ftHtml, false);
            else
                FDocuments->NextNewName(); // the next new page is named as if it had been made
        }
        if (opened)
            for (TMDIForm* d : blank)
                if (d->Status() == tsNew && !d->Modified() && FDocuments->Count() > 1)
                    FDocuments->CloseWithoutQuestions({d}, false);
        return true;
    }
    // The question is asked again when loading or creating a project fails.
    while (true) {
        if (ProjectCount() >= 2) {
            QStringList names;
            for (const auto& p : FProjects)
                names << p->ProjName;
            int index = ProjectIndex;
            if (FSplash) FSplash->hide();
            const int answer = FPrompts.Projects().SelectProject(MainCaption(), names, index);
            if (FSplash) FSplash->show();
            // An answer of 1 activates the chosen index, 4 loads a project file and 6 creates a
            // project; any other answer returns false.
            if (answer == 1) {
                ActivateProject(index);
                return true;
            }
            if (answer == 4) {
                if (OpenProjectFile()) return true;
                continue;
            }
            if (answer == 6) {
                if (NewProject(QPoint(-1, -1))) return true;
                continue;
            }
            return false;
        }
        // With fewer than two projects no list is offered: the result is whether a new project was
        // created.
        if (FSplash) FSplash->hide();
        const bool created = NewProject(QPoint(-1, -1));
        if (FSplash) FSplash->show();
        return created;
    }
}

// Returns an absolute path ending in ".prj", or an empty string on cancel; current is the
// project's own file, which may be chosen again.
QString THauptForm::ChooseProjectFile(const QString& proposed, const QString& current) {
    QDir().mkpath(ProjFilePath);
    TFileRequest request;
    request.Mode = TFileRequest::Save;
    request.Title = Tr("Save project to file");
    request.Folder = ProjFilePath;
    request.Filters = ProjectFilters();
    request.DefaultExtension = QStringLiteral("prj");
    request.FileName = proposed;
    while (true) {
        const QStringList files = Prompt().ChooseFiles(request);
        if (files.isEmpty()) return QString();
        QString chosen = QFileInfo(files.first()).absoluteFilePath();
        // Example: "site" typed in the dialog becomes ".../site.prj".
        if (!chosen.endsWith(QLatin1String(".prj"), Qt::CaseInsensitive))
            chosen += QStringLiteral(".prj");
        const bool same = !current.isEmpty() && Canonical(chosen) == Canonical(current);
        // Two list entries on one file would write over each other's settings.
        const TProjectInfo* owner = nullptr;
        for (const auto& p : FProjects)
            if (!same && Canonical(p->ProjFileName) == Canonical(chosen)) owner = p.get();
        if (owner) {
            ErrorDialog(MousePos(),
                        MsgFormat(Tr("The file \"%s\" belongs to the project \"%s\".\r\n"
                                     "Choose another file."),
                                  {chosen, owner->ProjName}));
            continue;
        }
        // An overwrite question is asked only for an existing file that is not the project's own.
        if (!QFileInfo::exists(chosen) || same ||
            ConfirmDialog(MousePos(), MainCaption(),
                          MsgFormat(Tr("File: \"%s\" already exists!") + QStringLiteral("\r\n") +
                                        Tr("Overwrite file?"),
                                    {chosen})))
            return chosen;
    }
}

bool THauptForm::NewProject(QPoint pos) {
    auto p = std::make_shared<TProjectInfo>();
    if (!FPrompts.Projects().EditProject(pos, Tr("New project"), *p, true, DictLanguages(), StdPath,
                                         Paths.IniName))
        return false;
    // The project folder is created even if the file choice is then cancelled.
    QDir().mkpath(p->ProjPath);
    const QString chosen = ChooseProjectFile(
        QStringLiteral("Projekt%1.prj").arg(ProjectCount() + 1, 2, 10, QLatin1Char('0')),
        QString());
    if (chosen.isEmpty()) return false;
    p->ProjFileName = chosen;
    p->Changed = true;
    // During a transfer the command is deferred: false is returned now and OpenNewProject runs
    // once the worker has ended.
    if (StopTransferFirst([this, p] { OpenNewProject(p); })) return false;
    return OpenNewProject(p);
}

bool THauptForm::OpenNewProject(std::shared_ptr<TProjectInfo> p) {
    // When the open documents cannot be closed nothing is added; a write error is shown, but the
    // project is still added and activated.
    if (!CloseAllDocuments(false)) return false;
    const int index = AddProject(p);
    QString error;
    if (!ProjectFile::Write(*p, PasswordCodec(), &error))
        ErrorDialog(TMsgText::Raw(QString(), error));
    ActivateProject(index);
    return true;
}

QList<QPair<QString, int>> THauptForm::DictLanguages() const {
    // The checker's name and id pairs are copied into the list form the project dialog takes.
    QList<QPair<QString, int>> list;
    for (const auto& [name, id] : FSpell->Checker().GetDictLanguages())
        list.append({name, id});
    return list;
}

void THauptForm::EditProject() {
    // Without an active project, editing becomes creating a new one.
    if (!ActProject) {
        NewProject(MousePoint());
        return;
    }
    // The old language and encoding are kept so the questions below come only when they changed.
    const uint16_t oldLang = ActProject->LangId;
    const TSynEncoding oldEncoding = ActProject->ProjEncoding;
    if (!FPrompts.Projects().EditProject(MousePoint(), Tr("Edit project settings"), *ActProject,
                                         true, DictLanguages(), StdPath, Paths.IniName))
        return;
    ActProject->Changed = true;
    LinkCaseMode = ActProject->CaseMode;
    if (ActProject->LangId != oldLang &&
        ConfirmDialog(Tr("Change language for all opened documents?")))
        for (TMDIForm* d : Documents())
            FSpell->SetDocumentLanguage(d, ActProject->LangId);
    if (ActProject->ProjEncoding != oldEncoding &&
        ConfirmDialog(Tr("Change encoding for all opened documents?")))
        for (TMDIForm* d : Documents())
            d->ChangeEncoding(ActProject->ProjEncoding);
    // A changed project folder moves FHtmPath and, if the folder exists, the current directory.
    if (IncludeTrailingDelimiter(ActProject->ProjPath) != FHtmPath) {
        FHtmPath = IncludeTrailingDelimiter(ActProject->ProjPath);
        if (QFileInfo(FHtmPath).isDir()) QDir::setCurrent(FHtmPath);
    }
    ApplyApplicationTitle();
    RefreshProjectBox();
    ShowStatus(true);
    QString error;
    // The edited settings are written to the project file at once.
    if (!ProjectFile::Write(*ActProject, PasswordCodec(), &error))
        ErrorDialog(TMsgText::Raw(QString(), error));
}

bool THauptForm::OpenProjectFile() {
    TFileRequest request;
    request.Mode = TFileRequest::Open;
    request.Title = Tr("Open project file");
    request.Folder = ProjFilePath;
    request.Filters = ProjectFilters();
    const QStringList files = Prompt().ChooseFiles(request);
    if (files.isEmpty()) return false;
    return LoadProjectFile(files.first());
}

bool THauptForm::LoadProjectFile(const QString& fileName) {
    // A project already in the list is switched to, never listed twice.
    const QString canonical = Canonical(fileName);
    // Returns true when the file is already the active project, otherwise the result of switching
    // to it.
    for (int i = 0; i < ProjectCount(); ++i)
        if (Canonical(Project(i)->ProjFileName) == canonical)
            return i == ProjectIndex || SwitchProject(i);
    if (StopTransferFirst([this, fileName] { LoadProjectFile(fileName); })) return false;
    if (!CloseAllDocuments(true)) return false;
    auto p = std::make_shared<TProjectInfo>();
    // The position passed is ProjectCount(), the index the project receives in AddProject.
    ProjectFile::Read(QFileInfo(fileName).absoluteFilePath(), ProjectCount(),
                      Settings.DictionaryLanguage, PasswordCodec(), *p);
    ActivateProject(AddProject(p));
    return true;
}

void THauptForm::SaveProjectAs() {
    if (!ActProject) return;
    // The current file name is proposed; cancelling changes nothing.
    const QString chosen =
        ChooseProjectFile(QFileInfo(ActProject->ProjFileName).fileName(), ActProject->ProjFileName);
    if (chosen.isEmpty()) return;
    // The new file exists at once, whatever happens to the edit that follows.
    ActProject->ProjFileName = chosen;
    ActProject->Changed = true;
    QString error;
    if (!ProjectFile::Write(*ActProject, PasswordCodec(), &error))
        ErrorDialog(TMsgText::Raw(QString(), error));
    // The edit that follows writes the file again if it is accepted.
    EditProject();
}

bool THauptForm::CloseProject() {
    if (ProjectCount() < 1 || ProjectIndex < 0) return false;
    // The question comes before any transfer is stopped, so the deferred call goes straight to
    // closing.
    if (!ConfirmDialog(MousePos(), MainCaption(), Tr("Close current project?"))) return false;
    if (StopTransferFirst([this] { CloseProjectConfirmed(); })) return false;
    return CloseProjectConfirmed();
}

bool THauptForm::CloseProjectConfirmed() {
    if (ProjectCount() < 1 || ProjectIndex < 0) return false;
    // The entry goes only when every document could be closed.
    if (!CloseAllDocuments(true)) return false;
    // The shared pointer keeps the closed project alive after it leaves the list, so it can still
    // be written.
    auto closed = FProjects[static_cast<size_t>(ProjectIndex)];
    FProjects.erase(FProjects.begin() + ProjectIndex);
    int next = ProjectIndex;
    ActProject = nullptr;
    ProjectIndex = -1;
    // Example: closing index 2 of 3 leaves 2 entries and activates min(2, 1) = 1; closing the only
    // project creates the default one.
    if (FProjects.empty())
        next = CreateDefaultProject();
    else
        next = std::min(next, ProjectCount() - 1);
    QString error;
    if (!ProjectFile::Write(*closed, PasswordCodec(), &error))
        ErrorDialog(TMsgText::Raw(QString(), error));
    RefreshProjectBox();
    ActivateProject(next);
    return true;
}

void THauptForm::ProjectOrder() {
    QStringList names;
    for (const auto& p : FProjects)
        names << p->ProjName;
    int index = ProjectIndex;
    std::vector<int> order;
    if (!FPrompts.Projects().OrderProjects(MousePoint(), names, index, order)) return;
    std::vector<std::shared_ptr<TProjectInfo>> list;
    bool activeKept = false;
    // order lists the kept indexes in their new order; indexes outside the list are skipped.
    for (int i : order) {
        if (i < 0 || i >= ProjectCount()) continue;
        list.push_back(FProjects[static_cast<size_t>(i)]);
        if (i == ProjectIndex) activeKept = true;
    }
    if (ActProject && !activeKept) {
        // The active project is in use: it stays listed.
        list.push_back(FProjects[static_cast<size_t>(ProjectIndex)]);
        InfoDialog(MousePos(), Tr("The active project stays in the list.\r\n"
                                  "Switch to another project to remove it."));
    }
    // Removed projects keep their files on disk; write pending changes first.
    const TPasswordCodec codec = PasswordCodec();
    // Projects left out of the new list are written without an error report before they are
    // dropped.
    for (const auto& p : FProjects)
        if (std::find(list.begin(), list.end(), p) == list.end())
            ProjectFile::Write(*p, codec, nullptr);
    FProjects = list;
    ProjectIndex = -1;
    // ProjectIndex is found again by pointer, since the active project may have moved.
    for (int i = 0; i < ProjectCount(); ++i)
        if (Project(i) == ActProject) ProjectIndex = i;
    RefreshProjectBox();
}

bool THauptForm::SwitchProject(int index) {
    // Choosing the active project is a success with no work.
    if (index == ProjectIndex) return true;
    // The box shows the active project until the switch has really happened.
    if (StopTransferFirst([this, index] { SwitchProject(index); })) {
        RefreshProjectBox();
        return false;
    }
    // A busy window refuses the switch as well, and the box goes back to the active project.
    if (Busy()) {
        RefreshProjectBox();
        return false;
    }
    if (!CloseAllDocuments(true)) {
        RefreshProjectBox();
        return false;
    }
    ActivateProject(index);
    return true;
}

bool THauptForm::StopTransferFirst(std::function<void()> then) {
    // Returns true only when a running transfer was stopped and the command deferred; callers then
    // return without acting.
    if (!FTransfer || !FTransfer->Busy()) return false;
    // The run needs the project that the command is about to close or replace:
    // it is stopped, and the command goes on once its worker has ended.
    FTransfer->Stop();
    FTransfer->RunWhenIdle(std::move(then));
    return true;
}
