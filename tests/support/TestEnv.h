#pragma once

#include <QByteArray>
#include <QString>

class TScriptedPrompt;

// Every test runs with its own temporary HOME and XDG folders, and with a
// scripted prompt that fails the test on any question nobody expected.
namespace QuillTest {

// The current test's temporary home folder (created before the test starts).
QString Home();
// A fresh folder inside the current test's home.
QString MakeDir(const QString& name);
// Writes a file (creating folders) and returns its full name.
QString WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

// The prompt installed for the current test.
TScriptedPrompt& Prompt();

// Called by the test main before QApplication exists.
void InstallEnvironment();
// Removes the folders of InstallEnvironment (kept with QUILL_KEEP_TEST_HOME set).
void RemoveEnvironment();

} // namespace QuillTest

#include <gtest/gtest.h>

// Base for tests that drive the program's flows: at the end every scripted
// answer must have been used.
class TQuillTest : public ::testing::Test {
protected:
    void TearDown() override;
};
