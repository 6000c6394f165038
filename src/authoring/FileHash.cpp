/*
 * Computes a file's digest by passing fixed-size blocks to QCryptographicHash. It checks the stop
 * flag before each read, updates the percentage after each block, and returns a Done, Failed or
 * Stopped result.
 */
#include "authoring/FileHash.h"

#include <QFile>

THashResult HashFile(const QString& file, QCryptographicHash::Algorithm algorithm,
                     const std::atomic_bool* stop, std::atomic_int* percent, qint64 blockSize) {
    THashResult result;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        result.Error = f.errorString();
        return result;
    }
    QCryptographicHash hash(algorithm);
    QByteArray block(blockSize, Qt::Uninitialized);
    const qint64 total = f.size();
    qint64 done = 0;
    for (;;) {
        // The flag is read only between blocks, so a stop waits for the current block to finish. A
        // Stopped result has no digest.
        if (stop && *stop) {
            result.Status = THashResult::Stopped;
            return result;
        }
        const qint64 n = f.read(block.data(), blockSize);
        if (n < 0) {
            result.Error = f.errorString();
            return result;
        }
        if (n == 0) break;
        hash.addData(QByteArrayView(block.constData(), n));
        done += n;
        // The percentage comes from the bytes read, for example 48 MiB of 64 MiB gives 75. An
        // empty file leaves percent untouched, which avoids a division by zero.
        if (percent && total > 0) *percent = int(done * 100 / total);
    }
    result.Status = THashResult::Done;
    result.Digest = QString::fromLatin1(hash.result().toHex());
    return result;
}
