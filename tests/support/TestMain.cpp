#include <gtest/gtest.h>

#include "assets/GameRegistry.h"
#include "platform/Assert.h"
#include "platform/Log.h"
#include "support/TestContext.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Tests read log lines back; only errors need to reach the terminal.
    orbiclast::Log::setStderrLevel(orbiclast::LogLevel::Error);
    orbiclast::setAssertHandler([](const char* file, int line, const std::string& message) {
        ADD_FAILURE_AT(file, line) << "engine assertion: " << message;
    });
    // Game materials are made directly in many tests, without a game scene to register them.
    orbiclast::registerGameShadersAndLayers();
    orbiclast::test::installTestContext();
    return RUN_ALL_TESTS();
}
