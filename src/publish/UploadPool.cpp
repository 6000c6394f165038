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
    // Could not connect or enter a folder: left out from now on.
    std::atomic<bool> Broken{false};
    std::thread Thread;
    // Bytes of the file under way (read by the caller's thread).
    std::atomic<int64_t> Total{0};
    std::atomic<int64_t> Done{0};
};

struct TUploadPool::TQueued {
    TJob Job;
    QString Folder; // the remote folder, absolute
    std::shared_ptr<const TFileList> Listing;
};

// What the connections share, under Lock.
struct TUploadPool::TShared {
    struct TListing {
        std::vector<TFtpListEntry> Entries;
        bool Mlsd = false;
    };
    std::mutex Lock;
    std::condition_variable Changed;
    // Not started; a job given back goes first. Jobs of folders the walk
    // has left are the other connections' (Finish sends what they leave).
    std::deque<TQueued> Jobs;
    int Running = 0; // taken and not finished
    bool MainSending = false;
    bool Halted = false; // a failed upload: nothing more is started
    bool Quit = false;
    std::deque<TDone> Finished;
    std::deque<QString> LogLines;
    // Listings to read ahead, keyed by the folder's absolute name.
    std::deque<QString> Ahead; // not started
    std::set<QString> Reading;
    std::map<QString, TListing> Read;
    std::set<QString> Tried; // every folder a connection tried to read

    std::deque<TQueued>::iterator JobFor(const QString& folder) {
        return std::find_if(Jobs.begin(), Jobs.end(),
                            [&](const TQueued& q) { return q.Folder == folder; });
    }
    bool HasJobFor(const QString& folder) { return JobFor(folder) != Jobs.end(); }
    void Finish(TDone done) {
        if (done.Result.Code != frOk) Halted = true;
        Finished.push_back(std::move(done));
        --Running;
        Changed.notify_all();
    }
};

TUploadPool::TUploadPool(TExtFtp& main, int connections, const std::atomic<bool>& stop,
                         TOnDone done, TOnProgress progress, TOnLog log)
    : FMain(main), FStop(stop), FOnDone(std::move(done)), FOnProgress(std::move(progress)),
      FOnLog(std::move(log)), FMainSlot(std::make_unique<TSlot>(main)),
      FShared(std::make_unique<TShared>()) {
    // Made here, before any transfer, so that Abort never races with them.
    for (int i = 1; i < std::clamp(connections, 1, 8); ++i)
        FWorkers.push_back(std::make_unique<TWorker>(main, i + 1));
}

TUploadPool::~TUploadPool() {
    {
        std::lock_guard<std::mutex> guard(FShared->Lock);
        FShared->Quit = true;
        FShared->Jobs.clear();
        FShared->Ahead.clear();
        FShared->Changed.notify_all();
    }
    for (auto& w : FWorkers) {
        w->Slot.Abort();
        if (w->Thread.joinable()) w->Thread.join();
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

void TUploadPool::StartWorkers() {
    for (auto& w : FWorkers) {
        if (w->Thread.joinable()) continue;
        TWorker* worker = w.get();
        w->Thread = std::thread([this, worker] { Run(*worker); });
    }
}

TUploadPool::TDone TUploadPool::Send(TSlot& slot, const TJob& job, const TCopyProgress& progress,
                                     const std::function<bool()>& more) {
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
    done.TimeSet = slot.Ftp.SetTimeStampFromFile(job.Source, job.SendName, true, more());
    if (!done.TimeSet) done.TimeError = slot.Ftp.ErrorReport();
    slot.Ftp.Callbacks.OnIdle = idle;
    {
        std::lock_guard<std::mutex> guard(slot.Lock);
        slot.Finishing = false;
        if (FStop.load()) slot.Ftp.AbortTransfer();
    }
    return done;
}

namespace {

// Enters `folder` where a transfer follows at once: one round trip for the
// change of folder, its check and the next data connection's port.
bool EnterForTransfer(TExtFtp& ftp, const QString& folder) {
    ftp.fTransferFollowsCwd = true;
    const bool entered = ftp.ChangeToDir(folder, true);
    ftp.fTransferFollowsCwd = false;
    return entered;
}

} // namespace

bool TUploadPool::Connect(TWorker& w) {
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
        TShared& s = *FShared;
        ftp.Callbacks.OnLog = [&s, &w](const QString& text) {
            std::lock_guard<std::mutex> guard(s.Lock);
            s.LogLines.push_back(QStringLiteral("[%1] ").arg(w.Number) + text);
        };
    }
    return ftp.Connected() || (!FStop.load() && ftp.DoConnect(1, false));
}

void TUploadPool::Run(TWorker& w) {
    TShared& s = *FShared;
    for (;;) {
        std::unique_lock<std::mutex> lock(s.Lock);
        // The last file waiting is the main connection's when it is free:
        // it is in that folder already, and a connection not opened yet
        // would take longer to start than the file takes.
        const auto jobForMe = [&] {
            return !s.Halted && !FStop.load() &&
                   (s.Jobs.size() >= 2 || (!s.Jobs.empty() && s.MainSending && w.Ftp.Connected()));
        };
        s.Changed.wait(lock, [&] {
            return s.Quit ||
                   (!w.Broken.load() && (jobForMe() || (!FStop.load() && !s.Ahead.empty())));
        });
        if (s.Quit) return;
        if (jobForMe()) {
            TQueued queued = std::move(s.Jobs.front());
            s.Jobs.pop_front();
            ++s.Running;
            lock.unlock();
            SendOn(w, queued);
            continue;
        }
        const QString folder = s.Ahead.front();
        s.Ahead.pop_front();
        s.Reading.insert(folder);
        lock.unlock();
        ReadListingOn(w, folder);
    }
}

void TUploadPool::SendOn(TWorker& w, TQueued& q) {
    TShared& s = *FShared;
    const bool ready = Connect(w) && (TExtFtp::SameDir(w.Ftp.fCurrentDir, q.Folder) ||
                                      EnterForTransfer(w.Ftp, q.Folder));
    std::unique_lock<std::mutex> lock(s.Lock, std::defer_lock);
    if (!ready) {
        const QString reason = w.Ftp.ErrorReport();
        w.Broken = true;
        w.Ftp.Disconnect();
        lock.lock();
        s.Jobs.push_front(std::move(q));
        --s.Running;
        if (!FStop.load())
            s.LogLines.push_back(FormatSafe(Tr("Connection %s could not be used, the others go on"),
                                            {QString::number(w.Number)}) +
                                 QStringLiteral(" - ") + reason);
        s.Changed.notify_all();
        return;
    }
    w.Ftp.FList = *q.Listing;
    w.Ftp.fValidDirectoryListing = true;
    TDone done = Send(
        w.Slot, q.Job,
        [&w](int64_t total, int64_t sent) {
            w.Total.store(total);
            w.Done.store(sent);
        },
        [&] {
            std::lock_guard<std::mutex> guard(s.Lock);
            return !s.Halted && !FStop.load() && !s.Jobs.empty() &&
                   s.Jobs.front().Folder == q.Folder;
        });
    w.Total.store(0);
    w.Done.store(0);
    lock.lock();
    s.Finish(std::move(done));
}

void TUploadPool::ReadAhead(const QStringList& folders) {
    {
        std::lock_guard<std::mutex> guard(FShared->Lock);
        if (FShared->Quit) return;
        for (const QString& f : folders) {
            const QString key = TExtFtp::ExpectedDir(QString(), f);
            if (!FShared->Reading.count(key) && !FShared->Read.count(key))
                FShared->Ahead.push_back(key);
        }
        FShared->Changed.notify_all();
    }
    StartWorkers();
}

void TUploadPool::ReadListingOn(TWorker& w, const QString& folder) {
    TShared& s = *FShared;
    bool ok = false;
    TShared::TListing listing;
    if (!Connect(w)) {
        w.Broken = true;
        w.Ftp.ErrorReport();
        w.Ftp.Disconnect();
    } else if (EnterForTransfer(w.Ftp, folder) && w.Ftp.GetFileList()) {
        listing.Entries = w.Ftp.Listing();
        listing.Mlsd = w.Ftp.ListingIsMlsd();
        ok = true;
    } else {
        w.Ftp.ErrorReport(); // not there (yet): the main client finds out itself
    }
    std::lock_guard<std::mutex> guard(s.Lock);
    s.Reading.erase(folder);
    s.Tried.insert(folder);
    if (ok) s.Read[folder] = std::move(listing);
    s.Changed.notify_all();
}

bool TUploadPool::TakeListing() {
    TShared& s = *FShared;
    const QString key = TExtFtp::ExpectedDir(QString(), FMain.fCurrentDir);
    bool found = false;
    TShared::TListing listing;
    {
        std::unique_lock<std::mutex> lock(s.Lock);
        // Not started yet: reading it here is as quick as waiting for it.
        const auto queued = std::find(s.Ahead.begin(), s.Ahead.end(), key);
        if (queued != s.Ahead.end()) s.Ahead.erase(queued);
        while (s.Reading.count(key) && !FStop.load())
            s.Changed.wait_for(lock, std::chrono::milliseconds(100));
        const auto read = s.Read.find(key);
        if (read != s.Read.end()) {
            listing = std::move(read->second);
            s.Read.erase(read);
            found = !FStop.load();
        }
    }
    Drain();
    if (found) FMain.TakeListing(std::move(listing.Entries), listing.Mlsd);
    return found;
}

TUploadPool::TAheadState TUploadPool::AheadState(const QString& folder) {
    TShared& s = *FShared;
    const QString key = TExtFtp::ExpectedDir(QString(), folder);
    std::unique_lock<std::mutex> lock(s.Lock);
    const auto queued = std::find(s.Ahead.begin(), s.Ahead.end(), key);
    if (queued != s.Ahead.end()) {
        s.Ahead.erase(queued);
        return afNotRead;
    }
    while (s.Reading.count(key) && !FStop.load())
        s.Changed.wait_for(lock, std::chrono::milliseconds(100));
    if (s.Read.count(key)) return afRead;
    return s.Tried.count(key) ? afMissing : afNotRead;
}

void TUploadPool::Drain() {
    std::deque<TDone> finished;
    std::deque<QString> lines;
    {
        std::lock_guard<std::mutex> guard(FShared->Lock);
        finished.swap(FShared->Finished);
        lines.swap(FShared->LogLines);
    }
    for (const QString& line : lines)
        if (FOnLog) FOnLog(line);
    for (const TDone& d : finished)
        if (FOnDone) FOnDone(d);
    if (FOnProgress) {
        int64_t total = FMainTotal, done = FMainDone;
        for (const auto& w : FWorkers) {
            total += w->Total.load();
            done += w->Done.load();
        }
        FOnProgress(total, done);
    }
}

void TUploadPool::SendOnMain(TQueued& q) {
    TShared& s = *FShared;
    TDone done = Send(
        *FMainSlot, q.Job,
        [&](int64_t total, int64_t sent) {
            FMainTotal = total;
            FMainDone = sent;
            Drain();
        },
        [&] {
            std::lock_guard<std::mutex> guard(s.Lock);
            return !s.Halted && !FStop.load() && s.HasJobFor(q.Folder);
        });
    FMainTotal = FMainDone = 0;
    std::lock_guard<std::mutex> guard(s.Lock);
    s.MainSending = false;
    s.Finish(std::move(done));
}

void TUploadPool::Upload(const std::vector<TJob>& jobs) {
    if (jobs.empty()) return;
    TShared& s = *FShared;
    const QString folder = FMain.fCurrentDir;
    {
        const auto listing = std::make_shared<const TFileList>(FMain.FList);
        std::lock_guard<std::mutex> guard(s.Lock);
        for (const TJob& job : jobs)
            s.Jobs.push_back({job, folder, listing});
        s.Changed.notify_all();
    }
    StartWorkers();
    for (;;) {
        Drain();
        std::optional<TQueued> mine;
        {
            std::unique_lock<std::mutex> lock(s.Lock);
            if (s.Halted || FStop.load()) break;
            const auto it = s.JobFor(folder);
            if (it == s.Jobs.end()) break; // all under way
            // The walk finds the files for everybody: while the others
            // have enough to do, it goes on to the next folder and leaves
            // them the rest of this one. A lone file is sent here: no other
            // connection takes the last one while this one is free.
            const size_t enough =
                2 *
                static_cast<size_t>(std::count_if(FWorkers.begin(), FWorkers.end(),
                                                  [](const auto& w) { return !w->Broken.load(); }));
            if (s.Jobs.size() >= 2 && s.Jobs.size() <= enough) break;
            mine = std::move(*it);
            s.Jobs.erase(it);
            ++s.Running;
            s.MainSending = true;
            s.Changed.notify_all();
        }
        SendOnMain(*mine);
    }
    Drain();
}

void TUploadPool::Finish() {
    TShared& s = *FShared;
    // The main connection helps with what is left, wherever it is; it comes
    // back to its folder (and its listing) afterwards.
    const QString home = FMain.fCurrentDir;
    const TFileList homeList = FMain.FList;
    const bool homeListValid = FMain.fValidDirectoryListing;
    bool moved = false;
    for (;;) {
        Drain();
        std::optional<TQueued> mine;
        {
            std::unique_lock<std::mutex> lock(s.Lock);
            if (s.Halted || FStop.load()) s.Jobs.clear(); // not started, and they stay so
            if (s.Jobs.empty()) {
                if (s.Running == 0 && s.Finished.empty() && s.LogLines.empty()) break;
                s.Changed.wait_for(lock, std::chrono::milliseconds(100));
                continue;
            }
            // Its own folder's files first: they need no change of folder.
            auto it = std::find_if(s.Jobs.begin(), s.Jobs.end(), [&](const TQueued& q) {
                return TExtFtp::SameDir(q.Folder, FMain.fCurrentDir);
            });
            if (it == s.Jobs.end()) it = s.Jobs.begin();
            mine = std::move(*it);
            s.Jobs.erase(it);
            ++s.Running;
            s.MainSending = true;
            s.Changed.notify_all();
        }
        if (!TExtFtp::SameDir(mine->Folder, FMain.fCurrentDir)) {
            moved = true;
            if (!FMain.ChangeToDir(mine->Folder, true)) {
                TDone failed;
                failed.Job = mine->Job;
                failed.Result.Code = FMain.Connected() ? frRefused : frConnectionLost;
                failed.Result.Error = FMain.ErrorReport();
                failed.ConnectionLost = !FMain.Connected();
                std::lock_guard<std::mutex> guard(s.Lock);
                s.MainSending = false;
                s.Finish(std::move(failed));
                continue;
            }
        }
        FMain.FList = *mine->Listing;
        FMain.fValidDirectoryListing = true;
        SendOnMain(*mine);
    }
    if (moved && FMain.Connected() && !FStop.load()) {
        if (!FMain.ChangeToDir(home, true)) FOnLog(FMain.ErrorReport());
    }
    FMain.FList = homeList;
    FMain.fValidDirectoryListing = homeListValid;
}
