#pragma once

#include "authoring/AuthoringContext.h"

#include <QObject>
#include <QPointer>
#include <QProgressDialog>

class QThread;
class QTimer;

// Work on a thread of its own. A progress window (shown only when the work
// takes a while) offers to stop it. `done` runs on the owner's thread when
// the work has ended by itself; the object then deletes itself. Deleting the
// owner stops the work, waits for the thread and drops `done`.
class TBackgroundWork : public QObject {
    Q_OBJECT
public:
    TBackgroundWork(QObject* owner, const QString& title, TLongWork work,
                    std::function<void()> done);
    ~TBackgroundWork() override;

    // Asks the work to end; `done` will not run.
    void Stop();
    QProgressDialog* Progress() const { return FProgress; }

signals:
    void Finished(bool completed);

private:
    void ThreadFinished();

    TLongWork FWork;
    std::function<void()> FDone;
    std::atomic_bool FStop{false};
    std::atomic_int FPercent{0};
    bool FStopped = false;
    QThread* FThread = nullptr;
    QTimer* FTimer = nullptr;
    QPointer<QProgressDialog> FProgress;
};
