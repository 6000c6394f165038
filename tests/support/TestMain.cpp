// Test entry: offscreen platform unless told otherwise, an isolated HOME for
// every test, and a QApplication for the widgets.
#include "support/TestEnv.h"

#include "common/DialogKeys.h"

#include <QApplication>
#include <QtGlobal>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QuillTest::InstallEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quill-tests"));
    // The keyboard rules of the program's windows, as main() installs them.
    DialogKeys::Install(&app);
    const int result = RUN_ALL_TESTS();
    QuillTest::RemoveEnvironment();
    return result;
}
