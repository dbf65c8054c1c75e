// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/DesktopWindows.h"
#include "ledger/ProductTitle.h"

#include <string_view>

namespace ledora::app {

/// What the single-instance test found.
struct SingleInstanceResult
{
    /// Top-level windows whose class name and title both equal those of a running copy's application window,
    /// our own application window included.
    int matchCount = 0;
    /// The last matching window that is not our own application window; 0 when there is none.
    WindowHandle otherCopy = 0;
};

/// The single-instance test: looks through all top-level windows for one whose class name equals that of our
/// own application window and whose title is the product title. Both comparisons are exact and case-sensitive
/// over the whole texts; a window without class name or title never matches. When our own window's class name
/// cannot be read, nothing matches. Our own application window never counts as the other copy; of several
/// other matches, the last one enumerated wins.
SingleInstanceResult findOtherCopy(DesktopWindows &windows, WindowHandle ownApplicationWindow);

/// Brings the running copy whose application window is otherCopy to the front: raises otherCopy, then
/// restores its most recently active window if that one is minimized, or else makes it the foreground window.
void handOver(DesktopWindows &windows, WindowHandle otherCopy);

} // namespace ledora::app
