#pragma once

// Publishing commands of the main window: "&Transfer files ..", "&Delete
// remote directory", "&Show log file" and the "File &transfer log" switch.
//
// How the main window wires it (created once, after the configuration has
// been read; destroyed with the window):
//
//   FTransfer = new TTransferController(*this /* a TTransferHost */, this);
//   FTransfer->LoadFromIni(Paths.IniName);   // filter history, status window bounds
//
//   Actions (name, tag, caption, hint, key):
//     ActionTransfer     2003  "Transfer &files"           "Transfer files"  F9
//         -> FTransfer->Transfer(); shown as "&Transfer files .." in the
//            "&Project" menu and the project tool button's drop-down, and on
//            the tool bar; enabled when a project is active and its
//            TransferMode is not tmOff.
//     ActionClearServer  3006  "&Delete remote directory"  "Delete alle project files on server"
//         -> FTransfer->DeleteRemoteDirectory(); in the "&Project" menu.
//     ActionShowLog      0     "&Show log file"            "Show log file"
//         -> FTransfer->ShowLog(); in the "&Window" menu and the tool bar.
//   Menu "P&references": addMenu(FTransfer->CreateLogMenu(this)) gives
//   "File &transfer log" with the radio items "&Active" (itmUseLog) and
//   "&Off" (itmNoLog); they read and write TTransferHost::UseLogFile, which
//   the main window keeps in Settings.UseLogFile ("Config", "UseLogFile").
//
//   While a command runs (Busy()), the window's event loop goes on. Before a
//   project switch or when a new project is loaded: if (!FTransfer->StopAndWait())
//   return; In closeEvent: if (FTransfer->Busy()) { FTransfer->Stop();
//   FTransfer->RunWhenIdle([this] { close(); }); event->ignore(); return; }
//   BusyChanged() lets the window disable ActionTransfer, ActionClearServer
//   and the project box meanwhile. Nothing else is needed at shutdown: the
//   dialogs save their sections when the controller is destroyed.

#include "ftp/FtpSettings.h"
#include "publish/TransferEngine.h"
#include "publish/TransferLog.h"

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QPointer>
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
    // Sets every document's WasChanged from its modified state and returns
    // the file names of those that are marked, in window order.
    virtual QStringList MarkChangedDocuments() = 0;
    // Clears WasChanged of all documents again.
    virtual void ClearChangedMarks() {}
    // "Save &all".
    virtual void SaveChangedDocuments() = 0;
    virtual const TAppPaths& AppPaths() = 0;
    // The "Config" TLS settings, resolved.
    virtual TFtpTlsSettings TlsSettings() = 0;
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

    // ActionTransferExecute.
    void Transfer();
    // ActionClearServerExecute.
    void DeleteRemoteDirectory();
    // ActionShowLogExecute.
    void ShowLog();
    QMenu* CreateLogMenu(QWidget* parent);

    // A transfer or remote delete is running.
    bool Busy() const { return FBusy; }
    // Asks the running command to stop (what the status window's Cancel does).
    void Stop();
    // Stops the running command and waits (processing events) until its
    // work has ended; its final message then does not wait for "OK".
    // False when it did not end within the time.
    bool StopAndWait(int timeoutMs = 30000);
    // Runs `action` once no command runs (at once, queued, when idle).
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

private:
    enum TCommand { cmTransfer, cmDelete };
    TTransferOutcome RunCommand(TCommand command, const TProjectInfo& project,
                                const TTransferRequest& request);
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
    std::atomic<TExtFtp*> FFtp{nullptr};
    bool FBusy = false;
    bool FHostStop = false;
    bool FWorkerRunning = false;
    // The passwords of the running command were typed in, not stored.
    bool FAskedServerPassword = false;
    bool FAskedProxyPassword = false;
    QString FFilter;
    std::vector<std::function<void()>> FIdleActions;

signals:
    void WorkerFinished();
};
