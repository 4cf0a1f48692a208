// Start-up probe: runs the program's start-up, closes the window right after its first
// paint, and prints how long that took. The process must then end with exit code 0.
#include <sys/resource.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "startup.h"
#include "vesk_crystals.h"

namespace {

// Milliseconds since the kernel started this process (10 ms resolution), or -1.
double msSinceProcessStart() {
    std::ifstream in("/proc/self/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Field 2, the command name, may hold blanks but ends with ')'; field 3 follows it and
    // field 22 is the start time in clock ticks after boot.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    if (!fields) return -1;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs =
        static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    return nowMs - 1e3 * std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    xtal::StartOptions options;
    options.afterFirstPaint = [&sinceMain](xtal::TForm1& form) {
        // The wall clock lets a caller measure from the moment it started the process; the
        // processor time (all threads) says how much of that was this program's own work.
        timespec wall{};
        clock_gettime(CLOCK_REALTIME, &wall);
        rusage use{};
        getrusage(RUSAGE_SELF, &use);
        const long cpuMs = (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000 +
                           (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000;
        std::printf(
            "first paint: %.1f ms after main, %.0f ms after process start, cpu %ld ms, at "
            "%lld.%06ld s\n",
            static_cast<double>(sinceMain.nsecsElapsed()) / 1e6, msSinceProcessStart(), cpuMs,
            static_cast<long long>(wall.tv_sec), wall.tv_nsec / 1000);
        std::fflush(stdout);
        form.close();  // the way a user ends the program
    };
    return xtal::runXtalplan(argc, argv, options);
}
