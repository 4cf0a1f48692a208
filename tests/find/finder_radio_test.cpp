// The finder with a radio's chains: the needs per chain, the rows left out, and the texts
// that a chain shares with the multiplier and role it stands for.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "crystal_finder.h"
#include "number_text.h"

namespace xtal {
namespace {

FinderChannel channelOf(std::string name, double receive, double transmit, bool transmits = true) {
    FinderChannel c;
    c.name = std::move(name);
    c.receive = receive;
    c.transmit = transmit;
    c.transmits = transmits;
    return c;
}

FinderSettings radio(std::vector<FinderChain> chains, std::vector<FinderChannel> channels) {
    FinderSettings s;
    s.chains = std::move(chains);
    s.channels = std::move(channels);
    return s;
}

// Each need as "name channel multiplier role=crystal".
std::vector<std::string> needRows(const CrystalFinder& f, const TFormatSettings& fs) {
    std::vector<std::string> out;
    for (const CrystalNeed& n : f.needs()) {
        const auto t = f.needTexts(n, fs);
        out.push_back(t[0] + " " + t[1] + " " + t[2] + " " + t[3] + "=" + t[4]);
    }
    return out;
}

std::vector<std::string> leftOutTexts(const CrystalFinder& f, const TFormatSettings& fs) {
    std::vector<std::string> out;
    for (const FinderLeftOut& l : f.leftOut(fs)) out.push_back(l.text);
    return out;
}

TEST(RadioChains, NeedsChannelByChannelEachChainWithItsOwnMultiplier) {
    const FinderChain tx12{true, 12, 0}, rx9{false, 9, 10.7};
    const FinderChain txMix{true, 2, 11.6}, rxNeg{false, 3, -21.4};
    struct Case {
        const char* what;
        FinderSettings settings;
        std::vector<std::string> rows;
        std::vector<std::string> leftOut;
    };
    const Case cases[] = {
        {"x12 transmitter, x9 receiver with a 10.7 IF, a repeater pair",
         radio({tx12, rx9}, {channelOf("S", 145.5, 145.5), channelOf("R", 438.65, 431.05)}),
         {"S 145.5 12 TX=12.125000", "S 145.5 9 RX=14.977778", "R 431.05 12 TX=35.920833",
          "R 438.65 9 RX=47.550000"},
         {}},
        // The chains in their order, the receiver first when it is given first.
        {"receiver chain first",
         radio({rx9, tx12}, {channelOf("S", 145.5, 145.5)}),
         {"S 145.5 9 RX=14.977778", "S 145.5 12 TX=12.125000"},
         {}},
        // K negative: the crystal lies above the channel / N; K on the transmitter: it
        // mixes, the crystal is (channel - K) / N as for a receiver.
        {"a transmitter that mixes, a negative offset, a receive-only channel",
         radio({txMix, rxNeg},
               {channelOf("A", 145.5, 145.5), channelOf("B", 146.52, 146.52, false)}),
         {"A 145.5 2 TX=66.950000", "A 145.5 3 RX=55.633333", "B 146.52 3 RX=55.973333"},
         {}},
        // Below the mixer's offset the transmitter would need no crystal at all; just above
        // it, one below 1 Hz.
        {"crystals at or below 0 and below 1 Hz left out",
         radio({txMix, rxNeg}, {channelOf("L", 10, 10), channelOf("M", 11.6000001, 11.6000001)}),
         {"L 10 3 RX=10.466667", "M 11.6 3 RX=11.000000"},
         {"L 10 MHz: TX would need a crystal at or below 0; its rows are left out",
          "M 11.6 MHz: TX would need a crystal below 1 Hz at x2; its row is left out"}},
        {"a transmit-only radio",
         radio({tx12}, {channelOf("A", 145.5, 145.5), channelOf("B", 146.52, 146.52, false)}),
         {"A 145.5 12 TX=12.125000"},
         {}},
    };
    TFormatSettings comma;
    comma.setDecimalSeparator(U',');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CrystalFinder f(c.settings);
        EXPECT_EQ(needRows(f, FormatSettings), c.rows);
        EXPECT_EQ(leftOutTexts(f, FormatSettings), c.leftOut);
        ASSERT_EQ(f.roles().size(), c.settings.chains.size());
        for (std::size_t r = 0; r < f.roles().size(); ++r) {
            EXPECT_EQ(f.roles()[r].title, c.settings.chains[r].transmitter ? "TX" : "RX");
            EXPECT_EQ(f.roles()[r].multiplier, c.settings.chains[r].multiplier);
        }
        // The user's separator reaches every number text.
        std::vector<std::string> commaRows;
        for (std::string row : c.rows) {
            for (char& ch : row) {
                if (ch == '.') ch = ',';
            }
            commaRows.push_back(row);
        }
        EXPECT_EQ(needRows(f, comma), commaRows);
    }
}

// A chain is the multiplier and role it stands for: the same crystal needed, the same match
// rows (frequency, offset, pull, label) but for the role's title.
TEST(RadioChains, GiveTheTextsOfTheMultiplierAndRoleTheyStandFor) {
    struct Case {
        const char* what;
        FinderChain chain;
        double multiplier;
        double ifShift;  // the multiplier's role: the transmitter (0) or this IF, low
        const char* title;
    };
    const Case cases[] = {
        {"TX 12x", {true, 12, 0}, 12, 0, "TX Freq"},
        {"RX 9x + 10.7", {false, 9, 10.7}, 9, 10.7, "RX 10.7 low"},
        {"RX 2x - 21.4", {false, 2, -21.4}, 2, 21.4, "RX 21.4 High"},
        // A transmitter that mixes takes the receiver's rule: N times the crystal rounded as
        // the plan's transmitter, then the offset added and rounded again.
        {"TX 2x + 11.6", {true, 2, 11.6}, 2, 11.6, "RX 11.6 low"},
    };
    std::mt19937_64 rng(29);
    std::uniform_real_distribution<double> mhz(20.0, 470.0);
    TFormatSettings comma;
    comma.setDecimalSeparator(U',');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 300; ++i) {
            const double channel = std::round(mhz(rng) * 1e5) / 1e5;
            FinderSettings byChain;
            byChain.target = channel;
            byChain.chains = {c.chain};
            byChain.tolerancePpm = 100;
            FinderSettings byMultiplier;
            byMultiplier.target = channel;
            byMultiplier.multipliers = {c.multiplier};
            byMultiplier.ifs = c.ifShift == 0 ? std::vector<double>{} : std::vector{c.ifShift};
            byMultiplier.tolerancePpm = 100;
            CrystalFinder a(byChain), b(byMultiplier);
            // The multiplier's need of the same role.
            const CrystalNeed* wanted = nullptr;
            for (const CrystalNeed& n : b.needs()) {
                if (b.roles()[n.role].title == c.title) wanted = &n;
            }
            ASSERT_NE(wanted, nullptr);
            ASSERT_EQ(a.needs().size(), 1u);
            const TFormatSettings& fs = i % 2 ? comma : FormatSettings;
            auto needA = a.needTexts(a.needs()[0], fs), needB = b.needTexts(*wanted, fs);
            EXPECT_EQ(needA[1], c.chain.transmitter ? "TX" : "RX");
            needA[1] = c.title;
            ASSERT_EQ(needA, needB) << channel;
            // A crystal a little off the need, the same for both, written to 7 decimals.
            const double crystal =
                std::round(a.needs()[0].crystal * (1 + (i % 7 - 3) * 1e-5) * 1e7) / 1e7;
            const std::string text = FloatToStr(crystal);
            a.add(text, crystal, "lbl");
            b.add(text, crystal, "lbl");
            std::vector<std::vector<std::string>> rowsA, rowsB;
            for (const CrystalMatch& m : a.takeSorted()) rowsA.push_back(a.matchTexts(m, fs));
            for (const CrystalMatch& m : b.takeSorted()) {
                if (b.roles()[b.needs()[m.need].role].title == c.title)
                    rowsB.push_back(b.matchTexts(m, fs));
            }
            ASSERT_EQ(rowsA.size(), 1u) << channel << " " << text;
            rowsA[0][2] = c.title;
            ASSERT_EQ(rowsA, rowsB) << channel << " " << text;
        }
    }
}

}  // namespace
}  // namespace xtal
