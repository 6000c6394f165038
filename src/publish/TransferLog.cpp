/*
 * Writes a run's record to a text log that is always appended to. OpenLog clears the previous
 * error and opens the file only when the log is enabled and named. Every other writer goes through
 * LogLine, which writes indented UTF-8 lines ending in CR LF and flushes each one. The first
 * failed write or flush is kept for TakeWriteError, switches logging off and closes the file.
 */
#include "publish/TransferLog.h"

#include "foundation/AppVersion.h"
#include "foundation/Format.h"
#include "foundation/Gettext.h"

#include <QDateTime>
#include <QLocale>

TTransferLog::TTransferLog(QString logName)
    : LogName(std::move(logName)), ProductName(AppVersion::ProgramName()),
      Version(AppVersion::ProgramVersion()) {
    // By default this is the system locale's short date and time; assigning another function gives
    // a fixed time in the header and closing line.
    Now = [] {
        return QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    };
}

TTransferLog::~TTransferLog() {
    if (FFile.isOpen()) FFile.close();
}

bool TTransferLog::OpenLog() {
    if (FFile.isOpen()) FFile.close();
    // Only failures since this call are reported by TakeWriteError.
    FWriteError.clear();
    FWriteErrorTaken = false;
    FUseLog = false;
    // A disabled log or an empty name leaves FUseLog false, so every LogLine call returns at once.
    if (!Enabled || LogName.isEmpty()) return false;
    FFile.setFileName(LogName);
    // A log that cannot be opened is skipped silently for this run.
    FUseLog = FFile.open(QIODevice::WriteOnly | QIODevice::Append);
    return FUseLog;
}

void TTransferLog::LogHeader(const QString& title) {
    LogLine(0, ProductName + QStringLiteral(" (Vers. ") + Version + u')');
    LogLine(0, title + QStringLiteral(": ") + Now());
}

void TTransferLog::LogLine(int indent, const QString& text) {
    if (!FUseLog) return;
    // Negative indents count as zero: indent 2 and text "x" give the bytes "  x\r\n".
    QByteArray line(std::max(0, indent), ' ');
    line += text.toUtf8();
    line += "\r\n";
    // A short write or a failed flush keeps only the first error text; later lines are dropped
    // without a write.
    if (FFile.write(line) != line.size() || !FFile.flush()) {
        if (FWriteError.isEmpty()) FWriteError = FFile.errorString();
        FUseLog = false;
        FFile.close();
    }
}

void TTransferLog::LogError(int indent, const QString& text) {
    LogLine(indent, QStringLiteral("*** ") + text);
}

QString TTransferLog::FolderText(const QString& folder) {
    return folder.isEmpty() ? Tr("Root directory") : Tr("Directory: ") + folder;
}

void TTransferLog::LogFolder(int indent, const QString& folder) {
    LogLine(indent, FolderText(folder));
}

QStringList TTransferLog::SummaryLines(int deleted, int copied) {
    // An error run (deleted < 0) ignores copied; zero counts are left out, so (0, 3) gives only
    // the copied line.
    if (deleted < 0) return {Tr("Error on file transfer!")};
    if (deleted == 0 && copied == 0) return {Tr("Nothing to do!")};
    QStringList lines;
    if (deleted > 0) lines << FormatSafe(Tr("%u file(s) deleted"), {deleted});
    if (copied > 0) lines << FormatSafe(Tr("%u file(s) copied"), {copied});
    return lines;
}

void TTransferLog::LogSummary(int indent, int deleted, int copied) {
    for (const QString& line : SummaryLines(deleted, copied))
        LogLine(indent, line);
}

void TTransferLog::CloseLog() {
    // After a write error the file is already closed, so no closing lines are attempted.
    if (FUseLog) {
        LogLine(0, Tr("Finished: ") + Now());
        LogLine(0, QString());
    }
    FUseLog = false;
    if (FFile.isOpen()) FFile.close();
}

QString TTransferLog::TakeWriteError() {
    if (FWriteErrorTaken || FWriteError.isEmpty()) return QString();
    FWriteErrorTaken = true;
    return FWriteError;
}
