// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartUpWarming.h"

#include "TestApplication.h"

#include "ui/Pictures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ledora::app {
namespace {

class StartUpWarmingTest : public test::WithTestApplication, public testing::Test
{
};

// The icon drawn on the warming's thread is the one the main thread draws: every size, pixel for pixel.
TEST_F(StartUpWarmingTest, WindowIconIsTheOneDrawnOnTheMainThread)
{
    StartUpWarming warming;
    const QIcon warmed = warming.windowIcon();
    const QIcon drawn = ui::windowIcon();
    QList<QSize> sizes = warmed.availableSizes();
    QList<QSize> expected = drawn.availableSizes();
    ASSERT_FALSE(expected.isEmpty());
    const auto bySide = [](const QSize &a, const QSize &b) { return a.width() < b.width(); };
    std::sort(sizes.begin(), sizes.end(), bySide);
    std::sort(expected.begin(), expected.end(), bySide);
    ASSERT_EQ(sizes, expected);
    for (const QSize &size : expected) {
        SCOPED_TRACE(size.width());
        EXPECT_EQ(warmed.pixmap(size).toImage(), drawn.pixmap(size).toImage());
    }
}

} // namespace
} // namespace ledora::app
