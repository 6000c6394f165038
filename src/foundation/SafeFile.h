#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <functional>
#include <optional>
#include <sys/types.h>

// Writing files so that a failure never leaves a truncated file behind:
// the data goes to a temporary file in the same folder, which then replaces
// the old file; the folder is synced after the rename. A symbolic link is
// written through to its target (the link stays a link; a loop of links is
// refused), the old file's permissions are kept, and a file with more than
// one hard link is written in place so that the links stay shared. When the
// folder is not writable but the file is, the file is written in place too.
// An in-place write reserves the new size before it touches the old bytes,
// so a full disk leaves the old content whole.
//
// The temporary file has no name while it is written (or a short hidden one
// where the file system cannot make unnamed files), so names up to the file
// system's limit can be saved.
namespace SafeFile {

struct TOptions {
    // Permissions for a file that does not exist yet (default: umask).
    std::optional<QFileDevice::Permissions> NewFilePermissions;
};

// Returns true on success; on failure `error` receives the system's message.
bool WriteAtomically(const QString& fileName, const QByteArray& data, QString* error = nullptr,
                     const TOptions& options = {});

// The same for data made block by block: `produce` hands each block to the
// sink it is given (false from the sink: stop, the write failed) and returns
// false when it fails itself. No whole copy of the data is kept unless the
// file must be written in place.
using TBlockSink = std::function<bool(QByteArrayView block)>;
bool WriteAtomically(const QString& fileName, const std::function<bool(const TBlockSink&)>& produce,
                     QString* error = nullptr, const TOptions& options = {});

// The file a write to `fileName` really changes (symbolic links resolved).
// Empty when the links form a loop.
QString WriteTarget(const QString& fileName);

// Whether a name is one of the temporary names given right before a rename.
// A crash at that moment can leave such a file: readers of folders skip them.
bool IsTemporaryName(const QString& fileName);

// "Error writing to "<file>"" and the system's reason on the next line.
QString WriteErrorText(const QString& fileName, const QString& reason);

// A file written beside its final name and put in place by Commit(). Used by
// writers that need a step between writing and replacing (a backup link).
class TPendingFile {
public:
    TPendingFile() = default;
    TPendingFile(const TPendingFile&) = delete;
    TPendingFile& operator=(const TPendingFile&) = delete;
    ~TPendingFile(); // drops an uncommitted file

    // Opens an empty temporary file in the folder of `target` with the given mode.
    bool Open(const QString& target, mode_t mode, QString* error);
    bool Write(QByteArrayView data, QString* error);
    // Syncs the data, replaces `target` and syncs the folder.
    bool Commit(QString* error);
    void Cancel();
    int Handle() const { return FFd; }

private:
    bool Finish(QString* error);

    QString FTarget;
    QByteArray FFolder;
    QByteArray FTempName; // set once the file has a name
    int FFd = -1;
};

// Calls that the disk-full tests replace where no small file system can be
// mounted. Production code never changes them.
struct TSystemCalls {
    ssize_t (*Write)(int fd, const void* data, size_t size);
    ssize_t (*PWrite)(int fd, const void* data, size_t size, off_t offset);
    int (*Fallocate)(int fd, off_t offset, off_t length);
    // Benchmarks replace it to time a save without the disk's flush.
    int (*DataSync)(int fd);
};
TSystemCalls& SystemCalls();

} // namespace SafeFile
