// One instance per configuration: the second start hands its files over the
// local socket, stale locks of crashed runs do not block, strangers are dropped.
#include "shell/SingleInstance.h"

#include "support/TestEnv.h"

#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <atomic>
#include <gtest/gtest.h>

namespace {

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override {
        Runtime = QuillTest::MakeDir("runtime");
        Config = QuillTest::WriteFile("cfg/quill.ini", "");
    }

    // A later start on another thread (the running one answers on this thread's event loop).
    TSingleInstance::TStart StartSecond(const QString& config, const QStringList& files,
                                        int timeoutMs = 5000) {
        std::atomic<int> result{-1};
        QThread* thread = QThread::create([&] {
            TSingleInstance second(Runtime, config);
            result = second.Start(files, timeoutMs);
        });
        thread->start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return thread->isFinished(); }, timeoutMs + 5000));
        thread->wait();
        delete thread;
        return TSingleInstance::TStart(result.load());
    }

    QString Runtime;
    QString Config;
};

} // namespace

TEST_F(SingleInstance, ASecondStartHandsItsFilesToTheFirst) {
    TSingleInstance first(Runtime, Config);
    ASSERT_EQ(first.Start({"/w/ignored.html"}), TSingleInstance::siFirst);
    EXPECT_TRUE(first.Listening());
    QList<QStringList> received;
    first.SetReceiver([&](const QStringList& files) { received << files; });

    const QStringList files{"/w/a page.html", QString::fromUtf8("/w/\xc3\xa9t\xc3\xa9.css"), ""};
    EXPECT_EQ(StartSecond(Config, files), TSingleInstance::siHandedOver);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, 2000));
    EXPECT_EQ(received, QList<QStringList>{files});
    // A start without files still reaches the first one (which comes to the front).
    EXPECT_EQ(StartSecond(Config, {}), TSingleInstance::siHandedOver);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }, 2000));
    EXPECT_TRUE(received[1].isEmpty());
}

TEST_F(SingleInstance, FilesThatArriveBeforeTheWindowIsReadyWait) {
    TSingleInstance first(Runtime, Config);
    ASSERT_EQ(first.Start({}), TSingleInstance::siFirst);
    EXPECT_EQ(StartSecond(Config, {"/w/a.html"}), TSingleInstance::siHandedOver);
    EXPECT_EQ(StartSecond(Config, {"/w/b.html"}), TSingleInstance::siHandedOver);
    QTest::qWait(50);
    QList<QStringList> received;
    first.SetReceiver([&](const QStringList& files) { received << files; });
    EXPECT_EQ(received, (QList<QStringList>{{"/w/a.html"}, {"/w/b.html"}}));
}

TEST_F(SingleInstance, OneInstancePerConfigurationFile) {
    TSingleInstance first(Runtime, Config);
    ASSERT_EQ(first.Start({}), TSingleInstance::siFirst);
    // Another configuration gets an instance of its own.
    const QString other = QuillTest::WriteFile("cfg/other.ini", "");
    TSingleInstance second(Runtime, other);
    EXPECT_EQ(second.Start({}), TSingleInstance::siFirst);
    // The same file by another name is the same configuration.
    QuillTest::MakeDir("cfg/sub");
    ASSERT_TRUE(QFile::link(Config, QuillTest::Home() + "/cfg/sub/link.ini"));
    QList<QStringList> received;
    first.SetReceiver([&](const QStringList& files) { received << files; });
    EXPECT_EQ(StartSecond(QuillTest::Home() + "/cfg/sub/../sub/link.ini", {"/x"}),
              TSingleInstance::siHandedOver);
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, 2000));
}

TEST_F(SingleInstance, ALockLeftByACrashedRunDoesNotBlock) {
    // The lock file of a run that has ended without removing it: as this
    // process writes it, with the id of a finished process; its socket file too.
    const QString base = TSingleInstance::BaseName(Runtime, Config);
    QByteArray lockText;
    {
        QLockFile own(base + ".lock");
        ASSERT_TRUE(own.tryLock(0));
        lockText = QuillTest::ReadFile(base + ".lock");
    }
    QProcess gone;
    gone.start("/bin/true");
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 pid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    lockText = QByteArray::number(pid) + lockText.mid(lockText.indexOf('\n'));
    QuillTest::WriteFile(base.mid(QuillTest::Home().size() + 1) + ".lock", lockText);
    QuillTest::WriteFile(base.mid(QuillTest::Home().size() + 1) + ".socket", "");

    TSingleInstance first(Runtime, Config);
    EXPECT_EQ(first.Start({}), TSingleInstance::siFirst);
    EXPECT_TRUE(first.Listening());
    first.SetReceiver([](const QStringList&) {});
    EXPECT_EQ(StartSecond(Config, {"/a"}), TSingleInstance::siHandedOver);
}

TEST_F(SingleInstance, ADeepRuntimeFolderStillGetsASocket) {
    Runtime = QuillTest::MakeDir(QString("deep/").repeated(30) + "runtime");
    ASSERT_GT(Runtime.size(), 110);
    TSingleInstance first(Runtime, Config);
    ASSERT_EQ(first.Start({}), TSingleInstance::siFirst);
    EXPECT_TRUE(first.Listening());
    EXPECT_LE(QFile::encodeName(TSingleInstance::SocketName(Runtime, Config)).size(), 100);
    QList<QStringList> received;
    first.SetReceiver([&](const QStringList& files) { received << files; });
    EXPECT_EQ(StartSecond(Config, {"/deep.html"}), TSingleInstance::siHandedOver);
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, 2000));
}

TEST_F(SingleInstance, AfterReleaseTheNextStartIsTheInstance) {
    TSingleInstance first(Runtime, Config);
    ASSERT_EQ(first.Start({}), TSingleInstance::siFirst);
    first.Release();
    EXPECT_FALSE(first.Listening());
    EXPECT_EQ(StartSecond(Config, {}), TSingleInstance::siFirst);
}

TEST_F(SingleInstance, AHolderThatDoesNotAnswerIsReported) {
    // The lock is held by a live process that never listens.
    QLockFile held(TSingleInstance::BaseName(Runtime, Config) + ".lock");
    ASSERT_TRUE(held.tryLock(0));
    EXPECT_EQ(StartSecond(Config, {"/a"}, 300), TSingleInstance::siNoAnswer);
}

TEST_F(SingleInstance, StrangeMessagesAreDropped) {
    TSingleInstance first(Runtime, Config);
    ASSERT_EQ(first.Start({}), TSingleInstance::siFirst);
    QList<QStringList> received;
    first.SetReceiver([&](const QStringList& files) { received << files; });
    const QString socketName = TSingleInstance::SocketName(Runtime, Config);
    const QByteArray messages[] = {
        QByteArray("GET / HTTP/1.0\r\n\r\n"),
        // The right magic and version with an absurd count of names.
        QByteArray::fromHex("5155494c00000001ffffffff"),
    };
    for (const QByteArray& bytes : messages) {
        QLocalSocket stranger;
        stranger.connectToServer(socketName);
        ASSERT_TRUE(stranger.waitForConnected(2000));
        stranger.write(bytes);
        stranger.flush();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return stranger.state() == QLocalSocket::UnconnectedState; }, 3000))
            << bytes.toHex().toStdString();
        EXPECT_EQ(stranger.read(1), QByteArray()); // no answer
    }
    EXPECT_TRUE(received.isEmpty());
    // The instance still answers its own kind.
    EXPECT_EQ(StartSecond(Config, {"/ok"}), TSingleInstance::siHandedOver);
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, 2000));
}
