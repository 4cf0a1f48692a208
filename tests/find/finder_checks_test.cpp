// The finder's input checks: each value's bounds, the words of each fault, and the settings
// the engine refuses with the same words (the window and the command line rely on them).
#include "finder_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "crystal_finder.h"

namespace xtal {
namespace {

// NaN fails every ordered comparison, so a check that asks only whether a value is at or below 0
// would let it through. The NaN rows expect the fault that 0 gets.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The four checks share one signature, so each row carries a pointer to the check it exercises and
// a single loop runs them all.
TEST(FinderChecks, EachValueAtItsBounds) {
    using Check = std::optional<FinderFault> (*)(double);
    struct Case {
        const char* what;
        Check check;
        double value;
        // std::nullopt means the value is accepted. An empty optional equals only another empty
        // one, so one comparison covers both outcomes.
        std::optional<FinderFault> fault;
    };
    // The rows sit on either side of each limit. A channel of 1e-320 is above 0 and so gets the
    // one-hertz fault, as does 0.0000009 MHz, which is 0.9 Hz, while kLeastFinderMHz itself
    // passes. The tolerance ceiling is inclusive too: 100000 ppm passes and 100000.001 does not. A
    // multiplier has no such floor, so 1e-320 is accepted.
    const Case cases[] = {
        {"channel 0", channelFault, 0, FinderFault::ChannelNotAboveZero},
        {"channel -0", channelFault, -0.0, FinderFault::ChannelNotAboveZero},
        {"channel below 0", channelFault, -145.5, FinderFault::ChannelNotAboveZero},
        {"channel NaN", channelFault, kNaN, FinderFault::ChannelNotAboveZero},
        {"channel denormal", channelFault, 1e-320, FinderFault::ChannelBelowOneHertz},
        {"channel 0.9 Hz", channelFault, 0.0000009, FinderFault::ChannelBelowOneHertz},
        {"channel 1 Hz", channelFault, kLeastFinderMHz, std::nullopt},
        {"channel 70 cm", channelFault, 438.6125, std::nullopt},
        {"multiplier 0", multiplierFault, 0, FinderFault::MultiplierNotPositive},
        {"multiplier -12", multiplierFault, -12, FinderFault::MultiplierNotPositive},
        {"multiplier NaN", multiplierFault, kNaN, FinderFault::MultiplierNotPositive},
        {"multiplier tiny", multiplierFault, 1e-320, std::nullopt},
        {"IF 0", ifFault, 0, FinderFault::IfNotPositive},
        {"IF -10.7", ifFault, -10.7, FinderFault::IfNotPositive},
        {"IF NaN", ifFault, kNaN, FinderFault::IfNotPositive},
        {"IF 10.7", ifFault, 10.7, std::nullopt},
        {"tolerance 0", toleranceFault, 0, FinderFault::ToleranceNotPositive},
        {"tolerance below 0", toleranceFault, -50, FinderFault::ToleranceNotPositive},
        {"tolerance NaN", toleranceFault, kNaN, FinderFault::ToleranceNotPositive},
        {"tolerance tiny", toleranceFault, 1e-300, std::nullopt},
        {"tolerance ceiling", toleranceFault, kMaxTolerancePpm, std::nullopt},
        {"tolerance above", toleranceFault, 100000.001, FinderFault::ToleranceAboveLimit},
        {"tolerance infinite", toleranceFault, kInf, FinderFault::ToleranceAboveLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.check(c.value), c.fault);
    }
}

// The error box's words, the same from the window's checks and from the engine.
TEST(FinderChecks, WordsOfEachFault) {
    // NoMultiplier appears only here: no row of the bounds table yields it, and the settings test
    // below always supplies a multiplier.
    const std::pair<FinderFault, const char*> words[] = {
        {FinderFault::ChannelNotAboveZero, "The channel must be above 0 MHz"},
        {FinderFault::ChannelBelowOneHertz, "The channel must be 1 Hz or more"},
        {FinderFault::NoMultiplier, "Choose at least one multiplier"},
        {FinderFault::MultiplierNotPositive, "A multiplier must be a positive number"},
        {FinderFault::IfNotPositive, "An IF must be a positive number of MHz"},
        {FinderFault::ToleranceNotPositive, "The tolerance must be a positive number of ppm"},
        {FinderFault::ToleranceAboveLimit, "The tolerance must be at most 100000 ppm"},
    };
    for (const auto& [fault, text] : words) {
        SCOPED_TRACE(text);
        EXPECT_EQ(finderFaultText(fault), text);
        try {
            refuseFinderFault(fault);
            // Reached only when nothing was thrown. The failure is not fatal, so the remaining
            // faults are still tried.
            ADD_FAILURE() << "not refused";
        } catch (const FinderSettingsError& e) {
            EXPECT_EQ(e.message(), text);
        }
    }
    // An empty optional must pass quietly, so that a check's result can be handed over without
    // testing it first.
    EXPECT_NO_THROW(refuseFinderFault(std::nullopt));
}

// Receive and transmit are set alike, so the channel has no shift; the other members keep their
// defaults.
FinderChannel channelAt(double receive) {
    FinderChannel c;
    c.receive = c.transmit = receive;
    return c;
}

// The tolerance first, then the channel typed in, or each channel of a list (the target is
// not used then); the engine refuses exactly what checkFinderSettings refuses, in its words.
TEST(FinderChecks, SettingsTheEngineRefuses) {
    struct Case {
        const char* what;
        double target;
        std::vector<FinderChannel> channels;
        double tolerance;
        std::string error;  // empty: accepted
    };
    // Rows with two faults pin the order: target 0 with tolerance 0 must report the tolerance, and
    // so must a list holding a channel at 0 with an infinite tolerance. The list of 442 and 1e-320
    // has its bad channel second, so a check that stopped at the first would be caught.
    const Case cases[] = {
        {"a channel typed in", 442, {}, 50, ""},
        {"channel 0", 0, {}, 50, "The channel must be above 0 MHz"},
        {"channel below 1 Hz", 0.0000009, {}, 50, "The channel must be 1 Hz or more"},
        {"tolerance before channel", 0, {}, 0, "The tolerance must be a positive number of ppm"},
        {"above the ceiling", 442, {}, 100000.5, "The tolerance must be at most 100000 ppm"},
        {"a list ignores the target", 0, {channelAt(442), channelAt(145.5)}, 50, ""},
        {"a list's channel below 1 Hz",
         442,
         {channelAt(442), channelAt(1e-320)},
         50,
         "The channel must be 1 Hz or more"},
        {"a list's channel at 0", 442, {channelAt(0)}, 50, "The channel must be above 0 MHz"},
        {"a list, tolerance first",
         442,
         {channelAt(0)},
         kInf,
         "The tolerance must be at most 100000 ppm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FinderSettings s;
        s.target = c.target;
        s.channels = c.channels;
        s.tolerancePpm = c.tolerance;
        // A valid multiplier keeps that fault out of the way, leaving the tolerance and the
        // channels to decide the outcome.
        s.multipliers = {12};
        // Both start empty and are filled only by a throw, so an accepted row compares equal to
        // its empty error.
        std::string checked, engine;
        try {
            checkFinderSettings(s);
        } catch (const FinderSettingsError& e) {
            checked = e.message();
        }
        try {
            // Construction alone must refuse the settings. It has its own try block, so the engine
            // is still run when checkFinderSettings has already thrown.
            CrystalFinder f(s);
        } catch (const FinderSettingsError& e) {
            engine = e.message();
        }
        // Each text is compared with the expected words, not just with the other, so the two
        // cannot agree on a wrong message.
        EXPECT_EQ(checked, c.error);
        EXPECT_EQ(engine, c.error);
    }
}

}  // namespace
}  // namespace xtal
