// Start-up: what the program prepares before its window, and the run of the window.
#pragma once

#include <functional>
#include <string>

#include "app_fonts.h"

namespace xtal {

class TForm1;

// The display (or displays, in Qt's order) that the window would open on, from
// QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY: "X11 display :0", "Wayland display
// wayland-0 (/run/user/1000/wayland-0: Connection refused)", ... Named in the one line the
// program prints when it cannot open any.
std::string displayDescription();

// Chooses Wayland for this process when the session names a Wayland display and no X one,
// and no platform was asked for.
void preferWaylandWhenOnlyOne();

struct StartOptions {
    // Called once the main window has painted for the first time (for start-up probes).
    std::function<void(TForm1&)> afterFirstPaint;
};

// The main block: the application object, the main window, the message loop. Returns the
// process exit code: 0 once the main window was closed, 1 when no display could be opened.
int runXtalplan(int& argc, char** argv, const StartOptions& options = {});

}  // namespace xtal
