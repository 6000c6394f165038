/*
 * Runs Anchors::Scan on a QThread created for each run, sharing a TRun between the window's thread
 * and the worker. The worker stores the summary under the mutex and posts Finish back to this
 * object's thread. Callbacks compare their run with FRun, so those of a run dropped by StopAndWait
 * do nothing. Progress is throttled before it is posted.
 */
#include "tools/AnchorRunner.h"

#include <QElapsedTimer>
#include <QThread>

#include <mutex>

namespace {

// A bar needs no more than a few steps a second.
constexpr qint64 ProgressIntervalNs = 30'000'000;

} // namespace

// Held by shared_ptr so it outlives whichever side finishes last. ProgressPending lets at most one
// queued progress call be in flight.
struct TAnchorRunner::TRun {
    std::atomic<bool> Stop{false};
    std::atomic<bool> ProgressPending{false};
    std::atomic<int> Index{0};
    std::atomic<int> Count{0};
    std::mutex Mutex;
    Anchors::TScanSummary Summary; // guarded by Mutex
};

TAnchorRunner::TAnchorRunner(QObject* parent) : QObject(parent) {}

TAnchorRunner::~TAnchorRunner() {
    StopAndWait();
}

bool TAnchorRunner::Start(const Anchors::TScanRequest& request) {
    if (FThread) return false;
    auto run = std::make_shared<TRun>();
    FRun = run;
    FThread = QThread::create([this, run, request] {
        QElapsedTimer since;
        since.start();
        auto progress = [this, run, &since](int index, int count) {
            run->Index = index;
            run->Count = count;
            // Index and Count are always stored, but a call is posted only after 30 ms and when
            // none is pending, so the posted call reads the latest values.
            if (since.nsecsElapsed() < ProgressIntervalNs || run->ProgressPending.exchange(true))
                return;
            since.restart();
            QMetaObject::invokeMethod(
                this,
                [this, run] {
                    run->ProgressPending = false;
                    if (run == FRun) emit Progress(run->Index, run->Count);
                },
                Qt::QueuedConnection);
        };
        Anchors::TScanSummary summary = Anchors::Scan(request, progress, &run->Stop);
        {
            const std::lock_guard lock(run->Mutex);
            run->Summary = std::move(summary);
        }
        QMetaObject::invokeMethod(
            this, [this, run] { Finish(run); }, Qt::QueuedConnection);
    });
    FThread->setObjectName(QStringLiteral("AnchorScan"));
    FThread->start();
    return true;
}

// A stale run is ignored. Thread and run are cleared before the signals, so Running() is false in
// receivers and they may start again.
void TAnchorRunner::Finish(const std::shared_ptr<TRun>& run) {
    if (run != FRun) return;
    FThread->wait();
    delete FThread;
    FThread = nullptr;
    FRun.reset();
    Anchors::TScanSummary summary;
    {
        const std::lock_guard lock(run->Mutex);
        summary = std::move(run->Summary);
    }
    // Re-sends the last values, which throttling may have skipped.
    if (run->Count > 0) emit Progress(run->Index, run->Count);
    emit Finished(summary);
}

void TAnchorRunner::Stop() {
    if (FRun) FRun->Stop = true;
}

void TAnchorRunner::StopAndWait() {
    if (!FThread) return;
    Stop();
    FThread->wait();
    delete FThread;
    FThread = nullptr;
    // The worker's queued finish no longer matches a run and is dropped.
    FRun.reset();
}
