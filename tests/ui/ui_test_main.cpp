// The window tests run inside the program's own application object, with
// its look and font, on the offscreen platform.
#include <gtest/gtest.h>

#include <QtGlobal>

#include "ui/program.h"
#include "ui/widgets/application.h"

int main(int argc, char** argv) {
    // Headless wherever they run, listing the tests for the build included.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    ui::PrepareApplication();
    widgets::TApplication application(argc, argv);
    ui::SetUpApplication();
    return RUN_ALL_TESTS();
}
