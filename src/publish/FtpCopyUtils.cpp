#include "publish/FtpCopyUtils.h"

#include "foundation/Format.h"
#include "foundation/Gettext.h"
#include "foundation/SafeFile.h"
#include "ftp/FtpUtils.h"
#include "tools/TextFilter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemErrorText(int code) {
    return FormatSafe(Tr("System error: %s"), {QString::fromLocal8Bit(std::strerror(code))});
}

// A name for the unfinished copy beside the destination; its extension
// passes no project's file types and it is removed when the copy fails.
QString TemporaryName(const QString& dest) {
    return dest + QStringLiteral(".~part");
}

} // namespace

int CopyLocalFile(const QString& source, const QString& dest, const std::atomic<bool>& stop,
                  const TCopyProgress& progress, QString* error, int bufferSize) {
    auto fail = [&](int code, const QString& text) {
        if (error) *error = text;
        return code;
    };
    if (dest.isEmpty()) return frNoDestName;
    QFile in(source);
    if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly))
        return fail(frSourceMissing, in.errorString());
    const QDateTime modified = QFileInfo(source).lastModified();
    const int64_t total = in.size();
    if (progress) progress(total, 0);

    // Whatever has the temporary name is a leftover or planted there: a link
    // would carry the copy to its target, outside the destination. The name
    // is removed (a link as a link) and made anew, never followed.
    const QString temp = TemporaryName(dest);
    const QByteArray tempName = QFile::encodeName(temp);
    if (::unlink(tempName.constData()) != 0 && errno != ENOENT)
        return fail(crWriteError, SystemErrorText(errno));
    const int fd =
        ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return fail(crWriteError, SystemErrorText(errno));
    QFile out;
    if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        QFile::remove(temp);
        return fail(crWriteError, out.errorString());
    }
    auto abandon = [&](int code, const QString& text) {
        out.close();
        QFile::remove(temp);
        return fail(code, text);
    };
    QByteArray buffer(std::max(4096, bufferSize), Qt::Uninitialized);
    int64_t done = 0;
    for (;;) {
        if (stop.load()) return abandon(frUserStop, QString());
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) return abandon(frSourceMissing, in.errorString());
        if (n == 0) break;
        if (out.write(buffer.constData(), n) != n) return abandon(crWriteError, out.errorString());
        done += n;
        if (progress) progress(total, done);
    }
    if (!out.flush()) return abandon(crWriteError, out.errorString());
    if (modified.isValid() && !out.setFileTime(modified, QFileDevice::FileModificationTime))
        return abandon(crWriteError, out.errorString());
    out.close();
    in.close();
    const QByteArray from = QFile::encodeName(temp);
    const QByteArray to = QFile::encodeName(dest);
    if (::rename(from.constData(), to.constData()) != 0) {
        const int code = errno;
        QFile::remove(temp);
        return fail(crWriteError, SystemErrorText(code));
    }
    return frOk;
}

TUploadResult UploadFtpFile(TExtFtp& ftp, const QString& source, const QString& remoteName,
                            const TCopyProgress& progress) {
    TUploadResult result;
    if (remoteName.isEmpty()) {
        result.Code = frNoDestName;
        return result;
    }
    QFile in(source);
    if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly)) {
        result.Code = frSourceMissing;
        result.Error = in.errorString();
        return result;
    }
    // The server's copy as the listing of this folder showed it before.
    const QString listedName = ftp.RetrieveName(ftp.ModifyName(remoteName));
    const int listed = ftp.FList.IndexOf(listedName);
    const std::optional<TFtpFileInfo> before =
        listed >= 0 ? std::optional<TFtpFileInfo>(ftp.FList[listed]) : std::nullopt;

    const int64_t total = in.size();
    if (progress) progress(total, 0);
    const auto previousWork = ftp.Callbacks.OnWork;
    ftp.Callbacks.OnWork = [&](TFtpWorkMode mode, int64_t count) {
        if (mode == wmWrite && progress) progress(total, count);
    };
    result.Code = ftp.Flush(in, remoteName, false);
    ftp.Callbacks.OnWork = previousWork;
    in.close();
    if (result.Code == frOk) return result;
    result.Error = ftp.ErrorReport();
    // Until a STOR went out the server's copy is untouched, whatever ended
    // the upload (a stop, a time-out, a dropped connection).
    const TExtFtp::TStoreState reached = ftp.fUploadState;
    if (reached == TExtFtp::ssNotSent) return result;

    // Whatever the server kept of the file must not pass for current. The
    // stop request is over once the upload has ended: clean up regardless.
    ftp.fAborted.store(false);
    if (!ftp.ReConnect(ftp.fCurrentDir, true, false)) {
        result.Partial = pfUnknown;
        ftp.ErrorReport();
        return result;
    }
    // Never a listing read before the upload ended.
    ftp.fValidDirectoryListing = false;
    TFileList files;
    if (!ftp.GetFileList(files)) {
        result.Partial = pfUnknown;
        ftp.ErrorReport();
        return result;
    }
    const int now = files.IndexOf(listedName);
    if (now < 0) {
        result.Partial = pfNone;
        return result;
    }
    // A STOR without an answer may or may not have been taken up: only a
    // copy that changed since the listing was touched by it.
    if (reached == TExtFtp::ssSent && before && files[now].FSize == before->FSize &&
        files[now].FModifiedDateGMT == before->FModifiedDateGMT) {
        result.Partial = pfNone;
        return result;
    }
    if (ftp.DeleteFile(remoteName)) {
        result.Partial = pfDeleted;
    } else if (ftp.SetTimeStamp(remoteName, true, QDateTime::fromSecsSinceEpoch(0, Qt::UTC))) {
        result.Partial = pfDatedBack;
    } else {
        result.Partial = pfUnknown;
    }
    ftp.ErrorReport();
    return result;
}

namespace TransferPaths {

QString MapCase(const QString& name, TTextChange mode) {
    if (mode == tcLower) return name.toLower();
    if (mode == tcUpper) return name.toUpper();
    return name;
}

bool NameMatchesMask(const QString& name, const QString& mask) {
    if (mask.isEmpty() || mask == QLatin1String("*") || mask == QLatin1String("*.*")) return true;
    if (TTextFilter::MatchesMask(name, mask)) return true;
    // A name without extension matches as "name." does ("x.*" finds "x").
    return !name.contains(u'.') && TTextFilter::MatchesMask(QString(name + u'.'), mask);
}

QString Extension(const QString& fileName) {
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > slash ? fileName.mid(dot + 1) : QString();
}

QString Canonical(const QString& path) {
    QString clean = QDir::cleanPath(QDir(path).absolutePath());
    QString existing = clean;
    QString rest;
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(u'/');
        if (slash < 0) break;
        rest = existing.mid(slash) + rest;
        existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
    }
    QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty()) canonical = existing;
    QString result = QDir::cleanPath(canonical + rest);
    if (result.size() > 1 && result.endsWith(u'/')) result.chop(1);
    return result;
}

bool RelativeInside(const QString& root, const QString& path, QString& relative) {
    const QString r = Canonical(root);
    const QString p = Canonical(path);
    if (p == r) {
        relative.clear();
        return true;
    }
    const QString prefix = r == QLatin1String("/") ? r : r + u'/';
    if (!p.startsWith(prefix)) return false;
    relative = p.mid(prefix.size());
    return !relative.isEmpty();
}

QString CheckDirectDestination(const QString& destination, const QString& projectFolder) {
    const QString shown = destination.isEmpty() ? QStringLiteral("\"\"") : destination;
    const QString refusal = FormatSafe(
        Tr("The destination directory:\r\n%s\r\nmust be an absolute path outside the project "
           "directory, and must not contain it!"),
        {shown});
    if (destination.trimmed().isEmpty() || !QDir::isAbsolutePath(destination)) return refusal;
    const QString dest = Canonical(destination);
    const QString project = Canonical(projectFolder);
    QString relative;
    if (RelativeInside(project, dest, relative)) return refusal; // the same or inside
    if (RelativeInside(dest, project, relative)) return refusal; // around the project
    return QString();
}

TFolderEntries ReadFolder(const QString& folder) {
    TFolderEntries entries;
    QDir dir(folder);
    if (!dir.exists()) return entries;
    const QStringList names = dir.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    QString base = folder;
    if (!base.endsWith(u'/')) base += u'/';
    for (const QString& name : names) {
        // What a crash in the middle of a save may leave is not the user's file.
        if (SafeFile::IsTemporaryName(name)) continue;
        const QByteArray path = QFile::encodeName(base + name);
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0) continue;
        if (S_ISLNK(st.st_mode)) {
            entries.Links << name;
            struct stat target {};
            if (::stat(path.constData(), &target) == 0 && S_ISREG(target.st_mode))
                entries.Files << name;
        } else if (S_ISDIR(st.st_mode)) {
            entries.Folders << name;
        } else if (S_ISREG(st.st_mode)) {
            entries.Files << name;
        } else {
            entries.Special << name;
        }
    }
    entries.Files.sort();
    entries.Folders.sort();
    entries.Links.sort();
    entries.Special.sort();
    entries.Ok = true;
    return entries;
}

QDateTime ModifiedUtc(const QString& fileName) {
    const QFileInfo info(fileName);
    return info.exists() ? info.lastModified().toUTC() : QDateTime();
}

} // namespace TransferPaths
