#include "shell/FileBrowserLogic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace FileBrowserLogic {

namespace {

QString Clean(const QString& folder) {
    QString f = QDir::cleanPath(folder);
    if (f.size() > 1 && f.endsWith(u'/')) f.chop(1);
    return f;
}

} // namespace

bool IsListedEntry(const QString& name, bool isFolder, const TEditPropertiesTable& types) {
    if (isFolder) return true;
    if (name.startsWith(u'~')) return false;
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0) return false;
    const QString ext = name.mid(dot + 1).toLower();
    if (ext.isEmpty()) return false;
    for (const TSynEditProperties& p : types)
        for (const QString& e : p.Types.split(u',', Qt::SkipEmptyParts))
            if (e.trimmed().toLower() == ext) return true;
    return false;
}

QString ParentFolder(const QString& folder) {
    const QString f = Clean(folder);
    if (f.isEmpty() || f == QLatin1String("/")) return QString();
    const qsizetype slash = f.lastIndexOf(u'/');
    if (slash < 0) return QString();
    return slash == 0 ? QStringLiteral("/") : f.left(slash);
}

bool SameFolder(const QString& a, const QString& b) {
    return Clean(a) == Clean(b);
}

bool IsInside(const QString& folder, const QString& root) {
    const QString f = Clean(folder);
    const QString r = Clean(root);
    if (r.isEmpty()) return false;
    if (f == r) return true;
    return f.startsWith(r == QLatin1String("/") ? r : r + u'/');
}

bool MoveToTrash(const QString& path) {
    // A trash that cannot be a folder: Qt would not notice (below).
    const QFileInfo homeTrash(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash");
    if (homeTrash.exists() && !homeTrash.isDir()) return false;
    QString inTrash;
    if (!QFile::moveToTrash(path, &inTrash)) return false;
    if (QFileInfo(inTrash).isAbsolute()) return true;
    // Qt 6.4 reports success also when it found no trash folder, having put
    // the entry into "files" below the working folder (its note into "info"):
    // it goes back to where it was.
    const QDir here = QDir::current();
    const QString name = QFileInfo(inTrash).fileName();
    QDir().rename(here.absoluteFilePath(inTrash), path);
    QFile::remove(
        here.absoluteFilePath(QStringLiteral("info/") + name + QStringLiteral(".trashinfo")));
    here.rmdir(QStringLiteral("files"));
    here.rmdir(QStringLiteral("info"));
    return false;
}

} // namespace FileBrowserLogic
