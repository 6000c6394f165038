#pragma once

#include <QRect>
#include <QString>

class TUnicodeIniFile;

// A window's place in the configuration: the keys "Left", "Top", "Width" and
// "Height" of a section, read and written in this one place.
namespace WindowBounds {

// The stored bounds; a key that is missing keeps the value of `fallback`.
QRect Read(const TUnicodeIniFile& ini, const QString& section, const QRect& fallback);
void Write(TUnicodeIniFile& ini, const QString& section, const QRect& bounds);

} // namespace WindowBounds
