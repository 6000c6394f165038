/*
 * Publishes a project without a window. PublishHeadless reads the settings, finds the project, and
 * takes missing FTP and proxy passwords from the context. It then runs the transfer engine with a
 * console reporter and turns the outcome into a TPublishExit code. The FTP client asks no
 * questions. Its idle callback polls a stop flag, the caller's or a local one, and aborts the
 * running transfer when the flag is set. The reporter writes one line per finished file, erasing
 * any progress bar first. Its failure count and the outcome decide between peOk and pePartial.
 */
#include "shell/HeadlessPublish.h"

#include "foundation/Format.h"
#include "foundation/Gettext.h"
#include "foundation/IniFileUtils.h"
#include "ftp/FtpUtils.h"
#include "projects/Passwords.h"
#include "projects/ProjectInfo.h"
#include "publish/TransferEngine.h"
#include "publish/TransferLog.h"
#include "shell/AppSettings.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

namespace {

QString OneLine(QString text) {
    // CRLF is replaced first so the pair becomes one space rather than two, then lone line feeds.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\n', u' ');
    return text;
}

// One line per file; on a terminal the file being sent shows a bar until its line comes.
class TConsoleReporter final : public TTransferReporter {
public:
    // Keeps a reference to the context, which therefore must outlive the reporter, as it does in
    // PublishHeadless.
    explicit TConsoleReporter(const TPublishContext& context) : FContext(context) {}

    // Counted from feFailed events and read by PublishHeadless after the transfer.
    int Failures = 0;

    // The window-oriented calls have nothing to show on a console.
    void ShowWindow(const QString&, const QString&, const QString&) override {}
    void StartCopy() override {}
    void StartSync() override {}
    void StartDelete() override {}
    void SetAction(const QString&) override {}
    void SetDir(const QString&) override {}
    void SetStatus(const QString& text) override {
        // Another file: its bar is drawn even at the same percentage.
        if (text != FCurrent) FPercent = -1;
        FCurrent = text;
    }
    void SetError(const QString& text) override { Line(FContext.Error, text); }
    void UpdateProgress(int64_t total, int64_t done) override {
        // Draws only on a terminal with a Progress sink and a positive total, and only when the
        // whole percentage changes. For example, 37 of 200 gives 18 %: 3 hashes, 17 spaces, the
        // percent right-aligned in 3 places, then the file. The carriage return rewrites the same
        // line, and the escape sequence clears what a longer earlier bar left.
        if (!FContext.Terminal || !FContext.Progress || total <= 0) return;
        const int percent = static_cast<int>(done * 100 / total);
        if (percent == FPercent) return;
        FPercent = percent;
        const int filled = percent / 5;
        FContext.Progress(QStringLiteral("\r[%1%2] %3% %4\x1b[K")
                              .arg(QString(filled, u'#'), QString(20 - filled, u' '))
                              .arg(percent, 3)
                              .arg(FCurrent));
        FBarShown = true;
    }
    void ShowError(const QString& text) override { Line(FContext.Error, OneLine(text)); }

    void FileDone(TFileEvent event, const QString& path) override {
        // Sent, deleted and failed lines go to the Error sink with the other messages; only the
        // dry run's lists go to Output.
        switch (event) {
        case feSent:
            Line(FContext.Error, FormatSafe(Tr("sent: %s"), {path}));
            break;
        case feDeleted:
            Line(FContext.Error, FormatSafe(Tr("deleted: %s"), {path}));
            break;
        case feFailed:
            ++Failures;
            Line(FContext.Error, FormatSafe(Tr("failed: %s"), {path}));
            break;
        case feWouldSend:
            Line(FContext.Output, FormatSafe(Tr("would send: %s"), {path}));
            break;
        case feWouldDelete:
            Line(FContext.Output, FormatSafe(Tr("would delete: %s"), {path}));
            break;
        }
    }

private:
    void Line(const std::function<void(const QString&)>& out, const QString& text) {
        // Erases an unfinished bar before the line. Resetting the percent makes the next progress
        // call redraw the bar even at an unchanged value.
        if (FBarShown && FContext.Progress) FContext.Progress(QStringLiteral("\r\x1b[K"));
        FBarShown = false;
        FPercent = -1;
        if (out) out(text);
    }

    const TPublishContext& FContext;
    QString FCurrent;
    int FPercent = -1;
    bool FBarShown = false;
};

TPasswordCodec Codec(const TAppPaths& paths) {
    // Each decryption builds a new store from the key file named by the paths.
    const QString keyFile = TPassPhraseStore::DefaultFileName(paths);
    TPasswordCodec codec;
    codec.Decrypt = [keyFile](const QString& stored) {
        return TPassPhraseStore(keyFile).Decrypt(stored);
    };
    // Nothing is stored by a publishing run.
    codec.Encrypt = [](const QString&) { return QString(); };
    return codec;
}

bool IsProjectFile(const QString& name) {
    // A name ending in .prj, in any case, or containing a slash is read as a file. For example,
    // "site" is looked up in the project list, while "./site" is read as a path.
    return name.endsWith(QLatin1String(".prj"), Qt::CaseInsensitive) || name.contains(u'/');
}

// The project named on the command line: a project file, or a name in the
// configuration's project list (exactly, else without regard to case).
bool FindProject(const QString& wanted, const TAppSettings& settings, const TPasswordCodec& codec,
                 TProjectInfo& project, QString& error) {
    // Only the file's existence is checked here, not whether reading it succeeds. A file is read
    // with index 0.
    if (IsProjectFile(wanted)) {
        const QFileInfo file(wanted);
        if (!file.isFile()) {
            error = FormatSafe(Tr("Project file not found: %s"), {wanted});
            return false;
        }
        ProjectFile::Read(file.absoluteFilePath(), 0, settings.DictionaryLanguage, codec, project);
        return true;
    }
    QStringList names;
    int caseless = -1;
    // Projects are read in order until an exact name match. The first case-insensitive match is
    // used only if no exact one follows: wanted "Blog" with "blog" listed before "Blog" picks
    // "Blog".
    std::vector<TProjectInfo> projects(static_cast<size_t>(settings.ProjectFiles.size()));
    for (int i = 0; i < settings.ProjectFiles.size(); ++i) {
        TProjectInfo& p = projects[static_cast<size_t>(i)];
        ProjectFile::Read(settings.ProjectFiles[i], i, settings.DictionaryLanguage, codec, p);
        if (p.ProjName == wanted) {
            project = p;
            return true;
        }
        if (caseless < 0 && p.ProjName.compare(wanted, Qt::CaseInsensitive) == 0) caseless = i;
        names << p.ProjName;
    }
    if (caseless >= 0) {
        project = projects[static_cast<size_t>(caseless)];
        return true;
    }
    // Lists every project name read, or the translated "none" when the configuration lists none.
    error = FormatSafe(Tr("No project named \"%s\". Projects: %s"),
                       {wanted, names.isEmpty() ? Tr("none") : names.join(QStringLiteral(", "))});
    return false;
}

TTransferRequest RequestFor(const TPublishOptions& options, const TProjectInfo& project) {
    // Every request covers all files of all subfolders. Only psAll overwrites. psFolder narrows
    // the request to one folder; a relative folder is resolved against the project path, so "img"
    // under "/srv/site" becomes "/srv/site/img".
    TTransferRequest request;
    request.Selection = selAllFiles;
    request.SubDirs = true;
    request.Sync = options.Sync;
    request.Overwrite = options.Scope == psAll;
    request.Mask = QStringLiteral("*.*");
    if (options.Scope == psFolder) {
        request.Selection = selChosenDir;
        const QString folder = options.Folder;
        request.Folder = QDir::cleanPath(
            QDir::isAbsolutePath(folder) ? folder : QDir(project.ProjPath).filePath(folder));
    }
    return request;
}

int ExitForConnection(TFtpErrorKind kind) {
    // A stop during connecting is a general error, and any kind not listed counts as no
    // connection.
    switch (kind) {
    case TFtpErrorKind::LoginFailed:
        return peLogin;
    case TFtpErrorKind::Certificate:
        return peCertificate;
    case TFtpErrorKind::Stopped:
        return peError;
    default:
        return peConnection;
    }
}

} // namespace

int PublishHeadless(const TPublishOptions& options, const TPublishContext& context) {
    // Writes the prefixed one-line message when there is an Error sink and returns code, so each
    // early exit is a single return.
    auto fail = [&](int code, const QString& message) {
        if (context.Error) context.Error(QStringLiteral("quill: ") + OneLine(message));
        return code;
    };

    TAppSettings settings;
    settings.Read(TUnicodeIniFile::CreateForRead(context.Paths.IniName), {});
    const TPasswordCodec codec = Codec(context.Paths);
    TProjectInfo project;
    QString error;
    if (!FindProject(options.Project, settings, codec, project, error)) return fail(peError, error);
    if (project.TransferMode == tmOff)
        return fail(peError, FormatSafe(Tr("The project \"%s\" has no destination to publish to."),
                                        {project.ProjName}));
    if (project.TransferMode == tmFtp) {
        // A stored password wins, and the context's is only used when none is stored. With
        // neither, the run ends with peLogin before any connection is made.
        if (project.Password.isEmpty()) project.Password = context.Password;
        if (project.Password.isEmpty())
            return fail(peLogin, FormatSafe(Tr("The project \"%s\" stores no FTP password and "
                                               "QUILL_FTP_PASSWORD is not set."),
                                            {project.ProjName}));
        // Proxy mode 0 needs no proxy password.
        if (project.ProxyPar.Mode != 0 && project.ProxyPar.Password.isEmpty()) {
            project.ProxyPar.Password = context.ProxyPassword;
            if (project.ProxyPar.Password.isEmpty())
                return fail(peLogin, FormatSafe(Tr("The project \"%s\" stores no proxy password "
                                                   "and QUILL_FTP_PROXY_PASSWORD is not set."),
                                                {project.ProjName}));
        }
    }

    std::atomic<bool> ownStop{false};
    // Without a caller's flag, a local flag that nothing sets is used, so the engine and the idle
    // callback always have a flag to read.
    std::atomic<bool>& stop = context.Stop ? *context.Stop : ownStop;
    TTransferLog log(context.Paths.LogName);
    // A dry run never writes the log, whatever the settings say.
    log.Enabled = settings.UseLogFile && !options.DryRun;
    if (log.Enabled) {
        log.OpenLog();
        log.LogHeader(Tr("Transfer files to server"));
    }
    std::unique_ptr<TExtFtp> ftp;
    if (project.TransferMode == tmFtp) {
        TFtpTlsSettings tls;
        tls.Read(TUnicodeIniFile::CreateForRead(context.Paths.IniName), context.Paths);
        ftp = std::make_unique<TExtFtp>(tls);
        SetUpFtpClient(*ftp, project);
        // Nothing is asked: an unverified certificate passes only with the
        // fingerprint accepted before, and no password is asked for.
        ftp->Callbacks.OnConfirmCert = nullptr;
        ftp->Callbacks.OnNeedPassword = nullptr;
        // Captures stop and the client, both of which live until this function returns.
        ftp->Callbacks.OnIdle = [&stop, client = ftp.get()] {
            if (stop.load()) client->AbortTransfer();
        };
    }
    TConsoleReporter reporter(context);
    TTransferEngine engine(project, log, reporter, stop);
    engine.Ftp = ftp.get();
    engine.DryRun = options.DryRun;
    const TTransferOutcome out = engine.Transfer(RequestFor(options, project));
    if (log.Enabled) {
        log.CloseLog();
        // A log write error is reported but does not change the exit code.
        const QString logError = log.TakeWriteError();
        if (!logError.isEmpty() && context.Error)
            context.Error(QStringLiteral("quill: ") + OneLine(logError));
    }

    // A stop wins over any error message. A connection failure takes its exit code from the
    // client's last connect error; every other error gives peError.
    if (out.Stopped) return fail(peError, Tr("Stopped."));
    if (!out.ErrorMessage.isEmpty()) {
        const int code =
            out.ConnectFailed && ftp ? ExitForConnection(ftp->LastConnectError()) : peError;
        QString message = OneLine(out.ErrorMessage);
        if (!out.ErrorDetail.isEmpty()) message += QStringLiteral(" - ") + out.ErrorDetail;
        return fail(code, message);
    }
    // A negative Deleted counts as a partial failure, while the summaries show it as 0.
    const bool failed = reporter.Failures > 0 || out.Deleted < 0;
    if (context.Error) {
        if (options.DryRun) {
            context.Error(FormatSafe(Tr("%u file(s) would be sent, %u would be deleted"),
                                     {out.Copied, std::max(0, out.Deleted)}));
        } else {
            QStringList lines = TTransferLog::SummaryLines(std::max(0, out.Deleted), out.Copied);
            // With failures, the normal summary is kept only if something was copied or deleted.
            // The lines SummaryLines gives for -1 and 0 follow it.
            if (failed)
                lines = (out.Copied > 0 || out.Deleted > 0 ? lines : QStringList()) +
                        TTransferLog::SummaryLines(-1, 0);
            for (const QString& line : std::as_const(lines))
                context.Error(line);
        }
    }
    return failed ? pePartial : peOk;
}
