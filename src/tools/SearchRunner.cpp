#include "tools/SearchRunner.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <deque>

using namespace FileSearch;

namespace {

// How long the window's thread hands out results before it lets the event
// loop have a turn (input, painting): a run that finds thousands of files
// must not hold the window.
constexpr qint64 DrainSliceNs = 8'000'000;
constexpr qint64 ProgressIntervalNs = 20'000'000;
constexpr int DrainPauseMs = 4;

} // namespace

// What the worker and the window's thread share for one run. Everything the
// worker hands over is a copy; the window's thread takes it from the queue.
struct TSearchRunner::TRun {
    std::atomic<bool> Stop{false};
    std::mutex Mutex;
    std::condition_variable Answered;
    // Guarded by Mutex:
    std::optional<TReplaceAnswer> Answer;
    std::deque<std::function<void()>> Results;
    bool DrainPending = false;
    bool WorkerDone = false;
    TSearchSummary Summary;
    // Latest progress, merged while a progress call is pending.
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
        QElapsedTimer sinceProgress;
        sinceProgress.start();
        callbacks.Progress = [this, run, hook, &sinceProgress](int index, int count) {
            run->ProgressIndex = index;
            run->ProgressCount = count;
            // A bar needs no more than a few steps a second; the last one is
            // reported when the run ends.
            if (sinceProgress.nsecsElapsed() >= ProgressIntervalNs &&
                !run->ProgressPending.exchange(true)) {
                sinceProgress.restart();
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
            Post(run, [this, file] { emit FileDone(file); });
        };
        callbacks.Skipped = [this, run](const TSkippedFile& file) {
            Post(run, [this, file] { emit FileSkipped(file); });
        };
        callbacks.Confirm = [this, run](const TConfirmRequest& confirm) {
            return AskFromWorker(run, confirm);
        };
        TSearchSummary summary = RunSearch(request, callbacks, &run->Stop);
        bool post = false;
        {
            const std::lock_guard lock(run->Mutex);
            run->Summary = std::move(summary);
            run->WorkerDone = true;
            post = !std::exchange(run->DrainPending, true);
        }
        if (post)
            QMetaObject::invokeMethod(
                this, [this, run] { Drain(run); }, Qt::QueuedConnection);
    });
    FThread->setObjectName(QStringLiteral("FileSearch"));
    FThread->start();
    emit Started();
    return true;
}

void TSearchRunner::Post(const std::shared_ptr<TRun>& run, std::function<void()> emitter) {
    bool post = false;
    {
        const std::lock_guard lock(run->Mutex);
        run->Results.push_back(std::move(emitter));
        post = !std::exchange(run->DrainPending, true);
    }
    if (post)
        QMetaObject::invokeMethod(
            this, [this, run] { Drain(run); }, Qt::QueuedConnection);
}

void TSearchRunner::Drain(const std::shared_ptr<TRun>& run) {
    if (run != FRun) return;
    QElapsedTimer slice;
    slice.start();
    bool emitted = false;
    for (;;) {
        std::function<void()> emitter;
        bool finished = false;
        bool again = false;
        {
            const std::lock_guard lock(run->Mutex);
            if (run->Results.empty()) {
                finished = run->WorkerDone;
                // Results come in bursts: while they come, the next ones wait
                // for a drain a few milliseconds later instead of each waking
                // this thread on its own.
                again = emitted && !finished;
                if (!again) run->DrainPending = false;
            } else {
                emitter = std::move(run->Results.front());
                run->Results.pop_front();
            }
        }
        if (!emitter) {
            if (finished) Finish(run);
            if (again) QTimer::singleShot(DrainPauseMs, this, [this, run] { Drain(run); });
            return;
        }
        emitted = true;
        emitter();
        // A receiver may have stopped and dropped the run.
        if (run != FRun) return;
        if (slice.nsecsElapsed() > DrainSliceNs) {
            // The rest after the events that queued up meanwhile.
            QMetaObject::invokeMethod(
                this, [this, run] { Drain(run); }, Qt::QueuedConnection);
            return;
        }
    }
}

void TSearchRunner::Finish(const std::shared_ptr<TRun>& run) {
    // The worker has nothing left to do but return.
    FThread->wait();
    delete FThread;
    FThread = nullptr;
    FRun.reset();
    FRunning = false;
    TSearchSummary summary;
    {
        const std::lock_guard lock(run->Mutex);
        summary = std::move(run->Summary);
    }
    // The last steps were not reported on their own; a progress call still on
    // its way no longer counts.
    if (run->ProgressCount > 0) emit Progress(run->ProgressIndex, run->ProgressCount);
    emit Finished(summary);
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
