// The crystal finder: crystals for wanted channels, and the matches of a crystal box.
#include "crystal_finder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <utility>

#include "cancel_check.h"
#include "finder_checks.h"
#include "fp_env.h"
#include "pow10.h"
#include "results_table.h"

namespace xtal {

namespace {

// Column sets. For one channel the channel column comes after the columns of the first
// finder, so that rows without a shift keep their shape; for a channel list every row starts
// with the channel it answers. The label, the user's own words, is always last. Computed
// values are numbers in JSON; the crystal as listed, the label and the name are texts.
constexpr RowColumn kNameColumn = {"Name", "name", false};
constexpr RowColumn kChannelColumn = {"Channel", "channel", true};
constexpr RowColumn kMultiplierColumn = {"Multiplier", "multiplier", true};
constexpr RowColumn kRoleColumn = {"Role", "role", false};
constexpr RowColumn kLabelColumn = {"Label", "label", false};

const std::array<RowColumn, 4> kNeedColumns = {{
    kMultiplierColumn,
    kRoleColumn,
    {kColumnTitles[0], "crystal", true},
    kChannelColumn,
}};
const std::array<RowColumn, 5> kListNeedColumns = {{
    kNameColumn,
    kChannelColumn,
    kMultiplierColumn,
    kRoleColumn,
    {kColumnTitles[0], "crystal", true},
}};

const std::array<RowColumn, 8> kMatchColumns = {{
    {kColumnTitles[0], "crystal", false},
    kMultiplierColumn,
    kRoleColumn,
    {"Freq", "frequency", true},
    {"Offset kHz", "offset_khz", true},
    {"Pull ppm", "pull_ppm", true},
    kChannelColumn,
    kLabelColumn,
}};
// Without a shift: the same less the channel.
const std::array<RowColumn, 7> kMatchColumnsNoShift = {{
    kMatchColumns[0],
    kMatchColumns[1],
    kMatchColumns[2],
    kMatchColumns[3],
    kMatchColumns[4],
    kMatchColumns[5],
    kLabelColumn,
}};
const std::array<RowColumn, 9> kListMatchColumns = {{
    kNameColumn,
    kChannelColumn,
    kMatchColumns[0],
    kMatchColumns[1],
    kMatchColumns[2],
    kMatchColumns[3],
    kMatchColumns[4],
    kMatchColumns[5],
    kLabelColumn,
}};

// The value a text of the plan holds: rounded to three decimals and stored.
double roundedForShow(Extended value) {
    return static_cast<double>(RoundTo(value, -3));
}

// The values in the order given, each once: a repeat would print every row again.
std::vector<double> withoutRepeats(const std::vector<double>& values) {
    std::vector<double> out;
    for (const double v : values) {
        if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
    }
    return out;
}

uint32_t textLength(std::string_view text) {
    if (text.size() > UINT32_MAX) throw Error("A crystal's text is too long");
    return static_cast<uint32_t>(text.size());
}

// ---- Exact decimals ---------------------------------------------------------------------------

// A decimal number: digits x 10^exponent. The finder's inputs are decimal texts, and a needed
// crystal at an exact half hertz (438.6125 - 10.7 = 427.9125 MHz at x8 is 53.4890625 MHz)
// must round by the decimal, not by where the binary value happens to fall.
__extension__ typedef __int128 Int128;  // g++ and clang on every 64-bit target built

struct Decimal {
    Int128 digits = 0;
    int exponent = 0;
};

constexpr Int128 kDecimalLimit = static_cast<Int128>(1000000000000000000LL) * 10000000000LL;

// The decimal a double stands for: the text of 15 significant digits the number rules write
// for it, which is the text typed for any number of up to 15 significant digits (a double
// holds no more). Nothing for an infinity.
std::optional<Decimal> decimalOf(double value) {
    static const TFormatSettings kFullStop;
    const std::string text = FloatToStr(value, kFullStop);
    Decimal d;
    bool negative = false;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    bool anyDigit = false, afterPoint = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            d.digits = d.digits * 10 + (c - '0');
            if (afterPoint) --d.exponent;
            anyDigit = true;
        } else if (c == '.' && !afterPoint) {
            afterPoint = true;
        } else {
            break;
        }
    }
    if (!anyDigit) return std::nullopt;
    if (i < text.size()) {
        if (text[i] != 'E' && text[i] != 'e') return std::nullopt;
        ++i;
        const bool down = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        int e = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            e = e * 10 + (text[i] - '0');
            if (e > 400) return std::nullopt;
        }
        if (i != text.size()) return std::nullopt;
        d.exponent += down ? -e : e;
    }
    if (negative) d.digits = -d.digits;
    return d;
}

// digits x 10^n, nothing when it would leave the range kept exact.
std::optional<Int128> scaled(Int128 digits, int n) {
    for (; n > 0; --n) {
        if (digits >= kDecimalLimit / 10 || digits <= -kDecimalLimit / 10) return std::nullopt;
        digits *= 10;
    }
    return n < 0 ? std::nullopt : std::optional<Int128>(digits);
}

// a - b, exactly.
std::optional<Decimal> difference(const Decimal& a, const Decimal& b) {
    const int e = std::min(a.exponent, b.exponent);
    const std::optional<Int128> x = scaled(a.digits, a.exponent - e);
    const std::optional<Int128> y = scaled(b.digits, b.exponent - e);
    if (!x || !y) return std::nullopt;
    return Decimal{*x - *y, e};
}

// a / b in millionths (of a MHz: hertz), rounded to the nearest, ties to even; a and b
// positive. Nothing when the arithmetic would leave the exact range.
std::optional<Int128> millionthsOfQuotient(const Decimal& a, const Decimal& b) {
    if (a.digits <= 0 || b.digits <= 0) return std::nullopt;
    // a / b = a.digits / b.digits x 10^(a.exponent - b.exponent), in units of 10^-6.
    const int shift = a.exponent - b.exponent + 6;
    std::optional<Int128> num = a.digits, den = b.digits;
    if (shift >= 0) {
        num = scaled(a.digits, shift);
    } else {
        den = scaled(b.digits, -shift);
    }
    if (!num || !den) return std::nullopt;
    const Int128 q = *num / *den, r = *num % *den;
    const Int128 twice = 2 * r;
    if (twice > *den || (twice == *den && (q % 2) != 0)) return q + 1;
    return q;
}

// Millionths written with six decimals and the user's separator: 53489062 -> 53.489062.
std::string millionthsText(Int128 n, const TFormatSettings& fs) {
    std::string whole;
    Int128 w = n / 1000000;
    do {
        whole.insert(whole.begin(), static_cast<char>('0' + static_cast<int>(w % 10)));
        w /= 10;
    } while (w > 0);
    std::string frac(6, '0');
    Int128 f = n % 1000000;
    for (int i = 5; i >= 0; --i, f /= 10)
        frac[static_cast<std::size_t>(i)] = static_cast<char>('0' + static_cast<int>(f % 10));
    return whole + std::string(fs.separator()) + frac;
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

FinderChannel shiftedChannel(double receive, double shift, std::string name) {
    FinderChannel c;
    c.name = std::move(name);
    c.receive = receive;
    c.transmit =
        shift == 0
            ? receive
            : storeDouble(static_cast<Extended>(receive) + static_cast<Extended>(shift));
    return c;
}

std::string hertzText(double mhz, const TFormatSettings& fs) {
    return FloatToStr(RoundTo(mhz, -6), fs);
}

CrystalFinder::CrystalFinder(FinderSettings settings, const std::atomic<bool>* cancel)
    : settings_(std::move(settings)) {
    checkFinderSettings(settings_);
    settings_.multipliers = withoutRepeats(settings_.multipliers);
    settings_.ifs = withoutRepeats(settings_.ifs);
    if (settings_.chains.empty()) {
        roles_ = finderRoles(settings_.ifs);
    } else {
        // A radio: each chain is a role of its own with its own multiplier and offset.
        for (const FinderChain& chain : settings_.chains) {
            roles_.push_back({chain.transmitter ? "TX" : "RX", chain.offset, chain.transmitter,
                              chain.multiplier});
        }
    }

    listsChannels_ = !settings_.channels.empty();
    if (!listsChannels_) {
        channels_.push_back(shiftedChannel(settings_.target, settings_.shift));
    } else {
        // Moved, not copied: a list of a million channels is held once.
        channels_ = std::move(settings_.channels);
        settings_.channels = {};
    }
    CancelCheck check(cancel, 256);
    // At most one need per channel, multiplier and role: reserved at once, a list of a
    // million channels is never copied while it grows.
    const std::size_t perRole = settings_.chains.empty() ? settings_.multipliers.size() : 1;
    needs_.reserve(channels_.size() * perRole * roles_.size());
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        check.tick();
        addNeeds(c);
    }

    byCrystal_.resize(needs_.size());
    for (std::size_t i = 0; i < needs_.size(); ++i) byCrystal_[i] = i;
    std::stable_sort(byCrystal_.begin(), byCrystal_.end(), [&](std::size_t a, std::size_t b) {
        check.tick();
        return needs_[a].crystal < needs_[b].crystal;
    });

    best_ = settings_.best;
    if (best_) bestOf_.resize(channels_.size() * roles_.size());
}

void CrystalFinder::addNeeds(std::size_t c) {
    const FinderChannel& ch = channels_[c];
    // A transmitter side below 1 Hz (at or below 0 included) has no rows; the user is told.
    const bool transmitterBelowZero = ch.transmits && !(ch.transmit >= kLeastFinderMHz);
    if (transmitterBelowZero) leftOut_.push_back({c, kTransmitterSide, {}});
    ExtendedScope scope;
    const std::size_t firstRoleLeft = leftOut_.size();
    // A radio's chains carry their own multiplier: one pass, each role with its own.
    const bool radio = !settings_.chains.empty();
    static constexpr double kOwnMultiplier = 0;
    const std::span<const double> multipliers =
        radio ? std::span<const double>(&kOwnMultiplier, 1)
              : std::span<const double>(settings_.multipliers);
    for (const double listed : multipliers) {
        for (std::size_t r = 0; r < roles_.size(); ++r) {
            const double m = radio ? roles_[r].multiplier : listed;
            if (!(m > 0)) continue;  // no crystal times a zero or negative multiplier is a channel
            if (roles_[r].transmitter && (!ch.transmits || transmitterBelowZero)) continue;
            const double on = roles_[r].transmitter ? ch.transmit : ch.receive;
            const Extended chain =
                static_cast<Extended>(on) - static_cast<Extended>(roles_[r].ifShift);
            // A needed crystal beyond a double is refused, not shown as infinite.
            const double crystal = storeDouble(chain / static_cast<Extended>(m));
            if (crystal >= kLeastFinderMHz) {
                needs_.push_back({m, r, crystal, c});
                continue;
            }
            // A role whose crystal would lie below 1 Hz is left out, and said so once per
            // role with the multipliers it concerns.
            auto it =
                std::find_if(leftOut_.begin() + static_cast<std::ptrdiff_t>(firstRoleLeft),
                             leftOut_.end(), [&](const LeftOutRole& l) { return l.role == r; });
            if (it == leftOut_.end()) {
                leftOut_.push_back({c, r, {}});
                it = leftOut_.end() - 1;
            }
            if (chain > 0) it->multipliers.push_back(m);
        }
    }
}

std::vector<FinderLeftOut> CrystalFinder::leftOut(const TFormatSettings& fs) const {
    std::vector<FinderLeftOut> out;
    for (const LeftOutRole& left : leftOut_) {
        const FinderChannel& ch = channels_[left.channel];
        std::string who = ch.name.empty() ? std::string() : ch.name + " ";
        if (left.role == kTransmitterSide) {
            who += hertzText(ch.receive, fs) + " MHz";
            // Below 1 Hz but above 0 the hertz would show 0: the words say where it lies.
            const std::string where =
                ch.transmit > 0 ? "below 1 Hz"
                                : "on " + hertzText(ch.transmit, fs) + " MHz, at or below 0";
            out.push_back({left.channel, who + ": the transmitter would be " + where +
                                             "; its rows are left out"});
            continue;
        }
        const FinderRole& role = roles_[left.role];
        who += hertzText(role.transmitter ? ch.transmit : ch.receive, fs) + " MHz";
        std::string text = who + ": " + role.title + " would need a crystal ";
        if (left.multipliers.empty()) {
            text += "at or below 0; its rows are left out";
        } else {
            text += "below 1 Hz at";
            for (std::size_t i = 0; i < left.multipliers.size(); ++i)
                text += (i ? ", x" : " x") + FloatToStr(left.multipliers[i], fs);
            text += left.multipliers.size() == 1 ? "; its row is left out"
                                                 : "; those rows are left out";
        }
        out.push_back({left.channel, std::move(text)});
    }
    return out;
}

bool CrystalFinder::hasShift() const {
    // Any shift keeps the column, one too small to move a double (1e-320) included.
    return !listsChannels() && settings_.shift != 0;
}

double CrystalFinder::channel(std::size_t role) const {
    const FinderChannel& ch = channels_.front();
    return roles_[role].transmitter ? ch.transmit : ch.receive;
}

double CrystalFinder::channelOf(const CrystalNeed& need) const {
    const FinderChannel& ch = channels_[need.channel];
    return roles_[need.role].transmitter ? ch.transmit : ch.receive;
}

void CrystalFinder::add(std::string_view text, double crystal, std::string_view label) {
    add(text, crystal, label, text);
}

void CrystalFinder::add(std::string_view text, double crystal, std::string_view label,
                        std::string_view handOver) {
    if (!(crystal > 0) || !std::isfinite(crystal)) return;
    ExtendedScope scope;
    // Only needs near the crystal can match: |need - crystal| <= crystal x tolerance. The
    // window is widened a little so that the exact test below decides every edge.
    const Extended reach =
        static_cast<Extended>(crystal) * (settings_.tolerancePpm * pow10::kNeg[6]) * (1 + pow10::kNeg[9]);
    const auto lowest = static_cast<double>(static_cast<Extended>(crystal) - reach);
    auto it = std::lower_bound(byCrystal_.begin(), byCrystal_.end(), lowest,
                               [&](std::size_t i, double v) { return needs_[i].crystal < v; });
    const std::size_t first = matches_.size();
    const std::size_t index = kept_.size();
    for (; it != byCrystal_.end(); ++it) {
        const CrystalNeed& need = needs_[*it];
        if (static_cast<Extended>(need.crystal) - crystal > reach) break;
        const Extended pull = (static_cast<Extended>(need.crystal) - crystal) /
                                 static_cast<Extended>(crystal) * pow10::kLow[6];
        if (!(fabs(pull) <= settings_.tolerancePpm)) continue;
        // What the role gives with the crystal as it is: the physical frequency, unrounded.
        const FinderRole& role = roles_[need.role];
        const double tx = storeDouble(static_cast<Extended>(crystal) *
                                      static_cast<Extended>(need.multiplier));
        // A transmitter that mixes adds its offset as a receiver adds its IF.
        const double gives =
            role.transmitter && role.ifShift == 0 ? tx : CalcFreq(tx, role.ifShift);
        if (!std::isfinite(gives)) throw EOverflow("Floating point overflow");
        CrystalMatch m;
        m.need = *it;
        m.crystal = index;
        m.pullPpm = static_cast<double>(pull);
        m.offsetKHz = storeDouble(
            (static_cast<Extended>(gives) - static_cast<Extended>(channelOf(need))) *
            Extended(1000));
        if (best_) {
            offerBest(m);
        } else {
            matches_.push_back(m);
        }
    }
    if (best_) {
        if (keptUses_.size() > index && keptUses_[index] > 0) {
            keep(text, crystal, label, handOver);
            // Crystals pushed out of every channel's few are dropped now and then, so that
            // an endless stream holds a bounded number of them.
            if (kept_.size() > 2 * bestCount_ + 4096) dropUnreferencedCrystals();
        } else if (keptUses_.size() > index) {
            keptUses_.resize(index);
        }
        return;
    }
    if (matches_.size() == first) return;
    keep(text, crystal, label, handOver);
    // Within one crystal, the needs in their own order (channel, multiplier, role).
    std::sort(matches_.begin() + static_cast<std::ptrdiff_t>(first), matches_.end(),
              [](const CrystalMatch& a, const CrystalMatch& b) { return a.need < b.need; });
}

void CrystalFinder::keep(std::string_view text, double crystal, std::string_view label,
                         std::string_view handOver) {
    Kept k{crystal, keptText_.size(), textLength(text), textLength(label), 0};
    if (handOver != text) k.handOverLength = textLength(handOver);
    keptText_.append(text);
    keptText_.append(label);
    if (k.handOverLength) keptText_.append(handOver);
    kept_.push_back(k);
}

namespace {

// The order of the matches of one channel: least absolute pull, then box order, then the
// needs' order.
bool lessPull(const CrystalMatch& a, const CrystalMatch& b) {
    const double pa = std::fabs(a.pullPpm), pb = std::fabs(b.pullPpm);
    if (pa != pb) return pa < pb;
    if (a.crystal != b.crystal) return a.crystal < b.crystal;
    return a.need < b.need;
}

}  // namespace

bool CrystalFinder::offerBest(const CrystalMatch& m) {
    const CrystalNeed& need = needs_[m.need];
    std::vector<CrystalMatch>& few = bestOf_[need.channel * roles_.size() + need.role];
    if (few.size() >= best_) {
        // A later crystal of the same pull comes after the ones held: it stays out too.
        if (!lessPull(m, few.front())) return false;
        std::pop_heap(few.begin(), few.end(), lessPull);
        --keptUses_[few.back().crystal];
        few.pop_back();
        --bestCount_;
    }
    few.push_back(m);
    std::push_heap(few.begin(), few.end(), lessPull);
    if (keptUses_.size() <= m.crystal) keptUses_.resize(m.crystal + 1, 0);
    ++keptUses_[m.crystal];
    ++bestCount_;
    return true;
}

void CrystalFinder::dropUnreferencedCrystals() {
    // Renumbered in box order, so that box order still decides between equal pulls.
    std::vector<std::size_t> newIndex(kept_.size(), SIZE_MAX);
    std::vector<Kept> kept;
    std::string text;
    for (std::size_t i = 0; i < kept_.size(); ++i) {
        if (keptUses_[i] == 0) continue;
        const Kept& k = kept_[i];
        const std::size_t length = std::size_t{k.textLength} + k.labelLength + k.handOverLength;
        newIndex[i] = kept.size();
        kept.push_back(k);
        kept.back().offset = text.size();
        text.append(keptText_, k.offset, length);
    }
    for (std::vector<CrystalMatch>& few : bestOf_) {
        for (CrystalMatch& m : few) m.crystal = newIndex[m.crystal];
    }
    std::vector<uint32_t> uses;
    uses.reserve(kept.size());
    for (const uint32_t n : keptUses_) {
        if (n) uses.push_back(n);
    }
    kept_ = std::move(kept);
    keptText_ = std::move(text);
    keptUses_ = std::move(uses);
}

std::vector<CrystalMatch> CrystalFinder::takeSorted(const std::atomic<bool>* cancel) {
    if (best_) {
        matches_.reserve(bestCount_);
        for (std::vector<CrystalMatch>& few : bestOf_) {
            matches_.insert(matches_.end(), few.begin(), few.end());
            few = {};
        }
        bestCount_ = 0;
    }
    std::vector<CrystalMatch> out = std::exchange(matches_, {});
    CancelCheck check(cancel, 1 << 16);
    // Channel first (the needs are numbered channel by channel), then the pull; equal pulls
    // keep box order, and within one crystal the order of the needs.
    std::sort(out.begin(), out.end(), [&](const CrystalMatch& a, const CrystalMatch& b) {
        check.tick();
        const std::size_t ca = needs_[a.need].channel, cb = needs_[b.need].channel;
        if (ca != cb) return ca < cb;
        return lessPull(a, b);
    });
    return out;
}

void CrystalFinder::clearMatches() {
    matches_ = {};
    kept_ = {};
    keptText_ = {};
    for (std::vector<CrystalMatch>& few : bestOf_) few = {};
    keptUses_ = {};
    bestCount_ = 0;
}

std::string_view CrystalFinder::crystalText(const CrystalMatch& match) const {
    const Kept& k = kept(match);
    return std::string_view(keptText_).substr(k.offset, k.textLength);
}

std::string_view CrystalFinder::crystalLabel(const CrystalMatch& match) const {
    const Kept& k = kept(match);
    return std::string_view(keptText_).substr(k.offset + k.textLength, k.labelLength);
}

double CrystalFinder::crystalValue(const CrystalMatch& match) const {
    return kept(match).value;
}

std::string_view CrystalFinder::handOverText(const CrystalMatch& match) const {
    const Kept& k = kept(match);
    if (k.handOverLength == 0) return crystalText(match);
    return std::string_view(keptText_).substr(k.offset + k.textLength + k.labelLength,
                                              k.handOverLength);
}

std::span<const RowColumn> CrystalFinder::needColumns() const {
    if (listsChannels()) return kListNeedColumns;
    return std::span(kNeedColumns).first(hasShift() ? 4 : 3);
}

std::span<const RowColumn> CrystalFinder::matchColumns() const {
    if (listsChannels()) return kListMatchColumns;
    if (hasShift()) return kMatchColumns;
    return kMatchColumnsNoShift;
}

std::vector<std::string> CrystalFinder::needTexts(const CrystalNeed& need,
                                                  const TFormatSettings& fs) const {
    std::vector<std::string> out;
    out.reserve(5);
    if (listsChannels()) {
        out.push_back(channels_[need.channel].name);
        out.push_back(hertzText(channelOf(need), fs));
    }
    out.push_back(FloatToStr(need.multiplier, fs));
    out.push_back(roles_[need.role].title);
    out.push_back(neededCrystalText(need, fs));
    if (hasShift()) out.push_back(hertzText(channelOf(need), fs));
    return out;
}

std::string CrystalFinder::neededCrystalText(const CrystalNeed& need,
                                             const TFormatSettings& fs) const {
    // (channel - IF shift) / multiplier from their decimals, rounded once to the hertz; the
    // binary value, which matches the box, is written only beyond the exact range.
    const std::optional<Decimal> on = decimalOf(channelOf(need));
    const std::optional<Decimal> ifShift = decimalOf(roles_[need.role].ifShift);
    const std::optional<Decimal> multiplier = decimalOf(need.multiplier);
    if (on && ifShift && multiplier) {
        if (const std::optional<Decimal> chain = difference(*on, *ifShift)) {
            if (const std::optional<Int128> n = millionthsOfQuotient(*chain, *multiplier))
                return millionthsText(*n, fs);
        }
    }
    return fixedText(need.crystal, 6, false, fs);
}

std::string CrystalFinder::givesText(double crystal, const CrystalNeed& need,
                                     const TFormatSettings& fs) const {
    ExtendedScope scope;
    // As "Calculate single" with "Show all": the transmitter is rounded and stored, and the
    // receivers are that shown value plus or minus the IF, rounded again. A radio's
    // transmitter that mixes takes the same rule: N times the crystal rounded as the plan's
    // transmitter, then its offset added as an IF is, and rounded again.
    const double tx = static_cast<double>(static_cast<Extended>(crystal) *
                                          static_cast<Extended>(need.multiplier));
    const double shownTx = roundedForShow(tx);
    const FinderRole& role = roles_[need.role];
    if (role.transmitter && role.ifShift == 0) return FloatToStr(shownTx, fs);
    return FloatToStr(roundedForShow(CalcFreq(shownTx, role.ifShift)), fs);
}

std::vector<std::string> CrystalFinder::matchTexts(const CrystalMatch& match,
                                                   const TFormatSettings& fs) const {
    const CrystalNeed& need = needs_[match.need];
    std::vector<std::string> out;
    out.reserve(9);
    if (listsChannels()) {
        out.push_back(channels_[need.channel].name);
        out.push_back(hertzText(channelOf(need), fs));
    }
    out.emplace_back(crystalText(match));
    out.push_back(FloatToStr(need.multiplier, fs));
    out.push_back(roles_[need.role].title);
    out.push_back(givesText(crystalValue(match), need, fs));
    out.push_back(fixedText(match.offsetKHz, 3, true, fs));
    out.push_back(fixedText(match.pullPpm, 2, true, fs));
    if (hasShift()) out.push_back(hertzText(channelOf(need), fs));
    out.emplace_back(crystalLabel(match));
    return out;
}

std::string fixedText(Extended value, int decimals, bool plusSign, const TFormatSettings& fs) {
    ExtendedScope scope;
    Extended scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const Extended n = nearbyint(value * scale);  // ties to even under ExtendedScope
    // Beyond 18 digits the integer no longer fits; the general format says it well enough.
    if (!(fabs(n) < pow10::kLow[18])) return FloatToStr(RoundTo(value, -decimals), fs);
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
