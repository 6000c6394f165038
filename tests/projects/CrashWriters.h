#pragma once

#include <QString>

// The writers the kill tests interrupt: a large document, the configuration
// file, a project file, the text macro file and the keyboard layout file, each in two versions that
// differ throughout.
namespace CrashWriters {

enum TKind { ckDocument, ckConfiguration, ckProject, ckMacros, ckKeys };

// Writes version 0 or 1 of the kind's content to `fileName`; false on failure.
bool Write(TKind kind, const QString& fileName, int version);

} // namespace CrashWriters
