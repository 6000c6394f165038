#pragma once

#include "foundation/IniFileUtils.h"

#include <QFileDevice>
#include <QString>

// Project files carry the encrypted FTP and proxy passwords, so a new one is
// readable by its owner only; an existing file keeps the mode it has.
inline constexpr QFileDevice::Permissions ProjectFilePermissions =
    QFileDevice::Permissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

TUnicodeIniFile CreateProjectFileForWrite(const QString& fileName, bool clearEntries = false);
