#pragma once

#include <QString>

// The writers the kill tests interrupt: a large document, the configuration
// file, a project file and the text macro file, each in two versions that
// differ throughout.
namespace CrashWriters {

enum TKind { ckDocument, ckConfiguration, ckProject, ckMacros };

// Writes version 0 or 1 of the kind's content to `fileName`; false on failure.
bool Write(TKind kind, const QString& fileName, int version);

} // namespace CrashWriters
