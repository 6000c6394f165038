#pragma once

#include "document/FileTypes.h"

#include <QString>

// The rules of the file browser panel, without the panel.
namespace FileBrowserLogic {

// Whether the file list shows an entry: a folder always; a file when its
// extension (lowered) is in the extension list of a document type and its
// name does not begin with "~" (templates and preview copies).
bool IsListedEntry(const QString& name, bool isFolder, const TEditPropertiesTable& types);

// The folder above `folder`; empty above the root "/".
QString ParentFolder(const QString& folder);

// Two folders are the same for the panel when they differ at most in a
// trailing "/" or "." and ".." steps; case counts, as it does for the file system.
bool SameFolder(const QString& a, const QString& b);

// Whether `folder` is `root` or lies inside it.
bool IsInside(const QString& folder, const QString& root);

// Moves a file, a folder or a link (as a link) to the desktop's trash; false
// when there is no trash to take it, and the entry is then where it was.
bool MoveToTrash(const QString& path);

} // namespace FileBrowserLogic
