#pragma once

#include "tools/FileSearch.h"

#include <QString>
#include <array>

// The rules of the "Search in files" page that need no window: which scopes
// can be chosen, what the "File types:" field is preset to, and how result
// entries are ordered and split for drawing.
namespace SearchPageLogic {

// Configuration sections of the four history boxes.
inline const QString SectionFind = QStringLiteral("FileFind");
inline const QString SectionReplace = QStringLiteral("FileReplace");
inline const QString SectionDirs = QStringLiteral("FindDirs");
inline const QString SectionTypes = QStringLiteral("FindTypes");

// What the types field gets without anything better to go by.
inline const QString DefaultTypes = QStringLiteral("htm*");

struct TScopeInput {
    bool HasOpenFiles = false; // an open document has a file on disk
    bool HasProject = false;   // a project is active
    FileSearch::TSearchScope Selected = FileSearch::ssOpenFiles;
    QString ActiveFile;   // the active document's file name, empty without a document
    QString ProjectTypes; // the active project's text file types
};

struct TScopeState {
    bool OpenEnabled = false;
    bool ProjectEnabled = false;
    FileSearch::TSearchScope Selected = FileSearch::ssOpenFiles;
    QString FileTypes;
    bool SubFoldersEnabled = false; // "Include subdirectories"
};

// Re-evaluates the scopes: a scope that cannot be searched is never left
// selected (the open documents come first, then the project, and the folder
// is always possible), then the types are preset for the selected scope.
TScopeState EvaluateScope(const TScopeInput& input);

// The types a choice of `scope` presets: the active document's extension
// (DefaultTypes without a document), the project's text file types, or
// DefaultTypes for a folder.
QString TypesForScope(FileSearch::TSearchScope scope, const QString& activeFile,
                      const QString& projectTypes);

// The order of the result tree: alphabetical, letter case second; so the
// entry of line 100 stands before the entry of line 12.
bool ResultTextLess(const QString& a, const QString& b);

// An entry "12: see the |index| page" in its three drawn parts: before the
// first '|', between the first and second, after the second (empty when
// missing). The two '|' are not part of any.
std::array<QString, 3> SplitMarkedEntry(const QString& entry);

// The part of a long line the confirmation shows: about `maxChars`
// characters around the match (1-based column, UTF-16 units), with "…" where
// text was left out. Short lines come back whole. A minified file may be one
// line of megabytes, which no dialog can show.
QString LineExcerpt(const QString& line, int matchColumn, int matchLength, int maxChars = 300);

} // namespace SearchPageLogic
