// The order sheet: the count word of a box line, the assignment against every assignment
// tried by brute force, the box's counts in a whole search, and the sheet's bytes.
#include "order_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "crystal_finder.h"
#include "number_text.h"

namespace xtal {
namespace {

using Assignment = std::vector<std::optional<std::size_t>>;

// A count word is an x or X with digits directly after it, ended by white space or the end of the
// label. Where it is read, it is cut from the label together with the white space after it; where
// it is not, the count is 1 and the label comes back untouched.
TEST(BoxCount, ReadsTheCountWordAndLeavesOtherLabelsAsTheyStand) {
    struct Case {
        const char* label;
        uint32_t count;
        const char* rest;
    };
    // The limits sit at both ends: x9999 counts and x10000 does not, and x0 stays a plain label
    // with a count of 1, so a line never ends up holding no crystal. An x1 is still a count word
    // and leaves an empty label.
    const Case cases[] = {
        {"x3 spare", 3, "spare"},
        {"X12", 12, ""},
        {"x9999 drawer 2", 9999, "drawer 2"},
        {"x2\tHC-25/U", 2, "HC-25/U"},
        {"x1", 1, ""},
        {"x0", 1, "x0"},
        {"x10000", 1, "x10000"},
        {"x3b", 1, "x3b"},
        {"3x", 1, "3x"},
        {"x 3", 1, "x 3"},
        {"x", 1, "x"},
        {"spare x3", 1, "spare x3"},
        {"", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const BoxCount got = boxCount(c.label);
        EXPECT_EQ(got.count, c.count);
        EXPECT_EQ(got.label, c.rest);
    }
}

// Every assignment: each need takes none or one of its edges, no crystal above its
// capacity. The best serves the most, then has the least cost (in the 0.0001 ppm steps the
// assignment compares), then, need by need, the crystal of the lower index.
Assignment bruteForce(std::size_t needs, const std::vector<uint32_t>& capacity,
                      const std::vector<AssignmentEdge>& edges) {
    // Holds pointers into edges, which stays unchanged for the whole call. Each e.need must be
    // below needs, as it indexes this vector directly.
    std::vector<std::vector<const AssignmentEdge*>> of(needs);
    for (const AssignmentEdge& e : edges) of[e.need].push_back(&e);
    Assignment now(needs), best(needs);
    // Uses per crystal along the current branch of the walk. Each step that raises an entry lowers
    // it again on the way back, so sibling branches start from the same state.
    std::vector<uint32_t> used(capacity.size(), 0);
    std::size_t bestCount = 0;
    long long bestCost = 0;
    bool any = false;
    // Turns an assignment into numbers that compare need by need, need 0 first. A need without a
    // crystal becomes SIZE_MAX and so ranks after every real index; comparing the optionals
    // directly would rank an empty one first and prefer the unserved need.
    auto key = [](const Assignment& a) {
        std::vector<std::size_t> k;
        for (const auto& c : a) k.push_back(c ? *c : SIZE_MAX);
        return k;
    };
    // A std::function, because the lambda has to call itself by name. The walk decides need i and
    // then recurses to i + 1, carrying the count and cost as arguments while now and used are
    // shared by all levels.
    std::function<void(std::size_t, std::size_t, long long)> walk =
        [&](std::size_t i, std::size_t count, long long cost) {
            if (i == needs) {
                // More needs served wins whatever the cost, then the lower cost, then the smaller
                // key. The first complete assignment reached has no crystals at all and is taken
                // through any.
                if (!any || count > bestCount || (count == bestCount && cost < bestCost) ||
                    (count == bestCount && cost == bestCost && key(now) < key(best))) {
                    any = true;
                    best = now;
                    bestCount = count;
                    bestCost = cost;
                }
                return;
            }
            // Leaving the need empty is tried even where a crystal is free, since using that
            // crystal here may cost a later need its only one.
            now[i] = std::nullopt;
            walk(i + 1, count, cost);
            for (const AssignmentEdge* e : of[i]) {
                if (used[e->crystal] >= capacity[e->crystal]) continue;
                ++used[e->crystal];
                now[i] = e->crystal;
                // The cost is summed as whole steps of 0.0001 ppm, so 0.5 ppm adds 5000. Equal
                // totals then compare exactly equal and reach the tie rule, which sums of doubles
                // could miss by a rounding error.
                walk(i + 1, count + 1, cost + std::llround(e->cost * 1e4));
                --used[e->crystal];
            }
            now[i] = std::nullopt;
        };
    walk(0, 0, 0);
    return best;
}

// Adds up the pulls of an assignment from the edge list, in ppm. Needs without a crystal add
// nothing. A pair that has no edge keeps the infinite start value and makes the total infinite, so
// an invented pairing cannot pass as a cheap one.
double costOf(const Assignment& a, const std::vector<AssignmentEdge>& edges) {
    double total = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!a[i]) continue;
        double least = INFINITY;  // the edge taken (the cheapest, should the pair repeat)
        for (const AssignmentEdge& e : edges) {
            if (e.need == i && e.crystal == *a[i]) least = std::min(least, e.cost);
        }
        total += least;
    }
    return total;
}

// Compares minCostAssignment with bruteForce on random small cases from a fixed seed. The sizes
// are bounded by the brute force: six needs with at most four edges each, plus the choice of none,
// give up to 5^6 = 15625 assignments per case. Zero needs can also come up, and then the result
// must be empty.
TEST(MinCostAssignment, EqualsTheBestOfEveryAssignment) {
    std::mt19937 rng(2029);
    std::uniform_int_distribution<std::size_t> needCount(0, 6), crystalCount(1, 8);
    std::uniform_int_distribution<uint32_t> capacityOf(1, 3);
    // halfPpm times 0.5 gives pulls of 0 to 4 ppm in nine values, and fine times 0.0001 gives 0 to
    // 50 ppm. Both fall on the steps that bruteForce rounds to, so its rounding loses nothing.
    std::uniform_int_distribution<int> degree(0, 4), halfPpm(0, 8), fine(0, 500000);
    for (int n = 0; n < 400; ++n) {
        const std::size_t needs = needCount(rng), crystals = crystalCount(rng);
        std::vector<uint32_t> capacity(crystals);
        for (auto& c : capacity) c = capacityOf(rng);
        std::vector<AssignmentEdge> edges;
        for (std::size_t i = 0; i < needs; ++i) {
            // Taking the first d entries of a shuffled index list gives each need distinct
            // crystals, so no pair repeats. It also puts the edges in no particular crystal order,
            // so a tie settled by edge order instead of by index shows up.
            std::vector<std::size_t> order(crystals);
            for (std::size_t c = 0; c < crystals; ++c) order[c] = c;
            std::shuffle(order.begin(), order.end(), rng);
            // A need cannot have more distinct crystals than exist: with one crystal and a drawn
            // degree of 4, d is 1.
            const auto d = std::min<std::size_t>(static_cast<std::size_t>(degree(rng)), crystals);
            for (std::size_t k = 0; k < d; ++k) {
                // Half the cases on a coarse grid of pulls, so that ties are common; the rest
                // on 0.0001 ppm steps up to 50 ppm.
                const double cost = n % 2 ? halfPpm(rng) * 0.5 : fine(rng) * 1e-4;
                edges.push_back({i, order[k], cost});
            }
        }
        SCOPED_TRACE("case " + std::to_string(n));
        const Assignment want = bruteForce(needs, capacity, edges);
        const Assignment got = minCostAssignment(needs, capacity, edges);
        // An assertion that stops the test, because the loops below index got by need.
        ASSERT_EQ(got.size(), needs);
        const auto served = [](const Assignment& a) {
            return std::count_if(a.begin(), a.end(), [](const auto& c) { return c.has_value(); });
        };
        EXPECT_EQ(served(got), served(want));
        // The margin is a hundredth of one 0.0001 ppm step: it absorbs the rounding of the two
        // sums but not a different cost. This and the count above are implied by the full equality
        // at the end, but they tell which rule a failing case broke.
        EXPECT_NEAR(costOf(got, edges), costOf(want, edges), 1e-6);
        std::vector<uint32_t> used(crystals, 0);
        for (std::size_t i = 0; i < needs; ++i) {
            if (!got[i]) continue;
            // Must hold before the index is used on the next line, so it stops the test instead of
            // just recording a failure.
            ASSERT_LT(*got[i], crystals);
            ++used[*got[i]];
            // Only over an edge.
            EXPECT_TRUE(std::any_of(edges.begin(), edges.end(), [&](const AssignmentEdge& e) {
                return e.need == i && e.crystal == *got[i];
            }));
        }
        for (std::size_t c = 0; c < crystals; ++c) EXPECT_LE(used[c], capacity[c]);
        // Ties: the same choice, need by need.
        EXPECT_EQ(got, want);
    }
}

TEST(MinCostAssignment, HandCases) {
    struct Case {
        const char* what;
        std::size_t needs;
        std::vector<uint32_t> capacity;
        std::vector<AssignmentEdge> edges;
        Assignment want;
    };
    // The total decides, not each need's own least pull. In the second case crystals 1 and 0 cost
    // 2 + 2 = 4, while crystals 0 and 1 would cost 1 + 4 = 5. In the tie cases the edges are
    // listed with the higher index first, so the expected result cannot come from the order of the
    // list.
    const Case cases[] = {
        // A greedy pass in need order would give need 0 crystal 0 and leave need 1 without.
        {"the most needs served before the least pull",
         2,
         {1, 1},
         {{0, 0, 0.1}, {0, 1, 45}, {1, 0, 40}},
         {1, 0}},
        {"the crystal both want goes to the need of less pull, the other takes its alternative",
         2,
         {1, 1},
         {{0, 0, 1}, {0, 1, 2}, {1, 0, 2}, {1, 1, 4}},
         {1, 0}},
        {"ties go to the crystal of the lower index, need by need",
         2,
         {1, 1},
         {{0, 1, 1}, {0, 0, 1}, {1, 1, 1}, {1, 0, 1}},
         {0, 1}},
        {"a crystal wanted by two at the same pull serves the first",
         2,
         {1},
         {{1, 0, 3}, {0, 0, 3}},
         {0, std::nullopt}},
        {"a crystal that holds two serves both", 2, {2}, {{0, 0, 3}, {1, 0, 3}}, {0, 0}},
        {"a crystal that holds none serves none", 1, {0}, {{0, 0, 3}}, {std::nullopt}},
        {"no edges", 3, {1}, {}, {std::nullopt, std::nullopt, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(minCostAssignment(c.needs, c.capacity, c.edges), c.want);
    }
}

TEST(MinCostAssignment, RefusesEdgesToNothingAndPullsBeyondAnyTolerance) {
    const std::vector<uint32_t> one = {1};
    // With one need and one crystal, index 1 is the first one out of range on either side.
    const std::vector<AssignmentEdge> noNeed = {{1, 0, 1}}, noCrystal = {{0, 1, 1}};
    // NAN makes every ordered comparison false, so a check that asks whether the cost is above a
    // limit would let it through; it has to be refused as well.
    const std::vector<AssignmentEdge> wild = {{0, 0, NAN}};
    EXPECT_THROW(minCostAssignment(1, one, noNeed), Error);
    EXPECT_THROW(minCostAssignment(1, one, noCrystal), Error);
    EXPECT_THROW(minCostAssignment(1, one, wild), Error);
}

// Three channels 2.5 kHz apart at x9 + 10.7 want crystals within 37 ppm of one another.
CrystalFinder threeReceivers() {
    // One receiver chain, so each channel gives one need: (145.5 - 10.7) / 9 = 14.977778, then
    // 14.978056 and 14.978333 MHz, about 18.5 ppm from one to the next. A single crystal near the
    // middle value can therefore be pulled to any of the three.
    FinderSettings s;
    s.chains = {{false, 9, 10.7}};
    for (const double f : {145.5, 145.5025, 145.505}) {
        FinderChannel c;
        c.receive = c.transmit = f;
        c.name = FloatToStr(f);
        s.channels.push_back(c);
    }
    return CrystalFinder(s);
}

// Runs the whole path from box lines through the finder's matches to the sheet. With three needs
// that all accept the crystal, the number served is limited by the box alone: the sum of the line
// counts. Lines with the same text remain separate crystals, so x2 plus a plain line serves 2 + 1
// = 3.
TEST(AssignCrystals, ABoxLineServesAsManyAsItsCountOrItsRepeats) {
    struct Line {
        const char* text;
        const char* label;
    };
    struct Case {
        const char* what;
        std::vector<Line> box;
        std::size_t served;
    };
    const Case cases[] = {
        {"one crystal", {{"14.97806", "spare"}}, 1},
        {"x3", {{"14.97806", "x3 spare"}}, 3},
        {"x2", {{"14.97806", "X2"}}, 2},
        {"three lines", {{"14.97806", ""}, {"14.97806", ""}, {"14.97806", "spare"}}, 3},
        {"x2 and a line", {{"14.97806", "x2"}, {"14.97806", ""}}, 3},
        {"a count word that is none", {{"14.97806", "x0"}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CrystalFinder f = threeReceivers();
        for (const Line& l : c.box) f.add(l.text, readDouble(l.text), l.label);
        const std::vector<CrystalMatch> matches = f.takeSorted();
        ASSERT_EQ(matches.size(), 3 * c.box.size());  // every line meets every need
        // The entries of sheet.served, one per need, are indexes into this same matches vector, so
        // it must stay alive and in the same order while the sheet is read.
        const OrderSheet sheet = assignCrystals(f, matches);
        EXPECT_EQ(sheet.servedCount, c.served);
        EXPECT_EQ(std::count_if(sheet.served.begin(), sheet.served.end(),
                                [](const auto& s) { return s.has_value(); }),
                  static_cast<std::ptrdiff_t>(c.served));
        // The crystal goes where it pulls least: the middle channel first.
        ASSERT_TRUE(sheet.served[1].has_value());
        // Match crystal numbers index the crystals the finder kept, hence the size. The uses and
        // the total are worked out again from the served entries, to check the sheet's own figures
        // independently.
        std::vector<uint32_t> uses(f.keptCrystals(), 0);
        double total = 0;
        for (const auto& s : sheet.served) {
            if (!s) continue;
            ++uses[matches[*s].crystal];
            // The total takes pulls without their sign; otherwise a crystal pulled up and another
            // pulled down would cancel out.
            total += std::fabs(matches[*s].pullPpm);
        }
        EXPECT_NEAR(sheet.totalPullPpm, total, 1e-9);
        // Checks each line against the count in its own label. A line that was not used has 0 uses
        // and passes.
        for (const CrystalMatch& m : matches)
            EXPECT_LE(uses[m.crystal], boxCount(f.crystalLabel(m)).count);
    }
}

}  // namespace
}  // namespace xtal

namespace xtal {
namespace {

// A radio (TX 12x, RX 9x + 10.7) on three channels 12.5 kHz apart, the last receive only,
// and a box: one line of two crystals that serves both transmitters, one receiver crystal with
// a comma in its label, and nothing near the second channel's receiver.
struct SheetFixture {
    // The three members build on one another: matches refers to crystals held by finder, and sheet
    // to positions in matches. They are kept together so that all of them live as long as the rows
    // built from them.
    CrystalFinder finder;
    std::vector<CrystalMatch> matches;
    OrderSheet sheet;

    // Static, since it runs in the constructor's initializer list to build the first member. Two
    // chains on three channels give five needs and not six, as the last channel has no
    // transmitter.
    static FinderSettings settings() {
        FinderSettings s;
        s.chains = {{true, 12, 0}, {false, 9, 10.7}};
        const struct {
            const char* name;
            double mhz;
            bool transmits;
        } list[] = {{"Call", 145.5, true}, {"Rpt \"B\"", 145.5125, true}, {"Sat", 145.525, false}};
        for (const auto& l : list) {
            FinderChannel c;
            c.name = l.name;
            c.receive = c.transmit = l.mhz;
            c.transmits = l.transmits;
            s.channels.push_back(c);
        }
        return s;
    }
    // The transmitters need 12.125000 and 12.126042 MHz, and 12.12552 lies between them, about 43
    // ppm from each, so its count of 2 covers both. The second receiver needs 14.979167, which is
    // more than 90 ppm from both 14.9778 and 14.98056, so it stays unserved.
    SheetFixture() : finder(settings()) {
        finder.add("12.12552", 12.12552, "x2 spare");
        finder.add("14.9778", 14.9778, "HC-25/U, 30 pF");
        finder.add("20", 20, "far");
        finder.add("14.98056", 14.98056, "");
        // Taking the matches empties the finder's own list, so this comes after the last add and
        // the result is kept for the sheet and the rows.
        matches = finder.takeSorted();
        sheet = assignCrystals(finder, matches);
    }
};

TEST(OrderSheetRows, WritesTheSheetAndItsSummaryInEveryFormat) {
    const SheetFixture fx;
    const OrderSheetRows rows(fx.finder, fx.matches, fx.sheet);
    TFormatSettings comma;
    comma.setDecimalSeparator(U',');
    const std::string tsvTitles =
        "Name\tChannel\tRole\tCrystal needed\tBox crystal\tLabel\tPull ppm\n";
    const std::string tsvSummary = "\nNeeds\t5\nServed from the box\t4\nTo order\t1\n";
    const std::string csvSummary = "\r\nNeeds,5\r\nServed from the box,4\r\nTo order,1\r\n";
    // One object per line, the summary being the last. The needed crystal and the pull are numbers
    // with fixed decimals, and a positive pull drops the plus sign of the text formats because
    // JSON does not allow it. The box crystal is a string, which keeps its listed digits and
    // leaves room for "order"; a missing pull is null.
    const std::string json =
        "{\"name\":\"Call\",\"channel\":145.5,\"role\":\"TX\",\"needed\":12.125000,"
        "\"box_crystal\":\"12.12552\",\"label\":\"spare\",\"pull_ppm\":-42.88}\n"
        "{\"name\":\"Call\",\"channel\":145.5,\"role\":\"RX\",\"needed\":14.977778,"
        "\"box_crystal\":\"14.9778\",\"label\":\"HC-25/U, 30 pF\",\"pull_ppm\":-1.48}\n"
        "{\"name\":\"Rpt \\\"B\\\"\",\"channel\":145.5125,\"role\":\"TX\",\"needed\":12.126042,"
        "\"box_crystal\":\"12.12552\",\"label\":\"spare\",\"pull_ppm\":43.02}\n"
        "{\"name\":\"Rpt \\\"B\\\"\",\"channel\":145.5125,\"role\":\"RX\",\"needed\":14.979167,"
        "\"box_crystal\":\"order\",\"label\":\"\",\"pull_ppm\":null}\n"
        "{\"name\":\"Sat\",\"channel\":145.525,\"role\":\"RX\",\"needed\":14.980556,"
        "\"box_crystal\":\"14.98056\",\"label\":\"\",\"pull_ppm\":-0.30}\n"
        "{\"needs\":5,\"served\":4,\"to_order\":1}\n";
    struct Case {
        const char* what;
        const TFormatSettings* fs;
        RowFormat format;
        bool header;
        std::string bytes;
    };
    // The box crystal stays as listed; the count word leaves the label; a need the box
    // cannot serve says "order" with no label and no pull.
    const std::string tsvStop =
        "Call\t145.5\tTX\t12.125000\t12.12552\tspare\t-42.88\n"
        "Call\t145.5\tRX\t14.977778\t14.9778\tHC-25/U, 30 pF\t-1.48\n"
        "Rpt \"B\"\t145.5125\tTX\t12.126042\t12.12552\tspare\t+43.02\n"
        "Rpt \"B\"\t145.5125\tRX\t14.979167\torder\t\t\n"
        "Sat\t145.525\tRX\t14.980556\t14.98056\t\t-0.30\n";
    // Computed values follow the chosen separator, while 12.12552 keeps its full stop because it
    // is the text of the box line. Fields are split by tabs, so neither decimal commas nor quotes
    // in a name need quoting here.
    const std::string tsvComma =
        "Call\t145,5\tTX\t12,125000\t12.12552\tspare\t-42,88\n"
        "Call\t145,5\tRX\t14,977778\t14.9778\tHC-25/U, 30 pF\t-1,48\n"
        "Rpt \"B\"\t145,5125\tTX\t12,126042\t12.12552\tspare\t+43,02\n"
        "Rpt \"B\"\t145,5125\tRX\t14,979167\torder\t\t\n"
        "Sat\t145,525\tRX\t14,980556\t14.98056\t\t-0,30\n";
    const std::string csvTitles = "Name,Channel,Role,Crystal needed,Box crystal,Label,Pull ppm\r\n";
    // A field with a comma or a quote is enclosed in quotes, and quotes inside it are doubled.
    // Lines end in CR LF, in the summary too.
    const std::string csvStop = csvTitles +
                                "Call,145.5,TX,12.125000,12.12552,spare,-42.88\r\n"
                                "Call,145.5,RX,14.977778,14.9778,\"HC-25/U, 30 pF\",-1.48\r\n"
                                "\"Rpt \"\"B\"\"\",145.5125,TX,12.126042,12.12552,spare,+43.02\r\n"
                                "\"Rpt \"\"B\"\"\",145.5125,RX,14.979167,order,,\r\n"
                                "Sat,145.525,RX,14.980556,14.98056,,-0.30\r\n" +
                                csvSummary;
    // With a decimal comma the computed numbers contain the field separator and must be quoted, or
    // each would split into two columns. The box crystal still has a full stop and stays bare.
    const std::string csvComma =
        csvTitles +
        "Call,\"145,5\",TX,\"12,125000\",12.12552,spare,\"-42,88\"\r\n"
        "Call,\"145,5\",RX,\"14,977778\",14.9778,\"HC-25/U, 30 pF\",\"-1,48\"\r\n"
        "\"Rpt \"\"B\"\"\",\"145,5125\",TX,\"12,126042\",12.12552,spare,\"+43,02\"\r\n"
        "\"Rpt \"\"B\"\"\",\"145,5125\",RX,\"14,979167\",order,,\r\n"
        "Sat,\"145,525\",RX,\"14,980556\",14.98056,,\"-0,30\"\r\n" +
        csvSummary;
    // The header flag changes the TSV output alone: CSV has its titles either way and JSON has
    // none, so each of those pairs expects the same bytes. The summary follows the rows in all
    // three formats.
    const Case cases[] = {
        {"tsv", &FormatSettings, RowFormat::Tsv, false, tsvStop + tsvSummary},
        {"tsv --header", &FormatSettings, RowFormat::Tsv, true, tsvTitles + tsvStop + tsvSummary},
        {"csv", &FormatSettings, RowFormat::Csv, false, csvStop},
        {"csv --header", &FormatSettings, RowFormat::Csv, true, csvStop},
        {"json", &FormatSettings, RowFormat::Json, false, json},
        {"json --header", &FormatSettings, RowFormat::Json, true, json},
        {"tsv, comma", &comma, RowFormat::Tsv, false, tsvComma + tsvSummary},
        {"tsv --header, comma", &comma, RowFormat::Tsv, true, tsvTitles + tsvComma + tsvSummary},
        {"csv, comma", &comma, RowFormat::Csv, false, csvComma},
        // JSON numbers take a full stop whatever the user's separator.
        {"json, comma", &comma, RowFormat::Json, false, json},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Text already in the string shows that write appends and does not clear what the caller
        // put there.
        std::string out = "before\n";
        rows.write(out, c.format, c.header, *c.fs);
        EXPECT_EQ(out, "before\n" + c.bytes);
    }
    EXPECT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.columns().size(), 7u);
    // Row 3 is the unserved receiver. Cells hold the plain text, with the quotes in the name
    // neither doubled nor escaped; that is left to write for each format.
    EXPECT_EQ(rows.cells(3, comma), (std::vector<std::string>{"Rpt \"B\"", "145,5125", "RX",
                                                              "14,979167", "order", "", ""}));
    EXPECT_EQ(rows.summaryText(), "3 channels, 5 needs: 4 served from the box, 1 to order");
    EXPECT_EQ(fx.sheet.servedCount, 4u);
    // The expected sum is the printed pulls without their signs, 87.68 ppm. Those are rounded to
    // two decimals, which is why the margin is 0.01.
    EXPECT_NEAR(fx.sheet.totalPullPpm, 42.88 + 1.48 + 43.02 + 0.30, 0.01);
}

// Channels and needs each choose their own singular, and zero takes the plural. The channel count
// includes channels that give no need: with just a transmitter chain, a receive-only channel adds
// to the first number and not to the second.
TEST(OrderSheetRows, SummarySaysOneForOne) {
    FinderSettings s;
    s.chains = {{true, 12, 0}};
    FinderChannel c;
    c.name = "Call";
    c.receive = c.transmit = 145.5;
    struct Case {
        const char* what;
        std::vector<FinderChannel> channels;
        bool box;
        const char* summary;
    };
    // Copied after c has its name and frequencies, so the two differ in the transmits flag alone.
    FinderChannel rxOnly = c;
    rxOnly.transmits = false;
    const Case cases[] = {
        {"one channel, one need, served",
         {c},
         true,
         "1 channel, 1 need: 1 served from the box, 0 to order"},
        {"one channel, one need, ordered",
         {c},
         false,
         "1 channel, 1 need: 0 served from the box, 1 to order"},
        {"two channels, one need",
         {c, rxOnly},
         false,
         "2 channels, 1 need: 0 served from the box, 1 to order"},
        {"one channel, no need",
         {rxOnly},
         true,
         "1 channel, 0 needs: 0 served from the box, 0 to order"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        s.channels = k.channels;
        CrystalFinder f(s);
        // 12 x 12.125 is exactly 145.5, so the crystal serves the need with no pull. In the case
        // without needs it has nothing to match, and the served count stays 0.
        if (k.box) f.add("12.125", 12.125);
        const std::vector<CrystalMatch> matches = f.takeSorted();
        const OrderSheet sheet = assignCrystals(f, matches);
        EXPECT_EQ(OrderSheetRows(f, matches, sheet).summaryText(), k.summary);
    }
}

}  // namespace
}  // namespace xtal
