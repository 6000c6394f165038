#pragma once

#include <QString>

namespace AppVersion {

// The first three dot-separated parts of a version ("6.4.0.0" -> "6.4.0");
// a version with fewer parts stays whole.
QString ShortVersion(const QString& version);
// "Version" + " " + the short version (translated "Version").
QString VersionText(const QString& version);
// " (" + VersionText + ")"
QString ProgVers(const QString& version);
// ", " becomes a line break and four blanks.
QString SplashCopyright(const QString& copyright);
// The program's own version and names.
QString ProgramVersion();
QString ProgramName(); // "Quill" unless the build names another
QString Copyright();

} // namespace AppVersion
