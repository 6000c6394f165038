#pragma once

#include "publish/FtpCopyUtils.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TExtFtp;

// Sends files over several connections at once. Over a real network every
// file costs round trips (data connection, STOR, the time stamp) rather than
// bandwidth, so files sent side by side finish sooner than the same files
// one after the other.
//
// The main client walks the folders and takes part with the connection it
// has; the other connections are opened on first use with its settings (and
// the certificate it accepted, never asking again) and work through the
// files queued so far, entering each file's folder themselves. So the walk
// goes on to the next folder while the last files of one are still under
// way, and no connection waits for the slowest file of a folder. Each
// connection works on a thread of its own, but every result, log line and
// progress figure comes back to the caller's thread, so the transfer log and
// the status window see one file at a time, its lines together.
class TUploadPool {
public:
    struct TJob {
        QString Source;   // the local file
        QString SendName; // its name in the remote folder
        QString Rel;      // the folder, as the caller names it in its report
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
    // The callbacks are called on the caller's thread, from the calls below:
    // `done` for every started file in the order they finish, `progress`
    // with the bytes of the files under way, `log` with the connection
    // messages of the extra connections.
    TUploadPool(TExtFtp& main, int connections, const std::atomic<bool>& stop, TOnDone done,
                TOnProgress progress, TOnLog log);
    ~TUploadPool();
    TUploadPool(const TUploadPool&) = delete;
    TUploadPool& operator=(const TUploadPool&) = delete;

    // Queues `jobs` for the main client's current folder (whose listing in
    // main.FList decides about cut files, as for a single upload); the main
    // connection sends some of them while the others have plenty to do, and
    // returns when they have little, so that the walk finds more; it does
    // not wait for the files to finish (Finish does). A failed or stopped upload
    // halts the pool: files not yet started are left, the ones under way
    // finish.
    void Upload(const std::vector<TJob>& jobs);
    // Sends what is left (the main connection too, entering other folders
    // and coming back), waits for every file under way and reports them.
    void Finish();

    // Reads the listings of `folders` (absolute remote names, as the walk
    // will enter them) on the extra connections while the main one works
    // elsewhere: over a real network a listing costs several round trips,
    // and a walk with little to send spends its time on them. Folders that
    // are not there are simply not read. Files to send go first.
    void ReadAhead(const QStringList& folders);
    // Gives the main client the listing of its current folder when it was
    // read ahead (waiting for one under way); false when it was not, and the
    // main client reads it itself.
    bool TakeListing();

    // Aborts the transfers under way on every connection (any thread). A
    // file that arrived whole still gets its time: without it the copy would
    // pass for newer than the local file and never be sent again.
    void Abort();

private:
    struct TSlot;
    struct TWorker;
    struct TShared;
    // A connection's thread: files first, then listings to read ahead.
    void Run(TWorker& worker);
    void StartWorkers();
    // Connects the worker with the main client's settings.
    bool Connect(TWorker& worker);
    struct TQueued;
    void SendOn(TWorker& worker, TQueued& queued);
    void ReadListingOn(TWorker& worker, const QString& folder);
    void SendOnMain(TQueued& queued);
    // Some extra connection can still take files.
    bool WorkersLeft() const;
    // Hands what the connections finished and logged to the callbacks.
    void Drain();
    // One file on one connection: the upload, then its time (with the
    // next file's EPSV when `more` says one is waiting in the same folder).
    TDone Send(TSlot& slot, const TJob& job, const TCopyProgress& progress,
               const std::function<bool()>& more);

    TExtFtp& FMain;
    const std::atomic<bool>& FStop;
    TOnDone FOnDone;
    TOnProgress FOnProgress;
    TOnLog FOnLog;
    std::unique_ptr<TSlot> FMainSlot;
    std::vector<std::unique_ptr<TWorker>> FWorkers;
    std::unique_ptr<TShared> FShared;
    int64_t FMainTotal = 0;
    int64_t FMainDone = 0;
};
