// Writes the command reference of the help for one UI language at build time:
//   quill_help_pages LANGUAGE OUTPUT.html
// The main window is made as at a first start (a fresh, empty configuration)
// and never shown, so the page shows the program's own menus and keys.
#include "common/WidgetPrompt.h"
#include "foundation/AppPaths.h"
#include "foundation/CommandLine.h"
#include "foundation/Gettext.h"
#include "lang/TranslateWindow.h"
#include "projects/AppPrompts.h"
#include "shell/CommandReference.h"
#include "shell/Quillfrm.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fputs("usage: quill_help_pages LANGUAGE OUTPUT.html\n", stderr);
        return 2;
    }
    QTemporaryDir home;
    if (!home.isValid()) return 1;
    // Nothing of the user's configuration may reach the page.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit()); // private to this run (0700)
    qputenv("QUILL_NO_WEBENGINE", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quill"));
    const QString language = QString::fromLocal8Bit(argv[1]);
    const TCommandLine commandLine = TCommandLine::Parse({QStringLiteral("--lang=") + language});
    const TAppPaths paths = TAppPaths::ForThisProcess(commandLine);
    Gettext::SelectLanguage(language, paths.LocaleFolder());
    TranslateWindow::InstallToolkitTranslations(language);
    TWidgetPrompt prompt;
    TAppPromptContext prompts(&prompt);
    THauptForm form(commandLine, prompts);
    QString error;
    if (!CommandReference::Write(form, language, QString::fromLocal8Bit(argv[2]), &error)) {
        std::fputs((error + u'\n').toLocal8Bit().constData(), stderr);
        return 1;
    }
    return 0;
}
