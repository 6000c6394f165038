#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <optional>

// Writing files so that a failure never leaves a truncated file behind:
// the data goes to a temporary file in the same folder, which then replaces
// the old file. A symbolic link is written through to its target (the link
// stays a link), the old file's permissions are kept, and a file with more
// than one hard link is written in place so that the links stay shared. When
// the folder is not writable but the file is, the file is written directly.
namespace SafeFile {

struct TOptions {
    // Permissions for a file that does not exist yet (default: umask).
    std::optional<QFileDevice::Permissions> NewFilePermissions;
};

// Returns true on success; on failure `error` receives the system's message.
bool WriteAtomically(const QString& fileName, const QByteArray& data, QString* error = nullptr,
                     const TOptions& options = {});

// The file a write to `fileName` really changes (symbolic links resolved).
QString WriteTarget(const QString& fileName);

} // namespace SafeFile
