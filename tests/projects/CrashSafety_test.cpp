#include "CrashWriters.h"

#include "foundation/SafeFile.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <csignal>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct TWriterCase {
    const char* Name;
    CrashWriters::TKind Kind;
    const char* FileName;
};

class KilledWriter : public ::testing::TestWithParam<TWriterCase> {};

// Starts the child writing the file over and over, kills it with SIGKILL at a
// random moment, and looks at what is left: the complete old or the complete
// new content, and nothing beside the file.
TEST_P(KilledWriter, LeavesTheOldOrTheNewContentWhole) {
    const TWriterCase& c = GetParam();
    const QString dir = QuillTest::MakeDir(QString("kill-") + c.Name);
    const QString reference = QuillTest::MakeDir("reference");
    const QString file = dir + "/" + c.FileName;
    ASSERT_TRUE(CrashWriters::Write(c.Kind, reference + "/0", 0));
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(CrashWriters::Write(c.Kind, reference + "/1", 1));
    const qint64 writeMs = std::max<qint64>(timer.elapsed(), 1);
    const QByteArray versions[2] = {QuillTest::ReadFile(reference + "/0"),
                                    QuillTest::ReadFile(reference + "/1")};
    ASSERT_NE(versions[0], versions[1]);
    ASSERT_TRUE(CrashWriters::Write(c.Kind, file, 0));

    const QByteArray program = QByteArray(QUILL_CRASH_WRITER);
    const QByteArray fileArg = QFile::encodeName(file);
    int seen[2] = {0, 0};
    int leftovers = 0;
    constexpr int Kills = 50;
    for (int i = 0; i < Kills; ++i) {
        char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(c.Name),
                        const_cast<char*>(fileArg.constData()), nullptr};
        pid_t child = 0;
        ASSERT_EQ(::posix_spawn(&child, argv[0], nullptr, nullptr, argv, environ), 0);
        // Somewhere within the first few writes, start-up included.
        ::usleep(static_cast<useconds_t>(
            QRandomGenerator::global()->bounded(1000 * (20 + 4 * writeMs))));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself: " << status;
        const QByteArray left = QuillTest::ReadFile(file);
        const int version = left == versions[0] ? 0 : left == versions[1] ? 1 : -1;
        ASSERT_GE(version, 0) << "kill " << i << ": a mixed or cut file of " << left.size()
                              << " bytes";
        ++seen[version];
        // A kill between naming the new file and the rename leaves that name
        // (nothing on Linux replaces a file by an unnamed one); folder readers skip it.
        QStringList entries = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                  QDir::NoDotAndDotDot);
        for (const QString& name : entries)
            if (SafeFile::IsTemporaryName(name)) {
                ++leftovers;
                QFile::remove(dir + "/" + name);
            }
        entries.removeIf([](const QString& name) { return SafeFile::IsTemporaryName(name); });
        ASSERT_EQ(entries, QStringList{c.FileName}) << "kill " << i;
    }
    // The figures, for the log of the run.
    std::printf(
        "%s: %d old, %d new after %d kills (one write %lld ms), %d temporary name(s) left\n",
        c.Name, seen[0], seen[1], Kills, static_cast<long long>(writeMs), leftovers);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, KilledWriter,
    ::testing::Values(TWriterCase{"document", CrashWriters::ckDocument, "page.html"},
                      TWriterCase{"configuration", CrashWriters::ckConfiguration, "quill.ini"},
                      TWriterCase{"project", CrashWriters::ckProject, "site.prj"},
                      TWriterCase{"macros", CrashWriters::ckMacros, "quill.mac"},
                      TWriterCase{"keys", CrashWriters::ckKeys, "quill.key"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
