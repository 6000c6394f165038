#include "publish/UploadPool.h"

#include "foundation/Format.h"
#include "foundation/Gettext.h"
#include "ftp/FtpUtils.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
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
    int Number;          // 2.. (the main connection is 1)
    bool Broken = false; // could not connect or enter the folder: left out from now on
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

TUploadPool::TUploadPool(TExtFtp& main, int connections, const std::atomic<bool>& stop)
    : FMain(main), FStop(stop), FMainSlot(std::make_unique<TSlot>(main)) {
    // Made here, before any transfer, so that Abort never races with them.
    for (int i = 1; i < std::clamp(connections, 1, 8); ++i)
        FWorkers.push_back(std::make_unique<TWorker>(main, i + 1));
}

TUploadPool::~TUploadPool() {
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

int TUploadPool::OpenConnections() const {
    int open = 0;
    for (const auto& w : FWorkers)
        if (!w->Broken && w->Ftp.Connected()) ++open;
    return open;
}

bool TUploadPool::Ready(TWorker& w, TBatch& batch) {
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
    // This batch's log: a connection kept from an earlier folder must not
    // write into that folder's batch, which is gone.
    ftp.Callbacks.OnLog = [&batch, &w](const QString& text) {
        batch.Log(QStringLiteral("[%1] ").arg(w.Number) + text);
    };
    if (!ftp.Connected() && (FStop.load() || !ftp.DoConnect(1, false))) return false;
    if (TExtFtp::SameDir(ftp.fCurrentDir, batch.Folder)) return true;
    return ftp.ChangeToDir(batch.Folder, true);
}

void TUploadPool::Work(TWorker& w, TBatch& batch) {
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
