/*
 * Helpers around folder choice and folder removal. SelectFolder turns its arguments into a folder
 * request for Prompt().ChooseFiles. The settings struct loads and saves its history through a
 * case-sensitive THistoryList capped at FolderHistoryMax. AddFolderToHistory and
 * ResolveStartFolder both normalise paths through FolderHistoryEntry. The size texts scale bytes
 * by 1000. DeleteFolderTree checks the starting path and then lets the recursive DeleteTree remove
 * contents bottom-up with lstat, unlink and rmdir, so links are never followed.
 */
#include "common/FolderChooser.h"

#include "common/HistoryList.h"
#include "common/UserPrompt.h"
#include "foundation/AppPaths.h"
#include "foundation/Gettext.h"
#include "foundation/IniFileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <sys/stat.h>
#include <unistd.h>

bool SelectFolder(const QString& title, bool showHidden, bool zipAsFolders, QString& folder,
                  const QString& defaultFolder, bool showFilesOption) {
    // zipAsFolders never reaches the request.
    Q_UNUSED(zipAsFolders);
    TFileRequest request;
    request.Mode = TFileRequest::ChooseFolder;
    request.Title = title;
    request.Folder = folder;
    request.DefaultFolder = defaultFolder;
    request.ShowHidden = showHidden;
    request.ShowFilesOption = showFilesOption;
    const QStringList chosen = Prompt().ChooseFiles(request);
    // An empty list means nothing was chosen. Only the first chosen path is used.
    if (chosen.isEmpty()) return false;
    folder = IncludeTrailingDelimiter(chosen.first());
    return true;
}

// Loading through a THistoryList gives the loaded history the same case rule and 15-entry cap as
// saving. Every other key falls back to the field's current value when it is missing.
void TFolderChooserSettings::Load(const TUnicodeIniFile& ini, const QString& section) {
    THistoryList list;
    list.SetCaseSensitive(true);
    list.SetMaxLen(FolderHistoryMax);
    list.LoadFromIni(ini, section);
    History = list.Strings();
    Top = ini.ReadInteger(section, QStringLiteral("Top"), Top);
    Left = ini.ReadInteger(section, QStringLiteral("Left"), Left);
    Height = ini.ReadInteger(section, QStringLiteral("Height"), Height);
    DirWidth = ini.ReadInteger(section, QStringLiteral("DirWidth"), DirWidth);
    FileWidth = ini.ReadInteger(section, QStringLiteral("FileWidth"), FileWidth);
    FileView = ini.ReadBool(section, QStringLiteral("Fileview"), FileView);
}

void TFolderChooserSettings::Save(TUnicodeIniFile& ini, const QString& section) const {
    THistoryList list;
    list.SetCaseSensitive(true);
    list.SetMaxLen(FolderHistoryMax);
    list.AssignList(History);
    list.SaveToIni(ini, section, true);
    ini.WriteInteger(section, QStringLiteral("Top"), Top);
    ini.WriteInteger(section, QStringLiteral("Left"), Left);
    ini.WriteInteger(section, QStringLiteral("Height"), Height);
    ini.WriteInteger(section, QStringLiteral("DirWidth"), DirWidth);
    ini.WriteInteger(section, QStringLiteral("FileWidth"), FileWidth);
    ini.WriteBool(section, QStringLiteral("Fileview"), FileView);
}

QString FolderHistoryEntry(const QString& folder) {
    // An empty folder stays empty, which AddFolderToHistory uses to skip it. Otherwise cleanPath
    // turns "/home/a/../b/" into "/home/b".
    if (folder.isEmpty()) return folder;
    return QDir::cleanPath(folder);
}

void AddFolderToHistory(QStringList& history, const QString& folder) {
    const QString entry = FolderHistoryEntry(folder);
    if (entry.isEmpty()) return;
    // Any exact, case-sensitive duplicate is dropped before prepending, so the folder appears
    // once, at the front. A 16th entry pushes the oldest one off the end.
    history.removeAll(entry);
    history.prepend(entry);
    while (history.size() > FolderHistoryMax)
        history.removeLast();
}

TFolderTarget ResolveStartFolder(const QString& wanted, const QString& defaultFolder,
                                 const QString& documents, const QString& current) {
    TFolderTarget target;
    QString f = wanted.isEmpty() ? defaultFolder : wanted;
    if (f.isEmpty()) {
        target.Root = TShellRoot::Desktop;
        return target;
    }
    target.Root = TShellRoot::Computer;
    // A wanted folder that is missing or not a directory is replaced by documents, or by current
    // when documents is empty. The replacement itself is not checked for existence.
    if (!QFileInfo(f).isDir()) f = documents.isEmpty() ? current : documents;
    target.Folder = FolderHistoryEntry(f);
    return target;
}

// For example, 1500 gives "1.50 kB", 25000000 gives "25.0 MB" and 3500000000 gives "3.50 GB".
// 999999 rounds up to "1000 kB" because 999.999 is printed with no decimals.
QString FormatSizeText(qint64 bytes) {
    constexpr double base = 1000.0;
    static const char* const units[] = {"kB", "MB", "GB"};
    if (bytes < 1000) return QString::number(bytes) + QStringLiteral(" B");
    auto scaled = [](double d, const char* unit) {
        const int decimals = d < 10 ? 2 : d < 100 ? 1 : 0;
        return QString::number(d, 'f', decimals) + u' ' + QLatin1String(unit);
    };
    double d = static_cast<double>(bytes) / base;
    if (d < base) return scaled(d, units[0]);
    d /= base;
    if (d < base) return scaled(d, units[1]);
    return QString::number(d / base, 'f', 2) + u' ' + QLatin1String(units[2]);
}

QString FreeSpaceText(qint64 freeBytes, qint64 totalBytes) {
    return FormatSizeText(freeBytes) + TrD(DomainDialogs, " free of ") + FormatSizeText(totalBytes);
}

QString FreeSpaceText(const QString& folder) {
    const QStorageInfo storage(folder);
    // A folder whose storage is invalid or not ready yields an empty string instead of numbers.
    if (!storage.isValid() || !storage.isReady()) return QString();
    return FreeSpaceText(storage.bytesAvailable(), storage.bytesTotal());
}

namespace {

bool RemoveWithUnlink(const QString& path) {
    // unlink removes the directory entry itself, so a symbolic link goes without its target being
    // touched. It does not remove directories.
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}

// Lets the owner change the folder's contents and read it, as clearing the
// read-only attribute would.
void MakeOwnerWritable(const QString& path, mode_t extra) {
    // lstat leaves symbolic links alone, because chmod would act on their target. chmod runs only
    // when a wanted bit is missing, and its result is not checked.
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &st) != 0 || S_ISLNK(st.st_mode)) return;
    if ((st.st_mode & (S_IWUSR | extra)) != (S_IWUSR | extra))
        ::chmod(native.constData(), st.st_mode | S_IWUSR | extra);
}

bool DeleteTree(const QString& folder, const TRemoveFileFunc& removeFile,
                TDeleteTreeResult& result) {
    // The folder needs owner write to drop entries, read to list them and execute to reach them.
    MakeOwnerWritable(folder, S_IRUSR | S_IXUSR);
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
    bool allGone = true;
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        struct stat st;
        // lstat, unlike QFileInfo, reports a link to a directory as a link, so it is unlinked
        // rather than descended into.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
            allGone = false;
            // Only the first failure is kept in FailedPath. The loop goes on removing whatever
            // else it can.
            if (result.FailedPath.isEmpty()) result.FailedPath = path;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (!DeleteTree(path, removeFile, result)) allGone = false;
            continue;
        }
        // Links, files and anything else go as themselves.
        if (!S_ISLNK(st.st_mode)) MakeOwnerWritable(path, 0);
        if (removeFile(path)) {
            ++result.Files;
        } else {
            allGone = false;
            if (result.FailedPath.isEmpty()) result.FailedPath = path;
        }
    }
    // rmdir would fail on a folder that still has entries, so any failure below stops it. The
    // failure propagates up through every parent folder.
    if (!allGone) return false;
    if (::rmdir(QFile::encodeName(folder).constData()) != 0) {
        if (result.FailedPath.isEmpty()) result.FailedPath = folder;
        return false;
    }
    ++result.Dirs;
    return true;
}

} // namespace

// The path is cleaned before use. An empty path or a failing lstat returns Ok false, with the
// caller's original argument as FailedPath.
TDeleteTreeResult DeleteFolderTree(const QString& folder, const TRemoveFileFunc& removeFile) {
    TDeleteTreeResult result;
    struct stat st;
    const QString path = QDir::cleanPath(folder);
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        result.FailedPath = folder;
        return result;
    }
    // The folder itself may be a link: remove the link, never its target's contents.
    if (!S_ISDIR(st.st_mode)) {
        // Without a caller-supplied remover, the default unlink is used here and for the whole
        // tree below.
        result.Ok = (removeFile ? removeFile : RemoveWithUnlink)(path);
        if (result.Ok)
            ++result.Files;
        else
            result.FailedPath = path;
        return result;
    }
    result.Ok = DeleteTree(path, removeFile ? removeFile : RemoveWithUnlink, result);
    return result;
}

// For example, button 2 pressed with the option ticked gives 258. A cancel gives -1 however the
// option is set.
int ChooseButtonResult(int pressed, bool cancelled, bool optionTicked) {
    if (cancelled || pressed < 0) return -1;
    return pressed + (optionTicked ? 256 : 0);
}
