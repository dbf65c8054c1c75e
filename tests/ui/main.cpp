// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>

#include <gtest/gtest.h>

// The platform a test program runs on when the environment names none; its build may name another.
#ifndef LEDORA_TEST_PLATFORM
#define LEDORA_TEST_PLATFORM "offscreen"
#endif

// The widgets run on the platform the environment names; without one, on the test program's own.
int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", LEDORA_TEST_PLATFORM);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    return RUN_ALL_TESTS();
}
