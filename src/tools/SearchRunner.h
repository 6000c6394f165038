#pragma once

#include "tools/FileSearch.h"

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QThread;

// Runs one search (FileSearch::RunSearch) at a time on a worker thread and
// reports back in the thread this object lives in (the window's): the
// signals are emitted there, in the order the worker produced them, so a
// receiver may touch widgets. Nothing here waits for the worker while the
// window's thread could be needed, so the window never freezes.
//
// A replacement that asks before each match calls ConfirmHandler in this
// object's thread while the worker waits for the answer; Stop() wakes such a
// waiting worker as well (the match counts as cancelled).
class TSearchRunner : public QObject {
    Q_OBJECT
public:
    using TConfirmHandler =
        std::function<FileSearch::TReplaceAnswer(const FileSearch::TConfirmRequest&)>;

    explicit TSearchRunner(QObject* parent = nullptr);
    // Stops a run and waits for its thread.
    ~TSearchRunner() override;

    // False while a run is under way (nothing is started then).
    bool Start(const FileSearch::TSearchRequest& request);
    // Asks the run to end; Finished follows with Cancelled set.
    void Stop();
    // Stops and waits for the worker; no signal is emitted for the run after
    // this returns. For shutting down.
    void StopAndWait();
    bool Running() const { return FRunning; }

    // Answers a confirmation (in this object's thread). Without a handler
    // every confirmation is answered with Cancel.
    void SetConfirmHandler(TConfirmHandler handler) { FConfirmHandler = std::move(handler); }

    // Called on the worker after each file with its index (tests use it to
    // hold a run at a known place).
    void SetWorkerFileHook(std::function<void(int index)> hook) {
        FWorkerFileHook = std::move(hook);
    }

signals:
    void Started();
    // The latest progress: index of the file just done and the list's size.
    // Reported a few times a second and once more at the end of the run.
    void Progress(int index, int count);
    // A file with entries (written back already, when replacing).
    void FileDone(const TTextInfo& file);
    void FileSkipped(const FileSearch::TSkippedFile& file);
    // The run ended; Running() is false again.
    void Finished(const FileSearch::TSearchSummary& summary);

private:
    struct TRun;
    FileSearch::TReplaceAnswer AskFromWorker(const std::shared_ptr<TRun>& run,
                                             const FileSearch::TConfirmRequest& request);
    // Worker side: queues a result and makes sure a drain is on its way.
    void Post(const std::shared_ptr<TRun>& run, std::function<void()> emitter);
    // Window side: emits queued results for a few milliseconds at a time and
    // ends the run when the worker is done and nothing is left.
    void Drain(const std::shared_ptr<TRun>& run);
    void Finish(const std::shared_ptr<TRun>& run);

    std::shared_ptr<TRun> FRun;
    QThread* FThread = nullptr;
    bool FRunning = false;
    TConfirmHandler FConfirmHandler;
    std::function<void(int)> FWorkerFileHook;
};
