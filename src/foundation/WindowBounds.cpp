/*
 * Maps a QRect to and from four integer keys of one ini section. Read falls back key by key, so a
 * section missing only "Height" keeps the fallback's height.
 */
#include "foundation/WindowBounds.h"

#include "foundation/IniFileUtils.h"

namespace WindowBounds {

QRect Read(const TUnicodeIniFile& ini, const QString& section, const QRect& fallback) {
    return QRect(ini.ReadInteger(section, QStringLiteral("Left"), fallback.x()),
                 ini.ReadInteger(section, QStringLiteral("Top"), fallback.y()),
                 ini.ReadInteger(section, QStringLiteral("Width"), fallback.width()),
                 ini.ReadInteger(section, QStringLiteral("Height"), fallback.height()));
}

// All four keys are written each time, the position taken from the rect's top-left corner.
void Write(TUnicodeIniFile& ini, const QString& section, const QRect& bounds) {
    ini.WriteInteger(section, QStringLiteral("Left"), bounds.x());
    ini.WriteInteger(section, QStringLiteral("Top"), bounds.y());
    ini.WriteInteger(section, QStringLiteral("Width"), bounds.width());
    ini.WriteInteger(section, QStringLiteral("Height"), bounds.height());
}

} // namespace WindowBounds
