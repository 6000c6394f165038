#pragma once

// What the transfer tests share: a project on a temporary tree, a reporter
// that records what the status window would show, and a log with a fixed
// clock.
#include "projects/ProjectInfo.h"
#include "publish/TransferEngine.h"
#include "publish/TransferLog.h"
#include "support/TestEnv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <atomic>
#include <functional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace TransferKit {

// All file times of the tests are counted from here.
inline QDateTime T0() {
    return QDateTime(QDate(2024, 1, 15), QTime(12, 0, 0), Qt::UTC);
}

// Writes `rel` below `root` with the time T0 + `seconds`.
inline QString Put(const QString& root, const QString& rel, const QByteArray& content,
                   int seconds = 0) {
    const QString path = root + u'/' + rel;
    QuillTest::WriteFile(path, content);
    QFile f(path);
    if (f.open(QIODevice::ReadWrite))
        f.setFileTime(T0().addSecs(seconds), QFileDevice::FileModificationTime);
    return path;
}

inline void SetTime(const QString& path, int seconds) {
    QFile f(path);
    if (f.open(QIODevice::ReadWrite))
        f.setFileTime(T0().addSecs(seconds), QFileDevice::FileModificationTime);
}

inline QDateTime TimeOf(const QString& path) {
    return QFileInfo(path).lastModified().toUTC();
}

// Every file below `root` ('/'-separated relative names, sorted).
inline QStringList Tree(const QString& root) {
    QStringList out;
    std::function<void(const QString&)> walk = [&](const QString& rel) {
        const QDir dir(rel.isEmpty() ? root : root + u'/' + rel);
        for (const QFileInfo& fi : dir.entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                     QDir::System | QDir::NoDotAndDotDot)) {
            const QString name = rel.isEmpty() ? fi.fileName() : rel + u'/' + fi.fileName();
            if (fi.isDir() && !fi.isSymLink())
                walk(name);
            else
                out << name;
        }
    };
    walk(QString());
    out.sort();
    return out;
}

class TRecorder final : public TTransferReporter {
public:
    QStringList Calls;
    QStringList Errors; // boxes shown in the middle of a run
    QStringList Files;  // "sent:", "deleted:", "failed:", "would send:", "would delete:" + path
    std::function<void(const QString&)> OnStatus;
    std::function<void(int64_t, int64_t)> OnProgress;

    void ShowWindow(const QString& title, const QString& action, const QString& target) override {
        Calls << QStringLiteral("window:%1|%2|%3").arg(title, action, target);
    }
    void StartCopy() override { Calls << QStringLiteral("copy"); }
    void StartSync() override { Calls << QStringLiteral("sync"); }
    void StartDelete() override { Calls << QStringLiteral("delete"); }
    void SetAction(const QString& text) override { Calls << QStringLiteral("action:") + text; }
    void SetDir(const QString& text) override { Calls << QStringLiteral("dir:") + text; }
    void SetStatus(const QString& text) override {
        Calls << QStringLiteral("status:") + text;
        if (OnStatus) OnStatus(text);
    }
    void SetError(const QString& text) override { Calls << QStringLiteral("error:") + text; }
    void UpdateProgress(int64_t total, int64_t done) override {
        if (OnProgress) OnProgress(total, done);
    }
    void ShowError(const QString& text) override { Errors << text; }
    void SetTotal(int files, int64_t bytes) override {
        Calls << QStringLiteral("total:%1|%2").arg(files).arg(bytes);
    }
    void FileHandled(int64_t bytes, bool sent) override {
        Calls << QStringLiteral("handled:%1|%2").arg(bytes).arg(sent ? "sent" : "skipped");
    }
    void FileDone(TFileEvent event, const QString& path) override {
        static const char* const names[] = {
            "sent:", "deleted:", "failed:", "would send:", "would delete:"};
        Files << QLatin1String(names[event]) + path;
    }
    // The files of the events, sorted, with the event's name replaced.
    QStringList FilesOf(const QString& event, const QString& as) const {
        QStringList out;
        for (const QString& f : Files)
            if (f.startsWith(event)) out << as + f.mid(event.size());
        out.sort();
        return out;
    }
};

inline QStringList ReadLog(const QString& file) {
    QString text = QString::fromUtf8(QuillTest::ReadFile(file));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// The lines of the last run, without the header's two lines and the closing.
inline QStringList Body(const QStringList& log) {
    qsizetype start = -1;
    for (qsizetype i = 0; i < log.size(); ++i)
        if (log[i].startsWith(QLatin1String("Quill (Vers."))) start = i;
    if (start < 0) return log;
    QStringList body = log.mid(start + 2);
    while (!body.isEmpty() &&
           (body.last().isEmpty() || body.last().startsWith(QLatin1String("Finished: "))))
        body.removeLast();
    return body;
}

} // namespace TransferKit
