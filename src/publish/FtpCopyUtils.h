#pragma once

#include "foundation/Types.h"
#include "ftp/FtpTypes.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>

class TExtFtp;

// Copying and uploading single files for the transfer, and the path rules
// that keep the transfer inside the project and inside its destination.

// Results of a direct copy besides the TFtpResult codes.
enum TCopyResult : int {
    crWriteError = 259, // the destination could not be written
};

// Progress of one file: `total` bytes in all, `done` so far.
using TCopyProgress = std::function<void(int64_t total, int64_t done)>;

// Copies `source` to `dest` in blocks of `bufferSize` bytes, giving the copy
// the source's modification time. The data go to a temporary file beside
// the destination that replaces it only when complete, so a failed or
// stopped copy never leaves a cut file that looks newer than its source.
// Returns 0, frUserStop (when `stop` was seen), frNoDestName,
// frSourceMissing (missing or unreadable source) or crWriteError; `error`
// receives the system's message of a failure.
int CopyLocalFile(const QString& source, const QString& dest, const std::atomic<bool>& stop,
                  const TCopyProgress& progress, QString* error = nullptr,
                  int bufferSize = 256 * 1024);

// What became of the remote file after an upload failed part-way.
enum TPartialFile {
    pfNone,      // no remote file of that name (nothing was left)
    pfDeleted,   // the cut file was deleted
    pfDatedBack, // it could not be deleted; its time was set to the epoch
    pfUnknown,   // the server could not be reached or asked: it may remain
};

struct TUploadResult {
    int Code = frOk; // TFtpResult
    QString Error;   // the client's report of a failure
    TPartialFile Partial = pfNone;
};

// Uploads `source` into the client's current remote folder as `remoteName`
// (the client maps the name). After a failed or stopped upload that the
// server had taken up (it answered STOR with 1xx, or a STOR without answer
// changed the file the folder's listing in ftp.FList showed), the remote
// file is removed (or dated back to 1970 when that fails), because its fresh
// server time would make it look newer than the local file at the next run.
// A copy no STOR reached is left alone.
TUploadResult UploadFtpFile(TExtFtp& ftp, const QString& source, const QString& remoteName,
                            const TCopyProgress& progress);

namespace TransferPaths {

// The case rule applied to a name or a relative path.
QString MapCase(const QString& name, TTextChange mode);

// Windows-style mask test, without regard to case: "*.*" matches every name,
// also one without a dot, and "name.*" matches "name".
bool NameMatchesMask(const QString& name, const QString& mask);

// The extension without the dot ("" when there is none).
QString Extension(const QString& fileName);

// The path with symbolic links resolved as far as it exists, the rest
// appended cleanly; absolute, without a trailing '/'.
QString Canonical(const QString& path);

// Whether `path` lies in `root` or is `root` itself (canonical paths); then
// `relative` receives the path below it ('/' separated, empty for the root).
// False for anything outside, such as "../x" or another tree.
bool RelativeInside(const QString& root, const QString& path, QString& relative);

// Empty when `destination` may receive the project's files; otherwise the
// message that refuses it: empty or relative, the project folder itself, a
// folder inside it, or a folder that contains it.
QString CheckDirectDestination(const QString& destination, const QString& projectFolder);

// Entries of a local folder, sorted by name. Files are regular files and
// symbolic links to regular files (which are read as the file they point
// to); folders are real folders only, never links to folders.
struct TFolderEntries {
    QStringList Files;
    QStringList Folders;
    QStringList Links;   // links of any kind (deleted as links, never followed)
    QStringList Special; // other entries that are no links: pipes, sockets, devices
    bool Ok = false;     // the folder could be read
};
TFolderEntries ReadFolder(const QString& folder);

// The modification time of a file, following a link (invalid when none).
QDateTime ModifiedUtc(const QString& fileName);

} // namespace TransferPaths
