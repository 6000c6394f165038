#pragma once

#include "projects/HtmlTemplate.h"
#include "projects/ProjectInfo.h"
#include "publish/FtpCopyUtils.h"
#include "publish/UploadPool.h"
#include "tools/TextFilter.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class TExtFtp;
class TTransferLog;

// Publishing a project to its destination (a folder, or a folder on an FTP
// server) and emptying that destination again. Runs on any one thread (the
// program uses a worker) and never touches widgets: what the user sees goes
// through TTransferReporter, what is written down through TTransferLog.

// The request of the transfer dialog: bits 0-2 the selection, then these.
enum TTransferSelection : int {
    selCurrentFile = 0, // "Only current file:"
    selCurrentDir = 1,  // "All project files in current directory:"
    selAllFiles = 2,    // "All project files"
    selChosenDir = 3,   // "All files in"
    selChangedDocs = 4, // "All changed files"
};
inline constexpr int TransferSubDirsBit = 8;
inline constexpr int TransferSyncBit = 16;
inline constexpr int TransferOverwriteBit = 32;

struct TTransferRequest {
    int Selection = selChangedDocs;
    bool SubDirs = false;
    bool Sync = false;
    bool Overwrite = false;
    QString Mask = QStringLiteral("*.*"); // selection 3: the dialog's filter; 0: the file's name
    QString Folder;                       // selection 3: the chosen folder
    QString CurrentFile;                  // selections 0 and 1: the active document
    QStringList ChangedDocuments;         // selection 4: in window order

    // Splits the dialog's request; synchronising is off for selections 0 and 4.
    static TTransferRequest FromBits(int bits);
};

// What the status window shows. Called on the engine's thread.
class TTransferReporter {
public:
    virtual ~TTransferReporter() = default;
    virtual void ShowWindow(const QString& title, const QString& action, const QString& target) = 0;
    virtual void StartCopy() = 0;
    virtual void StartSync() = 0;
    virtual void StartDelete() = 0;
    virtual void SetAction(const QString& text) = 0;
    virtual void SetDir(const QString& text) = 0;
    virtual void SetStatus(const QString& text) = 0;
    virtual void SetError(const QString& text) = 0;
    // A negative or zero total resets the display.
    virtual void UpdateProgress(int64_t total, int64_t done) = 0;
    // The whole copy phase: how many files it may send, with their sizes;
    // then each of them as it is sent or found up to date.
    virtual void SetTotal(int files, int64_t bytes) {
        Q_UNUSED(files);
        Q_UNUSED(bytes);
    }
    virtual void FileHandled(int64_t bytes, bool sent) {
        Q_UNUSED(bytes);
        Q_UNUSED(sent);
    }
    // An error box in the middle of a run (the run waits for it).
    virtual void ShowError(const QString& text) = 0;

    // What became of one file (its path below the project folder or the
    // destination): for a report of one line per file.
    enum TFileEvent { feSent, feDeleted, feFailed, feWouldSend, feWouldDelete };
    virtual void FileDone(TFileEvent /*event*/, const QString& /*path*/) {}
};

// How a run ended.
struct TTransferOutcome {
    int Deleted = 0; // -1: the run ended with an error
    int Copied = 0;
    bool Stopped = false; // the user stopped it
    bool WindowShown = false;
    // An error box that ends the run instead of the summary (the status
    // window closes without one).
    QString ErrorMessage;
    // The code of the last failed copy or upload (0 when none failed).
    int LastResult = 0;
    // The server refused the login (a wrong user name or password).
    bool LoginRefused = false;
    // No FTP connection came about (TExtFtp::LastConnectError tells why).
    bool ConnectFailed = false;
    // The client's report behind ErrorMessage, when there is one.
    QString ErrorDetail;
};

// The project's file-type list ("TextTypes" and "BinTypes") as one filter of
// extensions. False (with the message) for a list with an illegal mask.
bool BuildProjectFilter(const TProjectInfo& project, TTextFilter& filter, QString* error = nullptr);

// Fills the client from the project: server, login, TLS mode, passive mode,
// case rule, proxy and the accepted certificate; a transfer time-out of 60 s.
void SetUpFtpClient(TExtFtp& ftp, const TProjectInfo& project);

class TTransferEngine {
public:
    // `stop` is the status window's stop request (read between files and
    // folders); FTP work is stopped sooner through TExtFtp::AbortTransfer.
    TTransferEngine(const TProjectInfo& project, TTransferLog& log, TTransferReporter& reporter,
                    const std::atomic<bool>& stop);

    // The client for FTP projects, set up (SetUpFtpClient) and not connected.
    TExtFtp* Ftp = nullptr;
    // Compare only (Transfer of a whole project or a folder): report what
    // would be sent and deleted (feWouldSend, feWouldDelete) and change
    // nothing, neither at the destination (no folder made, no file sent,
    // dated or deleted) nor in the project (no template expanded), and write
    // nothing to the log. Outcome counts are then what would be done.
    bool DryRun = false;

    // Publishes what the request selects; writes the destination line, the
    // phases, the files and the summary to the open log.
    TTransferOutcome Transfer(const TTransferRequest& request);
    // Deletes everything below the destination folder.
    TTransferOutcome DeleteRemote();

    // Aborts the transfers under way on every connection (any thread): what
    // the status window's Cancel does besides setting `stop`.
    void AbortTransfers();

    // The message that refuses the destination before anything is done
    // (empty when it may be used).
    static QString CheckDestination(const TProjectInfo& project, bool forDelete);

private:
    class TTemplateBridge;

    bool Stopped() const { return FStop.load(); }
    bool MatchesMask(const QString& name, const QString& mask) const;
    QString LocalFolder(const QString& rel) const;
    QString DestFolder(const QString& rel) const;
    static QString Join(const QString& rel, const QString& name);
    bool PassesFilter(const QString& name, bool filterOn) const;
    // The file to send for a local file: itself, or the HTML page of a
    // template (empty when the template gives none; then `stalePage` names
    // the page beside it, which must not be sent either).
    QString PrepareSource(const QString& folder, const QString& name, QString* stalePage);
    // The name a local file is published under (a template's page).
    static QString PublishedName(const QString& source);
    void LogFileCopied(const QString& rel, const QString& name, const QString& source);
    void ReportCopyError(const QString& rel, const QString& name, int code, const QString& reason);
    void FileDeleted(const QString& rel, const QString& name, bool ok);

    bool StartFtp(TTransferOutcome& outcome);
    void ConnectionFailed(TTransferOutcome& outcome, const QString& reason);
    bool ConnectFtp(TTransferOutcome& outcome);
    void DisconnectFtp();
    void HookClientLog();
    bool FtpLevelUp();
    QString FtpName(const QString& localName) const;

    bool RunSelection(const TTransferRequest& request, TTransferOutcome& outcome);
    bool ChangedDocuments(const TTransferRequest& request, TTransferOutcome& outcome);

    // Reports how many files a copy pass with these arguments may send.
    void ReportTotal(const QString& rel, bool filterOn, bool subDirs, const QString& mask);
    void CountCandidates(const QString& rel, bool filterOn, bool subDirs, const QString& mask,
                         int& files, int64_t& bytes) const;
    bool CopyLocalPass(const QString& rel, bool filterOn, bool subDirs, const QString& mask,
                       bool overwrite);
    void SyncLocalPass(const QString& destRel, const QString& localRel, bool hasLocal,
                       bool filterOn, bool subDirs, const QString& mask);
    // A whole upload: the walk, then the files still under way.
    bool UploadFtp(const QString& rel, bool filterOn, bool subDirs, const QString& mask,
                   bool overwrite);
    bool UploadFtpPass(const QString& rel, const QString& enter, bool filterOn, bool subDirs,
                       const QString& mask, bool overwrite);
    void SyncFtpPass(const QString& remoteRel, const QString& enter, const QString& localRel,
                     bool hasLocal, bool filterOn, bool subDirs, const QString& mask);

    // Sends one folder's files over the project's connections; they may
    // still be under way when it returns. False once a file has failed.
    bool SendBatch(const std::vector<TUploadPool::TJob>& jobs);
    // Waits for the files under way; false when one of them failed.
    bool FinishUploads();
    void PoolFileDone(const TUploadPool::TDone& d);
    bool UsePool() const;
    // The pool of connections, made on first use.
    TUploadPool& Pool();
    void ReportUploadEnd(const QString& rel, const QString& sendName, const TUploadResult& result);

    bool LocalDeleteTree(const QString& root, const QString& rel);
    bool ServerDeleteTree(const QString& name, const QString& rel);
    bool EnterRemoteFolder(const QString& name, bool mapName);
    QSet<QString> RemoteLinks();

    TProjectInfo FProject;
    TTransferLog& FLog;
    TTransferReporter& FReporter;
    const std::atomic<bool>& FStop;
    // The extra connections of an FTP run (made on the first folder to send).
    std::unique_ptr<TUploadPool> FPool;
    std::mutex FPoolLock;
    TTextFilter FFilter{false, true};
    int FDeleted = 0;
    int FCopied = 0;
    int FLastResult = 0;
    bool FConnectionLost = false;
    bool FFailed = false;
    // A file sent over the pool failed (not by a stop).
    bool FPoolFailed = false;
    // The folder the log's last file lines are under.
    QString FLogFolder;
    // In a dry run: the destination folder being compared does not exist,
    // so everything below it is new and nothing there can be deleted.
    bool FRemoteAbsent = false;
    // The mask is one file's name, not a pattern (single documents).
    bool FExactName = false;
};
