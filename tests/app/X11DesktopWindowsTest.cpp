// SPDX-License-Identifier: GPL-3.0-or-later
// Tests against a real X server. They need DISPLAY and skip without it; CTest runs them on a private Xvfb with
// openbox through tests/tools/with-x-server.
#include "app/X11DesktopWindows.h"
#include "app/ApplicationWindow.h"
#include "app/DesktopClaim.h"
#include "app/ProvisionalTitle.h"
#include "app/SingleInstance.h"
#include "app/X11ErrorTrap.h"
#include "support/NamedRow.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// Last: Xlib defines macros (None, Bool, Status) that other headers use as names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace ledora::app {
namespace {

using testing::Contains;
using testing::Not;

const std::string appClass(ApplicationWindow::windowClass);
const std::string title(productTitle);

/// A connection of the test's own, standing for "some other program" on the display, with helpers to make and
/// inspect windows.
class X11Test : public testing::Test
{
protected:
    void SetUp() override
    {
        // An unset and an empty DISPLAY both skip the test. A DISPLAY that is set but cannot be
        // opened fails it instead, so that a broken server does not pass for a machine without
        // one.
        const char *display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs an X server; CTest runs this through tests/tools/with-x-server";
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr) << "cannot open display " << display;
        m_root = XDefaultRootWindow(m_display);
    }

    // Googletest calls this after a skip or a fatal failure in SetUp() too, when m_display can
    // still be null. Closing the connection also destroys the windows created over it, so the
    // tests need not clean up theirs.
    void TearDown() override
    {
        if (m_display)
            XCloseDisplay(m_display);
    }

    // False lets the server create an atom that does not exist yet, so a property can be named
    // before any program has used it.
    Atom atom(const char *name) { return XInternAtom(m_display, name, False); }

    // Format 8 stores the bytes as they are, and the length comes from the string's size, so
    // embedded NULs survive. The request is only buffered here: the caller has to sync before
    // another connection can count on seeing it.
    void setProperty(Window window, const char *property, const char *type, const std::string &bytes)
    {
        XChangeProperty(m_display, window, atom(property), atom(type), 8, PropModeReplace,
            reinterpret_cast<const unsigned char *>(bytes.data()), static_cast<int>(bytes.size()));
    }

    /// A top-level window (child of the root), not mapped, with WM_CLASS instance "test" and class
    /// className, and the titles given.
    Window createWindow(std::optional<std::string> className, std::optional<std::string> netName,
        std::optional<std::string> wmName = std::nullopt, Window parent = None)
    {
        // None as the parent means the root, which makes a top-level window. Only the enumeration
        // test passes a parent of its own, to get a child.
        const Window window = XCreateSimpleWindow(m_display, parent == None ? m_root : parent, 0, 0, 200, 100, 0, 0, 0);
        // WM_CLASS holds the instance and the class, each ended by a NUL. The length 5 keeps the
        // NUL after "test"; for the class "Ledora" the property is 5 + 6 + 1 = 12 bytes.
        if (className)
            setProperty(window, "WM_CLASS", "STRING", std::string("test\0", 5) + *className + '\0');
        if (netName)
            setProperty(window, "_NET_WM_NAME", "UTF8_STRING", *netName);
        if (wmName)
            setProperty(window, "WM_NAME", "STRING", *wmName);
        // After this round trip the server has carried out the requests above, so the window and
        // its properties are there for any other connection that asks.
        XSync(m_display, False);
        return window;
    }

    /// Waits for the window manager (another process) to do what was asked of it; on a busy machine that
    /// can take seconds, and a wait ends as soon as it is done.
    bool waitUntil(const std::function<bool()> &condition)
    {
        // The steady clock keeps the limit right even if the system time is set during the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            XSync(m_display, False);
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // One more look after the deadline, so that a condition that came true during the last
        // sleep still counts.
        return condition();
    }

    // Reads the first 32-bit item of a property. The result is empty if the property is missing,
    // has another type or format, or holds no item; a longer property yields its first item, as
    // the request asks for one only.
    std::optional<unsigned long> windowProperty(Window window, const char *property, Atom type)
    {
        Atom actualType = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char *data = nullptr;
        std::optional<unsigned long> value;
        if (XGetWindowProperty(
                m_display, window, atom(property), 0, 1, False, type, &actualType, &format, &count, &remaining, &data)
                == Success
            && actualType == type && format == 32 && count == 1) {
            // Xlib delivers items of format 32 as longs, which take 8 bytes each on 64-bit Linux.
            // Reading through unsigned long is therefore right although the format says 32.
            value = *reinterpret_cast<unsigned long *>(data);
        }
        // Xlib can hand out a buffer even when the type does not match, so it is freed whether or
        // not a value was taken.
        if (data)
            XFree(data);
        return value;
    }

    // Window managers that follow EWMH set this property on the root. Only its presence is
    // checked, not whether the window it names still exists.
    bool hasWindowManager() { return windowProperty(m_root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).has_value(); }
    Window activeWindow() { return windowProperty(m_root, "_NET_ACTIVE_WINDOW", XA_WINDOW).value_or(None); }
    // A window is viewable only if it and all its ancestors are mapped, so one that the window
    // manager has unmapped to minimize it gives false. The window has to exist: for one that is
    // gone, the server's error goes to the error handler in place.
    bool isViewable(Window window)
    {
        XWindowAttributes attributes;
        return XGetWindowAttributes(m_display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    /// Maps a window and waits until the window manager shows it. The map is asked for again every second: a
    /// window manager that is still starting may pass over a request made meanwhile.
    void mapAndWait(Window window)
    {
        // Starts at the clock's zero, normally far more than a second ago, so the first look asks
        // for the map at once.
        auto lastAsked = std::chrono::steady_clock::time_point();
        // A failed ASSERT returns from this helper only. The calling test is marked as failed but
        // runs on with a window that is not shown.
        ASSERT_TRUE(waitUntil([&] {
            if (std::chrono::steady_clock::now() - lastAsked >= std::chrono::seconds(1)) {
                XMapWindow(m_display, window);
                lastAsked = std::chrono::steady_clock::now();
            }
            return isViewable(window);
        }));
    }

    Display *m_display = nullptr;
    Window m_root = None;
};

// --- Reading windows ---

struct TextCase : ledora::test::NamedRow
{
    // In the three optional fields, no value means that the property is not set at all, which is
    // not the same as an empty one.
    std::optional<std::string> classHint; ///< WM_CLASS as stored
    std::optional<std::string> netName;
    std::optional<std::string> wmName;
    std::string expectedClass;
    std::string expectedTitle;
};

// X11Test is already a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class X11TextTest : public X11Test, public testing::WithParamInterface<TextCase>
{
};

TEST_P(X11TextTest, ReadsClassPartOfWmClassAndTheEwmhTitleFirst)
{
    const TextCase &row = GetParam();
    const Window window = createWindow(std::nullopt, row.netName, row.wmName);
    // Stored here byte for byte, since createWindow() would put "test" in front and a NUL at the
    // end. InstanceOnly needs a property that has neither a class part nor a final NUL.
    if (row.classHint) {
        setProperty(window, "WM_CLASS", "STRING", *row.classHint);
        XSync(m_display, False);
    }
    X11DesktopWindows desktop(m_display);
    EXPECT_EQ(desktop.className(window), row.expectedClass);
    EXPECT_EQ(desktop.title(window), row.expectedTitle);
}

// The 33 bytes of ClassPart are 6 for the instance, a NUL, 25 for the class and a NUL.
// EwmhTitleWinsEvenWhenItDiffers gives WM_NAME the exact title and _NET_WM_NAME one with a blank
// added: the latter is what must be read.
INSTANTIATE_TEST_SUITE_P(X11, X11TextTest,
    testing::Values(TextCase { "ClassPart", std::string("ledora\0QuendralLedoraApplication\0", 33), std::nullopt,
                        std::nullopt, appClass, "" },
        TextCase { "NoClassHint", std::nullopt, title, std::nullopt, "", title },
        TextCase { "InstanceOnly", std::string("ledora"), std::nullopt, std::nullopt, "", "" },
        TextCase { "EwmhTitleWins", std::nullopt, title, std::string("ledora"), "", title },
        TextCase { "EwmhTitleWinsEvenWhenItDiffers", std::nullopt, title + " ", title, "", title + " " },
        TextCase { "WmNameAlone", std::nullopt, std::nullopt, title, "", title },
        TextCase { "TitleCutTo255", std::nullopt, std::string(300, 'x'), std::nullopt, "", std::string(255, 'x') },
        TextCase { "TitleEndsAtNul", std::nullopt, std::string("Quendral Ledora\0x", 17), std::nullopt, "", title },
        TextCase { "Utf8Title", std::nullopt, std::string("Zeit \xC3\xBC"), std::nullopt, "", "Zeit \xC3\xBC" }),
    ledora::test::rowName);

TEST_F(X11Test, EnumerationFindsUnmappedTopLevelWindowsButNoChildren)
{
    const Window topLevel = createWindow(appClass, title);
    // The child has the same class and title as its parent, so its place in the window tree is all
    // that can keep it out.
    const Window child = createWindow(appClass, title, std::nullopt, topLevel);
    X11DesktopWindows desktop(m_display);
    std::vector<WindowHandle> seen;
    desktop.enumerateWindows([&](WindowHandle window) {
        seen.push_back(window);
        return true;
    });
    EXPECT_THAT(seen, Contains(topLevel));
    EXPECT_THAT(seen, Not(Contains(child)));
}

TEST_F(X11Test, WindowThatVanishedReadsAsNoneAndLeavesTheErrorHandlerAsItWas)
{
    // Swallows the error, and its address serves as a mark: the check at the end recognizes the
    // handler by it.
    const XErrorHandler ownHandler = [](Display *, XErrorEvent *) -> int { return 0; };
    XSetErrorHandler(ownHandler);

    ApplicationWindow starter("ledora");
    DesktopWindows &desktop = starter.desktopWindows();
    const Window doomed = createWindow(appClass, title);
    XDestroyWindow(m_display, doomed);
    // Once the sync returns, the window is gone on the server, so each call below works on a
    // handle that no longer names anything.
    XSync(m_display, False);

    // Xlib's default handler would end the process on the first of these.
    EXPECT_EQ(desktop.className(doomed), "");
    EXPECT_EQ(desktop.title(doomed), "");
    EXPECT_FALSE(desktop.isIconic(doomed));
    // With no popup to be read, the window itself is the answer, just as for a window that has
    // recorded none.
    EXPECT_EQ(desktop.lastActivePopup(doomed), doomed);
    desktop.bringToTop(doomed);
    desktop.restore(doomed);
    desktop.setForeground(doomed);

    // XSetErrorHandler() returns the handler it replaces. This one call thus checks that
    // ownHandler is still in place and puts Xlib's default back, which matters because the handler
    // is shared by the whole process and the next test would inherit it.
    EXPECT_EQ(XSetErrorHandler(nullptr), ownHandler);
}

// A trap within another counts the errors of its own requests only, and both hand the handler back as it was.
TEST_F(X11Test, ATrapWithinATrapCountsItsOwnErrors)
{
    const XErrorHandler ownHandler = [](Display *, XErrorEvent *) -> int { return 0; };
    XSetErrorHandler(ownHandler);
    const Window doomed = createWindow(appClass, title);
    XDestroyWindow(m_display, doomed);
    XSync(m_display, False);
    {
        X11ErrorTrap outer(m_display);
        XMapWindow(m_display, doomed);
        // Nothing has synced since the request, so failed() itself has to wait for the server's
        // answer before it can say yes.
        EXPECT_TRUE(outer.failed());
        {
            // Begins while the outer trap already holds an error. A count shared between the traps
            // would make this one report a failure although its only request succeeds.
            X11ErrorTrap clean(m_display);
            XSync(m_display, False);
            EXPECT_FALSE(clean.failed()) << "the outer trap's error is not this one's";
        }
        {
            X11ErrorTrap failing(m_display);
            XUnmapWindow(m_display, doomed);
            EXPECT_TRUE(failing.failed());
        }
    }
    EXPECT_EQ(XSetErrorHandler(nullptr), ownHandler);
}

// An error of a request made before a trap is the business of whoever made it, also where the trap follows another
// at once; the trap counts only its own.
TEST_F(X11Test, ATrapLeavesTheErrorsOfEarlierRequestsToTheirHandler)
{
    // Static because an Xlib error handler is a plain function pointer, so the lambda may capture
    // nothing. The assignment below resets it in case the test runs more than once in the same
    // process.
    static int errorsSeen = 0;
    errorsSeen = 0;
    const XErrorHandler ownHandler = [](Display *, XErrorEvent *) -> int {
        ++errorsSeen;
        return 0;
    };
    XSetErrorHandler(ownHandler);
    const Window doomed = createWindow(appClass, title);
    XDestroyWindow(m_display, doomed);
    XSync(m_display, False);
    struct Case
    {
        const char *name;
        bool trapBefore;
    };
    for (const Case &row : { Case { "a first trap", false }, Case { "a trap right after another", true } }) {
        SCOPED_TRACE(row.name);
        errorsSeen = 0;
        // The earlier trap has no error of its own. It is there so that the next one starts right
        // after its end, the case in which state left behind by the first could decide whose error
        // comes next.
        if (row.trapBefore) {
            X11ErrorTrap earlier(m_display);
            XSync(m_display, False);
        }
        // Deliberately not synced: the request is still waiting when the trap below begins, so its
        // error cannot have arrived yet. The trap has to let it through to ownHandler, which
        // brings errorsSeen to 1, and report no failure itself.
        XUnmapWindow(m_display, doomed);
        {
            X11ErrorTrap trap(m_display);
            EXPECT_FALSE(trap.failed());
        }
        EXPECT_EQ(errorsSeen, 1);
        {
            // The counterpart: this request is made inside the trap, so the trap reports it and
            // errorsSeen stays at 1 instead of rising to 2.
            X11ErrorTrap trap(m_display);
            XUnmapWindow(m_display, doomed);
            EXPECT_TRUE(trap.failed());
        }
        EXPECT_EQ(errorsSeen, 1) << "the trap's own error stays with it";
    }
    EXPECT_EQ(XSetErrorHandler(nullptr), ownHandler);
}

// The close of a connection counts the errors of the requests it waits for, whichever way they go, and hands the
// handler back as it was.
TEST_F(X11Test, ClosingAConnectionCountsTheErrorsOfItsLastRequests)
{
    const XErrorHandler ownHandler = [](Display *, XErrorEvent *) -> int { return 0; };
    XSetErrorHandler(ownHandler);
    const Window live = createWindow(appClass, title);
    const Window doomed = createWindow(appClass, title);
    XDestroyWindow(m_display, doomed);
    XSync(m_display, False);
    struct Case
    {
        const char *name;
        // Both windows were created over the test's connection. X lets any client unmap another's
        // window, so the request fails only for the one that no longer exists.
        Window unmapped;
        bool fails;
    };
    for (const Case &row :
        { Case { "a request that succeeds", live, false }, Case { "one that fails", doomed, true } }) {
        SCOPED_TRACE(row.name);
        Display *closing = XOpenDisplay(nullptr);
        ASSERT_NE(closing, nullptr);
        // No sync follows, so the answer is still outstanding and the close has to wait for it.
        // The connection is gone after the close, which is why each row opens a new one.
        XUnmapWindow(closing, row.unmapped);
        // The test's handler would take the error where the close counted none.
        EXPECT_EQ(X11ErrorTrap::closeDisplay(closing), row.fails);
        // Sets the same handler again and checks the one it replaces, so ownHandler stays in place
        // for the next row and for the check after the loop.
        EXPECT_EQ(XSetErrorHandler(ownHandler), ownHandler) << "the handler in place before the close is back";
    }
    EXPECT_EQ(XSetErrorHandler(nullptr), ownHandler);
}

// A copy started right after this one has ended must not find the application window: it is gone from the desktop
// once its owner has destroyed it, with no round trip of anyone else's.
TEST_F(X11Test, DestroyedApplicationWindowIsGoneAtOnce)
{
    const XErrorHandler ownHandler = [](Display *, XErrorEvent *) -> int { return 0; };
    XSetErrorHandler(ownHandler);
    // Declared outside the block, since the handle is needed after the ApplicationWindow it
    // belongs to has been destroyed.
    WindowHandle ended = 0;
    {
        ApplicationWindow ending("ledora");
        ending.setTitle(title);
        ended = ending.handle();
        ASSERT_NE(ended, 0u);
    }
    Window root = None;
    Window parent = None;
    Window *children = nullptr;
    unsigned int count = 0;
    // Asked right after the block, over a different connection. If the owner's request to destroy
    // the window were still under way, the server could answer this query first and the window
    // would still be listed.
    ASSERT_NE(XQueryTree(m_display, m_root, &root, &parent, &children, &count), 0);
    // Copies the list so that Xlib's array can be freed before the check. A null array comes with
    // a count of 0 and gives an empty vector.
    const std::vector<Window> topLevel(children, children + count);
    if (children)
        XFree(children);
    EXPECT_THAT(topLevel, Not(Contains(static_cast<Window>(ended))));
    EXPECT_EQ(XSetErrorHandler(nullptr), ownHandler);
}

TEST_F(X11Test, WindowsVanishingDuringTheTestDoNotStopIt)
{
    ApplicationWindow running("ledora");
    running.setTitle(title);
    std::vector<Window> doomed;
    // Five windows that have the class looked for but not the title, so none of them is a match
    // even if it is read before it vanishes.
    for (int i = 0; i < 5; ++i)
        doomed.push_back(createWindow(appClass, "ledora"));
    ApplicationWindow starter("ledora");

    bool destroyed = false;
    std::vector<WindowHandle> matched;
    starter.desktopWindows().enumerateWindows([&](WindowHandle window) {
        // All five go during the first call, when the enumeration may already have listed them.
        // The handles that follow, and even the one just passed in, can then name windows that are
        // gone; reading them must neither end the process nor stop the enumeration before it
        // reaches running.
        if (!destroyed) {
            for (const Window w : doomed)
                XDestroyWindow(m_display, w);
            XSync(m_display, False);
            destroyed = true;
        }
        if (starter.desktopWindows().className(window) == appClass && starter.desktopWindows().title(window) == title)
            matched.push_back(window);
        return true;
    });
    EXPECT_THAT(matched, testing::ElementsAre(running.handle()));
}

// --- The single-instance test over X ---

TEST_F(X11Test, RunningCopyIsFoundByClassAndProductTitle)
{
    // Both copies start under the provisional title, which for this path is "ledora". Only the one
    // that then takes the product title can be found, so the starter does not match itself.
    ApplicationWindow running(provisionalTitle("/usr/bin/ledora"));
    running.setTitle(title);
    ApplicationWindow starter(provisionalTitle("/usr/bin/ledora"));

    const SingleInstanceResult result = findOtherCopy(starter.desktopWindows(), starter.handle());

    EXPECT_EQ(result.matchCount, 1);
    EXPECT_EQ(result.otherCopy, running.handle());
    EXPECT_EQ(starter.desktopWindows().className(starter.handle()), appClass);
    EXPECT_EQ(starter.desktopWindows().title(starter.handle()), "ledora");
}

TEST_F(X11Test, CopiesStillTestingDoNotSeeEachOther)
{
    ApplicationWindow first("ledora");
    ApplicationWindow second("ledora");
    // Asked from both sides, so the result does not hang on which of the two windows the server
    // lists first.
    EXPECT_EQ(findOtherCopy(second.desktopWindows(), second.handle()).matchCount, 0);
    EXPECT_EQ(findOtherCopy(first.desktopWindows(), first.handle()).matchCount, 0);
}

TEST_F(X11Test, OwnApplicationWindowNeverCounts)
{
    ApplicationWindow own("ledora");
    own.setTitle(title);
    const SingleInstanceResult result = findOtherCopy(own.desktopWindows(), own.handle());
    // The window does match and is counted, but it is never reported as the other copy. A caller
    // therefore has to go by otherCopy, not by matchCount, to learn whether another copy runs.
    EXPECT_EQ(result.matchCount, 1);
    EXPECT_EQ(result.otherCopy, 0u);
}

struct MatchCase : ledora::test::NamedRow
{
    std::string className;
    std::optional<std::string> netName;
    std::optional<std::string> wmName;
    bool found;
};

class X11MatchTest : public X11Test, public testing::WithParamInterface<MatchCase>
{
};

// Runs the search against one foreign window made with plain Xlib calls, so it shows which
// properties count, independently of how ApplicationWindow sets them.
TEST_P(X11MatchTest, OnlyTheExactClassAndTitleCount)
{
    const MatchCase &row = GetParam();
    const Window window = createWindow(row.className, row.netName, row.wmName);
    ApplicationWindow starter("ledora");

    const SingleInstanceResult result = findOtherCopy(starter.desktopWindows(), starter.handle());

    EXPECT_EQ(result.otherCopy, row.found ? window : 0u);
}

// EwmhTitleDiffersWmNameExact is the subtle row: _NET_WM_NAME has a trailing blank and WM_NAME is
// exact, yet nothing is found, since a title that is present in _NET_WM_NAME rules out a look at
// WM_NAME. ToolkitWindowClass has both titles right and fails on the class alone.
INSTANTIATE_TEST_SUITE_P(X11, X11MatchTest,
    testing::Values(MatchCase { "ExactEwmhTitle", appClass, title, std::nullopt, true },
        MatchCase { "ExactWmName", appClass, std::nullopt, title, true },
        MatchCase { "TitleDiffersByCase", appClass, std::string("Quendral ledora"), std::nullopt, false },
        MatchCase { "TitleTrailingBlank", appClass, title + " ", std::nullopt, false },
        MatchCase { "EwmhTitleDiffersWmNameExact", appClass, title + " ", title, false },
        MatchCase { "NoTitle", appClass, std::nullopt, std::nullopt, false },
        MatchCase { "ToolkitWindowClass", "Ledora", title, title, false },
        MatchCase { "ClassDiffersByCase", "quendralledoraapplication", title, std::nullopt, false }),
    ledora::test::rowName);

TEST_F(X11Test, LastActivePopupRoundTripsThroughTheApplicationWindow)
{
    ApplicationWindow running("ledora");
    ApplicationWindow starter("ledora");
    DesktopWindows &desktop = starter.desktopWindows();
    const Window dialog = createWindow(std::string("Ledora"), std::string("Information"));

    EXPECT_EQ(desktop.lastActivePopup(running.handle()), running.handle()) << "nothing recorded yet";
    running.setLastActivePopup(dialog);
    EXPECT_EQ(desktop.lastActivePopup(running.handle()), dialog);
    // Handle 0 clears the record, so the window answers with itself again.
    running.setLastActivePopup(0);
    EXPECT_EQ(desktop.lastActivePopup(running.handle()), running.handle());

    running.setLastActivePopup(dialog);
    // The record still names the dialog, but the dialog no longer exists. The reader has to notice
    // that; otherwise a starting copy would try to activate a window that is gone.
    XDestroyWindow(m_display, dialog);
    XSync(m_display, False);
    EXPECT_EQ(desktop.lastActivePopup(running.handle()), running.handle()) << "a window that is gone";
}

// --- Start-up over X ---

/// Lock files of their own for the copies a test starts.
class X11DesktopClaimTest : public X11Test
{
protected:
    // The claims of one test all get the same path, so they compete for one lock, while the
    // temporary folder keeps them apart from other tests and from a copy the user is running.
    QString lockPath() const { return m_folder.filePath(QStringLiteral("claim.lock")); }
    QTemporaryDir m_folder;
};

TEST_F(X11DesktopClaimTest, FirstCopyTakesTheProductTitleSecondHandsOverAndEnds)
{
    // Held by pointer so that the first copy can be ended in the middle of the test, while second
    // and observer live on.
    auto first = std::make_unique<DesktopClaim>("/usr/bin/ledora", lockPath());
    // Reads the titles over a connection of its own, so the checks see what another program on the
    // display would see.
    ApplicationWindow observer("observer");
    ASSERT_NE(first->applicationWindow().handle(), 0u);
    EXPECT_EQ(observer.desktopWindows().title(first->applicationWindow().handle()), "ledora");

    ASSERT_TRUE(first->claim());
    EXPECT_EQ(observer.desktopWindows().title(first->applicationWindow().handle()), title);

    DesktopClaim second("/usr/bin/ledora", lockPath());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(second.claim());
    EXPECT_EQ(second.outcome(), ClaimOutcome::HandedOver);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << "found at once, no waiting";
    EXPECT_EQ(observer.desktopWindows().title(second.applicationWindow().handle()), "ledora")
        << "a copy that hands over never takes the product title";

    // Releases what the first copy holds. second is still alive at this point, so the claim below
    // also shows that a copy that handed over does not block a new start.
    first.reset();
    DesktopClaim third("/usr/bin/ledora", lockPath());
    EXPECT_TRUE(third.claim()) << "once the first copy has ended, a new start runs";
}

// --- With a window manager ---

class X11WindowManagerTest : public X11DesktopClaimTest
{
protected:
    void SetUp() override
    {
        X11DesktopClaimTest::SetUp();
        // A skip or a failed ASSERT in the base returns from the base's SetUp() only. Without this
        // check the next line would use a display that was never opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!hasWindowManager())
            GTEST_SKIP() << "needs a window manager; run through tests/tools/with-x-server --openbox";
    }
};

TEST_F(X11WindowManagerTest, IconicWindowIsSeenAndRestored)
{
    const Window window = createWindow(std::string("Ledora"), title);
    mapAndWait(window);
    ApplicationWindow starter("ledora");
    DesktopWindows &desktop = starter.desktopWindows();
    EXPECT_FALSE(desktop.isIconic(window));

    // This only sends a request to the window manager, which is why the tests with minimized
    // windows need one and why the result has to be waited for.
    XIconifyWindow(m_display, window, XDefaultScreen(m_display));
    EXPECT_TRUE(waitUntil([&] { return desktop.isIconic(window); }));
    // The window manager may set the iconic state a moment before it unmaps the window.
    EXPECT_TRUE(waitUntil([&] { return !isViewable(window); }));

    desktop.restore(window);
    // Both conditions are needed, as the window manager may map the window and change its iconic
    // state at different moments.
    EXPECT_TRUE(waitUntil([&] { return isViewable(window) && !desktop.isIconic(window); }));
}

TEST_F(X11WindowManagerTest, SetForegroundActivatesTheWindow)
{
    const Window first = createWindow(std::string("Ledora"), title);
    const Window second = createWindow(std::string("Ledora"), std::string("Information"));
    mapAndWait(first);
    mapAndWait(second);
    ApplicationWindow starter("ledora");

    starter.desktopWindows().setForeground(second);
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == second; }));
    // This is the step that proves the most: second was mapped last and may have been active
    // without being asked for, but first can become active now only through this request.
    starter.desktopWindows().setForeground(first);
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == first; }));
}

TEST_F(X11WindowManagerTest, SecondStartActivatesTheRunningCopysLastActiveWindow)
{
    DesktopClaim running("/usr/bin/ledora", lockPath());
    ASSERT_TRUE(running.claim());
    const Window mainWindow = createWindow(std::string("Ledora"), title);
    // Has the same class and title as the main window, so nothing but the recorded popup tells the
    // two apart.
    const Window box = createWindow(std::string("Ledora"), title);
    const Window elsewhere = createWindow(std::string("Other"), std::string("Another program"));
    mapAndWait(mainWindow);
    mapAndWait(box);
    mapAndWait(elsewhere);
    running.applicationWindow().setLastActivePopup(box);
    ApplicationWindow observer("observer");
    // Moves the focus to another program first. The box may have become active when it was mapped,
    // and the last check would then pass without the second start doing anything.
    observer.desktopWindows().setForeground(elsewhere);
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == elsewhere; }));

    DesktopClaim second("/usr/bin/ledora", lockPath());
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == box; }));
}

TEST_F(X11WindowManagerTest, SecondStartRestoresTheMinimizedCopy)
{
    DesktopClaim running("/usr/bin/ledora", lockPath());
    ASSERT_TRUE(running.claim());
    const Window mainWindow = createWindow(std::string("Ledora"), title);
    mapAndWait(mainWindow);
    running.applicationWindow().setLastActivePopup(mainWindow);
    XIconifyWindow(m_display, mainWindow, XDefaultScreen(m_display));
    // Waits until the window is really unmapped; otherwise the check at the end could see it
    // before it was minimized and pass at once.
    ASSERT_TRUE(waitUntil([&] { return !isViewable(mainWindow); }));

    DesktopClaim second("/usr/bin/ledora", lockPath());
    // The claim fails because running is still alive, and on its way out the second copy asks for
    // the recorded window, here minimized, to be restored.
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(waitUntil([&] { return isViewable(mainWindow); }));
}

} // namespace
} // namespace ledora::app
