#pragma once

#include "keyboard/ShKeyCodes.h"

#include <QString>

// The keyboard layout file: a little-endian count N, then N strokes of
// 10 bytes. A file is taken only when its size is exactly 4 + 10 * N, so a
// damaged or foreign file never makes us read past its end or reserve room
// for strokes it does not hold.
namespace KeyFile {

enum class TReadResult {
    Read,       // the strokes were read
    Missing,    // no such file
    WrongSize,  // the size does not match the count
    Unreadable, // the system refused to read it
};

// The layout file beside the configuration file: its name with the extension "key".
QString FileName(const QString& iniName);

TReadResult Read(const QString& fileName, TKeyStrokes& strokes, QString* error = nullptr);
// Writes all strokes (those without key too) atomically.
bool Write(const QString& fileName, const TKeyStrokes& strokes, QString* error = nullptr);

} // namespace KeyFile
