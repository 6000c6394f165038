#include "foundation/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFile {

QString WriteTarget(const QString& fileName) {
    QFileInfo info(fileName);
    if (!info.isSymLink()) return info.absoluteFilePath();
    // Follow the whole chain; a dangling link is written to where it points.
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    QString target = info.symLinkTarget();
    return target.isEmpty() ? info.absoluteFilePath() : target;
}

namespace {

bool WriteInPlace(const QString& path, const QByteArray& data, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error) *error = file.errorString();
        return false;
    }
    if (file.write(data) != data.size() || !file.flush()) {
        if (error) *error = file.errorString();
        return false;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

bool WriteAtomically(const QString& fileName, const QByteArray& data, QString* error,
                     const TOptions& options) {
    const QString target = WriteTarget(fileName);
    struct stat st {};
    const bool exists = ::stat(QFile::encodeName(target).constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(EISDIR));
        return false;
    }
    if (exists && st.st_nlink > 1) return WriteInPlace(target, data, error);

    // A new file that must not be readable by others is created empty with its
    // final mode first, so the data never sits in a file with wider permissions.
    bool createdEmpty = false;
    if (!exists && options.NewFilePermissions) {
        mode_t mode = 0;
        const auto p = *options.NewFilePermissions;
        if (p & QFileDevice::ReadOwner) mode |= S_IRUSR;
        if (p & QFileDevice::WriteOwner) mode |= S_IWUSR;
        if (p & QFileDevice::ReadGroup) mode |= S_IRGRP;
        if (p & QFileDevice::WriteGroup) mode |= S_IWGRP;
        if (p & QFileDevice::ReadOther) mode |= S_IROTH;
        if (p & QFileDevice::WriteOther) mode |= S_IWOTH;
        const int fd =
            ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL, mode);
        if (fd >= 0) {
            ::fchmod(fd, mode);
            ::close(fd);
            createdEmpty = true;
        }
    }
    const bool hadFile = exists || createdEmpty;
    const QFileDevice::Permissions oldPermissions =
        hadFile ? QFile::permissions(target) : QFileDevice::Permissions();
    auto fail = [&](const QString& message) {
        if (error) *error = message;
        if (createdEmpty) QFile::remove(target);
        return false;
    };

    QSaveFile file(target);
    // A folder we may not create files in, holding a file we may write: write directly.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
    if (file.write(data) != data.size()) {
        const QString message = file.errorString();
        file.cancelWriting();
        return fail(message);
    }
    if (!file.commit()) return fail(file.errorString());
    if (hadFile && QFile::permissions(target) != oldPermissions)
        QFile::setPermissions(target, oldPermissions);
    return true;
}

} // namespace SafeFile
