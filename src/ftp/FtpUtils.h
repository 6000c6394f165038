#pragma once

#include "foundation/Types.h"
#include "ftp/FtpError.h"
#include "ftp/FtpListing.h"
#include "ftp/FtpSession.h"
#include "ftp/FtpTypes.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

class QIODevice;
class QObject;

// The program's FTP client: what the transfer and the remote delete need
// on top of the protocol. Before each use the caller fills `Settings` (from
// the project), `CMode` and `Callbacks`; the main window keeps one client for
// the whole run.
//
// Broken connections (socket errors, time-outs, the server closing) are
// mended by reconnecting and repeating the operation, at most `MaxRetries`
// times with a growing pause, so that a server that drops every connection
// cannot hold the program.
//
// Runs on the calling thread and never touches widgets; the callbacks that
// need the user are marshalled by the caller (MarshalToUiThread). Only
// AbortTransfer() may be called from another thread.
class TExtFtp : public TFtpSession {
public:
    explicit TExtFtp(const TFtpTlsSettings& tlsFiles = TFtpTlsSettings());

    static constexpr int MaxRetries = 3;

    // File list of the current remote folder, refreshed by GetFileList.
    TFileList FList;
    // Case rule applied to every remote name.
    TTextChange CMode = tcNone;
    // Quote names that hold blanks.
    bool fQuotes = false;
    // TLS can be used (OpenSSL is linked in; the certificate files are optional).
    bool fTLS = true;
    // Remote folder after the last (re)connect (PWD reply).
    QString fDir;
    // Remote folder the client believes to be in.
    QString fCurrentDir;
    // Last reply to a folder change or creation: code, blank, first text line.
    QString FChangeDirResponse;
    // Characters that must not appear in remote names (sent as "%" + 4 hex digits).
    QString fRepl;
    // Text of the first error since it was last read (ErrorReport).
    QString fIdError;
    // Minutes added to local times sent to the server.
    int fTimeOffset = 0;
    // Folder levels entered by the last ForceDir, undone by ForceDirUp.
    int DCount = 0;
    // The last connection attempt ended because the server refused the login.
    bool fLoginRefused = false;
    // How far the last Flush came with the server (over all its attempts):
    // whether a STOR went out, and whether the server accepted it (1xx).
    TStoreState fUploadState = ssNotSent;
    // The listing held by the client belongs to the current folder.
    bool fValidDirectoryListing = false;

    // Secure mode 0..3 of the project: 0 none, 1 explicit when offered,
    // 2 explicit required, 3 implicit.
    void SetSecureTransfer(int mode);
    // Connection state without a round trip; any error counts as "not connected".
    bool Connected();
    // With `checkFirst` and a live connection: true at once. Otherwise
    // reconnects (three attempts), enters `folder` and refreshes FList when asked.
    bool ReConnect(const QString& folder, bool checkFirst, bool refreshList);
    // Connects and logs in. `verifyCertificate`: a certificate that does not
    // verify may be accepted by the user (OnConfirmCert); without it only
    // the fingerprint accepted before is good enough.
    bool DoConnect(int attempts, bool verifyCertificate);
    void Disconnect() { TFtpSession::Disconnect(true); }

    // Enters `path`, creating missing levels. `mapNames` false enters the
    // path as given (for the project's own remote folder, which the case rule
    // must not change). Without `create` a missing level fails instead.
    // After every folder change PWD must name the folder asked for; `strict`
    // false takes whatever the server names (the project's own folder may be
    // reached through a link on purpose). On failure the client goes back to
    // the folder it started from.
    bool ForceDir(const QString& path, bool mapNames = true, bool create = true,
                  bool strict = true);
    // Goes back up the levels entered by the last ForceDir, by the folder's
    // full name (never CDUP, which leaves a linked folder elsewhere).
    bool ForceDirUp();
    // Set while a folder is entered where a transfer follows at once (a
    // listing or an upload): the change of folder takes EPSV along.
    bool fTransferFollowsCwd = false;
    // CWD `name` with reconnect-and-repeat, then PWD, which must name the
    // folder asked for (without regard to case) unless `strict` is false.
    bool ChangeToDir(const QString& name, bool strict = true);
    // PWD with one reconnect on failure; empty when that fails too.
    QString GetCurrentDir();
    bool GetFileList(TFileList& list);
    bool GetFileList() { return GetFileList(FList); }
    bool GetDirList(TDirectoryList& list);
    bool DeleteFile(const QString& name, bool invalidateListing = true);
    bool DeleteDir(const QString& name);

    // Modification time of a remote file in `list`: from the machine listing,
    // else MDTM. UTC when asked, else local time; invalid when unknown.
    QDateTime GetTimeStamp(const TFileList& list, const QString& name, bool asUtc);
    // 0 no remote time, 1 remote older than localTime - tolerance, 3 newer than
    // localTime + tolerance, 2 within (bounds included). Uses FList.
    int CheckTimeStamp(const QString& name, int toleranceSeconds, bool asUtc,
                       const QDateTime& localTime);
    // Sets a remote modification time: MFMT, else "MDTM time name", else
    // "SITE UTIME time name". `time` carries its zone; a local time
    // (asUtc false) gets fTimeOffset minutes added. `transferNext`: another
    // file follows at once, so MFMT takes the EPSV for it along.
    bool SetTimeStamp(const QString& name, bool asUtc, const QDateTime& time,
                      bool transferNext = false);
    // The local file's time (the present instead when `clampFuture` and it
    // lies more than a day ahead); false when the file has none.
    bool SetTimeStampFromFile(const QString& localFile, const QString& remoteName, bool clampFuture,
                              bool transferNext = false);

    // Uploads `source` (from its start) under `remoteName`; a TFtpResult.
    int Flush(QIODevice& source, const QString& remoteName, bool append);
    // Stops what runs, from any thread, within about 50 ms: an upload sends
    // ABOR and gives 128; a connection attempt, a listing or a pause between
    // retries gives up. DoConnect, ReConnect and Flush clear the request.
    void AbortTransfer() { fAborted.store(true); }

    QString ModifyName(const QString& name) const;
    QString RetrieveName(const QString& name) const;
    QString MakeQuotedPath(const QString& name) const;

    // Why the last DoConnect or ReConnect failed.
    TFtpErrorKind LastConnectError() const { return FConnectError; }

    // "Reported error: " + the first recorded error, else "Last FTP response: "
    // + the last reply; clears the recorded error.
    QString ErrorReport();
    // Two remote folder names name the same folder.
    static bool SameDir(const QString& a, const QString& b);

    // The entries of the last listing (unsafe names already dropped).
    const std::vector<TFtpListEntry>& Listing() const { return FListing; }
    bool ListingIsMlsd() const { return FListingIsMlsd; }
    // A listing of the current folder read by another connection: taken as
    // if this one had read it.
    void TakeListing(std::vector<TFtpListEntry> entries, bool mlsd);
    // The absolute folder `name` names when entered from `from`.
    static QString ExpectedDir(const QString& from, const QString& name);

private:
    bool DoConnectImpl(int attempts, bool verifyCertificate);
    bool ReConnectImpl(QString folder, bool checkFirst, bool refreshList);
    bool ReadListing();
    // One CWD and PWD; throws what the connection throws.
    bool EnterDir(const QString& sent, const QString& expected, bool strict);
    bool ChangeToNewDir(const QString& level, bool tryFirst = true);
    // Runs a step; a broken connection is mended (reconnect to fCurrentDir)
    // and the step repeated, at most MaxRetries times.
    bool Repeat(const std::function<bool()>& step);
    void RecordError(const QString& text);
    void LogRetry(const QString& error);
    void LogRefusal(const QString& text);
    static int RetryPause(int retry);
    QString RemoteName(const QString& name) const { return MakeQuotedPath(ModifyName(name)); }

    std::vector<TFtpListEntry> FListing;
    bool FListingIsMlsd = false;
    bool FDirMismatch = false; // the last folder change led somewhere else
    QString FLastErrorText;
    TFtpErrorKind FConnectError = TFtpErrorKind::Other;
};

// Returns the callbacks with the user's questions (certificate, password),
// the progress and the log running on the thread of `uiObject` through a
// blocking queued call, so a worker thread never touches widgets. The UI
// thread must keep processing events while the client works (as the
// transfer's waiting loop does), or the call cannot be delivered.
TFtpCallbacks MarshalToUiThread(const TFtpCallbacks& callbacks, QObject* uiObject);
