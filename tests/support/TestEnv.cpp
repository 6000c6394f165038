/*
 * Keeps tests apart. InstallEnvironment makes one temporary root per process and registers a gtest
 * listener. At each test start the listener creates a fresh numbered home, points HOME and the XDG
 * variables at it, and replaces the scripted prompt. The prompt, its context and the context's use
 * object are created together and deleted in reverse order, the use object first. The file helpers
 * resolve relative paths against the current home.
 */
#include "support/TestEnv.h"

#include "support/ScriptedPrompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace QuillTest {

namespace {

QString g_root; // per process
QString g_home; // per test
int g_counter = 0;
TScriptedPrompt* g_prompt = nullptr;
TPromptContext* g_context = nullptr;
TPromptContext::TUse* g_use = nullptr;

void UseScriptedPrompt() {
    g_prompt = new TScriptedPrompt;
    g_context = new TPromptContext(g_prompt);
    g_use = new TPromptContext::TUse(*g_context);
}

void DropScriptedPrompt() {
    delete g_use;
    delete g_context;
    delete g_prompt;
    g_use = nullptr;
    g_context = nullptr;
    g_prompt = nullptr;
}

void SetEnv(const char* name, const QString& value) {
    ::setenv(name, QFile::encodeName(value).constData(), 1);
}

void NewHome() {
    // Homes are numbered t1, t2, … under the root, so every test gets a new empty folder even
    // within one process.
    g_home = g_root + QStringLiteral("/t%1").arg(++g_counter);
    QDir().mkpath(g_home);
    const QStringList sub = {".config", ".local/share", ".cache",
                             "runtime", "Documents",    "Desktop"};
    for (const QString& s : sub)
        QDir().mkpath(g_home + u'/' + s);
    // The runtime folder is limited to its owner, as the XDG runtime directory must be.
    QFile::setPermissions(g_home + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    SetEnv("HOME", g_home);
    SetEnv("XDG_CONFIG_HOME", g_home + QStringLiteral("/.config"));
    SetEnv("XDG_DATA_HOME", g_home + QStringLiteral("/.local/share"));
    SetEnv("XDG_CACHE_HOME", g_home + QStringLiteral("/.cache"));
    SetEnv("XDG_RUNTIME_DIR", g_home + QStringLiteral("/runtime"));
}

class TIsolation final : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        NewHome();
        // Dropped first in case Prompt() created one outside a test, so each test starts with an
        // empty script and no answer-all value.
        DropScriptedPrompt();
        UseScriptedPrompt();
    }
    void OnTestEnd(const ::testing::TestInfo&) override { DropScriptedPrompt(); }
    void OnTestProgramEnd(const ::testing::UnitTest&) override { RemoveEnvironment(); }
};

} // namespace

QString Home() {
    return g_home;
}

QString MakeDir(const QString& name) {
    const QString path = g_home + u'/' + name;
    QDir().mkpath(path);
    return path;
}

QString WriteFile(const QString& path, const QByteArray& bytes) {
    // Relative paths go under the current home. A failed open records a test failure, but the full
    // name is still returned.
    const QString full = QFileInfo(path).isAbsolute() ? path : g_home + u'/' + path;
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot write " << full.toStdString();
        return full;
    }
    f.write(bytes);
    return full;
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    // A missing or unreadable file reads as an empty array.
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

TScriptedPrompt& Prompt() {
    // Created on demand when called while no test is running, where the listener has not installed
    // a prompt.
    if (!g_prompt) UseScriptedPrompt();
    return *g_prompt;
}

void InstallEnvironment() {
    QByteArray pattern = QDir::tempPath().toLocal8Bit() + "/quill-test-XXXXXX";
    // mkdtemp replaces the X's in place; without a root no test can run, so the process aborts.
    if (!::mkdtemp(pattern.data())) std::abort();
    g_root = QString::fromLocal8Bit(pattern);
    NewHome();
    ::testing::UnitTest::GetInstance()->listeners().Append(new TIsolation);
}

void RemoveEnvironment() {
    // Also reached when only the test list was asked for (ctest does that at build time).
    if (!qEnvironmentVariableIsSet("QUILL_KEEP_TEST_HOME") && !g_root.isEmpty())
        QDir(g_root).removeRecursively();
    // Clearing the root makes the second call, one from the listener and one from main, do
    // nothing.
    g_root.clear();
}

} // namespace QuillTest

// Runs before the listener's OnTestEnd drops the prompt, so Pending counts what this test left
// unused.
void TQuillTest::TearDown() {
    EXPECT_EQ(QuillTest::Prompt().Pending(), 0) << "scripted answers left unused";
}
