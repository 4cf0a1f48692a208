// The crystal finder: worked examples, roles for other IFs, repeater pairs, the list matches,
// the fixed-decimal texts, and the agreement with the forward plan on random crystals.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "crystal_finder.h"
#include "finder_search.h"
#include "freq_plan.h"
#include "number_text.h"

namespace xtal {
namespace {

FinderSettings settingsFor(double target, std::vector<double> multipliers, double shift = 0,
                           std::vector<double> ifs = {kIF1, kIF2}, double tolerance = 50) {
    FinderSettings s;
    s.target = target;
    s.shift = shift;
    s.multipliers = std::move(multipliers);
    s.ifs = std::move(ifs);
    s.tolerancePpm = tolerance;
    return s;
}

// Each need as "multiplier role=crystal[@channel]".
std::vector<std::string> needRows(const CrystalFinder& f) {
    std::vector<std::string> out;
    for (const CrystalNeed& n : f.needs()) {
        const auto t = f.needTexts(n);
        std::string row = t[0] + " " + t[1] + "=" + t[2];
        if (t.size() > 3) row += "@" + t[3];
        out.push_back(row);
    }
    return out;
}

TEST(CrystalFinder, NeedsForWorkedExamples) {
    struct Case {
        const char* what;
        FinderSettings settings;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"442 MHz x12",
         settingsFor(442, {12}),
         {"12 TX Freq=36.833333", "12 RX 10.7 low=35.941667", "12 RX 10.7 High=37.725000",
          "12 RX 21.4 Low=35.050000", "12 RX 21.4 High=38.616667"}},
        // Below an IF the "low" receiver would need a crystal of no frequency at all.
        {"15 MHz x1",
         settingsFor(15, {1}),
         {"1 TX Freq=15.000000", "1 RX 10.7 low=4.300000", "1 RX 10.7 High=25.700000",
          "1 RX 21.4 High=36.400000"}},
        {"no positive multiplier", settingsFor(442, {0, -12}), {}},
        // Other IFs are named after the grid's pattern; the two grid IFs keep its titles,
        // in the order the IFs are given.
        {"45 and 10.245 MHz IFs",
         settingsFor(145.5, {9}, 0, {45, 10.245, kIF2}),
         {"9 TX Freq=16.166667", "9 RX 45 low=11.166667", "9 RX 45 High=21.166667",
          "9 RX 10.245 low=15.028333", "9 RX 10.245 High=17.305000", "9 RX 21.4 Low=13.788889",
          "9 RX 21.4 High=18.544444"}},
        // A 70 cm repeater: the receiver listens on the output, the transmitter sends on
        // the input 7.6 MHz below; each row says which channel it serves.
        {"438.650 MHz, shift -7.6, x24",
         settingsFor(438.65, {24}, -7.6),
         {"24 TX Freq=17.960417@431.05", "24 RX 10.7 low=17.831250@438.65",
          "24 RX 10.7 High=18.722917@438.65", "24 RX 21.4 Low=17.385417@438.65",
          "24 RX 21.4 High=19.168750@438.65"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(needRows(CrystalFinder(c.settings)), c.rows);
    }
    // The default set: the usual chains up to x36, five roles each at 145.5 MHz.
    const CrystalFinder all(
        settingsFor(145.5, {kFinderMultipliers.begin(), kFinderMultipliers.end()}));
    EXPECT_EQ(all.needs().size(), kFinderMultipliers.size() * 5u);
    EXPECT_EQ(FinderSettings{}.multipliers.size(), 14u);
}

// "multiplier role gives offset pull [channel]" for each sorted match, the crystal first.
std::vector<std::vector<std::string>> matchRows(CrystalFinder& f) {
    std::vector<std::vector<std::string>> out;
    for (const CrystalMatch& m : f.takeSorted()) out.push_back(f.matchTexts(m));
    return out;
}

TEST(CrystalFinder, MatchesListCrystalsWithinTheToleranceByPull) {
    CrystalFinder f(FinderSettings{.target = 442});
    f.add("36.8334", 36.8334);      // 12 x TX, -1.81 ppm
    f.add(" 36.83333 ", 36.83333);  // 12 x TX, +0.09 ppm; text kept as listed
    f.add("37.7260", 37.726);       // 12 x RX 10.7 High, -26.5 ppm
    f.add("37.73", 37.73);          // 132 ppm away from 37.725: none
    f.add("0", 0);                  // cannot be pulled
    f.add("-36.83333", -36.83333);
    const std::vector<std::vector<std::string>> want = {
        {" 36.83333 ", "12", "TX Freq", "442", "-0.040", "+0.09", ""},
        {"36.8334", "12", "TX Freq", "442.001", "+0.800", "-1.81", ""},
        {"37.7260", "12", "RX 10.7 High", "442.012", "+12.000", "-26.51", ""},
    };
    EXPECT_EQ(matchRows(f), want);
    EXPECT_EQ(f.matchCount(), 0u);  // taken

    // The tolerance is inclusive at its edge: 16.1667 x9 is 2.0619 ppm from 145.5 MHz.
    for (const double tol : {2.06, 2.07}) {
        CrystalFinder x9(settingsFor(145.5, {9}, 0, {kIF1, kIF2}, tol));
        x9.add("16.1667", 16.1667);
        EXPECT_EQ(x9.matchCount(), tol > 2.062 ? 1u : 0u) << tol;
    }
}

TEST(CrystalFinder, FindsTheX9CrystalFor145500) {
    CrystalFinder f(FinderSettings{.target = 145.5});
    f.add("36.83333", 36.83333);
    f.add("16.1667", 16.1667);
    const std::vector<std::vector<std::string>> want = {
        {"16.1667", "9", "TX Freq", "145.5", "+0.300", "-2.06", ""},
    };
    EXPECT_EQ(matchRows(f), want);
}

TEST(CrystalFinder, RepeaterPairShowsBothSidesWithTheirChannels) {
    // 438.650 MHz out, 431.050 MHz in: a x36 transmitter crystal and a x24 receiver crystal.
    CrystalFinder f(settingsFor(438.65, {24, 36}, -7.6));
    f.add("11.9736", 11.9736);  // 36 x TX: 431.0496
    f.add("18.7229", 18.7229);  // 24 x RX 10.7 High: 449.3496 - 10.7
    f.add("12.4", 12.4);        // nothing near
    const std::vector<std::vector<std::string>> want = {
        {"18.7229", "24", "RX 10.7 High", "438.65", "-0.400", "+0.89", "438.65", ""},
        {"11.9736", "36", "TX Freq", "431.05", "-0.400", "+0.93", "431.05", ""},
    };
    EXPECT_EQ(matchRows(f), want);
    EXPECT_EQ(f.matchColumns()[6].key, "channel");
    EXPECT_EQ(f.matchColumns().back().key, "label");
    EXPECT_EQ(CrystalFinder(settingsFor(438.65, {24})).matchColumns().size(), 7u);
}

TEST(CrystalFinder, ListOrderBreaksTiesAndWideTolerancesFindEveryNeed) {
    CrystalFinder f(settingsFor(100, {1, 2}, 0, {4}, kMaxTolerancePpm));
    f.add("b", 50);
    f.add("a", 50);
    const auto rows = matchRows(f);
    // Every need within +-10 % of 50 MHz (x2: 50, 48 and 52 MHz), for both crystals.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0][0], "b");  // 2 x TX = 100 exactly, in list order
    EXPECT_EQ(rows[1][0], "a");
    EXPECT_EQ(rows[0][5], "0.00");
}

TEST(FixedText, RoundsTiesToEvenAndWritesTheSeparator) {
    struct Case {
        Extended value;
        int decimals;
        bool plus;
        char32_t sep;
        const char* want;
    };
    // Each value the nearest extended one to its decimal, as the quotient of two exact
    // integers is.
    const Case cases[] = {
        {Extended(368333333333LL) / Extended(10000000000LL), 6, false, U'.', "36.833333"},
        {Extended(5) / Extended(10000000), 6, false, U'.', "0.000000"},  // below the tie by its binary value
        {0.125, 2, false, U'.', "0.12"},          // an exact tie: to even
        {0.375, 2, false, U'.', "0.38"},
        {Extended(-4) / Extended(1000), 2, true, U'.', "0.00"},  // rounds to zero: no sign
        {-1.5, 0, false, U'.', "-2"},
        {2.5, 3, true, U'.', "+2.500"},
        {Extended(4313) / Extended(10), 3, false, U',', "431,300"},
        {1e20, 3, false, U'.', "1E20"},  // beyond 18 digits: the general format
    };
    for (const Case& c : cases) {
        TFormatSettings fs;
        fs.setDecimalSeparator(c.sep);
        EXPECT_EQ(fixedText(c.value, c.decimals, c.plus, fs), c.want) << c.want;
    }
}

// A needed crystal at an exact half hertz rounds by its decimal, to the even hertz, whatever
// the binary value of the channel, the IF and the quotient happen to be; any shift, however
// small, keeps the channel column.
TEST(CrystalFinder, NeededCrystalsAtTiesRoundToEven) {
    struct Case {
        const char* channel;
        const char* shift;
        double multiplier;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"438.6125",
         "-7.6",
         8,
         {"8 TX Freq=53.876562@431.0125", "8 RX 10.7 low=53.489062@438.6125",
          "8 RX 10.7 High=56.164062@438.6125", "8 RX 21.4 Low=52.151562@438.6125",
          "8 RX 21.4 High=57.501562@438.6125"}},
        // A tie after an odd digit goes up.
        {"145.000007",
         "0",
         2,
         {"2 TX Freq=72.500004", "2 RX 10.7 low=67.150004", "2 RX 10.7 High=77.850004",
          "2 RX 21.4 Low=61.800004", "2 RX 21.4 High=83.200004"}},
        {"1e-320", "0", 1, {}},  // refused below, not printed as 0
        {"145.5",
         "1e-320",
         1,
         {"1 TX Freq=145.500000@145.5", "1 RX 10.7 low=134.800000@145.5",
          "1 RX 10.7 High=156.200000@145.5", "1 RX 21.4 Low=124.100000@145.5",
          "1 RX 21.4 High=166.900000@145.5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        const double channel = readDouble(c.channel, TFormatSettings{});
        const double shift = readDouble(c.shift, TFormatSettings{});
        if (c.rows.empty()) {
            EXPECT_THROW(CrystalFinder(settingsFor(channel, {c.multiplier}, shift)),
                         FinderSettingsError);
            continue;
        }
        EXPECT_EQ(needRows(CrystalFinder(settingsFor(channel, {c.multiplier}, shift))), c.rows);
    }
}

// Every channel of a 6.25 kHz raster over 70 cm and 2 m, with a repeater shift, every
// multiplier of the chains and both IFs: the needed crystal's text is the exact quotient of
// the decimals rounded to the hertz with ties to even, here computed in integers of 10 Hz.
TEST(CrystalFinder, NeededCrystalsAreExactDecimalQuotients) {
    const TFormatSettings stop;
    int ties = 0, checked = 0, binaryWrong = 0;
    struct Band {
        long long base;   // in 10 Hz
        long long steps;  // of 6.25 kHz
    };
    for (const Band band : {Band{43000000LL, 3200}, Band{14400000LL, 640}}) {
        const long long base = band.base;
        for (long long n = 0; n < band.steps; ++n) {
            const long long units = base + n * 625;  // 6.25 kHz steps
            const std::string text = std::to_string(units / 100000) + "." +
                                     std::to_string(100000 + units % 100000).substr(1);
            const long long shiftUnits = base > 30000000 ? -760000 : -60000;
            FinderSettings s =
                settingsFor(readDouble(text, stop), {}, base > 30000000 ? -7.6 : -0.6);
            s.multipliers.assign(kFinderMultipliers.begin(), kFinderMultipliers.end());
            const CrystalFinder f(s);
            for (const CrystalNeed& need : f.needs()) {
                const FinderRole& role = f.roles()[need.role];
                const long long on = role.transmitter ? units + shiftUnits : units;
                const long long ifUnits = std::llround(role.ifShift * 100000);
                const long long chain = (on - ifUnits) * 10;  // in hertz x multiplier
                const auto m = static_cast<long long>(need.multiplier);
                long long q = chain / m;
                const long long r = chain % m;
                if (2 * r == m) ++ties;
                if (2 * r > m || (2 * r == m && q % 2 != 0)) ++q;
                const std::string want = std::to_string(q / 1000000) + "." +
                                         std::to_string(1000000 + q % 1000000).substr(1);
                ASSERT_EQ(f.needTexts(need, stop)[2], want)
                    << text << " x" << m << " " << role.title;
                if (fixedText(need.crystal, 6, false, stop) != want) ++binaryWrong;
                ++checked;
            }
        }
    }
    // The sweep meets ties, and the binary value rounded would get some of them wrong.
    EXPECT_GT(ties, 1000);
    EXPECT_GT(binaryWrong, 0);
    EXPECT_GT(checked, 200000);
}

TEST(NumberList, SplitsOnCommasOrOnSemicolonsWhereTheCommaIsTheSeparator) {
    TFormatSettings stop, comma;
    comma.setDecimalSeparator(U',');
    using V = std::vector<std::string_view>;
    EXPECT_EQ(splitNumberList("9,12,18", stop), (V{"9", "12", "18"}));
    EXPECT_EQ(splitNumberList("12", stop), (V{"12"}));
    EXPECT_EQ(splitNumberList("9,,18", stop), (V{"9", "", "18"}));
    EXPECT_EQ(splitNumberList("10,7;21,4", comma), (V{"10,7", "21,4"}));
    EXPECT_EQ(splitNumberList("12,5", comma), (V{"12,5"}));
}

// A finder row's frequency is the text the results table holds for that crystal and
// multiplier with "Show all": the same rounding of the transmitter before the IF is added.
TEST(CrystalFinder, FrequencyTextIsTheResultsTableText) {
    // The case that once differed: 1917.5645 x1, RX 21.4 Low, is 1938.964 in the table.
    {
        CrystalFinder f(settingsFor(1938.9645, {1}, 0, {kIF2}, 1));
        f.add("1917.5645", 1917.5645);
        const auto rows = matchRows(f);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][3], "1938.964");
    }
    std::mt19937_64 rng(20261216);
    std::uniform_real_distribution<double> mhz(0.5, 250.0);
    std::uniform_int_distribution<int> decimals(0, 7);
    TFormatSettings comma;
    comma.setDecimalSeparator(U',');
    for (int i = 0; i < 4000; ++i) {
        const double scale = std::pow(10.0, decimals(rng));
        const std::string text = FloatToStr(std::round(mhz(rng) * scale) / scale);
        const double crystal = readDouble(text);
        const double m =
            kFinderMultipliers[static_cast<std::size_t>(i) % kFinderMultipliers.size()];
        const TFormatSettings& fs = i % 2 ? comma : FormatSettings;
        const std::string textFs = FloatToStr(crystal, fs);
        const PlanResult plan = calculatePlan({textFs, "0", "0", FloatToStr(m, fs), 1}, fs);
        // A target the crystal meets exactly for each role: every need of this multiplier.
        const CrystalFinder finder(settingsFor(100, {m}));
        for (const CrystalNeed& need : finder.needs()) {
            ASSERT_EQ(finder.givesText(crystal, need, fs), plan.fields[need.role])
                << text << " x" << m << " " << finder.roles()[need.role].title;
        }
    }
}

// The forward plan, run on a finder row's crystal text with its multiplier, puts that row's
// role on its channel to the kHz.
TEST(CrystalFinder, ForwardPlanGivesTheChannelBack) {
    std::mt19937_64 rng(20261216);
    std::uniform_real_distribution<double> mhz(1.0, 2000.0);
    for (int i = 0; i < 1500; ++i) {
        // Targets on a 1 Hz grid, as a channel is written; a repeater shift every other time.
        const double target = std::round(mhz(rng) * 1e6) / 1e6;
        const CrystalFinder f(settingsFor(
            target, {kFinderMultipliers.begin(), kFinderMultipliers.end()}, i % 2 ? -7.6 : 0));
        for (const CrystalNeed& n : f.needs()) {
            const auto texts = f.needTexts(n);
            const PlanResult r = calculatePlan({texts[2], "0", "0", texts[0], 1});  // "Show all"
            const double got = readDouble(r.fields[n.role]);
            ASSERT_LT(std::fabs(got - f.channel(n.role)), 0.001)
                << "target " << target << " x" << texts[0] << " " << texts[1] << " " << texts[2];
        }
    }
}

// The search over texts in memory, with the text that failed known to the caller; and the
// cancel flag, which leaves nothing behind.
TEST(FinderSearch, TextsAndTheCancelFlag) {
    const std::atomic<bool> go{false};
    {
        CrystalFinder finder(FinderSettings{.target = 442});
        const std::vector<std::string> crystals = {"37.5", "36.8x", "36.83333"};
        FinderOutcome out;
        try {
            searchCrystalTexts(finder, crystals, FormatSettings, go, out);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.message(), "'36.8x' is not a valid floating point value");
        }
        EXPECT_EQ(out.crystalsRead, 1);  // the failing text is the next, the second
    }
    {
        CrystalFinder finder(FinderSettings{.target = 442});
        const std::vector<std::string> crystals(20000, "36.83333");
        std::atomic<bool> cancel{true};
        FinderOutcome out;
        searchCrystalTexts(finder, crystals, FormatSettings, cancel, out);
        EXPECT_TRUE(out.cancelled);
        EXPECT_TRUE(out.matches.empty());
        EXPECT_LT(out.crystalsRead, 20000);
        cancel = false;
        searchCrystalTexts(finder, crystals, FormatSettings, cancel, out);
        EXPECT_FALSE(out.cancelled);
        EXPECT_EQ(out.crystalsRead, 20000);
        EXPECT_EQ(out.matches.size(), 20000u);  // nothing left over from the stopped search
    }
}

}  // namespace
}  // namespace xtal
