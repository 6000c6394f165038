#pragma once

#include "tools/Anchors.h"

#include <QObject>
#include <atomic>
#include <memory>

class QThread;

// Runs one anchor scan at a time on a worker thread. The signals come in the
// thread this object lives in (the window's), so receivers may touch widgets;
// the window's thread never waits for the worker while it runs.
class TAnchorRunner : public QObject {
    Q_OBJECT
public:
    explicit TAnchorRunner(QObject* parent = nullptr);
    // Stops a run and waits for its thread.
    ~TAnchorRunner() override;

    // False while a run is under way (nothing is started then).
    bool Start(const Anchors::TScanRequest& request);
    // Asks the run to end after the current file; Finished follows with Cancelled set.
    void Stop();
    // Stops and waits; no signal of that run comes after this returns.
    void StopAndWait();
    bool Running() const { return FThread != nullptr; }

signals:
    // The latest progress: index of the file just done and the list's size.
    void Progress(int index, int count);
    void Finished(const Anchors::TScanSummary& summary);

private:
    struct TRun;
    void Finish(const std::shared_ptr<TRun>& run);

    std::shared_ptr<TRun> FRun;
    QThread* FThread = nullptr;
};
