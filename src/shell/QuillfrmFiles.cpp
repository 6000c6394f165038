// File commands: open, templates, "Save as HTML", the recent files list and
// the projects root.
#include "shell/Quillfrm.h"

#include "common/FolderChooser.h"
#include "common/MsgDialogs.h"
#include "common/WidgetPrompt.h"
#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "document/TextFile.h"
#include "foundation/Gettext.h"
#include "projects/HtmlTemplate.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace {

// Carries out the main window's file commands: opening files, the recent files list in the open
// menu, HTML templates, "Save as HTML" and the projects root folder. A template is a file named
// TemplateName, looked for in a chosen folder and then in the project folder FHtmPath. The open
// menu is rebuilt from FRecentFiles every time BuildOpenMenu runs, and its entries call
// OpenDocument. Messages are placed at the mouse position through MousePos.
const QString RecentSection = QStringLiteral("RecentFiles");
const QString TemplateName = QStringLiteral("~template.html");

TMsgPos MousePos() {
    const QPoint p = Placement::MousePosition(0);
    return TMsgPos{p.x(), p.y()};
}

} // namespace

void THauptForm::ActionOpenExecute() {
    TFileRequest request;
    request.Mode = TFileRequest::Open;
    request.Title = Tr("Open file");
    request.Folder = FHtmPath;
    // One filter for each type from ftHtml to ftText, then "all (*)"; only the first chosen file
    // is opened.
    for (int t = ftHtml; t <= ftText; ++t) {
        QString mask = QString::fromLatin1(FileTypeInfo(static_cast<TFileTypes>(t)).FilterMask);
        mask.replace(u';', u' ');
        request.Filters << FileTypeDescription(static_cast<TFileTypes>(t)) + QStringLiteral(" (") +
                               mask + u')';
    }
    request.Filters << Tr("all") + QStringLiteral(" (*)");
    const QStringList files = Prompt().ChooseFiles(request);
    if (!files.isEmpty()) OpenDocument(files.first());
}

void THauptForm::AddRecentFile(const QString& fileName) {
    FRecentFiles.AddString(fileName);
}

void THauptForm::BuildOpenMenu() {
    FOpenMenu->clear();
    for (int i = 0; i < FRecentFiles.Count(); ++i) {
        QString caption = FRecentFiles[i];
        caption.replace(u'&', QStringLiteral("&&"));
        // Entries are numbered in hex, so the eleventh shows "&b"; the path's "&" is doubled so it
        // is shown and not taken as a shortcut key.
        QAction* a = FOpenMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1, 0, 16).arg(caption));
        const QString file = FRecentFiles[i];
        // file is captured by value, so the entry opens the same path even after the list changes.
        connect(a, &QAction::triggered, this, [this, file] { OpenDocument(file); });
    }
    if (FRecentFiles.Count() > 0) FOpenMenu->addSeparator();
    QAction* clear = FOpenMenu->addAction(Tr("Clear list"));
    clear->setEnabled(FRecentFiles.Count() > 0);
    connect(clear, &QAction::triggered, this, [this] {
        if (ConfirmDestructive(MousePos(), QString(), Tr("Delete all entries from file list?")))
            FRecentFiles.ClearAll();
    });
}

QString THauptForm::ChooseHtmlTemplate(const QString& folder) {
    const QString projectTemplate = FHtmPath + TemplateName;
    // With no folder nothing is asked: the project template if it exists, else empty for the
    // program's default.
    if (folder.isEmpty()) return QFileInfo::exists(projectTemplate) ? projectTemplate : QString();
    QString chosen = folder;
    if (!SelectFolder(Tr("Select subdirectory of template for new document"), false, false, chosen,
                      FHtmPath))
        return QString(); // cancelled: the program's default
    const QString candidate = IncludeTrailingDelimiter(chosen) + TemplateName;
    // Not found in the chosen folder: a message, then the project template or the program's
    // default.
    if (QFileInfo::exists(candidate)) return candidate;
    const bool project = QFileInfo::exists(projectTemplate);
    InfoDialog(MousePos(),
               TMsgText::Raw(QString(), Tr("No template found in:") + QStringLiteral("\r\n") +
                                            chosen + QStringLiteral("\r\n") +
                                            (project ? Tr("Using project default template!")
                                                     : Tr("Using program default template!"))));
    return project ? projectTemplate : QString();
}

void THauptForm::ActionTemplateExecute() {
    TMDIForm* doc = ActiveMDI();
    if (!doc) return;
    QString folder = doc->TextPath();
    if (!SelectFolder(Tr("Select subdirectory for template"), false, false, folder, FHtmPath))
        return;
    const QString file = IncludeTrailingDelimiter(folder) + TemplateName;
    // An existing template is overwritten only after confirmation.
    if (QFileInfo::exists(file) &&
        !ConfirmDestructive(MousePos(), MainCaption(),
                            MsgFormat(Tr("Overwrite existing template:\r\n%s?"), {file})))
        return;
    doc->SaveTemplate(file);
    ShowStatus(true);
}

void THauptForm::ActionSaveHtmlExecute() {
    TMDIForm* doc = ActiveMDI();
    // Only an active HTML document can be saved as HTML.
    if (!doc || doc->FileType() != ftHtml) return;
    // The page is made of what the editor shows, saved or not, written like
    // the document would be.
    TextFile::TContent content;
    content.Text = doc->Buffer().Text();
    content.Encoding = doc->Encoding();
    content.HadBom = doc->UseBom();
    content.LineBreak = doc->LineBreak();
    QString error;
    const QString html = ExpandTemplate(doc->TextName(), content, nullptr, &error);
    // An empty result means the page wasn't written; the error text is added when there is one.
    if (html.isEmpty()) {
        ErrorDialog(TMsgText::Raw(
            QString(), Tr("Error writing HTML template!") +
                           (error.isEmpty() ? QString() : QStringLiteral("\r\n") + error)));
        return;
    }
    // The result of ExpandTemplate is what enters the recent files list.
    AddRecentFile(html);
}

void THauptForm::ActionRootDirExecute() {
    QString folder = StdPath;
    // On cancel StdPath stays as it was.
    if (SelectFolder(Tr("Root directory for projects"), false, false, folder, StdPath))
        StdPath = IncludeTrailingDelimiter(folder);
    // Chosen or not, the user goes on writing where he was.
    ProjFilePath = StdPath + QStringLiteral("Quill-Projects");
    ShowStatus(false);
    if (TMDIForm* doc = ActiveMDI()) doc->FocusEditor();
}
