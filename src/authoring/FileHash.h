#pragma once

#include <QCryptographicHash>
#include <QString>
#include <atomic>

// The digest of a file, read block by block.
struct THashResult {
    enum TStatus { Done, Failed, Stopped };
    TStatus Status = Failed;
    QString Digest; // lower-case hexadecimal digits when Done
    QString Error;  // why the file could not be read when Failed
};

inline constexpr qint64 HashBlockSize = 33554432; // 32 MiB

// Reads `file` and computes its digest. `stop` (when given) ends the reading
// between two blocks; `percent` (when given) follows it.
THashResult HashFile(const QString& file, QCryptographicHash::Algorithm algorithm,
                     const std::atomic_bool* stop = nullptr, std::atomic_int* percent = nullptr,
                     qint64 blockSize = HashBlockSize);
