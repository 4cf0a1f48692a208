// Timings of the number texts and of one whole calculation, beside std baselines.
#include <benchmark/benchmark.h>

#include <charconv>
#include <random>
#include <string>
#include <vector>

#include "freq_plan.h"
#include "number_text.h"

namespace {

// Realistic crystal texts: 5 to 150 MHz with 1 to 6 decimals.
std::vector<std::string> crystalTexts() {
    // The fixed seed gives BM_StrToFloat and BM_FromChars the same texts, so their times can be
    // compared.
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> mhz(5.0, 150.0);
    std::uniform_int_distribution<int> decimals(1, 6);
    std::vector<std::string> out;
    // The count must stay a power of two that matches the `& 4095` in the loops below: index 4095
    // is the last text and 4096 & 4095 wraps to 0, without the cost of a division in the timed
    // code.
    for (int i = 0; i < 4096; ++i) {
        char buf[32];
        const int n = std::snprintf(buf, sizeof buf, "%.*f", decimals(rng), mhz(rng));
        out.emplace_back(buf, static_cast<std::size_t>(n));
    }
    return out;
}

// Realistic shown values: results rounded to three decimals.
std::vector<double> shownValues() {
    // The three formatting benchmarks share these values through the fixed seed, as the parsing
    // ones share their texts.
    std::mt19937 rng(43);
    std::uniform_real_distribution<double> mhz(20.0, 1900.0);
    std::vector<double> out;
    for (int i = 0; i < 4096; ++i) out.push_back(static_cast<double>(xtal::RoundTo(mhz(rng), -3)));
    return out;
}

void BM_WholeCalculation(benchmark::State& state) {
    xtal::FormatSettings.setDecimalSeparator(U'.');
    // Built once before the loop, so that only the calculation is timed, on the same input in each
    // pass.
    const xtal::PlanInput in{"36.83333", "430", "450", "12", -1};
    for (auto _ : state) {
        auto r = xtal::calculatePlan(in);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_WholeCalculation);

void BM_StrToFloat(benchmark::State& state) {
    const auto texts = crystalTexts();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(xtal::StrToFloat(texts[i++ & 4095]));
    }
}
BENCHMARK(BM_StrToFloat);

void BM_FromChars(benchmark::State& state) {
    const auto texts = crystalTexts();
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& t = texts[i++ & 4095];
        // May stay unset here: from_chars leaves it alone only when it fails, and crystalTexts()
        // writes nothing but plain decimals.
        double v;
        std::from_chars(t.data(), t.data() + t.size(), v);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_FromChars);

void BM_FloatToStr(benchmark::State& state) {
    const auto values = shownValues();
    std::size_t i = 0;
    char buf[xtal::kFloatTextMax];
    for (auto _ : state) {
        benchmark::DoNotOptimize(xtal::FloatToStr(values[i++ & 4095], buf));
        // Each pass overwrites `buf`; the clobber makes the compiler count its characters as read,
        // so the writes are not dropped.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FloatToStr);

void BM_ToChars(benchmark::State& state) {
    const auto values = shownValues();
    std::size_t i = 0;
    char buf[64];
    for (auto _ : state) {
        // Without a precision, to_chars looks for the shortest text that reads back as the same
        // double.
        benchmark::DoNotOptimize(std::to_chars(buf, buf + sizeof buf, values[i++ & 4095]));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ToChars);

// The general format with 15 digits is the fair comparison for the digit work.
void BM_ToChars15(benchmark::State& state) {
    const auto values = shownValues();
    std::size_t i = 0;
    char buf[64];
    for (auto _ : state) {
        // At most 15 significant digits, with trailing zeros dropped as by %g: 145.500 gives
        // "145.5".
        benchmark::DoNotOptimize(std::to_chars(buf, buf + sizeof buf, values[i++ & 4095],
                                               std::chars_format::general, 15));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ToChars15);

}  // namespace

BENCHMARK_MAIN();
