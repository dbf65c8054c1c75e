// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace ledora::app {

/// The end of the Wayland compositor (a session that ends, a compositor that crashes) ends the run with its save
/// and exit code 0, as any other end of the run does.
///
/// The toolkit's Wayland plugin ends the process at once when its connection breaks, on whichever of its threads
/// finds out, without the exit handlers of the program; it says so in a warning first. The warning is what is
/// waited for: on the user-interface thread the run is saved there and then; on another thread, that thread is
/// held while the user-interface thread is asked to save, and the process ends once it has. Should the
/// user-interface thread not come to it within ten seconds, the toolkit's own end goes ahead.
///
/// (Under X11 the toolkit ends the process through exit(), and the program's exit handler saves.)
class DisplayLoss final
{
public:
    /// Installs the watch; save runs on the user-interface thread, shows nothing and returns.
    static void install(void (*save)());
    /// Whether a message of the toolkit says that the connection to the display server broke.
    static bool reportsLostDisplay(const QString &message);
};

} // namespace ledora::app
