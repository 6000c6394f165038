#include "tools/SearchRunner.h"

#include <QPointer>
#include <QThread>

using namespace FileSearch;

// What the worker and the window's thread share for one run. Everything the
// worker hands over travels as a copy inside a queued call; only the stop
// flag, the pending answer and the latest progress are shared.
struct TSearchRunner::TRun {
    std::atomic<bool> Stop{false};
    std::mutex Mutex;
    std::condition_variable Answered;
    std::optional<TReplaceAnswer> Answer; // guarded by Mutex
    std::atomic<int> ProgressIndex{0};
    std::atomic<int> ProgressCount{0};
    std::atomic<bool> ProgressPending{false};
};

TSearchRunner::TSearchRunner(QObject* parent) : QObject(parent) {}

TSearchRunner::~TSearchRunner() {
    StopAndWait();
}

bool TSearchRunner::Start(const TSearchRequest& request) {
    if (FRunning) return false;
    auto run = std::make_shared<TRun>();
    FRun = run;
    FRunning = true;
    const auto hook = FWorkerFileHook;
    FThread = QThread::create([this, run, request, hook] {
        TSearchCallbacks callbacks;
        callbacks.Progress = [this, run, hook](int index, int count) {
            run->ProgressIndex = index;
            run->ProgressCount = count;
            // A many-file run must not flood the window with one call per
            // file: while a progress call is pending it picks up the latest.
            if (!run->ProgressPending.exchange(true)) {
                QMetaObject::invokeMethod(
                    this,
                    [this, run] {
                        run->ProgressPending = false;
                        if (run != FRun) return;
                        emit Progress(run->ProgressIndex, run->ProgressCount);
                    },
                    Qt::QueuedConnection);
            }
            if (hook) hook(index);
        };
        callbacks.FileDone = [this, run](const TTextInfo& file) {
            QMetaObject::invokeMethod(
                this,
                [this, run, file] {
                    if (run == FRun) emit FileDone(file);
                },
                Qt::QueuedConnection);
        };
        callbacks.Skipped = [this, run](const TSkippedFile& file) {
            QMetaObject::invokeMethod(
                this,
                [this, run, file] {
                    if (run == FRun) emit FileSkipped(file);
                },
                Qt::QueuedConnection);
        };
        callbacks.Confirm = [this, run](const TConfirmRequest& confirm) {
            return AskFromWorker(run, confirm);
        };
        const TSearchSummary summary = RunSearch(request, callbacks, &run->Stop);
        QMetaObject::invokeMethod(
            this, [this, run, summary] { Done(run, summary); }, Qt::QueuedConnection);
    });
    FThread->setObjectName(QStringLiteral("FileSearch"));
    FThread->start();
    emit Started();
    return true;
}

TReplaceAnswer TSearchRunner::AskFromWorker(const std::shared_ptr<TRun>& run,
                                            const TConfirmRequest& request) {
    {
        const std::lock_guard lock(run->Mutex);
        run->Answer.reset();
    }
    if (run->Stop) return raCancel;
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<TSearchRunner>(this), run, request] {
            TReplaceAnswer answer = raCancel;
            if (self && run == self->FRun && !run->Stop && self->FConfirmHandler) {
                // A copy: the dialog's event loop may see this object go.
                const TConfirmHandler handler = self->FConfirmHandler;
                answer = handler(request);
            }
            {
                const std::lock_guard lock(run->Mutex);
                run->Answer = answer;
            }
            run->Answered.notify_all();
        },
        Qt::QueuedConnection);
    // Stop() wakes the worker too, so a run that is told to end never waits
    // for a dialog nobody will answer.
    std::unique_lock lock(run->Mutex);
    run->Answered.wait(lock, [&run] { return run->Answer.has_value() || run->Stop.load(); });
    if (!run->Answer) return raCancel;
    return *run->Answer;
}

void TSearchRunner::Done(const std::shared_ptr<TRun>& run, const TSearchSummary& summary) {
    if (run != FRun) return;
    // The worker has nothing left to do but return.
    FThread->wait();
    delete FThread;
    FThread = nullptr;
    FRun.reset();
    FRunning = false;
    // Every call the worker queued before this one has been delivered.
    emit Finished(summary);
}

void TSearchRunner::Stop() {
    if (!FRun) return;
    {
        const std::lock_guard lock(FRun->Mutex);
        FRun->Stop = true;
    }
    FRun->Answered.notify_all();
}

void TSearchRunner::StopAndWait() {
    if (!FRunning) return;
    Stop();
    FThread->wait();
    delete FThread;
    FThread = nullptr;
    // Calls the worker queued are dropped: they no longer match the run.
    FRun.reset();
    FRunning = false;
}
