/*
 * Runs the transfer and remote-delete commands: the UI thread asks its questions, copies the
 * active project into a TRun and starts a QThread that runs a TTransferEngine on that copy. The
 * worker reports through TStatusReporter as queued calls to the status window, while the FTP
 * client's certificate and password questions are wrapped to run on this object's thread. FStop is
 * shared by the controller, the reporter and the engine. When the finished signal arrives,
 * OnWorkerFinished takes the run out of FRun by its serial, Finish stores back what the run
 * learned and shows the outcome, and SetBusy(false) releases the RunWhenIdle actions.
 */
#include "publish/TransferController.h"

#include "common/BlockingCall.h"
#include "common/MsgDialogs.h"
#include "common/ShowMemo.h"
#include "foundation/AppPaths.h"
#include "foundation/AppVersion.h"
#include "foundation/Gettext.h"
#include "foundation/UiLocale.h"
#include "ftp/FtpUtils.h"
#include "projects/PasswordPrompt.h"
#include "projects/ProjectInfo.h"
#include "publish/TransferDlg.h"
#include "publish/TransferStat.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMenu>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace {

// Hands the engine's reports to the status window on the UI thread without
// waiting for it; only an error box waits for the user.
class TStatusReporter final : public TTransferReporter {
public:
    TStatusReporter(TTransferStatus* window, QObject* ui, QString caption,
                    const std::atomic<bool>& stop)
        : FWindow(window), FUi(ui), FCaption(std::move(caption)), FStop(stop) {}

    void ShowWindow(const QString& title, const QString& action, const QString& target) override {
        Post([=](TTransferStatus& w) { w.ShowWindow(title, action, target); });
    }
    void StartCopy() override {
        Post([](TTransferStatus& w) { w.StartCopy(); });
    }
    void StartSync() override {
        Post([](TTransferStatus& w) { w.StartSync(); });
    }
    void StartDelete() override {
        Post([](TTransferStatus& w) { w.StartDelete(); });
    }
    void SetAction(const QString& text) override {
        Post([=](TTransferStatus& w) { w.SetAction(text); });
    }
    void SetDir(const QString& text) override {
        Post([=](TTransferStatus& w) { w.SetDir(text); });
    }
    void SetStatus(const QString& text) override {
        Post([=](TTransferStatus& w) { w.SetStatus(text); });
    }
    void SetError(const QString& text) override {
        Post([=](TTransferStatus& w) { w.SetError(text); });
    }
    void UpdateProgress(int64_t total, int64_t done) override {
        // One report per percent is all the bar can show.
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : -1;
        // FLastPercent starts at -2, so the first report always passes, even the -1 of an unknown
        // total. With total 1000, done 5 and done 9 both give 0 and the second is dropped; done
        // 1000 is always posted, so the bar ends full.
        if (percent == FLastPercent && done != total) return;
        FLastPercent = percent;
        Post([=](TTransferStatus& w) { w.UpdateProgress(total, done); });
    }
    void SetTotal(int files, int64_t bytes) override {
        Post([=](TTransferStatus& w) { w.SetTotal(files, bytes); });
    }
    void FileHandled(int64_t bytes, bool sent) override {
        Post([=](TTransferStatus& w) { w.FileHandled(bytes, sent); });
        if (AfterFile) AfterFile();
    }
    void ShowError(const QString& text) override {
        // A stopped run is not held up by a box nobody waits for.
        CallBlocking(FUi, [&] {
            // The flag is read inside the call when it runs, not when the report was made, so a
            // stop requested in between also skips the box.
            if (!FStop.load()) ErrorDialog(FCaption, TMsgText::Raw(QString(), text));
        });
    }

private:
    // The window is held as a QPointer and checked both when posting and when the queued call
    // runs, so a status window destroyed in between is skipped; the callers' [=] captures copy
    // their strings into the call.
    template <typename F> void Post(F f) {
        QPointer<TTransferStatus> window = FWindow;
        if (!window) return;
        QMetaObject::invokeMethod(
            window.data(),
            [window, f] {
                if (window) f(*window);
            },
            Qt::QueuedConnection);
    }

public:
    std::function<void()> AfterFile;

private:
    QPointer<TTransferStatus> FWindow;
    QObject* FUi;
    QString FCaption;
    const std::atomic<bool>& FStop;
    int FLastPercent = -2;
};

// Only CR LF pairs become spaces, so the system's message reads as one line inside the box; a lone
// CR or LF stays.
QString OneLineForLog(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    return text;
}

} // namespace

// One command on its worker: everything the worker touches lives here until
// the end of the run has been handled on the UI thread.
struct TTransferController::TRun {
    // Matched against the serial bound to the finished signal, so the signal of a run already
    // handled is ignored.
    quint64 Serial = 0;
    TCommand Command = cmTransfer;
    // A copy of the active project: the worker reads only this, while the UI may change or replace
    // the host's project.
    TProjectInfo Snapshot;
    TTransferRequest Request;
    std::unique_ptr<TExtFtp> Ftp;
    std::unique_ptr<TStatusReporter> Reporter;
    std::unique_ptr<TTransferEngine> Engine;
    TTransferOutcome Outcome;
    // Declared last, so it is destroyed first, before the engine, reporter and client its function
    // uses; OnWorkerFinished waits for it to end before the TRun goes.
    std::unique_ptr<QThread> Thread;
};

// The Cancel button reaches Stop as a queued call on this object's thread. The default AskRequest
// answers false once the dialog is gone, since FDialog is a QPointer.
TTransferController::TTransferController(TTransferHost& host, QObject* parent)
    : QObject(parent), FHost(host) {
    QWidget* window = FHost.HostWindow();
    FDialog = new TTransferDialog(window);
    FStatus = new TTransferStatus(window);
    connect(FStatus, &TTransferStatus::CancelRequested, this, &TTransferController::Stop,
            Qt::QueuedConnection);
    FLog.LogName = FHost.AppPaths().LogName;
    AskRequest = [this](const QString& dest, const QString& root, QString& filter, QString& subDirs,
                        QString& fileName, int& request, QPoint pos) {
        return FDialog && FDialog->Execute(dest, root, filter, subDirs, fileName, request, pos);
    };
}

TTransferController::~TTransferController() {
    // The windows belong to the main window; they go with it and save their
    // sections then. A worker still running must end before its data goes.
    if (FRun) {
        Stop();
        FRun->Thread->wait();
    }
}

void TTransferController::LoadFromIni(const QString& iniName) {
    if (FDialog) FDialog->LoadFromIni(iniName);
    if (FStatus) FStatus->LoadFromIni(iniName, QStringLiteral("TransferStatus"));
}

QString TTransferController::MainCaption() const {
    QWidget* window = FHost.HostWindow();
    return window ? window->windowTitle() : QString();
}

// Acts only on a change. On going idle the actions are swapped out before they are posted, so
// FIdleActions is empty again at once; each is posted with a zero timer and runs after the current
// call returns, in the order given.
void TTransferController::SetBusy(bool busy) {
    if (FBusy == busy) return;
    FBusy = busy;
    FHost.BusyChanged(busy);
    if (!busy) {
        std::vector<std::function<void()>> actions;
        actions.swap(FIdleActions);
        for (auto& action : actions)
            QTimer::singleShot(0, this, action);
    }
}

// The flag is set first so the engine and reporter see it at their next check; then the engine's
// transfers are aborted, or the client's directly when there is no engine.
void TTransferController::Stop() {
    FStop.store(true);
    if (FRun && FRun->Engine)
        FRun->Engine->AbortTransfers();
    else if (FRun && FRun->Ftp)
        FRun->Ftp->AbortTransfer();
}

bool TTransferController::StopAndWait(int timeoutMs) {
    if (!FBusy) return true;
    // Tells Finish that the host stopped the run, so its final message does not wait for OK.
    FHostStop = true;
    if (FStatus) FStatus->WaitForOk = false;
    Stop();
    if (!FRun) return true;
    // No event loop here: the worker's questions (queued to this object) are
    // delivered and, the run being stopped, answered at once.
    QDeadlineTimer deadline(timeoutMs);
    // Polls every 20 ms; each pass delivers this object's queued calls, which answer No because
    // FStop is set. On timeout FRun and the busy state remain.
    while (!FRun->Thread->wait(QDeadlineTimer(20))) {
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        if (deadline.hasExpired()) return false;
    }
    // Handled here directly; the queued finished signal that follows finds FRun empty and returns.
    OnWorkerFinished(FRun->Serial);
    return true;
}

void TTransferController::RunWhenIdle(std::function<void()> action) {
    if (!FBusy) {
        QTimer::singleShot(0, this, std::move(action));
        return;
    }
    FIdleActions.push_back(std::move(action));
}

bool TTransferController::AskPasswords(TProjectInfo& project) {
    // Records which passwords were empty before asking, so Finish clears only typed ones after a
    // refused login; the proxy is asked only when its Mode is not 0.
    FAskedServerPassword = project.Password.isEmpty();
    FAskedProxyPassword = project.ProxyPar.Mode != 0 && project.ProxyPar.Password.isEmpty();
    if (!AskMissingPassword(lkServer, project.Host, project.Port, project.Username,
                            project.Password, FHost.Passwords()))
        return false;
    if (project.ProxyPar.Mode != 0 &&
        !AskMissingPassword(lkProxy, project.ProxyPar.Server,
                            static_cast<int>(project.ProxyPar.Port), project.ProxyPar.Username,
                            project.ProxyPar.Password, FHost.Passwords()))
        return false;
    return true;
}

// Answers No at once when stopped. A stored fingerprint means a known server now shows another
// certificate, shown as a warning; without one it is a first verification failure. Both questions
// default to No.
bool TTransferController::ConfirmCertificate(const TCerticateInfo& info) {
    if (FStop.load()) return false;
    if (!info.PinnedFingerprint.isEmpty()) {
        // Not a first meeting: the certificate the user trusted was replaced,
        // which is what an attacker in between would show.
        const QString text = FormatSafe(
            Tr("The certificate of %s has changed\r\n\r\nAccepted before (SHA-256): %s\r\nShown "
               "now (SHA-256): %s\r\nSubject: %s\r\nIssuer: %s\r\nValid until: %s\r\n%s\r\n\r\n"
               "Connect anyway and trust the new certificate for the project?"),
            {info.Server, info.PinnedFingerprint, info.Fingerprint, info.Subject, info.Issuer,
             Gettext::FormatDateTime(info.ValidUntil.toLocalTime()), info.VerifyError});
        return MessageDialog(TMsgPos::CenterMain(), MainCaption(), TMsgText::Raw(QString(), text),
                             TMsgKind::Warning, mbYes | mbNo, mbNo) == mbYes;
    }
    const QString text = FormatSafe(
        Tr("The certificate of the server could not be verified:\r\n%s\r\n\r\nServer: "
           "%s\r\nSubject: %s\r\nIssuer: %s\r\nValid until: %s\r\nFingerprint (SHA-256): "
           "%s\r\n\r\nConnect anyway and trust this certificate for the project?"),
        {info.VerifyError, info.Server, info.Subject, info.Issuer,
         Gettext::FormatDateTime(info.ValidUntil.toLocalTime()), info.Fingerprint});
    return MessageDialog(TMsgPos::CenterMain(), MainCaption(), TMsgText::Raw(QString(), text),
                         TMsgKind::Confirmation, mbYes | mbNo, mbNo) == mbYes;
}

// The client key's pass phrase comes from the host's asker directly; server and proxy passwords go
// through AskMissingPassword by Kind. request.Password is set only when an answer was given.
bool TTransferController::NeedPassword(TFtpPasswordRequest& request) {
    if (FStop.load()) return false;
    if (request.Kind == TFtpPasswordRequest::pkClientKey) {
        QString answer;
        const QString prompt = FormatSafe(
            Tr("The private key of the client certificate:\r\n  %s\r\nrequires a password!"),
            {request.Host});
        if (FHost.Passwords().AskPassword(Tr("FTP connection"), prompt, answer) != paOk)
            return false;
        request.Password = answer;
        return true;
    }
    QString answer;
    if (!AskMissingPassword(request.Kind == TFtpPasswordRequest::pkProxy ? lkProxy : lkServer,
                            request.Host, static_cast<int>(request.Port), request.Username, answer,
                            FHost.Passwords()))
        return false;
    request.Password = answer;
    return true;
}

void TTransferController::Transfer() {
    if (FBusy) return;
    TProjectInfo* project = FHost.ActiveProject();
    if (!project || project->TransferMode == tmOff) return;
    // The dialog shows the destination: the folder for a direct copy, "host|path" for FTP.
    const QString dest = project->TransferMode == tmDirect
                             ? project->RemotePath
                             : project->Host + u'|' + project->RemotePath;
    auto currentDocument = [this] {
        QString name = FHost.ActiveDocumentName();
        // A name that starts with '*' counts as no document.
        return name.startsWith(u'*') ? QString() : name;
    };
    QString document = currentDocument();
    QString rel;
    // A current document whose folder is not under ProjPath ends the command before the dialog
    // opens.
    if (!document.isEmpty() && !TransferPaths::RelativeInside(
                                   project->ProjPath, QFileInfo(document).absolutePath(), rel)) {
        ErrorDialog(AppVersion::ProgramName(),
                    MsgFormat(Tr("File:\r\n%s\r\nis not part of project"), {document}));
        return;
    }
    QString filter = FFilter;
    QString subDirs = project->SubDirs;
    QString fileName = document;
    int bits = document.isEmpty() ? selChangedDocs : selCurrentFile;
    // Without a current file the dialog falls back to the changed files.
    if (FLastChoice >= 0) bits = FLastChoice;
    const QPoint pos = QCursor::pos() + QPoint(-200, 25);
    if (!AskRequest || !AskRequest(dest, project->ProjPath, filter, subDirs, fileName, bits, pos))
        return;
    // The dialog's window was modal: the project may be another one now.
    project = FHost.ActiveProject();
    if (!project || project->TransferMode == tmOff) return;
    // A mask of "*.*" is not kept, so FFilter holds the last other mask: after "*.htm" and then
    // "*.*", the next dialog starts on "*.htm".
    if (filter != QLatin1String("*.*")) FFilter = filter;
    // Synchronising and overwriting are chosen anew each time: both can
    // delete or replace more than the user has in mind.
    FLastChoice = bits & (7 | TransferSubDirsBit);
    // FLastChoice keeps only the low three bits and TransferSubDirsBit; the request itself is
    // built from all bits the dialog returned.
    TTransferRequest request = TTransferRequest::FromBits(bits);
    request.Mask = filter;
    if (request.Selection == selChosenDir) {
        request.Folder = fileName;
        // The sub-folder field is written back only for a chosen folder and only when it changed,
        // marking the project Changed.
        if (subDirs != project->SubDirs) {
            project->SubDirs = subDirs;
            project->Changed = true;
        }
    }
    // Documents are marked before the save, which clears their modified state, and their files are
    // read after it, so a new document goes under its saved name. The marks are cleared even when
    // the save fails.
    if (request.Selection == selChangedDocs) FHost.MarkChangedDocuments();
    const bool saved = FHost.SaveChangedDocuments();
    if (request.Selection == selChangedDocs) {
        request.ChangedDocuments = FHost.ChangedDocumentFiles();
        FHost.ClearChangedMarks();
    }
    // An edited document that could not be saved would go out as its old disk copy.
    if (!saved) return;
    // Read again after the save, since a document that had no file name may have one now.
    request.CurrentFile = currentDocument();

    // A destination that would overwrite or swallow the project is refused
    // before anything is written.
    const QString refusal = TTransferEngine::CheckDestination(*project, false);
    if (!refusal.isEmpty()) {
        ErrorDialog(MainCaption(), TMsgText::Raw(QString(), refusal));
        return;
    }
    FLog.Enabled = FHost.UseLogFile();
    FLog.LogName = FHost.AppPaths().LogName;
    FLog.OpenLog();
    FLog.LogHeader(Tr("Transfer files to server"));
    if (project->TransferMode == tmFtp && !AskPasswords(*project)) {
        FLog.CloseLog();
        return;
    }
    Start(cmTransfer, *project, request);
}

void TTransferController::DeleteRemoteDirectory() {
    if (FBusy) return;
    TProjectInfo* project = FHost.ActiveProject();
    if (!project || project->TransferMode == tmOff) return;
    QString text = project->RemotePath;
    // For FTP the confirmation names host and path, with a '/' added after the host unless it ends
    // with one.
    if (project->TransferMode == tmFtp) {
        text = project->Host;
        if (!text.endsWith(u'/')) text += u'/';
        text += project->RemotePath;
    }
    const QString refusal = TTransferEngine::CheckDestination(*project, true);
    if (!refusal.isEmpty()) {
        ErrorDialog(MainCaption(), TMsgText::Raw(QString(), refusal));
        return;
    }
    const QPoint mouse = QCursor::pos();
    if (!ConfirmDestructive(TMsgPos{mouse.x(), mouse.y()}, MainCaption(),
                            MsgFormat(Tr("Delete whole directory: \r\n%s?"), {text})))
        return;
    FLog.Enabled = FHost.UseLogFile();
    FLog.LogName = FHost.AppPaths().LogName;
    FLog.OpenLog();
    FLog.LogHeader(Tr("Delete files on server"));
    if (project->TransferMode == tmFtp && !AskPasswords(*project)) {
        FLog.CloseLog();
        return;
    }
    Start(cmDelete, *project, TTransferRequest());
}

void TTransferController::Start(TCommand command, const TProjectInfo& project,
                                const TTransferRequest& request) {
    // Busy is set and both stop flags cleared before anything else, so a stop of the previous run
    // no longer counts.
    SetBusy(true);
    FStop.store(false);
    FHostStop = false;
    auto run = std::make_unique<TRun>();
    run->Command = command;
    run->Snapshot = project;
    run->Request = request;
    if (run->Snapshot.TransferMode == tmFtp) {
        // Each run gets its own FTP client, set up from the snapshot; its certificate and password
        // questions are wrapped by MarshalToUiThread to run on this object's thread.
        run->Ftp = std::make_unique<TExtFtp>(FHost.TlsSettings());
        SetUpFtpClient(*run->Ftp, run->Snapshot);
        run->Ftp->fCertPwd = FHost.ClientKeyPassword();
        TFtpCallbacks questions;
        questions.OnConfirmCert = [this](const TCerticateInfo& info) {
            return ConfirmCertificate(info);
        };
        questions.OnNeedPassword = [this](TFtpPasswordRequest& r) { return NeedPassword(r); };
        const TFtpCallbacks marshalled = MarshalToUiThread(questions, this);
        run->Ftp->Callbacks.OnConfirmCert = marshalled.OnConfirmCert;
        run->Ftp->Callbacks.OnNeedPassword = marshalled.OnNeedPassword;
    }
    // Set anew for each run, because StopAndWait and Finish switch it off.
    if (FStatus) FStatus->WaitForOk = ConfirmAtEnd;
    run->Reporter = std::make_unique<TStatusReporter>(FStatus, this, MainCaption(), FStop);
    run->Reporter->AfterFile = AfterFileOnWorker;
    // The engine works on run->Snapshot and the shared FStop; the TRun keeps the snapshot alive as
    // long as the engine.
    run->Engine = std::make_unique<TTransferEngine>(run->Snapshot, FLog, *run->Reporter, FStop);
    run->Engine->Ftp = run->Ftp.get();

    run->Serial = ++FRunSerial;
    // The raw pointer stays valid after the unique_ptr moves into FRun: the TRun object itself
    // does not move.
    TRun* r = run.get();
    run->Thread.reset(QThread::create([r] {
        r->Outcome =
            r->Command == cmTransfer ? r->Engine->Transfer(r->Request) : r->Engine->DeleteRemote();
    }));
    // Queued to this thread; a run already finished by StopAndWait is not finished twice.
    connect(run->Thread.get(), &QThread::finished, this,
            [this, serial = run->Serial] { OnWorkerFinished(serial); });
    // FRun is set before the thread starts, so a Stop during the run finds the engine.
    FRun = std::move(run);
    FRun->Thread->start();
}

void TTransferController::OnWorkerFinished(quint64 serial) {
    // A serial other than the current run's is ignored: that end was already handled, as by
    // StopAndWait.
    if (!FRun || FRun->Serial != serial) return;
    FRun->Thread->wait();
    const std::unique_ptr<TRun> done = std::move(FRun);
    // What the worker reported last reaches the window before the outcome.
    if (FStatus) QCoreApplication::sendPostedEvents(FStatus, QEvent::MetaCall);
    Finish(done->Outcome, done->Snapshot,
           done->Ftp ? done->Ftp->Settings.CertFingerprint : QString());
    // Busy ends only after Finish, so actions waiting in RunWhenIdle run after the outcome was
    // shown.
    SetBusy(false);
    emit RunFinished();
}

void TTransferController::Finish(const TTransferOutcome& outcome, const TProjectInfo& project,
                                 const QString& acceptedFingerprint) {
    TProjectInfo* active = FHost.ActiveProject();
    // Compared by project file name, since the user may have switched projects during the run;
    // only the same project receives the results.
    const bool sameProject = active && active->ProjFileName == project.ProjFileName;
    // For FTP the client's fingerprint at the end of the run is stored when it differs from the
    // snapshot's, such as a certificate the user accepted.
    if (project.TransferMode == tmFtp && acceptedFingerprint != project.CertFingerprint &&
        sameProject) {
        active->CertFingerprint = acceptedFingerprint;
        active->Changed = true;
    }
    // A typed password the server refused is not kept: the next command asks
    // again. A stored one stays (it is corrected in the project's settings).
    if (outcome.LoginRefused && sameProject) {
        if (FAskedServerPassword) active->Password.clear();
        if (FAskedProxyPassword) active->ProxyPar.Password.clear();
    }
    if (FHostStop && FStatus) FStatus->WaitForOk = false;
    if (outcome.Stopped && FStatus) FStatus->SetStopped();
    // An error hides the status window and shows the message with its detail; otherwise a window
    // that was shown is closed with the deleted and copied counts.
    if (!outcome.ErrorMessage.isEmpty()) {
        if (FStatus) FStatus->hide();
        // The client's report says why (a refused login: the server's reply).
        QString text = outcome.ErrorMessage;
        if (!outcome.ErrorDetail.isEmpty())
            text += QStringLiteral("\r\n\r\n") + outcome.ErrorDetail;
        ErrorDialog(MainCaption(), TMsgText::Raw(QString(), text));
    } else if (outcome.WindowShown && FStatus) {
        FStatus->CloseWindow(outcome.Deleted, outcome.Copied);
    }
    FLog.CloseLog();
    // The log is closed first, then a write error from this run is reported once.
    const QString logError = FLog.TakeWriteError();
    if (!logError.isEmpty())
        ErrorDialog(MainCaption(),
                    MsgFormat(Tr("The transfer log could not be written:\r\n%s\r\nLogging was "
                                 "switched off for this run."),
                              {OneLineForLog(logError)}));
}

void TTransferController::ShowLog() {
    const QString logName = FHost.AppPaths().LogName;
    if (!QFileInfo::exists(logName)) {
        ErrorDialog(MainCaption(), Tr("Log file not found!"));
        return;
    }
    QWidget* window = FHost.HostWindow();
    // The viewer is created on first use and reused; it opens 20 px right of and below the host
    // window's corner.
    if (!FViewer) FViewer = new TShowTextDialog(window);
    const QPoint pos = window ? window->frameGeometry().topLeft() + QPoint(20, 20) : QPoint(20, 20);
    FViewer->Execute(Tr("Quill") + AppVersion::ProgVers(AppVersion::ProgramVersion()), logName, 0,
                     sbDelete | sbPrint | sbSearch | sbSections | sbErrors, true, 0, pos,
                     QStringLiteral("*.log"), QStringLiteral("*** "), Tr("Next error"),
                     Tr("Previous error"), AppVersion::ProgramName(), Tr("Next section"),
                     Tr("Previous section"));
}

QMenu* TTransferController::CreateLogMenu(QWidget* parent) {
    auto* menu = new QMenu(Tr("File &transfer log"), parent);
    auto* group = new QActionGroup(menu);
    QAction* itmUseLog = menu->addAction(Tr("&Active"));
    QAction* itmNoLog = menu->addAction(Tr("&Off"));
    itmUseLog->setObjectName(QStringLiteral("itmUseLog"));
    itmNoLog->setObjectName(QStringLiteral("itmNoLog"));
    for (QAction* a : {itmUseLog, itmNoLog}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    // The checks are synced when the menu is built and again before each showing, so a switch
    // changed elsewhere is shown; choosing an item only sets the host's switch.
    auto sync = [this, itmUseLog, itmNoLog] {
        const bool on = FHost.UseLogFile();
        itmUseLog->setChecked(on);
        itmNoLog->setChecked(!on);
    };
    sync();
    connect(menu, &QMenu::aboutToShow, menu, sync);
    connect(itmUseLog, &QAction::triggered, this, [this] { FHost.SetUseLogFile(true); });
    connect(itmNoLog, &QAction::triggered, this, [this] { FHost.SetUseLogFile(false); });
    return menu;
}
