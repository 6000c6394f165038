// Program entry: select the UI language, create the main window, run its
// second start-up phase, then the message loop.
#include "common/WidgetPrompt.h"
#include "foundation/AppPaths.h"
#include "foundation/CommandLine.h"
#include "foundation/Gettext.h"
#include "lang/LangUtils.h"
#include "lang/TranslateWindow.h"
#include "projects/PasswordPrompt.h"
#include "projects/ProjectUiWidgets.h"
#include "projects/PwdDlg.h"
#include "shell/ActionIcons.h"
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
    QGuiApplication::setDesktopFileName(QLatin1String(ActionIcons::AppId));
    QApplication::setWindowIcon(ActionIcons::ProgramIcon());

    const TCommandLine commandLine = TCommandLine::Parse(QApplication::arguments().mid(1));
    const TAppPaths paths = TAppPaths::ForThisProcess(commandLine);
    // The UI language: the "lang" option, the language configuration file, or the system's.
    const QString code =
        LangUtils::EffectiveCode(LangUtils::StartupLanguageCode(commandLine, paths.LangConfigName));
    Gettext::SelectLanguage(code, paths.LocaleFolder());
    TranslateWindow::InstallToolkitTranslations(code);

    TWidgetPrompt prompt;
    SetPrompt(&prompt);
    int result = 0;
    bool restart = false;
    {
        THauptForm form(commandLine);
        TWidgetProjectUi projectUi(&form);
        SetProjectUi(&projectUi);
        TDialogPasswordAsker passwordAsker(&form);
        SetPasswordAsker(&passwordAsker);
        prompt.SetMainWindow(&form);
        prompt.SetMainCaption(form.windowTitle());
        if (!form.Init()) {
            SetPasswordAsker(nullptr);
            SetProjectUi(nullptr);
            SetPrompt(nullptr);
            return 0;
        }
        form.ShowWithStoredGeometry();
        result = QApplication::exec();
        restart = form.RestartRequested() && form.StartRestart();
        Q_UNUSED(restart);
        SetPasswordAsker(nullptr);
        SetProjectUi(nullptr);
    }
    SetPrompt(nullptr);
    return result;
}
