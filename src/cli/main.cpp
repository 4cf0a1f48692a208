// xtalplan-cli: the crystal calculation without a window, for scripts and checks: the plan for
// crystals or a crystal list, the crystal finder for a wanted channel or a radio's channel
// list, a radio's channels for its crystals, and the order sheet of a channel list and a box.
// The command line is read into Options (options.cpp) and handed to the mode it asks for
// (plan_mode.cpp, finder_mode.cpp, radio_mode.cpp, order_sheet_mode.cpp); the rules live in
// calc/, batch/, find/ and report/.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "modes.h"
#include "options.h"
#include "output.h"
#ifdef _WIN32
#include "windows_console.h"
#endif

namespace {

// The mode the command line asks for; returns the exit status. Usage errors (2) and inputs
// that cannot be read (1) are told here, whichever step finds them.
int dispatch(int argc, char** argv, cli::Out& out) {
    using cli::Mode;
    try {
        const cli::Options o = cli::parseOptions(argc, argv);
        if (o.mode == Mode::Help) {
            out.put(cli::kUsage);
            return 0;
        }
        if (o.mode == Mode::Version) {
            out.put(std::string(cli::kName) + " " XTAL_VERSION "\n");
            return 0;
        }
        // Every mode reads or writes numbers with the separator.
        cli::chooseSeparator(o.separator);
        switch (o.mode) {
            case Mode::Plan:
                cli::checkPlanMultiplier(o);
                return cli::runPlan(o, out);
            case Mode::Finder:
                return cli::runFinder(o, out);
            case Mode::Decode:
                return cli::runDecode(o, out);
            case Mode::OrderSheet:
                return cli::runOrderSheet(o, out);
            case Mode::ListRadios:
                return cli::runListRadios(o, out);
            case Mode::Help:
            case Mode::Version:
                break;
        }
        return 0;
    } catch (const cli::UsageError& e) {
        return cli::usageError(e.why);
    } catch (const cli::InputFault& e) {
        cli::reportError(e.context, e.message);
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    cli::startWindowsConsole(argc, argv);
#endif
    cli::Out out;
    try {
        const int status = dispatch(argc, argv, out);
        out.finish();
        return status;
    } catch (const cli::WriteFailed& w) {
        cli::putLine(std::string(cli::kName) +
                     ": write error: " + cli::shown(std::strerror(w.err)) + "\n");
        return 1;
    } catch (const std::bad_alloc&) {
        // Memory ran out outside the search (a channel list of many millions): said, not
        // aborted. A literal needs no memory to print.
        std::fputs("xtalplan-cli: out of memory\n", stderr);
        return 1;
    }
}
