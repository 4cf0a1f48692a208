// The finder's input checks and their words.
#include "finder_checks.h"

#include "number_text.h"

namespace xtal {

// Judges single input values of a crystal search and turns a verdict into an error text or an
// exception. Each check returns the first rule its value breaks, or nothing. The comparisons are
// written negated so that a NaN, for which they all are false, is refused as well.
// checkFinderSettings hands the verdicts to refuseFinderFault, which throws at the first fault, so
// a bad tolerance is reported before a bad channel.
std::optional<FinderFault> channelFault(double mhz) {
    if (!(mhz > 0)) return FinderFault::ChannelNotAboveZero;
    if (!(mhz >= kLeastFinderMHz)) return FinderFault::ChannelBelowOneHertz;
    return std::nullopt;
}

std::optional<FinderFault> multiplierFault(double multiplier) {
    if (!(multiplier > 0)) return FinderFault::MultiplierNotPositive;
    return std::nullopt;
}

std::optional<FinderFault> ifFault(double mhz) {
    if (!(mhz > 0)) return FinderFault::IfNotPositive;
    return std::nullopt;
}

std::optional<FinderFault> toleranceFault(double ppm) {
    if (!(ppm > 0)) return FinderFault::ToleranceNotPositive;
    if (!(ppm <= kMaxTolerancePpm)) return FinderFault::ToleranceAboveLimit;
    return std::nullopt;
}

std::string finderFaultText(FinderFault fault) {
    switch (fault) {
        case FinderFault::ChannelNotAboveZero:
            return "The channel must be above 0 MHz";
        case FinderFault::ChannelBelowOneHertz:
            return "The channel must be 1 Hz or more";
        case FinderFault::NoMultiplier:
            return "Choose at least one multiplier";
        case FinderFault::MultiplierNotPositive:
            return "A multiplier must be a positive number";
        case FinderFault::IfNotPositive:
            return "An IF must be a positive number of MHz";
        case FinderFault::ToleranceNotPositive:
            return "The tolerance must be a positive number of ppm";
        case FinderFault::ToleranceAboveLimit:
            return "The tolerance must be at most " + FloatToStr(kMaxTolerancePpm) + " ppm";
    }
    // Reached only by a value that is no enumerator, since every enumerator returns above; a new
    // one needs its own case.
    return {};
}

void refuseFinderFault(std::optional<FinderFault> fault) {
    if (fault) throw FinderSettingsError(finderFaultText(*fault));
}

void checkFinderSettings(const FinderSettings& settings) {
    refuseFinderFault(toleranceFault(settings.tolerancePpm));
    // With a channel list, target is not checked at all.
    if (settings.channels.empty()) {
        refuseFinderFault(channelFault(settings.target));
        return;
    }
    for (const FinderChannel& c : settings.channels) refuseFinderFault(channelFault(c.receive));
}

}  // namespace xtal
