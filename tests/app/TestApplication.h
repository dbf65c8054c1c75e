// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QApplication;

namespace ledora::app::test {

/// The one QApplication of the test process, on the offscreen platform, created on first use.
QApplication &testApplication();

/// A first base class for fixtures whose members are widgets: the application exists before them.
struct WithTestApplication
{
    WithTestApplication() { testApplication(); }
};

} // namespace ledora::app::test
