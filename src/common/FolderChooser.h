#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class TUnicodeIniFile;

// Every folder choice of the program. Goes through Prompt().ChooseFiles with
// a folder request (the window program shows the folder chooser, tests answer
// from their script). On OK `folder` receives the chosen folder with a
// trailing '/'. `zipAsFolders` is accepted for callers written against the
// chooser's full set of options; archives are never browsed here.
bool SelectFolder(const QString& title, bool showHidden, bool zipAsFolders, QString& folder,
                  const QString& defaultFolder = QString(), bool showFilesOption = true);

inline constexpr int FolderHistoryMax = 15;

// The folder chooser's stored settings: keys "History0" … "History14",
// "Top" (0 centres the window), "Left", "Height", "DirWidth", "FileWidth",
// "Fileview".
struct TFolderChooserSettings {
    QStringList History;
    int Top = 0;
    int Left = 0;
    int Height = 0;
    int DirWidth = 0;
    int FileWidth = 0;
    bool FileView = false;

    void Load(const TUnicodeIniFile& ini, const QString& section);
    // Erases the section first.
    void Save(TUnicodeIniFile& ini, const QString& section) const;
};

// A folder as the history keeps it: clean path, no trailing '/' except "/".
QString FolderHistoryEntry(const QString& folder);
// Moves `folder` to the front of `history` (case-sensitive, at most 15).
void AddFolderToHistory(QStringList& history, const QString& folder);

// Where the tree starts for a wanted folder.
enum class TShellRoot { Desktop, Documents, Computer, Network };
struct TFolderTarget {
    TShellRoot Root = TShellRoot::Computer;
    QString Folder; // empty: nothing selected
};
// An empty `wanted` means `defaultFolder`; still empty: the desktop root and
// no selection. A folder that does not exist is replaced by `documents` (the
// `current` folder when that is empty) under the computer root.
TFolderTarget ResolveStartFolder(const QString& wanted, const QString& defaultFolder,
                                 const QString& documents, const QString& current);

// Sizes as the program writes them: bytes below 1000 as "999 B", otherwise
// kB, MB, GB with 2, 1 or no decimals by magnitude.
QString FormatSizeText(qint64 bytes);
// The free-space label of the drive that holds `folder` ("" when unknown).
QString FreeSpaceText(const QString& folder);
QString FreeSpaceText(qint64 freeBytes, qint64 totalBytes);

// Deletes a folder with everything in it. Symbolic links are removed as links
// and never followed, so nothing outside the folder is touched. Files are made
// writable first; a folder is removed only when everything in it was.
struct TDeleteTreeResult {
    bool Ok = false;
    int Dirs = 0;  // folders removed
    int Files = 0; // files and links removed
    QString FailedPath;
};
using TRemoveFileFunc = std::function<bool(const QString& path)>;
TDeleteTreeResult DeleteFolderTree(const QString& folder, const TRemoveFileFunc& removeFile = {});

// The result of the button choice dialog: the 0-based index of the pressed
// button, -1 for the cancel button, plus 256 when the option box was ticked.
// Cancel stays -1 whatever the option box says.
int ChooseButtonResult(int pressed, bool cancelled, bool optionTicked);
