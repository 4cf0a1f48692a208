// The crystal finder: crystals for a wanted channel, and the matches of a crystal list.
#include "crystal_finder.h"

#include <algorithm>
#include <cmath>

#include "fp_env.h"
#include "freq_plan.h"
#include "results_table.h"

namespace xtal {

const std::array<FinderRole, kRoleCount> kFinderRoles = {{
    {kColumnTitles[1], 0.0},
    {kColumnTitles[2], kIF1},
    {kColumnTitles[3], -kIF1},
    {kColumnTitles[4], kIF2},
    {kColumnTitles[5], -kIF2},
}};

const std::array<RowColumn, 3> kNeedColumns = {{
    {"Multiplier", "multiplier"},
    {"Role", "role"},
    {kColumnTitles[0], "crystal"},
}};

const std::array<RowColumn, 6> kMatchColumns = {{
    {kColumnTitles[0], "crystal"},
    {"Multiplier", "multiplier"},
    {"Role", "role"},
    {"Freq", "frequency"},
    {"Offset kHz", "offset_khz"},
    {"Pull ppm", "pull_ppm"},
}};

std::vector<CrystalNeed> crystalsFor(double target, std::span<const double> multipliers) {
    ExtendedScope scope;
    std::vector<CrystalNeed> out;
    for (const double m : multipliers) {
        if (!(m > 0)) continue;  // no crystal times a zero or negative multiplier is a channel
        for (std::size_t r = 0; r < kRoleCount; ++r) {
            const long double chain =
                static_cast<long double>(target) - static_cast<long double>(kFinderRoles[r].shift);
            const auto crystal = static_cast<double>(chain / static_cast<long double>(m));
            if (crystal > 0) out.push_back({m, r, crystal});
        }
    }
    return out;
}

CrystalMatcher::CrystalMatcher(double target, std::span<const double> multipliers,
                               double tolerancePpm)
    : needs_(crystalsFor(target, multipliers)), target_(target), tolerancePpm_(tolerancePpm) {}

void CrystalMatcher::add(std::string_view text, double crystal) {
    if (!(crystal > 0)) return;
    ExtendedScope scope;
    for (const CrystalNeed& need : needs_) {
        const long double pull = (static_cast<long double>(need.crystal) - crystal) /
                                 static_cast<long double>(crystal) * 1e6L;
        if (!(std::fabs(pull) <= tolerancePpm_)) continue;
        // What the role gives with this crystal, by the plan's own arithmetic.
        const double tx = static_cast<double>(static_cast<long double>(crystal) *
                                              static_cast<long double>(need.multiplier));
        const double gives = CalcFreq(tx, kFinderRoles[need.role].shift);
        CrystalMatch m;
        m.text.assign(text);
        m.multiplier = need.multiplier;
        m.role = need.role;
        m.gives = gives;
        m.offsetKHz = static_cast<double>(
            (static_cast<long double>(gives) - static_cast<long double>(target_)) * 1000.0L);
        m.pullPpm = static_cast<double>(pull);
        matches_.push_back(std::move(m));
    }
}

std::vector<CrystalMatch> CrystalMatcher::sorted() const {
    std::vector<CrystalMatch> out = matches_;
    std::stable_sort(out.begin(), out.end(), [](const CrystalMatch& a, const CrystalMatch& b) {
        return std::fabs(a.pullPpm) < std::fabs(b.pullPpm);
    });
    return out;
}

std::string fixedText(long double value, int decimals, bool plusSign, const TFormatSettings& fs) {
    ExtendedScope scope;
    long double scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const long double n = std::nearbyint(value * scale);  // ties to even under ExtendedScope
    // Beyond 18 digits the integer no longer fits; the general format says it well enough.
    if (!(std::fabs(n) < 1e18L)) return FloatToStr(RoundTo(value, -decimals), fs);
    const bool negative = n < 0;
    auto digits = static_cast<unsigned long long>(negative ? -n : n);
    std::string frac(static_cast<std::size_t>(decimals), '0');
    for (int i = decimals - 1; i >= 0; --i) {
        frac[static_cast<std::size_t>(i)] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    std::string out;
    if (negative) {
        out.push_back('-');
    } else if (plusSign && n != 0) {
        out.push_back('+');
    }
    out.append(std::to_string(digits));
    if (decimals > 0) {
        out.append(fs.separator());
        out.append(frac);
    }
    return out;
}

std::array<std::string, 3> needTexts(const CrystalNeed& need, const TFormatSettings& fs) {
    return {FloatToStr(need.multiplier, fs), std::string(kFinderRoles[need.role].title),
            fixedText(need.crystal, 6, false, fs)};
}

std::array<std::string, 6> matchTexts(const CrystalMatch& match, const TFormatSettings& fs) {
    return {match.text,
            FloatToStr(match.multiplier, fs),
            std::string(kFinderRoles[match.role].title),
            FloatToStr(static_cast<double>(RoundTo(match.gives, -3)), fs),
            fixedText(match.offsetKHz, 3, true, fs),
            fixedText(match.pullPpm, 2, true, fs)};
}

}  // namespace xtal
