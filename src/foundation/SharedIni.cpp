/*
 * Keeps, for each normalized path, the values read when the file was tracked, all behind one
 * mutex. WriteMerged compares the in-memory ini with that baseline, applies only the differences
 * to the file as it is on disk, and saves it under a lock file. After a successful save the
 * baseline moves forward for just the keys written or deleted. The thread-local Merging flag makes
 * the UpdateFile call inside the merge skip merging and write plainly.
 */
#include "foundation/SharedIni.h"

#include "foundation/Format.h"
#include "foundation/Gettext.h"
#include "foundation/IniFileUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QStringList>

namespace {

// (section, key) in lower case -> value
using TValues = QHash<QPair<QString, QString>, QString>;

struct TKey {
    QString Section;
    QString Key;
};

// Absolute, cleaned path, so "dir/../a.ini" and "a.ini" from the same folder share one baseline
// entry.
QString Normalized(const QString& fileName) {
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

// Section and key are lowered for the map, so comparison ignores case; `keys` keeps the original
// spelling for writing back.
TValues ValuesOf(const TUnicodeIniFile& ini, QList<TKey>* keys = nullptr) {
    TValues values;
    for (const QString& section : ini.ReadSections())
        for (const QString& key : ini.ReadSection(section)) {
            values.insert({section.toLower(), key.toLower()}, ini.ReadString(section, key, {}));
            if (keys) keys->append({section, key});
        }
    return values;
}

QMutex& Mutex() {
    static QMutex mutex;
    return mutex;
}

QHash<QString, TValues>& Baselines() {
    static QHash<QString, TValues> baselines;
    return baselines;
}

// The merge writes the file through TUnicodeIniFile itself; that write is a plain one.
thread_local bool Merging = false;

} // namespace

namespace SharedIni {

void Track(const QString& fileName) {
    // The file is read before the mutex is taken; tracking the same file again replaces its old
    // baseline.
    const TValues values = ValuesOf(TUnicodeIniFile::CreateForRead(fileName));
    QMutexLocker locker(&Mutex());
    Baselines().insert(Normalized(fileName), values);
}

void Untrack(const QString& fileName) {
    QMutexLocker locker(&Mutex());
    Baselines().remove(Normalized(fileName));
}

std::optional<bool> WriteMerged(const TUnicodeIniFile& ini, QString* error) {
    if (Merging) return std::nullopt;
    const QString name = Normalized(ini.FileName());
    QMutexLocker locker(&Mutex());
    auto base = Baselines().find(name);
    if (base == Baselines().end()) return std::nullopt;

    // Another program may be merging into the same file right now.
    QLockFile lock(name + QStringLiteral(".lock"));
    // Waits up to 10000 ms for the other program's lock before giving up with the locked-file
    // message.
    if (!lock.tryLock(10000)) {
        if (error)
            *error = FormatSafe(Tr("Error writing to \"%s\""), {ini.FileName()}) +
                     QStringLiteral("\r\n") + Tr("The file is locked by another program.");
        return false;
    }
    QList<TKey> ourKeys;
    const TValues ours = ValuesOf(ini, &ourKeys);
    TUnicodeIniFile disk = TUnicodeIniFile::CreateForWrite(ini.FileName());
    TValues written;
    QList<QPair<QString, QString>> deleted;
    for (const TKey& k : std::as_const(ourKeys)) {
        const QPair<QString, QString> id{k.Section.toLower(), k.Key.toLower()};
        const QString value = ours.value(id);
        const auto before = base->constFind(id);
        if (before != base->constEnd()) {
            // Baseline Width=800, ours 800, disk 900: skipped, so the disk keeps 900.
            if (*before == value) continue; // not changed here
        } else if (disk.ValueExists(k.Section, k.Key)) {
            // New since this process read the file, from the other program;
            // ours may be no more than a default.
            continue;
        }
        disk.WriteString(k.Section, k.Key, value);
        written.insert(id, value);
    }
    // A baseline key missing from ours was removed in this process and is deleted on disk too.
    for (auto it = base->constBegin(); it != base->constEnd(); ++it)
        if (!ours.contains(it.key())) {
            disk.DeleteKey(it.key().first, it.key().second);
            deleted << it.key();
        }
    // While set, the WriteMerged call reached from UpdateFile returns nothing, so the file is
    // written as `disk` holds it.
    Merging = true;
    const bool ok = disk.UpdateFile();
    Merging = false;
    // The baseline stays as it was, so the next write diffs the same keys again.
    if (!ok) {
        if (error) *error = disk.LastError();
        disk.DiscardChanges();
        return false;
    }
    // What was written is now this process's starting point for those keys.
    for (auto it = written.constBegin(); it != written.constEnd(); ++it)
        base->insert(it.key(), it.value());
    for (const auto& id : std::as_const(deleted))
        base->remove(id);
    if (error) error->clear();
    return true;
}

} // namespace SharedIni
