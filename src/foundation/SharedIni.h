#pragma once

#include <QString>
#include <optional>

class TUnicodeIniFile;

// A settings file that more than one running program may write (two windows
// started on the same configuration). The program reads the file once at
// start and writes it at the end; written whole, the later writer would undo
// every change the earlier one made meanwhile. For a tracked file each write
// therefore takes the file as it is on disk now and puts into it only the
// keys this process changed since it first read the file; the rest stays as
// the other program left it. A key both changed gets this process's value;
// a key the file did not have at start and the other program wrote since
// keeps the other program's value (this one's may be a default it never
// changed).
namespace SharedIni {

// Takes the file's present content as this process's starting point.
void Track(const QString& fileName);
void Untrack(const QString& fileName);

// For TUnicodeIniFile::UpdateFile(): nothing when `ini` is not a tracked
// file; otherwise writes the merge (under a lock file beside it) and tells
// whether that succeeded, with the error text in `error` when not.
std::optional<bool> WriteMerged(const TUnicodeIniFile& ini, QString* error);

} // namespace SharedIni
