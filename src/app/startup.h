// Start-up: what the program prepares before its window, and the run of the window.
#pragma once

#include <functional>

namespace xtal {

class TForm1;

// Whether Qt has a display to open (or was told which platform to use). Without one,
// Qt's X11 plugin aborts the process.
bool displayAvailable();

// Makes the faces the window names available: Wine's Tahoma lives in a folder fontconfig
// does not scan, so its files are registered when no Tahoma is known. Where they are
// missing the nearest sans-serif face stands in, without a word.
void registerFonts();

struct StartOptions {
    // Called once the main window has painted for the first time (for start-up probes).
    std::function<void(TForm1&)> afterFirstPaint;
};

// The main block: the application object, the main window, the message loop. Returns the
// process exit code: 0 once the main window was closed, 1 when there is no display.
int runXtalplan(int& argc, char** argv, const StartOptions& options = {});

}  // namespace xtal
