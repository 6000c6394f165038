/*
 * Provides the small disk in one of two ways. If a private mount namespace and a tmpfs mount
 * succeed, the space is real and Fill writes a filler file. Otherwise the SafeFile write, pwrite
 * and fallocate calls are swapped for wrappers that share one byte budget, and Fill and Free only
 * set or clear that budget. The destructor either detaches the mount or lifts the limit.
 */
#include "support/SmallDisk.h"

#include "foundation/SafeFile.h"
#include "support/TestEnv.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace QuillTest {

namespace {

qint64 Budget = -1; // bytes the fault-injecting calls still accept; -1: no limit

ssize_t LimitedWrite(int fd, const void* data, size_t size) {
    if (Budget < 0) return ::write(fd, data, size);
    if (Budget == 0) {
        errno = ENOSPC;
        return -1;
    }
    // A write larger than the budget is cut short: with 100 bytes left, a 4096-byte write writes
    // 100, and the next write fails with ENOSPC.
    const size_t n = std::min<size_t>(size, static_cast<size_t>(Budget));
    const ssize_t written = ::write(fd, data, n);
    if (written > 0) Budget -= written;
    return written;
}

ssize_t LimitedPWrite(int fd, const void* data, size_t size, off_t offset) {
    if (Budget < 0) return ::pwrite(fd, data, size, offset);
    if (Budget == 0) {
        errno = ENOSPC;
        return -1;
    }
    const size_t n = std::min<size_t>(size, static_cast<size_t>(Budget));
    const ssize_t written = ::pwrite(fd, data, n, offset);
    if (written > 0) Budget -= written;
    return written;
}

int LimitedFallocate(int fd, off_t offset, off_t length) {
    // posix_fallocate reports errors by its return value, not by errno, so ENOSPC is returned
    // directly; a request that fits is passed through without lowering the budget.
    if (Budget >= 0 && length > Budget) return ENOSPC;
    return ::posix_fallocate(fd, offset, length);
}

bool MountTmpfs(const QString& path, qint64 size) {
    // The namespace is entered once per process; making / recursively private keeps the later
    // tmpfs mounts from propagating outside the test process.
    static bool ownNamespace = false;
    if (!ownNamespace) {
        if (::unshare(CLONE_NEWNS) != 0) return false;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
        ownNamespace = true;
    }
    const QByteArray options = "size=" + QByteArray::number(size) + ",mode=0777";
    return ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                   options.constData()) == 0;
}

} // namespace

TSmallDisk::TSmallDisk(const QString& name, qint64 size) : FPath(MakeDir(name)) {
    FMounted = MountTmpfs(FPath, size);
    if (!FMounted) {
        // Only the budget is reset later, so the wrappers stay installed; with a budget of -1 they
        // pass every call straight through.
        auto& calls = SafeFile::SystemCalls();
        calls.Write = LimitedWrite;
        calls.PWrite = LimitedPWrite;
        calls.Fallocate = LimitedFallocate;
    }
}

TSmallDisk::~TSmallDisk() {
    if (FMounted) {
        ::umount2(QFile::encodeName(FPath).constData(), MNT_DETACH);
    } else {
        Budget = -1;
    }
}

void TSmallDisk::Free() {
    if (FMounted)
        QFile::remove(FPath + "/.filler");
    else
        Budget = -1;
}

void TSmallDisk::Fill(qint64 left) {
    if (!FMounted) {
        Budget = left;
        return;
    }
    struct statvfs fs {};
    ::statvfs(QFile::encodeName(FPath).constData(), &fs);
    const qint64 available = qint64(fs.f_bavail) * qint64(fs.f_frsize);
    const int fd = ::open(QFile::encodeName(FPath + "/.filler").constData(),
                          O_CREAT | O_WRONLY | O_APPEND, 0600);
    QByteArray zeros(4096, '\0');
    // Writes until about `left` bytes of the space statvfs reported remain; a failed or
    // zero-length write ends the loop early, leaving more space than asked for.
    for (qint64 todo = available - left; todo > 0;) {
        const ssize_t n = ::write(fd, zeros.constData(), std::min<qint64>(todo, zeros.size()));
        if (n <= 0) break;
        todo -= n;
    }
    ::close(fd);
}

} // namespace QuillTest
