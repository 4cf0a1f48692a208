// The crystal finder: worked examples, the list matches, the fixed-decimal texts, and the
// round trip through the forward plan on random targets.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "crystal_finder.h"
#include "freq_plan.h"
#include "number_text.h"

namespace xtal {
namespace {

TEST(CrystalsFor, WorkedExamples) {
    struct Case {
        double target, multiplier;
        std::vector<std::string> rows;  // "role=crystal" in column order
    };
    const Case cases[] = {
        {442,
         12,
         {"TX Freq=36.833333", "RX 10.7 low=35.941667", "RX 10.7 High=37.725000",
          "RX 21.4 Low=35.050000", "RX 21.4 High=38.616667"}},
        // Below an IF the "low" receiver would need a crystal of no frequency at all.
        {15,
         1,
         {"TX Freq=15.000000", "RX 10.7 low=4.300000", "RX 10.7 High=25.700000",
          "RX 21.4 High=36.400000"}},
        {10.7, 2, {"TX Freq=5.350000", "RX 10.7 High=10.700000", "RX 21.4 High=16.050000"}},
        {-5, 1, {"RX 10.7 High=5.700000", "RX 21.4 High=16.400000"}},
        {442, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        std::vector<std::string> got;
        for (const CrystalNeed& n : crystalsFor(c.target, std::span(&c.multiplier, 1))) {
            const auto t = needTexts(n);
            EXPECT_EQ(t[0], FloatToStr(c.multiplier));
            got.push_back(t[1] + "=" + t[2]);
        }
        EXPECT_EQ(got, c.rows);
    }
    // Without a multiplier of its own: the window's eight, five roles each.
    EXPECT_EQ(crystalsFor(145.5, kFinderMultipliers).size(), 8u * 5u);
}

TEST(CrystalMatcher, FindsListCrystalsWithinTheToleranceByPull) {
    CrystalMatcher m(442, kFinderMultipliers, 50);
    m.add("36.8334", 36.8334);      // 12 x TX, -1.81 ppm
    m.add(" 36.83333 ", 36.83333);  // 12 x TX, +0.09 ppm; text kept as listed
    m.add("37.7260", 37.726);       // 12 x RX 10.7 High, -26.5 ppm
    m.add("37.73", 37.73);          // 132 ppm away from 37.725: none
    m.add("0", 0);                  // cannot be pulled
    m.add("-36.83333", -36.83333);
    const auto rows = m.sorted();
    ASSERT_EQ(rows.size(), 3u);
    const std::array<std::string, 6> want[] = {
        {" 36.83333 ", "12", "TX Freq", "442", "-0.040", "+0.09"},
        {"36.8334", "12", "TX Freq", "442.001", "+0.800", "-1.81"},
        {"37.7260", "12", "RX 10.7 High", "442.012", "+12.000", "-26.51"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(matchTexts(rows[i]), want[i]) << i;

    // The tolerance is inclusive, and 0 keeps only exact crystals.
    CrystalMatcher exact(442, std::array<double, 1>{1}, 0);
    exact.add("442", 442);
    exact.add("442.001", 442.001);
    ASSERT_EQ(exact.sorted().size(), 1u);
    EXPECT_EQ(matchTexts(exact.sorted()[0])[5], "0.00");
}

TEST(FixedText, RoundsTiesToEvenAndWritesTheSeparator) {
    struct Case {
        long double value;
        int decimals;
        bool plus;
        char32_t sep;
        const char* want;
    };
    const Case cases[] = {
        {36.8333333333L, 6, false, U'.', "36.833333"},
        {0.0000005L, 6, false, U'.', "0.000000"},  // below the tie by its binary value
        {0.125L, 2, false, U'.', "0.12"},          // an exact tie: to even
        {0.375L, 2, false, U'.', "0.38"},
        {-0.004L, 2, true, U'.', "0.00"},  // rounds to zero: no sign
        {-1.5L, 0, false, U'.', "-2"},
        {2.5L, 3, true, U'.', "+2.500"},
        {431.3L, 3, false, U',', "431,300"},
        {1e20L, 3, false, U'.', "1E20"},  // beyond 18 digits: the general format
    };
    for (const Case& c : cases) {
        TFormatSettings fs;
        fs.setDecimalSeparator(c.sep);
        EXPECT_EQ(fixedText(c.value, c.decimals, c.plus, fs), c.want) << c.want;
    }
}

// The forward plan, run on a finder row's crystal text with its multiplier, puts that row's
// role on the target to the kHz.
TEST(CrystalsFor, ForwardPlanGivesTheTargetBack) {
    std::mt19937_64 rng(20261216);
    std::uniform_real_distribution<double> mhz(1.0, 2000.0);
    const int columnOf[kRoleCount] = {0, 1, 2, 3, 4};  // fields Edit2, Edit5..Edit8
    for (int i = 0; i < 3000; ++i) {
        // Targets on a 1 Hz grid, as a channel is written.
        const double target = std::round(mhz(rng) * 1e6) / 1e6;
        for (const CrystalNeed& n : crystalsFor(target, kFinderMultipliers)) {
            const auto texts = needTexts(n);
            const PlanInput in{texts[2], "0", "0", texts[0], 1};  // "Show all"
            const PlanResult r = calculatePlan(in);
            const double got = readDouble(r.fields[static_cast<std::size_t>(columnOf[n.role])]);
            ASSERT_LT(std::fabs(got - target), 0.001)
                << "target " << target << " x" << texts[0] << " " << texts[1] << " " << texts[2];
        }
    }
}

}  // namespace
}  // namespace xtal
