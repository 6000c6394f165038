#pragma once

#include <QFile>
#include <QString>
#include <functional>

// The transfer log: a text file beside the configuration file ("<ini>.log")
// to which every transfer and remote delete appends one section:
//
//   Quill (Vers. 0.1.0)
//   Transfer files to server: 2026-01-02 10:11:12
//     FTP: example.org ==> /site
//       Copy files
//         Root directory
//           File copied: index.html - 2026-01-02 10:00:00
//       1 file(s) copied
//   Finished: 2026-01-02 10:11:13
//
// Error lines carry "*** " after their indent and the first header line
// starts with the product name: the log viewer jumps between both.
//
// Written in UTF-8 (the system's 8-bit encoding here) with CR LF line ends,
// flushed after every line. A write error switches logging off for the rest
// of the run (the run itself goes on) and is kept for one report.
class TTransferLog {
public:
    explicit TTransferLog(QString logName = QString());
    ~TTransferLog();
    TTransferLog(const TTransferLog&) = delete;
    TTransferLog& operator=(const TTransferLog&) = delete;

    QString LogName;
    // The user's choice ("&Active" / "&Off"): an "Off" log is not even opened.
    bool Enabled = true;
    // Names in the header.
    QString ProductName;
    QString Version;
    // The time in the header and closing line (the clock, unless a test sets one).
    std::function<QString()> Now;

    // Opens for appending (creating the file). Writing is on for this run
    // when the log is enabled and could be opened.
    bool OpenLog();
    bool UseLog() const { return FUseLog; }
    void LogHeader(const QString& title);
    void LogLine(int indent, const QString& text);
    void LogError(int indent, const QString& text);
    // "Directory: " + folder, or "Root directory" for an empty folder.
    void LogFolder(int indent, const QString& folder);
    void LogSummary(int indent, int deleted, int copied);
    // "Finished: " + time and an empty line, then closes.
    void CloseLog();

    // The first write error since OpenLog, handed out once (empty after).
    QString TakeWriteError();

    static QString FolderText(const QString& folder);
    // The summary lines (deleted < 0 marks a run that ended with an error).
    static QStringList SummaryLines(int deleted, int copied);

private:
    QFile FFile;
    bool FUseLog = false;
    QString FWriteError;
    bool FWriteErrorTaken = false;
};
