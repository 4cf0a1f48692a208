// The finder's input checks, shared by the engine, the window and the command line: what a
// channel, a multiplier, an IF and a tolerance must be, and the words the error box uses.
//
//   channelFault / multiplierFault / ifFault / toleranceFault (one value, as it is read)
//     -> FinderFault, or nothing when the value is fine
//     -> finderFaultText: the error box's words (the command line words its usage errors
//        after its own options)
//   checkFinderSettings: what the engine cannot answer (channels, tolerance), thrown
#pragma once

#include <optional>
#include <string>

#include "crystal_finder.h"

namespace xtal {

enum class FinderFault {
    ChannelNotAboveZero,    // a channel at or below 0 MHz
    ChannelBelowOneHertz,   // above 0 but below kLeastFinderMHz
    NoMultiplier,           // no multiplier chosen at all
    MultiplierNotPositive,  // finds nothing, which would look like an answer
    IfNotPositive,          // likewise
    ToleranceNotPositive,   // not a positive number of ppm
    ToleranceAboveLimit,    // above kMaxTolerancePpm
};

std::optional<FinderFault> channelFault(double mhz);
std::optional<FinderFault> multiplierFault(double multiplier);
std::optional<FinderFault> ifFault(double mhz);
std::optional<FinderFault> toleranceFault(double ppm);

// "The channel must be above 0 MHz", "The tolerance must be at most 100000 ppm", ...
std::string finderFaultText(FinderFault fault);

// Throws FinderSettingsError with finderFaultText when `fault` holds one.
void refuseFinderFault(std::optional<FinderFault> fault);

// What the engine cannot answer: a tolerance outside (0, kMaxTolerancePpm], then the channel
// typed in (target) or, with a channel list, each of its channels below 1 Hz. Throws
// FinderSettingsError. Multipliers and IFs that are not positive are left to the callers
// that read them (the engine gives nothing for them).
void checkFinderSettings(const FinderSettings& settings);

}  // namespace xtal
