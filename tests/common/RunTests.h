#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>

// The body of every test program's main: the application object (offscreen unless a display was
// chosen), then GoogleTest.
template <class Application> int RunTests(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
