#include "ftp/FtpUtils.h"

#include "common/BlockingCall.h"
#include "foundation/Format.h"
#include "foundation/Gettext.h"
#include "ftp/FtpError.h"

#include <QFileInfo>
#include <QIODevice>
#include <QPointer>

namespace {

int CountLevels(const QString& path) {
    return static_cast<int>(path.split(u'/', Qt::SkipEmptyParts).size());
}

// `child` names a folder directly in `parent` (both absolute).
bool IsChildOf(const QString& parent, const QString& child) {
    QString p = parent;
    if (!p.endsWith(u'/')) p += u'/';
    if (!child.startsWith(p) || child.size() <= p.size()) return false;
    const QString name = child.mid(p.size());
    return !name.contains(u'/') && name != QLatin1String("..") && name != QLatin1String(".");
}

bool NotImplementedCode(int code) {
    return code == 500 || code == 502 || code == 504;
}

bool IsHexDigit(QChar c) {
    return c.isDigit() || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

} // namespace

TExtFtp::TExtFtp(const TFtpTlsSettings& tlsFiles) {
    TlsFiles = tlsFiles;
}

void TExtFtp::SetSecureTransfer(int mode) {
    Settings.SecureMode = (fTLS && mode > 0 && mode <= 3) ? mode : 0;
}

bool TExtFtp::Connected() {
    try {
        return IsConnected();
    } catch (...) {
        return false;
    }
}

void TExtFtp::RecordError(const QString& text) {
    FLastErrorText = text;
    if (!fIdError.isEmpty()) return;
    QString line = text.trimmed();
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    fIdError = line;
}

void TExtFtp::LogRefusal(const QString& text) {
    if (Callbacks.OnRefusal)
        Callbacks.OnRefusal(LastReply().Code, text);
    else
        Log(text);
}

QString TExtFtp::ErrorReport() {
    QString report;
    if (!fIdError.isEmpty()) {
        report = Tr("Reported error: ") + fIdError;
    } else {
        const TFtpReply& last = LastReply();
        report = Tr("Last FTP response: ") + QString::number(last.Code) + u' ' + last.FirstText();
        if (!FLastErrorText.isEmpty() && !last.FirstText().contains(FLastErrorText))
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
    return 200 << std::min(retry, 4);
}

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
    if (!fQuotes || !name.contains(u' ')) return name;
    QString inner = name;
    inner.replace(u'"', QLatin1String("\"\""));
    return u'"' + inner + u'"';
}

bool TExtFtp::DoConnect(int attempts, bool verifyCertificate) {
    fAborted.store(false);
    if (!DoConnectImpl(attempts, verifyCertificate)) return false;
    fCurrentDir = fDir;
    return true;
}

bool TExtFtp::DoConnectImpl(int attempts, bool verifyCertificate) {
    fIdError.clear();
    Log(FormatSafe(Tr("Connection to FTP server: %s:%u"), {Settings.Host, Settings.Port}));
    fValidDirectoryListing = false;
    bool ok = false;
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
            FConnectError = k;
            if (k == TFtpErrorKind::LoginFailed || k == TFtpErrorKind::Certificate ||
                k == TFtpErrorKind::Stopped || k == TFtpErrorKind::Tls || k == TFtpErrorKind::Other)
                break;
            if (i + 1 < attempts) {
                if (!Pause(200)) break;
                TFtpSession::Disconnect(false);
            }
        }
    }
    if (ok) {
        try {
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
    if (checkFirst && Connected()) return true;
    TFtpSession::Disconnect(false);
    if (!DoConnectImpl(3, false)) return false;
    if (folder.isEmpty()) folder = fDir;
    if (!ChangeToDir(folder)) return false;
    if (refreshList) return GetFileList(FList);
    return true;
}

bool TExtFtp::ChangeToDir(const QString& name) {
    if (name.isEmpty()) return true;
    fValidDirectoryListing = false;
    TFtpReply r;
    try {
        r = Command(QStringLiteral("CWD"), name);
    } catch (const EFtpError& e) {
        if (!e.Retryable()) {
            RecordError(e.Text());
            return false;
        }
        LogRetry(e.Text());
        const QString from = fCurrentDir;
        if (!Pause(200) || !DoConnectImpl(1, false)) return false;
        try {
            if (!name.startsWith(u'/') && !from.isEmpty()) Command(QStringLiteral("CWD"), from);
            r = Command(QStringLiteral("CWD"), name);
        } catch (const EFtpError& again) {
            RecordError(again.Text());
            return false;
        }
    }
    FChangeDirResponse = QString::number(r.Code) + u' ' + r.FirstText();
    if (r.Code == 250 || r.Code == 200) {
        const QString named = ParseDirFromReply(r.FirstText());
        if (named.startsWith(u'/')) {
            fCurrentDir = named;
        } else if (name.startsWith(u'/')) {
            fCurrentDir = name;
        } else {
            try {
                fCurrentDir = Pwd();
            } catch (const EFtpError& e) {
                RecordError(e.Text());
                return false;
            }
        }
        return true;
    }
    LogRefusal(Tr("Reported error: ") + QStringLiteral(" - ") + FChangeDirResponse);
    return false;
}

bool TExtFtp::ChangeToNewDir(const QString& level) {
    if (ChangeToDir(level)) return true;
    TFtpReply r;
    try {
        r = Command(QStringLiteral("MKD"), level);
    } catch (const EFtpError& e) {
        RecordError(e.Text());
        return false;
    }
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
    if (!named.isEmpty() && !named.contains(QChar(0xFFFD))) {
        if (named.startsWith(u'/')) {
            if (IsChildOf(fCurrentDir, named)) target = named;
        } else if (IsSafeListingName(named)) {
            target = named;
        }
    }
    return ChangeToDir(target);
}

bool TExtFtp::ForceDir(const QString& path, bool mapNames, bool create) {
    DCount = 0;
    if (path.isEmpty()) return true;
    const QString mapped = mapNames ? ModifyName(path) : path;
    const bool absolute = mapped.startsWith(u'/');
    bool ok = true;
    if (ChangeToDir(mapped)) {
        DCount = absolute ? 0 : CountLevels(mapped);
    } else {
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
        if (fromRoot && !levels.isEmpty()) levels[0] = u'/' + levels[0];
        for (const QString& level : std::as_const(levels)) {
            if (!(create ? ChangeToNewDir(level) : ChangeToDir(level))) {
                ok = false;
                break;
            }
            ++DCount;
        }
        if (absolute) DCount = 0;
    }
    const QString current = GetCurrentDir();
    if (!current.isEmpty()) fCurrentDir = current;
    return ok;
}

bool TExtFtp::ForceDirUp() {
    fValidDirectoryListing = false;
    for (int i = 0; i < DCount; ++i) {
        try {
            const TFtpReply r = Command(QStringLiteral("CDUP"));
            if (!r.IsPositive()) {
                RecordError(QString::number(r.Code) + u' ' + r.FirstText());
                return false;
            }
        } catch (const EFtpError& e) {
            RecordError(e.Text());
            return false;
        }
    }
    DCount = 0;
    const QString current = GetCurrentDir();
    if (!current.isEmpty()) fCurrentDir = current;
    return true;
}

QString TExtFtp::GetCurrentDir() {
    QString error;
    for (int i = 0; i < 2; ++i) {
        try {
            return Pwd();
        } catch (const EFtpError& e) {
            if (!e.Retryable()) {
                RecordError(e.Text());
                return QString();
            }
            error = e.Text();
            if (i == 0 && !Pause(200)) return QString();
        }
    }
    LogRetry(error);
    if (!Pause(200) || !ReConnectImpl(fCurrentDir, false, true)) return QString();
    try {
        return Pwd();
    } catch (const EFtpError& e) {
        RecordError(e.Text());
        return QString();
    }
}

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
                FListing =
                    ParseListing(DecodeServerText(data), mlsd, QDateTime::currentDateTimeUtc());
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

bool TExtFtp::DeleteFile(const QString& name, bool invalidateListing) {
    if (invalidateListing) fValidDirectoryListing = false;
    const QString remote = RemoteName(name);
    for (int retry = 0;; ++retry) {
        try {
            const TFtpReply r = Command(QStringLiteral("DELE"), remote);
            if (r.IsPositive()) return true;
            RecordError(QString::number(r.Code) + u' ' + r.Text().trimmed());
            return false;
        } catch (const EFtpError& e) {
            RecordError(e.Text());
            if (!e.Retryable() || retry >= MaxRetries) return false;
            LogRetry(e.Text());
            if (!Pause(RetryPause(retry)) || !ReConnectImpl(fCurrentDir, false, true)) return false;
        }
    }
}

bool TExtFtp::DeleteDir(const QString& name) {
    fValidDirectoryListing = false;
    try {
        const TFtpReply r = Command(QStringLiteral("RMD"), RemoteName(name));
        if (r.IsPositive()) return true;
        RecordError(QString::number(r.Code) + u' ' + r.Text().trimmed());
    } catch (const EFtpError& e) {
        RecordError(e.Text());
    }
    return false;
}

QDateTime TExtFtp::GetTimeStamp(const TFileList& list, const QString& name, bool asUtc) {
    const int index = list.IndexOf(RetrieveName(ModifyName(name)));
    if (index < 0) return QDateTime();
    const TFtpFileInfo& info = list[index];
    if (FeaturesKnown() && FListingIsMlsd && info.FModifiedDateGMT.isValid())
        return asUtc ? info.FModifiedDateGMT : info.FModifiedDate;
    try {
        const TFtpReply r = Command(QStringLiteral("MDTM"), RemoteName(name));
        if (r.Code != 213) return QDateTime();
        const QDateTime t = ParseFtpTime(r.FirstText());
        if (!t.isValid()) return QDateTime();
        if (asUtc) return t;
        if (MdtmIsUtc()) return t.toLocalTime();
        // A server of unknown kind: its digits are taken as they are.
        return QDateTime(t.date(), t.time(), Qt::LocalTime);
    } catch (const EFtpError& e) {
        RecordError(e.Text());
        return QDateTime();
    }
}

int TExtFtp::CheckTimeStamp(const QString& name, int toleranceSeconds, bool asUtc,
                            const QDateTime& localTime) {
    const QDateTime remote = GetTimeStamp(FList, name, asUtc);
    if (!remote.isValid() || remote.date().year() < 1900) return 0;
    const qint64 tolerance = static_cast<qint64>(toleranceSeconds) * 1000;
    if (remote < localTime.addMSecs(-tolerance)) return 1;
    if (remote > localTime.addMSecs(tolerance)) return 3;
    return 2;
}

bool TExtFtp::SetTimeStamp(const QString& name, bool asUtc, const QDateTime& time) {
    if (!time.isValid()) return false;
    QDateTime utc = time.toUTC();
    if (!asUtc) utc = utc.addSecs(static_cast<qint64>(fTimeOffset) * 60);
    const QString stamp = FormatFtpTime(utc);
    const QString remote = RemoteName(name);
    try {
        const bool mfmtOffered = FeaturesKnown() && Features().Has(QStringLiteral("MFMT"));
        if (!FNoMfmt && (mfmtOffered || !FeaturesKnown())) {
            const TFtpReply r = Command(QStringLiteral("MFMT"), stamp + u' ' + remote);
            if (r.IsPositive()) return true;
            if (mfmtOffered) {
                RecordError(QString::number(r.Code) + u' ' + r.Text().trimmed());
                return false;
            }
            FNoMfmt = true;
        }
        if (!FNoMdtmSet) {
            const TFtpReply r = Command(QStringLiteral("MDTM"), stamp + u' ' + remote);
            if (r.IsPositive()) return true;
            FNoMdtmSet = true;
        }
        if (!FNoSiteUtime) {
            const TFtpReply r =
                Command(QStringLiteral("SITE"), QStringLiteral("UTIME ") + stamp + u' ' + remote);
            if (r.IsPositive()) return true;
            if (NotImplementedCode(r.Code)) FNoSiteUtime = true;
            RecordError(QString::number(r.Code) + u' ' + r.Text().trimmed());
        }
    } catch (const EFtpError& e) {
        RecordError(e.Text());
    }
    return false;
}

bool TExtFtp::SetTimeStampFromFile(const QString& localFile, const QString& remoteName,
                                   bool clampFuture) {
    const QFileInfo info(localFile);
    if (!info.exists()) return false;
    QDateTime time = info.lastModified();
    if (!time.isValid()) return false;
    const QDateTime now = QDateTime::currentDateTime();
    if (clampFuture && time > now.addDays(1)) time = now;
    return SetTimeStamp(remoteName, false, time);
}

int TExtFtp::Flush(QIODevice& source, const QString& remoteName, bool append) {
    fAborted.store(false);
    if (remoteName.isEmpty()) return frNoDestName;
    if (!source.isReadable()) return frSourceMissing;
    if (!ReConnectImpl(fCurrentDir, true, true))
        return fAborted.load() ? frUserStop : frNoConnection;
    fValidDirectoryListing = false;
    const QString remote = RemoteName(remoteName);
    const qint64 start = source.pos();
    int result = frOk;
    for (int retry = 0;; ++retry) {
        int64_t sent = 0;
        try {
            if (!source.seek(start)) return frSourceMissing;
            Store(source, remote, append, &sent);
            result = LastReply().Code >= 400 ? frRefused : frOk;
            break;
        } catch (const EFtpError& e) {
            RecordError(e.Text());
            if (e.Kind() == TFtpErrorKind::Stopped) {
                result = frUserStop;
                break;
            }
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
    if (result == frOk && !ReConnectImpl(fCurrentDir, true, false)) result = frConnectionLost;
    return result;
}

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
