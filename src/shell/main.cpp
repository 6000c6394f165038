// Program entry: the command line first; then a run without a window (help,
// version, publishing), or the hand-over of the files to the instance that
// runs on this configuration already, or the main window, its second start-up
// phase and the message loop.
#include "common/DialogKeys.h"
#include "common/WidgetPrompt.h"
#include "foundation/AppPaths.h"
#include "foundation/CommandLine.h"
#include "foundation/Format.h"
#include "foundation/Gettext.h"
#include "foundation/SharedIni.h"
#include "lang/LangUtils.h"
#include "lang/TranslateWindow.h"
#include "projects/AppPrompts.h"
#include "projects/ProjectUiWidgets.h"
#include "projects/PwdDlg.h"
#include "shell/ActionIcons.h"
#include "shell/CommandLineHelp.h"
#include "shell/HeadlessPublish.h"
#include "shell/Quillfrm.h"
#include "shell/SingleInstance.h"

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

std::atomic<bool> StopRequested{false};

extern "C" void RequestStop(int) {
    StopRequested.store(true);
}

void Print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// The UI language: the "lang" option, the language configuration file, or the system's.
void SelectLanguage(const TCommandLine& commandLine, const TAppPaths& paths) {
    const QString code =
        LangUtils::EffectiveCode(LangUtils::StartupLanguageCode(commandLine, paths.LangConfigName));
    Gettext::SelectLanguage(code, paths.LocaleFolder());
}

// Help, version, a mistake and publishing need no display.
int RunWithoutWindow(int argc, char* argv[], const TCommandLine& commandLine) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quill"));
    const TAppPaths paths = TAppPaths::ForThisProcess(commandLine);
    SelectLanguage(commandLine, paths);
    if (commandLine.Error != clOk) {
        Print(stderr, CommandLineHelp::ErrorText(commandLine));
        return peUsage;
    }
    if (commandLine.Help) {
        Print(stdout, CommandLineHelp::HelpText());
        return peOk;
    }
    if (commandLine.Version) {
        Print(stdout, CommandLineHelp::VersionText());
        return peOk;
    }
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    TPublishContext context;
    context.Paths = paths;
    context.Password = qEnvironmentVariable("QUILL_FTP_PASSWORD");
    context.ProxyPassword = qEnvironmentVariable("QUILL_FTP_PROXY_PASSWORD");
    context.Terminal = ::isatty(STDERR_FILENO) == 1;
    context.Error = [](const QString& line) { Print(stderr, line + u'\n'); };
    context.Output = [](const QString& line) { Print(stdout, line + u'\n'); };
    context.Progress = [](const QString& text) { Print(stderr, text); };
    context.Stop = &StopRequested;
    return PublishHeadless(commandLine.Publish, context);
}

// Files handed over by a later start: opened once no dialog is in the way,
// then the window comes to the front.
void OpenHandedFiles(THauptForm& form, const QStringList& files) {
    if (QApplication::activeModalWidget() || form.Busy()) {
        QTimer::singleShot(200, &form, [&form, files] { OpenHandedFiles(form, files); });
        return;
    }
    for (const QString& file : files)
        if (QFileInfo(file).isFile()) form.OpenDocument(file); // missing ones are skipped
    form.setWindowState(form.windowState() & ~Qt::WindowMinimized);
    form.show();
    form.raise();
    form.activateWindow();
}

} // namespace

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const TCommandLine commandLine = TCommandLine::Parse(arguments);
    if (commandLine.Error != clOk || commandLine.Help || commandLine.Version ||
        commandLine.Publish.Requested)
        return RunWithoutWindow(argc, argv, commandLine);

    // The Chromium preview refuses to start as root without this. Chromium
    // itself (and the OpenGL context it shares) is loaded at its first page.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quill"));
    DialogKeys::Install(&app);
    QGuiApplication::setDesktopFileName(QLatin1String(ActionIcons::AppId));
    QApplication::setWindowIcon(ActionIcons::ProgramIcon());

    const TAppPaths paths = TAppPaths::ForThisProcess(commandLine);
    SelectLanguage(commandLine, paths);
    std::unique_ptr<TSingleInstance> instance;
    if (!commandLine.NewInstance) {
        instance = std::make_unique<TSingleInstance>(
            QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), paths.IniName);
        QStringList files;
        for (const QString& file : commandLine.Files)
            files << QFileInfo(file).absoluteFilePath();
        switch (instance->Start(files)) {
        case TSingleInstance::siHandedOver:
            return 0;
        case TSingleInstance::siNoAnswer:
            Print(stderr, QStringLiteral("quill: ") +
                              FormatSafe(Tr("The Quill running on %s does not answer; this one "
                                            "runs beside it."),
                                         {paths.IniName}) +
                              u'\n');
            instance.reset();
            break;
        case TSingleInstance::siFirst:
            break;
        }
    }
    // Another instance may write the same configuration (--new-instance).
    SharedIni::Track(paths.IniName);

    TranslateWindow::InstallToolkitTranslations(Gettext::CurrentLanguage());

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
            if (instance)
                instance->SetReceiver(
                    [&form](const QStringList& files) { OpenHandedFiles(form, files); });
            result = QApplication::exec();
            // The new instance of a restart must not hand itself over to this one;
            // the form starts it once all its windows are gone.
            if (instance) instance->Release();
        }
        prompts.SetProjects(nullptr);
        prompts.SetPasswords(nullptr);
    }
    return result;
}
