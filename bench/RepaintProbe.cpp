// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a program and measures what its user feels: the time from a key (a click, or its clock moved on) to
// the first repaint of a part of its main window that follows, on a real X server. The keys and clicks are
// typed through XTest, as the server's own keyboard and pointer; a repaint is the server's report of the window's
// pixels drawn anew (XDamage, one report for every drawing), received here. The parts are found in the window's
// pixels once it has painted: the band container is everything above the teal column header, the list everything
// between the header and the status bar.
//
// Once the window is there, the probe prints one line of JSON with the program's process, its window's size and
// parts, then takes commands on standard input, one a line, and answers each with one line of JSON:
//
//   key PART KEY          presses and releases KEY, an X key name after any of ctrl+, alt+, shift+ ("Down",
//                         "ctrl+a", "alt+d", "plus": the shift a character needs is pressed with it)
//   click PART X Y        clicks the first button at X, Y of the window, then moves the pointer off it
//   tick PART FILE TEXT   puts TEXT into FILE in one step (the moment the program's faked clock reads there),
//                         then wakes the program with a property change on its window, so that its timers look at
//                         their clock at once
//   parts                 finds the parts again (once the window has its last size) and answers as at the start
//   timeout MS            waits that long for a repaint from now on (a first key may be lost while the window
//                         manager takes the new keyboard of XTest)
//   end                   ends the program with SIGTERM and waits for the end
//
// PART is "list", "band" or "-" (no repaint awaited). The answer is {"ms": M, "drawn": [X, Y, WIDTH, HEIGHT]}, the
// milliseconds from the key's press (the click, the clock's move) to the first repaint of PART and the rectangle
// it drew ("ms": null when none came within the timeout); the probe then waits until neither part has been drawn
// for a while, so that the next command starts from a window at rest.
//
//     ledora_repaint_probe [--timeout MS] [--quiet MS] [--status-bar PX] -- PROGRAM [ARGUMENT...]

#include "ProcessWindow.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace ledora::bench;

constexpr unsigned long headerColour = 0x008080;

struct Part
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool meets(const XRectangle &area) const
    {
        return area.x < x + width && x < area.x + area.width && area.y < y + height && y < area.y + area.height;
    }
    std::string json() const
    {
        return "[" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(width) + ", "
            + std::to_string(height) + "]";
    }
};

struct Options
{
    int timeout = 10000;
    int quiet = 40;
    int statusBar = 26;
};

// A key as XTest types it: the modifiers held around it, then the key itself.
struct Key
{
    std::vector<KeyCode> modifiers;
    KeyCode code = 0;
};

class Probe
{
public:
    Probe(Display *display, Window window, int damageEvent, Options options)
        : m_display(display)
        , m_window(window)
        , m_damageEvent(damageEvent)
        , m_options(options)
    {
        m_damage = XDamageCreate(m_display, m_window, XDamageReportRawRectangles);
        m_wake = XInternAtom(m_display, "_LEDORA_REPAINT_PROBE_WAKE", False);
        XSync(m_display, False);
    }

    // Waits until the window has painted its header and keeps its size; false when it never does.
    bool findParts()
    {
        const Clock::time_point start = Clock::now();
        int lastWidth = -1;
        int lastHeight = -1;
        while (millisecondsSince(start) < m_options.timeout) {
            waitUntilQuiet(100, true);
            XWindowAttributes attributes {};
            if (!XGetWindowAttributes(m_display, m_window, &attributes))
                return false;
            const auto header = headerRows(attributes.width, attributes.height);
            if (header && attributes.width == lastWidth && attributes.height == lastHeight) {
                m_width = attributes.width;
                m_height = attributes.height;
                m_band = Part { 0, 0, m_width, header->first };
                const int listTop = header->second + 1;
                m_list = Part { 0, listTop, m_width, std::max(1, m_height - m_options.statusBar - listTop) };
                return true;
            }
            lastWidth = attributes.width;
            lastHeight = attributes.height;
        }
        return false;
    }

    std::string partsJson() const
    {
        return "\"width\": " + std::to_string(m_width) + ", \"height\": " + std::to_string(m_height)
            + ", \"band\": " + m_band.json() + ", \"list\": " + m_list.json();
    }

    // Runs one command line; returns its answer.
    std::string run(const std::string &line)
    {
        std::istringstream words(line);
        std::string verb;
        std::string partName;
        words >> verb >> partName;
        if (verb == "timeout") {
            m_options.timeout = std::max(1, std::atoi(partName.c_str()));
            return "{}";
        }
        if (verb == "parts")
            return findParts() ? "{" + partsJson() + "}" : error("the window shows no header");
        const Part *part = partName == "list" ? &m_list : partName == "band" ? &m_band : nullptr;
        if (!part && partName != "-")
            return error("unknown part '" + partName + "'");

        Clock::time_point start;
        if (verb == "key") {
            std::string name;
            words >> name;
            const auto key = keyFrom(name);
            if (!key)
                return error("unknown key '" + name + "'");
            start = type(*key);
        } else if (verb == "click") {
            int x = 0;
            int y = 0;
            if (!(words >> x >> y))
                return error("click needs X and Y");
            start = click(x, y);
        } else if (verb == "tick") {
            std::string file;
            std::string text;
            words >> file;
            std::getline(words >> std::ws, text);
            if (file.empty() || !moveClock(file, text))
                return error("cannot write the clock's file '" + file + "'");
            start = wake();
        } else {
            return error("unknown command '" + verb + "'");
        }
        std::optional<std::pair<double, Part>> repaint;
        if (part)
            repaint = waitForRepaint(*part, start);
        waitUntilQuiet(m_options.quiet, false);
        if (!part)
            return "{\"ms\": null}";
        if (!repaint)
            return error("no repaint of the " + partName);
        return "{\"ms\": " + std::to_string(repaint->first) + ", \"drawn\": " + repaint->second.json() + "}";
    }

private:
    static std::string error(const std::string &text) { return "{\"ms\": null, \"error\": \"" + text + "\"}"; }

    // The rows of the teal header at the window's left edge: the first and the last.
    std::optional<std::pair<int, int>> headerRows(int width, int height) const
    {
        if (width < 3 || height < 1)
            return std::nullopt;
        XImage *image = XGetImage(m_display, m_window, 2, 0, 1, static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (!image)
            return std::nullopt;
        int first = -1;
        int last = -1;
        for (int y = 0; y < height; ++y) {
            if ((XGetPixel(image, 0, y) & 0xffffff) == headerColour) {
                if (first < 0)
                    first = y;
                last = y;
            } else if (first >= 0) {
                break;
            }
        }
        XDestroyImage(image);
        if (first < 0)
            return std::nullopt;
        return std::make_pair(first, last);
    }

    std::optional<Key> keyFrom(const std::string &name) const
    {
        Key key;
        std::string rest = name;
        for (std::size_t plus; (plus = rest.find('+')) != std::string::npos && plus + 1 < rest.size();) {
            const std::string modifier = rest.substr(0, plus);
            rest = rest.substr(plus + 1);
            const KeySym symbol = modifier == "ctrl" ? XK_Control_L
                : modifier == "alt"                  ? XK_Alt_L
                : modifier == "shift"                ? XK_Shift_L
                                                     : NoSymbol;
            if (symbol == NoSymbol)
                return std::nullopt;
            key.modifiers.push_back(XKeysymToKeycode(m_display, symbol));
        }
        const KeySym symbol = XStringToKeysym(rest.c_str());
        if (symbol == NoSymbol)
            return std::nullopt;
        key.code = XKeysymToKeycode(m_display, symbol);
        if (key.code == 0)
            return std::nullopt;
        // A character on the key's second level ("plus" on the key of "equal") is typed with shift.
        if (XkbKeycodeToKeysym(m_display, key.code, 0, 0) != symbol
            && XkbKeycodeToKeysym(m_display, key.code, 0, 1) == symbol)
            key.modifiers.push_back(XKeysymToKeycode(m_display, XK_Shift_L));
        return key;
    }

    // Presses the modifiers, then the key, and lets go of all; returns the moment of the key's press.
    Clock::time_point type(const Key &key)
    {
        for (const KeyCode modifier : key.modifiers)
            XTestFakeKeyEvent(m_display, modifier, True, CurrentTime);
        XFlush(m_display);
        const Clock::time_point pressed = Clock::now();
        XTestFakeKeyEvent(m_display, key.code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, key.code, False, CurrentTime);
        XFlush(m_display);
        for (auto modifier = key.modifiers.rbegin(); modifier != key.modifiers.rend(); ++modifier)
            XTestFakeKeyEvent(m_display, *modifier, False, CurrentTime);
        XFlush(m_display);
        return pressed;
    }

    // Clicks at a point of the window, then moves the pointer to the screen's corner, away from every window;
    // returns the moment of the press.
    Clock::time_point click(int x, int y)
    {
        int rootX = 0;
        int rootY = 0;
        Window child = None;
        XTranslateCoordinates(m_display, m_window, DefaultRootWindow(m_display), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(m_display, -1, rootX, rootY, CurrentTime);
        XFlush(m_display);
        const Clock::time_point pressed = Clock::now();
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XTestFakeMotionEvent(m_display, -1, DisplayWidth(m_display, DefaultScreen(m_display)) - 1,
            DisplayHeight(m_display, DefaultScreen(m_display)) - 1, CurrentTime);
        XFlush(m_display);
        return pressed;
    }

    // The clock's file is written beside and put in place in one step: the program reads it at any moment.
    static bool moveClock(const std::string &file, const std::string &text)
    {
        const std::string partial = file + ".new";
        {
            std::ofstream out(partial, std::ios::trunc);
            out << text << '\n';
            if (!out.flush())
                return false;
        }
        return std::rename(partial.c_str(), file.c_str()) == 0;
    }

    // A property of the window changed: the program reads the event and, while it is awake, runs the timers that
    // its clock says are due.
    Clock::time_point wake()
    {
        const Clock::time_point moved = Clock::now();
        const long value = 1;
        XChangeProperty(m_display, m_window, m_wake, XA_CARDINAL, 32, PropModeReplace,
            reinterpret_cast<const unsigned char *>(&value), 1);
        XFlush(m_display);
        return moved;
    }

    // The next drawing on the window, until the deadline.
    std::optional<XRectangle> nextDrawing(Clock::time_point deadline)
    {
        for (;;) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == m_damageEvent + XDamageNotify) {
                    const auto *damage = reinterpret_cast<const XDamageNotifyEvent *>(&event);
                    if (damage->drawable == m_window)
                        return damage->area;
                }
            }
            const double left = std::chrono::duration<double, std::milli>(deadline - Clock::now()).count();
            if (left <= 0)
                return std::nullopt;
            pollfd connection { ConnectionNumber(m_display), POLLIN, 0 };
            poll(&connection, 1, std::max(1, static_cast<int>(left + 0.5)));
        }
    }

    // The milliseconds from `start` to the first drawing on the part, and where it drew.
    std::optional<std::pair<double, Part>> waitForRepaint(const Part &part, Clock::time_point start)
    {
        const Clock::time_point deadline = start + std::chrono::milliseconds(m_options.timeout);
        while (const auto drawing = nextDrawing(deadline)) {
            if (part.meets(*drawing))
                return std::make_pair(
                    millisecondsSince(start), Part { drawing->x, drawing->y, drawing->width, drawing->height });
        }
        return std::nullopt;
    }

    // Until `quiet` milliseconds pass without a drawing on the band or the list (on any part of the window while
    // the parts are not known yet), or a few seconds in all.
    void waitUntilQuiet(int quiet, bool anywhere)
    {
        const Clock::time_point start = Clock::now();
        Clock::time_point last = start;
        while (millisecondsSince(start) < 3000) {
            const auto drawing = nextDrawing(last + std::chrono::milliseconds(quiet));
            if (!drawing)
                return;
            if (anywhere || m_band.meets(*drawing) || m_list.meets(*drawing))
                last = Clock::now();
        }
    }

    Display *m_display;
    Window m_window;
    int m_damageEvent;
    Options m_options;
    Damage m_damage = 0;
    Atom m_wake = None;
    int m_width = 0;
    int m_height = 0;
    Part m_band;
    Part m_list;
};

// The answers go to standard output as it was given; the program's own output goes to standard error.
FILE *answers = stdout;

int end(pid_t pid)
{
    const Clock::time_point terminated = Clock::now();
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    std::fprintf(answers, "{\"exit_ms\": %.3f, \"exit_code\": %d}\n", millisecondsSince(terminated),
        WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status));
    std::fflush(answers);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string argument = argv[first];
        if (argument == "--timeout" && first + 1 < argc)
            options.timeout = std::atoi(argv[++first]);
        else if (argument == "--quiet" && first + 1 < argc)
            options.quiet = std::atoi(argv[++first]);
        else if (argument == "--status-bar" && first + 1 < argc)
            options.statusBar = std::atoi(argv[++first]);
        else if (argument == "--") {
            ++first;
            break;
        }
    }
    if (first >= argc) {
        std::fprintf(
            stderr, "usage: %s [--timeout MS] [--quiet MS] [--status-bar PX] -- PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }

    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    int damageEvent = 0;
    int damageError = 0;
    int xtestEvent = 0;
    int xtestError = 0;
    int major = 0;
    int minor = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)
        || !XTestQueryExtension(display, &xtestEvent, &xtestError, &major, &minor)) {
        std::fprintf(stderr, "the X server has no DAMAGE or no XTEST extension\n");
        return 2;
    }
    ignoreWindowErrors();
    watchTopLevelWindows(display);

    const int answerFile = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (answerFile < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0 || !(answers = fdopen(answerFile, "w"))) {
        std::fprintf(stderr, "cannot set the answers apart from the program's output\n");
        return 2;
    }
    const Clock::time_point start = Clock::now();
    const pid_t pid = startProgram(argv + first);
    bool ended = false;
    const Window window = waitForWindowOf(display, pid, start, options.timeout, ended);
    if (window == None) {
        std::fprintf(
            answers, "{\"error\": \"%s\"}\n", ended ? "the program ended before it showed a window" : "no window");
        if (!ended)
            end(pid);
        return 1;
    }
    const double windowMs = millisecondsSince(start);
    Probe probe(display, window, damageEvent, options);
    if (!probe.findParts()) {
        std::fprintf(answers, "{\"error\": \"the window shows no header\"}\n");
        end(pid);
        return 1;
    }
    std::fprintf(answers, "{\"pid\": %ld, \"window_ms\": %.3f, %s}\n", static_cast<long>(pid), windowMs,
        probe.partsJson().c_str());
    std::fflush(answers);

    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "end")
            break;
        if (line.empty())
            continue;
        std::fprintf(answers, "%s\n", probe.run(line).c_str());
        std::fflush(answers);
    }
    const int result = end(pid);
    XCloseDisplay(display);
    return result;
}
