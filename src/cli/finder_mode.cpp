// The finder mode of xtalplan-cli: --find for one channel, --channels for a radio's channel
// list, each with or without a crystal box to search, for every multiplier and IF or for a
// radio's two chains.
#include <atomic>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channel_list.h"
#include "crystal_finder.h"
#include "finder_checks.h"
#include "finder_rows.h"
#include "finder_search.h"
#include "input.h"
#include "modes.h"
#include "number_text.h"
#include "text_lines.h"

namespace cli {

namespace {

// "PATH:LINE: MESSAGE", or "PATH: MESSAGE" for the file as a whole.
void reportFileError(const std::string& path, const xtal::FinderFileError& e) {
    reportError(e.lineNo > 0 ? lineContext(path, e.lineNo) : path, e);
}

// Opens the crystal box or channel list `path` and hands it to `read`; false when it could
// not be read (told, with the line at fault) or when `read` says so.
template <class Read>
bool readFinderFile(const std::string& path, Read&& read) {
    try {
        xtal::TextLines lines = openInput<xtal::TextLines>(path);
        return read(lines);
    } catch (const xtal::FinderFileError& e) {
        reportFileError(path, e);
    } catch (const xtal::Error& e) {
        reportError(path, e);
    }
    return false;
}

// A fault of the finder's checks as a usage error naming the option at fault.
std::string finderUsageText(xtal::FinderFault fault, const std::string& option) {
    switch (fault) {
        case xtal::FinderFault::ChannelNotAboveZero:
            return option + " takes a channel above 0 MHz";
        case xtal::FinderFault::ChannelBelowOneHertz:
            return option + " takes a channel of 1 Hz or more";
        case xtal::FinderFault::ToleranceNotPositive:
            return option + " takes a positive number of ppm";
        case xtal::FinderFault::ToleranceAboveLimit:
            return option + " takes at most " + xtal::FloatToStr(xtal::kMaxTolerancePpm) + " ppm";
        case xtal::FinderFault::NoMultiplier:
        case xtal::FinderFault::MultiplierNotPositive:
        case xtal::FinderFault::IfNotPositive:
            break;
    }
    return option + " takes positive numbers";
}

void refuse(std::optional<xtal::FinderFault> fault, const std::string& option) {
    if (fault) throw UsageError{finderUsageText(*fault, option)};
}

// An option's number text; one that cannot be read is an InputFault with the option as its
// context.
double readOption(const char* name, std::string_view text) {
    try {
        return xtal::readDouble(text);
    } catch (const xtal::Error& e) {
        throw InputFault{name, e.message()};
    }
}

using ValueCheck = std::optional<xtal::FinderFault> (*)(double);

// A list option ("9,12,18"), each item read and checked in turn. A zero multiplier or IF
// finds nothing, and silently finding nothing looks like an answer.
std::vector<double> readList(const char* name, std::string_view text, ValueCheck check,
                             bool whole = false) {
    std::vector<double> values;
    const char sep = xtal::numberListSeparator();
    const std::string separators = std::string("items are separated by '") + sep + "'";
    // Where the comma is the decimal separator, "9,12" is one number; said so, since a
    // multiplier 9.12 is never meant.
    const std::string commaNote =
        sep == ';' ? ", and with ',' as the decimal separator list " + separators : "";
    for (const std::string_view item : xtal::splitNumberList(text)) {
        if (xtal::trimBlanks(item).empty())
            throw UsageError{std::string(name) + " '" + std::string(text) +
                             "' has an empty item; " + separators};
        const double v = readOption(name, item);
        refuse(check(v), name);
        if (whole && v != std::floor(v))
            throw UsageError{std::string(name) + " takes whole numbers, not '" + std::string(item) +
                             "'" + commaNote};
        values.push_back(v);
    }
    return values;
}

// --best: a count, written in digits: no sign, no separator, no exponent.
std::size_t readBest(const std::string& n) {
    if (n.empty() || n.size() > 9 || n.find_first_not_of("0123456789") != std::string::npos ||
        n.find_first_not_of('0') == std::string::npos)
        throw UsageError{"--best takes a whole number of matches, 1 or more, not '" + n + "'"};
    return std::stoul(n);
}

// A needed crystal beyond a double comes from a multiplier far below 1 or an IF near the
// largest double; the error names the option at fault.
std::string overflowContext(const Options& o, const xtal::FinderSettings& settings) {
    if (!settings.chains.empty()) return o.radio ? "--radio" : o.tx ? "--tx" : "--rx";
    for (const double m : settings.multipliers) {
        if (m < 1) return "--multiplier";
    }
    return "--if";
}

}  // namespace

// Options are read before the list, so that a usage error never waits on a file.
std::optional<xtal::FinderSettings> finderSettings(const Options& o) {
    xtal::FinderSettings settings;
    if (o.find) {
        settings.target = readOption("--find", *o.find);
        refuse(xtal::channelFault(settings.target), "--find");
    }
    if (o.multiplierGiven)
        settings.multipliers = readList("--multiplier", o.multiplier, xtal::multiplierFault, true);
    if (o.ifs) settings.ifs = readList("--if", *o.ifs, xtal::ifFault);
    if (o.shift) {
        settings.shift = readOption("--shift", *o.shift);
        try {
            xtal::shiftedChannel(settings.target, settings.shift);
        } catch (const xtal::Error& e) {
            throw InputFault{"--shift", e.message()};
        }
    }
    const std::optional<ChosenRadio> radio = chooseRadio(o);
    if (radio) {
        settings.chains = radioChains(*radio);
        settings.tolerancePpm = radio->pullPpm;
    }
    // A radio brings its own pull limit; -t still says how far this box may be pulled.
    if (o.file && (!radio || o.toleranceGiven)) {
        settings.tolerancePpm = readOption("--tolerance", o.tolerance);
        refuse(xtal::toleranceFault(settings.tolerancePpm), "--tolerance");
    }
    if (o.best) settings.best = readBest(*o.best);
    if (o.channels && !readFinderFile(*o.channels, [&](xtal::TextLines& lines) {
            settings.channels = xtal::readChannelList(lines, xtal::FormatSettings);
            return true;
        }))
        return std::nullopt;
    return settings;
}

namespace {

// Transmitter rows left out because that side of a shift lies at or below 0 MHz: an empty
// answer must say why.
void warnLeftOut(const Options& o, const xtal::CrystalFinder& finder) {
    for (const xtal::FinderLeftOut& left : finder.leftOut()) {
        const int64_t lineNo = finder.channels()[left.channel].lineNo;
        std::string line = std::string(kName) + ": ";
        if (o.channels && lineNo > 0) line += shown(lineContext(*o.channels, lineNo)) + ": ";
        putLine(line + "warning: " + shown(left.text) + "\n");
    }
}

}  // namespace

std::optional<xtal::CrystalFinder> makeFinder(const Options& o, xtal::FinderSettings settings) {
    std::optional<xtal::CrystalFinder> finder;
    try {
        finder.emplace(settings);
    } catch (const xtal::FinderSettingsError& e) {
        throw UsageError{e.message()};  // the options were checked; kept as a safety net
    } catch (const xtal::Error& e) {
        reportError(overflowContext(o, settings), e);
        return std::nullopt;
    }
    warnLeftOut(o, *finder);
    return finder;
}

std::optional<xtal::FinderOutcome> searchBox(const Options& o, xtal::CrystalFinder& finder) {
    xtal::FinderOutcome found;
    const bool searched = readFinderFile(*o.file, [&](xtal::TextLines& box) {
        try {
            const std::atomic<bool> neverCancelled{false};
            xtal::searchCrystalBox(finder, box, xtal::FormatSettings, neverCancelled, found);
            return true;
        } catch (const xtal::FinderOutOfMemory& e) {
            putLine(std::string(kName) + ": " + shown(*o.file) + ": " + e.message() +
                    "; keep the least-pull matches of each channel and role with --best N, or "
                    "give a smaller --tolerance\n");
            return false;
        }
    });
    if (!searched) return std::nullopt;
    return found;
}

int runFinder(const Options& o, Out& out) {
    std::optional<xtal::FinderSettings> settings = finderSettings(o);
    if (!settings) return 1;
    std::optional<xtal::CrystalFinder> finder = makeFinder(o, std::move(*settings));
    if (!finder) return 1;
    const auto drain = [&](std::string&) { out.flush(); };

    if (!o.file) {
        xtal::FinderRows(*finder).write(out.buffer(), o.format, o.header, xtal::FormatSettings,
                                        drain);
        return 0;
    }
    const std::optional<xtal::FinderOutcome> found = searchBox(o, *finder);
    if (!found) return 1;
    xtal::FinderRows(*finder, found->matches)
        .write(out.buffer(), o.format, o.header, xtal::FormatSettings, drain);
    return 0;
}

}  // namespace cli
