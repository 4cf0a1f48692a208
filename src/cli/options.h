// The command line read into one Options value: the parse step of xtalplan-cli.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "row_writer.h"

namespace cli {

// What the command line asks: the plan, the finder, a radio's channels for crystals, the order
// sheet, the list of radios, or a text about the program.
enum class Mode { Plan, Finder, Decode, OrderSheet, ListRadios, Help, Version };

struct Options {
    Mode mode = Mode::Plan;
    std::string multiplier = "12", lower = "430", upper = "450", tolerance = "50";
    std::optional<std::string> ifs, shift;
    bool multiplierGiven = false, lowerGiven = false, upperGiven = false, toleranceGiven = false;
    int32_t comboNo = -1;
    bool header = false;
    std::optional<char32_t> separator;
    std::vector<std::string> crystals;
    std::optional<std::string> file;
    std::optional<std::string> find;
    std::optional<std::string> channels;
    std::optional<std::string> best;
    // A radio: by name from the radios file (--radios names another file), or its formulas.
    std::optional<std::string> radio, radios, tx, rx;
    bool listRadios = false, orderSheet = false;
    // The first option given that --list-radios does not take, for its message.
    std::string notForList;
    xtal::RowFormat format = xtal::RowFormat::Tsv;
};

// The --help text.
extern const char* const kUsage;

// Reads the command line; throws UsageError. --help and --version end the reading where
// they stand (what follows them is not looked at).
Options parseOptions(int argc, char** argv);

// The finder's mode option, for messages that name it.
const char* finderMode(const Options& o);

// A radio is asked for: --radio, --tx or --rx.
bool radioGiven(const Options& o);

// The radio's options against the rest (radio_options.cpp); throws UsageError.
void checkRadioOptions(const Options& o);

// Sets the decimal separator of the rows: the option's, else the locale's. A locale's
// character that would corrupt a row (28e7 for 28.7, a tab or a line end inside a row) is a
// usage error (thrown).
void chooseSeparator(const std::optional<char32_t>& given);

}  // namespace cli
