// Program entry: select the UI language, create the main window, run its
// second start-up phase, then the message loop.
#include "common/DialogKeys.h"
#include "common/WidgetPrompt.h"
#include "foundation/AppPaths.h"
#include "foundation/CommandLine.h"
#include "foundation/Gettext.h"
#include "lang/LangUtils.h"
#include "lang/TranslateWindow.h"
#include "projects/AppPrompts.h"
#include "projects/ProjectUiWidgets.h"
#include "projects/PwdDlg.h"
#include "shell/Quillfrm.h"

#include <QApplication>
#include <unistd.h>

int main(int argc, char* argv[]) {
    // The Chromium preview refuses to start as root without this.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quill"));
    DialogKeys::Install(&app);

    const TCommandLine commandLine = TCommandLine::Parse(QApplication::arguments().mid(1));
    const TAppPaths paths = TAppPaths::ForThisProcess(commandLine);
    // The UI language: the "lang" option, the language configuration file, or the system's.
    const QString code =
        LangUtils::EffectiveCode(LangUtils::StartupLanguageCode(commandLine, paths.LangConfigName));
    Gettext::SelectLanguage(code, paths.LocaleFolder());
    TranslateWindow::InstallToolkitTranslations(code);

    TWidgetPrompt prompt;
    TAppPromptContext prompts(&prompt);
    TPromptContext::TUse use(prompts);
    int result = 0;
    {
        THauptForm form(commandLine, prompts);
        // The dialogs are children of the main window: they come after it.
        TWidgetProjectUi projectUi(&form);
        TDialogPasswordAsker passwordAsker(&form);
        prompts.SetProjects(&projectUi);
        prompts.SetPasswords(&passwordAsker);
        prompt.SetMainCaption(form.windowTitle());
        const bool started = form.Init();
        if (started) {
            form.ShowWithStoredGeometry();
            result = QApplication::exec();
        }
        prompts.SetProjects(nullptr);
        prompts.SetPasswords(nullptr);
    }
    return result;
}
