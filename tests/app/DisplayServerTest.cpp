// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DisplayServer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace ledora::app {
namespace {

// Table tests for two functions that work on plain strings handed in by the caller, so no test has
// to change the environment or needs a running display server. One table covers which platform
// platformToChoose picks from the user's choice and the two displays. The other covers how
// waylandDisplayPath turns a display name and a runtime folder into a socket path.
struct PlatformCase
{
    const char *name;
    const char *chosen;
    const char *wayland;
    const char *x;
    const char *expected;

    // GoogleTest finds this by argument type and prints the row's name in messages; without it a
    // failure would show the raw bytes of the struct.
    friend void PrintTo(const PlatformCase &row, std::ostream *out) { *out << row.name; }
};

class PlatformChoiceTest : public testing::TestWithParam<PlatformCase>
{
};

TEST_P(PlatformChoiceTest, RunsThroughXWaylandOnlyWhereThereIsAnXDisplay)
{
    const PlatformCase &row = GetParam();
    EXPECT_EQ(platformToChoose(row.chosen, row.wayland, row.x), row.expected);
}

// With "wayland-0" and ":0" the answer is "xcb"; take ":0" away and it is "wayland". A platform
// the user has chosen gets no answer, whatever displays there are.
INSTANTIATE_TEST_SUITE_P(Cases, PlatformChoiceTest,
    testing::Values(PlatformCase { "X11Session", "", "", ":0", "" },
        PlatformCase { "WaylandWithXWayland", "", "wayland-0", ":0", "xcb" },
        PlatformCase { "WaylandWithoutXDisplay", "", "wayland-0", "", "wayland" },
        PlatformCase { "UsersChoiceStays", "wayland", "wayland-0", ":0", "" },
        PlatformCase { "UsersChoiceOfXcbStays", "xcb", "wayland-0", "", "" },
        PlatformCase { "NoDisplayAtAll", "", "", "", "" }),
    [](const testing::TestParamInfo<PlatformCase> &info) { return std::string(info.param.name); });

struct SocketCase
{
    const char *name;
    const char *wayland;
    const char *runtime;
    const char *expected;

    friend void PrintTo(const SocketCase &row, std::ostream *out) { *out << row.name; }
};

class WaylandDisplayPathTest : public testing::TestWithParam<SocketCase>
{
};

TEST_P(WaylandDisplayPathTest, NamesTheSocketAClientConnectsTo)
{
    const SocketCase &row = GetParam();
    EXPECT_EQ(waylandDisplayPath(row.wayland, row.runtime), row.expected);
}

// A relative name is joined to the folder with exactly one slash, so "/run/user/1000/" and
// "wayland-1" give "/run/user/1000/wayland-1". An absolute name is returned unchanged and the
// folder is ignored.
INSTANTIATE_TEST_SUITE_P(Cases, WaylandDisplayPathTest,
    testing::Values(SocketCase { "NameInTheRuntimeFolder", "wayland-0", "/run/user/1000", "/run/user/1000/wayland-0" },
        SocketCase { "RuntimeFolderWithSlash", "wayland-1", "/run/user/1000/", "/run/user/1000/wayland-1" },
        SocketCase { "AbsoluteSocket", "/tmp/compositor/socket", "/run/user/1000", "/tmp/compositor/socket" },
        SocketCase { "AbsoluteSocketWithoutRuntimeFolder", "/tmp/socket", "", "/tmp/socket" },
        SocketCase { "NameWithoutRuntimeFolder", "wayland-0", "", "" },
        SocketCase { "NoWaylandDisplay", "", "/run/user/1000", "" }),
    [](const testing::TestParamInfo<SocketCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace ledora::app
