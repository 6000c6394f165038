/*
 * Provides TExtFtp's higher-level FTP operations on top of the session's Connect, Command, CwdPwd,
 * Pwd and Store calls. Most operations run through a retry loop: an EFtpError is recorded with
 * RecordError, and when it is retryable the loop pauses with a growing delay, reconnects with
 * ReConnectImpl into fCurrentDir, and tries again. Folder changes are checked against what PWD
 * reports. DCount records how many levels ForceDir entered so that ForceDirUp can climb back by
 * name. The directory listing is cached until fValidDirectoryListing is cleared, which folder
 * changes, deletions and uploads do. Remote names pass through ModifyName and RetrieveName,
 * timestamps are read and set with fallbacks, and MarshalToUiThread moves callbacks onto a UI
 * object's thread.
 */
#include "ftp/FtpUtils.h"

#include "common/BlockingCall.h"
#include "foundation/Format.h"
#include "foundation/Gettext.h"
#include "ftp/FtpError.h"

#include <QFileInfo>
#include <QIODevice>
#include <QPointer>
#include <QScopeGuard>

namespace {

// Counts non-empty segments only: "a//b/" gives 2.
int CountLevels(const QString& path) {
    return static_cast<int>(path.split(u'/', Qt::SkipEmptyParts).size());
}

// `child` names a folder directly in `parent` (both absolute).
bool IsChildOf(const QString& parent, const QString& child) {
    // The added slash makes "/pub" match "/pub/x" but not "/pubx". The size check rejects "/pub/"
    // itself, and the slash check rejects deeper folders such as "/pub/a/b".
    QString p = parent;
    if (!p.endsWith(u'/')) p += u'/';
    if (!child.startsWith(p) || child.size() <= p.size()) return false;
    const QString name = child.mid(p.size());
    return !name.contains(u'/') && name != QLatin1String("..") && name != QLatin1String(".");
}

// FTP's replies for an unknown command, a command not implemented, and a command not implemented
// for that parameter.
bool NotImplementedCode(int code) {
    return code == 500 || code == 502 || code == 504;
}

// Accepts ASCII hex digits of either case, since the case mapping in ModifyName may have lowered
// them.
bool IsHexDigit(QChar c) {
    return IsAsciiDigit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

} // namespace

TExtFtp::TExtFtp(const TFtpTlsSettings& tlsFiles) {
    TlsFiles = tlsFiles;
}

void TExtFtp::SetSecureTransfer(int mode) {
    // Modes 1 to 3 are kept only when TLS is available; anything else, such as 5 or -1, becomes 0.
    Settings.SecureMode = (fTLS && mode > 0 && mode <= 3) ? mode : 0;
}

// Any exception reads as "not connected", so callers can use this inside conditions without a try
// block.
bool TExtFtp::Connected() {
    try {
        return IsConnected();
    } catch (...) {
        return false;
    }
}

// FLastErrorText always holds the latest error, while fIdError keeps only the first one since the
// last ErrorReport, flattened to one line: "550 No\r\nsuch" becomes "550 No such".
void TExtFtp::RecordError(const QString& text) {
    FLastErrorText = ShowRemoteName(text);
    if (!fIdError.isEmpty()) return;
    QString line = FLastErrorText.trimmed();
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    fIdError = line;
}

// Passes the last reply's code along with the text when an OnRefusal handler is set; otherwise the
// text only goes to the log.
void TExtFtp::LogRefusal(const QString& text) {
    if (Callbacks.OnRefusal)
        Callbacks.OnRefusal(LastReply().Code, text);
    else
        Log(text);
}

// Prefers the first recorded error. Without one it reports the last reply's code and first line,
// plus the latest error in parentheses unless that line already contains it. Both texts are
// cleared, so each error is reported once.
QString TExtFtp::ErrorReport() {
    QString report;
    if (!fIdError.isEmpty()) {
        report = Tr("Reported error: ") + fIdError;
    } else {
        const TFtpReply& last = LastReply();
        const QString first = ShowRemoteName(last.FirstText());
        report = Tr("Last FTP response: ") + QString::number(last.Code) + u' ' + first;
        if (!FLastErrorText.isEmpty() && !first.contains(FLastErrorText))
            report += QStringLiteral(" (") + FLastErrorText + u')';
    }
    fIdError.clear();
    FLastErrorText.clear();
    return report;
}

void TExtFtp::LogRetry(const QString& error) {
    Log(Tr("Trying to reconnect") + QStringLiteral(" - ") + error);
}

int TExtFtp::RetryPause(int retry) {
    // The delay doubles per retry and is capped after four doublings: retries 0–4 give 200, 400,
    // 800, 1600 and 3200 ms, and later retries stay at 3200.
    return 200 << std::min(retry, 4);
}

// Returns the step's own result. Only an EFtpError is caught; it is retried after a pause and a
// reconnection into fCurrentDir while it is retryable and below MaxRetries, so a step can run
// MaxRetries + 1 times and must be safe to repeat.
bool TExtFtp::Repeat(const std::function<bool()>& step) {
    for (int retry = 0;; ++retry) {
        try {
            return step();
        } catch (const EFtpError& e) {
            RecordError(e.Text());
            if (!e.Retryable() || retry >= MaxRetries) return false;
            LogRetry(e.Text());
            if (!Pause(RetryPause(retry)) || !ReConnectImpl(fCurrentDir, false, false))
                return false;
        }
    }
}

// Each character listed in fRepl becomes '%' plus four hex digits of its UTF-16 code: ':' gives
// "%003A". The case mapping runs afterwards, so with tcLower this becomes "%003a".
QString TExtFtp::ModifyName(const QString& name) const {
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        if (!fRepl.isEmpty() && fRepl.contains(c))
            out += u'%' + QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    if (CMode == tcLower) return out.toLower();
    if (CMode == tcUpper) return out.toUpper();
    return out;
}

// Decodes any '%' followed by four hex digits, not only characters listed in fRepl; a '%' without
// four such digits is kept as it is. "a%003Ab" gives "a:b". It does nothing when fRepl is empty.
QString TExtFtp::RetrieveName(const QString& name) const {
    if (fRepl.isEmpty()) return name;
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == u'%' && i + 4 < name.size() && IsHexDigit(name[i + 1]) &&
            IsHexDigit(name[i + 2]) && IsHexDigit(name[i + 3]) && IsHexDigit(name[i + 4])) {
            out += QChar(static_cast<char16_t>(name.mid(i + 1, 4).toUShort(nullptr, 16)));
            i += 4;
        } else {
            out += name[i];
        }
    }
    return out;
}

QString TExtFtp::MakeQuotedPath(const QString& name) const {
    // Quotes only when fQuotes is set and the name has a space; inner quotes are doubled, so my
    // "x" y becomes "my ""x"" y" inside outer quotes.
    if (!fQuotes || !name.contains(u' ')) return name;
    QString inner = name;
    inner.replace(u'"', QLatin1String("\"\""));
    return u'"' + inner + u'"';
}

bool TExtFtp::DoConnect(int attempts, bool verifyCertificate) {
    // Clears a previous stop, then on success starts the current folder at the login folder.
    fAborted.store(false);
    if (!DoConnectImpl(attempts, verifyCertificate)) return false;
    fCurrentDir = fDir;
    return true;
}

bool TExtFtp::DoConnectImpl(int attempts, bool verifyCertificate) {
    fIdError.clear();
    fLoginRefused = false;
    Log(FormatSafe(Tr("Connection to FTP server: %s:%u"), {Settings.Host, Settings.Port}));
    fValidDirectoryListing = false;
    bool ok = false;
    // At least one attempt, even for 0 or negative values.
    attempts = std::max(1, attempts);
    for (int i = 0; i < attempts && !ok; ++i) {
        try {
            Connect(verifyCertificate);
            ok = true;
        } catch (const EFtpError& e) {
            RecordError(e.Text());
            // Repeating a refused login or certificate changes nothing (and
            // repeated wrong passwords may lock the account).
            const TFtpErrorKind k = e.Kind();
            // Only a permanent (5xx) login refusal sets fLoginRefused; a 4xx refusal still ends
            // the attempts but does not set it.
            if (k == TFtpErrorKind::LoginFailed && e.ReplyCode() >= 500) fLoginRefused = true;
            FConnectError = k;
            if (k == TFtpErrorKind::LoginFailed || k == TFtpErrorKind::Certificate ||
                k == TFtpErrorKind::Stopped || k == TFtpErrorKind::Tls || k == TFtpErrorKind::Other)
                break;
            // Other kinds are retried after a 200 ms pause. The session is dropped only between
            // attempts; a final failure is dropped below.
            if (i + 1 < attempts) {
                if (!Pause(200)) break;
                TFtpSession::Disconnect(false);
            }
        }
    }
    if (ok) {
        try {
            // The login folder comes from PWD, and a failing PWD counts as a failed connection.
            fDir = Pwd();
        } catch (const EFtpError& e) {
            RecordError(e.Text());
            FConnectError = e.Kind();
            ok = false;
        }
    }
    if (!ok) {
        TFtpSession::Disconnect(false);
        LogRefusal(Tr("Reported error: ") + fIdError);
    }
    return ok;
}

bool TExtFtp::ReConnect(const QString& folder, bool checkFirst, bool refreshList) {
    fAborted.store(false);
    return ReConnectImpl(folder, checkFirst, refreshList);
}

bool TExtFtp::ReConnectImpl(QString folder, bool checkFirst, bool refreshList) {
    // With `checkFirst`, a live connection is kept as it is, without returning to `folder`.
    if (checkFirst && Connected()) return true;
    TFtpSession::Disconnect(false);
    if (!DoConnectImpl(3, false)) return false;
    // An empty folder means the login folder.
    if (folder.isEmpty()) folder = fDir;
    // Back to the folder by its full name, and only when the server says it
    // is there.
    fCurrentDir = fDir;
    try {
        // A relative folder is resolved against the login folder, and the strict check makes the
        // reconnection fail when the server lands anywhere else.
        if (!EnterDir(folder, ExpectedDir(fCurrentDir, folder), true)) return false;
    } catch (const EFtpError& e) {
        RecordError(e.Text());
        return false;
    }
    // `refreshList` also rereads the listing into FList, and a failed read fails the reconnection.
    if (refreshList) return GetFileList(FList);
    return true;
}

// Normalises by text alone, without asking the server: from "/a/b", "../c/./d" gives "/a/c/d". A
// ".." at the root stays at the root, an empty `from` means "/", and the result always starts with
// '/' and has no trailing slash.
QString TExtFtp::ExpectedDir(const QString& from, const QString& name) {
    const QString joined =
        name.startsWith(u'/') ? name : (from.isEmpty() ? QStringLiteral("/") : from) + u'/' + name;
    QStringList parts;
    for (const QString& part : joined.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty()) parts.removeLast();
            continue;
        }
        parts << part;
    }
    return u'/' + parts.join(u'/');
}

// Both sides are normalised and compared ignoring case, so "/Pub/" and "/pub" count as the same
// folder.
bool TExtFtp::SameDir(const QString& a, const QString& b) {
    return ExpectedDir(QString(), a).compare(ExpectedDir(QString(), b), Qt::CaseInsensitive) == 0;
}

bool TExtFtp::EnterDir(const QString& sent, const QString& expected, bool strict) {
    FDirMismatch = false;
    fValidDirectoryListing = false;
    const QString before = fCurrentDir;
    // The reply's own words may name anything: the folder is what PWD says,
    // and it must be the one asked for. A folder that is a link, or a server
    // that goes elsewhere, would otherwise lead the transfer out of its
    // destination.
    QString now;
    const TFtpReply r = CwdPwd(MakeQuotedPath(sent), now, fTransferFollowsCwd);
    // Kept for callers as the CWD reply's code and first line.
    FChangeDirResponse = QString::number(r.Code) + u' ' + r.FirstText();
    // Only 250 and 200 count as success; any other code leaves fCurrentDir unchanged.
    if (r.Code != 250 && r.Code != 200) {
        LogRefusal(Tr("Reported error: ") + QStringLiteral(" - ") +
                   ShowRemoteName(FChangeDirResponse));
        RecordError(FChangeDirResponse);
        return false;
    }
    // A non-strict change accepts whatever folder PWD reported.
    if (!strict || SameDir(now, expected)) {
        fCurrentDir = now;
        return true;
    }
    FDirMismatch = true;
    const QString text = FormatSafe(Tr("The server went to %s instead of %s"),
                                    {ShowRemoteName(now), ShowRemoteName(expected)});
    Log(text);
    RecordError(text);
    // Back where the client was; when even that fails it cannot know where it
    // is, and the next step starts on a new connection.
    fCurrentDir = before;
    bool back = false;
    if (!before.isEmpty()) {
        const TFtpReply r2 = Command(QStringLiteral("CWD"), MakeQuotedPath(before));
        // Returning is also checked against PWD rather than trusting the reply.
        back = (r2.Code == 250 || r2.Code == 200) && SameDir(Pwd(), before);
    }
    // Dropping the session makes Connected() false, so the next retry path reconnects into
    // fCurrentDir.
    if (!back) TFtpSession::Disconnect(false);
    return false;
}

bool TExtFtp::ChangeToDir(const QString& name, bool strict) {
    // An empty name is a no-op that succeeds.
    if (name.isEmpty()) return true;
    FDirMismatch = false;
    // The target is fixed once, before any retry, so a reconnection cannot shift what a relative
    // name resolves to.
    const QString expected = ExpectedDir(fCurrentDir, name);
    QString sent = name;
    for (int retry = 0;; ++retry) {
        try {
            return EnterDir(sent, expected, strict);
        } catch (const EFtpError& e) {
            RecordError(e.Text());
            if (!e.Retryable() || retry >= MaxRetries) return false;
            LogRetry(e.Text());
            const QString from = fCurrentDir;
            if (!Pause(RetryPause(retry)) || !ReConnectImpl(from, false, false)) return false;
            // A new connection starts in the login folder: the full name.
            sent = expected;
        }
    }
}

bool TExtFtp::ChangeToNewDir(const QString& level, bool tryFirst) {
    // With `tryFirst`, an existing folder is simply entered and no MKD is sent.
    if (tryFirst && ChangeToDir(level)) return true;
    // A folder that leads elsewhere is not made again under its name.
    if (FDirMismatch || !Connected()) return false;
    TFtpReply r;
    // MKD runs through Repeat, so after a reconnection it can be sent a second time.
    if (!Repeat([&] {
            r = Command(QStringLiteral("MKD"), MakeQuotedPath(level));
            return true;
        }))
        return false;
    FChangeDirResponse = QString::number(r.Code) + u' ' + r.FirstText();
    if (!r.IsPositive()) {
        RecordError(FChangeDirResponse);
        return false;
    }
    // Enter the folder the server says it made, unless the reply is odd:
    // no name, a name it could not encode, or a folder that is not a
    // sub-folder of the current one.
    QString target = level;
    const QString named = ParseQuotedPath(r.FirstText());
    // U+FFFD marks bytes in the reply that could not be decoded into a name.
    if (!named.isEmpty() && !named.contains(QChar(0xFFFD))) {
        if (named.startsWith(u'/')) {
            // An absolute name is taken only when it is a direct child of the current folder;
            // otherwise the requested level is used.
            if (IsChildOf(fCurrentDir, named)) target = named;
        } else if (IsSafeListingName(named)) {
            target = named;
        }
    }
    return ChangeToDir(target);
}

// DCount counts the levels entered by a relative path so that ForceDirUp can climb back. It is 0
// for absolute paths and after a failure.
bool TExtFtp::ForceDir(const QString& path, bool mapNames, bool create, bool strict) {
    DCount = 0;
    if (path.isEmpty()) return true;
    const QString mapped = mapNames ? ModifyName(path) : path;
    const bool absolute = mapped.startsWith(u'/');
    const QString start = fCurrentDir;
    // The whole path is tried in one step first; levels are walked one by one only when that
    // fails.
    if (ChangeToDir(mapped, strict)) {
        DCount = absolute ? 0 : CountLevels(mapped);
        return true;
    }
    if (FDirMismatch || !Connected()) return false;
    QString rest = mapped;
    bool fromRoot = absolute;
    // Below the login folder: start there instead of at the root.
    if (fDir.size() >= 2 && mapped.startsWith(fDir, Qt::CaseInsensitive) &&
        (mapped.size() == fDir.size() || mapped[fDir.size()] == u'/' || fDir.endsWith(u'/')) &&
        ChangeToDir(fDir)) {
        rest = mapped.mid(fDir.size());
        fromRoot = false;
    }
    // Only real levels count: "sub/" is one level, "a//b" two.
    QStringList levels = rest.split(u'/', Qt::SkipEmptyParts);
    // From the root the first level carries a '/', so "/a/b" is entered as "/a" and then "b".
    if (fromRoot && !levels.isEmpty()) levels[0] = u'/' + levels[0];
    // A single level was just refused above: make it without asking again.
    const bool refusedOnce = levels.size() == 1 && levels[0] == mapped;
    bool ok = true;
    for (const QString& level : std::as_const(levels)) {
        if (!(create ? ChangeToNewDir(level, !refusedOnce) : ChangeToDir(level))) {
            ok = false;
            break;
        }
        ++DCount;
    }
    if (absolute) DCount = 0;
    // On failure DCount is reset only when returning to `start` succeeds.
    if (!ok && !start.isEmpty() && Connected() && !SameDir(fCurrentDir, start)) {
        // Part of the path may exist now: go on from where the caller was,
        // not from somewhere inside it (then there is nothing to climb).
        if (ChangeToDir(start)) DCount = 0;
    }
    return ok;
}

bool TExtFtp::ForceDirUp() {
    fValidDirectoryListing = false;
    // With nothing entered, this only clears the cached listing.
    if (DCount <= 0) return true;
    // Never CDUP: from a folder that is a link it leads to the parent of
    // where the link points. The folder above is known by name.
    QStringList parts = fCurrentDir.split(u'/', Qt::SkipEmptyParts);
    // Removes DCount trailing parts and enters the result by absolute name: from "/x/a/b" with
    // DCount 2 it enters "/x". A path with fewer parts than DCount fails.
    if (parts.size() < DCount) {
        RecordError(FormatSafe(Tr("Cannot go up from %s"), {ShowRemoteName(fCurrentDir)}));
        return false;
    }
    for (int i = 0; i < DCount; ++i)
        parts.removeLast();
    if (!ChangeToDir(u'/' + parts.join(u'/'))) return false;
    DCount = 0;
    return true;
}

// Returns an empty string when PWD cannot be read even after retries.
QString TExtFtp::GetCurrentDir() {
    QString dir;
    if (!Repeat([&] {
            dir = Pwd();
            return true;
        }))
        return QString();
    return dir;
}

// Serves the cached listing until something clears fValidDirectoryListing. A lost connection is
// treated like a retryable error. Any exception that is not an EFtpError fails at once without a
// retry.
bool TExtFtp::ReadListing() {
    if (fValidDirectoryListing) return true;
    for (int retry = 0;; ++retry) {
        QString error;
        if (!Connected()) {
            error = Tr("FTP connection lost!");
            RecordError(error);
        } else {
            try {
                bool mlsd = false;
                const QByteArray data = ReadListingData(mlsd);
                FListing = ParseListing(data, mlsd, QDateTime::currentDateTimeUtc());
                FListingIsMlsd = mlsd;
                fValidDirectoryListing = true;
                return true;
            } catch (const EFtpError& e) {
                RecordError(e.Text());
                if (!e.Retryable()) return false;
                error = e.Text();
            } catch (...) {
                RecordError(Tr("Unknown/unspecified error"));
                return false;
            }
        }
        if (retry >= MaxRetries) return false;
        LogRetry(error);
        if (!Pause(RetryPause(retry)) || !ReConnectImpl(fCurrentDir, false, false)) return false;
    }
}

// Installs a listing obtained elsewhere and marks it valid, so the next GetFileList or GetDirList
// uses it without reading a new one.
void TExtFtp::TakeListing(std::vector<TFtpListEntry> entries, bool mlsd) {
    FListing = std::move(entries);
    FListingIsMlsd = mlsd;
    fValidDirectoryListing = true;
}

// Every entry that is not a folder is kept, links included. Names are decoded with RetrieveName,
// and the local time is derived from the UTC time when that is valid.
bool TExtFtp::GetFileList(TFileList& list) {
    if (!ReadListing()) return false;
    list.Clear();
    for (const TFtpListEntry& e : FListing) {
        if (e.Kind == leDir) continue;
        TFtpFileInfo info;
        info.FFileName = RetrieveName(e.Name);
        info.FSize = e.Size;
        info.FModifiedDateGMT = e.Modified;
        info.FModifiedDate = e.Modified.isValid() ? e.Modified.toLocalTime() : QDateTime();
        list.Add(std::move(info));
    }
    return true;
}

// Keeps only the folder entries, with the same name decoding and time fields as GetFileList.
bool TExtFtp::GetDirList(TDirectoryList& list) {
    if (!ReadListing()) return false;
    list.Clear();
    for (const TFtpListEntry& e : FListing) {
        if (e.Kind != leDir) continue;
        TFtpFileInfo info;
        info.FFileName = RetrieveName(e.Name);
        info.FSize = e.Size;
        info.FModifiedDateGMT = e.Modified;
        info.FModifiedDate = e.Modified.isValid() ? e.Modified.toLocalTime() : QDateTime();
        list.Add(std::move(info));
    }
    return true;
}

// A negative reply is recorded and returns false with no retry; only exceptions are retried.
// Passing false for `invalidateListing` keeps the cached listing across a series of deletions.
bool TExtFtp::DeleteFile(const QString& name, bool invalidateListing) {
    if (invalidateListing) fValidDirectoryListing = false;
    const QString remote = RemoteName(name);
    return Repeat([&] {
        const TFtpReply r = Command(QStringLiteral("DELE"), remote);
        if (r.IsPositive()) return true;
        RecordError(QString::number(r.Code) + u' ' + r.Text().trimmed());
        return false;
    });
}

bool TExtFtp::DeleteDir(const QString& name) {
    fValidDirectoryListing = false;
    const QString remote = RemoteName(name);
    return Repeat([&] {
        const TFtpReply r = Command(QStringLiteral("RMD"), remote);
        if (r.IsPositive()) return true;
        RecordError(QString::number(r.Code) + u' ' + r.Text().trimmed());
        return false;
    });
}

QDateTime TExtFtp::GetTimeStamp(const TFileList& list, const QString& name, bool asUtc) {
    // The name is looked up as the listing shows it. A name missing from the list gives an invalid
    // time without asking the server.
    const int index = list.IndexOf(RetrieveName(ModifyName(name)));
    if (index < 0) return QDateTime();
    const TFtpFileInfo& info = list[index];
    // Times from an MLSD listing are used only once the server's features are known. Otherwise
    // MDTM is asked, and its failures simply leave the time invalid.
    if (FeaturesKnown() && FListingIsMlsd && info.FModifiedDateGMT.isValid())
        return asUtc ? info.FModifiedDateGMT : info.FModifiedDate;
    QDateTime t;
    Repeat([&] {
        const TFtpReply r = Command(QStringLiteral("MDTM"), RemoteName(name));
        if (r.Code == 213) t = ParseFtpTime(r.FirstText());
        return true;
    });
    if (!t.isValid()) return QDateTime();
    if (asUtc) return t;
    bool utc = false;
    Repeat([&] {
        utc = MdtmIsUtc();
        return true;
    });
    // A server whose MDTM replies in UTC has its time converted to local time.
    if (utc) return t.toLocalTime();
    // A server of unknown kind: its digits are taken as they are.
    return QDateTime(t.date(), t.time(), Qt::LocalTime);
}

// Returns 0 when the time is unknown or implausible, 1 when the remote file is older, 2 when both
// are equal within the tolerance, and 3 when the remote file is newer. With a tolerance of 2 s and
// a local time of 10:00:00, a remote 10:00:05 gives 3 and a remote 10:00:01 gives 2.
int TExtFtp::CheckTimeStamp(const QString& name, int toleranceSeconds, bool asUtc,
                            const QDateTime& localTime) {
    const QDateTime remote = GetTimeStamp(FList, name, asUtc);
    if (!remote.isValid() || remote.date().year() < 1900) return 0;
    // A time far ahead is a server's mistake, not a newer file: a copy that
    // looked newer than every local change would never be replaced.
    if (remote > QDateTime::currentDateTimeUtc().addDays(1)) return 0;
    const qint64 tolerance = static_cast<qint64>(toleranceSeconds) * 1000;
    if (remote < localTime.addMSecs(-tolerance)) return 1;
    if (remote > localTime.addMSecs(tolerance)) return 3;
    return 2;
}

bool TExtFtp::SetTimeStamp(const QString& name, bool asUtc, const QDateTime& time,
                           bool transferNext) {
    if (!time.isValid()) return false;
    QDateTime utc = time.toUTC();
    // A local-time stamp is shifted by fTimeOffset minutes: with an offset of 60, 10:00 UTC is
    // sent as 11:00.
    if (!asUtc) utc = utc.addSecs(static_cast<qint64>(fTimeOffset) * 60);
    const QString stamp = FormatFtpTime(utc);
    const QString remote = RemoteName(name);
    return Repeat([&] {
        const bool mfmtOffered = FeaturesKnown() && Features().Has(QStringLiteral("MFMT"));
        // MFMT is tried when the server offers it or its features are unknown. An unoffered MFMT
        // that fails is not tried again, while an offered one that is refused ends the attempt
        // with no fallback.
        if (!FNoMfmt && (mfmtOffered || !FeaturesKnown())) {
            const TFtpReply r =
                transferNext && mfmtOffered
                    ? CommandOpeningPassive(QStringLiteral("MFMT"), stamp + u' ' + remote)
                    : Command(QStringLiteral("MFMT"), stamp + u' ' + remote);
            if (r.IsPositive()) return true;
            if (mfmtOffered) {
                RecordError(QString::number(r.Code) + u' ' + r.Text().trimmed());
                return false;
            }
            FNoMfmt = true;
        }
        // Any non-positive reply to MDTM with a time turns that method off for later calls.
        if (!FNoMdtmSet) {
            const TFtpReply r = Command(QStringLiteral("MDTM"), stamp + u' ' + remote);
            if (r.IsPositive()) return true;
            FNoMdtmSet = true;
        }
        if (!FNoSiteUtime) {
            const TFtpReply r =
                Command(QStringLiteral("SITE"), QStringLiteral("UTIME ") + stamp + u' ' + remote);
            if (r.IsPositive()) return true;
            // SITE UTIME is turned off only for "not implemented" replies; other refusals are
            // recorded and tried again on the next call.
            if (NotImplementedCode(r.Code)) FNoSiteUtime = true;
            RecordError(QString::number(r.Code) + u' ' + r.Text().trimmed());
        }
        return false;
    });
}

bool TExtFtp::SetTimeStampFromFile(const QString& localFile, const QString& remoteName,
                                   bool clampFuture, bool transferNext) {
    const QFileInfo info(localFile);
    if (!info.exists()) return false;
    QDateTime time = info.lastModified();
    if (!time.isValid()) return false;
    const QDateTime now = QDateTime::currentDateTime();
    // With `clampFuture`, a modification time more than a day ahead is replaced by now. The time
    // is sent as local time.
    if (clampFuture && time > now.addDays(1)) time = now;
    return SetTimeStamp(remoteName, false, time, transferNext);
}

int TExtFtp::Flush(QIODevice& source, const QString& remoteName, bool append) {
    fAborted.store(false);
    if (remoteName.isEmpty()) return frNoDestName;
    if (!source.isReadable()) return frSourceMissing;
    // Makes sure of a connection (keeping a live one) and refreshes FList before uploading.
    if (!ReConnectImpl(fCurrentDir, true, true))
        return fAborted.load() ? frUserStop : frNoConnection;
    const QString remote = RemoteName(remoteName);
    const qint64 start = source.pos();
    int result = frOk;
    fUploadState = ssNotSent;
    for (int retry = 0;; ++retry) {
        int64_t sent = 0;
        // Whatever the server holds now differs from any listing read before.
        fValidDirectoryListing = false;
        try {
            // Each attempt rewinds the source to where it was at the start, so a retry sends the
            // whole content again.
            if (!source.seek(start)) return frSourceMissing;
            // Runs even when Store throws, so fUploadState holds the furthest state any attempt
            // reached.
            const auto note =
                qScopeGuard([this] { fUploadState = std::max(fUploadState, StoreState()); });
            Store(source, remote, append, &sent);
            // Store can return normally with a 4xx or 5xx final reply, which counts as refused.
            result = LastReply().Code >= 400 ? frRefused : frOk;
            break;
        } catch (const EFtpError& e) {
            RecordError(e.Text());
            if (e.Kind() == TFtpErrorKind::Stopped) {
                result = frUserStop;
                break;
            }
            // Timeouts and retryable errors go on to a retry; any other error ends the upload, as
            // frNoDataConnection for 425 and frRefused otherwise.
            if (e.Kind() == TFtpErrorKind::Timeout) {
                result = frTimeout;
            } else if (e.Retryable()) {
                result = frConnectionLost;
            } else {
                result = e.ReplyCode() == 425 ? frNoDataConnection : frRefused;
                break;
            }
        }
        if (fAborted.load()) {
            result = frUserStop;
            break;
        }
        // Appending again after a partial append would double that part.
        if (retry >= MaxRetries || (append && sent > 0)) break;
        LogRetry(FLastErrorText);
        if (!Pause(RetryPause(retry))) {
            result = frUserStop;
            break;
        }
        if (!ReConnectImpl(fCurrentDir, false, true)) {
            result = fAborted.load() ? frUserStop : frNoConnection;
            break;
        }
    }
    // After a successful upload the control connection must still be up (a live one is kept);
    // otherwise the result is frConnectionLost even though the data was sent.
    if (result == frOk && !ReConnectImpl(fCurrentDir, true, false)) result = frConnectionLost;
    return result;
}

// Each callback that is set is wrapped to run on uiObject's thread through CallBlocking; other
// members are copied unchanged. Once the object is destroyed, the confirmation and password
// callbacks return false, and progress and log reports are dropped.
TFtpCallbacks MarshalToUiThread(const TFtpCallbacks& callbacks, QObject* uiObject) {
    TFtpCallbacks out = callbacks;
    QPointer<QObject> target(uiObject);
    if (callbacks.OnConfirmCert)
        out.OnConfirmCert = [target, f = callbacks.OnConfirmCert](const TCerticateInfo& info) {
            // Without its window nobody can answer: refuse.
            return target && CallBlocking(target.data(), [&] { return f(info); });
        };
    if (callbacks.OnNeedPassword)
        out.OnNeedPassword = [target, f = callbacks.OnNeedPassword](TFtpPasswordRequest& request) {
            return target && CallBlocking(target.data(), [&] { return f(request); });
        };
    if (callbacks.OnWork)
        out.OnWork = [target, f = callbacks.OnWork](TFtpWorkMode mode, int64_t count) {
            if (target) CallBlocking(target.data(), [&] { f(mode, count); });
        };
    if (callbacks.OnLog)
        out.OnLog = [target, f = callbacks.OnLog](const QString& text) {
            if (target) CallBlocking(target.data(), [&] { f(text); });
        };
    return out;
}
