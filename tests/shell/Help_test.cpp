// The help, the HTML reference and the browser choice through the real main
// window, offscreen.
#include "../authoring/ScriptedAuthoringPrompts.h"
#include "document/EditorBuffer.h"
#include "document/QuillMDI.h"
#include "document/SourceEditor.h"
#include "foundation/AppPaths.h"
#include "foundation/Gettext.h"
#include "foundation/IniFileUtils.h"
#include "keyboard/EditorCommands.h"
#include "preview/WebBrowserWin.h"
#include "preview/WebView.h"
#include "shell/CommandReference.h"
#include "shell/Quillfrm.h"

#include "MainWindowFixture.h"
#include "support/ScriptedProjectUi.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTextBrowser>

#include <gtest/gtest.h>
#include <memory>

// Receives what the program hands to the desktop (help files, browsers).
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Urls;
public slots:
    void Open(const QUrl& url) { Urls << url; }
};

namespace {

class HelpFlow : public TMainWindowTest {
protected:
    void SetUp() override {
        Web = QuillTest::MakeDir("web");
        QuillTest::MakeDir("Quill-Projects");
        QuillTest::WriteFile(
            "Quill-Projects/web.prj",
            QString("[Project]\nName=Web\nPath=%1/\nEncoding=0\nUseBom=0\n").arg(Web).toUtf8());
        // Two projects, so that the start asks which one (the scripted answer) rather than
        // offering a new one.
        QuillTest::MakeDir("other");
        QuillTest::WriteFile(
            "Quill-Projects/other.prj",
            QString("[Project]\nName=Other\nPath=%1/other/\n").arg(QuillTest::Home()).toUtf8());
    }
    void Start(const QString& config = QString()) {
        QuillTest::WriteFile(
            ".config/Brightfold/quill.ini",
            QString("[Config]\nStdPath=%1/\nAutoSave=0\n%3\n[Projects]\nCount=2\nActive=0\n"
                    "Name00=%2/web.prj\nName01=%2/other.prj\n[Preview]\nLiveDelay=0\n")
                .arg(QuillTest::Home(), QuillTest::Home() + "/Quill-Projects", config)
                .toUtf8());
        StartForm({}, [this](THauptForm& form) {
            Authoring = new TScriptedAuthoringPrompts;
            form.SetAuthoringPrompts(Authoring);
        });
    }
    void UseLanguage(const QString& code) {
        Gettext::SelectLanguage(code, TAppPaths::ForThisProcess(TCommandLine()).LocaleFolder());
        LanguageChanged = true;
    }
    void TearDown() override {
        if (Form) CloseForm();
        if (LanguageChanged) UseLanguage("en");
        qunsetenv("QUILL_NO_WEBENGINE");
        QDesktopServices::unsetUrlHandler("file");
        TMainWindowTest::TearDown();
    }
    QAction* Act(const char* name) const { return Form->Action(QLatin1String(name)); }
    TScriptedAuthoringPrompts* Authoring = nullptr; // owned by the form
    bool LanguageChanged = false;
};

// The built command reference of a language (the build's data folder).
QString BuiltReference(const QString& language) {
    const TAppPaths paths = TAppPaths::ForThisProcess(TCommandLine());
    const QString file = paths.FindData(language == "en" ? "help/commands.html"
                                                         : "help/" + language + "/commands.html");
    return file.isEmpty() ? QString() : QString::fromUtf8(QuillTest::ReadFile(file));
}

TEST_F(HelpFlow, CommandReferenceHoldsEveryCommandOfTheLayoutWithItsKeys) {
    Start();
    const std::vector<CommandReference::TGroup> groups = CommandReference::Collect(*Form);
    QHash<int, const CommandReference::TRow*> byTag;
    QHash<QString, const CommandReference::TRow*> byName;
    QSet<int> editorRows;
    for (const CommandReference::TGroup& g : groups)
        for (const CommandReference::TRow& r : g.Rows) {
            if (r.Editor) {
                editorRows.insert(r.Tag);
                continue;
            }
            if (r.Tag) byTag.insert(r.Tag, &r);
            if (!r.Name.isEmpty()) byName.insert(r.Name, &r);
        }
    // Every command the keyboard layout knows: the windows' commands (tags
    // above 1001) and the editor's.
    ASSERT_FALSE(Form->DefaultKeyStrokes().empty());
    int commands = 0;
    for (const TKeyStroke& s : Form->DefaultKeyStrokes()) {
        if (s.Command > 1001) {
            ++commands;
            EXPECT_TRUE(byTag.contains(s.Command)) << "command " << s.Command;
        } else {
            EXPECT_TRUE(editorRows.contains(s.Command)) << "editor command " << s.Command;
        }
    }
    EXPECT_GT(commands, 200);
    for (const TEditorCommandInfo& c : EditorCommands())
        EXPECT_TRUE(editorRows.contains(c.Command)) << c.Name;

    // Menu entries carry their captions and keys as the menus show them.
    ASSERT_TRUE(byName.contains("ActionPreview"));
    EXPECT_EQ(byName["ActionPreview"]->Caption, "Preview");
    EXPECT_EQ(byName["ActionPreview"]->Keys, "F12");
    ASSERT_TRUE(byName.contains("ActionSave"));
    EXPECT_TRUE(byName["ActionSave"]->Keys.contains("F2"));
    EXPECT_TRUE(byName["ActionSave"]->Keys.contains("Ctrl+S"));
    ASSERT_TRUE(byName.contains("itmChmHelp"));
    EXPECT_EQ(byName["itmChmHelp"]->Caption, "as Windows help file ..");
    // The ten bookmarks of the menu are there, the open documents are not.
    int bookmarkRows = 0;
    for (const CommandReference::TGroup& g : groups)
        for (const CommandReference::TRow& r : g.Rows) {
            if (r.Caption.startsWith("Bookmark ")) ++bookmarkRows;
            // The Window menu lists the open documents as "&1 name".
            EXPECT_FALSE(QRegularExpression("^\\d+ ").match(r.Caption).hasMatch())
                << r.Caption.toStdString();
        }
    EXPECT_EQ(bookmarkRows, 20); // set and jump to, ten each

    // The page built with the program holds each row, so it is not stale.
    const QString built = BuiltReference("en");
    ASSERT_FALSE(built.isEmpty()) << "help/commands.html is not in the build's data folder";
    for (const CommandReference::TGroup& g : groups)
        for (const CommandReference::TRow& r : g.Rows) {
            EXPECT_TRUE(built.contains(r.Caption.toHtmlEscaped())) << r.Caption.toStdString();
            if (!r.Name.isEmpty()) {
                EXPECT_TRUE(built.contains("id=\"" + r.Name + "\"")) << r.Name.toStdString();
            }
        }
    // The other languages have their own pages, in their own words.
    const QString german = BuiltReference("de");
    EXPECT_TRUE(german.contains("<html lang=\"de\">"));
    EXPECT_TRUE(german.contains("<tr id=\"ActionPreview\"><td>Vorschau</td><td>F12</td>"));
    // Keys in the words the German menus use (the toolkit's translation).
    EXPECT_TRUE(german.contains("<tr id=\"ActionSave\"><td>Speichern</td><td>F2; Strg+S</td>"));
    const QString hungarian = BuiltReference("hu");
    EXPECT_TRUE(hungarian.contains("<tr id=\"ActionPreview\"><td>Előnézet</td><td>F12</td>"));
}

struct THelpLanguage {
    const char* Code;
    const char* Page;    // relative to the data folder
    const char* Heading; // the page's own heading
};

class HelpLanguages : public HelpFlow, public ::testing::WithParamInterface<THelpLanguage> {};

TEST_P(HelpLanguages, F1ShowsTheHelpInTheLanguageOfTheProgram) {
    qputenv("QUILL_NO_WEBENGINE", "1");
    UseLanguage(GetParam().Code);
    Start();
    Act("ActionShowHelp")->trigger();
    TWebBrowserWin* help = Form->ReferenceWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->Home().endsWith(GetParam().Page)) << help->Home().toStdString();
    EXPECT_TRUE(help->ClassicView()->toPlainText().contains(QString::fromUtf8(GetParam().Heading)));
    // F1 takes the way back from the help; F11 stays the reference's.
    EXPECT_EQ(help->Command("bbEditSource")->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_FALSE(help->actions().contains(Act("ActionShowHelp")));
    EXPECT_TRUE(help->actions().contains(Act("ActionShowRef")));
    // The command reference is one link away.
    help->Navigate(QFileInfo(help->Home().mid(7)).absolutePath() + "/commands.html");
    EXPECT_TRUE(help->ClassicView()->toPlainText().contains("F12"));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, HelpLanguages,
    ::testing::Values(THelpLanguage{"en", "/help/index.html", "Quill help"},
                      THelpLanguage{"de", "/help/de/index.html", "Hilfe zu Quill"},
                      THelpLanguage{"hu", "/help/hu/index.html", "A Quill súgója"},
                      // A language the help is not written in gets the English pages.
                      THelpLanguage{"fr", "/help/index.html", "Quill help"}),
    [](const auto& info) { return std::string(info.param.Code); });

TEST_F(HelpFlow, ReferenceSourcesAreChosenInTheirDialogs) {
    qputenv("QUILL_NO_WEBENGINE", "1");
    Start();
    EXPECT_FALSE(Act("ActionShowRef")->isEnabled());
    const QString chm = QuillTest::WriteFile("ref/html.chm", "ITSF");
    const QString index = QuillTest::WriteFile("ref/html/index.htm",
                                               "<html><body><p>Reference start</p></body></html>");

    // A help file: its own filter; the desktop's viewer opens it.
    QuillTest::Prompt().ExpectFiles([&](TFileRequest& r) {
        EXPECT_EQ(r.Title, "Search for HTML reference");
        EXPECT_EQ(r.Filters, QStringList{"Windows help file (*.chm)"});
        return QStringList{chm};
    });
    Act("itmChmHelp")->trigger();
    EXPECT_EQ(Form->Settings.HtmlHelp, hhChm);
    EXPECT_EQ(Form->Settings.HtmlRefPath, chm);
    EXPECT_TRUE(Act("itmChmHelp")->isChecked());
    EXPECT_TRUE(Act("ActionShowRef")->isEnabled());
    TUrlCatcher desktop;
    QDesktopServices::setUrlHandler("file", &desktop, "Open");
    Act("ActionShowRef")->trigger();
    ASSERT_EQ(desktop.Urls.size(), 1);
    EXPECT_EQ(desktop.Urls.first(), QUrl::fromLocalFile(chm));

    // HTML files: the filter for pages and "index.htm" proposed, in the help file's folder.
    QuillTest::Prompt().ExpectFiles([&](TFileRequest& r) {
        EXPECT_EQ(r.Filters, QStringList{"HTML document (*.htm *.html)"});
        EXPECT_EQ(r.FileName, "index.htm");
        EXPECT_EQ(r.Folder, QFileInfo(chm).absolutePath());
        return QStringList{index};
    });
    Act("itmHtmlHelp")->trigger();
    EXPECT_EQ(Form->Settings.HtmlHelp, hhHtml);
    EXPECT_TRUE(Act("itmHtmlHelp")->isChecked());
    EXPECT_FALSE(Act("itmChmHelp")->isChecked());
    Act("ActionShowRef")->trigger();
    TWebBrowserWin* ref = Form->ReferenceWindow();
    ASSERT_NE(ref, nullptr);
    EXPECT_TRUE(ref->isVisible());
    EXPECT_EQ(ref->windowTitle(), "Html reference");
    EXPECT_TRUE(ref->ClassicView()->toPlainText().contains("Reference start"));
    EXPECT_EQ(ref->Command("bbEditSource")->shortcut(), QKeySequence(Qt::Key_F11));
    EXPECT_EQ(desktop.Urls.size(), 1);

    // A cancelled choice keeps the source.
    QuillTest::Prompt().ExpectFiles(QStringList{});
    Act("itmChmHelp")->trigger();
    EXPECT_EQ(Form->Settings.HtmlHelp, hhHtml);
    EXPECT_TRUE(Act("itmHtmlHelp")->isChecked());

    // An online reference: the address is asked for, proposing the default one.
    Authoring->Expect(TPromptCall::pkText, [](TPromptCall& c) {
        EXPECT_EQ(c.Title, "Insert URL of HTML reference");
        EXPECT_EQ(c.Label1, "URL:");
        EXPECT_TRUE(c.Text1.startsWith("https://"));
        c.Text1 = " https://example.org/ref/ ";
        return true;
    });
    Act("itmWikiHelp")->trigger();
    EXPECT_EQ(Form->Settings.HtmlHelp, hhWiki);
    EXPECT_EQ(Form->Settings.HtmlRefPath, "https://example.org/ref/");
    EXPECT_TRUE(Act("itmWikiHelp")->isChecked());
    // Without Chromium the online reference opens in the desktop's browser.
    QList<QUrl> external;
    ref->OpenExternally = [&](const QUrl& url) {
        external << url;
        return true;
    };
    Act("ActionShowRef")->trigger();
    ASSERT_EQ(external.size(), 1);
    EXPECT_EQ(external.first(), QUrl("https://example.org/ref/"));
    // Asked again, the dialog proposes the address chosen.
    Authoring->Expect(TPromptCall::pkText, [](TPromptCall& c) {
        EXPECT_EQ(c.Text1, "https://example.org/ref/");
        return false;
    });
    Act("itmWikiHelp")->trigger();
    EXPECT_EQ(Form->Settings.HtmlHelp, hhWiki);

    // The external browser: proposed from the programs' folder, any file.
    QuillTest::Prompt().ExpectFiles([&](TFileRequest& r) {
        EXPECT_EQ(r.Title, "Search for external browser");
        EXPECT_EQ(r.Folder, "/usr/bin");
        EXPECT_FALSE(r.Filters.join(' ').contains(".exe"));
        return QStringList{"/usr/bin/true"};
    });
    Act("itmBrowser")->trigger();
    EXPECT_EQ(Form->Settings.ExternalBrowser, "/usr/bin/true");

    // The choices are kept in the configuration.
    ASSERT_TRUE(Form->SaveSettings());
    const auto ini = TUnicodeIniFile::CreateForRead(Form->Paths.IniName);
    EXPECT_EQ(ini.ReadInteger("Config", "HTMLHelp", -1), int(hhWiki));
    EXPECT_EQ(ini.ReadString("Config", "HTMLRefPath", ""), "https://example.org/ref/");
    EXPECT_EQ(ini.ReadString("Config", "ExternalBrowser", ""), "/usr/bin/true");
}

TEST_F(HelpFlow, ReferenceWhoseFileWasDeletedIsOffAtTheNextStart) {
    Start("HTMLHelp=1\nHTMLRefPath=" + QuillTest::Home() + "/gone/html.chm");
    EXPECT_EQ(Form->Settings.HtmlHelp, hhOff);
    EXPECT_FALSE(Act("ActionShowRef")->isEnabled());
    for (const char* item : {"itmChmHelp", "itmHtmlHelp", "itmWikiHelp"})
        EXPECT_FALSE(Act(item)->isChecked()) << item;
}

TEST_F(HelpFlow, BrowserModeMenuSwitchesAndKeepsTheSetting) {
    Start();
    TfrmWebView* preview = Form->PreviewWindow();
    EXPECT_TRUE(Act("itmClassicBrowser")->isChecked());
    if (!TfrmWebView::CanUseWebView()) GTEST_SKIP() << "built without Chromium";
    Act("itmEdgeBrowser")->trigger();
    EXPECT_TRUE(preview->EdgeMode());
    EXPECT_TRUE(Form->Settings.EdgeBrowser);
    EXPECT_TRUE(Act("itmEdgeBrowser")->isChecked());
    EXPECT_FALSE(Act("itmClassicBrowser")->isChecked());
    ASSERT_TRUE(Form->SaveSettings());
    EXPECT_TRUE(TUnicodeIniFile::CreateForRead(Form->Paths.IniName)
                    .ReadBool("Config", "EdgeBrowser", false));
    Act("itmClassicBrowser")->trigger();
    EXPECT_FALSE(preview->EdgeMode());
    EXPECT_FALSE(Form->Settings.EdgeBrowser);
    ASSERT_TRUE(Form->SaveSettings());
    EXPECT_FALSE(TUnicodeIniFile::CreateForRead(Form->Paths.IniName)
                     .ReadBool("Config", "EdgeBrowser", true));
}

TEST_F(HelpFlow, EdgeBrowserNotAvailableFallsBackToTheClassicBrowser) {
    qputenv("QUILL_NO_WEBENGINE", "1");
    // Stored as wanted: at start the message, then the classic browser.
    QuillTest::Prompt().ExpectMessage("Edge browser not available", mbOk);
    Start("EdgeBrowser=1");
    EXPECT_EQ(QuillTest::Prompt().Pending(), 0);
    EXPECT_FALSE(Form->PreviewWindow()->EdgeMode());
    EXPECT_FALSE(Form->Settings.EdgeBrowser);
    EXPECT_TRUE(Act("itmClassicBrowser")->isChecked());
    // Chosen from the menu: the message, and nothing changes.
    QuillTest::Prompt().ExpectMessage("Edge browser not available", mbOk);
    Act("itmEdgeBrowser")->trigger();
    EXPECT_EQ(QuillTest::Prompt().Pending(), 0);
    EXPECT_FALSE(Form->PreviewWindow()->EdgeMode());
    EXPECT_FALSE(Form->Settings.EdgeBrowser);
    EXPECT_TRUE(Act("itmClassicBrowser")->isChecked());
    EXPECT_FALSE(Act("itmEdgeBrowser")->isChecked());
    // The preview still works, on the light view.
    Form->ActiveMDI()->Buffer().SetText("<html><body><p>light view</p></body></html>");
    Act("ActionPreview")->trigger();
    EXPECT_TRUE(Form->PreviewWindow()->ClassicView()->toPlainText().contains("light view"));
}

} // namespace

#include "Help_test.moc"
