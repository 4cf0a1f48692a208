// The crystal finder: the reverse of the frequency plan. For each wanted channel it gives the
// crystal that puts each multiplier's transmitter or receiver on it, and picks from a crystal
// box the crystals that come within a tolerance of one. The command line and the window both
// ask this one engine, so they show the same texts for the same inputs.
//
//   FinderSettings (one channel and its shift, or a channel list; multipliers, IFs,
//   tolerance)
//     -> CrystalFinder: roles, and one CrystalNeed per channel, multiplier and role
//     -> add(box crystal) ... one pass over the box for every channel at once
//     -> CrystalMatch rows, by channel and then by the pull they need; each refers to its
//        crystal's text and label, kept once in the finder
//     -> needTexts / matchTexts: the cells as the tables show them (finder_rows.h writes
//        whole tables)
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "freq_plan.h"
#include "number_text.h"
#include "row_writer.h"

namespace xtal {

// The multipliers of the usual transmitter and receiver chains: the window's list and the
// x9, x18, x24, x27, x32 and x36 chains of 2 m and 70 cm radios.
inline constexpr std::array<double, 14> kFinderMultipliers = {1,  2,  3,  4,  6,  8,  9,
                                                              12, 16, 18, 24, 27, 32, 36};
// The IFs of the results table.
inline constexpr std::array<double, 2> kFinderIFs = {kIF1, kIF2};

// The most a crystal could ever be pulled, with room to spare: a trimmer moves a crystal by
// tens, at most some hundreds of ppm. A tolerance above it is a mistake, and a wide one
// makes every crystal match every need.
inline constexpr double kMaxTolerancePpm = 100000;

// The least channel or crystal the finder takes, 1 Hz: below it nothing oscillates, and the
// texts to the hertz would show 0.
inline constexpr double kLeastFinderMHz = 1e-6;

// Inputs the finder cannot answer: a channel at or below 0 MHz, a tolerance that is not a
// positive number of ppm up to kMaxTolerancePpm. The message is the error box's text.
class FinderSettingsError : public Error {
public:
    using Error::Error;
};

// A role of the chain's output: the transmitter, or a receiver with one IF and injection.
// The role lies at chain + ifShift, as in the plan (receiver "low" = TX + IF).
struct FinderRole {
    std::string title;   // "TX Freq", "RX 10.7 low", ..., "RX 45 low", "RX 45 High"; a
                         // radio's chains: "TX", "RX"
    double ifShift = 0;  // 0 for the transmitter, +IF for low and -IF for high injection; a
                         // chain's offset K
    bool transmitter = false;
    double multiplier = 0;  // a radio's chain: its own N; 0: every multiplier of the settings
};

// One chain of a radio (crystal_formula.h), f = multiplier·x + offset, sought as a role of its
// own: the transmitter's on the channel's transmit frequency, the receiver's on its receive
// frequency.
struct FinderChain {
    bool transmitter = false;
    double multiplier = 1;
    double offset = 0;  // MHz
};

// The transmitter, then a low and a high receiver for each IF in the order given. The
// results table's two IFs keep its exact titles; any other IF is named the same way
// ("RX 45 low", "RX 45 High"), its value written with a full stop as those titles are.
std::vector<FinderRole> finderRoles(std::span<const double> ifs);

// One channel of a radio: where its receivers listen and its transmitter sends.
struct FinderChannel {
    std::string name;       // as the channel list names it; empty for a channel typed in
    double receive = 0;     // MHz
    double transmit = 0;    // MHz; the same as receive for a simplex channel
    bool transmits = true;  // false: receive only, no transmitter rows
    int64_t lineNo = 0;     // the channel list's line, 0 for a channel typed in
};

// A channel with a repeater shift: the transmitter on receive + shift (summed in extended
// precision, stored as a double). Throws EOverflow when that sum is beyond a double.
FinderChannel shiftedChannel(double receive, double shift, std::string name = {});

struct FinderSettings {
    double target = 0;  // the channel, MHz; the receivers listen on it
    double shift = 0;   // repeater shift, MHz: the transmitter roles are sought on target + shift
    std::vector<double> multipliers{kFinderMultipliers.begin(), kFinderMultipliers.end()};
    std::vector<double> ifs{kFinderIFs.begin(), kFinderIFs.end()};
    double tolerancePpm = 50;
    // A channel list: when it holds channels the finder answers for them, in this order,
    // instead of for target and shift, and every row starts with the channel's name and
    // channel.
    std::vector<FinderChannel> channels{};
    // At most this many matches of each channel and role are kept, those of least pull in
    // the order the matches are shown (least absolute pull, then box order, then the needs'
    // order), so that a search holds a bounded number whatever the box; 0 keeps every match.
    std::size_t best = 0;
    // A radio: when it holds chains (at most one transmitter and one receiver), the needs are
    // those chains' only, titled "TX" and "RX", each with its own multiplier; `multipliers`
    // and `ifs` are not used.
    std::vector<FinderChain> chains{};
};

// The crystal that puts one role of one multiplier on one channel.
struct CrystalNeed {
    double multiplier = 0;
    std::size_t role = 0;     // index into CrystalFinder::roles()
    double crystal = 0;       // (channel - ifShift) / multiplier, MHz
    std::size_t channel = 0;  // index into CrystalFinder::channels()
};

// A crystal of a box that comes near what one need asks. The crystal itself (its text,
// label and value) is kept once in the finder, however many needs it meets.
struct CrystalMatch {
    std::size_t need = 0;     // index into CrystalFinder::needs()
    std::size_t crystal = 0;  // index of the crystal among those that met a need, in box order
    double pullPpm = 0;       // (needed - crystal) / crystal, ppm: + pulls the crystal up
    double offsetKHz = 0;     // what the role gives with the crystal as it is (unrounded)
                              // minus its channel, kHz
};

// Rows left out, and the user told so: a channel whose transmitter side lies below 1 Hz (at
// or below 0 MHz included) loses its transmitter rows, and a role whose crystal would lie
// below 1 Hz (at or below 0 for every multiplier, when the IF lies above the channel) loses
// its rows.
struct FinderLeftOut {
    std::size_t channel = 0;  // index into CrystalFinder::channels()
    // "438.6125 MHz: the transmitter would be on -61.3875 MHz, at or below 0; its rows are
    // left out", "5 MHz: RX 10.7 low would need a crystal at or below 0; its rows are left
    // out", "0.00001 MHz: TX Freq would need a crystal below 1 Hz at x12, x16; those rows
    // are left out"
    std::string text;
};

class CrystalFinder {
public:
    // Throws FinderSettingsError for a channel at or below 0 MHz or a tolerance outside
    // (0, kMaxTolerancePpm] (checkFinderSettings, finder_checks.h), and EOverflow when a needed
    // crystal is beyond a double (a multiplier so small that channel / multiplier overflows).
    // Repeated multipliers and IFs count once. A set `cancel` flag ends the work on a channel list
    // of millions with Cancelled (cancel_check.h).
    explicit CrystalFinder(FinderSettings settings, const std::atomic<bool>* cancel = nullptr);

    const FinderSettings& settings() const { return settings_; }
    const std::vector<FinderRole>& roles() const { return roles_; }
    // The channels answered: the list's, or the one of target and shift.
    const std::vector<FinderChannel>& channels() const { return channels_; }
    // The rows start with Name and Channel (a channel list was given).
    bool listsChannels() const { return listsChannels_; }
    // Channel by channel, multiplier by multiplier (in the order given), role by role;
    // roles whose crystal would not be positive are left out, and so are the transmitter
    // roles of a receive-only channel or of one whose transmitter side is at or below 0.
    // Multipliers that are not positive give nothing.
    const std::vector<CrystalNeed>& needs() const { return needs_; }
    // The rows left out (FinderLeftOut), channel by channel, with the words that say so
    // (written with `fs`).
    std::vector<FinderLeftOut> leftOut(const TFormatSettings& fs = FormatSettings) const;

    // One channel with a repeater shift: the rows carry the channel each serves, last.
    bool hasShift() const;
    // The channel a role of the first channel serves: the target, or target + shift for a
    // transmitter.
    double channel(std::size_t role) const;
    // The channel a need serves: its channel's receive or transmit frequency.
    double channelOf(const CrystalNeed& need) const;

    // Adds every need that `crystal` meets within the tolerance, one pass for all channels.
    // Crystals that are not positive cannot be pulled and match nothing. `text` and `label`
    // are kept (once) only when the crystal meets a need. Throws EOverflow when what a
    // match would show is beyond a double.
    void add(std::string_view text, double crystal, std::string_view label = {});
    // The same for a crystal of a box: `handOver` is the crystal's frequency in MHz as the
    // main window reads it (the number as written for MHz, else the value written out).
    void add(std::string_view text, double crystal, std::string_view label,
             std::string_view handOver);
    // The matches held: with settings().best, at most that many per channel and role.
    std::size_t matchCount() const { return best_ ? bestCount_ : matches_.size(); }

    // The matches grouped by channel in the channels' order, within a channel by the
    // absolute pull, the smallest first; equal pulls keep box order. Leaves the finder
    // without matches; the crystals they refer to stay until clearMatches(). A set `cancel`
    // flag ends the sort of millions with Cancelled.
    std::vector<CrystalMatch> takeSorted(const std::atomic<bool>* cancel = nullptr);
    // Forgets the matches and the crystals kept for them (a new or a cancelled search).
    void clearMatches();

    // The crystal a match refers to.
    std::string_view crystalText(const CrystalMatch& match) const;
    std::string_view crystalLabel(const CrystalMatch& match) const;
    double crystalValue(const CrystalMatch& match) const;
    // The crystal's frequency in MHz as the main window's crystal field takes it.
    std::string_view handOverText(const CrystalMatch& match) const;
    // How many crystals are kept, and the bytes their texts take.
    std::size_t keptCrystals() const { return kept_.size(); }
    std::size_t keptTextBytes() const { return keptText_.size(); }

    // ---- Rows as texts (TSV and CSV keep the user's separator) -----------------------------

    // Without a box: [name, channel,] multiplier, role, crystal (MHz to 1 Hz) [, channel
    // with a shift].
    std::span<const RowColumn> needColumns() const;
    std::vector<std::string> needTexts(const CrystalNeed& need,
                                       const TFormatSettings& fs = FormatSettings) const;

    // With a box: [name, channel,] crystal as listed, multiplier, role, the frequency it
    // gives (the text the results table shows for that crystal and multiplier with "Show
    // all"), offset (kHz, three decimals, signed), pull (ppm, two decimals, signed)
    // [, channel with a shift], label.
    std::span<const RowColumn> matchColumns() const;
    std::vector<std::string> matchTexts(const CrystalMatch& match,
                                        const TFormatSettings& fs = FormatSettings) const;

    // The frequency a role gives with a crystal, as the plan writes it with "Show all": the
    // transmitter value rounded before the IF is added, as "Calculate single" does.
    // The crystal a need asks for, MHz to 1 Hz: (channel - IF shift) / multiplier computed
    // from the decimals of its inputs (the 15 significant digits the number rules write for
    // each, which are the texts typed) and rounded once, ties to even. `crystal`, the
    // binary value the box is matched against, may differ from it in the last bit.
    std::string neededCrystalText(const CrystalNeed& need,
                                  const TFormatSettings& fs = FormatSettings) const;

    std::string givesText(double crystal, const CrystalNeed& need,
                          const TFormatSettings& fs = FormatSettings) const;

private:
    // A crystal that met a need: its value and where its texts lie in keptText_.
    struct Kept {
        double value;
        std::size_t offset;  // text, then label, then the hand-over text if it differs
        uint32_t textLength;
        uint32_t labelLength;
        uint32_t handOverLength;  // 0: the text is the hand-over text
    };
    const Kept& kept(const CrystalMatch& match) const { return kept_[match.crystal]; }
    void keep(std::string_view text, double crystal, std::string_view label,
              std::string_view handOver);
    void addNeeds(std::size_t channel);
    // With settings().best: offers a match to its channel's and role's few; false when it
    // has fewer pull than none of them.
    bool offerBest(const CrystalMatch& m);
    void dropUnreferencedCrystals();

    FinderSettings settings_;
    std::vector<FinderRole> roles_;
    std::vector<FinderChannel> channels_;
    std::vector<CrystalNeed> needs_;
    std::vector<std::size_t> byCrystal_;  // needs_ indices by ascending crystal
    // Rows left out: a channel's transmitter side (kTransmitterSide), or one role, with the
    // multipliers that put its crystal below 1 Hz (none: at or below 0 for every one).
    static constexpr std::size_t kTransmitterSide = SIZE_MAX;
    struct LeftOutRole {
        std::size_t channel;
        std::size_t role;
        std::vector<double> multipliers;
    };
    std::vector<LeftOutRole> leftOut_;
    std::vector<CrystalMatch> matches_;
    std::vector<Kept> kept_;
    std::string keptText_;
    bool listsChannels_ = false;
    // With settings().best: for each channel and role (channel x roles + role), its best
    // matches as a heap whose top has the most pull; how many matches of each kept crystal
    // are still among them, and how many are in all.
    std::size_t best_ = 0;
    std::vector<std::vector<CrystalMatch>> bestOf_;
    std::vector<uint32_t> keptUses_;
    std::size_t bestCount_ = 0;
};

// A channel's frequency to 1 Hz, trailing zeros dropped, with the user's separator:
// 438.6125, 431.0125, 145.5.
std::string hertzText(double mhz, const TFormatSettings& fs = FormatSettings);

// A number with a fixed count of decimals (ties to even), the user's decimal separator, a
// "+" before a positive value when `plusSign`; a value that rounds to zero is written
// unsigned.
std::string fixedText(Extended value, int decimals, bool plusSign = false,
                      const TFormatSettings& fs = FormatSettings);

// Splits a list option ("9,12,18") into its items. Items are separated by commas, or by
// semicolons where the comma is the decimal separator ("10,7;21,4"); blanks around an item
// are the number rules' own business. Empty items stay, so that they fail as numbers.
std::vector<std::string_view> splitNumberList(std::string_view text,
                                              const TFormatSettings& fs = FormatSettings);
// The separator splitNumberList uses with these settings.
char numberListSeparator(const TFormatSettings& fs = FormatSettings);

}  // namespace xtal
