// The radio's options of xtalplan-cli (--radio, --radios, --tx, --rx, --order-sheet) checked
// against the rest of the command line, before anything is read.
#include <string>

#include "options.h"
#include "output.h"

namespace cli {

namespace {

// The option that names the radio, for messages: --radio, else the first formula given.
std::string radioOption(const Options& o) {
    if (o.radio) return "--radio";
    return o.tx ? "--tx" : "--rx";
}

// A radio's formulas take the place of the finder's multipliers and IFs: both at once would
// leave one of them silently unused.
void checkRadioReplaces(const Options& o) {
    if (!radioGiven(o)) return;
    const std::string name = radioOption(o);
    if (o.radio && (o.tx || o.rx))
        throw UsageError{std::string("give --radio or ") + (o.tx ? "--tx" : "--rx") +
                         ", not both: the radio gives its formulas"};
    if (o.multiplierGiven) throw UsageError{"give " + name + " or --multiplier, not both"};
    if (o.ifs) throw UsageError{"give " + name + " or --if, not both"};
    // Without the finder a radio decodes crystals: there is no band to test against.
    if (!o.find && !o.channels) {
        if (o.lowerGiven) throw UsageError{"--lower does not apply to " + name};
        if (o.upperGiven) throw UsageError{"--upper does not apply to " + name};
        if (o.comboNo == 1) throw UsageError{"--show-all does not apply to " + name};
    }
}

void checkOrderSheet(const Options& o) {
    if (!o.orderSheet) return;
    if (!radioGiven(o)) throw UsageError{"--order-sheet needs a radio: --radio, or --tx and --rx"};
    if (!o.channels) throw UsageError{"--order-sheet needs --channels: the channel list"};
    if (!o.file) throw UsageError{"--order-sheet needs --file: the crystal box"};
    // The sheet keeps what its assignment needs of each channel and role.
    if (o.best) throw UsageError{"--best does not apply to --order-sheet"};
}

}  // namespace

void checkRadioOptions(const Options& o) {
    if (o.radios && !o.radio)
        throw UsageError{"--radios applies only to --radio and --list-radios"};
    checkRadioReplaces(o);
    checkOrderSheet(o);
}

}  // namespace cli
