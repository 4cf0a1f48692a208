// The order sheet for a whole radio: 200 channels of 2 m and 70 cm, TX and RX chains, against
// a generated 1,000,000-line box at 50 ppm held in memory; the search alone beside the search
// followed by the assignment and the sheet's rows, and the assignment alone on the matches
// of one search. Peak resident memory from getrusage (run one benchmark per process, with
// --benchmark_filter, to read it for that one).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "crystal_finder.h"
#include "finder_search.h"
#include "order_sheet.h"
#include "text_lines.h"

namespace {

using namespace xtal;

// A 2 m / 70 cm radio: a x24 transmitter, a x24 receiver with a 21.4 MHz IF, injection low.
FinderSettings radio() {
    FinderSettings s;
    s.chains = {{true, 24, 0}, {false, 24, 21.4}};
    std::mt19937_64 rng(20261222);
    for (int i = 0; i < 200; ++i) {
        FinderChannel c;
        c.name = "ch" + std::to_string(i);
        const bool uhf = i % 2;
        c.receive = uhf ? 430 + static_cast<double>(rng() % 800) * 0.0125
                        : 144 + static_cast<double>(rng() % 160) * 0.0125;
        c.transmit = c.receive + (uhf && rng() % 2 ? -7.6 : 0);
        s.channels.push_back(c);
    }
    s.tolerancePpm = 50;
    return s;
}

// Half the lines anywhere from 5 to 150 MHz (1 to 6 decimals), half within 60 ppm of one of
// the radio's needed crystals, so that each need meets about a thousand; every tenth of those
// a line of several crystals ("x3").
const std::string& box() {
    static const std::string text = [] {
        const CrystalFinder needs(radio());
        std::mt19937_64 rng(20261215);
        std::uniform_real_distribution<double> anywhere(5.0, 150.0), near(-60e-6, 60e-6);
        std::uniform_int_distribution<int> decimals(1, 6);
        std::uniform_int_distribution<std::size_t> which(0, needs.needs().size() - 1);
        std::string out;
        char buf[64];
        for (int i = 0; i < 1000000; ++i) {
            int n;
            if (i % 2) {
                n = std::snprintf(buf, sizeof buf, "%.*f\n", decimals(rng), anywhere(rng));
            } else {
                const double c = needs.needs()[which(rng)].crystal * (1 + near(rng));
                n = std::snprintf(buf, sizeof buf, i % 20 ? "%.5f\n" : "%.5f x3 drawer\n", c);
            }
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }();
    return text;
}

FinderSettings withBest() {
    FinderSettings s = radio();
    s.best = CrystalFinder(radio()).needs().size();  // as many per need as there are needs
    return s;
}

std::vector<CrystalMatch> search(CrystalFinder& finder) {
    TextLines lines = TextLines::fromBytes(box());
    const std::atomic<bool> cancel{false};
    FinderOutcome out;
    searchCrystalBox(finder, lines, FormatSettings, cancel, out);
    return std::move(out.matches);
}

void peakRss(benchmark::State& state) {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak_rss_MiB"] = static_cast<double>(u.ru_maxrss) / 1024.0;
}

void BM_SearchOnly(benchmark::State& state) {
    box();
    std::size_t matches = 0;
    for (auto _ : state) {
        CrystalFinder finder(withBest());
        matches = search(finder).size();
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = static_cast<double>(matches);
    peakRss(state);
}
BENCHMARK(BM_SearchOnly)->Unit(benchmark::kMillisecond);

void BM_SearchAndOrderSheet(benchmark::State& state) {
    box();
    std::size_t served = 0, bytes = 0;
    for (auto _ : state) {
        CrystalFinder finder(withBest());
        const std::vector<CrystalMatch> matches = search(finder);
        const OrderSheet sheet = assignCrystals(finder, matches);
        std::string out;
        OrderSheetRows(finder, matches, sheet).write(out, RowFormat::Tsv, false);
        served = sheet.servedCount;
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["served"] = static_cast<double>(served);
    state.counters["bytes"] = static_cast<double>(bytes);
    peakRss(state);
}
BENCHMARK(BM_SearchAndOrderSheet)->Unit(benchmark::kMillisecond);

void BM_AssignOnly(benchmark::State& state) {
    CrystalFinder finder(withBest());
    const std::vector<CrystalMatch> matches = search(finder);
    std::size_t served = 0;
    for (auto _ : state) {
        const OrderSheet sheet = assignCrystals(finder, matches);
        served = sheet.servedCount;
        benchmark::DoNotOptimize(served);
    }
    state.counters["needs"] = static_cast<double>(finder.needs().size());
    state.counters["edges"] = static_cast<double>(matches.size());
    state.counters["served"] = static_cast<double>(served);
    peakRss(state);
}
BENCHMARK(BM_AssignOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
