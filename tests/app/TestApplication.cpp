// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestApplication.h"

#include <QApplication>

namespace ledora::app::test {

QApplication &testApplication()
{
    // QApplication keeps using argc and argv as long as it lives, so they are static; the
    // application itself is never deleted.
    static int argc = 1;
    static char name[] = "app_tests";
    static char *argv[] = { name, nullptr };
    static QApplication *application = [] {
        // Must precede the constructor, which chooses the platform.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *application;
}

} // namespace ledora::app::test
