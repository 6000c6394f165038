#pragma once

#include "tools/TextInfo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

// The named anchors (<a name="...">) of HTML files: reading them, the scan of
// the "Local anchors" page, and the list written to a text file. Nothing here
// needs a window; the page runs Scan on a worker thread.
namespace Anchors {

// How the entries of one file are ordered.
enum TAnchorOrder {
    aoByLine,      // document order
    aoAlphabetical // by name, letter case ignored; an entry equal to one present is dropped
};

// Adds the anchors of a text ('\n' between lines, as the editor hands it out)
// to `entries`: one entry "|name| (line): link text" per anchor, its place
// running from the name's first character to just before the start tag's
// closing '>' (so that for <a name="top"> it covers the name exactly).
// A start tag without its closing '>' runs to the end of the text.
void ReadAnchors(const QString& text, QList<TTextLine>& entries, TAnchorOrder order = aoByLine);

// Reads the file as the document reader does and adds its anchors. False,
// with the system's message in `error`, when it cannot be read.
bool ReadAnchorsFromFile(const QString& fileName, QList<TTextLine>& entries,
                         TAnchorOrder order = aoByLine, QString* error = nullptr);

// The link text of an anchor: the text between the start tag and "</a>",
// without the tags in it, line breaks and no-break spaces made blanks, trimmed.
QString LinkText(QStringView between);

// The anchor name of an entry as a list offers it ("top (5): Start"): the
// text before the first '(' with every '|' removed, trimmed.
QString AnchorNameOf(const QString& entry);
// The entry as a list offers it: every '|' removed.
QString EntryWithoutMarks(const QString& entry);

// The tree's text for a file: its path inside the project folder, the full
// path when it lies outside (or there is no project).
QString FileNodeText(const QString& fileName, const QString& projectFolder);
// Back from a node's text to the file: a text starting with '/' is absolute,
// anything else lies in the project folder.
QString ResolveFileNode(const QString& nodeText, const QString& projectFolder);

// Only files whose extension begins with "htm" are scanned.
bool IsScannedFile(const QString& fileName);

enum TAnchorScope { asActiveFile, asOpenFiles, asProject };

struct TScanRequest {
    TAnchorScope Scope = asActiveFile;
    QStringList Files;     // asActiveFile: the active document's file; asOpenFiles: in window order
    QString ProjectFolder; // asProject: scanned with its sub-folders; all scopes: node texts
    TAnchorOrder Order = aoByLine;
};

struct TScannedFile {
    QString FileName;
    QString NodeText;
    QList<TTextLine> Entries;
};

struct TScanSummary {
    QList<TScannedFile> Files; // the files with anchors, in scan order
    int Anchors = 0;
    int FilesScanned = 0;
    bool Cancelled = false;
    QString Error; // a file could not be read: the scan ended there
    QString ErrorFile;
};

// The files the request covers, in scan order (only those IsScannedFile takes).
QStringList CollectFiles(const TScanRequest& request, const std::atomic<bool>* stop = nullptr);

// Scans the files. Safe on a worker thread (no widget, no shared state);
// `progress` is called after each file with its index and the list's size.
// Missing files are skipped; the stop flag is looked at between files.
TScanSummary Scan(const TScanRequest& request,
                  const std::function<void(int index, int count)>& progress = {},
                  const std::atomic<bool>* stop = nullptr);

// "%u anchor(s) found in %u file(s)!" or "Found no anchors".
QString SummaryText(const TScanSummary& summary);

// The list as a text file: UTF-8, CR LF line breaks.
QByteArray ExportText(const QString& projectName, const QString& projectFolder,
                      const QList<TScannedFile>& files);

} // namespace Anchors
