/*
 * Opens a project file for writing, with owner-only permissions for the case that it is new.
 */
#include "projects/ProjectFiles.h"

TUnicodeIniFile CreateProjectFileForWrite(const QString& fileName, bool clearEntries) {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(fileName, clearEntries);
    ini.SetNewFilePermissions(ProjectFilePermissions);
    return ini;
}
