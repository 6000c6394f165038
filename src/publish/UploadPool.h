#pragma once

#include "publish/FtpCopyUtils.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TExtFtp;

// Sends the files of one remote folder over several connections at once.
// Over a real network every file costs round trips (data connection, STOR,
// the time stamp) rather than bandwidth, so files sent side by side finish
// sooner than the same files one after the other.
//
// The main client takes part with the connection it has; the other
// connections are opened on first use with its settings (and the
// certificate it accepted, never asking again) and kept for the next
// folders. Each works on a thread of its own, but every result, log line and
// progress figure comes back to the caller's thread, so the transfer log and
// the status window see one file at a time, its lines together.
class TUploadPool {
public:
    struct TJob {
        QString Source;   // the local file
        QString SendName; // its name in the remote folder
    };
    struct TDone {
        TJob Job;
        TUploadResult Result;
        bool TimeSet = false;
        QString TimeError;           // the client's report when TimeSet is false
        bool ConnectionLost = false; // the connection that sent it is gone
    };
    using TOnDone = std::function<void(const TDone&)>;
    using TOnProgress = std::function<void(int64_t total, int64_t done)>;
    using TOnLog = std::function<void(const QString&)>;

    // `connections` counts the main client's one (1: no extra connection).
    TUploadPool(TExtFtp& main, int connections, const std::atomic<bool>& stop);
    ~TUploadPool();
    TUploadPool(const TUploadPool&) = delete;
    TUploadPool& operator=(const TUploadPool&) = delete;

    // Sends `jobs` into the main client's current folder (whose listing in
    // main.FList decides about cut files, as for a single upload). A failed
    // or stopped upload ends the batch: files not yet started are left, the
    // ones under way finish. `done` gets every started file in the order
    // they finish; `progress` the bytes of the files under way; `log` the
    // connection messages of the extra connections.
    void Upload(const std::vector<TJob>& jobs, const TOnDone& done, const TOnProgress& progress,
                const TOnLog& log);

    // Reads the listings of `folders` (absolute remote names, as the walk
    // will enter them) on the extra connections while the main one works
    // elsewhere: over a real network a listing costs several round trips,
    // and a walk with little to send spends its time on them. Folders that
    // are not there are simply not read.
    void ReadAhead(const QStringList& folders);
    // Gives the main client the listing of its current folder when it was
    // read ahead (waiting for one under way); false when it was not, and the
    // main client reads it itself. `log` gets the connection messages of the
    // extra connections.
    bool TakeListing(const TOnLog& log);

    // Aborts the transfers under way on every connection (any thread). A
    // file that arrived whole still gets its time: without it the copy would
    // pass for newer than the local file and never be sent again.
    void Abort();

private:
    struct TSlot;
    struct TWorker;
    struct TBatch;
    struct TAhead;
    void Work(TWorker& worker, TBatch& batch);
    bool Ready(TWorker& worker, TBatch& batch);
    // Connects the worker with the main client's settings; its messages go
    // to `log` (any thread).
    bool Connect(TWorker& worker, const std::function<void(const QString&)>& log);
    void ReadAheadOn(TWorker& worker);
    void DrainAheadLog(const TOnLog& log);
    // One file on one connection: the upload, then its time.
    TDone Send(TSlot& slot, const TJob& job, const TCopyProgress& progress);

    TExtFtp& FMain;
    const std::atomic<bool>& FStop;
    std::unique_ptr<TSlot> FMainSlot;
    std::vector<std::unique_ptr<TWorker>> FWorkers;
    std::unique_ptr<TAhead> FAhead;
};
