// Test entry: offscreen platform unless told otherwise, an isolated HOME for
// every test, and a QApplication for the widgets.
#include "support/TestEnv.h"

#include "common/DialogKeys.h"

#include <QApplication>
#include <QtGlobal>
#include <unistd.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QuillTest::InstallEnvironment();
    // The Chromium view of the preview tests refuses to start as root without
    // this. It is loaded at its first page, as in the program.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quill-tests"));
    // The keyboard rules of the program's windows, as main() installs them.
    DialogKeys::Install(&app);
    const int result = RUN_ALL_TESTS();
    QuillTest::RemoveEnvironment();
    return result;
}
