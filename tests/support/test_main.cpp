#include "core/logging/log.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Keep tests off the developer's real data folders.
    QStandardPaths::setTestModeEnabled(true);
    zuvelo::logging::installRedactingHandler();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
