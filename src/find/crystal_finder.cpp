// The crystal finder: crystals for a wanted channel, and the matches of a crystal list.
#include "crystal_finder.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "fp_env.h"
#include "results_table.h"

namespace xtal {

namespace {

// Column sets, the channel column last so that the rows without a shift stay as they were.
// Computed values are numbers in JSON; the crystal as listed is the user's own text.
const std::array<RowColumn, 4> kNeedColumns = {{
    {"Multiplier", "multiplier", true},
    {"Role", "role", false},
    {kColumnTitles[0], "crystal", true},
    {"Channel", "channel", true},
}};

const std::array<RowColumn, 7> kMatchColumns = {{
    {kColumnTitles[0], "crystal", false},
    {"Multiplier", "multiplier", true},
    {"Role", "role", false},
    {"Freq", "frequency", true},
    {"Offset kHz", "offset_khz", true},
    {"Pull ppm", "pull_ppm", true},
    {"Channel", "channel", true},
}};

// The value a text of the plan holds: rounded to three decimals and stored.
double roundedForShow(long double value) {
    return static_cast<double>(RoundTo(value, -3));
}

std::string channelText(double channel, const TFormatSettings& fs) {
    return FloatToStr(roundedForShow(channel), fs);
}

}  // namespace

std::vector<FinderRole> finderRoles(std::span<const double> ifs) {
    static const TFormatSettings kFullStop;  // titles are the same in every locale
    std::vector<FinderRole> roles;
    roles.push_back({std::string(kColumnTitles[1]), 0.0, true});
    for (const double f : ifs) {
        if (f == kIF1) {
            roles.push_back({std::string(kColumnTitles[2]), f, false});
            roles.push_back({std::string(kColumnTitles[3]), -f, false});
        } else if (f == kIF2) {
            roles.push_back({std::string(kColumnTitles[4]), f, false});
            roles.push_back({std::string(kColumnTitles[5]), -f, false});
        } else {
            const std::string name = FloatToStr(f, kFullStop);
            roles.push_back({"RX " + name + " low", f, false});
            roles.push_back({"RX " + name + " High", -f, false});
        }
    }
    return roles;
}

CrystalFinder::CrystalFinder(FinderSettings settings)
    : settings_(std::move(settings)), roles_(finderRoles(settings_.ifs)) {
    ExtendedScope scope;
    for (const double m : settings_.multipliers) {
        if (!(m > 0)) continue;  // no crystal times a zero or negative multiplier is a channel
        for (std::size_t r = 0; r < roles_.size(); ++r) {
            const long double chain =
                static_cast<long double>(channel(r)) - static_cast<long double>(roles_[r].ifShift);
            const auto crystal = static_cast<double>(chain / static_cast<long double>(m));
            if (crystal > 0) needs_.push_back({m, r, crystal});
        }
    }
    byCrystal_.resize(needs_.size());
    for (std::size_t i = 0; i < needs_.size(); ++i) byCrystal_[i] = i;
    std::stable_sort(byCrystal_.begin(), byCrystal_.end(), [&](std::size_t a, std::size_t b) {
        return needs_[a].crystal < needs_[b].crystal;
    });
}

double CrystalFinder::channel(std::size_t role) const {
    if (!roles_[role].transmitter || settings_.shift == 0) return settings_.target;
    ExtendedScope scope;
    return static_cast<double>(static_cast<long double>(settings_.target) +
                               static_cast<long double>(settings_.shift));
}

void CrystalFinder::add(std::string_view text, double crystal) {
    if (!(crystal > 0) || !std::isfinite(crystal)) return;
    ExtendedScope scope;
    // Only needs near the crystal can match: |need - crystal| <= crystal x tolerance. The
    // window is widened a little so that the exact test below decides every edge.
    const long double reach =
        static_cast<long double>(crystal) * (settings_.tolerancePpm * 1e-6L) * (1 + 1e-9L);
    const auto lowest = static_cast<double>(static_cast<long double>(crystal) - reach);
    auto it = std::lower_bound(byCrystal_.begin(), byCrystal_.end(), lowest,
                               [&](std::size_t i, double v) { return needs_[i].crystal < v; });
    const std::size_t first = matches_.size();
    for (; it != byCrystal_.end(); ++it) {
        const CrystalNeed& need = needs_[*it];
        if (static_cast<long double>(need.crystal) - crystal > reach) break;
        const long double pull = (static_cast<long double>(need.crystal) - crystal) /
                                 static_cast<long double>(crystal) * 1e6L;
        if (!(std::fabs(pull) <= settings_.tolerancePpm)) continue;
        // What the role gives with the crystal as it is: the physical frequency, unrounded.
        const FinderRole& role = roles_[need.role];
        const double tx = static_cast<double>(static_cast<long double>(crystal) *
                                              static_cast<long double>(need.multiplier));
        const double gives = role.transmitter ? tx : CalcFreq(tx, role.ifShift);
        CrystalMatch m;
        m.text.assign(text);
        m.need = *it;
        m.crystal = crystal;
        m.pullPpm = static_cast<double>(pull);
        m.offsetKHz = static_cast<double>(
            (static_cast<long double>(gives) - static_cast<long double>(channel(need.role))) *
            1000.0L);
        matches_.push_back(std::move(m));
    }
    // Within one crystal, the needs in their own order (multiplier, then role).
    std::sort(matches_.begin() + static_cast<std::ptrdiff_t>(first), matches_.end(),
              [](const CrystalMatch& a, const CrystalMatch& b) { return a.need < b.need; });
}

std::vector<CrystalMatch> CrystalFinder::takeSorted() {
    std::vector<CrystalMatch> out = std::exchange(matches_, {});
    std::stable_sort(out.begin(), out.end(), [](const CrystalMatch& a, const CrystalMatch& b) {
        return std::fabs(a.pullPpm) < std::fabs(b.pullPpm);
    });
    return out;
}

std::span<const RowColumn> CrystalFinder::needColumns() const {
    return std::span(kNeedColumns).first(hasShift() ? 4 : 3);
}

std::span<const RowColumn> CrystalFinder::matchColumns() const {
    return std::span(kMatchColumns).first(hasShift() ? 7 : 6);
}

std::vector<std::string> CrystalFinder::needTexts(const CrystalNeed& need,
                                                  const TFormatSettings& fs) const {
    std::vector<std::string> out{FloatToStr(need.multiplier, fs), roles_[need.role].title,
                                 fixedText(need.crystal, 6, false, fs)};
    if (hasShift()) out.push_back(channelText(channel(need.role), fs));
    return out;
}

std::string CrystalFinder::givesText(double crystal, const CrystalNeed& need,
                                     const TFormatSettings& fs) const {
    ExtendedScope scope;
    // As "Calculate single" with "Show all": the transmitter is rounded and stored, and the
    // receivers are that shown value plus or minus the IF, rounded again.
    const double tx = static_cast<double>(static_cast<long double>(crystal) *
                                          static_cast<long double>(need.multiplier));
    const double shownTx = roundedForShow(tx);
    const FinderRole& role = roles_[need.role];
    if (role.transmitter) return FloatToStr(shownTx, fs);
    return FloatToStr(roundedForShow(CalcFreq(shownTx, role.ifShift)), fs);
}

std::vector<std::string> CrystalFinder::matchTexts(const CrystalMatch& match,
                                                   const TFormatSettings& fs) const {
    const CrystalNeed& need = needs_[match.need];
    std::vector<std::string> out{match.text,
                                 FloatToStr(need.multiplier, fs),
                                 roles_[need.role].title,
                                 givesText(match.crystal, need, fs),
                                 fixedText(match.offsetKHz, 3, true, fs),
                                 fixedText(match.pullPpm, 2, true, fs)};
    if (hasShift()) out.push_back(channelText(channel(need.role), fs));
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

char numberListSeparator(const TFormatSettings& fs) {
    return fs.DecimalSeparator == U',' ? ';' : ',';
}

std::vector<std::string_view> splitNumberList(std::string_view text, const TFormatSettings& fs) {
    const char sep = numberListSeparator(fs);
    std::vector<std::string_view> items;
    for (;;) {
        const std::size_t at = text.find(sep);
        items.push_back(text.substr(0, at));
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + 1);
    }
    return items;
}

}  // namespace xtal
