/*
 * Carries out one transfer or remote delete for a project, either to a local destination folder
 * ("direct") or to an FTP server. Transfer checks the filter and destination, connects, and lets
 * RunSelection choose a walk: a sync pass first deletes destination files that no local file
 * publishes, then a copy pass sends new or newer files. Both passes recurse by paths relative to
 * the project root. Each pass reports through FReporter and FLog and updates shared counters and
 * flags (FCopied, FDeleted, FLastResult, FConnectionLost, FRemoteAbsent, FPoolFailed, FFailed),
 * which Transfer and DeleteRemote reset first and read at the end. With more than one connection,
 * FTP uploads are queued to a TUploadPool that is created lazily and guarded by FPoolLock, which
 * AbortTransfers also takes. DryRun walks the same way but only reports what would be sent or
 * deleted.
 */
#include "publish/TransferEngine.h"

#include "document/TextFile.h"
#include "foundation/AppPaths.h"
#include "foundation/Format.h"
#include "foundation/Gettext.h"
#include "ftp/FtpError.h"
#include "ftp/FtpListing.h"
#include "ftp/FtpReply.h"
#include "ftp/FtpUtils.h"
#include "publish/TransferLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <sys/stat.h>
#include <unistd.h>

using namespace TransferPaths;

namespace {

QString Arrow() {
    return QStringLiteral(" ==> ");
}

// lstat does not follow a symbolic link, so a link to a folder gives false here; this is how the
// walks refuse to step through links below the destination root.
bool IsRealDir(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Templates are recognised by the extension "htt" in any case; they are expanded into a page and
// published as .html.
bool IsTemplate(const QString& name) {
    return Extension(name).compare(QLatin1String("htt"), Qt::CaseInsensitive) == 0;
}

// Reports a file of a copy pass as handled when its turn ends: sent, or
// skipped as up to date.
class THandledFile {
public:
    // The size is read when the turn starts, and the destructor reports the file as handled on
    // every way out of the loop body. Skips for being up to date or filtered by expansion
    // therefore still advance the progress, with Sent false. Skip is set for files the pool
    // reports later itself.
    THandledFile(TTransferReporter& reporter, const QString& file)
        : FReporter(reporter), FBytes(QFileInfo(file).size()) {}
    ~THandledFile() {
        if (!Skip) FReporter.FileHandled(FBytes, Sent);
    }
    THandledFile(const THandledFile&) = delete;
    THandledFile& operator=(const THandledFile&) = delete;
    bool Sent = false;
    bool Skip = false; // reported elsewhere

private:
    TTransferReporter& FReporter;
    int64_t FBytes;
};

// Templates first, so that the page a template makes is fresh before the
// page itself comes up in the same folder.
QStringList SendOrder(const QStringList& files) {
    // Only the order is changed, and each group keeps its own order: "a.html", "a.htt", "b.css"
    // gives "a.htt", "a.html", "b.css".
    QStringList templates, others;
    for (const QString& name : files)
        (IsTemplate(name) ? templates : others) << name;
    return templates + others;
}

QString OneLine(QString text) {
    // CRLF is replaced first so that it becomes a single space; the remaining lone newlines are
    // replaced afterwards.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\n', u' ');
    return text;
}

} // namespace

class TTransferEngine::TTemplateBridge final : public TTemplateReporter {
public:
    // Passes the template expander's action, status and log lines on to the engine's reporter and
    // log; as a nested class it can reach the engine's private members.
    explicit TTemplateBridge(TTransferEngine& engine) : FEngine(engine) {}
    void ShowAction(const QString& text) override { FEngine.FReporter.SetAction(text); }
    void ShowStatus(const QString& text) override { FEngine.FReporter.SetStatus(text); }
    void Log(const QString& text, int indent) override { FEngine.FLog.LogLine(indent, text); }

private:
    TTransferEngine& FEngine;
};

TTransferRequest TTransferRequest::FromBits(int bits) {
    TTransferRequest r;
    // The low three bits are the selection, so 27 (16 + 8 + 3) gives selection 3. The rules below
    // override the flag bits: no sync for the current file or changed documents, and sub-folders
    // always for all files.
    r.Selection = bits & 7;
    r.SubDirs = (bits & TransferSubDirsBit) != 0;
    r.Sync = (bits & TransferSyncBit) != 0;
    r.Overwrite = (bits & TransferOverwriteBit) != 0;
    if (r.Selection == selCurrentFile || r.Selection == selChangedDocs) r.Sync = false;
    if (r.Selection == selAllFiles) r.SubDirs = true;
    return r;
}

bool BuildProjectFilter(const TProjectInfo& project, TTextFilter& filter, QString* error) {
    // Text and binary types form one inclusive extension list with '|' between entries: "htm,html"
    // and "gif" give "htm|html|gif". A filter error is caught and returned as the message with
    // false.
    QStringList parts;
    if (!project.TextTypes.isEmpty()) parts << project.TextTypes;
    if (!project.BinTypes.isEmpty()) parts << project.BinTypes;
    QString list = parts.join(u',');
    list.replace(u',', u'|');
    filter = TTextFilter(false, true);
    filter.SetMode(fmInclude);
    try {
        filter.SetFilter(list);
    } catch (const EFilterError& e) {
        if (error) *error = e.Message();
        return false;
    }
    return true;
}

void SetUpFtpClient(TExtFtp& ftp, const TProjectInfo& project) {
    // Copies the project's connection settings into the client and sets a fixed transfer timeout
    // of 60000; secure mode and case mode go through their own members.
    ftp.Settings.Host = project.Host;
    ftp.Settings.Port = project.Port;
    ftp.Settings.Username = project.Username;
    ftp.Settings.Password = project.Password;
    ftp.Settings.RemotePath = project.RemotePath;
    ftp.Settings.Passive = project.Passive;
    ftp.Settings.ProxyPar = project.ProxyPar;
    ftp.Settings.CertFingerprint = project.CertFingerprint;
    ftp.Settings.TransferTimeout = 60000;
    ftp.SetSecureTransfer(project.SecureMode);
    ftp.CMode = project.CaseMode;
}

TTransferEngine::TTransferEngine(const TProjectInfo& project, TTransferLog& log,
                                 TTransferReporter& reporter, const std::atomic<bool>& stop)
    : FProject(project), FLog(log), FReporter(reporter), FStop(stop) {
    // The trailing '/' lets LocalFolder append a relative path directly: "/p" and "img" give
    // "/p/img". An empty path is left empty.
    if (!FProject.ProjPath.isEmpty() && !FProject.ProjPath.endsWith(u'/'))
        FProject.ProjPath += u'/';
}

QString TTransferEngine::CheckDestination(const TProjectInfo& project, bool forDelete) {
    // Direct destinations are checked by CheckDirectDestination. For an FTP delete, a remote path
    // that cleans to "", "." or "/" (" / " and "//" included) is refused, because the delete would
    // start at the account's top.
    if (project.TransferMode == tmDirect)
        return CheckDirectDestination(project.RemotePath, project.ProjPath);
    if (project.TransferMode == tmFtp && forDelete) {
        const QString path = QDir::cleanPath(project.RemotePath.trimmed());
        if (path.isEmpty() || path == QLatin1String(".") || path == QLatin1String("/"))
            return Tr("The project has no remote directory:\r\nthe whole FTP account would be "
                      "deleted!");
    }
    return QString();
}

QString TTransferEngine::Join(const QString& rel, const QString& name) {
    // Joins relative parts with '/' and skips an empty side: ("a", "b") gives "a/b", ("", "b")
    // gives "b".
    if (rel.isEmpty()) return name;
    if (name.isEmpty()) return rel;
    return rel + u'/' + name;
}

QString TTransferEngine::LocalFolder(const QString& rel) const {
    return FProject.ProjPath + rel;
}

QString TTransferEngine::DestFolder(const QString& rel) const {
    // Trailing slashes are cut except for a lone "/", and only the relative part goes through the
    // case rule: "/www//" with "img" gives "/www/" plus MapCase("img").
    QString root = FProject.RemotePath;
    while (root.size() > 1 && root.endsWith(u'/'))
        root.chop(1);
    return rel.isEmpty() ? root : root + u'/' + MapCase(rel, FProject.CaseMode);
}

bool TTransferEngine::PassesFilter(const QString& name, bool filterOn) const {
    // With the filter on, only the extension decides; with it off, every name passes.
    return !filterOn || FFilter.MatchesFilter(Extension(name));
}

QString TTransferEngine::PrepareSource(const QString& folder, const QString& name,
                                       QString* stalePage) {
    // Returns the path to send, or an empty string when nothing is to be sent. A non-template is
    // its own source. A template is sent as the page it expands to, and on failure the page's name
    // is reported through stalePage so the copy pass also skips it.
    const QString path = folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
    if (!IsTemplate(name)) return path;
    if (DryRun) {
        // The page would carry the template's time: the template stands in for it.
        TextFile::TContent content;
        // The dry run expands nothing: a template whose lines carry the expected header counts as
        // sendable, and one that cannot be read or has no header does not.
        if (!TextFile::Read(path, content, nullptr)) return QString();
        return ExpandTemplateLines(content.Text.split(u'\n')).HeaderFound ? path : QString();
    }
    TTemplateBridge bridge(*this);
    QString reason;
    const QString page = ExpandTemplate(path, &bridge, &reason);
    if (page.isEmpty()) {
        // The page beside the template is what an earlier expansion made:
        // sending it would publish an old version as if it were current.
        const QString pageName = QFileInfo(ChangeFileExt(path, QStringLiteral("html"))).fileName();
        if (stalePage) *stalePage = pageName;
        // A failed expansion with no reason is skipped without an error line; one with a reason is
        // logged and shown.
        if (!reason.isEmpty()) {
            const QString text =
                FormatSafe(Tr("The HTML template %s could not be expanded, %s is not sent: %s"),
                           {name, pageName, OneLine(reason)});
            FLog.LogError(8, text);
            FReporter.SetError(text);
        }
        return QString();
    }
    // The page is made anew at every run; it carries the template's time so
    // that an unchanged template is not sent again.
    QFile file(page);
    // Opening for read and write is needed for setFileTime. If either the time or the open fails,
    // the page keeps its new time and is later compared as newer.
    const QDateTime modified = QFileInfo(path).lastModified();
    if (modified.isValid() && file.open(QIODevice::ReadWrite))
        file.setFileTime(modified, QFileDevice::FileModificationTime);
    return page;
}

QString TTransferEngine::PublishedName(const QString& source) {
    const QFileInfo info(source);
    // A template publishes as its complete base name plus ".html", so "a.b.htt" gives "a.b.html";
    // other files keep their name.
    return IsTemplate(source) ? info.completeBaseName() + QStringLiteral(".html") : info.fileName();
}

void TTransferEngine::LogFileCopied(const QString& rel, const QString& name,
                                    const QString& source) {
    // Dry runs count too, so the outcome's Copied is the number that would be sent. The log line
    // carries the source's local modification time.
    ++FCopied;
    if (DryRun) {
        FReporter.FileDone(TTransferReporter::feWouldSend, Join(rel, name));
        return;
    }
    const QDateTime modified = QFileInfo(source).lastModified();
    FLog.LogLine(8, Tr("File copied: ") + name + QStringLiteral(" - ") +
                        modified.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    FReporter.FileDone(TTransferReporter::feSent, Join(rel, name));
}

void TTransferEngine::FileDeleted(const QString& rel, const QString& name, bool ok) {
    // In a dry run every candidate counts as deleted. For real, only a successful removal counts,
    // and a failure is logged and reported as failed without counting.
    if (DryRun) {
        ++FDeleted;
        FReporter.FileDone(TTransferReporter::feWouldDelete, Join(rel, name));
    } else if (ok) {
        ++FDeleted;
        FLog.LogLine(8, Tr("File deleted: ") + name);
        FReporter.FileDone(TTransferReporter::feDeleted, Join(rel, name));
    } else {
        FLog.LogError(8, Tr("Error deleting: ") + name);
        FReporter.FileDone(TTransferReporter::feFailed, Join(rel, name));
    }
}

void TTransferEngine::ReportCopyError(const QString& rel, const QString& name, int code,
                                      const QString& reason) {
    // FLastResult keeps the most recent failing code for the outcome. The detail line is the code
    // in brackets, then the reason on one line, as "(5) refused".
    FReporter.FileDone(TTransferReporter::feFailed, Join(rel, name));
    FLastResult = code;
    FLog.LogError(8, Tr("Error copying: ") + name);
    QString detail = QStringLiteral("(%1)").arg(code);
    if (!reason.isEmpty()) detail += u' ' + OneLine(reason);
    FLog.LogLine(10, detail);
    FReporter.SetError(Tr("Error copying: ") + name);
}

// ---------------------------------------------------------------- transfer

TTransferOutcome TTransferEngine::Transfer(const TTransferRequest& request) {
    // Every run starts from zero counters and cleared flags, because one engine can run several
    // transfers. A project filter that does not build stops the run before anything is shown or
    // connected.
    TTransferOutcome out;
    FDeleted = FCopied = FLastResult = 0;
    FConnectionLost = false;
    FRemoteAbsent = false;
    FPoolFailed = false;
    FLogFolder.clear();
    QString error;
    if (!BuildProjectFilter(FProject, FFilter, &error)) {
        out.ErrorMessage = error;
        return out;
    }
    const QString refusal = CheckDestination(FProject, false);
    if (!refusal.isEmpty()) {
        FLog.LogError(2, OneLine(refusal));
        out.ErrorMessage = refusal;
        return out;
    }
    // A mode other than direct or FTP, or FTP without a client, returns the empty outcome with no
    // window.
    if (FProject.TransferMode == tmDirect) {
        FReporter.ShowWindow(Tr("Direct destination"), QString(), FProject.RemotePath);
        out.WindowShown = true;
        FLog.LogLine(2, Tr("Direct destination") + Arrow() + FProject.RemotePath);
    } else if (FProject.TransferMode == tmFtp && Ftp) {
        out.WindowShown = true;
        if (!ConnectFtp(out)) {
            DisconnectFtp();
            out.Stopped = Stopped();
            return out;
        }
    } else {
        return out;
    }

    FFailed = false;
    // RunSelection returns false only for errors it has already put in the outcome, and then no
    // summary is logged. A lost FTP connection turns the deleted count into -1, which marks the
    // run as failed.
    const bool normalEnd = RunSelection(request, out);
    if (FProject.TransferMode == tmFtp) {
        if (FConnectionLost) FFailed = true;
        DisconnectFtp();
    }
    out.Stopped = Stopped();
    out.LastResult = FLastResult;
    out.Copied = FCopied;
    out.Deleted = FFailed ? -1 : FDeleted;
    if (normalEnd) FLog.LogSummary(4, out.Deleted, out.Copied);
    return out;
}

// The start of every FTP command: the window, the log, the connection.
bool TTransferEngine::StartFtp(TTransferOutcome& out) {
    // Shows the window, logs the host and path, and routes the client's own lines to them before
    // connecting. A failed connect is a connect failure only when the user did not stop, and a
    // refused login is passed on separately.
    const QString host = FProject.Host;
    FReporter.ShowWindow(Tr("FTP: ") + host, Tr("Trying to connect"), FProject.RemotePath);
    FLog.LogLine(2, Tr("FTP: ") + host + Arrow() + FProject.RemotePath);
    HookClientLog();
    if (Ftp->DoConnect(2, true)) return true;
    out.LoginRefused = Ftp->fLoginRefused;
    if (!Stopped()) out.ConnectFailed = true;
    ConnectionFailed(out, Ftp->ErrorReport());
    return false;
}

bool TTransferEngine::ConnectFtp(TTransferOutcome& out) {
    // ForceDir gets !DryRun as its third argument, so a dry run does not create the folder.
    if (!StartFtp(out)) return false;
    // The project's own folder may be reached through a link on purpose:
    // whatever the server names it is the destination. Below it every folder
    // must be the one asked for.
    if (!Ftp->ForceDir(FProject.RemotePath, false, !DryRun, false)) {
        const QString reason = Ftp->ErrorReport();
        if (Stopped()) return false;
        // A dry run against a server still connected but lacking the folder goes on with
        // FRemoteAbsent set. The passes then skip listings and time checks, and every candidate
        // counts as would-send.
        if (DryRun && Ftp->Connected()) {
            FRemoteAbsent = true;
            return true;
        }
        out.ErrorDetail = reason;
        out.ErrorMessage =
            FormatSafe(Tr("Cannot create remote directory:\r\n%s!"), {FProject.RemotePath});
        FLog.LogError(4, OneLine(out.ErrorMessage) + QStringLiteral(" - ") + reason);
        return false;
    }
    return true;
}

void TTransferEngine::ConnectionFailed(TTransferOutcome& out, const QString& reason) {
    // After a stop nothing is recorded, so a cancelled run does not show a connection error.
    if (Stopped()) return;
    // The server's own words (a refused login says why) go with the message.
    out.ErrorDetail = reason;
    out.ErrorMessage = FormatSafe(Tr("Connection to FTP server:\r\n%s failed!"), {FProject.Host});
    FLog.LogError(4, OneLine(out.ErrorMessage) + QStringLiteral(" - ") + reason);
}

void TTransferEngine::HookClientLog() {
    // Connections and reconnects belong in the status window and the log.
    Ftp->Callbacks.OnLog = [this](const QString& text) {
        FReporter.SetStatus(text);
        FLog.LogLine(6, text);
    };
    // Refused steps are normal (a folder that is not there yet) or come again
    // with the failure they caused: shown, they would look like errors where
    // there are none.
    Ftp->Callbacks.OnRefusal = [](int, const QString&) {};
}

void TTransferEngine::DisconnectFtp() {
    {
        std::lock_guard<std::mutex> guard(FPoolLock);
        FPool.reset();
    }
    if (!Ftp) return;
    Ftp->fAborted.store(false);
    Ftp->Disconnect();
}

bool TTransferEngine::FtpLevelUp() {
    // Returns to the parent folder; failing to get there means the client's place is unknown, so
    // the connection counts as lost and later passes stop.
    Ftp->DCount = 1;
    if (Ftp->ForceDirUp()) return true;
    FLog.LogError(6, Ftp->ErrorReport());
    FConnectionLost = true;
    return false;
}

QString TTransferEngine::FtpName(const QString& localName) const {
    // The name the server holds for a local file, after the client's name change and lookup; the
    // FTP sync matches listed names against it.
    return Ftp->RetrieveName(Ftp->ModifyName(localName));
}

bool TTransferEngine::RunSelection(const TTransferRequest& r, TTransferOutcome& out) {
    // FExactName is reset so that masks match by pattern unless the current-file case sets it
    // again.
    const bool ftp = FProject.TransferMode == tmFtp;
    FExactName = false;
    // All files: the whole tree from the root with the project filter and "*.*". Sync comes first,
    // so deletions happen before the copy, and the copy starts only while connected and not
    // stopped.
    if (r.Selection == selAllFiles) {
        if (r.Sync) {
            FReporter.StartSync();
            FLog.LogLine(4, Tr("Synchronize files"));
            if (ftp)
                SyncFtpPass(QString(), QString(), QString(), true, true, true,
                            QStringLiteral("*.*"));
            else
                SyncLocalPass(QString(), QString(), true, true, true, QStringLiteral("*.*"));
        }
        if (!Stopped() && !FConnectionLost) {
            FReporter.StartCopy();
            FLog.LogLine(4, Tr("Copy files"));
            ReportTotal(QString(), true, true, QStringLiteral("*.*"));
            const bool goOn =
                ftp ? UploadFtp(QString(), true, true, QStringLiteral("*.*"), r.Overwrite)
                    : CopyLocalPass(QString(), true, true, QStringLiteral("*.*"), r.Overwrite);
            if (!goOn) FFailed = true;
        }
        return true;
    }
    if (r.Selection == selChangedDocs) return ChangedDocuments(r, out);
    // Any other selection value does nothing and still counts as a normal end.
    if (r.Selection != selCurrentFile && r.Selection != selCurrentDir &&
        r.Selection != selChosenDir)
        return true;

    QString folder;
    QString mask = r.Mask.isEmpty() ? QStringLiteral("*.*") : r.Mask;
    // The chosen folder uses the caller's mask without the project filter. The current folder uses
    // "*.*" with the filter. The current file uses its own name, matched literally through
    // FExactName.
    if (r.Selection == selChosenDir) {
        folder = r.Folder;
    } else {
        if (r.CurrentFile.isEmpty()) return true;
        folder = QFileInfo(r.CurrentFile).absolutePath();
        if (r.Selection == selCurrentFile) {
            mask = QFileInfo(r.CurrentFile).fileName();
            FExactName = true;
        } else {
            mask = QStringLiteral("*.*");
        }
    }
    QString rel;
    // The folder must lie inside the project root. rel is its path below the root, empty for the
    // root itself.
    if (folder.isEmpty() || !RelativeInside(FProject.ProjPath, folder, rel)) {
        out.ErrorMessage = FormatSafe(Tr("File: %s\r\nnot found in project directory!"), {folder});
        return false;
    }
    // For FTP the client first moves into rel, so the passes below start there with nothing left
    // to enter. A dry run whose remote folder is missing continues as in ConnectFtp.
    if (ftp && !rel.isEmpty() && !FRemoteAbsent && !Ftp->ForceDir(rel, true, !DryRun)) {
        Ftp->ErrorReport();
        if (DryRun && Ftp->Connected()) {
            FRemoteAbsent = true;
        } else {
            out.ErrorMessage = FormatSafe(Tr("Cannot create remote directory:\r\n%s!"), {rel});
            return false;
        }
    }
    const bool filterOn = r.Selection != selChosenDir;
    FReporter.SetDir(rel);
    if (r.Sync) {
        FReporter.StartSync();
        FLog.LogLine(4, Tr("Synchronize files"));
        if (ftp)
            SyncFtpPass(rel, QString(), rel, true, filterOn, r.SubDirs, mask);
        else
            SyncLocalPass(MapCase(rel, FProject.CaseMode), rel, true, filterOn, r.SubDirs, mask);
    }
    if (!Stopped() && !FConnectionLost) {
        FReporter.StartCopy();
        FLog.LogLine(4, Tr("Copy files"));
        ReportTotal(rel, filterOn, r.SubDirs, mask);
        const bool goOn = ftp ? UploadFtp(rel, filterOn, r.SubDirs, mask, r.Overwrite)
                              : CopyLocalPass(rel, filterOn, r.SubDirs, mask, r.Overwrite);
        if (!goOn) FFailed = true;
    }
    return true;
}

bool TTransferEngine::ChangedDocuments(const TTransferRequest& r, TTransferOutcome& out) {
    const bool ftp = FProject.TransferMode == tmFtp;
    // The total is counted first with exact names, so each changed document counts as at most one
    // file. Documents outside the project are left out of the count as they are of the copy.
    FReporter.StartCopy();
    FLog.LogLine(4, Tr("Copy files"));
    FExactName = true;
    {
        int files = 0;
        int64_t bytes = 0;
        QString rel;
        for (const QString& document : r.ChangedDocuments)
            if (RelativeInside(FProject.ProjPath, QFileInfo(document).absolutePath(), rel))
                CountCandidates(rel, false, false, QFileInfo(document).fileName(), files, bytes);
        FReporter.SetTotal(files, bytes);
    }
    bool early = false;
    for (const QString& document : r.ChangedDocuments) {
        if (Stopped()) break;
        const QFileInfo info(document);
        QString rel;
        // A document outside the project has no place at the destination.
        if (!RelativeInside(FProject.ProjPath, info.absolutePath(), rel)) continue;
        if (!ftp) {
            if (!CopyLocalPass(rel, false, false, info.fileName(), r.Overwrite)) {
                FFailed = true;
                break;
            }
            continue;
        }
        // Each document's folder is entered, its one file sent by exact name, and the client steps
        // back up before the next document. Any FTP step failing ends the loop.
        if (!Ftp->ForceDir(rel)) {
            Ftp->ErrorReport();
            early = true;
            break;
        }
        if (Stopped()) break;
        if (!UploadFtpPass(rel, QString(), false, false, info.fileName(), r.Overwrite) ||
            !Ftp->ForceDirUp()) {
            early = true;
            break;
        }
    }
    // Pool uploads still running are waited for before the result is judged. A stop is not
    // reported as a write error.
    if (ftp && !FinishUploads()) early = true;
    FExactName = false;
    if (early && !Stopped()) {
        FFailed = true;
        out.ErrorMessage = Tr("Error writing to FTP server!");
        return false;
    }
    return true;
}

void TTransferEngine::ReportTotal(const QString& rel, bool filterOn, bool subDirs,
                                  const QString& mask) {
    int files = 0;
    int64_t bytes = 0;
    // Feeds the reporter the number and size of files the copy pass will consider, before it
    // starts.
    CountCandidates(rel, filterOn, subDirs, mask, files, bytes);
    FReporter.SetTotal(files, bytes);
}

void TTransferEngine::CountCandidates(const QString& rel, bool filterOn, bool subDirs,
                                      const QString& mask, int& files, int64_t& bytes) const {
    // The files the copy passes look at, with the same rules.
    const QString folder = LocalFolder(rel);
    // Uses the same tests as the copy passes ('~' names, mask, filter), so the count matches what
    // they look at. Files skipped later as up to date are still counted here and reported as
    // handled by THandledFile.
    const TFolderEntries local = ReadFolder(folder);
    if (subDirs)
        for (const QString& sub : local.Folders)
            CountCandidates(Join(rel, sub), filterOn, subDirs, mask, files, bytes);
    for (const QString& name : local.Files) {
        if (name.startsWith(u'~') || !MatchesMask(name, mask) || !PassesFilter(name, filterOn))
            continue;
        ++files;
        bytes += QFileInfo(folder + u'/' + name).size();
    }
}

bool TTransferEngine::MatchesMask(const QString& name, const QString& mask) const {
    // With FExactName the mask is a file name compared exactly; otherwise it is a wildcard
    // pattern.
    return FExactName ? name == mask : NameMatchesMask(name, mask);
}

// ------------------------------------------------------ direct destination

bool TTransferEngine::CopyLocalPass(const QString& rel, bool filterOn, bool subDirs,
                                    const QString& mask, bool overwrite) {
    // For real, the folder is created first. In a dry run a missing folder is acceptable. The root
    // may be a link, being the configured destination.
    const QString destDir = DestFolder(rel);
    // Below the destination root every level must be a real folder: a link
    // there would lead the copy out of the destination.
    const bool destOk = DryRun ? !QFileInfo::exists(destDir) || rel.isEmpty() || IsRealDir(destDir)
                               : QDir().mkpath(destDir) && (rel.isEmpty() || IsRealDir(destDir));
    if (!destOk) {
        FLog.LogError(6, Tr("Error creating directory: ") + rel);
        FReporter.SetError(Tr("Error creating directory: ") + rel);
        return false;
    }
    const TFolderEntries local = ReadFolder(LocalFolder(rel));
    // Sub-folders go first, depth first. A failed sub-folder ends the whole pass with false, while
    // a stop only ends the loop.
    if (subDirs) {
        for (const QString& folder : local.Folders) {
            if (Stopped()) break;
            if (!CopyLocalPass(Join(rel, folder), filterOn, subDirs, mask, overwrite)) return false;
        }
    }
    FReporter.SetDir(rel);
    FLog.LogFolder(6, rel);
    // Names already sent (or marked as stale pages) in this folder are not sent again. Since
    // templates come first, "a.htt" sends "a.html" and the local "a.html" is then skipped.
    QSet<QString> sent;
    for (const QString& name : SendOrder(local.Files)) {
        if (Stopped()) break;
        if (name.startsWith(u'~') || !MatchesMask(name, mask) || !PassesFilter(name, filterOn))
            continue;
        THandledFile handled(FReporter, LocalFolder(rel) + u'/' + name);
        QString stalePage;
        const QString source = PrepareSource(LocalFolder(rel), name, &stalePage);
        if (source.isEmpty()) {
            if (!stalePage.isEmpty()) sent.insert(stalePage);
            continue;
        }
        const QString sendName = PublishedName(source);
        if (sent.contains(sendName)) continue;
        const QString dest = destDir + u'/' + MapCase(sendName, FProject.CaseMode);
        // Without overwrite, an existing copy is replaced only when the source is more than 2
        // seconds newer: source 100 and destination 98 is skipped, source 101 is sent.
        if (!overwrite && QFileInfo::exists(dest)) {
            const qint64 src = ModifiedUtc(source).toSecsSinceEpoch();
            const qint64 dst = ModifiedUtc(dest).toSecsSinceEpoch();
            if (src - dst <= 2) continue;
        }
        FReporter.SetStatus(Join(rel, sendName));
        if (DryRun) {
            sent.insert(sendName);
            LogFileCopied(rel, sendName, source);
            continue;
        }
        FReporter.UpdateProgress(0, 0);
        QString reason;
        const int code = CopyLocalFile(
            source, dest, FStop,
            [this](int64_t total, int64_t done) { FReporter.UpdateProgress(total, done); },
            &reason);
        // A user stop ends the folder without an error; any other failure is reported and ends the
        // whole pass.
        if (code == frUserStop) break;
        if (code != frOk) {
            ReportCopyError(rel, sendName, code, reason);
            return false;
        }
        sent.insert(sendName);
        handled.Sent = true;
        LogFileCopied(rel, sendName, source);
    }
    // No empty folders are left behind at the destination.
    if (!rel.isEmpty() && !DryRun) QDir().rmdir(destDir);
    return true;
}

void TTransferEngine::SyncLocalPass(const QString& destRel, const QString& localRel, bool hasLocal,
                                    bool filterOn, bool subDirs, const QString& mask) {
    // Walks the destination tree rather than the local one, so files and folders that exist only
    // at the destination are reached.
    QString root = FProject.RemotePath;
    while (root.size() > 1 && root.endsWith(u'/'))
        root.chop(1);
    const QString destDir = destRel.isEmpty() ? root : root + u'/' + destRel;
    // Below the root, a destination entry that is a link, or not a folder, is reported as not
    // found and left alone.
    if (destRel.isEmpty() ? !QFileInfo(destDir).isDir() : !IsRealDir(destDir)) {
        FLog.LogError(6, Tr("Directory not found: ") + destRel);
        return;
    }
    const TFolderEntries dest = ReadFolder(destDir);
    TFolderEntries local;
    if (hasLocal) local = ReadFolder(LocalFolder(localRel));
    // Each destination folder is paired with the local folder whose case-mapped name equals it.
    // Without a pair, hasLocal is false, the local side stays empty, and every matching file below
    // it is deleted. Folders themselves are never removed here.
    if (subDirs) {
        for (const QString& folder : dest.Folders) {
            if (Stopped()) break;
            QString counterpart;
            for (const QString& l : std::as_const(local.Folders))
                if (MapCase(l, FProject.CaseMode) == folder) {
                    counterpart = l;
                    break;
                }
            SyncLocalPass(Join(destRel, folder), Join(localRel, counterpart),
                          !counterpart.isEmpty(), filterOn, subDirs, mask);
        }
    }
    FReporter.SetDir(destRel);
    FLog.LogFolder(6, destRel);
    // A destination file has a counterpart when a local file is published
    // under its name, whatever the case rule made of the local name.
    QSet<QString> published;
    for (const QString& l : std::as_const(local.Files))
        published.insert(MapCase(l, FProject.CaseMode));
    for (const QString& name : dest.Files) {
        if (Stopped()) break;
        if (name.startsWith(u'~') || !MatchesMask(name, mask) || !PassesFilter(name, filterOn))
            continue;
        FReporter.SetStatus(Join(destRel, name));
        if (published.contains(name)) continue;
        // In a dry run nothing is removed and the file counts as deleted.
        FileDeleted(destRel, name, DryRun || QFile::remove(destDir + u'/' + name));
    }
}

// ------------------------------------------------------------------- FTP

bool TTransferEngine::UploadFtp(const QString& rel, bool filterOn, bool subDirs,
                                const QString& mask, bool overwrite) {
    // FinishUploads runs even after a failed pass, so that pool jobs already queued are waited for
    // before the result is given.
    const bool ok = UploadFtpPass(rel, QString(), filterOn, subDirs, mask, overwrite);
    return FinishUploads() && ok;
}

bool TTransferEngine::UploadFtpPass(const QString& rel, const QString& enter, bool filterOn,
                                    bool subDirs, const QString& mask, bool overwrite) {
    // Each folder starts by making sure the connection is up, reconnecting to the current folder
    // if needed. This is skipped while the remote folder is known to be absent in a dry run.
    if (!FRemoteAbsent && !Ftp->ReConnect(Ftp->fCurrentDir, true, false)) {
        FLog.LogError(6, Ftp->ErrorReport());
        FConnectionLost = true;
        return false;
    }
    // FRemoteAbsent is restored on the way out, so a missing sub-folder in a dry run does not mark
    // its siblings or its parent as missing.
    const bool absentAbove = FRemoteAbsent;
    bool entered = false;
    if (!enter.isEmpty() && !FRemoteAbsent) {
        if (Stopped()) return true;
        if (Ftp->ForceDir(enter, true, !DryRun)) {
            entered = true;
        } else if (DryRun && Ftp->Connected()) {
            Ftp->ErrorReport();
            FRemoteAbsent = true; // a folder the run would make
        } else {
            const QString reason = Ftp->ErrorReport();
            if (Stopped()) return true;
            FLog.LogError(6, Tr("Error creating directory: ") + rel);
            FReporter.SetError(Tr("Error creating directory: ") + rel);
            // Where a failed level leaves the client is not sure: back to
            // the parent, or stop when that is not possible.
            if (!Ftp->Connected()) {
                FLog.LogLine(8, reason);
                FConnectionLost = true;
                return false;
            }
            // A failed folder that leaves the client connected is skipped as a whole, and the walk
            // goes on with its siblings.
            return true;
        }
    }
    bool ok = true;
    const TFolderEntries local = ReadFolder(LocalFolder(rel));
    // Before descending, the expected server paths of all sub-folders are handed to the pool so
    // their listings can be read ahead.
    if (subDirs && UsePool() && !FRemoteAbsent && !local.Folders.isEmpty()) {
        // The other connections read the sub-folders' listings meanwhile.
        QStringList ahead;
        for (const QString& folder : local.Folders)
            ahead << TExtFtp::ExpectedDir(Ftp->fCurrentDir, Ftp->ModifyName(folder));
        Pool().ReadAhead(ahead);
    }
    if (subDirs) {
        for (const QString& folder : local.Folders) {
            if (Stopped()) break;
            // A pool failure from an earlier folder stops the walk before the next sub-folder.
            if (FPoolFailed) {
                ok = false;
                break;
            }
            if (!UploadFtpPass(Join(rel, folder), folder, filterOn, subDirs, mask, overwrite)) {
                ok = false;
                break;
            }
        }
    }
    if (ok && !Stopped()) {
        FReporter.SetDir(rel);
        FLog.LogFolder(6, rel);
        FLogFolder = rel;
        // The listing read here is the one the time checks below use. With a pool, the listing
        // read ahead for this folder is taken first.
        if (!FRemoteAbsent && UsePool()) Pool().TakeListing();
        if (!FRemoteAbsent && !Ftp->GetFileList()) {
            FLog.LogError(6, Tr("Error reading directory: ") + rel);
            FLog.LogLine(8, Ftp->ErrorReport());
            if (!Ftp->Connected()) FConnectionLost = true;
            ok = false;
        }
        QSet<QString> sent;
        const bool pooled = UsePool();
        std::vector<TUploadPool::TJob> jobs;
        const QStringList files = ok ? SendOrder(local.Files) : QStringList();
        for (const QString& name : files) {
            if (Stopped()) break;
            if (name.startsWith(u'~') || !MatchesMask(name, mask) || !PassesFilter(name, filterOn))
                continue;
            THandledFile handled(FReporter, LocalFolder(rel) + u'/' + name);
            QString stalePage;
            const QString source = PrepareSource(LocalFolder(rel), name, &stalePage);
            if (source.isEmpty()) {
                if (!stalePage.isEmpty()) sent.insert(stalePage);
                continue;
            }
            const QString sendName = PublishedName(source);
            if (sent.contains(sendName)) continue;
            // Without overwrite, a check result of 2 or more skips the file as up to date; the
            // time check is left out while the remote folder is absent.
            if (!overwrite && !FRemoteAbsent &&
                Ftp->CheckTimeStamp(sendName, 5, true, ModifiedUtc(source)) >= 2)
                continue;
            if (DryRun) {
                FReporter.SetStatus(Join(rel, sendName));
                sent.insert(sendName);
                LogFileCopied(rel, sendName, source);
                continue;
            }
            // Pooled files are collected and sent together by SendBatch after the loop.
            if (pooled) {
                // Sent below with the folder's other files; its name is taken.
                jobs.push_back({source, sendName, rel});
                sent.insert(sendName);
                handled.Skip = true; // counted when it is done
                continue;
            }
            FReporter.SetStatus(Join(rel, sendName));
            FReporter.UpdateProgress(0, 0);
            const TUploadResult result =
                UploadFtpFile(*Ftp, source, sendName, [this](int64_t total, int64_t done) {
                    FReporter.UpdateProgress(total, done);
                });
            ReportUploadEnd(rel, sendName, result);
            if (result.Code == frUserStop) break;
            if (result.Code != frOk) {
                if (!Ftp->Connected()) FConnectionLost = true;
                ok = false;
                break;
            }
            // A failed time setting is logged, but the file still counts as sent.
            if (!Ftp->SetTimeStampFromFile(source, sendName, true)) {
                // The copy passes for new on the server, so a later change of
                // the local file may look older than it and not be sent.
                FLog.LogError(10, FormatSafe(Tr("The time of %s could not be set on the server"),
                                             {sendName}));
                FLog.LogLine(12, Ftp->ErrorReport());
            }
            sent.insert(sendName);
            handled.Sent = true;
            LogFileCopied(rel, sendName, source);
        }
        // The batch goes only if the folder succeeded so far; its failures come back through
        // FPoolFailed.
        if (ok && !jobs.empty()) ok = SendBatch(jobs);
    }
    FRemoteAbsent = absentAbove;
    // Steps back to the parent only for a folder this call entered itself, and not after the
    // connection is lost.
    if (entered && !FConnectionLost && !FtpLevelUp()) ok = false;
    return ok;
}

void TTransferEngine::AbortTransfers() {
    // Under the pool lock, an existing pool aborts all its connections; without a pool, the single
    // client's transfer is aborted.
    std::lock_guard<std::mutex> guard(FPoolLock);
    if (FPool)
        FPool->Abort();
    else if (Ftp)
        Ftp->AbortTransfer();
}

bool TTransferEngine::UsePool() const {
    // Dry runs send nothing, so they never use the pool, and a single connection uploads directly.
    return Ftp && !DryRun && FProject.Connections > 1;
}

void TTransferEngine::ReportUploadEnd(const QString& rel, const QString& sendName,
                                      const TUploadResult& result) {
    // A user stop is not an error. The line about a partial file is still written, whatever the
    // code.
    if (result.Code != frOk && result.Code != frUserStop)
        ReportCopyError(rel, sendName, result.Code, result.Error);
    switch (result.Partial) {
    case pfNone:
        break;
    case pfDeleted:
        FLog.LogLine(10, Tr("Incomplete file deleted: ") + sendName);
        break;
    case pfDatedBack:
        FLog.LogError(10, Tr("Incomplete file could not be deleted, its time was set to "
                             "1970: ") +
                              sendName);
        break;
    case pfUnknown:
        FLog.LogError(10, Tr("Incomplete file may be left on the server: ") + sendName);
        break;
    }
}

TUploadPool& TTransferEngine::Pool() {
    {
        std::lock_guard<std::mutex> guard(FPoolLock);
        if (!FPool)
            FPool = std::make_unique<TUploadPool>(
                *Ftp, FProject.Connections, FStop,
                [this](const TUploadPool::TDone& d) { PoolFileDone(d); },
                [this](int64_t total, int64_t done) { FReporter.UpdateProgress(total, done); },
                [this](const QString& line) {
                    FReporter.SetStatus(line);
                    FLog.LogLine(6, line);
                });
    }
    // A stop that came while the pool was made reaches its connections too.
    if (Stopped()) FPool->Abort();
    return *FPool;
}

void TTransferEngine::PoolFileDone(const TUploadPool::TDone& d) {
    const QString& rel = d.Job.Rel;
    const QString& sendName = d.Job.SendName;
    // The walk may be in another folder by now: the file's lines go under
    // its own folder's name.
    if (rel != FLogFolder) {
        FLog.LogFolder(6, rel);
        FLogFolder = rel;
    }
    FReporter.SetStatus(Join(rel, sendName));
    const bool sentOk = d.Result.Code == frOk;
    const int64_t size = QFileInfo(d.Job.Source).size();
    // Files on the other connections are seen only now and then while they
    // go: each shows as complete before its line.
    if (sentOk) FReporter.UpdateProgress(size, size);
    ReportUploadEnd(rel, sendName, d.Result);
    FReporter.FileHandled(size, sentOk);
    // Any failure except a user stop sets FPoolFailed, which UploadFtpPass, SendBatch and
    // FinishUploads all read. A lost connection also marks the whole run as disconnected.
    if (!sentOk) {
        if (d.Result.Code != frUserStop) {
            if (d.ConnectionLost) FConnectionLost = true;
            FPoolFailed = true;
        }
        return;
    }
    if (!d.TimeSet) {
        FLog.LogError(10,
                      FormatSafe(Tr("The time of %s could not be set on the server"), {sendName}));
        FLog.LogLine(12, d.TimeError);
    }
    LogFileCopied(rel, sendName, d.Job.Source);
}

bool TTransferEngine::SendBatch(const std::vector<TUploadPool::TJob>& jobs) {
    // The result is false if any pooled file has failed so far, including files from earlier
    // folders.
    Pool().Upload(jobs);
    return !FPoolFailed;
}

bool TTransferEngine::FinishUploads() {
    {
        std::lock_guard<std::mutex> guard(FPoolLock);
        // Without a pool there is nothing to wait for, and only the flag is returned.
        if (!FPool) return !FPoolFailed;
    }
    FPool->Finish();
    return !FPoolFailed;
}

void TTransferEngine::SyncFtpPass(const QString& remoteRel, const QString& enter,
                                  const QString& localRel, bool hasLocal, bool filterOn,
                                  bool subDirs, const QString& mask) {
    // A remote folder missing in a dry run has nothing to delete.
    if (FRemoteAbsent) return; // nothing there to delete
    if (!Ftp->ReConnect(Ftp->fCurrentDir, true, false)) {
        FLog.LogError(6, Ftp->ErrorReport());
        FConnectionLost = true;
        return;
    }
    const QString shownRel = ShowRemoteName(remoteRel);
    if (!enter.isEmpty()) {
        if (Stopped()) return;
        // Listed names are entered as the server spelt them.
        if (!Ftp->ForceDir(enter, false)) {
            FLog.LogError(6, Tr("Error creating directory: ") + shownRel);
            FLog.LogLine(8, Ftp->ErrorReport());
            if (!Ftp->Connected()) FConnectionLost = true;
            return;
        }
    }
    TFolderEntries local;
    if (hasLocal) local = ReadFolder(LocalFolder(localRel));
    if (subDirs) {
        // Remote sub-folders are paired with local ones whose server name (FtpName) equals the
        // listed name. Unpaired ones are walked with no local files, so their matching files are
        // deleted.
        TDirectoryList dirs;
        if (Ftp->GetDirList(dirs)) {
            for (const TFtpFileInfo& dir : dirs) {
                if (Stopped() || FConnectionLost) break;
                QString counterpart;
                for (const QString& l : std::as_const(local.Folders))
                    if (FtpName(l) == dir.FFileName) {
                        counterpart = l;
                        break;
                    }
                SyncFtpPass(Join(remoteRel, dir.FFileName), dir.FFileName,
                            Join(localRel, counterpart), !counterpart.isEmpty(), filterOn, subDirs,
                            mask);
            }
        } else {
            FLog.LogError(6, Tr("Error reading directory: ") + shownRel);
            FLog.LogLine(8, Ftp->ErrorReport());
            if (!Ftp->Connected()) FConnectionLost = true;
        }
    }
    if (!Stopped() && !FConnectionLost) {
        FReporter.SetDir(shownRel);
        FLog.LogFolder(6, shownRel);
        QSet<QString> published;
        for (const QString& l : std::as_const(local.Files))
            published.insert(FtpName(l));
        TFileList files;
        if (Ftp->GetFileList(files)) {
            for (const TFtpFileInfo& file : files) {
                if (Stopped()) break;
                const QString& name = file.FFileName;
                if (!MatchesMask(name, mask) || !PassesFilter(name, filterOn)) continue;
                const QString shown = ShowRemoteName(name);
                FReporter.SetStatus(Join(shownRel, shown));
                // A remote file stays when some local file in the paired folder is published under
                // exactly this server name.
                if (published.contains(name)) continue;
                const bool deleted = DryRun || Ftp->DeleteFile(name);
                FileDeleted(shownRel, shown, deleted);
                if (!deleted) FLog.LogLine(10, Ftp->ErrorReport());
            }
        } else {
            FLog.LogError(6, Tr("Error reading directory: ") + shownRel);
            FLog.LogLine(8, Ftp->ErrorReport());
            if (!Ftp->Connected()) FConnectionLost = true;
        }
    }
    // Steps back up only from a folder this call entered, and only while connected.
    if (!enter.isEmpty() && !FConnectionLost) FtpLevelUp();
}

// ---------------------------------------------------------- remote delete

TTransferOutcome TTransferEngine::DeleteRemote() {
    TTransferOutcome out;
    FDeleted = FCopied = FLastResult = 0;
    FConnectionLost = false;
    FFailed = false;
    // The delete check also refuses an FTP remote path at the account's top.
    const QString refusal = CheckDestination(FProject, true);
    if (!refusal.isEmpty()) {
        FLog.LogError(2, OneLine(refusal));
        out.ErrorMessage = refusal;
        return out;
    }
    if (FProject.TransferMode == tmDirect) {
        FReporter.ShowWindow(Tr("Direct destination"), QString(), FProject.RemotePath);
        out.WindowShown = true;
        FLog.LogLine(2, Tr("Direct destination") + Arrow() + FProject.RemotePath);
        FReporter.StartDelete();
        // For a direct destination the tree is removed from its root, and the root folder itself
        // is removed too once it is empty.
        LocalDeleteTree(FProject.RemotePath, QString());
    } else if (FProject.TransferMode == tmFtp && Ftp) {
        out.WindowShown = true;
        bool entered = StartFtp(out);
        if (entered) {
            entered = EnterRemoteFolder(FProject.RemotePath, false);
            // Whatever the path says, the login folder itself is never emptied.
            if (entered && Ftp->fCurrentDir == Ftp->fDir) entered = false;
            if (!entered) ConnectionFailed(out, Ftp->ErrorReport());
        }
        if (!entered) {
            DisconnectFtp();
            out.Stopped = Stopped();
            return out;
        }
        FReporter.StartDelete();
        // The empty name means the walk starts in the project folder, which it empties but keeps.
        // A lost connection gives -1 as the deleted count.
        ServerDeleteTree(QString(), QString());
        if (FConnectionLost) FFailed = true;
        DisconnectFtp();
    } else {
        return out;
    }
    out.Stopped = Stopped();
    out.Deleted = FFailed ? -1 : FDeleted;
    FLog.LogSummary(4, out.Deleted, 0);
    return out;
}

bool TTransferEngine::LocalDeleteTree(const QString& root, const QString& rel) {
    QString base = root;
    while (base.size() > 1 && base.endsWith(u'/'))
        base.chop(1);
    const QString folder = rel.isEmpty() ? base : base + u'/' + rel;
    // The root may be reached through a link (it is the configured
    // destination); below it only real folders are entered.
    if (rel.isEmpty() ? !QFileInfo(folder).isDir() : !IsRealDir(folder)) {
        FLog.LogError(6, Tr("Directory not found: ") + rel);
        return false;
    }
    const TFolderEntries entries = ReadFolder(folder);
    // A folder that could not be read fully makes the result false even when every removal
    // succeeds.
    bool ok = entries.Ok;
    for (const QString& sub : entries.Folders) {
        if (Stopped()) break;
        if (!LocalDeleteTree(root, Join(rel, sub))) ok = false;
    }
    FReporter.SetDir(rel);
    FLog.LogFolder(6, rel);
    if (Stopped()) return false;
    // Links and special files are removed with the plain files; links also listed among the files
    // are taken only once, and the names are sorted so the order is stable.
    QStringList names = entries.Links + entries.Special;
    for (const QString& name : entries.Files)
        if (!entries.Links.contains(name)) names << name;
    names.sort();
    for (const QString& name : std::as_const(names)) {
        if (Stopped()) break;
        // unlink() removes a link itself, never what it points to.
        const bool removed = ::unlink(QFile::encodeName(folder + u'/' + name).constData()) == 0;
        if (removed) {
            ++FDeleted;
            FLog.LogLine(8, Tr("File deleted: ") + name);
            FReporter.SetStatus(Join(rel, name));
        } else {
            ok = false;
            FLog.LogError(8, Tr("Error deleting: ") + name);
            FReporter.SetStatus(Tr("Error: ") + Join(rel, name));
        }
        FReporter.UpdateProgress(0, 0);
    }
    if (Stopped()) return false;
    // rmdir succeeds only on an empty folder, so any entry left behind keeps the folder and makes
    // the result false.
    if (QDir().rmdir(folder)) {
        FLog.LogLine(6, Tr("Directory deleted: ") + rel);
        return ok;
    }
    FLog.LogError(6, Tr("Error deleting: ") + rel);
    return false;
}

bool TTransferEngine::EnterRemoteFolder(const QString& name, bool mapName) {
    // The folder counts as entered only when the change succeeds and the current folder differs
    // afterwards, so a name that leaves the client in the same folder gives false.
    const QString before = Ftp->fCurrentDir;
    // Only the folder that was asked for may be emptied: the client checks
    // that the server names it after the change, and goes back otherwise.
    if (!Ftp->ChangeToDir(mapName ? Ftp->ModifyName(name) : name)) return false;
    return QDir::cleanPath(Ftp->fCurrentDir) != QDir::cleanPath(before);
}

QSet<QString> TTransferEngine::RemoteLinks() {
    // STAT with a path answers with a LIST-style listing on the control
    // connection, where servers show links as links; a server without it
    // leaves the listing's own kinds to decide.
    QSet<QString> links;
    try {
        const TFtpReply r = Ftp->Command(QStringLiteral("STAT"), QStringLiteral("."));
        if (!r.IsPositive()) return links;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (QString line : r.Lines) {
            // Each reply line may start with a three-digit code followed by '-' or ' '; that
            // prefix is dropped before the line is parsed as a listing line.
            if (line.size() >= 4 && line.at(0).isDigit() && line.at(1).isDigit() &&
                line.at(2).isDigit() && (line.at(3) == u'-' || line.at(3) == u' '))
                line = line.mid(4);
            TFtpListEntry entry;
            if (ParseListLine(line.trimmed(), now, entry) && entry.Kind == leLink &&
                IsSafeListingName(entry.Name))
                links.insert(Ftp->RetrieveName(entry.Name));
        }
    } catch (const EFtpError&) {
    }
    return links;
}

bool TTransferEngine::ServerDeleteTree(const QString& name, const QString& rel) {
    // Each level starts by making sure the connection is up; if that fails, the connection counts
    // as lost.
    if (!Ftp->ReConnect(Ftp->fCurrentDir, true, false)) {
        FConnectionLost = true;
        return false;
    }
    const QString shownRel = ShowRemoteName(rel);
    // The error message names the place as host, port and the shown path, like "host:21/img".
    const QString place = FProject.Host + u':' + QString::number(FProject.Port) + u'/' + shownRel;
    if (!name.isEmpty() && !EnterRemoteFolder(name, true)) {
        if (!Ftp->Connected()) FConnectionLost = true;
        FLog.LogError(6, Tr("Error deleting: ") + shownRel);
        FLog.LogLine(8, Ftp->ErrorReport());
        FReporter.ShowError(FormatSafe(Tr("Error deleting on: \r\n%s"), {place}));
        return false;
    }
    FReporter.SetDir(shownRel);
    FLog.LogFolder(6, shownRel);
    TFileList files;
    TDirectoryList dirs;
    // Both listings must be read before anything is deleted; if either fails, the client returns
    // to the parent when it can and nothing at this level is deleted.
    if (!Ftp->GetFileList(files) || !Ftp->GetDirList(dirs)) {
        FLog.LogError(6, Tr("Error reading directory: ") + shownRel);
        FLog.LogLine(8, Ftp->ErrorReport());
        if (!Ftp->Connected()) FConnectionLost = true;
        if (!name.isEmpty() && !FConnectionLost) FtpLevelUp();
        FReporter.ShowError(FormatSafe(Tr("Error deleting on: \r\n%s"), {place}));
        return false;
    }
    // Links go as links (DELE removes the link, not its target), also those
    // that the machine listing shows as the folders they point to.
    const QSet<QString> links = RemoteLinks();
    std::vector<TFtpFileInfo> toDelete(files.begin(), files.end());
    std::vector<TFtpFileInfo> folders;
    // A listed folder that STAT shows as a link is deleted as a file. Only the real folders are
    // walked.
    for (const TFtpFileInfo& dir : dirs)
        (links.contains(dir.FFileName) ? toDelete : folders).push_back(dir);
    for (const TFtpFileInfo& file : toDelete) {
        if (Stopped()) break;
        const bool removed = Ftp->DeleteFile(file.FFileName);
        const QString shown = ShowRemoteName(Join(rel, file.FFileName));
        if (removed) {
            ++FDeleted;
            FLog.LogLine(8, Tr("File deleted: ") + ShowRemoteName(file.FFileName));
            FReporter.SetStatus(shown);
        } else {
            FLog.LogError(8, Tr("Error deleting: ") + ShowRemoteName(file.FFileName));
            FLog.LogLine(10, Ftp->ErrorReport());
            FReporter.SetStatus(Tr("Error: ") + shown);
            // A failed deletion while still connected is logged and skipped; a lost connection
            // ends the walk.
            if (!Ftp->Connected()) {
                FConnectionLost = true;
                return false;
            }
        }
        FReporter.UpdateProgress(0, 0);
    }
    bool allDone = true;
    // Sub-folders are walked after the files, and the first one that fails stops the rest, so its
    // parent folder is kept.
    for (const TFtpFileInfo& dir : folders) {
        if (Stopped() || FConnectionLost) {
            allDone = false;
            break;
        }
        if (!ServerDeleteTree(dir.FFileName, Join(rel, dir.FFileName))) {
            allDone = false;
            break;
        }
    }
    if (FConnectionLost) return false;
    // Steps back up from this folder before deleting it, because a folder cannot be removed while
    // the client is inside it.
    if (!name.isEmpty() && !FtpLevelUp()) return false;
    if (Stopped()) return false;
    // The project's folder itself stays: the next transfer needs it anyway.
    if (name.isEmpty()) return allDone;
    // The folder is removed only when every sub-folder walk succeeded. Files that failed to delete
    // leave it non-empty, and then the server refuses.
    if (allDone && Ftp->DeleteDir(name)) {
        FLog.LogLine(6, Tr("Directory deleted: ") + shownRel);
        return true;
    }
    Ftp->ErrorReport();
    FLog.LogError(6, Tr("Error deleting: ") + shownRel);
    return false;
}
