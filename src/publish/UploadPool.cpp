#include "publish/UploadPool.h"

#include "foundation/Format.h"
#include "foundation/Gettext.h"
#include "ftp/FtpUtils.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

// A connection and what it is doing, so that a stop aborts connecting and
// sending but never the time stamp of a file that arrived whole.
struct TUploadPool::TSlot {
    explicit TSlot(TExtFtp& ftp) : Ftp(ftp) {}
    TExtFtp& Ftp;
    std::mutex Lock;
    bool Finishing = false; // written under Lock by the connection's own thread
    void Abort() {
        std::lock_guard<std::mutex> guard(Lock);
        if (!Finishing) Ftp.AbortTransfer();
    }
};

struct TUploadPool::TWorker {
    TWorker(const TExtFtp& main, int number) : Ftp(main.TlsFiles), Slot(Ftp), Number(number) {}
    TExtFtp Ftp;
    TSlot Slot;
    int Number; // 2.. (the main connection is 1)
    // Could not connect or enter the folder: left out from now on.
    std::atomic<bool> Broken{false};
    // Held by whoever uses the connection: an upload batch or a listing
    // read ahead.
    std::mutex Busy;
    std::thread Ahead;         // reads listings ahead while there are any to read
    bool AheadRunning = false; // under TAhead::Lock
    // Bytes of the file under way (read by the caller's thread).
    std::atomic<int64_t> Total{0};
    std::atomic<int64_t> Done{0};
};

// What the connections of one Upload call share.
struct TUploadPool::TBatch {
    const std::vector<TJob>* Jobs = nullptr;
    QString Folder;
    TFileList Listing;
    std::mutex Lock;
    std::condition_variable Changed;
    size_t Next = 0;
    std::deque<size_t> GivenBack; // jobs of a connection that could not start them
    std::deque<TDone> Finished;
    std::deque<QString> LogLines;
    int Running = 0;
    bool Halted = false; // a failed upload: nothing more is started

    // The next job to start, or none (all started, halted or stopped).
    std::optional<size_t> Take(const std::atomic<bool>& stop) {
        std::lock_guard<std::mutex> guard(Lock);
        if (Halted || stop.load()) return std::nullopt;
        if (!GivenBack.empty()) {
            const size_t job = GivenBack.front();
            GivenBack.pop_front();
            return job;
        }
        if (Next < Jobs->size()) return Next++;
        return std::nullopt;
    }
    void Finish(TDone done) {
        std::lock_guard<std::mutex> guard(Lock);
        if (done.Result.Code != frOk) Halted = true;
        Finished.push_back(std::move(done));
        Changed.notify_all();
    }
    void Log(const QString& text) {
        std::lock_guard<std::mutex> guard(Lock);
        LogLines.push_back(text);
    }
};

// Listings read ahead, keyed by the folder's absolute name.
struct TUploadPool::TAhead {
    struct TListing {
        std::vector<TFtpListEntry> Entries;
        bool Mlsd = false;
    };
    std::mutex Lock;
    std::condition_variable Changed;
    std::deque<QString> Queue; // not started
    std::set<QString> Reading;
    std::map<QString, TListing> Read;
    std::deque<QString> LogLines;
    bool Quit = false;
};

TUploadPool::TUploadPool(TExtFtp& main, int connections, const std::atomic<bool>& stop)
    : FMain(main), FStop(stop), FMainSlot(std::make_unique<TSlot>(main)),
      FAhead(std::make_unique<TAhead>()) {
    // Made here, before any transfer, so that Abort never races with them.
    for (int i = 1; i < std::clamp(connections, 1, 8); ++i)
        FWorkers.push_back(std::make_unique<TWorker>(main, i + 1));
}

TUploadPool::~TUploadPool() {
    {
        std::lock_guard<std::mutex> guard(FAhead->Lock);
        FAhead->Quit = true;
        FAhead->Queue.clear();
    }
    for (auto& w : FWorkers) {
        w->Slot.Abort();
        if (w->Ahead.joinable()) w->Ahead.join();
    }
    for (auto& w : FWorkers) {
        w->Ftp.fAborted.store(false);
        w->Ftp.Disconnect();
    }
}

void TUploadPool::Abort() {
    FMainSlot->Abort();
    for (auto& w : FWorkers)
        w->Slot.Abort();
}

TUploadPool::TDone TUploadPool::Send(TSlot& slot, const TJob& job, const TCopyProgress& progress) {
    TDone done;
    done.Job = job;
    // A stop that came before this file began reaches it here.
    if (FStop.load()) slot.Abort();
    done.Result = UploadFtpFile(slot.Ftp, job.Source, job.SendName, progress);
    if (done.Result.Code != frOk) {
        done.ConnectionLost = !slot.Ftp.Connected();
        return done;
    }
    {
        // From here a stop waits for the time stamp (one short command).
        std::lock_guard<std::mutex> guard(slot.Lock);
        slot.Finishing = true;
        slot.Ftp.fAborted.store(false);
    }
    const auto idle = std::exchange(slot.Ftp.Callbacks.OnIdle, nullptr);
    done.TimeSet = slot.Ftp.SetTimeStampFromFile(job.Source, job.SendName, true);
    if (!done.TimeSet) done.TimeError = slot.Ftp.ErrorReport();
    slot.Ftp.Callbacks.OnIdle = idle;
    {
        std::lock_guard<std::mutex> guard(slot.Lock);
        slot.Finishing = false;
        if (FStop.load()) slot.Ftp.AbortTransfer();
    }
    return done;
}

bool TUploadPool::Ready(TWorker& w, TBatch& batch) {
    // This batch's log: a connection kept from an earlier folder must not
    // write into that folder's batch, which is gone.
    if (!Connect(w, [&batch](const QString& text) { batch.Log(text); })) return false;
    if (TExtFtp::SameDir(w.Ftp.fCurrentDir, batch.Folder)) return true;
    return w.Ftp.ChangeToDir(batch.Folder, true);
}

bool TUploadPool::Connect(TWorker& w, const std::function<void(const QString&)>& log) {
    TExtFtp& ftp = w.Ftp;
    if (!ftp.Connected()) {
        // The main client's settings as they are now: a certificate accepted
        // in this run is pinned there, so nobody is asked again and another
        // certificate on this connection is refused.
        ftp.Settings = FMain.Settings;
        ftp.fCertPwd = FMain.fCertPwd;
        ftp.CMode = FMain.CMode;
        ftp.fQuotes = FMain.fQuotes;
        ftp.fTLS = FMain.fTLS;
        ftp.fRepl = FMain.fRepl;
        ftp.fTimeOffset = FMain.fTimeOffset;
        ftp.Callbacks = TFtpCallbacks();
        ftp.Callbacks.OnRefusal = [](int, const QString&) {};
        // Whoever asks for the stop, it reaches this connection too.
        ftp.Callbacks.OnIdle = [this, &w] {
            if (FStop.load()) w.Slot.Abort();
        };
    }
    ftp.Callbacks.OnLog = [log, &w](const QString& text) {
        log(QStringLiteral("[%1] ").arg(w.Number) + text);
    };
    return ftp.Connected() || (!FStop.load() && ftp.DoConnect(1, false));
}

void TUploadPool::ReadAhead(const QStringList& folders) {
    {
        std::lock_guard<std::mutex> guard(FAhead->Lock);
        if (FAhead->Quit) return;
        for (const QString& f : folders) {
            const QString key = TExtFtp::ExpectedDir(QString(), f);
            if (!FAhead->Reading.count(key) && !FAhead->Read.count(key))
                FAhead->Queue.push_back(key);
        }
    }
    int wanted = static_cast<int>(folders.size());
    for (auto& w : FWorkers) {
        if (wanted <= 0) break;
        if (w->Broken.load()) continue;
        --wanted;
        std::unique_lock<std::mutex> lock(FAhead->Lock);
        if (w->AheadRunning) continue;
        w->AheadRunning = true;
        lock.unlock();
        if (w->Ahead.joinable()) w->Ahead.join(); // one that ran out of work
        TWorker* worker = w.get();
        w->Ahead = std::thread([this, worker] { ReadAheadOn(*worker); });
    }
}

void TUploadPool::ReadAheadOn(TWorker& w) {
    TAhead& a = *FAhead;
    for (;;) {
        QString folder;
        {
            std::lock_guard<std::mutex> guard(a.Lock);
            if (a.Quit || a.Queue.empty() || FStop.load() || w.Broken.load()) {
                w.AheadRunning = false;
                a.Changed.notify_all();
                return;
            }
            folder = a.Queue.front();
            a.Queue.pop_front();
            a.Reading.insert(folder);
        }
        bool ok = false;
        TAhead::TListing listing;
        {
            std::lock_guard<std::mutex> busy(w.Busy);
            const bool connected = Connect(w, [&a](const QString& text) {
                std::lock_guard<std::mutex> guard(a.Lock);
                a.LogLines.push_back(text);
            });
            if (!connected) {
                w.Broken = true;
                w.Ftp.ErrorReport();
                w.Ftp.Disconnect();
            } else if (w.Ftp.ChangeToDir(folder, true) && w.Ftp.GetFileList()) {
                listing.Entries = w.Ftp.Listing();
                listing.Mlsd = w.Ftp.ListingIsMlsd();
                ok = true;
            } else {
                w.Ftp.ErrorReport(); // not there (yet): the main client finds out itself
            }
        }
        std::lock_guard<std::mutex> guard(a.Lock);
        a.Reading.erase(folder);
        if (ok) a.Read[folder] = std::move(listing);
        a.Changed.notify_all();
    }
}

void TUploadPool::DrainAheadLog(const TOnLog& log) {
    std::deque<QString> lines;
    {
        std::lock_guard<std::mutex> guard(FAhead->Lock);
        lines.swap(FAhead->LogLines);
    }
    for (const QString& line : lines)
        if (log) log(line);
}

bool TUploadPool::TakeListing(const TOnLog& log) {
    const QString key = TExtFtp::ExpectedDir(QString(), FMain.fCurrentDir);
    bool found = false;
    TAhead::TListing listing;
    {
        std::unique_lock<std::mutex> lock(FAhead->Lock);
        // Not started yet: reading it here is as quick as waiting for it.
        const auto queued = std::find(FAhead->Queue.begin(), FAhead->Queue.end(), key);
        if (queued != FAhead->Queue.end()) FAhead->Queue.erase(queued);
        while (FAhead->Reading.count(key) && !FStop.load())
            FAhead->Changed.wait_for(lock, std::chrono::milliseconds(100));
        const auto read = FAhead->Read.find(key);
        if (read != FAhead->Read.end()) {
            listing = std::move(read->second);
            FAhead->Read.erase(read);
            found = !FStop.load();
        }
    }
    DrainAheadLog(log);
    if (found) FMain.TakeListing(std::move(listing.Entries), listing.Mlsd);
    return found;
}

void TUploadPool::Work(TWorker& w, TBatch& batch) {
    std::lock_guard<std::mutex> busy(w.Busy);
    while (const std::optional<size_t> job = batch.Take(FStop)) {
        if (!Ready(w, batch)) {
            const QString reason = w.Ftp.ErrorReport();
            w.Broken = true;
            w.Ftp.Disconnect();
            std::lock_guard<std::mutex> guard(batch.Lock);
            batch.GivenBack.push_back(*job);
            if (!FStop.load())
                batch.LogLines.push_back(
                    FormatSafe(Tr("Connection %s could not be used, the others go on"),
                               {QString::number(w.Number)}) +
                    QStringLiteral(" - ") + reason);
            batch.Changed.notify_all();
            return;
        }
        w.Ftp.FList = batch.Listing;
        w.Ftp.fValidDirectoryListing = true;
        TDone done = Send(w.Slot, (*batch.Jobs)[*job], [&w](int64_t total, int64_t sent) {
            w.Total.store(total);
            w.Done.store(sent);
        });
        w.Total.store(0);
        w.Done.store(0);
        const bool failed = done.Result.Code != frOk;
        batch.Finish(std::move(done));
        if (failed) return;
    }
}

void TUploadPool::Upload(const std::vector<TJob>& jobs, const TOnDone& onDone,
                         const TOnProgress& onProgress, const TOnLog& onLog) {
    if (jobs.empty()) return;
    TBatch batch;
    batch.Jobs = &jobs;
    batch.Folder = FMain.fCurrentDir;
    batch.Listing = FMain.FList;

    std::vector<std::thread> threads;
    // No more connections than files: a folder of two files opens no third.
    int wanted = static_cast<int>(jobs.size()) - 1;
    for (auto& w : FWorkers) {
        if (w->Broken || wanted <= 0) continue;
        --wanted;
        {
            std::lock_guard<std::mutex> guard(batch.Lock);
            ++batch.Running;
        }
        TWorker* worker = w.get();
        threads.emplace_back([this, worker, &batch] {
            Work(*worker, batch);
            std::lock_guard<std::mutex> guard(batch.Lock);
            --batch.Running;
            batch.Changed.notify_all();
        });
    }

    int64_t mainTotal = 0, mainDone = 0;
    // Hands what the other connections finished to the caller, here.
    const auto drain = [&] {
        DrainAheadLog(onLog);
        std::deque<TDone> finished;
        std::deque<QString> lines;
        {
            std::lock_guard<std::mutex> guard(batch.Lock);
            finished.swap(batch.Finished);
            lines.swap(batch.LogLines);
        }
        for (const QString& line : lines)
            if (onLog) onLog(line);
        for (const TDone& d : finished)
            if (onDone) onDone(d);
        if (onProgress) {
            int64_t total = mainTotal, done = mainDone;
            for (const auto& w : FWorkers) {
                total += w->Total.load();
                done += w->Done.load();
            }
            onProgress(total, done);
        }
    };

    for (;;) {
        drain();
        if (const std::optional<size_t> job = batch.Take(FStop)) {
            TDone done = Send(*FMainSlot, jobs[*job], [&](int64_t total, int64_t sent) {
                mainTotal = total;
                mainDone = sent;
                drain();
            });
            mainTotal = mainDone = 0;
            batch.Finish(std::move(done));
            continue;
        }
        std::unique_lock<std::mutex> lock(batch.Lock);
        if (batch.Running == 0 && batch.Finished.empty() && batch.LogLines.empty() &&
            (batch.GivenBack.empty() || batch.Halted || FStop.load()))
            break;
        batch.Changed.wait_for(lock, std::chrono::milliseconds(100));
    }
    for (std::thread& t : threads)
        t.join();
    drain();
}
