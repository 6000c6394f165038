#pragma once

// Publishing commands of the main window: "&Transfer files ..", "&Delete
// remote directory", "&Show log file" and the "File &transfer log" switch.
//
// The main window creates it once, after the configuration has been read,
// hands it a TTransferHost, calls LoadFromIni() and connects its actions to
// Transfer(), DeleteRemoteDirectory() and ShowLog(); CreateLogMenu() gives
// the "File &transfer log" menu. A command asks its questions, then runs on
// a worker thread and returns at once; the window's event loop goes on, the
// worker reports through queued calls, and its end is handled when the
// thread's finished signal arrives (RunFinished). BusyChanged() tells the
// window to lock the commands that would disturb the run. A command that
// needs the project (close, switch, load) stops the run and goes on in
// RunWhenIdle(); StopAndWait() is for the end of the program.

#include "ftp/FtpSettings.h"
#include "projects/PasswordPrompt.h"
#include "publish/TransferEngine.h"
#include "publish/TransferLog.h"

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QWidget;
class TExtFtp;
class TProjectInfo;
class TShowTextDialog;
class TTransferDialog;
class TTransferStatus;
struct TAppPaths;

// What the controller needs from the main window.
class TTransferHost {
public:
    virtual ~TTransferHost() = default;
    // Parent and caption of the dialogs.
    virtual QWidget* HostWindow() = 0;
    // The active project (or none). The controller may store into it the
    // remote sub-folders of the dialog ("SubDirs"), an asked password (kept
    // in memory only) and an accepted server certificate ("CertFingerprint"),
    // marking it Changed for the first and the last.
    virtual TProjectInfo* ActiveProject() = 0;
    // Full file name of the active document; empty without one (or for a
    // document that was never saved).
    virtual QString ActiveDocumentName() = 0;
    // Sets every document's WasChanged from its modified state.
    virtual void MarkChangedDocuments() = 0;
    // The files of the marked documents, in window order. Read after the
    // save: a new document that it named is sent under its new name.
    virtual QStringList ChangedDocumentFiles() = 0;
    // Clears WasChanged of all documents again.
    virtual void ClearChangedMarks() {}
    // "Save &all". False when a document stayed unsaved: the command ends,
    // so that the old disk copy of an edited document is never sent.
    virtual bool SaveChangedDocuments() = 0;
    virtual const TAppPaths& AppPaths() = 0;
    // The "Config" TLS settings, resolved.
    virtual TFtpTlsSettings TlsSettings() = 0;
    // Who answers the password questions ("Cancel" when nobody does).
    virtual TPasswordAsker& Passwords() { return NoPasswordAsker(); }
    // The client key's pass phrase, decrypted (empty: asked when needed).
    virtual QByteArray ClientKeyPassword() { return QByteArray(); }
    // The log switch ("&Active" / "&Off").
    virtual bool UseLogFile() = 0;
    virtual void SetUseLogFile(bool on) = 0;
    // A command started or ended.
    virtual void BusyChanged(bool /*busy*/) {}
};

class TTransferController final : public QObject {
    Q_OBJECT
public:
    explicit TTransferController(TTransferHost& host, QObject* parent = nullptr);
    ~TTransferController() override;

    void LoadFromIni(const QString& iniName);

    // "Transfer files": asks what to send, then starts the run.
    void Transfer();
    // "Delete remote directory": asks, then starts the run.
    void DeleteRemoteDirectory();
    void ShowLog();
    QMenu* CreateLogMenu(QWidget* parent);

    // A transfer or remote delete is running.
    bool Busy() const { return FBusy; }
    // Asks the running command to stop (what the status window's Cancel does).
    void Stop();
    // Stops the running command and waits for its worker thread; questions the
    // worker asks meanwhile are answered "No". The end of the run is handled
    // before it returns, and its final message does not wait for "OK".
    // False when the worker did not end within the time.
    bool StopAndWait(int timeoutMs = 30000);
    // Runs `action` once no command runs (queued: at once when idle, else
    // after the end of the run).
    void RunWhenIdle(std::function<void()> action);

    TTransferLog& Log() { return FLog; }
    TTransferDialog* Dialog() const { return FDialog; }
    TTransferStatus* StatusWindow() const { return FStatus; }

    // The dialog's question; tests replace it.
    std::function<bool(const QString& dest, const QString& root, QString& filter, QString& subDirs,
                       QString& fileName, int& request, QPoint pos)>
        AskRequest;
    // Whether the final status waits for "OK" (tests switch it off).
    bool ConfirmAtEnd = true;
    // Runs on the transfer thread after each file of a run (tests hold the
    // run there to act at a known point).
    std::function<void()> AfterFileOnWorker;

signals:
    // A run has ended and its outcome was shown.
    void RunFinished();

private:
    struct TRun;
    enum TCommand { cmTransfer, cmDelete };
    void Start(TCommand command, const TProjectInfo& project, const TTransferRequest& request);
    void OnWorkerFinished(quint64 serial);
    void Finish(const TTransferOutcome& outcome, const TProjectInfo& project,
                const QString& acceptedFingerprint);
    void SetBusy(bool busy);
    bool AskPasswords(TProjectInfo& project);
    bool ConfirmCertificate(const TCerticateInfo& info);
    bool NeedPassword(TFtpPasswordRequest& request);
    QString MainCaption() const;

    TTransferHost& FHost;
    TTransferLog FLog;
    QPointer<TTransferDialog> FDialog;
    QPointer<TTransferStatus> FStatus;
    QPointer<TShowTextDialog> FViewer;
    std::atomic<bool> FStop{false};
    std::unique_ptr<TRun> FRun;
    quint64 FRunSerial = 0;
    bool FBusy = false;
    bool FHostStop = false;
    // The passwords of the running command were typed in, not stored.
    bool FAskedServerPassword = false;
    bool FAskedProxyPassword = false;
    QString FFilter;
    // The selection and subdirectory choice of the last transfer dialog
    // (-1 before the first): the next one starts on it.
    int FLastChoice = -1;
    std::vector<std::function<void()>> FIdleActions;
};
