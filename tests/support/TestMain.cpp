// Test main: one QApplication on the offscreen platform. The locale is the one the
// tests are started under (the test command runs them under C.UTF-8 and it_IT.UTF-8):
// a test that needs particular separators injects them.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
