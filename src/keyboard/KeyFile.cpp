#include "keyboard/KeyFile.h"

#include "foundation/SafeFile.h"

#include <QFile>

namespace KeyFile {

QString FileName(const QString& iniName) {
    const qsizetype slash = iniName.lastIndexOf(u'/');
    const qsizetype dot = iniName.lastIndexOf(u'.');
    return (dot > slash ? iniName.left(dot) : iniName) + QStringLiteral(".key");
}

TReadResult Read(const QString& fileName, TKeyStrokes& strokes, QString* error) {
    QFile file(fileName);
    if (!file.exists()) return TReadResult::Missing;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return TReadResult::Unreadable;
    }
    const QByteArray head = file.read(4);
    if (head.size() != 4) return TReadResult::WrongSize;
    const auto byte = [&head](int i) { return static_cast<uint32_t>(uint8_t(head[i])); };
    const auto count =
        static_cast<int32_t>(byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24));
    if (count < 0 || file.size() != 4 + 10 * static_cast<qint64>(count))
        return TReadResult::WrongSize;
    // The size matched: what is read now is what the file holds.
    const QByteArray data = head + file.readAll();
    if (data.size() != file.size()) {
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
