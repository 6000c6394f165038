#include "foundation/SafeFile.h"

#include "foundation/Format.h"
#include "foundation/Gettext.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFile {

namespace {

ssize_t DefaultWrite(int fd, const void* data, size_t size) {
    return ::write(fd, data, size);
}
ssize_t DefaultPWrite(int fd, const void* data, size_t size, off_t offset) {
    return ::pwrite(fd, data, size, offset);
}
int DefaultFallocate(int fd, off_t offset, off_t length) {
    return ::posix_fallocate(fd, offset, length);
}

int DefaultDataSync(int fd) {
    return ::fdatasync(fd);
}

QString ErrnoText(int code) {
    char buffer[256];
    // GNU strerror_r: returns the text, not necessarily in the buffer.
    return QString::fromLocal8Bit(::strerror_r(code, buffer, sizeof buffer));
}

bool Fail(QString* error, int code) {
    if (error) *error = ErrnoText(code);
    errno = code;
    return false;
}

// Writes everything, retrying after a short write: the retry is what turns a
// full disk into ENOSPC instead of a count that says nothing.
bool WriteAll(int fd, QByteArrayView data, off_t offset, bool positioned, QString* error) {
    const char* p = data.constData();
    size_t left = static_cast<size_t>(data.size());
    while (left > 0) {
        const ssize_t n = positioned ? SystemCalls().PWrite(fd, p, left, offset)
                                     : SystemCalls().Write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(error, errno);
        }
        if (n == 0) return Fail(error, ENOSPC);
        p += n;
        left -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

QByteArray FolderOf(const QString& path) {
    return QFile::encodeName(QFileInfo(path).absolutePath());
}

void SyncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd); // some file systems refuse; the rename itself has happened
    ::close(fd);
}

QByteArray TempName(const QByteArray& folder) {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = folder + "/.quill-";
    for (int i = 0; i < 8; ++i)
        name += alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet - 1))];
    return name + ".tmp";
}

// Writes over the old bytes of a file whose name must stay the same inode.
// The new size is reserved first, so running out of space fails before any
// old byte is touched.
bool WriteInPlace(const QString& path, const QByteArray& data, QString* error) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return Fail(error, errno);
    auto failClose = [&](int code) {
        ::close(fd);
        return Fail(error, code);
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return failClose(errno);
    if (S_ISREG(st.st_mode) && !data.isEmpty()) {
        const int rc = SystemCalls().Fallocate(fd, 0, data.size());
        if (rc != 0 && rc != EOPNOTSUPP && rc != ENOSYS) {
            struct stat now {};
            if (::fstat(fd, &now) == 0 && now.st_size != st.st_size)
                (void)::ftruncate(fd, st.st_size);
            return failClose(rc);
        }
    }
    if (!WriteAll(fd, data, 0, S_ISREG(st.st_mode), error)) {
        const int code = errno;
        ::close(fd);
        errno = code;
        return false;
    }
    if (S_ISREG(st.st_mode)) {
        if (st.st_size > data.size() && ::ftruncate(fd, data.size()) != 0) return failClose(errno);
        if (SystemCalls().DataSync(fd) != 0) return failClose(errno);
    }
    if (::close(fd) != 0) return Fail(error, errno);
    return true;
}

mode_t ModeOf(QFileDevice::Permissions p) {
    mode_t mode = 0;
    if (p & QFileDevice::ReadOwner) mode |= S_IRUSR;
    if (p & QFileDevice::WriteOwner) mode |= S_IWUSR;
    if (p & QFileDevice::ExeOwner) mode |= S_IXUSR;
    if (p & QFileDevice::ReadGroup) mode |= S_IRGRP;
    if (p & QFileDevice::WriteGroup) mode |= S_IWGRP;
    if (p & QFileDevice::ExeGroup) mode |= S_IXGRP;
    if (p & QFileDevice::ReadOther) mode |= S_IROTH;
    if (p & QFileDevice::WriteOther) mode |= S_IWOTH;
    if (p & QFileDevice::ExeOther) mode |= S_IXOTH;
    return mode;
}

} // namespace

TSystemCalls& SystemCalls() {
    static TSystemCalls calls{DefaultWrite, DefaultPWrite, DefaultFallocate, DefaultDataSync};
    return calls;
}

QString WriteTarget(const QString& fileName) {
    QString path = QFileInfo(fileName).absoluteFilePath();
    // The kernel gives up after 40 links; so do we, and call it a loop.
    for (int hops = 0; hops <= 40; ++hops) {
        const QByteArray encoded = QFile::encodeName(path);
        struct stat st {};
        if (::lstat(encoded.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(encoded.constData(), buffer, sizeof buffer);
        if (n <= 0 || n >= ssize_t(sizeof buffer)) return path;
        const QString target = QFile::decodeName(QByteArray(buffer, n));
        // A dangling link is written to where it points.
        path = target.startsWith(u'/') ? target : QFileInfo(path).absolutePath() + u'/' + target;
    }
    return QString();
}

bool IsTemporaryName(const QString& fileName) {
    const QString name = QFileInfo(fileName).fileName();
    if (name.size() != 19 || !name.startsWith(QLatin1String(".quill-")) ||
        !name.endsWith(QLatin1String(".tmp")))
        return false;
    for (QChar c : QStringView(name).sliced(7, 8))
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))) return false;
    return true;
}

QString WriteErrorText(const QString& fileName, const QString& reason) {
    QString text = FormatSafe(Tr("Error writing to \"%s\""), {fileName});
    if (!reason.isEmpty()) text += QStringLiteral("\r\n") + reason;
    return text;
}

TPendingFile::~TPendingFile() {
    Cancel();
}

bool TPendingFile::Open(const QString& target, mode_t mode, QString* error) {
    Cancel();
    FTarget = target;
    FFolder = FolderOf(target);
    FFd = ::open(FFolder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (FFd >= 0) return true;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return Fail(error, errno);
    // No unnamed files here: a short hidden name, so that long names still fit.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = TempName(FFolder);
        FFd = ::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, mode);
        if (FFd >= 0) {
            FTempName = name;
            return true;
        }
        if (errno != EEXIST) return Fail(error, errno);
    }
    return Fail(error, EEXIST);
}

bool TPendingFile::Write(QByteArrayView data, QString* error) {
    if (FFd < 0) return Fail(error, EBADF);
    return WriteAll(FFd, data, 0, false, error);
}

bool TPendingFile::Commit(QString* error) {
    if (FFd < 0) return Fail(error, EBADF);
    if (SystemCalls().DataSync(FFd) != 0) return Fail(error, errno);
    const QByteArray target = QFile::encodeName(FTarget);
    if (FTempName.isEmpty()) {
        // A new file takes its name in one step; nothing else is ever named.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(FFd);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) ==
            0)
            return Finish(error);
        // An existing file is replaced through a name of our own, given only
        // now, right before the rename: a crash in between leaves that name.
        for (int attempt = 0; attempt < 100 && FTempName.isEmpty(); ++attempt) {
            const QByteArray name = TempName(FFolder);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(),
                         AT_SYMLINK_FOLLOW) == 0 ||
                ::linkat(FFd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0)
                FTempName = name;
            else if (errno != EEXIST)
                return Fail(error, errno);
        }
        if (FTempName.isEmpty()) return Fail(error, EEXIST);
    }
    if (::rename(FTempName.constData(), target.constData()) != 0) return Fail(error, errno);
    FTempName.clear();
    return Finish(error);
}

bool TPendingFile::Finish(QString* error) {
    const int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0) return Fail(error, errno);
    SyncFolder(FFolder);
    return true;
}

void TPendingFile::Cancel() {
    const int code = errno;
    if (!FTempName.isEmpty()) ::unlink(FTempName.constData());
    FTempName.clear();
    if (FFd >= 0) ::close(FFd);
    FFd = -1;
    errno = code;
}

bool WriteAtomically(const QString& fileName, const std::function<bool(const TBlockSink&)>& produce,
                     QString* error, const TOptions& options) {
    const QString target = WriteTarget(fileName);
    if (target.isEmpty()) return Fail(error, ELOOP);
    struct stat st {};
    const bool exists = ::stat(QFile::encodeName(target).constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return Fail(error, EISDIR);
    // In place the whole new size is reserved before the first byte is
    // written: the data is gathered first.
    auto inPlace = [&]() {
        QByteArray data;
        if (!produce([&data](QByteArrayView block) {
                data.append(block);
                return true;
            }))
            return Fail(error, EIO);
        return WriteInPlace(target, data, error);
    };
    if (exists && (!S_ISREG(st.st_mode) || st.st_nlink > 1)) return inPlace();

    mode_t mode = 0666; // reduced by the umask
    bool exactMode = false;
    if (exists) {
        mode = st.st_mode & 07777;
        exactMode = true;
    } else if (options.NewFilePermissions) {
        mode = ModeOf(*options.NewFilePermissions);
        exactMode = true;
    }
    TPendingFile pending;
    // Private until the data is in; the final mode is set before the rename.
    if (!pending.Open(target, exactMode ? (mode & 0600) : mode, error)) {
        const int code = errno;
        // A folder we may not create files in, holding a file we may write.
        if (exists && (code == EACCES || code == EPERM || code == EROFS) &&
            ::access(QFile::encodeName(target).constData(), W_OK) == 0)
            return inPlace();
        return false;
    }
    if (exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()))
        (void)::fchown(pending.Handle(), st.st_uid, st.st_gid); // keeps what it may
    bool written = true;
    const bool produced = produce([&](QByteArrayView block) {
        written = pending.Write(block, error);
        return written;
    });
    if (!written) return false;
    if (!produced) return Fail(error, EIO);
    if (exactMode && ::fchmod(pending.Handle(), mode) != 0) return Fail(error, errno);
    return pending.Commit(error);
}

bool WriteAtomically(const QString& fileName, const QByteArray& data, QString* error,
                     const TOptions& options) {
    return WriteAtomically(
        fileName, [&data](const TBlockSink& sink) { return sink(data); }, error, options);
}

} // namespace SafeFile
