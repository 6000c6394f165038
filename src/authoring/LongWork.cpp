/*
 * Runs a long job on a thread of its own while the owner's thread shows its progress. The
 * constructor creates a progress window, a 100 ms timer that copies the worker's percent into the
 * window, and the thread. The thread calls the work with the shared atomic stop flag and percent.
 * Cancelling the window calls Stop. When the thread ends, ThreadFinished stops the timer, hides
 * the window and runs done only if Stop was never called. It then emits Finished and schedules its
 * own deletion.
 */
#include "authoring/LongWork.h"

#include "foundation/Gettext.h"

#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QWidget>

TBackgroundWork::TBackgroundWork(QObject* owner, const QString& title, TLongWork work,
                                 std::function<void()> done)
    : QObject(owner), FWork(std::move(work)), FDone(std::move(done)) {
    setObjectName(QStringLiteral("BackgroundWork"));
    auto* ownerWidget = qobject_cast<QWidget*>(owner);
    FProgress = new QProgressDialog(title, TrD(DomainDialogs, "Cancel"), 0, 100,
                                    ownerWidget ? ownerWidget->window() : nullptr);
    FProgress->setObjectName(QStringLiteral("BackgroundProgress"));
    FProgress->setWindowTitle(title);
    // Not modal: a modal progress window would run the event loop from setValue().
    FProgress->setWindowModality(Qt::NonModal);
    FProgress->setAutoClose(false);
    FProgress->setAutoReset(false);
    FProgress->setMinimumDuration(600);
    FProgress->setValue(0);
    connect(FProgress, &QProgressDialog::canceled, this, &TBackgroundWork::Stop);

    FTimer = new QTimer(this);
    FTimer->setInterval(100);
    connect(FTimer, &QTimer::timeout, this, [this] {
        if (FProgress) FProgress->setValue(FPercent);
    });
    FTimer->start();

    FThread = QThread::create([this] { FWork(FStop, FPercent); });
    connect(FThread, &QThread::finished, this, &TBackgroundWork::ThreadFinished);
    FThread->start();
}

TBackgroundWork::~TBackgroundWork() {
    // The stop flag is set before waiting, so work that checks it can end and let wait() return.
    FStop = true;
    if (FThread) {
        FThread->wait();
        delete FThread;
    }
    delete FProgress.data();
}

void TBackgroundWork::Stop() {
    FStopped = true;
    FStop = true;
}

void TBackgroundWork::ThreadFinished() {
    FTimer->stop();
    if (FProgress) FProgress->hide();
    const bool completed = !FStopped;
    if (completed && FDone) FDone();
    emit Finished(completed);
    deleteLater();
}
