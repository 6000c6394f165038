#pragma once

#include "foundation/Types.h"
#include "tools/TextFilter.h"
#include "tools/TextInfo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

// Search and replace in files, without any window: the page that shows it
// runs RunSearch on a worker thread and receives the results through the
// callbacks (called on that worker thread), and stops it with the flag.
//
// Files are read as the document reader reads them (encoding, byte order
// mark); the text is searched with its own line breaks in place, so a file
// written back differs from the original only in the replaced ranges: same
// encoding, mark, line-break style and final line break.
namespace FileSearch {

struct TSearchOptions {
    QString SearchText;
    QString ReplaceText;
    bool Replace = false;
    bool IgnoreCase = false; // "Ignore case" ticked: upper and lower case are the same
    bool WholeWords = false;
    bool Confirm = false; // ask before each replacement
};

// The answers to "Replace file": this match, not this match, every further
// match of this file, or end the whole run.
enum TReplaceAnswer { raYes, raNo, raAll, raCancel };

struct TConfirmRequest {
    QString FileName;
    QString LineText; // the whole line as it reads now
    QString SearchText;
    QString ReplaceText;
    TTextBlockPos Match;
};
using TConfirmFunc = std::function<TReplaceAnswer(const TConfirmRequest&)>;

// Characters that end a whole word (codes 0-47, 58-64, 91-94, 96, 123-126,
// 167, 176, 180, and the line separator): letters, digits and '_' do not.
bool IsWordDelimiter(QChar c);

// "12: see the |index| page": the line number, then the line with the match
// between two '|', cut of blanks and control characters at both ends.
// `blanks` receives how many characters were cut at the front.
QString EntryText(int line, QStringView lineText, qsizetype matchStart, qsizetype matchLength,
                  int* blanks = nullptr);

struct TTextResult {
    QList<TTextLine> Entries; // one per match found (and replaced, when replacing)
    QString Text;             // the text after the replacements (empty when none was made)
    int Replaced = 0;
    bool Cancelled = false; // raCancel or the stop flag
};

// Searches a decoded text (CR, LF, CR LF and U+2028 end lines), replacing
// when the options say so. The next search starts behind a match or its
// replacement, so a replacement that contains the search text is not
// searched again.
TTextResult SearchText(const QString& text, const TSearchOptions& options,
                       const QString& fileName = {}, const TConfirmFunc& confirm = {},
                       const std::atomic<bool>* stop = nullptr);

enum TSkipReason {
    skNone,
    skInvalidBytes, // bytes that mean nothing in the file's encoding: writing would change them
    skUnmappable,   // the replacement has characters the file's encoding cannot hold
};

struct TBytesResult {
    QList<TTextLine> Entries;
    QByteArray Bytes; // the new content when something was replaced (else empty)
    bool Changed = false;
    bool Cancelled = false;
    TSkipReason Skipped = skNone; // matches exist, but replacing would damage the file
    TSynEncoding Encoding = seAnsi;
    bool HadBom = false;
};

// The same over a file's bytes: decodes as the document reader does,
// searches and encodes the result in the file's own encoding.
TBytesResult SearchBytes(const QByteArray& bytes, const TSearchOptions& options,
                         const QString& fileName = {}, const TConfirmFunc& confirm = {},
                         const std::atomic<bool>* stop = nullptr);

// Collects the files of `base` + `subPath` whose extension (the text after
// the last '.' of the name; empty when none) passes the filter. With
// `subFolders` the sub-folders come first, each before the files of its
// parent; symbolic links to folders are never followed. Names starting with
// '~' are skipped. Entries are in name order.
void CollectFiles(const QString& base, const QString& subPath, QList<TTextInfo>& list,
                  bool subFolders, const TTextFilter& filter,
                  const std::atomic<bool>* stop = nullptr);

// The extension as the filter sees it: after the last '.' of the file name.
QString ExtensionOf(const QString& fileName);

// The "File types:" text as a filter: ',' separates like '|'. An illegal
// mask lets every file through.
TTextFilter FilterForTypes(const QString& fileTypes);

enum TSearchScope { ssOpenFiles, ssProject, ssFolder };

struct TSearchRequest {
    TSearchOptions Options;
    TSearchScope Scope = ssOpenFiles;
    QStringList OpenFiles;   // ssOpenFiles: the documents' files in window order
    QString Folder;          // ssProject: the project folder; ssFolder: the chosen folder
    bool SubFolders = false; // ssFolder only; the project is always searched with its sub-folders
    QString FileTypes;
};

struct TSkippedFile {
    QString FileName;
    TSkipReason Reason = skNone;
};

struct TSearchCallbacks {
    // After each file: its index in the list and the list's size.
    std::function<void(int index, int count)> Progress;
    // A file with entries (after it was written back, when replacing).
    std::function<void(const TTextInfo& file)> FileDone;
    std::function<void(const TSkippedFile& file)> Skipped;
    // Asked for each match while replacing with confirmation.
    TConfirmFunc Confirm;
};

struct TSearchSummary {
    int Matches = 0; // entries of all files
    int Files = 0;   // files with entries
    int FilesSearched = 0;
    bool Cancelled = false;
    bool FolderMissing = false; // ssFolder with a folder that does not exist
    QString Error;              // a file could not be read or written: the run ended there
    QString ErrorFile;
    QList<TTextInfo> Results; // the files with entries, in list order
    QList<TSkippedFile> Skipped;
    QStringList Written;
};

// The files the request covers, in search order.
QStringList CollectSearchFiles(const TSearchRequest& request,
                               const std::atomic<bool>* stop = nullptr,
                               bool* folderMissing = nullptr);

// Runs a whole search. Safe on a worker thread: it touches no widget and no
// shared state, and the callbacks run on the calling thread. The stop flag is
// checked between files and regularly inside a file; a stopped or cancelled
// file is neither written nor recorded, files done before stay written.
TSearchSummary RunSearch(const TSearchRequest& request, const TSearchCallbacks& callbacks = {},
                         const std::atomic<bool>* stop = nullptr);

// The status line after a run: "Searching was cancelled!", "%u matches
// found in\r\n%u file(s)!" or "Found no matches".
QString SummaryText(const TSearchSummary& summary);
// Why a file was left alone by the replacement.
QString SkipReasonText(TSkipReason reason);
// Shows "Directory:\r\n%s\r\nnot found!" (on the window's thread).
void ReportMissingFolder(const QString& folder);

} // namespace FileSearch
