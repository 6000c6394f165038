// The preview, the external browser, the HTML reference and the help.
#include "authoring/AuthoringContext.h"
#include "common/MsgDialogs.h"
#include "document/EditorBuffer.h"
#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "foundation/Gettext.h"
#include "foundation/IniFileUtils.h"
#include "preview/WebBrowserWin.h"
#include "preview/WebView.h"
#include "shell/Quillfrm.h"

#include <QAction>
#include <QActionGroup>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>

namespace {
// The online reference "from Wiki .." proposes when none was chosen.
const char* const DefaultWikiReference = "https://en.wikipedia.org/wiki/HTML_element";
} // namespace

void THauptForm::CreatePreview() {
    // Made once and wired to the main window: its page comes from RefreshPreview, a failed Edge
    // start switches the menu to the classic browser, and edits in the active document are
    // reported to it.
    FPreview = new TfrmWebView(nullptr);
    FPreview->LoadFromIni(TUnicodeIniFile::CreateForRead(Paths.IniName));
    // F12 in the preview returns to the editor; the other keys of the
    // preview work there as well.
    for (const char* name :
         {"ActionPreview", "ActionExtPreview", "ActionShowRef", "ActionShowHelp"})
        FPreview->addAction(FActions.value(QLatin1String(name)));
    // The preview calls this when it needs a fresh page; a false result means no HTML document is
    // active or the file could not be written.
    FPreview->SetRefresh([this](QString& title, QString& documentName, QString& page) {
        return RefreshPreview(title, documentName, page);
    });
    // Chromium is loaded at its first page: a broken installation shows here.
    connect(FPreview, &TfrmWebView::EdgeUnavailable, this, [this] {
        // The setting is cleared before the menu item is checked, so the stored choice and the
        // checked item agree on the classic browser.
        Settings.EdgeBrowser = false;
        FActions.value("itmClassicBrowser")->setChecked(true);
        ErrorDialog(Tr("Edge browser not available"));
    });
    // Each added document gets its own connection; edits in a document that is not the active one
    // are ignored.
    connect(FDocuments, &TDocumentManager::DocumentAdded, this, [this](TMDIForm* doc, int) {
        connect(doc->TextBuffer(), &TSourceEditor::TextChanged, this, [this, doc] {
            if (FPreview && doc == ActiveMDI()) FPreview->DocumentEdited();
        });
    });
}

void THauptForm::ApplyPreviewSettings() {
    // When the stored Edge mode cannot be set, the setting is switched off and the classic item is
    // checked instead.
    if (!FPreview->SetBrowserMode(Settings.EdgeBrowser)) {
        ErrorDialog(Tr("Edge browser not available"));
        Settings.EdgeBrowser = false;
    }
    FActions.value(Settings.EdgeBrowser ? "itmEdgeBrowser" : "itmClassicBrowser")->setChecked(true);
    // The help mode is corrected against the reference path before the menu shows it.
    Settings.HtmlHelp = Preview::EffectiveHelpMode(Settings.HtmlHelp, Settings.HtmlRefPath);
    ShowHelpMode();
}

void THauptForm::ShowHelpMode() {
    // One of the three help items is checked for hhChm, hhHtml or hhWiki; any other mode leaves
    // all three unchecked.
    const char* item = Settings.HtmlHelp == hhChm    ? "itmChmHelp"
                       : Settings.HtmlHelp == hhHtml ? "itmHtmlHelp"
                       : Settings.HtmlHelp == hhWiki ? "itmWikiHelp"
                                                     : nullptr;
    for (const char* name : {"itmChmHelp", "itmHtmlHelp", "itmWikiHelp"})
        FActions.value(QLatin1String(name))->setChecked(item && qstrcmp(item, name) == 0);
    // The reference command is disabled only for hhOff.
    FActions.value("ActionShowRef")->setEnabled(Settings.HtmlHelp != hhOff);
}

void THauptForm::ClosePreview() {
    // Only hides the page; the window object stays for reuse.
    if (FPreview) FPreview->HideWebPage();
}

bool THauptForm::WritePreview(TMDIForm* doc, bool expandTemplate, QString& previewFile) {
    // previewFile is filled before writing, so the caller gets the name even when the write fails.
    previewFile =
        Preview::PreviewFileName(Paths.ProgramBaseName, doc->TextName(), doc->HasFile(), FHtmPath);
    Preview::TPreviewSource source;
    source.Text = doc->Buffer().Text();
    source.Encoding = doc->Encoding();
    source.UseBom = doc->UseBom();
    source.LineBreak = doc->LineBreak();
    // Whether the document counts as a template is decided by its name; WritePreviewFile gets this
    // together with expandTemplate.
    source.IsTemplate = Preview::IsTemplateName(doc->TextName());
    QString error;
    if (Preview::WritePreviewFile(previewFile, source, expandTemplate, &error)) return true;
    ErrorDialog(TMsgText::Raw(QString(), error));
    return false;
}

bool THauptForm::RefreshPreview(QString& title, QString& documentName, QString& page) {
    TMDIForm* doc = ActiveMDI();
    if (!doc || doc->FileType() != ftHtml) return false;
    if (!WritePreview(doc, true, page)) return false;
    title = doc->Caption();
    documentName = doc->TextName();
    return true;
}

void THauptForm::ActionPreviewExecute() {
    // When the preview is already visible and active, the command goes back to the main window and
    // its editor instead of rewriting the page.
    if (FPreview->isVisible() && FPreview->isActiveWindow()) {
        raise();
        activateWindow();
        if (TMDIForm* doc = ActiveMDI()) doc->FocusEditor();
        return;
    }
    TMDIForm* doc = ActiveMDI();
    // Only HTML documents are previewed; for any other type the command does nothing.
    if (!doc || doc->FileType() != ftHtml) return;
    QString page;
    if (!WritePreview(doc, true, page)) return;
    FPreview->ShowWebPage(this, doc->Caption(), doc->TextName(), page);
}

void THauptForm::ActionExtPreviewExecute() {
    TMDIForm* doc = ActiveMDI();
    if (!doc || doc->FileType() != ftHtml) return;
    QString page;
    // The external browser gets the file written with expandTemplate false, unlike the internal
    // preview.
    if (!WritePreview(doc, false, page)) return;
    // With no browser program chosen, the file is handed to the desktop's default handler.
    if (Settings.ExternalBrowser.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(page));
    else
        Preview::StartBrowserProgram(Settings.ExternalBrowser, page);
}

void THauptForm::SetBrowserModeChosen(bool edge) {
    // The setting changes only when the preview accepts the mode, and the checked item follows the
    // setting, so a refused Edge request checks the classic item again.
    if (FPreview->SetBrowserMode(edge)) {
        Settings.EdgeBrowser = edge;
    } else {
        ErrorDialog(Tr("Edge browser not available"));
    }
    FActions.value(Settings.EdgeBrowser ? "itmEdgeBrowser" : "itmClassicBrowser")->setChecked(true);
}

void THauptForm::itmBrowserClick() {
    TFileRequest request;
    request.Title = Tr("Search for external browser");
    // The dialog starts in /usr/bin when no browser was chosen, otherwise in the folder of the
    // current one.
    request.Folder = Settings.ExternalBrowser.isEmpty()
                         ? QStringLiteral("/usr/bin")
                         : QFileInfo(Settings.ExternalBrowser).absolutePath();
    request.FileName = Settings.ExternalBrowser;
    request.Filters = {Tr("Programs") + QStringLiteral(" (*)")};
    const QStringList chosen = FPrompts.Prompt().ChooseFiles(request);
    // Cancelling keeps the previous browser.
    if (chosen.isEmpty()) return;
    Settings.ExternalBrowser = chosen.first();
}

void THauptForm::ChooseReferenceFile(int mode) {
    TFileRequest request;
    request.Title = Tr("Search for HTML reference");
    request.Folder = !Settings.HtmlRefPath.isEmpty() && QFileInfo(Settings.HtmlRefPath).isFile()
                         ? QFileInfo(Settings.HtmlRefPath).absolutePath()
                         : Paths.ProgramFolder;
    // For hhChm only .chm files are offered; for other modes HTML files, with index.htm proposed.
    if (mode == hhChm) {
        request.Filters = {Tr("Windows help file") + QStringLiteral(" (*.chm)")};
    } else {
        request.Filters = {Tr("HTML document") + QStringLiteral(" (*.htm *.html)")};
        request.FileName = QStringLiteral("index.htm");
    }
    const QStringList chosen = FPrompts.Prompt().ChooseFiles(request);
    if (!chosen.isEmpty()) {
        Settings.HtmlRefPath = chosen.first();
        // A path that is not an existing file turns help off instead of keeping the requested
        // mode.
        Settings.HtmlHelp = QFileInfo(Settings.HtmlRefPath).isFile() ? mode : hhOff;
    }
    // Runs even after a cancel, so the checked items show the stored mode again.
    ShowHelpMode();
}

void THauptForm::itmWikiHelpClick() {
    // The stored address is proposed only when wiki mode is already active; otherwise the default
    // reference.
    QString address = Settings.HtmlHelp == hhWiki && !Settings.HtmlRefPath.isEmpty()
                          ? Settings.HtmlRefPath
                          : QString::fromLatin1(DefaultWikiReference);
    if (FAuthoringPrompts->AskText(Tr("Insert URL of HTML reference"), Tr("URL:"), address,
                                   nullptr) &&
        !address.trimmed().isEmpty()) {
        Settings.HtmlRefPath = address.trimmed();
        Settings.HtmlHelp = hhWiki;
    }
    ShowHelpMode();
}

void THauptForm::ActionShowRefExecute() {
    // A CHM file goes to the desktop's handler, HTML and wiki references open in the reference
    // window, and hhOff does nothing.
    switch (Settings.HtmlHelp) {
    case hhChm:
        QDesktopServices::openUrl(QUrl::fromLocalFile(Settings.HtmlRefPath));
        break;
    case hhHtml:
    case hhWiki:
        ShowReference(Tr("Html reference"), Settings.HtmlRefPath, "ActionShowRef");
        break;
    default:
        break;
    }
}

void THauptForm::ActionShowHelpExecute() {
    const QString page = HelpIndexPage();
    // An empty result means no help index was found, and nothing opens.
    if (!page.isEmpty()) ShowReference(Tr("Help"), page, "ActionShowHelp");
}

QString THauptForm::HelpIndexPage() const {
    // The pages of a language live in help/<code>/; English, and every
    // language the help is not written in, in help/ itself.
    const QString language = Gettext::CurrentLanguage().left(2).toLower();
    if (language.size() == 2 && language != QLatin1String("en")) {
        const QString found = Paths.FindData(QStringLiteral("help/%1/index.html").arg(language));
        if (!found.isEmpty()) return found;
    }
    return Paths.FindData(QStringLiteral("help/index.html"));
}

void THauptForm::ShowReference(const QString& title, const QString& address, const char* action) {
    // The reference window is created on first use and kept for later calls.
    if (!FReference) {
        FReference = new TWebBrowserWin(nullptr);
        FReference->LoadFromIni(TUnicodeIniFile::CreateForRead(Paths.IniName));
        FReference->addAction(FActions.value("ActionPreview"));
    }
    // F1 and F11 work in the reference window too: the one that opened it
    // takes the way back to the editor, the other shows its own page.
    QAction* own = FActions.value(QLatin1String(action));
    for (const char* name : {"ActionShowRef", "ActionShowHelp"}) {
        QAction* a = FActions.value(QLatin1String(name));
        if (a == own)
            FReference->removeAction(a);
        else if (!FReference->actions().contains(a))
            FReference->addAction(a);
    }
    FReference->Execute(this, title, own->shortcut(), false, QString(), address);
}
