/*
 * Reads and writes the keyboard layout file. Read checks existence, file type and the size against
 * the stored count before any stroke data is read, then hands the bytes to KeyCodes::Deserialize,
 * which checks them again. The caller's strokes change only on TReadResult::Read, and the error
 * text is filled in only for Unreadable. Write serializes every stroke and returns SafeFile's
 * result.
 */
#include "keyboard/KeyFile.h"

#include "foundation/SafeFile.h"

#include <QFile>
#include <QFileInfo>

namespace KeyFile {

QString FileName(const QString& iniName) {
    const qsizetype slash = iniName.lastIndexOf(u'/');
    const qsizetype dot = iniName.lastIndexOf(u'.');
    // The extension is cut only when the last dot lies after the last slash: "cfg.ini" gives
    // "cfg.key", while "/a.b/cfg" gives "/a.b/cfg.key".
    return (dot > slash ? iniName.left(dot) : iniName) + QStringLiteral(".key");
}

TReadResult Read(const QString& fileName, TKeyStrokes& strokes, QString* error) {
    const QFileInfo info(fileName);
    if (!info.exists()) return TReadResult::Missing;
    // Only a regular file can be a layout: opening a pipe would wait for a writer.
    if (!info.isFile()) return TReadResult::WrongSize;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return TReadResult::Unreadable;
    }
    const qint64 size = file.size();
    if (size < 4 || (size - 4) % 10 != 0) return TReadResult::WrongSize;
    const QByteArray head = file.read(4);
    if (head.size() != 4) return TReadResult::WrongSize;
    const auto byte = [&head](int i) { return static_cast<uint32_t>(uint8_t(head[i])); };
    const auto count =
        static_cast<int32_t>(byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24));
    // The count is read as signed, so one with the top bit set is refused. Example: a count of 3
    // needs a file of exactly 34 bytes, and a 44-byte file gives WrongSize.
    if (count < 0 || size != 4 + 10 * static_cast<qint64>(count)) return TReadResult::WrongSize;
    // The size matched: what is read now is what the file holds.
    const QByteArray data = head + file.readAll();
    if (data.size() != size) {
        if (error) *error = file.errorString();
        return TReadResult::Unreadable;
    }
    TKeyStrokes read;
    if (!KeyCodes::Deserialize(data, read)) return TReadResult::WrongSize;
    strokes = std::move(read);
    return TReadResult::Read;
}

bool Write(const QString& fileName, const TKeyStrokes& strokes, QString* error) {
    return SafeFile::WriteAtomically(fileName, KeyCodes::Serialize(strokes), error);
}

} // namespace KeyFile
