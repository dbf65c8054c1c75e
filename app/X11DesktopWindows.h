// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/DesktopWindows.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace ledora::app {

/// The name of the property on a copy's application window that names that copy's most recently active
/// window (type WINDOW, one item). The application window writes it; lastActivePopup() reads it.
inline constexpr const char *activeWindowProperty = "_QUENDRAL_LEDORA_ACTIVE";

/// The desktop operations over an X display (Xlib), with the window manager reached through the EWMH
/// messages. Top-level windows are the children of each screen's root window, so windows that were never
/// mapped are found too; a window of a reparenting window manager's frame has no class and no title.
/// The display connection belongs to the caller and must outlive this object; with none (nullptr) the
/// desktop is empty and every request does nothing.
class X11DesktopWindows final : public DesktopWindows
{
public:
    /// timestampWindow: a window of this connection on which a property may be changed to learn the server's
    /// current time for activation requests; 0 sends requests without a time.
    explicit X11DesktopWindows(Display *display, unsigned long timestampWindow = 0);

    void enumerateWindows(const WindowVisitor &visitor) override;
    std::string className(WindowHandle window) override;
    std::string title(WindowHandle window) override;
    WindowHandle lastActivePopup(WindowHandle window) override;
    void bringToTop(WindowHandle window) override;
    bool isIconic(WindowHandle window) override;
    void restore(WindowHandle window) override;
    void setForeground(WindowHandle window) override;

private:
    struct Property
    {
        unsigned long type = 0;
        int format = 0;
        std::vector<unsigned char> bytes; ///< format 8
        std::vector<unsigned long> items; ///< format 32
    };

    unsigned long atom(const char *name);
    std::optional<Property> readProperty(unsigned long window, unsigned long property, long maxItems);
    std::string textProperty(unsigned long window, unsigned long property, unsigned long requiredType);
    bool exists(unsigned long window);
    unsigned long serverTime();
    void requestActivation(unsigned long window);

    Display *m_display;
    unsigned long m_timestampWindow;
    std::map<std::string, unsigned long, std::less<>> m_atoms;
};

} // namespace ledora::app
